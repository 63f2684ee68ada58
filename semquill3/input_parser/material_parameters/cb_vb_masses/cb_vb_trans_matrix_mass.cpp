/*
 * Looks up the principal axes of one band minimum and builds from them the effective-mass tensor
 * in simulation axes. The four public functions choose the conduction or valence side and pass on
 * to trans_matrix for the axes or mass_tensor for the tensor. mass_tensor takes the masses first,
 * then the axes through the public functions, and finally the material's rotation from
 * material_info. Materials, bands and minima count from 1, and a request the records cannot answer
 * prints its report and ends the run, so callers get no error value.
 */
#include "input_parser/material_parameters/cb_vb_masses/cb_vb_trans_matrix_mass.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include <cmath>

namespace sq3 {

using band_parameters::side;
namespace bp = band_parameters;

namespace {

// What differs between the two sides in reports. kind_lines is indexed by the record kind less 1,
// in the order zincblende binary, zincblende ternary, wurtzite binary, wurtzite ternary.
struct axes_texts {
    side s;
    const char* name;
    const char* kind_lines[4];
    const char* band_text;
    const char* min_text;
    const char* ternary_texts[4]; // band of binary(x), minimum of binary(x), band and minimum of binary(1-x)
};

const axes_texts cb_axes{
    side::cb,
    "cb_trans_matrix_mass",
    {"ERROR in FUNCTION cb_matrix_binary_zb_dflt(....)", "ERROR in FUNCTION cb_matrix_ternary_zb_dflt(....)",
     "ERROR in FUNCTION cb_matrix_binary_wz_dflt(....)", "ERROR in FUNCTION cb_matrix_ternary_wz_dflt(....)"},
    "Can`t display k vectors - requested cond. band ",
    "Can`t display k vectors - requested cb. min ",
    {"Can`t display k vectors - requested cond. band ", "Can`t display k vector - requested cb. min ",
     "Can`t display k vector - requested cond. band ", "Can`t display k vectors - requested cb. min "}};
const axes_texts vb_axes{
    side::vb,
    "vb_trans_matrix_mass",
    {"ERROR in FUNCTION vb_matrix_binary_zb_dflt(....)", "ERROR in FUNCTION vb_matrix_ternary_zb_dflt(....)",
     "ERROR in FUNCTION vb_matrix_binary_wz_dflt(....)", "ERROR in FUNCTION vb_matrix_ternary_wz_dflt(....)"},
    "Can`t display k vectors - requested val. band ",
    "Can`t display k vectors - requested vb. min ",
    {"Can`t display k vectors - requested val. band ", "Can`t display k vector - requested vb. min ",
     "Can`t display k vector - requested val. band ", "Can`t display k vectors - requested vb. min "}};

// The routine's own error procedure: banner, empty line, stop.
[[noreturn]] void axes_error(const axes_texts& f) {
    bp::trouble_banner(f.name);
    stop();
}

// Needs b of at least 1, which trans_matrix ensures. A band beyond the list counts as having no
// minima, so check then gives 2 for it.
int minima_count(const binary_record& r, side s, int b) {
    const auto& v = s == side::cb ? r.number_of_minima_of_cband : r.number_of_minima_of_vband;
    return static_cast<std::size_t>(b) <= v.size() ? v[static_cast<std::size_t>(b - 1)] : 0;
}

// Band b and minimum m of one binary, or 0 (fine), 1 (band undefined), 2 (minimum undefined).
int check(const binary_record& r, side s, int b, int m) {
    // The band goes first, so a missing band is reported as such and not as a missing minimum.
    if (b > bp::band_count(r, s)) return 1;
    if (m > minima_count(r, s, b)) return 2;
    return 0;
}

const matrix3x3& axes_of(const axes_texts& f, int n, const binary_record& r, int b, int m) {
    const auto& minima = f.s == side::cb ? r.conduction_band_minima : r.valence_band_minima;
    // check compares with the counts the record declares; this compares with the lists it really
    // holds, which may be shorter. The indexing below relies on undefined_number not coming back.
    if (static_cast<std::size_t>(b) > minima.size() ||
        static_cast<std::size_t>(m) > minima[static_cast<std::size_t>(b - 1)].valleys.size())
        bp::undefined_number(f.name, n, "minimum", m,
                             "the record of " + r.binary_type + " holds no axes for it");
    return minima[static_cast<std::size_t>(b - 1)].valleys[static_cast<std::size_t>(m - 1)].principal_axes;
}

matrix3x3 trans_matrix(const axes_texts& f, int n, int b, int m, const bp::alloy_content& alloyc) {
    // Has to come before the lookups, since b - 1 and m - 1 become unsigned indices and a 0 would
    // wrap to a huge one.
    if (b < 1 || m < 1)
        bp::undefined_number(f.name, n, b < 1 ? "band" : "minimum", b < 1 ? b : m, "numbers count from 1");
    return bp::by_kind(
        n,
        [&](int kind, const binary_record& r) -> matrix3x3 {
            const int c = check(r, f.s, b, m);
            if (c != 0) {
                out::print({f.kind_lines[kind - 1]});
                out::print({c == 1 ? f.band_text : f.min_text, c == 1 ? b : m, " undefined!"});
                axes_error(f);
            }
            return axes_of(f, n, r, b, m);
        },
        [&](int kind, const auto& t) -> matrix3x3 {
            const int cx = check(t.binary_x, f.s, b, m);
            // The second end is checked only when the first is fine, so a report names one end
            // binary, binary_x before binary_1mx.
            const int c1 = cx == 0 ? check(t.binary_1mx, f.s, b, m) : 0;
            if (cx != 0 || c1 != 0) {
                // Index into ternary_texts: codes 1 and 2 of binary_x give 0 and 1, those of
                // binary_1mx give 2 and 3. Even entries speak of the band, odd ones of the
                // minimum, which is why which % 2 picks b or m below.
                const int which = cx != 0 ? cx - 1 : c1 + 1;
                out::print({f.kind_lines[kind - 1]});
                out::print({f.ternary_texts[which], which % 2 == 0 ? b : m, " undefined "});
                out::print({cx != 0 ? "for binary_x" : "for binary_1mx"});
                axes_error(f);
            }
            const double x = bp::alloy_x(f.name, n, alloyc);
            const auto& tx = axes_of(f, n, t.binary_x, b, m);
            const auto& t1 = axes_of(f, n, t.binary_1mx, b, m);
            // The comparison is exact, so axes that differ only in the last digit stop the run
            // too.
            if (tx != t1) {
                // x T_x + (1-x) T_1mx of two different orthonormal bases is no
                // basis of principal axes; a mass tensor built from it would
                // be wrong without any sign.
                out::print({"Error " + std::string(f.name) + ": the end binaries " + t.binary_x.binary_type +
                                " and " + t.binary_1mx.binary_type + " of material " + bp::material_name(n) +
                                " have different principal axes for minimum",
                            m, "of band", b, "."});
                stop();
            }
            // With equal axes the mix gives back the common matrix for whatever x, apart from
            // rounding.
            matrix3x3 r{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    r[i][j] = x * tx[i][j] + (1 - x) * t1[i][j];
            return r;
        },
        [&](int) -> matrix3x3 {
            out::print({std::string("ERROR in FUNCTION ") + f.name + "(....)"});
            out::print({"Can`t use material model - not implemented yet"});
            stop();
        });
}

matrix3x3 mass_tensor(side s, int n, int b, int m, const bp::alloy_content& x) {
    const char* name = s == side::cb ? "cb_mxyz" : "vb_mxyz";
    const int kind = bp::model_kind(n);
    if (kind > 4) {
        bp::trouble_banner(name);
        out::print({"Can`t use material model number - not implemented yet"});
        out::print({"Mat.mod.no. = ", kind});
        stop();
    }
    // The masses are fetched before the axes, so an undefined band reaches cb_masses or vb_masses
    // ahead of the checks in trans_matrix.
    const auto masses = s == side::cb ? cb_masses(n, b, x) : vb_masses(n, b, x);
    // Masses past the third are not used, and an axis without a mass keeps 0 and adds nothing to
    // the tensor.
    double d[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3 && i < masses.size(); ++i)
        d[i] = masses[i];
    const matrix3x3 t = s == side::cb ? cb_trans_matrix_mass(n, b, m, x) : vb_trans_matrix_mass(n, b, m, x);
    // T^T diag(d) T in crystal axes; k runs over the axes because row k of t is axis k. If row 0
    // is (0, 0, 1), d[0] ends up in mc[2][2].
    matrix3x3 mc{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                mc[i][j] += t[k][i] * d[k] * t[k][j];
    const auto& r =
        module_type_material_info::material_info[static_cast<std::size_t>(n - 1)].transform_cxyz_to_xyz;
    matrix3x3 rm{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                rm[i][j] += r[i][k] * mc[k][j];
    // Multiplies by the transpose of r, hence r[j][k] and not r[k][j]; swapping the indices would
    // turn the tensor by a different rotation.
    matrix3x3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out[i][j] += rm[i][k] * r[j][k];
    return out;
}

} // namespace

matrix3x3 cb_trans_matrix_mass(int n, int b, int m, const bp::alloy_content& x) {
    return trans_matrix(cb_axes, n, b, m, x);
}
matrix3x3 vb_trans_matrix_mass(int n, int b, int m, const bp::alloy_content& x) {
    return trans_matrix(vb_axes, n, b, m, x);
}
matrix3x3 cb_mxyz(int n, int b, int m, const bp::alloy_content& x) {
    return mass_tensor(side::cb, n, b, m, x);
}
matrix3x3 vb_mxyz(int n, int b, int m, const bp::alloy_content& x) {
    return mass_tensor(side::vb, n, b, m, x);
}

} // namespace sq3
