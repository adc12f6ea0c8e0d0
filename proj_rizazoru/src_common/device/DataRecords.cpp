/*
 * Packs plain numbers into the agent's data objects. The basic-data and curve functions only
 * choose a sensor ID, a curve type or a table length and leave the filling to helpers in the
 * unnamed namespace. Fields of the basic and profile data pair a value with a flag that marks it
 * present, so a new field needs both set.
 */
#include "device/DataRecords.h"

#include <vector>

#include "config/Application.h"

namespace tw::rizazoru::device {
namespace {

// Only X, Y and Z are filled; the chromaticity x and y stay 0.
colour tristimulus(double X, double Y, double Z)
{
    colour c{};
    c.X = X;
    c.Y = Y;
    c.Z = Z;
    return c;
}

tw::BasicData basicData(unsigned sensorId, unsigned hours, const colour& correlationWhite,
                        const colour& calibratedWhite)
{
    tw::BasicData data;
    data.UsageHours = {hours, true};
    data.UsageMinutes = {0, true};
    data.ColorSensorID = {sensorId, true};
    data.ColorSensorName = {"Built-In", true};
    data.ColorSensorCorrection = {0, true};
    data.ReferenceColorSensorName = {"", true};
    data.ColorSensorCorrelationID = {0, true};
    // These two whites go in through setters, and their present flags follow as separate
    // statements.
    data.correlationTargetWhite_x(correlationWhite);
    data.CorrelationTargetWhite.present = true;
    data.justCalibratedWhite_x(calibratedWhite);
    data.JustCalibratedWhite.present = true;
    data.BackLightLightingTime = {0, true};
    data.Software = {tw::netagent::Application::Version(), true};
    return data;
}

void setAllCurves(const tw::ProfileData::target_curve& curve, tw::ProfileData& data)
{
    data.RedTargetCurve = {curve, true};
    data.GreenTargetCurve = {curve, true};
    data.BlueTargetCurve = {curve, true};
}

// Copies count values, so the caller's array must hold at least that many and may be released
// afterwards.
tw::ProfileData::target_curve lutCurve(const double* values, std::size_t count, std::string type)
{
    tw::ProfileData::target_curve curve;
    curve.Type = std::move(type);
    curve.lut_x(std::vector<double>(values, values + count));
    return curve;
}

} // namespace

tw::MeasurementDataObject MeasurementsWithXYZ(unsigned r, unsigned g, unsigned b, double X, double Y, double Z)
{
    tw::MeasurementDataObject m;
    m.RGB = {r, g, b};
    m.XYZ_x(tristimulus(X, Y, Z));
    return m;
}

// P, Q and R travel in the X, Y and Z members of a colour; the PQR_x setter is what tells them
// apart from an XYZ.
tw::MeasurementDataObject MeasurementsWithPQR(unsigned r, unsigned g, unsigned b, double P, double Q, double R)
{
    tw::MeasurementDataObject m;
    m.RGB = {r, g, b};
    m.PQR_x(tristimulus(P, Q, R));
    return m;
}

colour GetClippingGamutColour(const colour& reference, const colour& source)
{
    // Scales the chromaticity so that its Y equals the reference's. With reference Y 80 and source
    // x 0.64, y 0.32, k is 250 and the result is X 160, Y 80, Z 10. A source y of 0 takes k as 1,
    // which avoids dividing by zero.
    const double k = source.y != 0.0 ? reference.Y / source.y : 1.0;
    colour c{};
    c.X = k * source.x;
    c.Y = k * source.y;
    c.Z = k * (1.0 - source.x - source.y);
    c.x = source.x;
    c.y = source.y;
    return c;
}

tw::BasicData BasicDataWithColour(unsigned hours, const colour& correlationWhite, const colour& calibratedWhite)
{
    return basicData(301, hours, correlationWhite, calibratedWhite);
}

tw::BasicData BasicDataWithColourIFSv3(unsigned hours, const colour& correlationWhite, const colour& calibratedWhite)
{
    return basicData(304, hours, correlationWhite, calibratedWhite);
}

void SetAllCurveWithFormulaToProfileData(double gamma, tw::ProfileData& data)
{
    tw::ProfileData::target_curve curve;
    curve.Type = "Formula";
    curve.formula_x(gamma);
    setAllCurves(curve, data);
}

// Reads exactly 256 values from the pointer.
void SetAllCurveWithLutToProfileData(const double* values, tw::ProfileData& data)
{
    setAllCurves(lutCurve(values, 256, "LStar"), data);
}

// Reads exactly 1024 values, one for each 10-bit level.
void SetAllCurveWith10bitLutToProfileData(const double* values, tw::ProfileData& data, std::string type)
{
    setAllCurves(lutCurve(values, 1024, std::move(type)), data);
}

} // namespace tw::rizazoru::device
