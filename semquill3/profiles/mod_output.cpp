// The output of one sweep step.
#include "profiles/mod_output.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/cbr_routine.hpp"
#include "DFT/xc_functionals.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/superlattice.hpp"
#include "densities/densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "in_out_unformatted/save_data.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "numerical_library/timetest.hpp"
#include "output/control_output.hpp"
#include "output/get_control_output.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"
#include "poisson_block/poisson_control.hpp"
#include "profiles/band_edges.hpp"
#include "profiles/coulomb_matrix_element.hpp"
#include "profiles/current_output.hpp"
#include "profiles/densities_of_states.hpp"
#include "profiles/density_output.hpp"
#include "profiles/electric_field.hpp"
#include "profiles/exciton_pair.hpp"
#include "profiles/fermi_levels.hpp"
#include "profiles/grid_point_properties.hpp"
#include "profiles/interband_matrix_elements.hpp"
#include "profiles/interface_density_output.hpp"
#include "profiles/intraband_matrix_elements.hpp"
#include "profiles/kp_dispersion.hpp"
#include "profiles/kp_state_output.hpp"
#include "profiles/mobility_output.hpp"
#include "profiles/optical_matrix_elements.hpp"
#include "profiles/out_bulk_dispersion.hpp"
#include "profiles/out_routines1d.hpp"
#include "profiles/prepare_for_output.hpp"
#include "profiles/recombination_output.hpp"
#include "profiles/resonance_1d.hpp"
#include "profiles/sg_state_output.hpp"
#include "profiles/superlattice_dispersion.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sq3::mod_output {

namespace co = control_output;
namespace cn = control_numeric;

// Joins stem, dimension text and sweep suffix in that order. The suffix comes last so that the
// outputs of different steps get different names; callers add the directory and the extension
// themselves.
std::string step_base_name(std::string_view stem, std::optional<int> sweep_index) {
    return std::string(stem) + std::string(grid_sources::dimensionc()) + profiles::index_suffix(sweep_index);
}

namespace {

// One potential-like profile: a column file without header (and its plot
// definition) in 1D, a field otherwise.
void write_profile(const std::vector<double>& v, const std::string& base, std::string_view title,
                   std::string_view y_label, const std::string& directory, bool resolution) {
    // The plot definition and the column file are built from the same base, so the two stay
    // matched. The title and the axis label are used in this branch only. The directory is trimmed
    // before the name is appended, so it must end in its separator.
    if (grid_sources::dim() == 1) {
        write_data1d::generate_plt_file(directory, base, title, "position[nm]", y_label);
        write_data1d::output_lengvec(v, std::string(fortran_text::trim(directory)) + base + ".dat");
    } else {
        out_avs::write_vector_avs(v, resolution, base, base, directory);
    }
}

// Copies a 1-based array into a 0-based vector that has exactly lengvecv entries, whatever the
// state of the source. An unallocated array gives zeros, a shorter one is filled up with zeros and
// a longer one is cut: with lengvecv = 5 and 3 stored values, entries 0 to 2 are copied and
// entries 3 and 4 stay 0. Writers can therefore rely on the length.
std::vector<double> copy_of(const array1<double>& a) {
    const int n = gitter::lengvecv;
    std::vector<double> v(static_cast<std::size_t>(n), 0.0);
    if (a.allocated())
        for (int i = 1; i <= n && i <= static_cast<int>(a.size()); ++i)
            v[static_cast<std::size_t>(i - 1)] = a(i);
    return v;
}

// Writes the potentials in the band structure directory, each through write_profile, so the
// dimension decides the file type. The built-in potentials and the exchange-correlation terms
// depend on their switches; the electrostatic potential is written on every call.
void potentials_out(std::optional<int> index, bool resolution) {
    // Runs before pot_xc_exv and pot_xc_cov are copied below; keep this order, or the copies would
    // be taken ahead of this call.
    mod_dft_correlation_potentials::determine_xc_potentialenergy();
    const std::string& dir = co::band_struc_directory_out;
    if (co::outputbuiltinpotentiall) {
        write_profile(copy_of(potentials::builtinpotential_clv),
                      step_base_name("potential_built_in_cl", index),
                      "Electrostatic potential (built-in, classical)", "voltage[V]", dir, resolution);
        write_profile(copy_of(potentials::builtinpotentialv), step_base_name("potential_built_in", index),
                      "Electrostatic potential (built-in)", "voltage[V]", dir, resolution);
    }
    write_profile(copy_of(potentials::phiv), step_base_name("potential", index), "Electrostatic potential",
                  "voltage[V]", dir, resolution);
    if (cn::xc_exchangel || cn::xc_correlationl) {
        // A term whose switch is off counts as zero.
        const auto ex = cn::xc_exchangel ? copy_of(potentials::pot_xc_exv) : std::vector<double>(0);
        // This variable has the same name as the namespace alias co. A name in front of :: is not
        // looked up among variables, so co::something would still mean the namespace in this
        // block.
        const auto co = cn::xc_correlationl ? copy_of(potentials::pot_xc_cov) : std::vector<double>(0);
        // The sum is written as soon as one of the two terms is on. An empty vector marks a term
        // that is off; a term that is on has lengvecv entries from copy_of, so the index a is
        // valid for it.
        std::vector<double> sum(static_cast<std::size_t>(gitter::lengvecv), 0.0);
        for (std::size_t a = 0; a < sum.size(); ++a)
            sum[a] = (ex.empty() ? 0.0 : ex[a]) + (co.empty() ? 0.0 : co[a]);
        write_profile(sum, step_base_name("XC_potential_energy", index),
                      "exchange-correlation potential energy", "energy[eV]", dir, resolution);
        if (cn::xc_exchangel)
            write_profile(ex, step_base_name("XC_exchange_potential_energy", index),
                          "exchange potential energy", "energy[eV]", dir, resolution);
        if (cn::xc_correlationl)
            write_profile(co, step_base_name("XC_correlation_potential_energy", index),
                          "correlation potential energy", "energy[eV]", dir, resolution);
    }
    if (system_specific_module::debuglevel > 5) {
        // The span takes its length from total and not from phiv, so phiv must hold at least
        // lengvecv values here; copy_of's filling with zeros does not apply.
        std::vector<double> total(static_cast<std::size_t>(gitter::lengvecv));
        densities::gettotalchargedensity(std::span<const double>(potentials::phiv.data(), total.size()),
                                         total);
        // Dividing by the size of the electron charge turns charge into a number density, and n3d0
        // scales it to the unit in the axis label. The absolute value is used so that the sign of
        // the net charge survives in the output.
        const double f = std::abs(mod_physical_constants::electron_charge) * mod_input_scaling::n3d0;
        for (double& x : total)
            x /= f;
        write_profile(total, step_base_name("total_ChargeDensity", index), "total charge density",
                      "TotalDens[10^18/cm3]", co::density_directory_out, resolution);
    }
}

// Converts two stored densities to cm^-3 and writes them: both as columns in 1D, but only the
// second, SQRT(np), as a field in 2D and 3D.
void intrinsic_density_out(std::optional<int> index, bool resolution) {
    const int n = gitter::lengvecv;
    // Division by the charge gives a number per m^3, and the 1e6 takes that to cm^-3. With a
    // charge of 1.602e-19 C, a stored 1.602e-3 C/m^3 becomes 1e10 cm^-3.
    const double f = std::abs(mod_physical_constants::electron_charge) * 1e6;
    matrix<double> t(2, n);
    const auto a = copy_of(physical_data::intrinsicdensityv), b = copy_of(physical_data::dens_intrinsicv);
    for (int i = 1; i <= n; ++i) {
        t(1, i) = a[static_cast<std::size_t>(i - 1)] / f;
        t(2, i) = b[static_cast<std::size_t>(i - 1)] / f;
    }
    const std::string base = step_base_name("intrinsic_density", index);
    if (grid_sources::dim() == 1) {
        // Three headings stand over a table of two rows, because the position column is not part
        // of t. Each heading is padded to 25 characters.
        std::vector<std::string> header = {"position[nm]", "ni(bulk)[cm^-3]", "SQRT(np)[cm^-3]"};
        for (auto& h : header)
            h.resize(25, ' ');
        write_data1d::write_vectors(
            std::string(fortran_text::trim(co::density_directory_out)) + base + ".dat", t.view(), header);
    } else {
        // Row 2 is copied out because the field writer takes a plain vector of one value per grid
        // point.
        std::vector<double> row(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i)
            row[static_cast<std::size_t>(i - 1)] = t(2, i);
        out_avs::write_vector_avs(row, resolution, base, base, co::density_directory_out);
    }
}

// The k.p eigenvalues and eigenfunctions of a carrier with its output
// settings; all_first writes state, k-parallel point and K vector 1 only.
void kp_states_out(std::string_view charge, bool resolution, std::optional<int> index,
                   bool all_first = false) {
    // Any word other than "el" selects the valence band settings. The braces below fill the range
    // structure by position, so their order must follow its fields: state, k-parallel and K
    // vector, minimum before maximum. With all_first the structure keeps its defaults, which are
    // all 1.
    const bool el = charge == "el";
    out_routines::kp_output_ranges r;
    if (!all_first)
        r = el ? out_routines::kp_output_ranges{co::kp_cb_min_ev_out,    co::kp_cb_max_ev_out,
                                                co::kp_cb_min_k_par_out, co::kp_cb_max_k_par_out,
                                                co::kp_cb_min_k_sl_out,  co::kp_cb_max_k_sl_out}
               : out_routines::kp_output_ranges{co::kp_vb_min_ev_out,    co::kp_vb_max_ev_out,
                                                co::kp_vb_min_k_par_out, co::kp_vb_max_k_par_out,
                                                co::kp_vb_min_k_sl_out,  co::kp_vb_max_k_sl_out};
    out_routines::ev_and_ef_out_kp(charge, r, co::kp_directory_out, co::kp_scale_out,
                                   co::shiftwavefunctionbyeigenvalue_kpl, resolution, index);
}

// The quantum results in their order: the single-band states of every
// listed band with their matrix elements, Coulomb and exciton output, then
// the k.p dispersion, densities of states, states and matrix elements, the
// optical matrix elements, the transport states and the values at a grid
// position. A request that this build cannot serve stops the run there.
void quantum_output(std::optional<int> index, bool resolution) {
    // Starts the CPU time measurement that get_cpu_time closes at the end of this function; the
    // message after it refers to that whole span.
    test_time::initialize_cpu_time();
    out::line(" Writing out quantum mechanics... (single-band)");
    const bool one_d = grid_sources::dim() == 1, three_d = grid_sources::dim() == 3;
    if (one_d) {
        // The Stark output needs a sweep step and is left out without one, whereas the resonance
        // output below takes the optional step as it is.
        if (index && co::sg_stark_effect_out)
            out_routines1d::stark_effect_out(co::sg_directory_out, co::sg_stark_voltage_offset,
                                             co::sg_stark_lever_arm, *index);
        if (co::sg_resonance_states)
            for (int set : *co::sg_resonance_states)
                mod_resonance_out_1d::get_resonance_1d(co::sg_stark_voltage_offset, co::sg_stark_lever_arm,
                                                       set, co::sg_directory_out, index);
    }
    // The list of conduction bands is optional, and the 1D interband call sits inside this test,
    // so without the list neither the states nor those matrix elements are written. That call runs
    // once, ahead of the band loop, and gets step 0 when there is no sweep.
    if (co::sg_cb_numbers_out) {
        if (co::sg_inter_matrix_outl && one_d)
            out_routines1d::matrixelementsout1d(co::sg_directory_out, co::sg_stark_voltage_offset,
                                                co::sg_stark_lever_arm, index.value_or(0), 'o');
        for (int band : *co::sg_cb_numbers_out) {
            out_routines::ev_and_ef_out_sg("el", band, co::sg_cb_min_ev_out, co::sg_cb_max_ev_out,
                                           co::sg_directory_out, co::sg_scale_out, index);
            if (co::sg_intra_matrix_outl)
                out_routines3d::intramatrixelementsout("el", co::sg_directory_out, band, co::sg_cb_min_ev_out,
                                                       co::sg_cb_max_ev_out, "sg", co::sg_intra_matrix_outc,
                                                       co::sg_intra_lifetimel, index);
        }
    }
    // Exciton states are written under the step + 100, or 1 without a step.
    const int exciton_index = index ? *index + 100 : 1;
    // Called once per output step, outside the valence band loop and ahead of it, so that it is
    // not repeated for each band.
    out_routines3d::exciton_pair::begin_output_step();
    if (co::sg_vb_numbers_out)
        for (std::size_t position = 1; position <= co::sg_vb_numbers_out->size(); ++position) {
            // The loop counts positions from 1 because the Coulomb routine is given the place in
            // the list, while the state writers need the band number stored there. For a list of
            // 2, 3 the second pass has position 2 and band 3.
            const int band = at1(*co::sg_vb_numbers_out, position);
            out_routines::ev_and_ef_out_sg("hl", band, co::sg_vb_min_ev_out, co::sg_vb_max_ev_out,
                                           co::sg_directory_out, co::sg_scale_out, index);
            if (co::sg_intra_matrix_outl)
                out_routines3d::intramatrixelementsout("hl", co::sg_directory_out, band, co::sg_vb_min_ev_out,
                                                       co::sg_vb_max_ev_out, "sg", co::sg_intra_matrix_outc,
                                                       co::sg_intra_lifetimel, index);
            // Pairs this valence band with each listed conduction band, so two conduction and
            // three valence bands give six calls over the whole loop.
            if (co::sg_inter_matrix_outl && co::sg_cb_numbers_out)
                for (int cb : *co::sg_cb_numbers_out)
                    out_routines3d::intermatrixelementsout(
                        co::sg_directory_out, cb, band, co::sg_cb_min_ev_out, co::sg_cb_max_ev_out,
                        co::sg_vb_min_ev_out, co::sg_vb_max_ev_out, index, "o");
            // The Coulomb matrix elements are calculated in 3D only and come first. The exciton
            // states need both switches but no particular dimension: state 1 of conduction band 1
            // and state 1 of the present valence band. Their shifted number keeps them apart from
            // the ordinary states, for instance 103 for step 3.
            if (cn::coulombmatrixelementl) {
                if (three_d)
                    out_routines3d::coulomb_matrix_element(
                        co::sg_directory_out, index.value_or(-1), co::sg_stark_lever_arm,
                        co::sg_stark_voltage_offset, static_cast<int>(position), cn::calculateexcitonl);
                if (cn::calculateexcitonl) {
                    out_routines::ev_and_ef_out_sg("el", 1, 1, 1, co::sg_directory_out, co::sg_scale_out,
                                                   exciton_index);
                    out_routines::ev_and_ef_out_sg("hl", band, 1, 1, co::sg_directory_out, co::sg_scale_out,
                                                   exciton_index);
                }
            }
        }
    // Stands outside both band list tests, so it is called even when neither list was given.
    out_routines::superlattice_dispersion(co::sg_directory_out, co::sg_cb_min_ev_out, co::sg_cb_max_ev_out,
                                          co::sg_vb_min_ev_out, co::sg_vb_max_ev_out, index);

    out::line(" Writing out quantum mechanics... (k.p)");
    if (co::kp_par_dispersion_outl)
        out_routines::kp_dispersion(co::kp_directory_out, co::kp_par_disp_ev_min, co::kp_par_disp_ev_max,
                                    co::kp_par_disp_range, co::kp_par_disp_num_k, index);
    if (co::kp_dos_outl) out_routines::outputdos(co::kp_directory_out, index);
    kp_states_out("el", resolution, index);
    if (co::kp_intra_matrix_outl)
        out_routines3d::intramatrixelementsout("el", co::kp_directory_out, 1, co::kp_cb_min_ev_out,
                                               co::kp_cb_max_ev_out, "kp", co::kp_intra_matrix_outc,
                                               co::kp_intra_lifetimel, index);
    kp_states_out("hl", resolution, index);
    // The electron range is the smallest one that covers both the single-band and the k.p
    // settings: 1 to 4 and 2 to 6 give 1 to 6. The hole range comes from the k.p settings alone.
    if (co::kp_inter_matrix_outl)
        out_routines3d::intermatrixelementsout(co::kp_directory_out, 1, 1,
                                               std::min(co::sg_cb_min_ev_out, co::kp_cb_min_ev_out),
                                               std::max(co::sg_cb_max_ev_out, co::kp_cb_max_ev_out),
                                               co::kp_vb_min_ev_out, co::kp_vb_max_ev_out, index, "o");
    if (co::kp_intra_matrix_outl)
        out_routines3d::intramatrixelementsout("hl", co::kp_directory_out, 1, co::kp_vb_min_ev_out,
                                               co::kp_vb_max_ev_out, "kp", co::kp_intra_matrix_outc,
                                               co::kp_intra_lifetimel, index);
    // Skipped during a sweep; the call takes no step, so its output could not be told apart by
    // step number.
    if (!index)
        out_routines::output_opticalmatrixelements(co::kp_directory_out, co::initialbandmin,
                                                   co::initialbandmax, co::finalbandmin, co::finalbandmax,
                                                   co::dipoletransitiontypec);
    // Writes the hole k.p states once more, limited to the first state, under the same shifted
    // number as the single-band exciton states. Unlike those, it is restricted to 3D.
    if (cn::coulombmatrixelementl && cn::calculateexcitonl && three_d)
        kp_states_out("hl", resolution, index ? *index + 100 : 1, true);
    mod_cbr_routine::outputcbr(1, index);
    // The switch alone is not enough: the position is optional and is dereferenced in the call.
    if (co::outputgridpositionl && co::outputgridpositionv)
        out_routines3d::output_properties_at_position(*co::outputgridpositionv, co::outputgridpositionoctant,
                                                      directoryfileexist::getglobaldirectoryname(""), index);
    test_time::get_cpu_time();
    out::line("    (==> This is the CPU    time for the whole quantum output.)");
}

} // namespace

// Runs one complete output step: raw data, band edges, potentials, currents, densities, bulk
// dispersion and finally the quantum results. The optional step number is handed on to the
// writers, which use it to name their files; without it the names carry no step. The routine
// changes the potentials for the output and puts them back at the end, so a new writer that needs
// the prepared values belongs between those two calls.
void output(std::optional<int> sweep_index) {
    test_time::initialize_system_time();
    const std::string dim(grid_sources::dimensionc());
    int resolution_flag = 0;
    get_control_output::getresolution(dim, resolution_flag);
    const bool resolution = resolution_flag != 0;
    const bool classical = poisson_control::classl;

    // The raw files are saved ahead of prepare_for_output, so they hold the potentials as the
    // calculation left them.
    if (co::raw_pot_out || co::raw_ferm_out)
        save_data_unformatted::save_potentials(co::raw_directory_out, co::raw_pot_out, co::raw_ferm_out,
                                               sweep_index);
    if (!classical && co::raw_kp_out) {
        save_data_unformatted::save_kp(co::raw_directory_out, sweep_index);
        if (grid_sources::dim() == 3)
            save_data_unformatted::save_raw_kp_states(co::raw_directory_out, sweep_index);
    }

    // Paired with restore_potentials at the end. An early return added between the two would leave
    // the prepared potentials in place for the next step.
    mod_prepare_for_output::prepare_for_output();
    profiles::outputbandedgesfermilevels(co::band_struc_directory_out, co::current_directory_out,
                                         sweep_index);
    if (co::potential_out) potentials_out(sweep_index, resolution);
    if (co::electric_field_out)
        profiles::electric_field_output(co::band_struc_directory_out,
                                        step_base_name("electric_field", sweep_index));
    if (co::current_out) out_routines2d::current_output(co::current_directory_out, sweep_index);
    if (co::recombination_out) out_routines1d::recombination_output(co::current_directory_out, sweep_index);
    // Needs an active current cluster as well as the switch; mobility_out makes its own check for
    // an empty cluster list.
    if (co::mobility_output && mod_current_cluster_grid_points::any_active_current_cluster())
        outputroutines::mobility_out(co::current_directory_out, sweep_index);

    out::line(" Writing out densities...");
    const std::string& ddir = co::density_directory_out;
    if (co::ionizeddopantdensityoutl) out_routines::density_output("dp", ddir, sweep_index);
    if (co::electron_dens_out_l) out_routines::density_output("el", ddir, sweep_index);
    if (co::hole_dens_out_l) out_routines::density_output("hl", ddir, sweep_index);
    if (co::charge_dens_out_l) out_routines::density_output("sp", ddir, sweep_index);
    if (cn::fullbanddensityl) out_routines::density_output("fb", ddir, sweep_index);
    if (co::ions_out) out_routines::density_output("io", ddir, sweep_index);
    // The interface density has its own writer in 1D; in 2D and 3D it goes through the general
    // density routine under its own key.
    if (co::interface_dens_out_l) {
        if (grid_sources::dim() == 1)
            out_routines1d::interface_density_output(ddir, sweep_index);
        else
            out_routines::density_output("if", ddir, sweep_index);
    }
    if (co::intrinsicdensityoutl) intrinsic_density_out(sweep_index, resolution);
    out::line(" Writing out densities...done");

    // One call serves both dispersion outputs, so the input is checked when either is requested.
    // With both switches off, a missing position or direction does no harm.
    if (co::kp_bulk_dispersion_outl || co::kp_bulk_dispersion3d_outl) {
        // The reader takes both lists as given; the dispersion needs a
        // position and three components of the direction.
        if (!co::kp_grid_positionv)
            stop("Error out_bulk_dispersion: 'grid-position' of $output-kp-data is missing.");
        // The test for presence must come first, because the size is read through the optional.
        // Exactly three values are required, since d[0] to d[2] are read below.
        if (!co::kp_k_directionv || co::kp_k_directionv->size() != 3)
            stop("Error out_bulk_dispersion: 'k-direction' of $output-kp-data needs three values.");
        const std::vector<double>& d = *co::kp_k_directionv;
        out::write("(A,F12.3,F12.3,F12.3,A)",
                   {" Calculating bulk k.p dispersion along direction: ", d[0], d[1], d[2]});
        mod_out_bulk_dispersion::out_bulk_dispersion(
            *co::kp_grid_positionv, d[0], d[1], d[2], co::kp_num_points, co::kp_directory_out,
            co::shiftholestozerol, co::kp_bulk_dispersion_outl, co::kp_bulk_dispersion3d_outl);
    }
    // A purely classical run ends its output here, apart from restoring the potentials and
    // reporting the time.
    if (!classical) quantum_output(sweep_index, resolution);

    mod_prepare_for_output::restore_potentials();
    test_time::get_system_time();
    out::line("    (==> This is the SYSTEM time for the whole output.)");
}

// Writes only the single-band states of the listed bands, through the postprocessing writer and
// always under a step number. A band list that was not given is skipped. Unlike output, it neither
// prepares nor restores the potentials.
void outputpostprocessing(int sweep_index) {
    if (co::sg_cb_numbers_out)
        for (int band : *co::sg_cb_numbers_out)
            out_routines::ev_and_ef_out_pp("el", band, co::sg_cb_min_ev_out, co::sg_cb_max_ev_out,
                                           co::sg_directory_out, co::sg_scale_out, sweep_index);
    if (co::sg_vb_numbers_out)
        for (int band : *co::sg_vb_numbers_out)
            out_routines::ev_and_ef_out_pp("hl", band, co::sg_vb_min_ev_out, co::sg_vb_max_ev_out,
                                           co::sg_directory_out, co::sg_scale_out, sweep_index);
}

} // namespace sq3::mod_output
