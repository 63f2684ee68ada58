// k.p parameters: conversions between the conventions of the database, the
// input and the k.p Hamiltonians, the crystal type of a grid point or quantum
// cluster, and the complete 6-band and 8-band sets at a material grid point.
//
// Conventions: gamma1-3, kappa, L, M, N, N+, N-, A1-A6, L1, L2, M1-M3, N1, N2,
// sigma, pi, delta, F, G, H1, H2, A, B, C^2 are dimensionless, in units of
// hbar^2/2m0 (8-band values carry a prime); energies (E_g, E_P, Delta, E_c,
// E_v) are in eV, masses in m0, P in eV Angstrom with E_P = P^2 / h2b2m_evaa2.
// Inputs are read, outputs overwritten. The 6-band -> 8-band routines take an
// inverse flag that turns them into the 8-band -> 6-band conversion.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace sq3::input_kp_parameters {

// L1, L2, M1, M2, M3, N1+, N2+, N1-, N2- of a wurtzite material.
struct foreman_wz {
    double l1 = 0, l2 = 0, m1 = 0, m2 = 0, m3 = 0, n1plus = 0, n2plus = 0, n1minus = 0, n2minus = 0;
};

// Zincblende Luttinger <-> Dresselhaus.
void convert_gamma_kappa_to_lmn(double g1, double g2, double g3, double kappa, double& l, double& m,
                                double& nplus, double& nminus);
void convert_gamma_to_lmn_zb(double g1, double g2, double g3, double& l, double& m, double& n);
void convert_lmn_to_gamma_zb(double l, double m, double n, double& g1, double& g2, double& g3);
// Wurtzite A1-A6 <-> L1, L2, M1-M3, N1, N2.
void convert_gamma_to_lmn_wz(double a1, double a2, double a3, double a4, double a5, double a6, double& l1,
                             double& l2, double& m1, double& m2, double& m3, double& n1, double& n2);
void convert_lmn_to_gamma_wz(double l1, double l2, double m1, double m2, double m3, double n1, double n2,
                             double& a1, double& a2, double& a3, double& a4, double& a5, double& a6);
// e: L1, L2, M1, M2, M3, N1, N2.
void convert_lmn_toforeman(const std::array<double, 7>& e, foreman_wz& rec);

// Foreman split and kappa. n_c is "N+" or "N-".
double get_kp_parameter_n_foreman(std::string_view n_c, double n, double m);
void symmetrizedvvhamiltonian(double& nplus, double& nminus, double& n);
double get_n(double nplus, double nminus);
double get_kappa(double n, double g3, std::string_view n_c);
double approximate_kappa(double a, double b);

// Other zincblende conventions.
void convert_lmn_to_fgh1h2(double l, double m, double nplus, double nminus, double& f, double& g, double& h1,
                           double& h2);
void convert_lmn_to_foreman(double l, double m, double nplus, double nminus, double& sigma, double& pi,
                            double& delta);
void convert_luttinger_to_foreman(double g1, double g2, double g3, double& sigma, double& pi, double& delta);
void convert_luttinger_to_abc(double g1, double g2, double g3, double& a, double& b, double& c2);

// Hole masses (m0).
void convert_abc_to_holemassesiso(double a, double b, double c2, std::string_view direction, double& m_hh,
                                  double& m_lh, double& m_so);
void luttinger_to_soholemassiso(double g1, double e_g, double e_p, double delta, double& m_so);
void convert_luttinger_to_holemasses(double g1, double g2, double g3, std::string_view directionc,
                                     double& m_hh, double& m_lh);

// 6-band -> 8-band (inverse: 8-band -> 6-band).
void convert_luttinger_to_8x8_zb(double g1, double g2, double g3, double kappa, double e_g, double e_p,
                                 double& g1p, double& g2p, double& g3p, double& kappap, bool inverse = false);
void convert_luttinger8x8_to_6x6_zb(double g1p, double g2p, double g3p, double kappap, double e_g, double e_p,
                                    double& g1, double& g2, double& g3, double& kappa);
void convert_luttinger_to_8x8_wz(const std::array<double, 6>& a, double e_g, double e_p1, double e_p2,
                                 std::array<double, 6>& ap, bool inverse = false);
void convert_luttinger8x8_to_6x6_wz(const std::array<double, 6>& ap, double e_g, double e_p1, double e_p2,
                                    std::array<double, 6>& a);
void convert_lmn_to_8x8_zb(double l, double m, double nplus, double nminus, double e_g, double e_p,
                           double& lp, double& mp, double& nplusp, double& nminusp, bool inverse = false);
// Arguments in the order L1, L2, M1, M2, M3, N1+, N2+, N1-, N2- (the record's order).
void convert_lmn_to_8x8_wz(const foreman_wz& in, double e_g, double e_p1, double e_p2, foreman_wz& out,
                           bool inverse = false);
void convert_foreman_to8x8(double sigma, double pi, double delta, double e_g, double e_p, double& sigmap,
                           double& pip, double& deltap, bool inverse = false);

// Kane energy, S and the conduction-band mass. A negative E_P stops; a
// caller that knows where it comes from gives place(), whose lines follow
// the stop's text.
double get_p(double e_p, const std::function<void()>& place = {});
double get_e_p(double p);
double get_f(double s);
double conductionbandcorrection_zb(double e_g, double delta);
double conductionbandcorrection_wz(double e_g, double delta1, double delta2, double delta3,
                                   std::string_view directionc);
double get_s_zb(double m_c, double e_g, double e_p, double delta);
double get_ep_from_s_zb(double e_g, double s, double m_c, double delta);
double get_electronmass_zb(double s, double e_g, double e_p, double delta);
double get_s_wz(double m_c, double e_g, double e_p, double delta1, double delta2, double delta3,
                std::string_view directionc);
double get_ep_from_s_wz(double e_g, double s, double m_c, double delta1, double delta2, double delta3,
                        std::string_view directionc);
double get_electronmass_wz(double s, double e_g, double e_p, double delta1, double delta2, double delta3,
                           std::string_view directionc);

// Band gaps from the band energies.
double get_band_gap_zb(double e_c, double e_v, double delta);
double get_band_gap_wz(double e_c, double e_v, double delta1, double delta2, double delta3);

} // namespace sq3::input_kp_parameters
