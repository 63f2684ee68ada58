// A geometric test on the integer grid of the spin NEGF device.
#pragma once

namespace sq3::functions_spin {

// Whether the grid point (x, y) lies inside the triangle (x1, y1), (x2, y2),
// (x3, y3) or on one of its vertices: its angle at each vertex, seen against
// one adjacent side, is at most the triangle's angle there. Vertex angles
// that no triangle has stop the run; a triangle with two equal vertices has
// no angles and contains only its vertices.
bool triangle(int x1, int y1, int x2, int y2, int x3, int y3, int x, int y);

} // namespace sq3::functions_spin
