/*
 * Checks the vector, plane, tetrahedron and triangle helpers on shapes small enough to work out by
 * hand. Results come back through reference parameters, so several tests preset them to an
 * impossible value before the call. Most expectations are exact because the inputs are small whole
 * numbers; a 1e-15 tolerance is used where fractions such as 0.1 or 1/6 round. Degenerate shapes
 * must give a definite 0 and not NaN.
 */
#include "lut3d/SolidGeometry.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using lut3d::spt;

TEST(SolidGeometryTest, ProductsAreCrossAndComponentWise)
{
    spt out;
    // Despite its name this gives no single dot product: the components are multiplied pairwise, 1
    // * 4, 2 * 5 and 3 * 6.
    lut3d::scalar_product(out, spt(1, 2, 3), spt(4, 5, 6));
    EXPECT_EQ(out.x, 4.0);
    EXPECT_EQ(out.y, 10.0);
    EXPECT_EQ(out.z, 18.0);
    lut3d::vector_product(out, spt(1, 2, 3), spt(4, 5, 6));
    EXPECT_EQ(out.x, -3.0);
    EXPECT_EQ(out.y, 6.0);
    EXPECT_EQ(out.z, -3.0);
    // The output may be one of the inputs.
    spt a(1, 0, 0);
    // Writing x into the output before z is computed would lose a.x = 1 and turn z into 0.
    lut3d::vector_product(a, a, spt(0, 1, 0));
    EXPECT_EQ(a.z, 1.0);
    EXPECT_EQ(a.x, 0.0);
}

TEST(SolidGeometryTest, PlanesAreOrientedTowardsTheReference)
{
    const spt p1(0, 0, 0), p2(1, 0, 0), p3(0, 1, 0);
    const struct {
        spt ref;
        double c;
    } cases[] = {{spt(0, 0, 5), 1.0}, {spt(0, 0, -5), -1.0}, {spt(3, 3, 0), 1.0}};
    // The three points give the normal (0, 0, 1). A reference at z = -5 flips it to -1, so the
    // reference's own value is 5; one lying in the plane leaves the sign alone.
    for (const auto& c : cases) {
        double a, b, cc, d;
        lut3d::plane_equation(a, b, cc, d, p1, p2, p3, c.ref);
        EXPECT_EQ(a, 0.0);
        EXPECT_EQ(b, 0.0);
        EXPECT_EQ(cc, c.c) << c.ref.z;
        EXPECT_EQ(d, 0.0);
        EXPECT_GE(a * c.ref.x + b * c.ref.y + cc * c.ref.z + d, 0.0);
    }
}

TEST(SolidGeometryTest, InsideCountsFacesAndEdgesButNotFlatOrNaN)
{
    const spt o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        spt p1, p2, p3, p4, q;
        double result;
    } cases[] = {
        {"interior", o, x, y, z, spt(0.1, 0.2, 0.3), 1.0},
        {"on a face", o, x, y, z, spt(0.2, 0.3, 0.0), 1.0},
        {"on the slanted face", o, x, y, z, spt(0.2, 0.3, 0.5), 1.0},
        {"on an edge", o, x, y, z, spt(0.5, 0.0, 0.0), 1.0},
        {"at a vertex", o, x, y, z, spt(0.0, 0.0, 1.0), 1.0},
        {"beyond the slanted face", o, x, y, z, spt(0.4, 0.4, 0.4), 0.0},
        {"behind a face", o, x, y, z, spt(-0.1, 0.2, 0.2), 0.0},
        {"flat, in its plane", o, x, y, spt(1, 1, 0), spt(0.2, 0.2, 0.0), 0.0},
        {"all four at one point", o, o, o, o, o, 0.0},
        {"two vertices at one point", o, x, x, z, spt(0.1, 0.1, 0.1), 0.0},
        {"three vertices on a line", o, x, spt(2, 0, 0), z, spt(0.5, 0.0, 0.2), 0.0},
        {"NaN point", o, x, y, z, spt(nan, 0.1, 0.1), 0.0},
    };
    // The preset -1 matches neither answer, so a result left unwritten fails. In the flat case
    // every face value is 0, so a test for non-negative values alone would wrongly count the point
    // as inside.
    for (const auto& c : cases) {
        double result = -1.0, d1, d2, d3, d4;
        lut3d::inside_of_trigonal_pyramid(result, d1, d2, d3, d4, c.p1, c.p2, c.p3, c.p4, c.q);
        EXPECT_EQ(result, c.result) << c.what;
    }
    // The face values: d_n is the value on the plane opposite p_n, oriented towards p_n.
    double result, d1, d2, d3, d4;
    lut3d::inside_of_trigonal_pyramid(result, d1, d2, d3, d4, o, x, y, z, spt(0.1, 0.2, 0.3));
    // The values are not divided by the normal's length. Opposite the origin lies x + y + z = 1,
    // giving 1 - 0.6 = 0.4, where the true distance would be about 0.23.
    EXPECT_NEAR(d1, 0.4, 1e-15);
    EXPECT_NEAR(d2, 0.1, 1e-15);
    EXPECT_NEAR(d3, 0.2, 1e-15);
    EXPECT_NEAR(d4, 0.3, 1e-15);
}

TEST(SolidGeometryTest, AreaDistanceAndVolume)
{
    double area;
    lut3d::area_of_triangle(area, spt(0, 0, 0), spt(4, 0, 0), spt(0, 3, 0));
    EXPECT_EQ(area, 6.0);
    double distance;
    // The point lies below the plane z = 0, yet the distance is positive.
    lut3d::distance_between_point_and_plane(distance, spt(0, 0, 0), spt(4, 0, 0), spt(0, 3, 0), spt(7, 7, -2));
    EXPECT_EQ(distance, 2.0);

    const struct {
        const char* what;
        spt a, b, c, apex;
        double volume;
    } cases[] = {
        {"unit corner", spt(0, 0, 0), spt(1, 0, 0), spt(0, 1, 0), spt(0, 0, 1), 1.0 / 6.0},
        {"apex below", spt(0, 0, 0), spt(2, 0, 0), spt(0, 3, 0), spt(5, 5, -4), 4.0},
        {"apex in the base plane", spt(0, 0, 0), spt(1, 0, 0), spt(0, 1, 0), spt(3, 3, 0), 0.0},
        {"base without area", spt(0, 0, 0), spt(1, 1, 1), spt(2, 2, 2), spt(0, 0, 1), 0.0},
    };
    // Volume is base area times height over 3: for the apex below, 3 * 4 / 3 = 4, wherever the
    // apex sits sideways. A base on one line has a zero normal, and dividing by its length would
    // give NaN.
    for (const auto& c : cases) {
        double volume = -1.0;
        lut3d::volume_of_trigonal_pyramid(volume, c.a, c.b, c.c, c.apex);
        EXPECT_NEAR(volume, c.volume, 1e-15) << c.what;
        EXPECT_FALSE(std::isnan(volume)) << c.what;
    }
}

} // namespace
