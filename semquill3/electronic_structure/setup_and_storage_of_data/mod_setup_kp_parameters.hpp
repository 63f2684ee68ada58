// Which k.p model a quantum cluster uses, decided once from the model words
// of its bands (get_which_kp), with the thin carrier queries, and the two
// plausibility checks of a zincblende k.p parameter set.
//
// The k.p parameter sets of the material points: setup_kp_parameters builds
// the store kp_parameters once per outer sweep step, get_kp_paramsformatpoint
// computes the set of one material point of a given kind, and check_kp looks
// a material point up in the store.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sq3::write_kp_parameters {
class kp_report;
}

namespace sq3::mod_setup_kp_parameters {

// kp_flag 1 when the cluster uses k.p for a carrier; kp_size "8x8", "6x6",
// "4x4" or "---"; carrier "el", "hl", "bo" (both) or "--". The first material
// of the cluster decides, every later material using k.p must agree.
// Contradicting models and a cluster number out of range stop the run.
void get_which_kp(int num_qc, int& kp_flag, std::string& kp_size, std::string& carrier);
// Electrons and holes use k.p (0/1 each).
void check_if_kp(int num_qc, int& kp_el, int& kp_hl);
int check_if_any_kp(int num_qc);

struct kp_convexity {
    bool flags[5] = {true, true, true, true, true};
    double nonconvexity = 0; // infinite (or not a number) when no condition is violated
};
// Ellipticity test of L', M, N+', N-' (and S in the 8-band case), in units of hbar^2/2m0.
kp_convexity check_kp_parameters(double L, double M, double Np, double Nm,
                                 std::optional<double> S = std::nullopt);

struct kp_cartoixa {
    double lower = 0, upper = 0;
    int passed = 0;
};
kp_cartoixa check_kp_parameters_cartoixa(double gamma1, double gamma2);

// Builds the sets of every material point of every k.p cluster; in 1D (or
// above debug level 99) it writes their report files into the material
// parameter directory, or its sub-directory of outer sweep step `step`.
void setup_kp_parameters(std::optional<int> step = std::nullopt);

// Whether a set of the 8-band parameters of cluster num_qc has a negative
// S (S1 or S2 in wurtzite): its envelope equations then admit spurious
// solutions in the gap (setup_kp_parameters warns of them).
bool admits_spurious_solutions(int num_qc);

// The 21 values of a set laid out as stored, the rest 0.
using kp_work_vector = std::array<double, 21>;
// The set of kind kind_kpc ("6x6_zb", "8x8_zb", "6x6_wz", "8x8_wz") of
// material grid point i_material; with a report it also writes the point's
// report lines. Any other kind stops the run.
kp_work_vector get_kp_paramsformatpoint(std::string_view kind_kpc, int i_material,
                                        write_kp_parameters::kp_report* report = nullptr);

struct kp_lookup {
    int index = 0;               // position of the set in the cluster's list
    int num_qc = 0;              // cluster of the point, 0 for none
    std::string kind = "------"; // kind of the set
    int kp_flag = 0;             // 1 when the cluster uses k.p
};
// The store entry of material grid point i_material (1 .. n_material_points,
// else the run stops).
kp_lookup check_kp(int i_material);

} // namespace sq3::mod_setup_kp_parameters
