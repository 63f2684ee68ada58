/*
 * Keeps the output selections of a run as plain namespace variables and can put all of them back
 * to their start values. Each start value stands twice, once in the definition and once in
 * reset(), so a new variable or a changed default needs both places; otherwise the state after a
 * reset differs from the state at program start. get_control_out calls reset() before it reads the
 * input file and then overwrites what the input gives. No value is checked here; that is left to
 * the code that assigns it.
 */
#include "output/control_output.hpp"

#include "common/run_state.hpp"

namespace sq3::control_output {

// The formats hold the stored spelling, with an underscore as in "AVS_ASCII". The input file's
// "AVS-ASCII" is translated by read_file_format before it gets here.
std::string output_format1d_c = "Origin";
std::string output_format2d_c = "AVS_ASCII";
std::string output_format3d_c = "AVS_ASCII";
// getresolution compares these texts letter by letter: "all" gives 1 and "average" gives 0, so a
// start value such as "All" would stop the run there.
std::string resolution1d = "all";
std::string resolution2d = "all";
std::string resolution3d = "all";

std::string debugdirectoryc;
std::string band_struc_directory_out;
std::string current_directory_out;
std::string density_directory_out;
std::string strain_directory_out;
// 0 until read_strain has taken a directory; the two are then set together, so the line belongs to
// the directory in use.
int strain_directory_line = 0;
std::string sg_directory_out;
std::string kp_directory_out;
std::string raw_directory_out;

std::optional<std::vector<int>> band_struc_cb_numbers_out;
std::optional<std::vector<int>> band_struc_vb_numbers_out;
bool potential_out = false;
bool outputbuiltinpotentiall = false;
bool electric_field_out = false;
std::optional<std::vector<double>> outputgridpositionv;
// True exactly when read_bandstructure has stored a position in outputgridpositionv, so the two
// must change together.
bool outputgridpositionl = false;
int outputgridpositionoctant = 1;

bool current_out = false;
bool recombination_out = false;
bool fermi_levels_out_l = false;
bool mobility_output = false;
bool sweep_iv_out = false;

bool electron_dens_out_l = false;
bool hole_dens_out_l = false;
bool charge_dens_out_l = false;
bool intrinsicdensityoutl = false;
bool ionizeddopantdensityoutl = false;
bool piezo_out_l = false;
bool pyro_out_l = false;
bool interface_dens_out_l = false;
bool ions_out = false;
bool electrons_int_out = false;
bool holes_int_out = false;
bool charge_dens_int_out = false;
bool dopants_int_outl = false;
bool ions_int_out = false;
bool subbanddensity_outl = false;
bool spinupspindownkpdensitiesl = false;
bool effectivedos_nc_nvl = false;

bool strain_out = false;
bool hydrostatic_strain_out = false;
// Starts off, yet a "$output-strain" entry that has a directory and leaves this specifier out
// turns it on, because read_strain passes true for that case.
bool strain_crystal_system = false;
bool strain_simulation_system = false;
bool displacementtensorcrystalsys = false;
bool displacementtensorsimsys = false;
bool displacements_out = false;
// Also off here but on for a strain entry with a directory that says nothing about it; only "no"
// keeps it off then.
bool elasticenergydensityout_l = false;
bool elasticenergydensityout_gj_l = false;

bool sg_structure_out = false;
bool effective_mass_tensor_outl = false;
bool sg_complex_wavefunctions_outl = false;
bool sg_wavefunctions_lengvec_outl = false;
bool sg_ev_onlyl = false;
double sg_scale_out = 1.0;
// get_control_out turns this on for a one-dimensional domain straight after reset(), so false
// lasts only in two and three dimensions.
bool shiftwavefunctionbyeigenvalue_sgl = false;
bool sg_inter_matrix_outl = false;
bool sg_intra_matrix_outl = false;
char sg_intra_matrix_outc = ' ';
bool sg_intra_lifetimel = false;
bool sg_stark_effect_out = false;
double sg_stark_voltage_offset = 0.0;
double sg_stark_lever_arm = 1.0;
std::optional<std::vector<int>> sg_resonance_states;
std::optional<std::vector<int>> sg_resonance_incidence;
std::optional<std::vector<int>> sg_cb_numbers_out;
int sg_cb_min_ev_out = 1;
int sg_cb_max_ev_out = 1;
std::optional<std::vector<int>> sg_vb_numbers_out;
int sg_vb_min_ev_out = 1;
int sg_vb_max_ev_out = 1;

bool kp_complex_wavefunctions_outl = false;
bool kp_spinors_outl = false;
bool kp_detailedoutputl = false;
double kp_scale_out = 1.0;
bool shiftwavefunctionbyeigenvalue_kpl = false;
bool kp_bulk_dispersion_outl = false;
bool kp_bulk_dispersion3d_outl = false;
bool bulk_dispersion2d_graphenel = false;
std::optional<std::vector<double>> kp_grid_positionv;
std::optional<std::vector<double>> kp_k_directionv;
int kp_num_points = 0;
bool shiftholestozerol = false;
bool kp_par_dispersion_outl = false;
std::string kp_par_dispersionc = "whole";
int kp_par_disp_ev_min = 0;
int kp_par_disp_ev_max = 0;
double kp_par_disp_range = 0.0;
int kp_par_disp_num_k = 0;
bool kp_dos_outl = false;
double dos_energyminimum = 0.0;
double dos_energymaximum = 2.5;
// With both ends counted as points, 1001 points from 0.0 to 2.5 lie 0.0025 apart.
int dos_points = 1001;

int kp_cb_min_ev_out = 1;
int kp_cb_max_ev_out = 1;
// The k_par windows start at index 0, while the ev and k_sl windows start at 1.
int kp_cb_min_k_par_out = 0;
int kp_cb_max_k_par_out = 0;
int kp_cb_min_k_sl_out = 1;
int kp_cb_max_k_sl_out = 1;
int kp_vb_min_ev_out = 1;
int kp_vb_max_ev_out = 1;
int kp_vb_min_k_par_out = 0;
int kp_vb_max_k_par_out = 0;
int kp_vb_min_k_sl_out = 1;
int kp_vb_max_k_sl_out = 1;
bool kp_inter_matrix_outl = false;
bool kp_intra_matrix_outl = false;
char kp_intra_matrix_outc = ' ';
bool kp_intra_lifetimel = false;
std::string opticalmatrixelementoutputc = "no";
std::string dipoletransitiontypec = "-----";
int initialbandmin = 1;
int initialbandmax = 2;
int finalbandmin = 1;
int finalbandmax = 2;

bool raw_pot_out = false;
bool raw_ferm_out = false;
bool raw_kp_out = false;
bool raw_strain_out = false;

// Assigns every variable defined above, so that no selection of an earlier input shows through
// when an entry is left out of the next one. A variable left out here would keep its old value
// without any message.
void reset() {
    output_format1d_c = "Origin";
    output_format2d_c = "AVS_ASCII";
    output_format3d_c = "AVS_ASCII";
    resolution1d = resolution2d = resolution3d = "all";

    // Blank is not the final state for all of these: get_control_out gives the debug and density
    // directories a value right after this call.
    debugdirectoryc.clear();
    band_struc_directory_out.clear();
    current_directory_out.clear();
    density_directory_out.clear();
    strain_directory_out.clear();
    strain_directory_line = 0;
    sg_directory_out.clear();
    kp_directory_out.clear();
    raw_directory_out.clear();

    // The member reset() of std::optional drops the list altogether; assigning an empty vector
    // would leave a list that is present but names no band.
    band_struc_cb_numbers_out.reset();
    band_struc_vb_numbers_out.reset();
    potential_out = outputbuiltinpotentiall = electric_field_out = false;
    outputgridpositionv.reset();
    outputgridpositionl = false;
    outputgridpositionoctant = 1;

    current_out = recombination_out = fermi_levels_out_l = mobility_output = sweep_iv_out = false;

    electron_dens_out_l = hole_dens_out_l = charge_dens_out_l = false;
    intrinsicdensityoutl = ionizeddopantdensityoutl = false;
    piezo_out_l = pyro_out_l = interface_dens_out_l = ions_out = false;
    electrons_int_out = holes_int_out = charge_dens_int_out = dopants_int_outl = ions_int_out = false;
    subbanddensity_outl = spinupspindownkpdensitiesl = effectivedos_nc_nvl = false;

    strain_out = hydrostatic_strain_out = strain_crystal_system = strain_simulation_system = false;
    displacementtensorcrystalsys = displacementtensorsimsys = displacements_out = false;
    elasticenergydensityout_l = elasticenergydensityout_gj_l = false;

    sg_structure_out = effective_mass_tensor_outl = false;
    sg_complex_wavefunctions_outl = sg_wavefunctions_lengvec_outl = sg_ev_onlyl = false;
    sg_scale_out = 1.0;
    shiftwavefunctionbyeigenvalue_sgl = false;
    sg_inter_matrix_outl = sg_intra_matrix_outl = false;
    sg_intra_matrix_outc = ' ';
    sg_intra_lifetimel = sg_stark_effect_out = false;
    sg_stark_voltage_offset = 0.0;
    sg_stark_lever_arm = 1.0;
    sg_resonance_states.reset();
    sg_resonance_incidence.reset();
    sg_cb_numbers_out.reset();
    sg_vb_numbers_out.reset();
    sg_cb_min_ev_out = sg_cb_max_ev_out = sg_vb_min_ev_out = sg_vb_max_ev_out = 1;

    kp_complex_wavefunctions_outl = kp_spinors_outl = kp_detailedoutputl = false;
    kp_scale_out = 1.0;
    shiftwavefunctionbyeigenvalue_kpl = false;
    kp_bulk_dispersion_outl = kp_bulk_dispersion3d_outl = bulk_dispersion2d_graphenel = false;
    kp_grid_positionv.reset();
    kp_k_directionv.reset();
    kp_num_points = 0;
    shiftholestozerol = kp_par_dispersion_outl = false;
    kp_par_dispersionc = "whole";
    // The three integers share a chain; the range is a double and is set on its own.
    kp_par_disp_ev_min = kp_par_disp_ev_max = kp_par_disp_num_k = 0;
    kp_par_disp_range = 0.0;
    kp_dos_outl = false;
    dos_energyminimum = 0.0;
    dos_energymaximum = 2.5;
    dos_points = 1001;

    kp_cb_min_ev_out = kp_cb_max_ev_out = kp_vb_min_ev_out = kp_vb_max_ev_out = 1;
    // Kept apart from the lines before and after it because these windows go back to 0 and not to
    // 1.
    kp_cb_min_k_par_out = kp_cb_max_k_par_out = kp_vb_min_k_par_out = kp_vb_max_k_par_out = 0;
    kp_cb_min_k_sl_out = kp_cb_max_k_sl_out = kp_vb_min_k_sl_out = kp_vb_max_k_sl_out = 1;
    kp_inter_matrix_outl = kp_intra_matrix_outl = kp_intra_lifetimel = false;
    kp_intra_matrix_outc = ' ';
    opticalmatrixelementoutputc = "no";
    dipoletransitiontypec = "-----";
    initialbandmin = finalbandmin = 1;
    initialbandmax = finalbandmax = 2;

    raw_pot_out = raw_ferm_out = raw_kp_out = raw_strain_out = false;
}

// Hands reset to run_state while the program's static objects are built. It stands below the
// variables because objects of one source file are initialised in order of definition, so the
// strings and lists that reset() touches exist before the registrar does.
const run_state::registrar registered{reset};

} // namespace sq3::control_output
