/*
 * Chooses how the k-parallel square of a quantum cluster is sampled and builds the points, weights
 * and index map of that sample. It works in two stages: get_dim_2d_bz_info derives a case number
 * from lattice, orientation, strain and symmetry setting and turns it into point counts, then
 * get_dim_2d_bz fills arrays that the caller has sized from those counts. Case and counts must be
 * handed on unchanged, because the second stage checks them against the array sizes and the points
 * it generates. Inconsistent input ends the run through stop, so there is no error value to test.
 */
#include "electronic_structure/brillouin_zone_integration/mod_get_dim_2d_bz.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_optics.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "output/mod_import_data.hpp"

#include <cmath>
#include <numbers>

namespace sq3::mod_get_dim_2d_bz {

// Shifts both signed indices to start at zero, with j running fastest. For nx = ny = 2, node (0,
// 0) lands at 2 * 5 + 2 = 12, the middle of the 25 entries. Callers must keep j within -ny..ny,
// since the range test of at() sees the flat offset and not the two indices.
std::size_t k_xy_map::index(int i, int j) const {
    return static_cast<std::size_t>((i + nx_) * (2 * ny_ + 1) + (j + ny_));
}

namespace {

const std::string rule(98, '-');

// Tests that the cross product vanishes, so opposite directions count as parallel too. The
// tolerance is absolute, which suits the rotated unit vectors compared here.
bool parallel(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return std::abs(c[0]) < 1e-8 && std::abs(c[1]) < 1e-8 && std::abs(c[2]) < 1e-8;
}

// Matrix times column vector with zero-based indices. Applied to a unit vector it picks out one
// column of r, which is how the orientation tests use it.
template <class M> std::array<double, 3> times(const M& r, const std::array<double, 3>& v) {
    std::array<double, 3> w{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            w[i] += r[i][j] * v[j];
    return w;
}

// Gives the starting case with no symmetry used. The values lie three apart so that
// get_case_integrate_bz can subtract 2 or 1 for a symmetry without leaving the method's group:
// "2D" yields 6, 4 or 5.
int general_case(const std::string& dim_intBZ) {
    if (dim_intBZ == "1D") return 3;
    if (dim_intBZ == "2D") return 6;
    if (dim_intBZ == "DO") return 9;
    stop("Error get_case_integrate_BZ: dim_intBZ ill-defined.");
}

// Lists each node still below 1, the mark of a node that no sample point was assigned to, before
// it stops, so the pattern of the gaps can be read from the output.
[[noreturn]] void bad_map(const char* routine, int nx, int ny, const k_xy_map& m) {
    out::print({std::string("Error ") + routine + ": ANY(k_xy_iM(:,:) < 1"});
    for (int i = -nx; i <= nx; ++i)
        for (int j = -ny; j <= ny; ++j)
            if (m(i, j) < 1) {
                out::print({"       (i,j) = (", i, ",", j, ")"});
                out::print({"k_xy_iM(i,j) = ", m(i, j)});
            }
    stop();
}

void too_small(const char* routine, int count, std::size_t nx, std::size_t ny) {
    out::print({std::string("Error ") + routine + ": Size of kxV or kyV too small. (count > SIZE(kxV))"});
    out::print({"count     = ", count});
    out::print({"SIZE(kxV) = ", static_cast<int>(nx)});
    out::print({"SIZE(kyV) = ", static_cast<int>(ny)});
    stop();
}

// Compares the number of points the loops generated with the number the arrays were sized for. A
// shortfall would leave entries at the end of the arrays unset.
void count_check(const char* routine, int stored, int max_num_kp_par) {
    if (stored == max_num_kp_par) return;
    out::print({std::string("Error ") + routine + ": Internal error."});
    out::print({"    num_kp_par /= max_num_kp_par"});
    out::print({"    num_kp_par  = ", stored});
    out::print({"max_num_kp_par  = ", max_num_kp_par});
    stop();
}

} // namespace

// The order of the steps is the order of precedence: orientation lowers the general case,
// off-diagonal strain takes that back, and the setting "none" has the last word.
int get_case_integrate_bz(int num_qc, const std::string& dim_intBZ) {
    const auto r = rotations::rotate_crystal2calculation_new(1);
    const std::string lattice = input_kp_parameters::get_kp_lattice_type(num_qc);
    bool hexagonal = false, cubic = false;
    const std::array<double, 3> ex{1, 0, 0}, ey{0, 1, 0}, ez{0, 0, 1};
    if (lattice == "wz") {
        // For wurtzite the reduction needs the image of the first axis to lie along z, in either
        // direction.
        hexagonal = parallel(times(r, ex), ez);
    } else if (lattice == "zb") {
        const auto uu = times(r, ey), w = times(r, ez);
        // Two images along coordinate axes are enough, because a rotation keeps right angles and
        // so forces the third onto the remaining axis.
        cubic = (parallel(uu, ex) || parallel(uu, ey) || parallel(uu, ez)) &&
                (parallel(w, ex) || parallel(w, ey) || parallel(w, ez));
    } else {
        stop("Error get_case_integrate_BZ: crystC ill-defined.");
    }
    int c = general_case(dim_intBZ);
    if (hexagonal) c -= 2;
    if (cubic) c -= 1;
    // Case 2 arises from "1D" with an axis-aligned zincblende crystal, 3 - 1. The message is a
    // warning and the case is kept.
    if (c == 2) {
        const std::string stars(75, '*');
        out::print({stars});
        out::print({"Warning get_case_integrate_BZ: 'special-axis' as the method of the 2D"});
        out::print({"Brillouin zone integration is only allowed for zincblende if the dispersion"});
        out::print({"is isotropic and parabolic (E_p=0 and S=1/m) and if no strain is applied."});
        out::print({"In this case the 2D integration can be reduced to a 1D integration."});
        out::print({stars});
    }
    const auto& strain = mod_import_data::strain_datam;
    // The column count is tested first because components 4 to 6 are read below. They are compared
    // with exact zero, so even a tiny shear value at a single point discards the symmetry for the
    // whole cluster.
    if (mod_import_data::import_strain_datal && strain.allocated() && strain.extent(2) >= 6) {
        bool off = false;
        for (int p = 1; p <= strain.extent(1); ++p)
            off = off || strain(p, 4) != 0 || strain(p, 5) != 0 || strain(p, 6) != 0;
        if (off) {
            out::print({"The strain tensor includes off-diagonal strain tensor components, thus"});
            out::print({"we discretize the whole 2D 'Brillouin zone'."});
            c = general_case(dim_intBZ);
        }
    }
    const std::string sym(fortran_text::trim(control_optics::kspacesymmetryc));
    if (sym == "four-fold") {
        out::print({"Warning get_case_integrate_BZ: 'four-fold' symmetry not implemented yet."});
        out::print({"Using the 'default' symmetry, i.e. the general case."});
    } else if (sym == "none") {
        out::print({"Using no symmetry (general case) for 2D Brillouin zone."});
        // A line integration becomes case 6 here and not the 3 of general_case. Both sample the
        // whole square, and dim_2d_bz_counts then reports the method as "2D".
        if (dim_intBZ == "1D" || dim_intBZ == "2D") c = 6;
        if (dim_intBZ == "DO") c = 9;
    }
    out::print({"BrillouinZoneSymmetry = ", c});
    return c;
}

// dim_intBZ is both input and output: the case is chosen from the value passed in, then the string
// may be rewritten. Calling again with the returned string can therefore start from another
// method, for example "2D" after a "1D" request that ended in case 3.
bz_info get_dim_2d_bz_info(int num_qc, int input_num_kp_par, std::string& dim_intBZ) {
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) stop("Error get_dim_2D_BZ_Info: num_qc out of range.");
    if (input_num_kp_par < 1) {
        out::print({"Error get_dim_2D_BZ_Info: input_num_kp_par < 1."});
        out::print({"It should at least contain the Gamma point at (kx,ky) = (0,0)."});
        out::print({"So the value of input_num_kp_par should be >= 1."});
        out::print({"input_num_kp_par = ", input_num_kp_par});
        stop();
    }
    const int c = get_case_integrate_bz(num_qc, dim_intBZ);
    return dim_2d_bz_counts(num_qc, input_num_kp_par, c, dim_intBZ);
}

bz_info dim_2d_bz_counts(int num_qc, int input_num_kp_par, int c, std::string& dim_intBZ) {
    bz_info r;
    r.BrillouinZoneSymmetry = c;
    // A single point needs no grid: the defaults of bz_info (one point, zero steps) are returned,
    // and dim_intBZ stays as it came.
    if (input_num_kp_par == 1) return r;
    out::write("(A)", {" " + rule});
    out::write("(A,I5)", {" Quantum cluster: ", num_qc});
    // Inverts (2n + 1)^2 and rounds to the nearest n, so the requested number is a target and not
    // a promise. A request for 100 gives (10 - 1) / 2 = 4.5, rounded to 5, hence 121 points on the
    // whole grid.
    const int n =
        static_cast<int>(std::lround((std::sqrt(static_cast<double>(input_num_kp_par)) - 1.0) * 0.5));
    r.num_kp_par_x = r.num_kp_par_y = n;
    if (c < 1 || c > 9) stop("Error get_dim_2D_BZ_Info: BrillouinZoneSymmetry ill-defined.");
    const int whole = (2 * n + 1) * (2 * n + 1);
    // These counts must match the loops in get_dim_2d_bz. For n = 2 they are 3 points on the line,
    // 6 in the wedge and 25 on the whole grid.
    if (c == 1 || c == 2)
        r.max_num_kp_par = n + 1;
    else if (c == 5 || c == 8)
        r.max_num_kp_par = (n + 1) * (n + 2) / 2;
    else
        r.max_num_kp_par = whole;
    switch (c) {
    case 1:
    case 2:
        dim_intBZ = "1D";
        out::write("(A)", {" One-dimensional integration over Brillouin zone."});
        break;
    case 3:
    case 4:
    case 6:
        dim_intBZ = "2D";
        out::write("(A)", {" Two-dimensional integration over Brillouin zone: whole BZ."});
        break;
    case 5:
        dim_intBZ = "2D";
        out::write("(A)", {" Two-dimensional integration over Brillouin zone: irreducible wedge (1/8)."});
        break;
    case 7:
    case 9:
        dim_intBZ = "DO";
        out::write("(A)",
                   {" Two-dimensional integration over Brillouin zone: whole BZ  (integration over density "
                    "of states)."});
        break;
    // Only case 8 gets here, as the range test above has ruled out values outside 1 to 9.
    default:
        dim_intBZ = "DO";
        out::write("(A)", {" Two-dimensional integration over Brillouin zone: irreducible wedge (1/8)  "
                           "(integration over density of states)."});
    }
    out::write("(A,I10,A)", {" Number of k_parallel points in whole 2D Brillouin zone: ", input_num_kp_par,
                             " (input file)"});
    out::write("(A,I10)", {" Number of k_parallel points to be calculated:           ", r.max_num_kp_par});
    out::write("(A,I10,A)", {" Number of k_parallel points in positive kx direction:   ", n + 1,
                             " (including Gamma point)"});
    out::write("(A,I10,A)", {" Number of k_parallel points in whole 2D Brillouin zone: ", whole,
                             " (discretized k space)"});
    // Reached with one point when the request was 2 or 3, which round to n = 0; a request for 1
    // has already returned.
    if (r.max_num_kp_par == 1)
        out::write("(A)",
                   {" Only the Gamma point at (kx,ky) = (0,0) is included. In this case, a self-consistent "
                    "calculation does not make sense."});
    out::write("(A)", {" " + rule});
    return r;
}

// Builds the grid in a local vector and copies no more values than kV can hold, so a shorter span
// receives just the first ones. The spacing returned is still that of N points.
double spk_1d(int N, std::span<double> kV) {
    if (N < 1) stop("Error spk_1D: N for spk_1D must be > 1.");
    std::vector<double> v(static_cast<std::size_t>(N));
    double delta = 0;
    generalmath::setupgridarray(0.0, 1.0, N, delta, v);
    for (std::size_t i = 0; i < v.size() && i < kV.size(); ++i)
        kV[i] = v[i];
    return delta;
}

// Works on the unit square first and scales at the end. The three spans must have exactly
// max_num_kp_par elements; the map is resized here if its dimensions differ.
bz_sample get_dim_2d_bz(int max_num_kp_par, int nx, int ny, int c, double k_par_max, std::span<double> kxV,
                        std::span<double> kyV, std::span<double> weightV, k_xy_map& map) {
    const auto m = static_cast<std::size_t>(max_num_kp_par);
    if (kxV.size() != m) stop("Error get_dim_2D_BZ: SIZE(kxV)     /= max_num_kp_par.");
    if (kyV.size() != m) stop("Error get_dim_2D_BZ: SIZE(kyV)     /= max_num_kp_par.");
    if (weightV.size() != m) stop("Error get_dim_2D_BZ: SIZE(weightV) /= max_num_kp_par.");
    if (map.nx() != nx || map.ny() != ny) map = k_xy_map(nx, ny);
    // Clears entries left from an earlier sample, so that the completeness checks below see just
    // what this call assigns.
    map.fill(-1);
    bz_sample r;
    const double two_pi = 2 * std::numbers::pi;
    // The same step serves kx and ky, so ny is expected to equal nx, as dim_2d_bz_counts sets
    // them. With nx = 0 the step is zero, and the grid cases then give Gamma zero weight.
    const double dk = nx > 0 ? 1.0 / nx : 0.0;
    if (c == 1 || c == 2) {
        r.delta_k_par = spk_1d(max_num_kp_par, kxV);
        for (auto& k : kyV)
            k = 0;
        // The angular integral is done analytically: d2k / (2 pi)^2 becomes k dk / (2 pi), so a
        // point's weight grows with its k and is zero at Gamma. With three points at 0, 0.5 and 1
        // the weights are 0, 0.25 and 0.5, each over 2 pi.
        const double w = r.delta_k_par / two_pi;
        weightV[0] = 0.5 * w * kxV[0];
        for (std::size_t j = 1; j < m; ++j)
            weightV[j] = w * kxV[j];
        map(0, 0) = 1;
        // An isotropic dispersion is assumed: the four axis nodes at the same distance share one
        // point. Nodes off the axes stay at -1, which is why k_xy_map_completel remains false in
        // this branch.
        for (int j = 2; j <= max_num_kp_par; ++j)
            map(j - 1, 0) = map(-(j - 1), 0) = map(0, j - 1) = map(0, -(j - 1)) = j;
    } else if (c == 3 || c == 4 || c == 6 || c == 7 || c == 9) {
        r.isymmetry = 2;
        r.num_wedges = 4;
        r.delta_k_par = dk;
        for (auto& w : weightV)
            w = dk * dk / (two_pi * two_pi);
        int count = 0;
        // Four disjoint blocks cover the grid, the axes being split so that no node is counted
        // twice. For nx = ny = 2 they hold 9 + 6 + 6 + 4 = 25 nodes. The first quadrant with its
        // axes comes first, so Gamma is point 1.
        const int ranges[4][4] = {{0, nx, 0, ny}, {-nx, -1, 0, ny}, {0, nx, -ny, -1}, {-nx, -1, -ny, -1}};
        for (const auto& q : ranges)
            for (int i = q[0]; i <= q[1]; ++i)
                for (int j = q[2]; j <= q[3]; ++j) {
                    ++count;
                    // Tested before the write, so steps that yield more points than max_num_kp_par
                    // stop here and not beyond the end of the spans.
                    if (static_cast<std::size_t>(count) > kxV.size())
                        too_small("discretize_2D_whole", count, kxV.size(), kyV.size());
                    kxV[static_cast<std::size_t>(count - 1)] = i * dk;
                    kyV[static_cast<std::size_t>(count - 1)] = j * dk;
                    map(i, j) = count;
                    if (system_specific_module::debuglevel > 10) {
                        out::print({"count = ", count, ": i,j = ", i, j});
                        out::print({"kx,ky = ", i * dk, j * dk});
                    }
                }
        count_check("discretize_2D_whole", count, max_num_kp_par);
        for (int i = -nx; i <= nx; ++i)
            for (int j = -ny; j <= ny; ++j)
                if (map(i, j) < 1) bad_map("discretize_2D_whole", nx, ny, map);
        r.k_xy_map_completel = true;
    } else if (c == 5 || c == 8) {
        r.isymmetry = 1;
        r.num_wedges = 1;
        r.delta_k_par = dk;
        const double w0 = dk * dk / (two_pi * two_pi);
        int count = 0;
        // Walks the triangle 0 <= l <= k with kx = l and ky = k. Point (l, k) gets the number k (k
        // + 1) / 2 + l + 1, for example 5 for (1, 2).
        for (int k = 0; k <= ny; ++k)
            for (int l = 0; l <= k; ++l) {
                ++count;
                if (static_cast<std::size_t>(count) > kxV.size())
                    too_small("discretize_2D_irr8", count, kxV.size(), kyV.size());
                const auto at = static_cast<std::size_t>(count - 1);
                kxV[at] = l * dk;
                kyV[at] = k * dk;
                // The mirror images of (l, k) under sign changes and exchange of the axes. On an
                // axis or diagonal some coincide, which is harmless because they receive the same
                // number.
                const int images[8][2] = {{l, k},  {k, l},  {l, -k},  {-k, l},
                                          {-l, k}, {k, -l}, {-l, -k}, {-k, -l}};
                for (const auto& p : images)
                    if (std::abs(p[0]) <= nx && std::abs(p[1]) <= ny) map(p[0], p[1]) = count;
                // The weight counts the distinct images: 1 at Gamma, 4 on an axis or diagonal, 8
                // elsewhere. For n = 2 the six points give 1 + 4 + 4 + 4 + 8 + 4 = 25, the same
                // total as the whole grid.
                weightV[at] = (k == 0 && l == 0) ? w0 : (l == 0 || l == k) ? 4 * w0 : 8 * w0;
            }
        count_check("discretize_2D_irr8", count, max_num_kp_par);
        for (int i = -nx; i <= nx; ++i)
            for (int j = -ny; j <= ny; ++j)
                if (map(i, j) < 1) bad_map("discretize_2D_irr8", nx, ny, map);
        r.k_xy_map_completel = true;
    } else {
        stop("Error get_dim_2D_BZ: BrillouinZoneSymmetry ill-defined.");
    }
    for (auto& k : kxV)
        k *= k_par_max;
    for (auto& k : kyV)
        k *= k_par_max;
    // Weights take the square of the half-width because both kinds, dk * dk and k * dk, are
    // products of two wave vectors. They were formed from the unscaled values, so k_par_max enters
    // exactly twice.
    for (auto& w : weightV)
        w *= k_par_max * k_par_max;
    r.delta_k_par *= k_par_max;
    return r;
}

// Same computation with the results spread over reference arguments; the argument count selects
// the overload.
void get_dim_2d_bz_info(int num_qc, int input_num_kp_par, std::string& dim_intBZ, int& max_num_kp_par,
                        int& num_kp_par_x, int& num_kp_par_y, int& BrillouinZoneSymmetry) {
    const auto r = get_dim_2d_bz_info(num_qc, input_num_kp_par, dim_intBZ);
    max_num_kp_par = r.max_num_kp_par;
    num_kp_par_x = r.num_kp_par_x;
    num_kp_par_y = r.num_kp_par_y;
    BrillouinZoneSymmetry = r.BrillouinZoneSymmetry;
}

// Forwards to the version returning bz_sample. After a line integration isymmetry and num_wedges
// are 0 and k_xy_map_completel is false.
void get_dim_2d_bz(int max_num_kp_par, int num_kp_par_x, int num_kp_par_y, int BrillouinZoneSymmetry,
                   double k_par_max, int& isymmetry, int& num_wedges, std::span<double> kxV,
                   std::span<double> kyV, std::span<double> weightV, k_xy_map& k_xy_iM,
                   bool& k_xy_map_completel, double& delta_k_par) {
    const auto r = get_dim_2d_bz(max_num_kp_par, num_kp_par_x, num_kp_par_y, BrillouinZoneSymmetry, k_par_max,
                                 kxV, kyV, weightV, k_xy_iM);
    isymmetry = r.isymmetry;
    num_wedges = r.num_wedges;
    k_xy_map_completel = r.k_xy_map_completel;
    delta_k_par = r.delta_k_par;
}

// Counts negative, zero and positive indices on both axes, so nx = ny = 2 gives 25 and zero steps
// give 1.
int gettotalnumber_kpoints(int nx, int ny) {
    return (2 * nx + 1) * (2 * ny + 1);
}

// k is the half-width, so the side is 2k: a half-width of 0.1 gives an area of 0.04, in the
// squared unit of k.
double getareasquarebrillouinzone(double k) {
    return (2 * k) * (2 * k);
}

} // namespace sq3::mod_get_dim_2d_bz
