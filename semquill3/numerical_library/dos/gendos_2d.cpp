/*
 * Computes a band's density of states on an energy grid by summing the contributions of triangles
 * that cover a two-dimensional k region. gen2ddos checks its input, picks a tiling by symmetry,
 * then handles one triangle at a time: read the corners, sort them by energy, and add to dos
 * either a single bin (delta) or a profile over several grid energies. The tilings carry constants
 * with t * area = c * d, so both routes share one normalisation: a triangle wholly inside the
 * window, with unit weight, adds about 2 / t once dos is integrated over energy.
 */
#include "numerical_library/dos/gendos_2d.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace sq3::mod_gen2ddos {

namespace {

// The count arrives as a 64-bit value, so large grid sizes are caught here before it is narrowed
// to int. For tiling_square, n = 70 gives 9800 triangles and passes, while n = 71 gives 10082 and
// ends the run.
void check_triangle_count(std::string_view routine, long long t) {
    if (t <= max_triangles) return;
    out::print({"Error " + std::string(routine) + ": the tiling needs more triangles than allowed."});
    out::print({"number of triangles = ", t});
    out::print({"maximum             = ", max_triangles});
    stop();
}

// Corners are appended in threes, which is why gen2ddos finds corner m of triangle it at 3 * it +
// m in both lists.
void add_triangle(tiling& tl, int x1, int y1, int x2, int y2, int x3, int y3) {
    tl.ikx.insert(tl.ikx.end(), {x1, x2, x3});
    tl.iky.insert(tl.iky.end(), {y1, y2, y3});
}

tiling rectangle_tiling(std::string_view routine, int nx, int ny) {
    const long long t = 2LL * nx * ny;
    check_triangle_count(routine, t);
    tiling tl;
    tl.t = static_cast<int>(t);
    tl.ikx.reserve(static_cast<std::size_t>(3 * t));
    tl.iky.reserve(static_cast<std::size_t>(3 * t));
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            // Both halves of a cell share the diagonal from (i, j) to (i + 1, j + 1). The square
            // symmetry relies on this direction, because swapping ix and iy then maps one half
            // onto the other half of the mirrored cell.
            add_triangle(tl, i, j, i + 1, j, i + 1, j + 1);
            add_triangle(tl, i, j, i + 1, j + 1, i, j + 1);
        }
    }
    tl.c = 4.0;
    tl.area = 1.0 / static_cast<double>(tl.t);
    tl.d = 0.25;
    return tl;
}

} // namespace

tiling tiling_square(int n) {
    return rectangle_tiling("tiling_square", n, n);
}

tiling tiling_tetra(int nx, int ny) {
    return rectangle_tiling("tiling_tetra", nx, ny);
}

// Covers the wedge 0 <= iy <= ix <= n. The first loop nest makes n(n + 1) / 2 triangles and the
// second n(n - 1) / 2, together n * n; for n = 3 that is 6 + 3 = 9.
tiling tiling_hexagon(int n) {
    const long long t = 1LL * n * n;
    check_triangle_count("tiling_hexagon", t);
    tiling tl;
    tl.t = static_cast<int>(t);
    tl.ikx.reserve(static_cast<std::size_t>(3 * t));
    tl.iky.reserve(static_cast<std::size_t>(3 * t));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            add_triangle(tl, i, j, i + 1, j, i + 1, j + 1);
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j)
            add_triangle(tl, i, j, i + 1, j + 1, i, j + 1);
    // Here t * area = 2 / sqrt(3), about 1.1547, and c * d = 6.9282 / 6 gives the same. Change
    // these constants only together.
    tl.c = 6.928203230275509;
    tl.area = 2.0 / (static_cast<double>(n) * n * 1.7320508075688772);
    tl.d = 1.0 / 6.0;
    return tl;
}

// The result lists which corner comes first, second and third, not the rank of each corner.
// Energies 5, 7, 6 give {1, 3, 2}; three equal energies give {3, 1, 2}.
std::array<int, 3> sort_triangle(double e1, double e2, double e3) {
    if (e2 >= e1) {
        if (e1 >= e3) return {3, 1, 2};
        return e3 >= e2 ? std::array<int, 3>{1, 2, 3} : std::array<int, 3>{1, 3, 2};
    }
    if (e2 >= e3) return {3, 2, 1};
    return e3 >= e1 ? std::array<int, 3>{2, 1, 3} : std::array<int, 3>{2, 3, 1};
}

// The corners must not lie on one line, since a is twice the triangle's area and divides the
// results.
triangle_frame recvectors(const std::array<double, 3>& px, const std::array<double, 3>& py) {
    triangle_frame f;
    f.v1 = {px[1] - px[0], py[1] - py[0], 0.0};
    f.v2 = {px[2] - px[0], py[2] - py[0], 0.0};
    const auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                     a[0] * b[1] - a[1] * b[0]};
    };
    std::array<double, 3> nv = cross(f.v1, f.v2);
    const double a = std::abs(nv[2]);
    // Leaves only the sign of the orientation, +1 or -1. Sorting by energy can reverse the corner
    // order, and this sign keeps r1.v1 and r2.v2 at +1 either way.
    nv[2] /= a;
    const auto p1 = cross(f.v2, nv);
    const auto p2 = cross(nv, f.v1);
    f.r1 = {p1[0] / a, p1[1] / a};
    f.r2 = {p2[0] / a, p2[1] / a};
    return f;
}

delta_result delta(const std::array<double, 3>& e, const std::array<double, 3>& w, double ei, double /*ef*/,
                   double egrid, double area, double c, double d, int weighted) {
    const double mean = (e[0] + e[1] + e[2]) / 3.0;
    const double wbar = weighted == 1 ? (w[0] + w[1] + w[2]) / 3.0 : 1.0;
    delta_result r;
    // Rounds to the nearest grid energy for a mean at or above ei. With ei = 0, egrid = 0.1 and
    // mean = 0.27, 2.7 + 0.5 truncates to 3, so bin 4 at energy 0.3 is chosen.
    r.bin = static_cast<int>(std::trunc((mean - ei) / egrid + 0.5)) + 1;
    r.value = wbar * (2.0 / (c * d)) * area / egrid;
    return r;
}

void gen2ddos(int isymmetry, std::span<const double> energy, std::span<const double> weight, int nkgamx,
              int nkgamy, int maxgamx, int maxgamy, double ei, double ef, double egrid, int npts,
              int weighted, std::span<double> dos) {
    // The grid must close on ef. The tolerance is relative to the window, so
    // that a caller's rounding in egrid = (ef - ei) / (npts - 1) passes for any
    // energy unit.
    const double emach = macheps2();
    const double span_grid = static_cast<double>(npts - 1) * egrid;
    const double deviation = std::abs(ef - ei - span_grid);
    // With ei = 0, ef = 1 and egrid = 0.1, npts = 11 closes the grid, but npts = 10 leaves a
    // deviation of 0.1 and ends the run.
    if (deviation > emach * std::abs(ef - ei)) {
        out::print({"ef                       = ", ef});
        out::print({"ei                       = ", ei});
        out::print({"ef - ei                  = ", ef - ei});
        out::print({"DBLE( (npts-1) ) * egrid = ", span_grid});
        out::print({"egrid                    = ", egrid});
        out::print({"npts-1                   = ", npts - 1});
        out::print({"emach                    = ", emach});
        out::print({"abs( ef -  ei - DBLE( (npts-1) ) * egrid ) = ", deviation});
        out::print({"abs( ef -  ei - DBLE( (npts-1) ) * egrid ) > emach"});
        out::print({"ERROR gen2Ddos: npts inconsistent with ei,ef,egrid"});
        stop();
    }
    // The k arrays have a stride of maxgamx + 1, so a larger ix would read from the next row of
    // iy.
    if (maxgamx < nkgamx || maxgamy < nkgamy) {
        out::print({"ERROR in gen2Ddos, increase maxgamx to > nkgamx"});
        out::print({"maxgamx  <  nkgamx   or"});
        out::print({"maxgamy  <  nkgamy"});
        out::print({"maxgamx  = ", maxgamx});
        out::print({"maxgamy  = ", maxgamy});
        out::print({" nkgamx  = ", nkgamx});
        out::print({" nkgamy  = ", nkgamy});
        stop();
    }
    tiling tl;
    if (isymmetry == 2) {
        tl = tiling_tetra(nkgamx, nkgamy);
    } else {
        if (nkgamx != nkgamy) {
            out::print({"gen2Ddos ... set nkgamx=nkgamy for chosen symmetry"});
            stop();
        }
        tl = isymmetry == 1 ? tiling_square(nkgamx) : tiling_hexagon(nkgamx);
    }

    const auto nd = static_cast<std::size_t>(std::max(npts, 0));
    std::fill_n(dos.begin(), nd, 0.0);
    const bool use_weight = weighted == 1;
    const double scale = 2.0 / (tl.c * tl.d) * tl.area;
    const double root3 = static_cast<double>(1.7320508f);
    const auto at = [&](std::span<const double> a, int ix, int iy) {
        return a[static_cast<std::size_t>(ix) +
                 static_cast<std::size_t>(maxgamx + 1) * static_cast<std::size_t>(iy)];
    };

    for (int it = 0; it < tl.t; ++it) {
        std::array<double, 3> ec{};
        std::array<double, 3> wc{};
        std::array<double, 3> xc{};
        std::array<double, 3> yc{};
        for (int m = 0; m < 3; ++m) {
            const auto u = static_cast<std::size_t>(3 * it + m);
            const int ix = tl.ikx[u];
            const int iy = tl.iky[u];
            // Where the band's symmetry lets the tiling read a reduced region.
            int lx = ix;
            int ly = iy;
            if (isymmetry == 1) {
                // Folds across the diagonal, so only elements with ix <= iy are read: corner (3,
                // 1) takes its values from (1, 3).
                lx = std::min(ix, iy);
                ly = std::max(ix, iy);
            } else if (isymmetry != 2) {
                // Folds the wedge onto iy <= ix / 2: corner (5, 4) takes its values from (5, 1).
                ly = std::min(iy, ix - iy);
            }
            const auto um = static_cast<std::size_t>(m);
            ec[um] = at(energy, lx, ly);
            if (use_weight) {
                wc[um] = at(weight, lx, ly);
                if (isymmetry == 2) {
                    // Positions stay those of the unfolded corner. Their scale and skew cancel in
                    // the weight below, because the dual vectors undo the same linear map.
                    xc[um] = (2.0 * ix + iy) / root3;
                    yc[um] = -static_cast<double>(iy);
                } else {
                    xc[um] = ix;
                    yc[um] = iy;
                }
            }
        }
        const auto order = sort_triangle(ec[0], ec[1], ec[2]);
        std::array<double, 3> e{};
        std::array<double, 3> w{};
        std::array<double, 3> px{};
        std::array<double, 3> py{};
        for (std::size_t m = 0; m < 3; ++m) {
            // Weights and positions must follow the same permutation as the energies, or the
            // interpolation would mix corners.
            const auto o = static_cast<std::size_t>(order[m] - 1);
            e[m] = ec[o];
            w[m] = wc[o];
            px[m] = xc[o];
            py[m] = yc[o];
        }
        const double e1 = e[0];
        const double e2 = e[1];
        const double e3 = e[2];
        if (e3 < ei || e1 > ef) continue;

        // A narrow triangle can fall between two grid energies and be lost, for example 0.32 to
        // 0.38 with a step of 0.1. Its whole contribution therefore goes to one bin, which may lie
        // outside the grid and is then dropped.
        if (egrid > e3 - e1) {
            const delta_result r = delta(e, w, ei, ef, egrid, tl.area, tl.c, tl.d, weighted);
            if (r.bin >= 1 && r.bin <= npts) dos[static_cast<std::size_t>(r.bin - 1)] += r.value;
            continue;
        }

        triangle_frame fr;
        if (use_weight) fr = recvectors(px, py);
        // Weight gradient over the triangle, in the corner positions.
        const double gx = (w[1] - w[0]) * fr.r1[0] + (w[2] - w[0]) * fr.r2[0];
        const double gy = (w[1] - w[0]) * fr.r1[1] + (w[2] - w[0]) * fr.r2[1];

        const int kmin = std::max(1, static_cast<int>(std::trunc((e1 - ei) / egrid + 0.5)) + 1);
        const int kmax = std::min(npts, static_cast<int>(std::trunc((e3 - ei) / egrid + 0.5)) + 1);
        for (int k = kmin; k <= kmax; ++k) {
            const double en = ei + (k - 1) * egrid;
            // Rounding in kmin and kmax can admit a point just outside the triangle. The strict
            // test also keeps the divisors below nonzero: en < e2 implies e2 > e1, and the other
            // branch implies e3 > e2.
            if (!(en > e1 && en < e3)) continue;
            double dd = 0.0;
            double mx = 0.0;
            double my = 0.0;
            if (en < e2) {
                // The profile rises from e1 to e2 and falls to e3, meeting at 1 / (e3 - e1). For
                // energies 0, 1, 4 it is 0.125 at 0.5, 0.25 at 1 and 0.125 at 2.5.
                dd = (en - e1) / ((e2 - e1) * (e3 - e1));
                if (use_weight) {
                    const double t2 = (en - e1) / (e2 - e1);
                    const double t3 = (en - e1) / (e3 - e1);
                    // The line of constant energy cuts edges P1P2 and P1P3 at fractions t2 and t3;
                    // this is its midpoint relative to P1.
                    mx = 0.5 * ((px[1] - px[0]) * t2 + (px[2] - px[0]) * t3);
                    my = 0.5 * ((py[1] - py[0]) * t2 + (py[2] - py[0]) * t3);
                }
            } else {
                dd = (e3 - en) / ((e3 - e1) * (e3 - e2));
                if (use_weight) {
                    const double t3 = (en - e1) / (e3 - e1);
                    const double s = (e3 - en) / (e3 - e2);
                    const double q1x = (px[2] - px[0]) * t3;
                    const double q1y = (py[2] - py[0]) * t3;
                    // Above e2 the line leaves through edge P3P2 instead, at fraction s from P3; s
                    // = 1 at e2 gives P2 itself, so the two branches join.
                    const double q2x = px[2] - px[0] + s * (px[1] - px[2]);
                    const double q2y = py[2] - py[0] + s * (py[1] - py[2]);
                    mx = 0.5 * (q1x + q2x);
                    my = 0.5 * (q1y + q2y);
                }
            }
            // A linear weight averaged along a straight segment equals its value at the midpoint,
            // so one evaluation is enough.
            if (use_weight) dd *= w[0] + gx * mx + gy * my;
            // The profile dd integrates to 1/2 over e1 to e3; the factor 2 makes the triangle's
            // total equal to what delta puts in one bin.
            dos[static_cast<std::size_t>(k - 1)] += scale * 2.0 * dd;
        }
    }
}

// The loop stops at 2^-53, where 1 + trial is a tie that rounds back to 1, so doubling gives
// 2^-52.
double macheps() {
    double trial = 1.0;
    while (1.0 + trial != 1.0)
        trial *= 0.5;
    return 2.0 * trial;
}

double macheps2() {
    return 2.220446049250313e-15;
}

// Twice the result of macheps, so the two are not interchangeable as tolerances.
double macheps_obsolete() {
    double trial = 1.0;
    while (1.0 + trial != 1.0)
        trial *= 0.5;
    return 4.0 * trial;
}

} // namespace sq3::mod_gen2ddos
