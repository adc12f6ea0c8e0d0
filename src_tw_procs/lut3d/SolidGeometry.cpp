/*
 * Builds the tetrahedron tests and measures from one cross product. plane_equation turns two edges
 * into a normal and an offset; the inside test evaluates four such planes at the query point, and
 * the distance divides one plane's value by the length of its normal. The volume then combines
 * triangle area and distance. Normals are not scaled to unit length, so raw plane values are only
 * good for their sign.
 */
#include "lut3d/SolidGeometry.h"

#include <cmath>

namespace lut3d {

namespace {
spt difference(const spt& a, const spt& b) { return spt(a.x - b.x, a.y - b.y, a.z - b.z); }

double planeValue(double a, double b, double c, double d, const spt& p) { return a * p.x + b * p.y + c * p.z + d; }
} // namespace

void vector_product(spt& out, const spt& a, const spt& b)
{
    // The components go through locals so that out may be the same object as a or b.
    const double x = a.y * b.z - a.z * b.y;
    const double y = a.z * b.x - a.x * b.z;
    const double z = a.x * b.y - a.y * b.x;
    out.x = x;
    out.y = y;
    out.z = z;
}

void scalar_product(spt& out, const spt& a, const spt& b)
{
    out.x = a.x * b.x;
    out.y = a.y * b.y;
    out.z = a.z * b.z;
}

void plane_equation(double& a, double& b, double& c, double& d, const spt& p1, const spt& p2, const spt& p3,
                    const spt& ref)
{
    spt n;
    vector_product(n, difference(p2, p1), difference(p3, p1));
    a = n.x;
    b = n.y;
    c = n.z;
    // This offset makes the plane's value zero at p1. For (0,0,2), (1,0,2), (0,1,2) the normal is
    // (0,0,1) and d is -2; a ref at the origin gives -2, so the signs flip to (0,0,-1) and 2.
    d = -(a * p1.x + b * p1.y + c * p1.z);
    if (planeValue(a, b, c, d, ref) < 0.0) {
        a = -a;
        b = -b;
        c = -c;
        d = -d;
    }
}

void inside_of_trigonal_pyramid(double& result, double& d1, double& d2, double& d3, double& d4, const spt& p1,
                                const spt& p2, const spt& p3, const spt& p4, const spt& q)
{
    // A face without a normal (two vertices at one point, or three on a line) makes the tetrahedron flat; its
    // zero planes would otherwise leave a half-space "inside".
    bool faceWithoutNormal = false;
    auto faceValue = [&](const spt& a, const spt& b, const spt& c, const spt& ref) {
        double pa, pb, pc, pd;
        plane_equation(pa, pb, pc, pd, a, b, c, ref);
        faceWithoutNormal = faceWithoutNormal || (pa == 0.0 && pb == 0.0 && pc == 0.0);
        return planeValue(pa, pb, pc, pd, q);
    };
    // The vertex left out of a face goes in last as its reference, which turns the plane's
    // non-negative side towards the interior.
    d1 = faceValue(p2, p3, p4, p1);
    d2 = faceValue(p3, p4, p1, p2);
    d3 = faceValue(p4, p1, p2, p3);
    d4 = faceValue(p1, p2, p3, p4);
    const bool nonNegative = d1 >= 0.0 && d2 >= 0.0 && d3 >= 0.0 && d4 >= 0.0;
    const bool allZero = d1 == 0.0 && d2 == 0.0 && d3 == 0.0 && d4 == 0.0;
    result = nonNegative && !allZero && !faceWithoutNormal ? 1.0 : 0.0;
}

void area_of_triangle(double& area, const spt& a, const spt& b, const spt& c)
{
    spt n;
    vector_product(n, difference(b, a), difference(c, a));
    // The cross product's length is the parallelogram's area: legs of 3 and 4 at a right angle
    // give 12, so the triangle has 6.
    area = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) / 2.0;
}

void distance_between_point_and_plane(double& distance, const spt& a, const spt& b, const spt& c, const spt& p)
{
    double pa, pb, pc, pd;
    plane_equation(pa, pb, pc, pd, a, b, c, a);
    // The absolute value makes the plane's orientation irrelevant. Three points on a line give a
    // zero normal and so a division of 0 by 0, a NaN.
    distance = std::fabs(planeValue(pa, pb, pc, pd, p)) / std::sqrt(pa * pa + pb * pb + pc * pc);
}

void volume_of_trigonal_pyramid(double& volume, const spt& a, const spt& b, const spt& c, const spt& apex)
{
    double area, distance;
    area_of_triangle(area, a, b, c);
    distance_between_point_and_plane(distance, a, b, c, apex);
    // The NaN distance of a base without area fails the comparison, so the volume becomes 0. An
    // area of 6 and a height of 2 give 4.
    volume = area > 0.0 && distance > 0.0 ? area * distance / 3.0 : 0.0;
}

} // namespace lut3d
