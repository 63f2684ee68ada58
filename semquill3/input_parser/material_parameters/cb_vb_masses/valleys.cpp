/*
 * Gives the k-vector of a band minimum, the inverse effective-mass tensor there and the
 * density-of-states mass of a band. k-vectors come from k_vector in crystal axes, and the
 * simulation-axis functions turn them with rotate afterwards. Inverse masses are set on the
 * principal axes from cb_trans_matrix_mass or vb_trans_matrix_mass and then turned by
 * rotate_to_simulation. Both turns read the same matrix in material_info, so that has to be filled
 * before they are called. Undefined bands, minima or material models end the run with a report.
 */
#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include <cmath>

namespace sq3 {

using band_parameters::side;
namespace bp = band_parameters;

namespace {

// Gives 0 for a band outside the list on either side, so no minimum number passes check for it.
int minima_count(const binary_record& r, side s, int b) {
    const auto& v = s == side::cb ? r.number_of_minima_of_cband : r.number_of_minima_of_vband;
    return b >= 1 && static_cast<std::size_t>(b) <= v.size() ? v[static_cast<std::size_t>(b - 1)] : 0;
}

// 0 fine, 2 band undefined, 1 minimum undefined (the codes of the crystal-axis reports).
int check(const binary_record& r, side s, int b, int m) {
    // The codes are swapped against check in cb_vb_trans_matrix_mass.cpp, where 1 is the band and
    // 2 the minimum; the two cannot share their report code.
    if (b < 1 || b > bp::band_count(r, s)) return 2;
    if (m < 1 || m > minima_count(r, s, b)) return 1;
    return 0;
}

// Returns a reference into the record, so the record must outlive its use. The test is on the
// lists really held, after check has passed the declared counts.
const vector3d& k_of(side s, int n, const binary_record& r, int b, int m) {
    const auto& minima = s == side::cb ? r.conduction_band_minima : r.valence_band_minima;
    if (static_cast<std::size_t>(b) > minima.size() ||
        static_cast<std::size_t>(m) > minima[static_cast<std::size_t>(b - 1)].valleys.size())
        bp::undefined_number(s == side::cb ? "cb_kxyz" : "vb_kxyz", n, "minimum", m,
                             "the record of " + r.binary_type + " holds no k-vector for it");
    return minima[static_cast<std::size_t>(b - 1)].valleys[static_cast<std::size_t>(m - 1)].k_vector;
}

// The crystal-axis report: frame, then the lines of the code.
[[noreturn]] void crystal_error(side s, int code, int kind, int b, int m) {
    const bool cb = s == side::cb;
    bp::trouble_banner(cb ? "cb_c_kxyz (cb_c_kxyz_minimum)." : "vb_c_kxyz (cb_c_kxyz_minimum).");
    // Code 0 does not come from check, where it means fine; k_vector passes it for a material
    // model that is neither binary nor ternary, and the model number is then left out of the
    // report.
    if (code == 0) {
        out::print({"Can`t use material model - not implemented yet."});
    } else {
        out::print({cb ? "ERROR in FUNCTION cb_c_kxyz(....)" : "ERROR in FUNCTION vb_c_kxyz(....)"});
        if (code == 1)
            out::print({cb ? "Can`t display k vector - requested conduction band mininimum "
                           : "Can`t display k vector - requested vb. min ",
                        m, " undefined!"});
        else
            out::print({cb ? "Can`t display k vector - requested conduction band "
                           : "Can`t display k vector - requested val. band ",
                        b, " undefined!"});
        out::print({"Material model number = ", kind});
    }
    stop();
}

// The simulation-axis report: the routine of the record kind, the band or minimum, the end binary.
[[noreturn]] void simulation_error(side s, int kind, int code, int b, int m, const char* end) {
    // end is null for a binary record; for a ternary it names the end binary on a line of its own.
    // kind must be 1 to 4, as it indexes the routine names.
    const bool cb = s == side::cb;
    static const char* const kinds[2][4] = {
        {"ERROR in FUNCTION cb_kxyz_binary_zb_dflt(....)", "ERROR in FUNCTION cb_kxyz_ternary_zb_dflt(....)",
         "ERROR in FUNCTION cb_kxyz_binary_wz_dflt(....)", "ERROR in FUNCTION cb_kxyz_ternary_wz_dflt(....)"},
        {"ERROR in FUNCTION vb_kxyz_binary_zb_dflt(....)", "ERROR in FUNCTION vb_kxyz_ternary_zb_dflt(....)",
         "ERROR in FUNCTION vb_kxyz_binary_wz_dflt(....)",
         "ERROR in FUNCTION vb_kxyz_ternary_wz_dflt(....)"}};
    out::print({kinds[cb ? 0 : 1][kind - 1]});
    const char* text = code == 2 ? (cb ? "Can`t display k vector - requested cond. band "
                                       : "Can`t display k vector - requested val. band ")
                                 : (cb ? "Can`t display k vector - requested cb. min "
                                       : "Can`t display k vector - requested vb. min ");
    out::print({text, code == 2 ? b : m, end == nullptr ? " undefined!" : " undefined "});
    if (end != nullptr) out::print({end});
    stop();
}

// The result is in crystal axes whatever simulation says; the flag only selects which report an
// error gets. The callers that want simulation axes rotate the result themselves.
vector3d k_vector(side s, bool simulation, int n, int b, int m, const bp::alloy_content& alloyc) {
    return bp::by_kind(
        n,
        [&](int kind, const binary_record& r) -> vector3d {
            const int c = check(r, s, b, m);
            if (c != 0) {
                if (simulation) simulation_error(s, kind, c, b, m, nullptr);
                crystal_error(s, c, kind, b, m);
            }
            return k_of(s, n, r, b, m);
        },
        [&](int kind, const auto& t) -> vector3d {
            // binary_x is checked first, so when both ends lack the minimum the report concerns
            // binary_x. Only the simulation report says which end it was.
            const int cx = check(t.binary_x, s, b, m);
            if (cx != 0) {
                if (simulation) simulation_error(s, kind, cx, b, m, "for binary_x");
                crystal_error(s, cx, kind, b, m);
            }
            const int c1 = check(t.binary_1mx, s, b, m);
            if (c1 != 0) {
                if (simulation) simulation_error(s, kind, c1, b, m, "for binary_1mx");
                crystal_error(s, c1, kind, b, m);
            }
            const double x = bp::alloy_x(s == side::cb ? "cb_kxyz" : "vb_kxyz", n, alloyc);
            const auto& ka = k_of(s, n, t.binary_x, b, m);
            const auto& kb = k_of(s, n, t.binary_1mx, b, m);
            // Linear in x by component: with x = 0.25, ka[0] = 1 and kb[0] = 0.8 the result is
            // 0.25 + 0.6 = 0.85. The same number m must mean the corresponding valley in both
            // ends, since they are paired by index.
            return {x * ka[0] + (1 - x) * kb[0], x * ka[1] + (1 - x) * kb[1], x * ka[2] + (1 - x) * kb[2]};
        },
        [&](int kind) -> vector3d {
            if (simulation) {
                bp::trouble_banner(s == side::cb ? "cb_kxyz" : "vb_kxyz");
                out::print({"Can`t use material model - not implemented yet"});
                stop();
            }
            crystal_error(s, 0, kind, b, m);
        });
}

// Matrix times column vector, with the material number counting from 1 and not checked here.
vector3d rotate(int n, const vector3d& k) {
    const auto& t =
        module_type_material_info::material_info[static_cast<std::size_t>(n - 1)].transform_cxyz_to_xyz;
    vector3d r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i] += t[i][j] * k[j];
    return r;
}

// For orthonormal axes the inverse of T^T diag(m) T is T^T diag(1/m) T, so it is enough to invert
// the masses; no matrix is inverted.
matrix3x3 inverse_mass(side s, int n, int b, int m, const bp::alloy_content& x) {
    const int kind = bp::model_kind(n);
    if (kind > 4) inverse_mass_kind_error(s == side::cb ? "cb_imxyz." : "vb_imxyz_normal.", kind);
    const auto masses = s == side::cb ? cb_masses(n, b, x) : vb_masses(n, b, x);
    // A mass of 0.25 gives 4. An axis without a mass keeps 0, and masses past the third are
    // ignored.
    double d[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3 && i < masses.size(); ++i)
        d[i] = 1 / masses[i];
    const matrix3x3 p = s == side::cb ? cb_trans_matrix_mass(n, b, m, x) : vb_trans_matrix_mass(n, b, m, x);
    matrix3x3 a{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                a[i][j] += p[k][i] * d[k] * p[k][j];
    return rotate_to_simulation(n, a);
}

} // namespace

// Geometric mean of the masses, however many there are: {0.2, 0.2, 1.6} has the product 0.064 and
// gives 0.4. An empty list gives 1.
double dos_mass_of(const std::vector<double>& masses) {
    if (masses.empty()) return 1;
    double p = 1;
    for (double v : masses)
        p *= v;
    const double e = 1.0 / static_cast<double>(masses.size());
    // pow of a negative base with a fractional exponent is not a number, so the root is taken of
    // the absolute value and the sign put back: a product of -8 from three masses gives -2.
    return p > 0 ? std::pow(p, e) : -std::pow(std::abs(p), e);
}

// In this and the functions below, s is the number of the minimum, while in the helpers above s is
// the side.
vector3d cb_c_kxyz(int n, int b, int s, const bp::alloy_content& x) {
    return k_vector(side::cb, false, n, b, s, x);
}
vector3d vb_c_kxyz(int n, int b, int s, const bp::alloy_content& x) {
    return k_vector(side::vb, false, n, b, s, x);
}
// Asks for the simulation-axis reports and only then rotates, so an undefined minimum stops the
// run before material_info is read here.
vector3d cb_kxyz(int n, int b, int s, const bp::alloy_content& x) {
    return rotate(n, k_vector(side::cb, true, n, b, s, x));
}
vector3d vb_kxyz(int n, int b, int s, const bp::alloy_content& x) {
    return rotate(n, k_vector(side::vb, true, n, b, s, x));
}
// Only the masses enter here; no factor for the number of minima or the degeneracy of the band is
// applied.
double dos_cb_mass(int n, int b, const bp::alloy_content& x) {
    return dos_mass_of(cb_masses(n, b, x));
}
double dos_vb_mass(int n, int b, const bp::alloy_content& x) {
    return dos_mass_of(vb_masses(n, b, x));
}
matrix3x3 cb_imxyz(int n, int b, int s, const bp::alloy_content& x) {
    return inverse_mass(side::cb, n, b, s, x);
}
matrix3x3 vb_imxyz_normal(int n, int b, int s, const bp::alloy_content& x) {
    return inverse_mass(side::vb, n, b, s, x);
}

// Forms t a t^T, the change of axes for a tensor, where a vector takes t only once. A symmetric a
// stays symmetric up to rounding.
matrix3x3 rotate_to_simulation(int n, const matrix3x3& a) {
    const auto& t =
        module_type_material_info::material_info[static_cast<std::size_t>(n - 1)].transform_cxyz_to_xyz;
    matrix3x3 ta{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                ta[i][j] += t[i][k] * a[k][j];
    matrix3x3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += ta[i][k] * t[j][k];
    return r;
}

// Ends the run; inverse_mass relies on that to go no further with a kind above 4.
void inverse_mass_kind_error(const char* tag, int kind) {
    bp::trouble_banner(tag);
    out::print({"Can't use material model number - not implemented yet"});
    out::print({"material model number = ", kind});
    stop();
}

} // namespace sq3
