/*
 * Determines the energy that separates electron from hole states in the k.p solution of one
 * quantum cluster. It gathers band edges minus the electrostatic potential at every octant of
 * every cluster point and reduces them to extremes. For 4x4 and 6x6 models with box integration
 * the result is the highest valence edge plus a tiny margin, and the shared potential shift of the
 * box discretization is set on the way. In the other cases the energy is placed inside the gap by
 * a factor that depends on the dimension, with special handling of broken gaps and user settings.
 */
#include "electronic_structure/calc_new_kp_states/kp_separation_energy.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/text_util.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace sq3::kp_separation_energy {

namespace {

namespace cn = control_numeric;
namespace pd = physical_data;

// In eV, far outside the range of real band edges. It is used with a minus sign for electrons and
// a plus sign for holes, so the boundary lies beyond the opposite band.
constexpr double full_band = 100000.0;

double factor_of_dimension() {
    switch (module_common_masks::domain_dimension) {
    case 1:
        return cn::separationenergyshift1d;
    case 2:
        return cn::separationenergyshift2d;
    default:
        return cn::separationenergyshift3d;
    }
}

// The highest and the lowest of the valence edges 1 .. nv at address a (eV).
std::array<double, 2> valence_extremes(int a, int nv, double q) {
    // The start values are also the result for nv = 0: the high value is then hugely negative and
    // the low one hugely positive, so a caller that can meet an address without valence bands must
    // handle it.
    double high = -std::numeric_limits<double>::max(), low = std::numeric_limits<double>::max();
    for (int b = 1; b <= nv; ++b) {
        const double e = pd::e_vm(b, a) / q;
        high = std::max(high, e);
        low = std::min(low, e);
    }
    return {high, low};
}

// Where the records of the material at material grid point a stand, for the
// band edge that the broken gap names.
void place_edge(int a, double edge, bool conduction) {
    // Called from the handler that separation_energy sets up for a broken gap. It names the
    // material behind the grid point and points to the input records that determine the edge.
    const int material = material_point::material_of_point("update_kp", a);
    const std::string value = out::sformat("(ES13.6)", {edge});
    out::line(" The " + std::string(conduction ? "lowest conduction" : "highest valence") + "-band edge, " +
              value.substr(value.find_first_not_of(' ')) + " [eV], lies at material grid point " +
              std::to_string(a) + " of material " + std::to_string(material) + " '" +
              std::string(input_parser::rtrim(band_parameters::material_name(material))) +
              "', whose values stand at:");
    if (conduction) {
        band_parameters::place_record_value(material, "conduction-band-energies",
                                            "bow-conduction-band-energies");
        return;
    }
    // The valence edges are the eigenvalues of the 6x6 k.p Hamiltonian of
    // the point, its average edge split by the spin-orbit splitting.
    band_parameters::place_record_value(material, "valence-band-energies", "bow-valence-band-energies");
    band_parameters::place_record_value(material, "6x6kp-parameters", "bow-6x6kp-parameters");
}

} // namespace

// E_c is the lowest conduction edge and E_v the highest valence edge, both in eV and including the
// potential. Any carrier other than "el" is treated as holes.
double separation_from_extremes(double E_c, double E_v, double f, std::string_view chargeC,
                                std::string_view kind_kpC) {
    const bool electrons = chargeC == "el";
    double E_separate = 0;
    if (E_c > E_v) {
        // The factor f measures from the carrier's own band edge into the gap. With E_c = 1.5, E_v
        // = 0 and f = 0.4 electrons get 0.9 and holes 0.6; with f = 0.5 both get the midpoint
        // 0.75.
        E_separate = electrons ? E_c - (E_c - E_v) * f : E_v + (E_c - E_v) * f;
        if (cn::fullbanddensityl) E_separate = electrons ? -full_band : full_band;
    } else {
        out::line(" Your structure has a broken gap band edge profile.");
        out::write("(A,EN16.6,A)",
                   {" broken gap energy: E_gap = MIN(E_c) - MAX(E_v) = ", E_c - E_v, " [eV]"});
        // Three ways out when the edges touch or overlap: the user has allowed it, the 8-band
        // model stops, or a valence-only model falls back to E_v. The user's setting is tested
        // first, so it also lets 8x8 through.
        if (cn::brokengapl) {
            out::line(" Warning update_kp: Conduction band below valence band (E_cond_min < E_val_max).");
            if (cn::fullbanddensityl) {
                out::line(" 'broken-gap = full-band-density' has been set (type-II band alignment).");
            } else {
                out::line(" 'broken-gap = yes' has been set (type-II band alignment).");
                out::line(" Don't try to calculate the density.");
            }
            out::line(" Hopefully you know what you are doing...");
            // The middle of the overlap: E_c = 0.1 and E_v = 0.3 give 0.2 for both carriers,
            // unless the full-band setting replaces it in the next line.
            E_separate = 0.5 * (E_c + E_v);
            if (cn::fullbanddensityl) E_separate = electrons ? -full_band : full_band;
        } else if (kind_kpC == "8x8") {
            out::line(" Error update_kp: Cannot handle conduction band below valence band (E_cond_min < "
                      "E_val_max).");
            print_stop_place();
            stop();
        } else {
            out::line(" Special case for broken gap and 6x6 k.p: Set E_separate to MAX(E_v).");
            E_separate = E_v;
        }
    }
    // A nonzero setting is an absolute energy, not an offset, and replaces whatever was found
    // above, the full-band values included. Zero means not set. The 8x8 stop is reached earlier,
    // so this setting does not avoid it.
    if (cn::separationenergyshift_ev != 0) {
        E_separate = cn::separationenergyshift_ev;
        out::write("(A,EN22.9,A)", {" E_separate set to SeparationEnergyShift_eV = ", E_separate, " [eV]"});
    }
    return E_separate;
}

double separation_energy(int num_qc, std::string_view chargeC, std::string_view kind_kpC,
                         std::string_view discretization, std::span<const double> phiv,
                         array2<double>& pot_condm, array2<double>& pot_valm) {
    const int dim = module_common_masks::domain_dimension;
    const int noct = 1 << dim;
    const int n = gitter::dim_qrv(num_qc);
    const double q = std::abs(mod_physical_constants::electron_charge);
    // Both tables are indexed by octant and point and handed back to the caller. The
    // box-integration branch leaves pot_condm at zero, so its entries are no conduction edges
    // there.
    pot_condm.allocate({noct, n}, 0.0);
    pot_valm.allocate({noct, n}, 0.0);
    // Both conditions are needed: an 8x8 model, or another discretization, takes the gap-based
    // branch.
    const bool procedure_b = (kind_kpC == "4x4" || kind_kpC == "6x6") && discretization == "box-integration";
    std::array<int, 8> adr{};
    const std::span<int> octants(adr.data(), static_cast<std::size_t>(noct));
    const auto phi = [&](int a) { return at1(phiv, a); };

    double E_separate = 0;
    if (!procedure_b) {
        const double f = factor_of_dimension();
        for (int i = 1; i <= n; ++i) {
            structure_functions::get_addresses_from_iqc(num_qc, i, octants);
            for (int l = 1; l <= noct; ++l) {
                const int a = at1(adr, l);
                // At most three valence edges are looked at, even if the material lists more. An
                // address with none gets a hugely negative entry, so it cannot win the maximum
                // over the cluster.
                const int nv = std::min(pd::num_val_bandsv(a), 3);
                pot_valm(l, i) =
                    (nv < 1 ? -std::numeric_limits<double>::max() : valence_extremes(a, nv, q)[0]) - phi(a);
                // Edges are converted to eV before the potential is subtracted; phi enters in
                // volts, which shifts an electron's energy by -phi eV.
                pot_condm(l, i) = pd::e_cm(1, a) / q - phi(a);
            }
        }
        // Iterators rather than values are kept, because the position in the table is needed to
        // find the grid points of the two extremes.
        const auto lowest = std::min_element(pot_condm.begin(), pot_condm.end());
        const auto highest = std::max_element(pot_valm.begin(), pot_valm.end());
        const double E_c = *lowest, E_v = *highest;
        out::write("(A,EN22.12,A)", {" E_c = ", E_c, " [eV]  (minimum)"});
        out::write("(A,EN22.12,A)", {" E_v = ", E_v, " [eV]  (maximum)"});
        out::write("(A,EN22.12)", {" Factor for separation energy = ", f});
        // The material grid points of the two extremes, for a stop on a broken gap.
        const auto address = [&](std::ptrdiff_t at) {
            // The octant index runs fastest in storage. With 2 octants, offset 5 is point 5 / 2 +
            // 1 = 3 and octant 5 % 2 + 1 = 2. The call overwrites adr, which is free for reuse
            // once the loop above is done.
            structure_functions::get_addresses_from_iqc(num_qc, static_cast<int>(at / noct) + 1, octants);
            return at1(adr, static_cast<int>(at % noct) + 1);
        };
        const int a_c = address(lowest - pot_condm.begin()), a_v = address(highest - pot_valm.begin());
        // Must stay alive across the call below, where a broken gap prints the place before
        // stopping. The values are captured by copy, so the handler does not depend on the tables.
        const stop_place broken_gap([=] {
            place_edge(a_c, E_c, true);
            place_edge(a_v, E_v, false);
        });
        E_separate = separation_from_extremes(E_c, E_v, f, chargeC, kind_kpC);
    } else {
        // The 4x4 model takes the first two valence edges and the 6x6 model three. Here the count
        // comes from the model, not from the number of bands stored for the material.
        const int nv = kind_kpC == "4x4" ? 2 : 3;
        array2<double> pot_val2m({noct, n}, 0.0);
        for (int i = 1; i <= n; ++i) {
            structure_functions::get_addresses_from_iqc(num_qc, i, octants);
            for (int l = 1; l <= noct; ++l) {
                const int a = at1(adr, l);
                const auto e = valence_extremes(a, nv, q);
                pot_valm(l, i) = e[0] - phi(a);
                pot_val2m(l, i) = e[1] - phi(a);
            }
        }
        // The maximum is taken over the highest edge per octant and the minimum over the lowest,
        // so the two span the valence edges of the whole cluster.
        const double E_v_max = *std::max_element(pot_valm.begin(), pot_valm.end());
        const double E_v_min = *std::min_element(pot_val2m.begin(), pot_val2m.end());
        out::write("(A,EN22.12,A)", {" E_v = ", E_v_max, " [eV]  (maximum)"});
        out::write("(A,EN22.12,A)", {" E_v = ", E_v_min, " [eV]  (minimum)"});
        // Moves the lowest valence edge to zero: a minimum of -1.2 eV gives a shift of 1.2 eV. The
        // test for 0 avoids a negative zero. The value is state shared with the box
        // discretization, so it holds for the last cluster treated, and a later call for another
        // cluster overwrites it.
        discretize_kp_box::e_pot_shift = E_v_min == 0 ? 0.0 : -E_v_min;
        out::write("(A,I2)", {" Number of valence bands to be considered for E_separation: ", nv});
        out::write("(A,EN22.12,A)", {" E_pot_shift = ", discretize_kp_box::e_pot_shift, " [eV]"});
        // A level on the highest valence edge (the top level of a flat
        // region) comes out of the solve with its copies on either side of
        // the edge by rounding: the states are kept up to 1e-10 of the
        // scale of the edges beyond it (at least 1e-10 eV, so that an edge
        // near 0 eV keeps a margin), as the contour solver takes the ends
        // of its window.
        E_separate = E_v_max + 1e-10 * std::max({1.0, std::abs(E_v_max), std::abs(E_v_min)});
    }
    // The returned energy does not contain e_pot_shift; code that works with shifted potentials
    // has to allow for that itself.
    out::write("(A,EN22.12,A)", {" E_separate  = ", E_separate, " [eV] (without any shift)"});
    return E_separate;
}

} // namespace sq3::kp_separation_energy
