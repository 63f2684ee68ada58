/*
 * Turns the tabulated band data of the material at a grid point into the scaled 6-band and 8-band
 * parameter sets of the k.p Hamiltonians. A point number leads through its cluster to a material,
 * whose parameter lists are then evaluated at the alloy content of that point. The 8-band routines
 * start from the database values and let numeric-control flags replace them step by step, so the
 * order of those steps decides the result. L, M and N are converted as unscaled numbers and get
 * their unit factors afterwards. Input that does not fit the formulas ends the run through stop.
 */
#include "interface_to_input_parser/input_kp_grid_points.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/alloy_profile/mod_alloy.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/band_parameters/kp_parameters.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "input_parser/text_util.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"

#include <array>
#include <cmath>
#include <vector>

namespace sq3::input_kp_parameters {

namespace cn = control_numeric;

namespace {

// Material number of material grid point i: cluster_to_material(belongs_to_cluster(i)).
int material_of_point(const std::string& routine, int i) {
    // Both maps hold numbers counted from 1 in vectors indexed from 0: point 5 reads cluster[4],
    // and if that is 2, material[1] gives the material. An index outside either map becomes 0,
    // which fails the next test, so a bad point, an unassigned cluster and a missing material all
    // reach the one stop below.
    const auto& cluster = mod_belongs_to_cluster::belongs_to_cluster;
    const auto& material = module_cluster_to_material::cluster_to_material;
    const int c = i >= 1 && static_cast<std::size_t>(i) <= cluster.size()
                      ? cluster[static_cast<std::size_t>(i - 1)]
                      : 0;
    const int m = c >= 1 && static_cast<std::size_t>(c) <= material.size()
                      ? material[static_cast<std::size_t>(c - 1)]
                      : 0;
    // A number returned from here lies between 1 and the size of material_info, so callers index
    // that list with m - 1 without testing again.
    if (m < 1 || static_cast<std::size_t>(m) > module_type_material_info::material_info.size()) {
        out::print({"Error " + routine + ": material grid point", i, "belongs to no material of the input."});
        stop();
    }
    return m;
}

// What the parameter routines share about one grid point. material counts from 1, kind is the
// material model number (1 or 2 zincblende, 3 or 4 wurtzite), and x is the alloy content handed to
// the parameter lookups.
struct point {
    int material = 0;
    int kind = 0;
    std::string name;
    std::vector<double> x;
};

// The common opening: range check, material, coordinates and alloy content.
point opening(const std::string& routine, int i) {
    // The range is tested before the material lookup, so an index past the last point is reported
    // together with the limit and not as a point without material.
    const int n = define_geometry::n_material_points;
    if (i < 1 || i > n) {
        out::print({"Error " + routine + ": material grid point 'i' out of range."});
        out::print({"'i' must be larger than 1, and must not be larger than 'n_material_points'."});
        out::print({" i                 = ", i});
        out::print({" n_material_points = ", n});
        stop();
    }
    point p;
    p.material = material_of_point(routine, i);
    const auto& info = module_type_material_info::material_info[static_cast<std::size_t>(p.material - 1)];
    p.kind = info.material_model_number;
    p.name = info.material_name;
    // get_geo_coordinates and alloy get the same view of the first dim entries, one coordinate per
    // simulated dimension. The array has room for three, so domain_dimension must not exceed 3.
    std::array<double, 3> r{};
    const int dim = module_common_masks::domain_dimension;
    module_common_grid_conversion::get_geo_coordinates(
        std::span<double>(r.data(), static_cast<std::size_t>(dim)), i);
    p.x = alloy(info.alloy_function_number, info.alloy_function_instance,
                std::span<const double>(r.data(), static_cast<std::size_t>(dim)));
    return p;
}

// The zincblende routines read a Luttinger set that only zincblende
// materials have: a wurtzite point ends the run instead of reading past it.
void require_zincblende(const std::string& routine, int i, const point& p) {
    if (p.kind != 1 && p.kind != 2) {
        out::print({"Error " + routine + ": material grid point", i,
                    "(material " + p.name + ") is not zincblende; material model number =", p.kind});
        stop();
    }
}

// The lines after the stop of a negative Kane energy that the rescaling of S
// derives from a Gamma mass: E_P = (1/m - S) / c, where c > 0 for a positive
// gap and spin-orbit splitting, is positive only for a mass below 1/S (S = 1
// takes masses below 1 m0). They name the rescaling's line and where the
// mass stands.
void place_rescaled_kane_energy(const point& p, std::string_view which, double mass, double s, double e_p) {
    // This runs from the callback that get_p takes for a negative radicand, so 1/m - S and c have
    // opposite signs here. With S = 1, a mass of 1.25 and c = 0.8, 1/m - S is 0.8 - 1 = -0.2 and
    // E_P is -0.25 eV, and the message gives the limit for the mass. If 1/m - S is positive, the
    // sign has to come from c, that is from the gap and the splitting.
    out::write("(3A,ES12.5,3A,F4.1,A,ES12.5,A)",
               {" The ", std::string(which), " ", mass, " [m0] of material '", p.name, "' with S = ", s,
                " gives E_P = (1/m - S) / c = ", e_p, " [eV]:"});
    if (1 / mass - s < 0)
        out::write("(A,ES12.5,A)", {" with this S the mass must lie below 1/S = ", 1 / s, " [m0]."});
    else
        out::line(" 1/m - S is positive, but the band gap and the spin-orbit splitting make c negative.");
    int line = -1;
    std::string value;
    block_entries::count_given("$numeric-control", block_entries::source::input_file,
                               "8x8kp-params-rescale-S-to", value, line);
    out::line(" 8x8kp-params-rescale-S-to = " + std::string(input_parser::rtrim(value)) + " sets S:");
    block_entries::place_lines(line, "$numeric-control", "8x8kp-params-rescale-S-to",
                               block_entries::labels::compact);
    out::line(" The mass stands at:");
    band_parameters::place_record_value(p.material, "conduction-band-masses", "bow-conduction-band-masses");
}

// The three conduction-band masses of band 1 that the 8-band routines read.
std::vector<double> gamma_masses(const std::string& routine, int i, const point& p) {
    // On return the list has at least three entries, so the callers can index 0 to 2 directly.
    auto m = cb_masses(p.material, 1, p.x);
    if (m.size() < 3) {
        out::print({"Error " + routine + ": material grid point", i,
                    "(material " + p.name + "): conduction band 1 has", static_cast<int>(m.size()),
                    "masses; three are needed."});
        stop();
    }
    return m;
}

// The magnitude is used so that dividing by the charge does not flip the sign of the scale
// factors.
double charge() {
    return std::abs(mod_physical_constants::electron_charge);
}
double energy_scale() {
    return mod_input_scaling::e0 / charge();
}

// Kane position of the 8-band set of the point's material: E_P (eV) or P (eV
// Angstrom) by the numeric control. A negative E_P has no P; its stop names
// where the material's 8-band set stands.
void kane(double value, double& e_p, double& p, const point& pt) {
    // The flag tells which of the two quantities the database column holds. The other one is
    // derived, so e_p and p leave as a matching pair with P^2 = E_P * h2b2m_evaa2. The callback
    // captures e_p by reference and runs inside get_p, after the assignment, so it prints the
    // rejected value.
    if (cn::momentummatrixelement_ev_l) {
        e_p = value;
        p = get_p(e_p, [&] {
            out::write("(A,ES12.5,3A)", {" The Kane energy E_P = ", e_p, " [eV] of material '", pt.name,
                                         "' must not be negative; it stands at:"});
            band_parameters::place_record_value(pt.material, "8x8kp-parameters", "bow-8x8kp-parameters");
        });
    } else {
        // A given P enters E_P as a square, so its sign survives in p but has no effect on the
        // energy, and this branch needs no test for a negative E_P.
        p = value;
        e_p = p * p / derived_constants::h2b2m_evaa2;
    }
}

// One zincblende set with N already split in two; nplus + nminus is the total N.
struct lmn {
    double l = 0, m = 0, nplus = 0, nminus = 0;
};

// The zincblende 6-band L, M, N+, N- after the Luttinger flags: from the
// Luttinger set (with or without kappa), or from the 6x6 set with kappa.
lmn zb_six_band(const std::vector<double>& lut, const std::vector<double>& six) {
    lmn r;
    // The 6x6 list with N- = M and N+ = N - M is the starting point, and it is the result when
    // both Luttinger flags are off.
    const double kappa = lut[3];
    double n = six[2];
    r.l = six[0];
    r.m = six[1];
    r.nplus = get_kp_parameter_n_foreman("N+", n, r.m);
    r.nminus = get_kp_parameter_n_foreman("N-", n, r.m);
    // With this flag L and M come from the gammas, and the kappa flag decides whether N is split
    // with kappa or by N- = M. convert_gamma_to_lmn_zb returns just the total N, hence the split
    // by hand in the second case.
    if (cn::luttingerparametersl) {
        if (cn::luttinger_kappal) {
            convert_gamma_kappa_to_lmn(lut[0], lut[1], lut[2], kappa, r.l, r.m, r.nplus, r.nminus);
        } else {
            convert_gamma_to_lmn_zb(lut[0], lut[1], lut[2], r.l, r.m, n);
            r.nplus = n - r.m;
            r.nminus = r.m;
        }
    } else if (cn::luttinger_kappal) {
        // With kappa alone, the 6x6 set is first turned back into gammas because the kappa formula
        // needs them. L, M and the total N survive the round trip and the split changes. L = -16,
        // M = -4, N = -18 give gammas 7, 2, 3; kappa = 1 then yields N+ = -13 and N- = -5, where
        // the starting split was -14 and -4.
        double g1, g2, g3;
        convert_lmn_to_gamma_zb(r.l, r.m, n, g1, g2, g3);
        convert_gamma_kappa_to_lmn(g1, g2, g3, kappa, r.l, r.m, r.nplus, r.nminus);
    }
    return r;
}

// The callers index these lists without further tests, up to six[3], eight[5] and lut[3], so this
// call must come before the first index.
void zb_lengths(const std::string& routine, const std::vector<double>& lut, const std::vector<double>& six,
                const std::vector<double>& eight) {
    if (six.size() < 4) stop("Error " + routine + ": 6x6 k.p parameters have wrong length.");
    if (eight.size() < 6) stop("Error " + routine + ": 8x8 k.p parameters have wrong length.");
    if (lut.size() < 4) stop("Error " + routine + ": Luttinger parameters have wrong length.");
}

// The highest entries read later are the third splitting at six[8] and S2 at eight[12], hence the
// lengths 9 and 13. Longer lists pass.
void wz_lengths(const std::string& routine, const std::vector<double>& six,
                const std::vector<double>& eight) {
    if (six.size() < 9) stop("Error " + routine + ": 6x6 k.p parameters have wrong length.");
    if (eight.size() < 13) stop("Error " + routine + ": 8x8 k.p parameters have wrong length.");
}

// L1 .. N2- of a wurtzite A1 .. A6 set, N+ = N - M and N- = M.
foreman_wz wz_lmn(const std::vector<double>& a) {
    double l1, l2, m1, m2, m3, n1, n2;
    convert_gamma_to_lmn_wz(a[0], a[1], a[2], a[3], a[4], a[5], l1, l2, m1, m2, m3, n1, n2);
    // The order matters: foreman_wz takes both N+ parts first and then both N- parts, whereas
    // kp_6x6_wz and kp_8x8_wz declare N1+ next to N1-. Copy between them by field name, not by
    // position.
    return {l1, l2, m1, m2, m3, n1 - m1, n2 - m2, m1, m2};
}

} // namespace

// Index checks are left to material_of_point. Model numbers other than 1 to 4 end the run, so a
// caller that gets a result can rely on "zb" or "wz".
std::string getcrystaltype(int i) {
    const int m = material_of_point("GetCrystalType", i);
    const int kind =
        module_type_material_info::material_info[static_cast<std::size_t>(m - 1)].material_model_number;
    if (kind == 1 || kind == 2) return "zb";
    if (kind == 3 || kind == 4) return "wz";
    out::print({"ERROR in GetCrystalType:"});
    out::print({"Material model number = ", kind, " not implemented yet."});
    stop();
}

std::string get_kp_lattice_type(int num_qc) {
    // num_qc counts from 1. The table is tested apart from the region count, so a count larger
    // than the table cannot lead to a read past its end.
    if (num_qc < 1 || num_qc > gitter::num_qr_regions ||
        static_cast<std::size_t>(num_qc) > gitter::map_qr_halvardv.size())
        stop("Error get_kp_lattice_type: num_qc out of range.");
    const auto& qc = gitter::map_qr_halvardv(num_qc);
    // A region without points would skip the loop and return an empty lattice name, so it stops
    // instead.
    if (qc.number_of_points <= 0) stop("Error get_kp_lattice_type: Internal inconsistency.");
    std::string lattice;
    for (int n = 1; n <= qc.number_of_points; ++n) {
        const int m = material_of_point("get_kp_lattice_type", qc.halvard_grid_points(n));
        const int k =
            module_type_material_info::material_info[static_cast<std::size_t>(m - 1)].material_model_number;
        if (k < 1 || k > 4)
            stop("Error get_kp_lattice_type: material_info(mnu)%material_model_number ill-defined.");
        const std::string type = k <= 2 ? "zb" : "wz";
        // The first point fixes the lattice and the later ones are compared with it. A region may
        // mix materials of model numbers 1 and 2, but 1 followed by 3 stops.
        if (n == 1) {
            lattice = type;
        } else if (type != lattice) {
            out::print({"Error get_kp_lattice_type: Within k.p region only zincblende or wurtzite allowed."});
            out::print({"n        = ", n});
            out::print({"model    = ", k});
            out::print({"latticeC = " + lattice});
            stop();
        }
    }
    return lattice;
}

kp_6x6_zb get_6x6_kp_zb_parameters(int i) {
    const std::string routine = "get_6x6_kp_zb_parameters";
    const point pt = opening(routine, i);
    require_zincblende(routine, i, pt);
    const auto lut = kp_luttinger_params(pt.material, pt.x);
    const auto six = kp_6x6_params(pt.material, pt.x);
    const auto eight = kp_8x8_params(pt.material, pt.x);
    zb_lengths(routine, lut, six, eight);
    kp_6x6_zb r;
    // The 6-band set takes its P from the 8x8 list, which is why that list is read here too. The
    // E_P that kane also delivers is dropped.
    double e_p = 0;
    kane(eight[4], e_p, r.p, pt);
    r.e_v = vb_energy(pt.material, 1, pt.x) * energy_scale();
    const lmn v = zb_six_band(lut, six);
    // The factor is applied after zb_six_band because the conversion formulas add bare constants
    // such as -1, which would not fit scaled values.
    const double k2 = mod_input_scaling::kp_k2_zb / (1e-20 * charge());
    r.l = v.l * k2;
    r.m = v.m * k2;
    r.nplus = v.nplus * k2;
    r.nminus = v.nminus * k2;
    r.delta_so = six[3] * mod_input_scaling::kp_k0_zb / charge();
    return r;
}

kp_6x6_wz get_6x6_kp_wz_parameters(int i) {
    const std::string routine = "get_6x6_kp_wz_parameters";
    const point pt = opening(routine, i);
    const auto six = kp_6x6_params(pt.material, pt.x);
    const auto eight = kp_8x8_params(pt.material, pt.x);
    wz_lengths(routine, six, eight);
    kp_6x6_wz r;
    r.e_v = vb_energy(pt.material, 1, pt.x) * energy_scale();
    // No Luttinger flag acts in the wurtzite routine: A1 to A6 at the head of the list are
    // converted directly, and the three splittings follow at positions 6 to 8.
    const foreman_wz f = wz_lmn(six);
    double e_p = 0;
    kane(eight[9], e_p, r.p1, pt);
    kane(eight[10], e_p, r.p2, pt);
    const double s = derived_constants::h2b2m_evaa2;
    r.l1 = f.l1 * s;
    r.l2 = f.l2 * s;
    r.m1 = f.m1 * s;
    r.m2 = f.m2 * s;
    r.m3 = f.m3 * s;
    r.n1plus = f.n1plus * s;
    r.n1minus = f.n1minus * s;
    r.n2plus = f.n2plus * s;
    r.n2minus = f.n2minus * s;
    const double k0 = mod_input_scaling::kp_k0_wz / charge();
    r.delta1 = six[6] * k0;
    r.delta2 = six[7] * k0;
    r.delta3 = six[8] * k0;
    return r;
}

// The set is built in a fixed order: database values, values derived from the 6-band set, S from
// the mass, and last the rescaling of S. A later step overrides an earlier one, so with both the
// calculate and a rescale flag set, the computed S gives way to 1 or 0.
kp_8x8_zb get_8x8_kp_zb_parameters(int i) {
    const std::string routine = "get_8x8_kp_zb_parameters";
    const point pt = opening(routine, i);
    require_zincblende(routine, i, pt);
    const auto lut = kp_luttinger_params(pt.material, pt.x);
    const auto six = kp_6x6_params(pt.material, pt.x);
    const auto eight = kp_8x8_params(pt.material, pt.x);
    const auto masses = gamma_masses(routine, i, pt);
    // The zincblende formulas for S and E_P take a single mass, so the three must be exactly
    // equal. Written as a negated equality, the test also stops on NaN, which compares unequal to
    // itself.
    if (!(masses[0] == masses[1] && masses[1] == masses[2]))
        stop("Error get_8x8_kp_zb_parameters: conduction-band-masses for Gamma not spherical.");
    const double m_c = masses[0];
    zb_lengths(routine, lut, six, eight);

    // The database's 8-band values are the working values unless a flag
    // derives them from the 6-band set.
    lmn work{eight[0], eight[1], 0, 0};
    work.nplus = get_kp_parameter_n_foreman("N+", eight[2], eight[1]);
    work.nminus = get_kp_parameter_n_foreman("N-", eight[2], eight[1]);
    kp_8x8_zb r;
    r.b = eight[3];
    r.s = eight[5];
    const double delta_so = six[3];
    double e_p = 0;
    kane(eight[4], e_p, r.p, pt);
    r.e_c = cb_energy(pt.material, 1, pt.x) * energy_scale();
    r.e_v = vb_energy(pt.material, 1, pt.x) * energy_scale();
    const double e_g = get_band_gap_zb(r.e_c, r.e_v, delta_so);

    // six_band stays zero unless one of these flags asks for it. The rescaling block further down
    // reads it, so both rescale flags have to remain in this condition.
    lmn six_band;
    if (cn::kp_8x8from6x6paramsl || cn::kp_8x8_rescale_s_to_one || cn::kp_8x8_rescale_s_to_zero ||
        cn::luttinger8x8kpl) {
        six_band = zb_six_band(lut, six);
        if (cn::kp_8x8from6x6paramsl) {
            if (cn::luttinger8x8kpl) {
                out::line(" Error get_8x8_kp_zb_parameters: Both kp_8x8from6x6paramsL and Luttinger8x8kpL "
                          "are .TRUE.");
                out::line(
                    " Adjust '8x8kp-params-from-6x6kp-params' and 'Luttinger-parameters' appropriately.");
                stop();
            }
            convert_lmn_to_8x8_zb(six_band.l, six_band.m, six_band.nplus, six_band.nminus, e_g, e_p, work.l,
                                  work.m, work.nplus, work.nminus);
        } else if (cn::luttinger8x8kpl) {
            // This branch uses the Luttinger set directly as the 8-band set, without adding the
            // E_P / E_gap term of the branch above.
            work = six_band;
        }
    }
    // S = 1/m - E_P * c needs the E_P that kane has set. With m = 0.05, E_gap = 1, Delta = 0.5 and
    // E_P = 18, c is 0.889 and S = 20 - 16 = 4.
    if (cn::kp_8x8calculates_l) r.s = get_s_zb(m_c, e_g, e_p, delta_so);
    if (cn::kp_8x8_rescale_s_to_one || cn::kp_8x8_rescale_s_to_zero) {
        if (cn::kp_8x8_rescale_s_to_one && cn::kp_8x8_rescale_s_to_zero)
            stop("Error get_8x8_kp_zb_parameters: kp_8x8_rescale_S_to_ONE and kp_8x8_rescale_S_to_ZERO "
                 "cannot be "
                 "both true.");
        // Once S is fixed, E_P has to move so that the Gamma mass stays the same: for the numbers
        // above, S = 1 gives E_P = 19 / 0.889 = 21.375. P and the 8-band L and N+ depend on E_P,
        // so they are recomputed, starting from six_band and overwriting what stood in work.
        r.s = cn::kp_8x8_rescale_s_to_one ? 1.0 : 0.0;
        e_p = get_ep_from_s_zb(e_g, r.s, m_c, delta_so);
        r.p = get_p(e_p, [&] { place_rescaled_kane_energy(pt, "Gamma mass", m_c, r.s, e_p); });
        convert_lmn_to_8x8_zb(six_band.l, six_band.m, six_band.nplus, six_band.nminus, e_g, e_p, work.l,
                              work.m, work.nplus, work.nminus);
    }
    const double k2 = mod_input_scaling::kp_k2_zb / (1e-20 * charge());
    r.l = work.l * k2;
    r.m = work.m * k2;
    r.nplus = work.nplus * k2;
    r.nminus = work.nminus * k2;
    r.b *= k2;
    r.delta_so = delta_so * mod_input_scaling::kp_k0_zb / charge();
    return r;
}

kp_8x8_wz get_8x8_kp_wz_parameters(int i) {
    const std::string routine = "get_8x8_kp_wz_parameters";
    const point pt = opening(routine, i);
    const auto six = kp_6x6_params(pt.material, pt.x);
    const auto eight = kp_8x8_params(pt.material, pt.x);
    const auto masses = gamma_masses(routine, i, pt);
    // Entries 0 and 1 are the masses perpendicular to the c axis and have to agree; entry 2 is the
    // parallel mass and may differ.
    if (masses[0] != masses[1])
        stop("Error get_8x8_kp_wz_parameters: conduction-band-masses for Gamma should be  in the order "
             "'m_perpendicular, m_perpendicular, m_parallel' (with respect to c axis).");
    const double m_perp = masses[0], m_par = masses[2];
    wz_lengths(routine, six, eight);

    // The 8x8 list is read in the order A1 to A6, B1 to B3, the two Kane values, S1 and S2.
    foreman_wz work = wz_lmn(eight);
    kp_8x8_wz r;
    r.b1 = eight[6];
    r.b2 = eight[7];
    r.b3 = eight[8];
    double e_p1 = 0, e_p2 = 0;
    kane(eight[9], e_p1, r.p1, pt);
    kane(eight[10], e_p2, r.p2, pt);
    r.s1 = eight[11];
    r.s2 = eight[12];
    const double d1 = six[6], d2 = six[7], d3 = six[8];
    r.e_c = cb_energy(pt.material, 1, pt.x) * energy_scale();
    r.e_v = vb_energy(pt.material, 1, pt.x) * energy_scale();
    const double e_g = get_band_gap_wz(r.e_c, r.e_v, d1, d2, d3);

    // As in the zincblende routine, the rescaling block reads six_band, so its flags must trigger
    // this conversion. Here no Luttinger flag takes part.
    foreman_wz six_band;
    if (cn::kp_8x8from6x6paramsl || cn::kp_8x8_rescale_s_to_one || cn::kp_8x8_rescale_s_to_zero) {
        six_band = wz_lmn(six);
        if (cn::kp_8x8from6x6paramsl) convert_lmn_to_8x8_wz(six_band, e_g, e_p1, e_p2, work);
    }
    // Index 1 belongs to the direction parallel to c and index 2 to the perpendicular one. Mass,
    // E_P and direction word must stay paired, or S is computed with the correction of the other
    // axis.
    if (cn::kp_8x8calculates_l) {
        r.s1 = get_s_wz(m_par, e_g, e_p1, d1, d2, d3, "parallel");
        r.s2 = get_s_wz(m_perp, e_g, e_p2, d1, d2, d3, "perpendicular");
    }
    if (cn::kp_8x8_rescale_s_to_one || cn::kp_8x8_rescale_s_to_zero) {
        if (cn::kp_8x8_rescale_s_to_one && cn::kp_8x8_rescale_s_to_zero)
            stop("Error get_8x8_kp_wz_parameters: kp_8x8_rescale_S_to_ONE and kp_8x8_rescale_S_to_ZERO "
                 "cannot be "
                 "both true.");
        // Both directions share one S, but their masses and corrections differ, so E_P1 and E_P2
        // are solved separately. The conversion waits for both because the shift of N2+ contains
        // their product.
        r.s1 = r.s2 = cn::kp_8x8_rescale_s_to_one ? 1.0 : 0.0;
        e_p1 = get_ep_from_s_wz(e_g, r.s1, m_par, d1, d2, d3, "parallel");
        e_p2 = get_ep_from_s_wz(e_g, r.s2, m_perp, d1, d2, d3, "perpendicular");
        r.p1 = get_p(e_p1,
                     [&] { place_rescaled_kane_energy(pt, "Gamma mass parallel to c", m_par, r.s1, e_p1); });
        r.p2 = get_p(e_p2, [&] {
            place_rescaled_kane_energy(pt, "Gamma mass perpendicular to c", m_perp, r.s2, e_p2);
        });
        convert_lmn_to_8x8_wz(six_band, e_g, e_p1, e_p2, work);
    }
    const double s = derived_constants::h2b2m_evaa2;
    r.l1 = work.l1 * s;
    r.l2 = work.l2 * s;
    r.m1 = work.m1 * s;
    r.m2 = work.m2 * s;
    r.m3 = work.m3 * s;
    r.n1plus = work.n1plus * s;
    r.n1minus = work.n1minus * s;
    r.n2plus = work.n2plus * s;
    r.n2minus = work.n2minus * s;
    const double k2b = mod_input_scaling::kp_k2b_wz / (1e-20 * charge());
    r.b1 *= k2b;
    r.b2 *= k2b;
    r.b3 *= k2b;
    const double k0 = mod_input_scaling::kp_k0_wz / charge();
    r.delta1 = d1 * k0;
    r.delta2 = d2 * k0;
    r.delta3 = d3 * k0;
    return r;
}

kane_energies getkanematrixelemente_p(int i) {
    // Tested here so that the message carries this routine's name; getcrystaltype would otherwise
    // report the point under its own.
    if (i < 1 || i > define_geometry::n_material_points) {
        out::print({"Error GetKaneMatrixElementE_p: i out of range."});
        out::print({"                i = ", i});
        out::print({"n_material_points = ", define_geometry::n_material_points});
        stop();
    }
    kane_energies r;
    r.lattice_typec = getcrystaltype(i);
    // E_P is regained from P as P^2 / h2b2m_evaa2, the reverse of get_p, because a rescaling of S
    // may have replaced the database value. Since the complete 8-band set is built for this, the
    // stops of those routines apply here too.
    const double h = derived_constants::h2b2m_evaa2;
    if (r.lattice_typec == "wz") {
        const auto w = get_8x8_kp_wz_parameters(i);
        r.e_p1 = w.p1 * w.p1 / h;
        r.e_p2 = w.p2 * w.p2 / h;
    } else {
        const auto z = get_8x8_kp_zb_parameters(i);
        r.e_p1 = r.e_p2 = z.p * z.p / h;
    }
    return r;
}

} // namespace sq3::input_kp_parameters
