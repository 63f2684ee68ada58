// The k-parallel dispersion E_n(k) of the k.p states of every quantum
// cluster of a 1D or 2D run, written at an output step.
//
// 1D runs (a k-parallel plane): per cluster, carrier and superlattice K
// vector the path files
//   D kpar1D _disp_00_10_    C _ M kp [_qc Q] _ev_min F _ev_max L K S .dat
//   D kpar1D _disp_01_00_11_ ...   (not for the selector "01-00")
//   D kpar1D _disp_01_00_10_ ...
// list one row per path point: the abscissa |k| (1/Angstrom; negative on
// the [01] branch) and the energies (eV) of states F .. L. With detailed
// output each state also gets its own point lists, and the selector "whole"
// adds fields of the energy and the k-resolved densities over the whole k
// grid (and, with raw output, the energies as a record file).
// 2D runs (one k-parallel axis): "kpar2D_disp_00_10_..." with one row per
// k-parallel point, and per state "kpar2D_disp" C M "kp_ev" n K S ".dat".
// D: the directory; C: the carrier; M: the model; Q: the cluster, only when
// more than one cluster of the same carrier, model and state range writes;
// K: the superlattice suffix; S: "_ind" and the step.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace sq3::out_routines {

// One path through the zone centre: abscissa (1/Angstrom) and energy (eV)
// of each point.
struct kpar_path {
    std::vector<double> abscissa, energy;
};

// The three paths of a k-parallel plane: [01] branch then the diagonal,
// [01] branch then the axis, the axis alone.
struct kpar_paths {
    kpar_path p01_00_11, p01_00_10, p00_10;
};

// State n of cluster iqc, carrier c, K vector s, boundary variant v sorted
// onto the paths (empty when the cluster has no such state); writes the
// detailed files and the whole-plane output.
kpar_paths write_kp_disp_kpar1d(int iqc, std::string_view c, int n, int s, int v, std::string_view directory,
                                bool first_ev, std::optional<int> step = std::nullopt);

// State n of a 2D run: its file of k values and energies, returned in k and
// e (left empty when the cluster has no such state).
void write_kp_disp_kpar2d(int iqc, std::string_view c, int n, int s, int v, std::string_view directory,
                          std::vector<double>& k, std::vector<double>& e,
                          std::optional<int> step = std::nullopt);

// The path files of all clusters for states ev_min .. ev_max. A k range
// (1/Angstrom) or a number of k-parallel points other than 0 and than the
// present sampling first recomputes the cluster's states on that sampling.
void kp_dispersion(std::string_view directory, int ev_min, int ev_max, double k_range, int num_k,
                   std::optional<int> step = std::nullopt);

} // namespace sq3::out_routines
