// The CBR transport of one potential: for every CBR equation the closed-device
// eigenvectors on the contact space, the cut-off table, the peak search in
// the lead DOS of the previous pass and the energy loop; then the output of
// the energy grid and the transmission files, and the ballistic current.
// Energies in eV, currents in A/m^2. Needs the arrays of allocate_cbr and the
// states of calc_cbr_states.
#pragma once

#include "CBR/cbr_data.hpp"
#include "numerical_library/farray.hpp"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::field_text {
class text_file;
}

namespace sq3::mod_cbr_routine {

// The whole CBR step; step is the sweep step counted from 0 (the nonlinear
// Poisson solver passes none).
void cbr_routine(std::optional<int> step = std::nullopt);

// Writes the energy grid and, per CBR equation, the transmission file and
// (1D, with the current-voltage output on) the ballistic current; with the
// DOS on also the LDOS and density files. Nothing unless CBR is switched on.
// flag: 0 from the CBR step, 1 from the per-step output.
void outputcbr(int flag, std::optional<int> step = std::nullopt);

// Vectors 1 .. num_eigenvectors_used(isg) of psih0: the projections of each
// eigenvector onto the modes of every lead, lead by lead.
void projecteigenvectors_to_reduced(int isg, std::vector<cbr_mod::reduced_eigenvector>& psih0);
void projecteigenvector_to_reduced(int isg, int iev, array1<double>& v);

// The name of the transmission file of CBR equation isg in the directory.
std::string transmission_file_name(std::string_view directory, int isg, std::optional<int> step);
// Creates the transmission file and writes its header; the caller closes it.
std::unique_ptr<field_text::text_file> output_transmission_open(std::string_view directory, int isg,
                                                                std::optional<int> step);
// One line: the energy and t(i, j) of every pair i < j (t is num_leads x num_leads).
void output_transmission_write(field_text::text_file& file, double energy, const array2<double>& t);
// The transmission file of CBR equation isg from transmission(isg, :, :, :)
// and, with sweep_iv_out in a 1D device, the ballistic current between leads
// 1 and 2 into ballisticcurrentv(isg).
void output_transmission(std::string_view directory, int isg, int num_leads, int num_energy,
                         const array4<double>& transmission, bool sweep_iv_out,
                         std::optional<int> step = std::nullopt);
// The ballistic current density (A/m^2) of the transmission curve between
// chemical potentials mu1 and mu2 above band_edge, with the widths of the
// module energy grid and the masses of leads 1 and 2.
void integratetransmission(int isg, std::span<const double> energyv, std::span<const double> transmissionv,
                           double mu1, double mu2, double band_edge, double& current);
// Lead pairs: n (n - 1) / 2, 0 below two leads.
int get_number_of_transmissions(int n);

// The table of states and modes used against those that exist with their
// cut-off energies, and a warning where the energy range passes a cut-off.
void check_cutoffenergies(int isg);

} // namespace sq3::mod_cbr_routine

namespace sq3::mod_parallelcbr {

// The energy loop of CBR equation isg: transmissionm(isg, :, :, k), the LDOS
// and the DOS of every lead at every energy point k. Each point writes only
// its own slots.
void parallelcbr(int isg);

} // namespace sq3::mod_parallelcbr
