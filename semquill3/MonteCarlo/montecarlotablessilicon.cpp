/*
 * Builds the scattering data of one material position in a silicon_tables object. tables_silicon
 * runs a fixed chain of steps over one local generator, which refers to the call and the tables
 * and holds the values passed between steps. Masses and band edges come first, then gap, phonons
 * and material constants, as later steps read earlier ones. In simple mode the chain ends with
 * analytic mobilities appended to a text file. Otherwise the unit conversions, the energy grid and
 * the subband profiles follow, and rate_columns comes last. Slots 1 to 3 are conduction valleys, 4
 * to 6 hole bands and 7 upwards subbands.
 */
#include "MonteCarlo/montecarlotablessilicon.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "MonteCarlo/mobilitydeltadoped2deg.hpp"
#include "MonteCarlo/rate_columns.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_files.hpp"
#include "common/stop.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/band_parameters/dielectric_constant.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"
#include "input_parser/material_parameters/energies/num_cb_vb_min.hpp"
#include "interface_to_input_parser/input_block_2.hpp"
#include "model_solid_theory/cb_new_energy.hpp"
#include "model_solid_theory/strain_split_bands.hpp"
#include "model_solid_theory/vb_abs_energy.hpp"
#include "model_solid_theory/vb_mass_tensor.hpp"
#include "numerical_library/routines_for_eigensolver/lapack.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "store_data/potentials/mod_default.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

namespace sq3::montecarlotablessilicon {

namespace {

namespace cm = control_montecarlo;
namespace pc = mod_physical_constants;
namespace sc = mod_input_scaling;

constexpr int n_slots = num_bands_max;

[[noreturn]] void fail(std::string_view message) {
    out::print({message});
    stop();
}

// What the set-up prepares for the rate columns and the simple mode and
// does not hand back; the mechanism data of the rates among it.
struct generator : subband_rate_data {
    // The call and the tables are held by reference, so both must outlive the generator; only the
    // alloy content is copied.
    generator(const mod_montecarlo::montecarlo_call& call, silicon_tables& tables)
        : c(call), t(tables), x(call.alloy_x) {}
    const mod_montecarlo::montecarlo_call& c;
    silicon_tables& t;
    double x;
    std::array<std::string, num_bulk_bands> band_namec;
    array1<double> conductivity_massv{{n_slots}};
    array1<double> alloy_potentialv{{n_slots}};
    double epsilon_optic = 0.0;
    double lo_energy = 0.0;
    // Slot of the conduction valley that forms the gap. gap_and_extrema() sets it, and the simple
    // mode passes its label to the alloy mobility.
    int gap_slot = 1;

    double edge(int i) const { return t.band_edge_energyv(i); }
};

// The first five characters of the short band label.
std::string short_label(std::string_view charge, int band) {
    std::string s = getbandname("zb", charge, band, "short");
    s.resize(5, ' ');
    return s;
}

// The tables object may still hold the values of an earlier call, so the accumulating and optional
// entries are reset before any step runs. relativ_probability must already be allocated by the
// caller.
void clear_outputs(generator& g) {
    auto& t = g.t;
    t.total_probability.fill(0.0);
    t.relativ_probability.fill(0.0);
    t.degeneracy.fill(0.0);
    t.esc.fill(0.0);
    t.qsc.fill(0.0);
    t.plasmon_energyv.fill(0.0);
    t.qsc(1) = 1.0;
    t.fermi_level = 0.0;
    t.fmax = 0.0;
    // Labels are stored from element 0: valley i goes to element i - 1 and hole band i to element
    // i + 2, so label() finds slot 4, the first hole band, in element 3.
    for (int i = 1; i <= num_cb_bands; ++i) {
        g.band_namec[static_cast<std::size_t>(i - 1)] = short_label("el", i);
        g.band_namec[static_cast<std::size_t>(i + 2)] = short_label("hl", i);
    }
}

// Valid for the bulk slots alone, as the subband slots have no label.
const std::string& label(const generator& g, int slot) {
    return g.band_namec[static_cast<std::size_t>(slot - 1)];
}

void banner(const generator& g) {
    const std::string stars(71, '*');
    out::print({""});
    out::print({stars});
    out::write("(A,F6.4)", {" Creating scattering tables for material Si(1-x)Ge(x) with x = ", g.x});
    out::print({stars});
    out::print({""});
}

// Works on inverse masses, so the printed formulas appear inverted in the code. Masses of 0.916,
// 0.19 and 0.19 give inverse values of 1.09, 5.26 and 5.26, hence a density-of-states mass of
// 0.321 and a conductivity mass of 3 / 11.62 = 0.258. The first mass later converts momentum to
// energy, the second momentum to velocity.
void masses(generator& g) {
    auto& t = g.t;
    out::print({"density-of-states DOS mass  =     (   m_xx *   m_yy *   m_zz )^(1/3)"});
    out::print({"conductivity mass           = 3 / ( 1/m_xx + 1/m_yy + 1/m_zz )"});
    const band_parameters::alloy_content xv{g.x};
    for (int i = 1; i <= num_bulk_bands; ++i) {
        matrix3x3 im = i <= num_cb_bands
                           ? cb_imxyz(g.c.material, i, 1, xv)
                           : vb_imxyz_gridpoint_dependent(g.c.material, i - 3, 1, xv, g.c.material_point);
        std::array<double, 3> d{im[0][0], im[1][1], im[2][2]};
        // For slot 2 the diagonal elements are replaced by the eigenvalues of the tensor, because
        // the mass formulas need principal values; the eigenvectors in z are not used.
        if (i == 2) {
            lapack::matrix3 z{};
            lapack::diag_matrix(im, d, z);
        }
        t.massesv(i) = std::cbrt(1.0 / d[0] * (1.0 / d[1]) * (1.0 / d[2]));
        g.conductivity_massv(i) = 3.0 / (d[0] + d[1] + d[2]);
        out::print({"DOS mass          (" + label(g, i) + ")   = ", t.massesv(i), " [m0]"});
        out::print({"conductivity mass (" + label(g, i) + ")   = ", g.conductivity_massv(i), " [m0]"});
    }
    // The loop above covers the bulk slots only, so the subband slots get one fixed value for both
    // masses; without it the conversions further down would divide by an unset mass.
    for (int i = num_bulk_bands + 1; i <= n_slots; ++i) {
        t.massesv(i) = 1.15;
        g.conductivity_massv(i) = 1.15;
    }
    const double x = g.x;
    // One entry per bulk slot. Only the fifth depends on the alloy: at x = 0.2 it is 0.8 * 1.001 +
    // 0.2 * 0.001 = 0.801.
    const std::array<double, 6> alpha{0.3, 0.65, 0.5, 0.001, (1.0 - x) * 1.001 + x * 0.001, 0.301};
    for (int i = 1; i <= n_slots; ++i)
        t.alpha(i) = i <= num_bulk_bands ? alpha[static_cast<std::size_t>(i - 1)] : 0.001;
}

// Collects the edges of all slots on one energy scale and derives the pair separations and
// degeneracies from them. It has to run before the gap search and before material_constants(),
// which shortens the energy ranges by these separations.
void band_edges(generator& g) {
    auto& t = g.t;
    const int p = g.c.material_point;
    const int n_cb = cb_num_new_bands(p);
    for (int b = 1; b <= n_cb; ++b) {
        if (b == 4) {
            out::print({"Error tables_silicon: Strained silicon not implemented yet."});
            out::print(
                {"If strain in silicon is present, then the conduction band edges at Delta (X) split!"});
        } else if (b <= num_cb_bands) {
            t.band_edge_energyv(b) = cb_new_energy(p, b);
        }
    }
    std::array<double, 3> vb{};
    vb_abs_energyv(vb, p);
    for (int b = 1; b <= 3; ++b)
        t.band_edge_energyv(b + 3) = vb[static_cast<std::size_t>(b - 1)];
    for (int i = 1; i <= num_bulk_bands; ++i)
        out::print({"band edge (" + label(g, i) + ")           = ", t.band_edge_energyv(i), " [eV]"});
    // The subband edges: the energies of subbands 1 to 40 at the first node.
    for (int n = 1; n <= n_slots - num_bulk_bands; ++n)
        t.band_edge_energyv(num_bulk_bands + n) = g.c.energy_km(n, 1, 1);

    // For conduction valleys the separation is the final edge minus the initial one: edges of 1.1
    // and 2.0 eV in slots 1 and 2 give vs(1, 2) = 0.9 and vs(2, 1) = -0.9.
    auto& vs = t.valley_separation;
    for (int i = 1; i <= num_bulk_bands; ++i)
        for (int j = 1; j <= num_bulk_bands; ++j)
            vs(i, j) = g.edge(j) - g.edge(i);
    // Hole energies count downwards, so the sign is turned for pairs of hole bands: edges of 0 and
    // -0.04 eV in slots 4 and 6 give vs(4, 6) = +0.04. This loop overwrites part of the previous
    // one and must stay after it.
    for (int i = 4; i <= num_bulk_bands; ++i)
        for (int j = 4; j <= num_bulk_bands; ++j)
            vs(i, j) = g.edge(i) - g.edge(j);
    // Subband pairs use the plain difference again. Pairs of a bulk slot with a subband slot are
    // not written in this function.
    for (int i = num_bulk_bands + 1; i <= n_slots; ++i)
        for (int j = num_bulk_bands + 1; j <= n_slots; ++j)
            vs(i, j) = g.edge(j) - g.edge(i);

    for (int b = 1; b <= num_bulk_bands; ++b) {
        t.degeneracy(b) = b <= num_cb_bands ? num_cb_min(g.c.material, b) : num_vb_min(g.c.material, b - 3);
        out::print({"degeneracy (" + label(g, b) + ")          = ", static_cast<int>(t.degeneracy(b))});
    }
}

// Finds the gap from the higher of the edges in slots 4 and 5, then the lowest conduction slot and
// the highest hole slot. With conduction edges 1.1, 2.0 and 3.2 eV over a hole edge at 0, egap is
// 1.1 and gap_slot is 1.
void gap_and_extrema(generator& g) {
    auto& t = g.t;
    const double ev = g.edge(5) > g.edge(4) ? g.edge(5) : g.edge(4);
    t.egap = std::min({g.edge(1) - ev, g.edge(2) - ev, g.edge(3) - ev});
    g.gap_slot = 0;
    // The slot is recovered by comparing each valley with the minimum just computed; on a tie the
    // lowest slot number wins. A NaN in ev makes each comparison false, so gap_slot stays 0 and
    // the run stops.
    for (int b = 1; b <= num_cb_bands && g.gap_slot == 0; ++b)
        if (std::abs(g.edge(b) - ev - t.egap) < 1e-12) g.gap_slot = b;
    if (g.gap_slot == 0) fail("Error tables_silicon: Something wrong with band gap energy.");
    out::print({"band gap at " + std::string(field_text::trim(label(g, g.gap_slot))) + ", E_gap = ", t.egap,
                " [eV]"});

    // The search measures the valleys from slot 4, but that common reference cancels, so the
    // result is simply the lowest edge. Strict comparisons keep the lower slot number on a tie.
    t.band_extrema[0] = 1;
    double d = g.edge(1) - g.edge(4);
    if (g.edge(2) - g.edge(4) < d) {
        t.band_extrema[0] = 2;
        d = g.edge(2) - g.edge(4);
    }
    if (g.edge(3) - g.edge(4) < d) t.band_extrema[0] = 3;
    // The same search upwards: starting from slot 4 with d = 0, a hole band replaces the current
    // choice only if its edge lies higher.
    t.band_extrema[1] = 4;
    d = 0.0;
    if (g.edge(5) - g.edge(4) > d) {
        t.band_extrema[1] = 5;
        d = g.edge(5) - g.edge(4);
    }
    if (g.edge(6) - g.edge(4) > d) t.band_extrema[1] = 6;
}

void phonons_and_couplings(generator& g) {
    auto& t = g.t;
    const double x = g.x;
    // The scaled lattice constant times l0 is a length in m, so the reciprocal value below comes
    // out in units of 1e8/m. A lattice constant of 0.543 nm gives 2 pi / 5.43e-10 / 1e8 = 115.7.
    const double a = lattice_co(g.c.material, {x}).at(0) * sc::l0;
    for (int i = 1; i <= num_bulk_bands; ++i)
        t.reciprocal_lattice(i) = 2.0 * std::numbers::pi / a / 1e8;
    out::print({"lattice constant            = ", a / sc::l0, " [nm]"});
    out::print({"umklapp at k = 2pi/a/k0     = ", t.reciprocal_lattice(1), " [k0]"});

    // A single LO energy, taken at the material point, serves every pair of slots.
    g.lo_energy = input_block_two::lo_phononenergy_at_gridpoint(g.c.material_point);
    out::print({"LO phonon energy            = ", g.lo_energy, " [eV]"});
    t.lo_phonon_energy.fill(g.lo_energy);

    // TO, LA and TA phonon energies: a default for every pair, the
    // conduction-valley and hole-band pairs of the Si/Ge interpolation.
    const double f = 1.0 + 0.359 * x;
    // The defaults cover all pairs first and the loop below then overwrites blocks of them, so the
    // fills must come first. Pairs that involve a subband, and pairs of a conduction valley with a
    // hole band, keep 0.099 eV.
    t.to_phonon_energy.fill(0.099);
    t.la_phonon_energy.fill(0.099);
    t.ta_phonon_energy.fill(0.099);
    // Energies for scattering within one valley, in slot order. At x = 0.2 the first TO value is
    // 0.8 * 0.063 + 0.2 * 0.037 = 0.0578 eV and the first LA value 0.0185 * 1.0718 = 0.0198 eV.
    const std::array<double, 3> to_diag{(1 - x) * 0.063 + x * 0.037, (1 - x) * 0.063 + x * 0.037, 0.059};
    const std::array<double, 3> la_diag{0.0185 * f, (1 - x) * 0.0185 + x * 0.027,
                                        (1 - x) * 0.0185 + x * 0.007};
    const std::array<double, 3> ta_diag{0.012 * f, (1 - x) * 0.012 + x * 0.01, 0.012};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            const auto k = static_cast<std::size_t>(i - 1);
            t.to_phonon_energy(i, j) = i == j ? to_diag[k] : 0.059;
            t.la_phonon_energy(i, j) = i == j ? la_diag[k] : (1 - x) * 0.047 + x * 0.027;
            t.ta_phonon_energy(i, j) = i == j ? ta_diag[k] : 0.018 * f;
            // The same indices, shifted by 3, address the hole bands, so one loop fills both
            // blocks. The TO energy within one hole band is left at its default.
            const int hi = i + 3, hj = j + 3;
            if (i != j) t.to_phonon_energy(hi, hj) = (1 - x) * 0.063 + x * 0.037;
            t.la_phonon_energy(hi, hj) = i == j ? 0.0185 * f : 0.047 * f;
            t.ta_phonon_energy(hi, hj) = i == j ? 0.012 * f : 0.018 * f;
        }

    // One value for all pairs, then overrides on the diagonal of the bulk slots; pairs of
    // different slots and all subband pairs keep the first value.
    auto& dlo = g.lo_deformation_potentialm;
    dlo.fill(9.5e10);
    dlo(1, 1) = 1.1e11;
    dlo(2, 2) = (1 - x) * 1.1e11 + x * 3e10;
    dlo(3, 3) = (1 - x) * 1.1e11 + x * 9.5e10;
    for (int i = 4; i <= 6; ++i)
        dlo(i, i) = 6e10;

    auto& dac = g.acoustic_deformation_potentialm;
    // A value given in the input replaces the whole matrix, alloy dependence included. Otherwise
    // element (1, 1), which the simple mode reads, is interpolated: at x = 0.2 it is 0.8 * 9 + 0.2
    // * 5 = 8.2 eV.
    if (cm::acousticdeformationpotentiall) {
        dac.fill(cm::acousticdeformationpotential);
    } else {
        dac.fill(5.5);
        dac(1, 1) = (1 - x) * 9 + x * 5;
        dac(2, 2) = (1 - x) * 9 + x * 11;
        dac(3, 3) = 9;
        for (int i = 4; i <= 6; ++i)
            dac(i, i) = (1 - x) * 5 + x * 4.6;
    }

    auto& z = g.final_valley_numberm;
    z.fill(2.0);
    // The matrix is not symmetric, so the order of the indices matters: z(1, 2) is 4 while z(2, 1)
    // is 1. Hole pairs get 1, and every other pair keeps the 2 of the fill.
    const double rows[3][3] = {{1, 4, 6}, {1, 3, 6}, {1, 4, 1}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            z(i, j) = rows[i - 1][j - 1];
            z(i + 3, j + 3) = 1.0;
        }

    // The whole matrix carries one value, so testing element (1, 1) below is enough to report the
    // switch.
    g.polar_couplingm.fill(cm::polaropticalphononscatteringl ? 1.0 : 0.0);
    out::print({"polar optical coupling      = ", g.polar_couplingm(1, 1)});
    if (g.polar_couplingm(1, 1) == 0.0) {
        out::print({"Polar optical phonon scattering between different valleys (or hole bands)"});
        out::print({"is switched off."});
    }
}

// Sets the remaining constants and the energy range of every slot. It needs the edges and
// separations of band_edges(), and energy_grid() in turn needs the ranges set here.
void material_constants(generator& g) {
    auto& t = g.t;
    const double x = g.x;
    t.en_po = 0.03536 * (1.0 + 0.359 * x);
    // An input value takes precedence over the interpolation. At x = 0.2 the latter gives 0.8 *
    // 2330 + 0.2 * 5320 = 2928 kg/m^3.
    g.mass_density = cm::massdensityl ? cm::massdensity : (1 - x) * 2330 + x * 5320;
    g.sound_velocity = cm::soundvelocityl ? cm::soundvelocity : (1 - x) * 9037 + x * 5400;
    t.epsilon_static = input_block_two::epsilon_material(g.c.material_point);
    out::print({"static  dielectric constant = ", t.epsilon_static});
    g.epsilon_optic = input_block_two::dielectric_epsilon_optic(g.c.material_point);
    out::print({"optical dielectric constant = ", g.epsilon_optic});
    if (cm::alloyscatteringpotentiall) {
        g.alloy_potentialv.fill(cm::alloyscatteringpotential);
    } else {
        for (int i = 1; i <= num_bulk_bands; ++i)
            g.alloy_potentialv(i) = 0.3;
    }
    g.rhoimp = g.c.rhoimp;

    const double emin = control_output::dos_energyminimum, emax = control_output::dos_energymaximum;
    const auto& vs = t.valley_separation;
    // Upper limits are measured from each slot's own edge, so a higher slot gets a shorter range
    // below the common emax.
    t.energy_min.fill(emin);
    t.energy_max(1) = emax;
    t.energy_max(2) = emax - vs(1, 2);
    t.energy_max(3) = emax - vs(1, 3);
    t.energy_max(4) = emax;
    t.energy_max(5) = emax;
    t.energy_max(6) = emax - vs(4, 6);
    // Since vs(7, i) is edge(i) - edge(7), the expression reduces to emax - edge(i): with emax = 2
    // eV and a subband edge at 0.3 eV the range ends at 1.7 eV. An edge too close to or above emax
    // leaves no range and stops the run in energy_grid().
    for (int i = num_bulk_bands + 1; i <= n_slots; ++i)
        t.energy_max(i) = emax - vs(7, i) - g.edge(7);

    // Bose-Einstein occupation of the phonon of energy en_po, with e0 turning eV into J. At 300 K
    // and x = 0 the exponent is about 1.37 and the occupation about 0.34.
    g.n_po = 1.0 / (std::exp(t.en_po * sc::e0 / (pc::boltzmann_constant * g.c.temperature)) - 1.0);
    const int point = g.c.material_point;
    g.epsilon_po = epsilon_polar(t.epsilon_static, g.epsilon_optic,
                                 [point] { input_block_two::place_dielectric_constants(point); });
}

// Appends the line of the simple mode to the mobility table of the sweep:
// T, the total, remote, background, acoustic, polar and alloy mobilities,
// the sheet density. A mobility is infinite where its scattering rates are 0
// (a mechanism without impurities, every switch off for the total), and the
// table carries it as the number format writes it: the check of the results
// takes an infinity in the six mobility columns as written on purpose.
void append_mobility_line(const std::array<double, 8>& values) {
    // Both names are trimmed and joined without a separator, so the directory has to end with its
    // own.
    const std::string name = std::string(field_text::trim(cm::mcdirectoryc)) +
                             std::string(field_text::trim(mod_montecarlovariables::filenamemobilityc));
    std::string line;
    for (double v : values)
        line += "  " + fortran_format::format_e(v, 20, 9, 3);
    line += '\n';
    // Append mode keeps the header and the lines of earlier calls in the sweep.
    std::FILE* f = std::fopen(name.c_str(), "a");
    if (f == nullptr)
        fail("Error tables_silicon: cannot open file " + name + " for appending: " + std::strerror(errno));
    const bool written = std::fputs(line.c_str(), f) >= 0;
    // fclose stands first so that it runs even after a failed fputs; it also reports write errors
    // that appear only when the buffer is flushed.
    if (std::fclose(f) != 0 || !written) fail("Error tables_silicon: cannot write file " + name);
    // Columns count from 1: the temperature is column 1 and the sheet density column 8, so neither
    // may be infinite.
    result_files::infinity_allowed_in_columns(name, {2, 3, 4, 5, 6, 7});
}

// A quantity the simple mode divides by: zero stops naming its keyword.
void require_positive(std::string_view keyword, double value) {
    // Written as a positive test so that a NaN, like zero or a negative value, falls through to
    // the stop.
    if (value > 0.0) return;
    out::print({"Error MonteCarlo: 'Monte-Carlo-transport = simple' divides by '" + std::string(keyword) +
                "' of $Monte-Carlo:"});
    out::print({std::string(keyword) + " = ", value});
    fail("Give it a positive value in the $Monte-Carlo block.");
}

// After the stop of a Monte Carlo position at a grid point that quantum
// cluster 1 does not hold: the point, the cluster that holds it (if any),
// the entry of grid-position and the regions of quantum cluster 1.
void place_position_outside_cluster(const std::array<int, 3>& ijk) {
    const int owner = gitter::quantum_gridm(ijk[0], ijk[1], ijk[2]);
    const int dim = module_common_masks::domain_dimension;
    std::string position, node, at;
    const std::array<const array1<double>*, 3> nodes{&gitter::xgridv_nm, &gitter::ygridv_nm,
                                                     &gitter::zgridv_nm};
    // Builds the three texts for the axes in use. The node text is left open, as in \"(3,4\", and
    // the message adds the closing bracket.
    for (int d = 1; d <= dim; ++d) {
        position += out::sformat("(1x,G0.6)", {at1(cm::mcgridpositionv, d)});
        node += d == 1 ? '(' : ',';
        node += std::to_string(at1(ijk, d));
        at += out::sformat("(1x,G0.6)", {(*at1(nodes, d))(at1(ijk, d))});
    }
    const std::string held = owner == 0 ? "which no quantum cluster holds"
                                        : "which quantum cluster " + std::to_string(owner) + " holds";
    out::line(" The Monte Carlo position, grid-position =" + position + " [nm], lies at grid node " + node +
              ") at" + at + " [nm], " + held +
              ": the simple mode takes the in-plane mass of the ground state of quantum cluster 1 there. "
              "The position stands at:");
    const std::vector<double>* given = nullptr;
    int line = -1;
    // Called for the line number of the entry; the values returned through given are not used.
    block_entries::count_given("$Monte-Carlo", block_entries::source::input_file, "grid-position", given,
                               line);
    block_entries::place_lines(line, "$Monte-Carlo", "grid-position", block_entries::labels::compact);
    block_entries::place_quantum_cluster(1);
}

// The ground-state equation of quantum cluster 1 and the in-plane mass it
// holds at the Monte Carlo position.
double ground_state_mass(int& num_sg) {
    // The equation number goes back to the caller as well, since the alloy mobility needs the same
    // one. Holes use equation 1.
    num_sg = cm::mcchargec == "hl" ? 1 : mod_montecarlo::electron_ground_state_equation();
    const auto ijk = structure_functions::getphysicalgridpointfromcoord(cm::mcgridpositionv, false);
    // A named object, so that it is still alive while getparallelmass() runs in the return
    // statement and can explain a stop there. It holds its own copy of the node indices.
    const stop_place outside([ijk] { place_position_outside_cluster(ijk); });
    return quantum_models::getparallelmass(cm::mcchargec, 1, num_sg, 1, ijk[0], ijk[1], ijk[2]);
}

// Evaluates one analytic mobility per active mechanism, combines them and appends one line to the
// table. The set-up steps up to material_constants() must be complete, but no energy grid or rate
// is needed.
void simple_mobility(generator& g) {
    out::print({"============== BEGIN TEST ============"});
    int num_sg = 1;
    const double m = ground_state_mass(num_sg);
    const double eps = g.t.epsilon_static, xi = g.acoustic_deformation_potentialm(1, 1);
    // The background density changes from cm^-3 to m^-3: 1e15 becomes 1e21. Both sheet densities
    // are already in m^-2 and are converted for the printout only.
    const double n_b = g.c.dens_imp * 1e6, n_r = cm::remotedopingsheetdensity, n_s = g.c.sheet_density;
    const double d = cm::spacerwidth, w = cm::quantumwellwidth, temperature = g.c.temperature;
    out::print({"dielectric constant            = ", eps, " []"});
    out::print({"dielectric constant (infinity) = ", g.epsilon_optic, " []"});
    out::print({"dielectric constant (PO)       = ", g.epsilon_po, " []"});
    out::print({"effective mass                 = ", m, " [m0]"});
    out::print({"LO phonon energy               = ", g.lo_energy, " [eV]"});
    out::print({"acoustic deformation potential = ", xi, " [eV]"});
    out::print({"mass density                   = ", g.mass_density, " [kg/m^3]"});
    out::print({"sound velocity                 = ", g.sound_velocity, " [m/s]"});
    out::print({"3D background impurity density = ", n_b * 1e-6, " [cm^-3]"});
    out::print({"2D impurity density            = ", n_r * 1e-4, " [cm^-2]"});
    out::print({"2D sheet    density            = ", n_s * 1e-4, " [cm^-2]"});
    out::print({"spacer thickness               = ", d * 1e9, " [nm]"});
    out::print({"quantum well width             = ", w * 1e9, " [nm]"});

    namespace mob = mobilitydeltadoped2deg;
    // A mechanism that is switched off keeps its 0 and is written to the table that way; such a 0
    // marks an omitted term, not a vanishing mobility.
    double mu_alloy = 0, mu_remote = 0, mu_background = 0, mu_ac = 0, mu_po = 0;
    if (cm::ionizedimpurityscatteringl) {
        require_positive("2DEG-sheet-density", n_s);
        mob::ionizedimpdeltadoped2deg(eps, m, n_s, n_r, d, n_b, mu_remote, mu_background);
    }
    if (cm::acousticphononscatteringl) {
        // The checks must come before the call, which divides by these three values; they apply
        // only while the mechanism is active.
        require_positive("quantum-well-width", w);
        require_positive("mass-density", g.mass_density);
        require_positive("sound-velocity", g.sound_velocity);
        mu_ac = mob::acousticphononscattering(temperature, m, xi, g.mass_density, g.sound_velocity, w);
    }
    if (cm::polaropticalphononscatteringl)
        mu_po = mob::polaropticphononscattering(m, g.lo_energy, g.epsilon_po);
    if (cm::alloyscatteringl)
        mu_alloy = mob::alloyscattering(cm::mcchargec, label(g, g.gap_slot), num_sg, cm::mcdirectoryc);

    // Adds reciprocal mobilities, so the smallest one dominates: 20 and 5 m^2/Vs give 1 / (0.05 +
    // 0.2) = 4. An infinite mobility adds nothing.
    double s = 0.0;
    if (cm::ionizedimpurityscatteringl) s += 1.0 / mu_remote + 1.0 / mu_background;
    if (cm::acousticphononscatteringl) s += 1.0 / mu_ac;
    if (cm::polaropticalphononscatteringl) s += 1.0 / mu_po;
    // An alloy mobility of 0 is left out; its reciprocal would be infinite and force the total to
    // 0.
    if (cm::alloyscatteringl && mu_alloy != 0.0) s += 1.0 / mu_alloy;
    const double mu_total = 1.0 / s;

    const std::string dashes(78, '-');
    out::print({dashes});
    out::print({"Combined mobility (Matthiessen's rule):"});
    out::print({" total mobility:              mu_total  = ", mu_total, " [m^2/Vs]"});
    out::print({dashes});
    out::print({"============== END   TEST ============"});
    out::print({""});
    // The order is fixed by the table's columns, and the list of columns that may hold an infinity
    // relies on it.
    append_mobility_line({temperature, mu_total, mu_remote, mu_background, mu_ac, mu_po, mu_alloy, n_s});
    out::print({"RETURN because 'Monte-Carlo-transport = simple'."});
}

// Prepares the factors between momentum in 1e8/m, energy in eV and velocity, builds the energy
// grid and reports the screening data. Only the table mode gets here, so an empty energy range
// does not stop the simple mode.
void conversions_and_screening(generator& g) {
    auto& t = g.t;
    const double hbar = pc::reduced_planck_constant, m0 = pc::electron_mass, kb = pc::boltzmann_constant;
    const double temperature = g.c.temperature;
    t.field_to_momentum = std::abs(pc::electron_charge) / hbar * 1e-15 / 1e8;
    t.velocity_to_position = 1e-11 / sc::l0;
    for (int i = 1; i <= n_slots; ++i)
        t.momentum_to_energy(i) = hbar * (hbar * 1e16 / (2.0 * m0 * t.massesv(i))) / sc::e0;
    energy_grid(t);
    for (int i = 1; i <= n_slots; ++i) {
        // A mass of 1 and a momentum of 1e8/m mean 11577 m/s, stored as 1.158. Slots 1 to 3 get a
        // positive factor, all later slots a negative one.
        const double v = hbar * 1e8 / (m0 * g.conductivity_massv(i)) / 10000.0;
        t.momentum_to_velocity(i) = i <= num_cb_bands ? v : -v;
    }
    t.quasi_electron_level.fill(t.fermi_level);
    t.quasi_hole_level.fill(t.fermi_level);
    t.thermal_energies = {kb * temperature / sc::e0, 2.0 * kb * temperature / sc::e0};
    // Ten evenly spaced energies from 0.001 to 5 eV, about 0.555 eV apart.
    for (int k = 0; k <= 9; ++k)
        t.energies[static_cast<std::size_t>(k)] = 0.001 + k * (5.0 - 0.001) / 9.0;

    const double rhoimp = g.c.rhoimp;
    for (int j = 1; j <= num_bulk_bands; ++j) {
        if (rhoimp == 0.0) {
            t.qsc(j) = 1.0;
            out::print({"Error tables_silicon: 'rhoimp' has to be nonzero."});
        } else {
            t.esc(j) = hbar * 1e16 / sc::e0 * (hbar / (2.0 * m0)) * t.qsc(j) * t.qsc(j) / t.massesv(j);
        }
        // The report appears for one slot: the lowest conduction valley for positive doping, the
        // highest hole band for negative doping. The Debye wavevector is computed for this
        // printout and not stored.
        if ((rhoimp > 0.0 && j == t.band_extrema[0]) || (rhoimp < 0.0 && j == t.band_extrema[1])) {
            const double e = pc::electron_charge;
            const double debye =
                std::sqrt(e * e * sc::n3d0 / (t.epsilon_static * pc::vacuum_permeability * 1e16 * kb)) *
                std::sqrt(std::abs(rhoimp) / temperature);
            out::print({"rhoimp                      = ", rhoimp, " [10^18/cm^3]"});
            out::print({"fermi_level                 = ", t.fermi_level, " [eV]"});
            out::print({"                        j   = ", j});
            out::print({"Thomas-Fermi wavevector(j)  = ", t.qsc(j), " [1e8/m]"});
            out::print({"Debye wavevector            = ", debye, " [1e8/m]"});
            out::print({"plasmon energy              = ", t.plasmon_energyv(j), " [eV]"});
            out::print({"Debye energy                = ", t.esc(j), " [eV]"});
        }
    }
}

// The subband data of the call as the rate columns read them: the density
// of states, the form factors, the densities and the quantum region (its
// grid lengths are in m), each subband density normalised to 1 and the
// impurity density |A + B| eps0 eps / |e| of the two profiles of the call.
void subband_data(generator& g) {
    const auto& c = g.c;
    g.temperature = c.temperature;
    g.ifullband = c.ifullband;
    g.dos_points = control_output::dos_points;
    g.dos_m = c.dos_m;
    g.sgdos_m = c.sgdos_m;
    g.form_factorm = c.form_factorm;
    g.sheet_density = c.sheet_density;
    g.depletion_density = c.dens_imp;

    auto& r = g.region;
    const int n = mod_montecarlovariables::nzpointmax;
    r.n_z = n;
    r.z.assign(static_cast<std::size_t>(n), 0.0);
    r.weighted_impurity.assign(static_cast<std::size_t>(n), 0.0);
    r.weighted_density.allocate({n, num_subbands});
    // Index a runs over the inner points 1 to n, while the vectors start with point 0. at1 counts
    // from 1, so a + 1 skips that boundary element: a = 1 reads the second element, which is point
    // 1. A vector that is too short yields 0.
    auto profile = [](const std::vector<double>& v, int a) {
        return a + 1 <= static_cast<int>(v.size()) ? at1(v, a + 1) : 0.0;
    };
    std::vector<double> w(static_cast<std::size_t>(n));
    const double impurity_scale =
        pc::vacuum_permeability * g.t.epsilon_static / std::abs(pc::electron_charge);
    for (int a = 1; a <= n; ++a) {
        at1(r.z, a) = profile(c.deltaz_sumv, a);
        at1(w, a) = profile(c.deltazv, a);
        at1(r.weighted_impurity, a) =
            at1(w, a) * std::abs(profile(c.dens_ev, a) + profile(c.dens_dopv, a)) * impurity_scale;
    }
    const int rows = c.psi_h_spinorm.extent(1), components = std::min(6, c.psi_h_spinorm.extent(2));
    for (int s = 1; s <= num_subbands; ++s) {
        double norm = 0.0;
        for (int a = 1; a <= n; ++a) {
            // The subbands are stacked in blocks of n rows: with n = 50, point 7 of subband 3 is
            // row 107. Rows beyond the matrix add nothing to rho.
            const int row = (s - 1) * n + a;
            double rho = 0.0;
            for (int comp = 1; comp <= components && row <= rows; ++comp)
                rho += std::norm(c.psi_h_spinorm(row, comp));
            // The local spacing is included here, so the plain sum over the points is the integral
            // of the density and readers must not apply the spacing again.
            r.weighted_density(a, s) = at1(w, a) * rho;
            norm += r.weighted_density(a, s);
        }
        // After the division each subband sums to 1. A subband without any density stays at 0,
        // where dividing by its norm would give NaN.
        for (int a = 1; a <= n; ++a)
            r.weighted_density(a, s) = norm > 0.0 ? r.weighted_density(a, s) / norm : 0.0;
    }
}

} // namespace

// The index order differs between arrays: energystep and relativ_probability take the slot first,
// total_probability takes the bin first.
silicon_tables::silicon_tables()
    : momentum_to_energy({n_slots}), momentum_to_velocity({n_slots}), massesv({n_slots}), alpha({n_slots}),
      energy_max({n_slots}), energy_min({n_slots}), qsc({n_slots}), band_edge_energyv({n_slots}),
      degeneracy({n_slots}), reciprocal_lattice({n_slots}), plasmon_energyv({n_slots}), esc({n_slots}),
      energystep({n_slots, num_energy_steps}), total_probability({num_energy_steps, n_slots}),
      relativ_probability({n_slots, num_energy_steps, num_scattering_mechanism}),
      lo_phonon_energy({n_slots, n_slots}), to_phonon_energy({n_slots, n_slots}),
      la_phonon_energy({n_slots, n_slots}), ta_phonon_energy({n_slots, n_slots}),
      valley_separation({n_slots, n_slots}), final_state_valley({n_slots, num_scattering_mechanism}),
      impact_final_state({n_slots, num_scattering_mechanism}), quasi_electron_level({20}),
      quasi_hole_level({20}), energy_minstep({n_slots}), energy_maskv({enestep_max}) {}

// Gives each slot its own smallest step and builds bins as multiples of it, fine at low energy and
// coarse above. Since the multiples are the same for all slots, one energy_maskv serves them all.
void energy_grid(silicon_tables& t) {
    const int n = num_energy_steps;
    for (int i = 1; i <= n_slots; ++i) {
        const double range = t.energy_max(i) - t.energy_min(i);
        // The negated comparison also catches a NaN range.
        if (!(range > 0.0)) {
            out::print({"Error tables_silicon: the energy range of band slot", i, "is empty:"});
            out::print({"  energy_max =", t.energy_max(i), " energy_min =", t.energy_min(i), " [eV]"});
            fail("The range 'DOS-Emin-Emax' of $output-kp-data must reach above the band slot's edge.");
        }
        // With 250 bins the smallest step is range / 4980, so the 0.005 eV limit below allows
        // ranges up to 24.9 eV.
        t.energy_minstep(i) = range / (n - 1) * 0.05;
        if (t.energy_minstep(i) > 0.005) {
            out::print({"energy_minstep(i) > 5.d-3 in tables_silicon.", i, t.energy_minstep(i)});
            stop();
        }
        t.numminstep = static_cast<int>(range / t.energy_minstep(i));
        if (t.numminstep > enestep_max) {
            out::print({"numminstep > ENESTEP_MAX in tables_silicon.", t.numminstep, enestep_max});
            stop();
        }
    }
    // Bins of 1, 2, 3, 4 and 90 smallest steps, 50 bins each.
    const std::array<int, 5> steps{1, 2, 3, 4, 90};
    for (int i = 1; i <= n_slots; ++i) {
        const double d = t.energy_minstep(i);
        // Stores upper bin edges: bin 50 ends at 50 smallest steps, bin 100 at 150, bin 150 at
        // 300, bin 200 at 500 and bin 250 at 5000. The last edge thus lies slightly above the 4980
        // steps of the range.
        t.energystep(i, 1) = d;
        for (int k = 2; k <= n; ++k)
            t.energystep(i, k) = t.energystep(i, k - 1) + steps[static_cast<std::size_t>((k - 1) / 50)] * d;
    }
    // Inverts the grid: entry s is the bin that holds the s-th smallest step. Entry 50 gives bin
    // 50, entries 51 and 52 give bin 51, and entries 501 to 590 give bin 201, so an energy finds
    // its bin without a search.
    int entry = 0;
    for (int k = 1; k <= n; ++k)
        for (int s = 0; s < steps[static_cast<std::size_t>((k - 1) / 50)]; ++s)
            t.energy_maskv(++entry) = k;
}

// The order of the steps is binding, as each reads what earlier ones left in the generator or the
// tables. The generator ends with the call; what has to last is written to t. In simple mode the
// function returns early, with the rates still at the zeros of clear_outputs().
void tables_silicon(const mod_montecarlo::montecarlo_call& c, silicon_tables& t) {
    generator g(c, t);
    clear_outputs(g);
    banner(g);
    masses(g);
    band_edges(g);
    gap_and_extrema(g);
    phonons_and_couplings(g);
    material_constants(g);
    if (cm::scatteringsimplel) {
        simple_mobility(g);
        return;
    }
    conversions_and_screening(g);
    subband_data(g);
    rate_columns(g, t);
}

} // namespace sq3::montecarlotablessilicon
