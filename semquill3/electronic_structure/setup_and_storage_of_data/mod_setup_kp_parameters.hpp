// Which k.p model a quantum cluster uses, decided once from the model words
// of its bands (get_which_kp), with the thin carrier queries, and the two
// plausibility checks of a zincblende k.p parameter set.
#pragma once

#include <optional>
#include <string>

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

} // namespace sq3::mod_setup_kp_parameters
