/*
 * Converts between the integer lists a measurement record holds and floating-point colour values.
 * Each colour space has a getter and a setter overload that use the same scale, and the two must
 * change together or stored lists would read back wrongly. RGB and CMYK go through the unsigned
 * conversions, while XYZ, CIELAB and PQR go through the signed ones at 1e6.
 */
#include "tw/MeasurementDataObject.h"

#include "FixedPoint.h"

namespace tw {
namespace {

const double kRGBScale = 255.0;
const double kCMYKScale = 100.0;
const double kSignedScale = 1e6;

// Indexes the list without checking its size, so callers must first make sure it has at least
// three entries.
void signedTriple(const std::vector<int>& list, double& a, double& b, double& c)
{
    a = fixed_point::fromSigned(list[0], kSignedScale);
    b = fixed_point::fromSigned(list[1], kSignedScale);
    c = fixed_point::fromSigned(list[2], kSignedScale);
}

std::vector<int> signedList(double a, double b, double c)
{
    return {fixed_point::toSigned(a, kSignedScale), fixed_point::toSigned(b, kSignedScale),
            fixed_point::toSigned(c, kSignedScale)};
}

} // namespace

colour MeasurementDataObject::RGB_x() const
{
    colour c{};
    // A list that is too short yields the value-initialised colour as a whole, never a partly
    // filled one. Entries past the third are ignored.
    if (RGB.size() < 3)
        return c;
    c.red = fixed_point::fromUnsigned(RGB[0], kRGBScale);
    c.green = fixed_point::fromUnsigned(RGB[1], kRGBScale);
    c.blue = fixed_point::fromUnsigned(RGB[2], kRGBScale);
    return c;
}

void MeasurementDataObject::RGB_x(const colour& c)
{
    RGB = {fixed_point::toUnsigned(c.red, kRGBScale), fixed_point::toUnsigned(c.green, kRGBScale),
           fixed_point::toUnsigned(c.blue, kRGBScale)};
}

colour MeasurementDataObject::CMYK_x() const
{
    colour c{};
    if (CMYK.size() < 4)
        return c;
    c.cyan = fixed_point::fromUnsigned(CMYK[0], kCMYKScale);
    c.magenta = fixed_point::fromUnsigned(CMYK[1], kCMYKScale);
    c.yellow = fixed_point::fromUnsigned(CMYK[2], kCMYKScale);
    c.black = fixed_point::fromUnsigned(CMYK[3], kCMYKScale);
    return c;
}

void MeasurementDataObject::CMYK_x(const colour& c)
{
    CMYK = {fixed_point::toUnsigned(c.cyan, kCMYKScale), fixed_point::toUnsigned(c.magenta, kCMYKScale),
            fixed_point::toUnsigned(c.yellow, kCMYKScale), fixed_point::toUnsigned(c.black, kCMYKScale)};
}

colour MeasurementDataObject::XYZ_x() const
{
    colour c{};
    if (XYZ.size() >= 3)
        signedTriple(XYZ, c.X, c.Y, c.Z);
    return c;
}

void MeasurementDataObject::XYZ_x(const colour& c) { XYZ = signedList(c.X, c.Y, c.Z); }

colour MeasurementDataObject::CIELAB_x() const
{
    colour c{};
    if (CIELAB.size() >= 3)
        signedTriple(CIELAB, c.L, c.a, c.b);
    return c;
}

void MeasurementDataObject::CIELAB_x(const colour& c) { CIELAB = signedList(c.L, c.a, c.b); }

// PQR borrows the X, Y and Z members of colour, so the result alone does not tell whether it came
// from here or from XYZ_x.
colour MeasurementDataObject::PQR_x() const
{
    colour c{};
    if (PQR.size() >= 3)
        signedTriple(PQR, c.X, c.Y, c.Z);
    return c;
}

void MeasurementDataObject::PQR_x(const colour& c) { PQR = signedList(c.X, c.Y, c.Z); }

} // namespace tw
