// What a run writes, in which file format and resolution, and into which
// directories: the output selections of the "$output-..." blocks of the
// input file. get_control_out fills the module once at input time; the
// writers only read it. Directories are the output directory followed by the
// block's "destination-directory" and end in a separator, so that a writer may
// append its file name directly.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sq3::control_output {

// File formats and resolutions per dimension.
extern std::string
    output_format1d_c; // "Origin", "ASCII", "AVS_ASCII", "AVS_binary_single", "AVS_binary_double"
extern std::string output_format2d_c; // "AVS_ASCII", "AVS_binary_single", "AVS_binary_double"
extern std::string output_format3d_c;
extern std::string resolution1d; // "all" or "average"
extern std::string resolution2d;
extern std::string resolution3d;

// Directories.
extern std::string debugdirectoryc;
extern std::string band_struc_directory_out;
extern std::string current_directory_out;
extern std::string density_directory_out;
extern std::string strain_directory_out;
// Input line of the strain output's "destination-directory", for messages.
extern int strain_directory_line;
extern std::string sg_directory_out;
extern std::string kp_directory_out;
extern std::string raw_directory_out;

// "$output-bandstructure". An absent band list differs from an empty one.
extern std::optional<std::vector<int>> band_struc_cb_numbers_out;
extern std::optional<std::vector<int>> band_struc_vb_numbers_out;
extern bool potential_out;
extern bool outputbuiltinpotentiall;
extern bool electric_field_out;
extern std::optional<std::vector<double>> outputgridpositionv;
extern bool outputgridpositionl;
extern int outputgridpositionoctant; // 1 to 8

// "$output-current-data".
extern bool current_out;
extern bool recombination_out;
extern bool fermi_levels_out_l;
extern bool mobility_output;
extern bool sweep_iv_out;

// "$output-densities".
extern bool electron_dens_out_l;
extern bool hole_dens_out_l;
extern bool charge_dens_out_l;
extern bool intrinsicdensityoutl;
extern bool ionizeddopantdensityoutl;
extern bool piezo_out_l;
extern bool pyro_out_l;
extern bool interface_dens_out_l;
extern bool ions_out;
extern bool electrons_int_out;
extern bool holes_int_out;
extern bool charge_dens_int_out;
extern bool dopants_int_outl;
extern bool ions_int_out;
extern bool subbanddensity_outl;
extern bool spinupspindownkpdensitiesl;
extern bool effectivedos_nc_nvl;

// "$output-strain".
extern bool strain_out;
extern bool hydrostatic_strain_out;
extern bool strain_crystal_system;
extern bool strain_simulation_system;
extern bool displacementtensorcrystalsys;
extern bool displacementtensorsimsys;
extern bool displacements_out;
extern bool elasticenergydensityout_l;
extern bool elasticenergydensityout_gj_l; // in GJ/m^3 instead of eV/nm^3

// "$output-1-band-schroedinger".
extern bool sg_structure_out;
extern bool effective_mass_tensor_outl;
extern bool sg_complex_wavefunctions_outl;
extern bool sg_wavefunctions_lengvec_outl;
extern bool sg_ev_onlyl;
extern double sg_scale_out;
extern bool shiftwavefunctionbyeigenvalue_sgl;
extern bool sg_inter_matrix_outl;
extern bool sg_intra_matrix_outl;
extern char sg_intra_matrix_outc; // 'a', 'p', 'z' or 'o'; ' ' until an entry was read
extern bool sg_intra_lifetimel;
extern bool sg_stark_effect_out;
extern double sg_stark_voltage_offset;
extern double sg_stark_lever_arm;
extern std::optional<std::vector<int>> sg_resonance_states;
extern std::optional<std::vector<int>> sg_resonance_incidence; // 0 from the left, 1 from the right
extern std::optional<std::vector<int>> sg_cb_numbers_out;
extern int sg_cb_min_ev_out;
extern int sg_cb_max_ev_out;
extern std::optional<std::vector<int>> sg_vb_numbers_out;
extern int sg_vb_min_ev_out;
extern int sg_vb_max_ev_out;

// "$output-kp-data": states, dispersions and density of states.
extern bool kp_complex_wavefunctions_outl;
extern bool kp_spinors_outl;
extern bool kp_detailedoutputl;
extern double kp_scale_out;
extern bool shiftwavefunctionbyeigenvalue_kpl;
extern bool kp_bulk_dispersion_outl;
extern bool kp_bulk_dispersion3d_outl;
extern bool bulk_dispersion2d_graphenel;
extern std::optional<std::vector<double>> kp_grid_positionv; // nm
extern std::optional<std::vector<double>> kp_k_directionv;
extern int kp_num_points;
extern bool shiftholestozerol;
extern bool kp_par_dispersion_outl;
extern std::string kp_par_dispersionc; // "whole", "01-00", "01-11" or "01-10"
extern int kp_par_disp_ev_min;
extern int kp_par_disp_ev_max;
extern double kp_par_disp_range;
extern int kp_par_disp_num_k;
extern bool kp_dos_outl;
extern double dos_energyminimum; // eV
extern double dos_energymaximum; // eV
extern int dos_points;

// "$output-kp-data": index windows, matrix elements and optical transitions.
extern int kp_cb_min_ev_out;
extern int kp_cb_max_ev_out;
extern int kp_cb_min_k_par_out;
extern int kp_cb_max_k_par_out;
extern int kp_cb_min_k_sl_out;
extern int kp_cb_max_k_sl_out;
extern int kp_vb_min_ev_out;
extern int kp_vb_max_ev_out;
extern int kp_vb_min_k_par_out;
extern int kp_vb_max_k_par_out;
extern int kp_vb_min_k_sl_out;
extern int kp_vb_max_k_sl_out;
extern bool kp_inter_matrix_outl;
extern bool kp_intra_matrix_outl;
extern char kp_intra_matrix_outc; // 'a', 'p', 'z' or 'o'; ' ' until an entry was read
extern bool kp_intra_lifetimel;
extern std::string opticalmatrixelementoutputc; // "no", "yes" or "complex"
extern std::string dipoletransitiontypec;       // "el-el", "el-hl", "hl-el", "hl-hl"; "-----" when not given
extern int initialbandmin;
extern int initialbandmax;
extern int finalbandmin;
extern int finalbandmax;

// "$output-raw-data".
extern bool raw_pot_out;
extern bool raw_ferm_out;
extern bool raw_kp_out;
extern bool raw_strain_out;

// Puts every value back to its start value. The directories are blank then;
// get_control_out sets those that do not start blank.
void reset();

} // namespace sq3::control_output
