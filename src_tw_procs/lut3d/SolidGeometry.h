// Planes, triangles and tetrahedra behind the tetrahedral look-up.
#pragma once

#include "lut3d/spt.h"

namespace lut3d {

// The plane through p1, p2, p3, oriented so that ref lies on its non-negative side (a ref on the plane
// leaves the orientation of (p2 - p1) x (p3 - p1)).
void plane_equation(double& a, double& b, double& c, double& d, const spt& p1, const spt& p2, const spt& p3,
                    const spt& ref);

// result 1.0 when q lies in the tetrahedron p1..p4 (faces and edges included), else 0.0; d1..d4 are q's values
// on the planes opposite p1..p4. A flat tetrahedron contains nothing and a NaN counts as outside.
void inside_of_trigonal_pyramid(double& result, double& d1, double& d2, double& d3, double& d4, const spt& p1,
                                const spt& p2, const spt& p3, const spt& p4, const spt& q);

void area_of_triangle(double& area, const spt& a, const spt& b, const spt& c);

void distance_between_point_and_plane(double& distance, const spt& a, const spt& b, const spt& c, const spt& p);

// 0 when the base or the apex's height is not positive.
void volume_of_trigonal_pyramid(double& volume, const spt& a, const spt& b, const spt& c, const spt& apex);

void vector_product(spt& out, const spt& a, const spt& b);

// The component-wise product.
void scalar_product(spt& out, const spt& a, const spt& b);

} // namespace lut3d
