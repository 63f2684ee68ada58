/*
 * Runs the ballistic transport step for each single-band equation and writes its results.
 * cbr_routine sends the equations through equation_pass, which projects the closed-device
 * eigenvectors onto the lead modes, looks for DOS peaks, may rebuild the energy grid around them
 * and lets parallelcbr fill transmission, LDOS and DOS energy by energy. Then outputcbr writes the
 * files and integrates the transmission between leads 1 and 2 into a current, which cbr_routine
 * sums. The steps hand data on through the arrays of cbr_mod, so the grid must be final before the
 * energy loop and the loop finished before the output. Indices count from 1, with at1 for plain
 * vectors.
 */
#include "CBR/cbr_routine.hpp"

#include "CBR/adaptive_energy_grid.hpp"
#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_core.hpp"
#include "CBR/cbr_density_output.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "green/energy_grid_subroutines.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/parallel/static_loop.hpp"
#include "numerical_library/timetest.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>

namespace sq3::mod_cbr_routine {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;

// One dimension is a special case twice below: the current is integrated only there, and the leads
// get no cut-off energy there.
bool one_dimensional() {
    return module_common_masks::domain_dimension == 1;
}

void note_2d_3d() {
    if (!one_dimensional())
        out::print({"CBR_routine: Modify this part here for 2D and 3D (adaptive energy grid)."});
}

// A list-directed line: the text, then the values.
template <class T> void print_list(std::string_view text, std::span<const T> values) {
    std::vector<out::item> items{std::string(text)};
    items.insert(items.end(), values.begin(), values.end());
    out::line(fortran_format::free_format(items));
}

// The peaks of the DOS at the grid indices of the first count entries.
void print_peaks(int count, std::span<const int> positions, std::string_view count_text,
                 std::string_view index_text, std::string_view energy_text) {
    out::print({std::string(count_text), count});
    // The caller's vector is as long as the energy grid, so only its first count entries are
    // taken. With count 0 both lists are empty and just the texts appear.
    const auto used = positions.first(static_cast<std::size_t>(count));
    print_list<int>(index_text, used);
    std::vector<double> energies;
    energies.reserve(used.size());
    // The indices are looked up in the grid as it stands now, so the peaks must be printed before
    // the adaptive grid replaces it.
    for (int p : used)
        energies.push_back(cm::energygridv(p));
    print_list<double>(energy_text, energies);
}

// The lowest mode energy of lead l for CBR equation isg.
double band_edge_of(int l, int isg) {
    // Row 1 is read as the band edge, so the mode energies of a lead must be stored with the
    // lowest mode first.
    return cm::lead(l).mode_energym()(1, isg);
}

// The band edges of leads 1 and 2 that the adaptive grid starts from. A
// device with one lead has no lead 2: its lead serves for both.
std::pair<double, double> lead_band_edges(int isg) {
    const double e1 = band_edge_of(1, isg);
    const double e2 = cc::num_leads >= 2 ? band_edge_of(2, isg) : e1;
    return {e1, e2};
}

// The adaptive energy grid of the equation from the peaks found.
void adaptive_grid(int count, bool band_edge_peaks, std::span<const int> positions,
                   std::vector<double>& peaks, int isg) {
    if (cm::total_num_sg > 1) {
        out::print({"CHECK: If several Schroedinger equations are solved,"});
        out::print({"       the energy grid must take this into account."});
        out::print({"       This is not implemented yet!"});
    }
    // The setting is compared without its trailing blanks. A name that matches none of the three
    // kinds falls through to the stop at the end.
    const std::string_view kind = fortran_text::trim(cc::adaptiveenergygridc);
    if (kind == "AdaptiveExponentialGrid" || kind == "AdaptiveLinearGrid") {
        note_2d_3d();
        const bool exponential = kind == "AdaptiveExponentialGrid";
        out::print({exponential ? "Setup adaptive energy grid (exponential grid)."
                                : "Setup adaptive energy grid (linear grid)."});
        // Both kinds share this call and differ only in its first argument, 1 for exponential and
        // 0 for linear. The peaks found by the caller play no part here; only the NEGF kind uses
        // them.
        setupadaptiveenergygrid(exponential ? 1 : 0, cc::num_energy_gridpoints, cm::energygridv.flat(),
                                cm::energygrid_de_v.flat());
        return;
    }
    if (kind == "AdaptiveGridNEGF") {
        note_2d_3d();
        out::print({"Setup adaptive energy grid (subroutine of NEGF algorithm)."});
        // Peaks are passed on as distances from the first grid energy: a peak at 0.25 eV on a grid
        // starting at -0.05 eV becomes 0.30. This has to happen before the grid is refilled,
        // because the positions are indices into the old grid. Peaks made from band edges are
        // distances already and would be shifted twice, so the loop leaves them alone.
        const double e_first = cm::energygridv(1);
        if (!band_edge_peaks)
            for (int p = 1; p <= count; ++p)
                at1(peaks, p) = cm::energygridv(at1(positions, p)) - e_first;
        const auto [e1, e2] = lead_band_edges(isg);
        const double min_pot = std::min(e1, e2);
        note_2d_3d();
        if (min_pot >= cc::e_max) {
            out::print({"Error CBR_routine:    min_pot > E_MAX"});
            out::print({"                      min_pot = ", min_pot, " [eV]"});
            out::print({"                      E_MAX   = ", cc::e_max, " [eV]"});
        }
        std::vector<int> channels(static_cast<std::size_t>(count), 0);
        subroutines::fillinhomogeneousgrid2(
            cm::energygridv.flat(), min_pot, cc::e_max, 0.01,
            std::span<const double>(peaks).first(static_cast<std::size_t>(count)), channels, count);
        // The widths come last because they belong to the final nodes; integratetransmission later
        // multiplies each energy's term by the width with the same index.
        subroutines::ensuremonotonousgrid(cm::energygridv.flat());
        generalmath::determinegridvolumes(cm::energygridv.flat(), cm::energygrid_de_v.flat());
        return;
    }
    stop("Error CBR_routine: AdaptiveEnergyGridC ill-defined.");
}

// The pass of CBR equation isg: projections, cut-offs, peak search, the energy loop.
void equation_pass(int isg, std::vector<double>& dos, std::vector<int>& positions) {
    const int n_energy = cc::num_energy_gridpoints;
    const int nev = cc::eigenvectors_used(isg);
    // The projected vectors get dim_mat entries each and live for this pass only. The release at
    // the end of the pass takes the same nev.
    allocate_cbr_mod::allocatepsih0_v(nev, cc::dim_mat);
    projecteigenvectors_to_reduced(isg, cm::psih0_v);
    check_cutoffenergies(isg);

    // The DOS is summed over the leads. parallelcbr overwrites dosm further down, so at this point
    // it still holds the values from before this pass, and the search has to stay ahead of that
    // loop.
    std::fill(dos.begin(), dos.end(), 0.0);
    for (int l = 1; l <= cc::num_leads; ++l)
        for (int k = 1; k <= n_energy; ++k)
            at1(dos, k) += cm::lead(l).dosm()(isg, k);
    out::print({"Searching for peaks in the DOS..."});
    int count = 0;
    subroutines::find_hot_spots(dos, n_energy, count, positions, cc::cbr_directoryc, false, 1e-14);
    std::vector<double> peaks;
    bool band_edge_peaks = false;
    // Without any peak the two lead band edges stand in, lower one first and again as distances
    // from the first grid energy. Edges of 0.10 and 0.05 eV on a grid starting at -0.10 eV give
    // 0.15 and 0.20. The positions are then meaningless, which band_edge_peaks tells
    // adaptive_grid.
    if (count == 0) {
        note_2d_3d();
        const auto [e1, e2] = lead_band_edges(isg);
        const double e_first = cm::energygridv(1);
        peaks = {std::min(e1, e2) - e_first, std::max(e1, e2) - e_first};
        count = 2;
        band_edge_peaks = true;
    } else {
        // Only the room is made here; the NEGF branch of adaptive_grid turns the positions into
        // energies.
        peaks.assign(static_cast<std::size_t>(count), 0.0);
        print_peaks(count, positions, "CBR: number of peaks in (total) DOS                = ",
                    "      peak positions in (total) DOS on energy grid = ",
                    "      peak positions in (total) DOS in [eV]        = ");
    }
    if (cc::adaptiveenergygridl) adaptive_grid(count, band_edge_peaks, positions, peaks, isg);

    out::write("(A)", {" CBR: Calculation of transmission coefficient T(E) and LDOS(E)..."});
    test_time::initialize_cpu_time();
    test_time::initialize_system_time();
    mod_parallelcbr::parallelcbr(isg);
    out::line(" ");
    out::line(" CBR: Calculation of transmission coefficient T(E) and LDOS(E) finished.");
    test_time::get_cpu_time();
    test_time::get_system_time();
    out::print({" "});

    // dosm now holds the new values, so the peaks are listed again, this time lead by lead.
    // Reusing dos, count and positions is possible because the grid has already been built from
    // the earlier peaks.
    if (cc::calculatecbr_dos_l)
        for (int l = 1; l <= cc::num_leads; ++l) {
            for (int k = 1; k <= n_energy; ++k)
                at1(dos, k) = cm::lead(l).dosm()(isg, k);
            subroutines::find_hot_spots(dos, n_energy, count, positions, cc::cbr_directoryc, false, 1e-14);
            out::print({" Lead = ", l});
            print_peaks(
                count, positions, " number of peaks in DOS                = ",
                "  peak positions in DOS on energy grid = ", "  peak positions in DOS in [eV]        = ");
        }
    allocate_cbr_mod::deallocatepsih0_v(nev);
}

std::string band_tag() {
    // Every carrier other than "hl" gets the conduction band tag. An unknown carrier is stopped by
    // check_cutoffenergies, which runs earlier in the pass.
    const std::string_view c = fortran_text::trim(cc::cbr_chargec);
    return c == "hl" ? "vb" : "cb";
}

std::string pair_label(int i, int j) {
    // The three-digit number loses its first digit, so leads 1 and 2 give T_01_02, which fits the
    // nine-column header fields.
    const auto two = [](int v) { return zero_padded_integer::int_to_char999(v).substr(1); };
    return "T_" + two(i) + "_" + two(j);
}

} // namespace

void projecteigenvector_to_reduced(int isg, int iev, array1<double>& v) {
    // c runs on across the leads, so the modes of all leads lie end to end in v. With 2 modes in
    // lead 1 and 3 in lead 2, lead 2 fills entries 3 to 5. v must have room for the sum of the
    // modes of this equation.
    int c = 0;
    for (int l = 1; l <= cc::num_leads; ++l) {
        const auto& lead = cm::lead(l);
        for (int k = 1; k <= lead.modes(isg); ++k)
            v(++c) = lead.mode_projectionm()(k, iev, isg);
    }
}

void projecteigenvectors_to_reduced(int isg, std::vector<cm::reduced_eigenvector>& psih0) {
    for (int iev = 1; iev <= cc::eigenvectors_used(isg); ++iev) {
        auto& v = at1(psih0, iev).vectorv;
        // Entries beyond the last mode stay zero, since the projection writes only as many entries
        // as this equation has modes.
        std::fill(v.begin(), v.end(), 0.0);
        projecteigenvector_to_reduced(isg, iev, v);
    }
}

int get_number_of_transmissions(int n) {
    // The formula alone gives 0 for n = 0 and n = 1, but -1 would give 1, hence the guard. Four
    // leads give 6 pairs.
    return n < 2 ? 0 : n * (n - 1) / 2;
}

std::string transmission_file_name(std::string_view directory, int isg, std::optional<int> step) {
    // The directory is put in front as it is, without a separator, so it must end with one.
    std::string name = std::string(fortran_text::trim(directory)) + "transmission" +
                       std::string(fortran_text::trim(dimension::dimensionc)) + "_" + band_tag() + "_sg" +
                       zero_padded_integer::int_to_char999(isg);
    if (step) name += "_ind" + zero_padded_integer::int_to_char999(*step);
    return name + "_CBR.dat";
}

std::unique_ptr<field_text::text_file> output_transmission_open(std::string_view directory, int isg,
                                                                std::optional<int> step) {
    auto f = std::make_unique<field_text::text_file>(transmission_file_name(directory, isg, step),
                                                     "output_Transmission");
    // The text is padded to the 14 columns of the A14 field. The pair loops below must run in the
    // same order as those of output_transmission_write, or the labels stand over the wrong
    // columns.
    std::vector<out::item> items{"energy[eV]    "};
    for (int i = 1; i < cc::num_leads; ++i)
        for (int j = i + 1; j <= cc::num_leads; ++j)
            items.emplace_back(pair_label(i, j));
    for (const auto& record : fortran_format::render("(A14,1000(\" \",A9))", items))
        f->line(record);
    return f;
}

void output_transmission_write(field_text::text_file& file, double energy, const array2<double>& t) {
    std::vector<out::item> items{energy};
    for (int i = 1; i < cc::num_leads; ++i)
        for (int j = i + 1; j <= cc::num_leads; ++j)
            items.emplace_back(t(i, j));
    for (const auto& record : fortran_format::render("(1000(\" \",E18.12))", items))
        file.line(record);
}

void output_transmission(std::string_view directory, int isg, int num_leads, int num_energy,
                         const array4<double>& transmission, bool sweep_iv_out, std::optional<int> step) {
    // The curve is as long as the whole grid, not num_energy, because integratetransmission stops
    // on unequal sizes. Points past num_energy keep transmission 0 and add nothing to the current.
    std::vector<double> t12(static_cast<std::size_t>(cm::energygridv.size()), 0.0);
    {
        auto f = output_transmission_open(directory, isg, step);
        array2<double> t;
        t.allocate({num_leads, num_leads});
        for (int e = 1; e <= num_energy; ++e) {
            // Only pairs i < j are copied, and the writer reads no others. The writer loops up to
            // the module's lead count, so num_leads must agree with it.
            for (int i = 1; i <= num_leads; ++i)
                for (int j = i + 1; j <= num_leads; ++j)
                    t(i, j) = transmission(isg, i, j, e);
            output_transmission_write(*f, cm::energygridv(e), t);
            if (num_leads >= 2) at1(t12, e) = t(1, 2);
        }
        f->close();
    }
    if (!sweep_iv_out) return;
    if (!one_dimensional()) {
        out::print(
            {"Warning output_Transmission: CBR current output not implemented yet for 2D/3D (only 1D so "
             "far.)"});
        return;
    }
    // An electron has to clear the higher of the two edges to pass: edges of 0.00 and 0.10 eV give
    // 0.10.
    const double e1 = band_edge_of(1, isg), e2 = band_edge_of(2, isg);
    const double band_edge =
        fortran_text::trim(cc::cbr_chargec) == "hl" ? std::min(e1, e2) : std::max(e1, e2);
    double current = 0.0;
    integratetransmission(isg, cm::energygridv.flat(), t12, cm::lead(1).chemical_potential,
                          cm::lead(2).chemical_potential, band_edge, current);
    out::write("(A,en18.8,A)", {" CBR ballistic current = ", current, " [A/m^2]"});
    cm::ballisticcurrentv(isg) = current;
}

void integratetransmission(int isg, std::span<const double> energyv, std::span<const double> transmissionv,
                           double mu1, double mu2, double band_edge, double& current) {
    if (energyv.size() != transmissionv.size())
        stop("Error IntegrateTransmission: EnergyV and TransmissionV must have the same size.");
    // The result starts from zero here, so the caller's old value never enters the sum. Equal
    // chemical potentials and equal lead masses make both occupation terms the same, and the
    // current comes out as 0.
    current = 0.0;
    out::write("(A,en18.8,A)", {" Ballistic CBR current for Fermi level 1 = ", mu1, " [eV]"});
    out::write("(A,en18.8,A)", {"                           Fermi level 2 = ", mu2, " [eV]"});
    out::write("(A,en18.8,A)", {"                               band edge = ", band_edge, " [eV]"});
    const double q = std::abs(mod_physical_constants::electron_charge);
    const double m1 = cm::lead(1).effective_massv(isg), m2 = cm::lead(2).effective_massv(isg);
    const std::string_view carrier = fortran_text::trim(cc::cbr_chargec);
    const double beta = physical_data::betav;
    for (std::size_t i = 0; i < energyv.size(); ++i) {
        if (energyv[i] < band_edge) continue;
        // Energies and chemical potentials are in eV; the factor q turns them into joules for the
        // density function.
        const double e = q * energyv[i];
        const double s1 = sg_densities::dens_subband1d(carrier, m1, 1.0, e, beta, q * mu1, 2.0, 0);
        const double s2 = sg_densities::dens_subband1d(carrier, m2, 1.0, e, beta, q * mu2, 2.0, 0);
        // Each lead's term enters by its size, so the sign a density carries for its carrier does
        // not matter; the order of the leads sets the direction of the current. The width array
        // counts from 1 and i from 0, hence i + 1.
        current +=
            (std::abs(s1) - std::abs(s2)) * transmissionv[i] * cm::energygrid_de_v(static_cast<int>(i) + 1);
    }
    // One factor q turns the energy widths from eV into joules, the other is the charge carried,
    // and division by Planck's constant completes the ballistic formula in A/m^2.
    current = current * q * (q / mod_physical_constants::planck_constant);
    out::write("(A,en18.8,A)", {" Applied voltage: ", mu1 - mu2, " [V]"});
}

void check_cutoffenergies(int isg) {
    const int leads = cc::num_leads;
    const bool line = one_dimensional();
    // Entry 0 is the device and entry l is lead l. In 1D the lead entries stay 0 and are neither
    // printed nor compared.
    std::vector<double> cutoff(static_cast<std::size_t>(leads) + 1, 0.0);
    const int nev = cc::eigenvectors_used(isg);
    cutoff[0] = nev > 0 ? cm::main_eigenvaluesm(nev, isg) : 0.0;
    if (!line)
        for (int l = 1; l <= leads; ++l) {
            const int n = cm::lead(l).modes(isg);
            if (n > 0) cutoff[static_cast<std::size_t>(l)] = cm::lead(l).mode_energym()(n, isg);
        }
    for (const char* text : {" ", " Checking cutoff energies for transmission T(E)...",
                             " Cutoff energies employed for device and lead eigenstates:", " ",
                             "      # of states used  <=  max # of states   ==>     cutoff energy"})
        out::write("(A)", {text});
    out::write("(A)", {" " + std::string(75, '-')});
    out::write("(A     ,I5,A,I8,A,EN22.12,A)", {" Device:    ", nev, "       <=   ", cm::devicegridpoints,
                                                "         ==> ", cutoff[0], " [eV]"});
    for (int l = 1; l <= leads; ++l) {
        const auto& lead = cm::lead(l);
        if (line)
            out::write("(A,I2,A,I5,A,I8)",
                       {" Lead", l, ":    ", lead.modes(isg), "       <=   ", lead.num_contact_points});
        else
            out::write("(A,I2,A,I5,A,I8,A,EN22.12,A)",
                       {" Lead", l, ":    ", lead.modes(isg), "       <=   ", lead.num_contact_points,
                        "         ==> ", cutoff[static_cast<std::size_t>(l)], " [eV]"});
    }
    const std::string_view carrier = fortran_text::trim(cc::cbr_chargec);
    const int last = line ? 0 : leads;
    for (int i = 0; i <= last; ++i) {
        const double c = cutoff[static_cast<std::size_t>(i)];
        if (carrier == "el") {
            // Electron states are used from the bottom up, so the energy range must end below the
            // last state used. With E-max 0.5 eV and a cut-off of 0.3 eV, the lines are printed
            // and the run goes on.
            if (cc::e_max > c) {
                out::write("(A,I2,A)", {" CutoffEnergyV(", i, " ):"});
                out::write("(A,EN16.6,A,EN16.6,A)",
                           {" E-max > cutoff energy: ", cc::e_max, " > ", c, " [eV]"});
            }
        } else if (carrier == "hl") {
            // Hole states are counted downwards in energy, so here the lower end of the range is
            // compared.
            if (c > cc::e_min) {
                out::write("(A,I2,A)", {" CutoffEnergyV(", i, " ):"});
                out::write("(A,EN16.6,A,EN16.6,A)",
                           {" E-min < cutoff energy: ", cc::e_min, " < ", c, " [eV]"});
            }
        } else {
            stop("Error Check_CutoffEnergies: CBR_chargeC ill-defined.");
        }
    }
    out::write("(A)", {" "});
    out::write("(A,I6)", {" dimension of CBR contact matrix (i.e. reduced matrix): DIM_MAT = ", cc::dim_mat});
    out::write("(A)", {" "});
}

void outputcbr(int flag, std::optional<int> step) {
    // Without an energy grid no CBR calculation ran in this step (a flow
    // scheme without the CBR step): there is nothing to write.
    if (!cc::calculatecbr_l || !cm::energygridv.allocated()) return;
    subroutines::writeenergygrid(cc::num_energy_gridpoints, cm::energygridv.flat(), "EnergyGrid",
                                 cc::cbr_directoryc, step);
    for (int isg = 1; isg <= cm::total_num_sg; ++isg) {
        output_transmission(cc::cbr_directoryc, isg, cc::num_leads, cc::num_energy_gridpoints,
                            cm::transmissionm, control_output::sweep_iv_out, step);
        if (cc::calculatecbr_dos_l) {
            outputldos(isg, flag != 0, step);
            outputcbrdensity(isg, flag != 0, step);
        }
    }
}

void cbr_routine(std::optional<int> step) {
    // The largest mode count is taken from equation 1 only; the modes of further equations do not
    // enter it.
    cm::maxval_num_modes = 0;
    for (int l = 1; l <= cc::num_leads; ++l)
        cm::maxval_num_modes = std::max(cm::maxval_num_modes, cm::lead(l).modes(1));
    const int n_energy = cc::num_energy_gridpoints;
    std::vector<int> positions(static_cast<std::size_t>(std::max(n_energy, 0)), 0);
    std::vector<double> dos(positions.size(), 0.0);
    for (int isg = 1; isg <= cm::total_num_sg; ++isg)
        equation_pass(isg, dos, positions);
    // The output comes before the sum because output_transmission is what stores each equation's
    // current.
    outputcbr(0, step);
    double sum = 0.0;
    for (int isg = 1; isg <= cm::total_num_sg; ++isg)
        sum += cm::ballisticcurrentv(isg);
    // The total takes the slot after the last equation, so the array needs total_num_sg + 1
    // entries.
    cm::ballisticcurrentv(cm::total_num_sg + 1) = sum;
}

} // namespace sq3::mod_cbr_routine

namespace sq3::mod_parallelcbr {

void parallelcbr(int isg) {
    namespace cc = control_cbr;
    namespace cm = cbr_mod;
    const int n = cc::num_energy_gridpoints;
    const int leads = cc::num_leads;
    // The step between progress lines grows with the grid: 1000 points give 100 lines, 10000 also
    // 100, and 20000 only 20.
    const int interval = n <= 1000 ? 10 : n <= 10000 ? 100 : 1000;
    const int threads = std::max(1, system_specific_module::numberofthreads);
    mod_parallel::call_omp_set_num_threads(threads);
    // The energies in contiguous blocks, one per thread. Each thread makes
    // the arrays of one point once for its block (thread t at index t + 1);
    // every point fills them anew and copies them into its own slot k of the
    // shared results, so no two threads write the same element.
    struct point_arrays {
        mod_cbr_core::core_work work;
        array2<double> transmission_ijm, localdosm;
        std::vector<double> dosv;
    };
    std::vector<point_arrays> arrays(static_cast<std::size_t>(threads));
    static_loop::run(
        n,
        [&](int t, int) {
            point_arrays& a = at1(arrays, t + 1);
            a.transmission_ijm.allocate({leads, leads});
            a.localdosm.allocate({cm::devicegridpoints, leads});
            a.dosv.assign(static_cast<std::size_t>(leads), 0.0);
        },
        [&](int k, int t) {
            point_arrays& a = at1(arrays, t + 1);
            // The percentage in two columns, 100 in three.
            if (k % interval == 0) {
                // The cast cuts off the decimals: k = 50 of 400 is 12.5 and prints as 12. Only k =
                // n reaches 100 and needs the wider format.
                const int percent = static_cast<int>(static_cast<double>(k) / n * 100.0);
                out::write(percent < 100 ? "(A,I7,A,I7,A,I2,A)" : "(A,I7,A,I7,A,I3,A)",
                           {" k = ", k, " of num-energy-steps + 1 = ", n, " (", percent, " %)"});
            }
            const double energy = cm::energygridv(k);
            const int id = mod_parallel::getthreadid();
            if (k == 1 && id == 0)
                out::write("(A,I5)", {" OMP_GET_NUM_THREADS = ", mod_parallel::getnumberthreads()});
            if (control_numeric::debugl)
                out::write("(A,I5,A,F12.3,A,I4,A)",
                           {" k = ", k, ": energy(k) = ", energy, " eV (thread ", id, ")"});
            // Only the first energy gets true for the third argument. The result arrays and the
            // work space belong to this thread's block, so no lock is needed around the call.
            mod_cbr_core::cbr_core(isg, energy, k == 1, a.transmission_ijm, &a.localdosm, a.dosv, a.work);
            for (int j = 1; j <= leads; ++j)
                for (int i = 1; i <= leads; ++i)
                    cm::transmissionm(isg, i, j, k) = a.transmission_ijm(i, j);
            for (int l = 1; l <= leads; ++l) {
                auto& lead = cm::lead(l);
                auto& ldos = lead.ldosm();
                // The two lead arrays order their indices differently: ldosm is (grid point,
                // energy, equation), dosm is (equation, energy).
                for (int g = 1; g <= cm::devicegridpoints; ++g)
                    ldos(g, k, isg) = a.localdosm(g, l);
                lead.dosm()(isg, k) = at1(a.dosv, l);
            }
        });
}

} // namespace sq3::mod_parallelcbr
