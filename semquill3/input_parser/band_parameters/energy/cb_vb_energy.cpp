/*
 * Computes the energy of one conduction or valence band of a material. Both public accessors pass
 * a constant family table to energy(), which checks the band number, reads the value of a binary
 * or interpolates the two end binaries with bowing, and finally adds the material's band shift.
 * Conduction bands can also receive a temperature correction, switched by a global flag and using
 * the global lattice temperature, so results depend on that state at the time of the call.
 */
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"
#include "input_parser/mod_global_parameters.hpp"

namespace sq3 {

using band_parameters::side;
namespace bp = band_parameters;

namespace {

// What distinguishes the conduction-band accessor from its valence twin.
struct energy_family {
    // Selects the energy list, the band count and the bowing list, and decides whether the
    // temperature correction can apply.
    side s;
    const char* name;
    // Indexed with kind - 1, so the order of the four texts must follow the model kinds 1 to 4.
    const char* kind_lines[4];
    const char* call_line;
    const char* bound_text;
    const char* unknown_line;
    const char* banner_name;
};

const energy_family cb_family{side::cb,
                              "cb_energy",
                              {"ERROR in FUNCTION cb_energy_zb_binary_dflt(nm,bn) called by ",
                               "ERROR in FUNCTION cb_energy_zb_ternary_dflt(nm,bn) called by",
                               "ERROR in FUNCTION cb_energy_wz_binary_dflt(nm,bn) called by ",
                               "ERROR in FUNCTION cb_energy_wz_ternary_dflt(nm,bn) called by "},
                              "FUNCTION cb_energy(material_number,band_number,alloyc).",
                              "Can`t display cb_energy - requested c. band ",
                              "Can`t use material model - not implemented yet.",
                              "cb_energy."};

const energy_family vb_family{side::vb,
                              "vb_energy",
                              {"ERROR in FUNCTION vb_energy_zb_binary_dflt(nm,bn) called by ",
                               "ERROR in FUNCTION vb_energy_zb_ternary_dflt(nm,bn) called by",
                               "ERROR in FUNCTION vb_energy_wz_binary_dflt(nm,bn) called by ",
                               "ERROR in FUNCTION vb_energy_wz_ternary_dflt(nm,bn) called by "},
                              "FUNCTION vb_energy(material_number,band_number,alloyc).",
                              "Can`t display vb_energy - requested val. band ",
                              "Can`t use material model - not implemented yet",
                              "vb_energy"};

// Energy of band b of one binary, with the Varshni shift for conduction bands.
double binary_energy(const energy_family& f, int n, const binary_record& r, int b) {
    const auto& list = f.s == side::cb ? r.conduction_band_energies : r.valence_band_energies;
    // Stops when the energy list is shorter than b, even if the record's band count allows b. It
    // also guarantees b >= 1 for the index arithmetic below.
    double e = bp::list_value(f.name, n, "energy of band", list, b);
    if (f.s == side::cb && control_numeric::varshniparametersonl) {
        // The parameter list holds three alphas followed by three betas, so a fourth conduction
        // band has no pair, and fewer than six entries would put a beta index past the end.
        if (b > 3 || r.varshni_parameters.size() < 6)
            bp::undefined_number(f.name, n, "Varshni pair of conduction band", b,
                                 "the Varshni parameters of " + r.binary_type +
                                     " hold alpha and beta of bands 1 to 3");
        const double t = mod_global_parameters::lattice_temp;
        const double alpha = r.varshni_parameters[static_cast<std::size_t>(b - 1)];
        // The offset of three skips the alphas: band 2 takes its alpha from index 1 and its beta
        // from index 4.
        const double beta = r.varshni_parameters[static_cast<std::size_t>(b + 2)];
        // Lowers the energy by alpha T^2 / (T + beta). With alpha = 0.0005, beta = 200 and T = 300
        // the shift is 0.0005 * 90000 / 500 = 0.09.
        e -= alpha * t * t / (t + beta);
    }
    return e;
}

// Order matters for a ternary: each end binary gets its temperature correction first, then the
// corrected energies are interpolated, and the band shift comes last, outside the bowing of the
// band energies.
double energy(const energy_family& f, int n, int b, const bp::alloy_content& alloyc) {
    const double e = bp::by_kind(
        n,
        [&](int kind, const binary_record& r) {
            bp::check_band(f.name, n, f.s, b, &r, nullptr, false);
            // check_band above caught only numbers below 1, so this test is what rejects a band
            // beyond the binary's count.
            if (b > bp::band_count(r, f.s)) {
                out::print({f.kind_lines[kind - 1]});
                out::print({f.call_line});
                out::print({f.bound_text, b, " undefined!"});
                stop();
            }
            return binary_energy(f, n, r, b);
        },
        [&](int kind, const auto& t) {
            bp::check_band(f.name, n, f.s, b, &t.binary_x, &t.binary_1mx, false);
            // A band beyond binary(1-x) but within binary(x) has already stopped in check_band;
            // what remains here is a number above the count of binary(x).
            if (b > bp::band_count(t.binary_x, f.s)) {
                out::print({f.kind_lines[kind - 1]});
                out::print({f.call_line});
                out::print({f.bound_text, b, " undefined!"});
                stop();
            }
            const double x = bp::alloy_x(f.name, n, alloyc);
            const double a = binary_energy(f, n, t.binary_x, b);
            const double bb = binary_energy(f, n, t.binary_1mx, b);
            // The bowing list has its own length, independent of the band counts, so it is checked
            // separately for band b.
            const double c = bp::list_value(f.name, n, "bowing of band",
                                            f.s == side::cb ? t.bow_cb_energies : t.bow_vb_energies, b);
            return materialinterpolation::interpolateinclbowing(x, a, bb, c);
        },
        [&](int) -> double {
            out::print({f.unknown_line});
            bp::trouble_banner(f.banner_name);
            stop();
        });
    // The same shift goes onto conduction and valence bands, so it moves the whole band structure
    // and leaves energy differences within the material unchanged.
    return e + band_shift(n, alloyc);
}

} // namespace

// A ternary has two contributions: the bowed interpolation of its end binaries' shifts, and a
// shift of its own that is added in full whatever x is. With x = 0.5, end shifts 0.2 and 0.4, no
// bowing and an own shift of 0.1, the result is 0.3 + 0.1 = 0.4.
double band_shift(int material_number, const bp::alloy_content& alloyc) {
    return bp::by_kind(
        material_number, [](int, const binary_record& r) { return r.band_shift_value; },
        [&](int, const auto& t) {
            const double x = bp::alloy_x("band_shift", material_number, alloyc);
            return materialinterpolation::interpolateinclbowing(
                       x, t.binary_x.band_shift_value, t.binary_1mx.band_shift_value, t.bow_band_shift) +
                   t.band_shift_value;
        },
        [](int) -> double {
            bp::trouble_banner("band_shift");
            out::print({"Can`t use material model - not implemented yet"});
            stop();
        });
}

// The result already contains the band shift, so a caller must not add band_shift again; the same
// holds for vb_energy.
double cb_energy(int material_number, int band_number, const bp::alloy_content& alloyc) {
    return energy(cb_family, material_number, band_number, alloyc);
}

double vb_energy(int material_number, int band_number, const bp::alloy_content& alloyc) {
    return energy(vb_family, material_number, band_number, alloyc);
}

} // namespace sq3
