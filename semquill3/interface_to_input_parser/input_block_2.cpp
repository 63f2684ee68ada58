/*
 * Looks up material data for one material grid point and returns it as a number or as a list with
 * one entry per band. The valence-band and material functions first turn the point into a material
 * and, where needed, its alloy content, then ask the database functions. The conduction-band
 * functions pass the point number itself on, because the new bands belong to the point and not to
 * its material. Both density-of-states functions collect degeneracies and masses in a band_buffer
 * and leave the formula to getdos. Static dielectric constants come from the imported table
 * instead of the database when import_staticepsilon_datal is set.
 */
#include "interface_to_input_parser/input_block_2.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"
#include "input_parser/band_parameters/dielectric_constant.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/text_util.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "model_solid_theory/cb_new_energy.hpp"
#include "model_solid_theory/strain_split_bands.hpp"
#include "model_solid_theory/vb_abs_energy.hpp"
#include "output/mod_import_data.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::input_block_two {

namespace {

// Points count from 1, so 0 stops the run just as n_material_points + 1 does; without points every
// number stops it. The routine name only serves the message.
void check_point(std::string_view routine, int i) {
    if (i < 1 || i > define_geometry::n_material_points)
        stop("Error " + std::string(routine) + ": Number of point out of range.");
}

// Zeroes the whole list, not only the first n entries, so a caller with a longer list reads 0 for
// bands the point does not have.
void clear(std::span<double> result) {
    std::fill(result.begin(), result.end(), 0.0);
}

// The material and alloy content of a point whose range was checked.
material_point::point_material at(std::string_view routine, int i) {
    return material_point::locate(routine, i);
}

// The imported static constants of point i, three values.
std::array<double, 3> imported_epsilon(int i) {
    const auto& data = mod_import_data::staticepsilon_datam;
    // The extents are looked at only once the table is known to be allocated. Rows are points and
    // columns the three components, both counted from 1.
    if (!data.allocated() || data.extent(1) < i || data.extent(2) < 3)
        stop("Error epsilon_material: imported static dielectric constants missing.");
    return {data(i, 1), data(i, 2), data(i, 3)};
}

// Imported constants that are not all positive: the run cannot go on with a
// made-up value, so the two lines are printed and the run stops.
[[noreturn]] void imported_not_positive() {
    out::line(" Error epsilon_materialV: epsilonV must be positive (static dielectric constant).");
    out::line("              ==> Setting epsilonV to 1 (default).");
    stop();
}

// Degeneracies and masses of up to 16 bands on the stack, more on the heap.
struct band_buffer {
    // 16 bands still fit the stack arrays; 17 move both lists to the heap. Either way the entries
    // start at 0.
    explicit band_buffer(int n) {
        if (n > 16) {
            heap_g.resize(static_cast<std::size_t>(n));
            heap_m.resize(static_cast<std::size_t>(n));
        }
    }
    // The heap vector is empty exactly when the stack array is in use, so it doubles as the
    // switch. The stack span has 16 entries whatever n is, so the band count has to travel
    // separately. The span points into this object and must not outlive it.
    std::span<double> g() { return heap_g.empty() ? std::span<double>(stack_g) : std::span<double>(heap_g); }
    std::span<double> md() { return heap_m.empty() ? std::span<double>(stack_m) : std::span<double>(heap_m); }
    std::array<double, 16> stack_g{}, stack_m{};
    std::vector<double> heap_g, heap_m;
};

bool positive(double v) {
    return v > 0.0; // false for NaN
}

// The line that names material grid point i and its material before the
// places of its values are listed: "...; its <what> at:", `what` ending on
// its verb ("LO phonon energy stands").
void name_point_material(int i, int material, const std::string& what) {
    out::line(" Material grid point " + std::to_string(i) + " is of material " + std::to_string(material) +
              " '" + std::string(input_parser::rtrim(band_parameters::material_name(material))) + "'; its " +
              what + " at:");
}

} // namespace

// Takes the masses in units of m0, as m0 is already part of the common factor. No list size is
// checked here: all three must hold n entries.
void getdos(std::span<double> result, int n, std::span<const double> g, std::span<const double> md) {
    if (n <= 0) return;
    namespace pc = mod_physical_constants;
    const double h = pc::planck_constant;
    // The part shared by all bands. The temperature is read on every call, so the result follows a
    // change of temperaturev.
    const double c =
        2.0 * pc::pi * mod_input_scaling::m0 * pc::boltzmann_constant * physical_data::temperaturev / (h * h);
    for (int k = 0; k < n; ++k) {
        const auto u = static_cast<std::size_t>(k);
        // The magnitude keeps the square root real for a negative mass; the sign comes back in the
        // last step.
        const double cm = c * std::abs(md[u]);
        // sqrt(cm) * cm is cm^(3/2) without a call to pow: with g = 2 and cm = 4 it gives 2 * 2 *
        // 4 = 16.
        const double value = g[u] * std::sqrt(cm) * cm;
        result[u] = md[u] > 0.0 ? value : -value;
    }
}

void density_of_state_val(int i, int n, std::span<double> result) {
    check_point("density_of_state_val", i);
    clear(result);
    const auto p = at("density_of_state_val", i);
    // The caller sized its data for n bands, so a different count in the database stops the run
    // before any band is read.
    if (num_vbands(p.material) != n) stop("Error density_of_state_val: Internal error.");
    // getdos writes n entries without looking at the size of the list, so a list that is too short
    // has to stop here.
    if (static_cast<int>(result.size()) < n)
        stop("Error density_of_state_val: Number of bands out of range.");
    band_buffer buffer(n);
    auto gs = buffer.g();
    auto ms = buffer.md();
    for (int k = 1; k <= n; ++k) {
        // Bands count from 1 in the database functions and from 0 in the lists. The degeneracy
        // depends on the material alone, the mass also on the alloy content.
        gs[static_cast<std::size_t>(k - 1)] = vb_degeneracy(p.material, k);
        ms[static_cast<std::size_t>(k - 1)] = dos_vb_mass(p.material, k, p.x);
    }
    getdos(result, n, gs, ms);
}

void density_of_state_cond(int i, int& n, std::span<double> result) {
    clear(result);
    // n is an output here, unlike in density_of_state_val: the number of bands at this point after
    // the strain splitting.
    n = cb_num_new_bands(i);
    band_buffer buffer(n);
    auto g = buffer.g();
    auto md = buffer.md();
    for (int k = 1; k <= n; ++k) {
        g[static_cast<std::size_t>(k - 1)] = cb_new_degeneracy(i, k);
        md[static_cast<std::size_t>(k - 1)] = cb_new_dos_mass(i, k);
    }
    getdos(result, n, g, md);
}

void non_parab_val(int i, int& n, std::span<double> result) {
    check_point("non_parab_val", i);
    const auto p = at("non_parab_val", i);
    n = num_vbands(p.material);
    // The loop below writes through unchecked indexing, so the size is compared first. n is
    // already set at this stage.
    if (static_cast<int>(result.size()) < n) stop("error non_parab_val: number of bands out of range");
    clear(result);
    for (int k = 1; k <= n; ++k)
        result[static_cast<std::size_t>(k - 1)] = vb_nonpar(p.material, k, p.x);
}

void non_parab_cond(int i, int& n, std::span<double> result) {
    n = cb_num_new_bands(i);
    if (static_cast<int>(result.size()) < n) stop("error non_parab_cond: number of bands out of range");
    clear(result);
    for (int k = 1; k <= n; ++k)
        result[static_cast<std::size_t>(k - 1)] = cb_new_nonpar(i, k);
}

void valence_band(int i, int& n, std::span<double> result) {
    check_point("valence_band", i);
    n = num_vbands(material_point::material_of_point("valence_band", i));
    // The energies below go into an array of exactly three, so any other band count must stop
    // before they are computed.
    if (n != 3)
        stop("Error valence_band: Usually three valence bands are expected (heavy, light, split-off hole).");
    clear(result);
    if (result.size() < 3) stop("Error valence_band: Number of bands out of range.");
    // The caller's list may be longer than three, so the energies are computed in an array of
    // fixed size and copied to its front; the entries behind them stay 0.
    std::array<double, 3> e{};
    vb_abs_energyv(e, i);
    std::copy(e.begin(), e.end(), result.begin());
}

void conduction_band(int i, int& n, std::span<double> result) {
    check_point("conduction_band", i);
    clear(result);
    n = cb_num_new_bands(i);
    if (static_cast<int>(result.size()) < n) stop("Error conduction_band: Number of bands out of range.");
    for (int k = 1; k <= n; ++k)
        result[static_cast<std::size_t>(k - 1)] = cb_new_energy(i, k);
}

// The valence maximum is found by a scan over the material list and is 0 if that list is empty; a
// material listed twice does no harm. The conduction maximum comes ready from get_max_cbands.
void get_maxval_bands(int& max_cb, int& max_vb) {
    max_vb = 0;
    for (const auto& m : module_type_material_info::material_info)
        max_vb = std::max(max_vb, num_vbands(m.material_number));
    max_cb = get_max_cbands();
}

double lo_phononenergy_at_gridpoint(int i) {
    check_point("LO_PhononEnergy_at_GridPoint", i);
    const auto p = at("LO_PhononEnergy_at_GridPoint", i);
    const double e = lo_phonon_energy(p.material, p.x);
    // Both the value and the place where it stands in the input are reported, so that the user can
    // find the record to correct; the bowing record is named too, as the alloy content enters the
    // value.
    if (!positive(e))
        stop_at("Error LO_PhononEnergy_at_GridPoint: LO phonon energy must be positive.", [&] {
            out::print({"LO phonon energy = ", e, " [eV]"});
            name_point_material(i, p.material, "LO phonon energy stands");
            band_parameters::place_record_value(p.material, "LO-phonon-energy", "bow-LO-phonon-energy",
                                                band_parameters::value_kind::single);
        });
    return e;
}

double average_lo_phononenergy() {
    const int n = define_geometry::n_material_points;
    if (n < 1) return 0.0;
    double sum = 0.0;
    // Each point goes through the checked look-up, so one value that is not positive stops the run
    // instead of entering the mean. Energies of 0.03, 0.03 and 0.06 eV give 0.04 eV.
    for (int i = 1; i <= n; ++i)
        sum += lo_phononenergy_at_gridpoint(i);
    return sum / n;
}

double dielectric_epsilon_optic(int i) {
    check_point("dielectric_epsilon_optic", i);
    const auto p = at("dielectric_epsilon_optic", i);
    const double e = op_dielc(p.material, p.x);
    if (!positive(e))
        stop("Error dielectric_epsilon_optic: epsilon must be positive (optical dielectric constant).");
    return e;
}

// Has two sources: with imported constants the material and its alloy content play no part,
// otherwise the averaged database value is used.
double epsilon_material(int i) {
    check_point("epsilon_material", i);
    if (mod_import_data::import_staticepsilon_datal) {
        const auto e = imported_epsilon(i);
        // A negative product has no real cube root: NaN, which fails the check.
        const double mean = std::pow(e[0] * e[1] * e[2], 0.3333333333333333);
        // The components are tested one by one because two negative ones give a positive product:
        // -2, -3 and 10 would pass as 60. The test of the mean also catches a product that
        // underflows to 0. For 8, 8 and 27 the product is 1728 and the mean 12.
        if (!positive(e[0]) || !positive(e[1]) || !positive(e[2]) || !positive(mean)) imported_not_positive();
        return mean;
    }
    const auto p = at("epsilon_material", i);
    const double e = aver_st_dielc(p.material, p.x);
    if (!positive(e)) {
        out::line("Error epsilon_material: epsilon must be positive (static dielectric constant).");
        out::print({"epsilon = ", e});
        name_point_material(i, p.material, "static dielectric constants stand");
        band_parameters::place_record_value(p.material, "static-dielectric-constants",
                                            "bow-static-dielectric-constants");
        stop();
    }
    return e;
}

void place_dielectric_constants(int i) {
    const int material = material_point::material_of_point("epsilon_polar", i);
    name_point_material(i, material, "dielectric constants stand");
    // Imported static constants have no record in the database to point at, so a line says where
    // they come from. The optical constant is looked up in the database in both cases.
    if (mod_import_data::import_staticepsilon_datal)
        out::line(" static-dielectric-constants: imported with the other static constants of the points");
    else
        band_parameters::place_record_value(material, "static-dielectric-constants",
                                            "bow-static-dielectric-constants");
    band_parameters::place_record_value(material, "optical-dielectric-constant",
                                        "bow-optical-dielectric-constant",
                                        band_parameters::value_kind::single);
}

std::array<double, 3> epsilon_materialv(int i) {
    check_point("epsilon_material", i);
    std::array<double, 3> e{};
    if (mod_import_data::import_staticepsilon_datal) {
        e = imported_epsilon(i);
        if (!positive(e[0]) || !positive(e[1]) || !positive(e[2])) imported_not_positive();
    } else {
        const auto p = at("epsilon_material", i);
        const auto v = st_dielc(p.material, p.x);
        // Copies at most three components. If the database gives fewer, the rest stay 0 and fail
        // the check below: a single value of 10 becomes 10, 0, 0 and stops the run.
        for (std::size_t k = 0; k < 3 && k < v.size(); ++k)
            e[k] = v[k];
    }
    // Decides for the database values; imported ones have already passed the same test with their
    // own message.
    if (!positive(e[0]) || !positive(e[1]) || !positive(e[2])) {
        out::line("Error epsilon_materialV: epsilonV must be positive (static dielectric constant).");
        out::print({"epsilonV = ", e[0], e[1], e[2]});
        stop();
    }
    return e;
}

// Reads lattice_temp, which is a different variable from the temperaturev that getdos uses.
double get_temperature() {
    return mod_global_parameters::lattice_temp;
}

} // namespace sq3::input_block_two
