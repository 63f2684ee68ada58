// Conversions between the k.p parameter conventions: round trips, the
// identities that tie them together, and the stops on values a formula
// cannot take.
#include "sq3_reader_fixture.hpp"

#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"

#include <array>
#include <cmath>

namespace kp = sq3::input_kp_parameters;
using test_support::run_captured;

namespace {
// Calls the conversion functions with typical semiconductor parameters and checks them in three
// ways: out and back must return the starting values, identities must hold, and some results must
// match numbers worked out by hand. Most functions return their results through reference
// arguments, so the tests pass in plain doubles and read them afterwards. A few global settings,
// such as the symmetrisation switch, the constant h2b2m_evaa2 and the debug level, are set by the
// tests that depend on them. The last test runs its calls through run_captured, which hands back
// the exit status, the message and the printed text of a stop.
class KpConversions : public sq3_reader_fixture {};
} // namespace

TEST_F(KpConversions, RoundTrips) {
    // GaAs, InAs and AlAs-like Luttinger sets.
    for (const auto& g : {std::array<double, 3>{6.98, 2.06, 2.93}, {20.0, 8.5, 9.2}, {3.76, 0.82, 1.42}}) {
        double l, m, n, g1, g2, g3;
        kp::convert_gamma_to_lmn_zb(g[0], g[1], g[2], l, m, n);
        // For the first set this is -6 * 2.93 = -17.58.
        EXPECT_NEAR(n, -6 * g[2], 1e-12);
        kp::convert_lmn_to_gamma_zb(l, m, n, g1, g2, g3);
        EXPECT_NEAR(g1, g[0], 1e-12);
        EXPECT_NEAR(g2, g[1], 1e-12);
        EXPECT_NEAR(g3, g[2], 1e-12);
        double np, nm;
        // At kappa = 0 the two parts differ by 2 around half of N. For g3 = 2.93 that is N+ =
        // -9.79 and N- = -7.79, which add up to -17.58 again.
        kp::convert_gamma_kappa_to_lmn(g[0], g[1], g[2], 0.0, l, m, np, nm);
        EXPECT_NEAR(np + nm, -6 * g[2], 1e-12);
        EXPECT_NEAR(np - nm, -2, 1e-12);
        // Zero alone would not reveal a kappa that gets lost on the way, so a nonzero value is run
        // as well.
        for (const double kappa : {0.0, 1.2}) {
            kp::convert_gamma_kappa_to_lmn(g[0], g[1], g[2], kappa, l, m, np, nm);
            // Either part of N together with g3 has to give the same kappa. The third route,
            // approximate_kappa, needs no g3 and works from N- and the sum of both parts.
            EXPECT_NEAR(kp::get_kappa(np, g[2], "N+"), kappa, 1e-12);
            EXPECT_NEAR(kp::get_kappa(nm, g[2], "N-"), kappa, 1e-12);
            EXPECT_NEAR(kp::approximate_kappa(nm, np + nm), kappa, 1e-12);
            // Runs the conversion once with the last argument left out and once with false, which
            // must mean the same: the direction from 6x6 to 8x8.
            for (const bool explicit_false : {false, true}) {
                double lp, mp, npp, nmp, l2, m2, np2, nm2;
                if (explicit_false)
                    kp::convert_lmn_to_8x8_zb(l, m, np, nm, 1.519, 28.8, lp, mp, npp, nmp, false);
                else
                    kp::convert_lmn_to_8x8_zb(l, m, np, nm, 1.519, 28.8, lp, mp, npp, nmp);
                // The 8x8 model treats the coupling to the conduction band explicitly, so its
                // share E_P / E_gap is taken out of L. Here that is 28.8 / 1.519, about 18.96.
                EXPECT_NEAR(lp, l + 28.8 / 1.519, 1e-12);
                EXPECT_EQ(mp, m);
                // With true as the last argument the same function runs backwards, from 8x8 to
                // 6x6. M and N- are compared exactly because they pass through unchanged, while L
                // and N+ get a rounding tolerance.
                kp::convert_lmn_to_8x8_zb(lp, mp, npp, nmp, 1.519, 28.8, l2, m2, np2, nm2, true);
                EXPECT_NEAR(l2, l, 1e-12);
                EXPECT_NEAR(np2, np, 1e-12);
                EXPECT_EQ(nm2, nm);
            }
        }
    }
    // Wurtzite A1-A6 (GaN-like).
    for (const auto& a : {std::array<double, 6>{-7.21, -0.44, 6.68, -3.46, -3.40, -4.90},
                          {-3.86, -0.25, 3.58, -1.32, -1.47, -1.64}}) {
        double l1, l2, m1, m2, m3, n1, n2;
        std::array<double, 6> b{};
        // The six A parameters become seven L, M and N values and must come back as the same six.
        kp::convert_gamma_to_lmn_wz(a[0], a[1], a[2], a[3], a[4], a[5], l1, l2, m1, m2, m3, n1, n2);
        kp::convert_lmn_to_gamma_wz(l1, l2, m1, m2, m3, n1, n2, b[0], b[1], b[2], b[3], b[4], b[5]);
        std::array<double, 6> p{}, back{};
        kp::convert_luttinger_to_8x8_wz(a, 3.5, 14, 14, p);
        kp::convert_luttinger8x8_to_6x6_wz(p, 3.5, 14, 14, back);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(b[i], a[i], 1e-12) << i;
            EXPECT_NEAR(back[i], a[i], 1e-12) << i;
        }
        // The record is filled with the unsymmetrised split, N- = M and N+ = N - M, in the order
        // L1, L2, M1, M2, M3, N1+, N2+, N1-, N2-.
        const kp::foreman_wz f{l1, l2, m1, m2, m3, n1 - m1, n2 - m2, m1, m2};
        kp::foreman_wz f8, f6;
        // The two energies differ here, 14 and 16, so that the mixed term is really tested: N2+
        // shifts by sqrt(14 * 16) / 3.5, about 4.28. With equal energies a formula using only one
        // of them would pass too.
        kp::convert_lmn_to_8x8_wz(f, 3.5, 14, 16, f8);
        EXPECT_NEAR(f8.n2plus, f.n2plus + std::sqrt(14.0 * 16) / 3.5, 1e-12);
        kp::convert_lmn_to_8x8_wz(f8, 3.5, 14, 16, f6, true);
        EXPECT_NEAR(f6.l2, f.l2, 1e-12);
        EXPECT_NEAR(f6.n2plus, f.n2plus, 1e-12);
    }
    double g1p, g2p, g3p, kp8, g1, g2, g3, k6;
    kp::convert_luttinger_to_8x8_zb(6.98, 2.06, 2.93, 1.2, 1.519, 28.8, g1p, g2p, g3p, kp8);
    kp::convert_luttinger8x8_to_6x6_zb(g1p, g2p, g3p, kp8, 1.519, 28.8, g1, g2, g3, k6);
    EXPECT_NEAR(g3, 2.93, 1e-12);
    EXPECT_NEAR(k6, 1.2, 1e-12);
}

// The wurtzite Foreman record: L and M copied, each N split into N+ and N-
// either in halves (the symmetrised valence-band terms) or as N- = M, N+ =
// N - M; both splits keep N+ + N- = N. Values worked out by hand.
TEST_F(KpConversions, WurtziteForemanRecord) {
    // In the order L1, L2, M1, M2, M3, N1, N2. The halves are -8.2 / 2 = -4.1 and -5.6 / 2 = -2.8.
    // In the other split N1+ = -8.2 + 3.1 = -5.1 and N2+ = -5.6 + 1.4 = -4.2, so N2 goes with M2
    // and not with M3.
    const std::array<double, 7> e{-6.5, -2.3, -3.1, -1.4, -0.9, -8.2, -5.6};
    const struct {
        bool symmetrised;
        double n1plus, n2plus, n1minus, n2minus;
    } cases[] = {
        {true, -4.1, -2.8, -4.1, -2.8},
        {false, -5.1, -4.2, -3.1, -1.4},
    };
    for (const auto& c : cases) {
        sq3::control_numeric::kpvvtermsymmetrizationl = c.symmetrised;
        // Filled with ones, a value no field is expected to end with, so a field the conversion
        // fails to write shows up.
        kp::foreman_wz r{1, 1, 1, 1, 1, 1, 1, 1, 1};
        kp::convert_lmn_toforeman(e, r);
        const std::array<double, 9> got{r.l1,     r.l2,     r.m1,      r.m2,     r.m3,
                                        r.n1plus, r.n2plus, r.n1minus, r.n2minus};
        const std::array<double, 9> want{e[0],     e[1],     e[2],      e[3],     e[4],
                                         c.n1plus, c.n2plus, c.n1minus, c.n2minus};
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-12)
                << c.symmetrised << " " << i;
        EXPECT_NEAR(r.n1plus + r.n1minus, e[5], 1e-12);
        EXPECT_NEAR(r.n2plus + r.n2minus, e[6], 1e-12);
    }
    // The last row already leaves the switch off; this keeps it off for later tests even if rows
    // are added or reordered.
    sq3::control_numeric::kpvvtermsymmetrizationl = false;
}

// Luttinger to Foreman's remote-band parameters: delta = (1 + g1 + g2 -
// 3 g3) / 9, sigma = (g2 + g3) / 2 - delta / 2, pi = (g3 - g2) / 2 + 3 delta
// / 2, worked out by hand for GaAs and InAs, and back through the inverse
// g1 = -1 + 2 sigma + 4 pi + 4 delta, g2 = sigma - pi + 2 delta, g3 = sigma +
// pi - delta.
TEST_F(KpConversions, LuttingerToForeman) {
    // For the first row delta = (1 + 6.98 + 2.06 - 8.79) / 9 = 0.138889, sigma = 2.495 - 0.069444
    // and pi = 0.435 + 0.208333.
    const struct {
        double g1, g2, g3, sigma, pi, delta;
    } cases[] = {
        {6.98, 2.06, 2.93, 2.425556, 0.643333, 0.138889},
        {20.0, 8.5, 9.2, 8.744444, 0.666667, 0.211111},
    };
    for (const auto& c : cases) {
        double sigma = 0, pi = 0, delta = 0;
        kp::convert_luttinger_to_foreman(c.g1, c.g2, c.g3, sigma, pi, delta);
        // The table holds six decimals, hence the wider tolerance. The inverse below starts from
        // the computed values and can be held to 1e-12.
        EXPECT_NEAR(sigma, c.sigma, 1e-6) << c.g1;
        EXPECT_NEAR(pi, c.pi, 1e-6) << c.g1;
        EXPECT_NEAR(delta, c.delta, 1e-6) << c.g1;
        EXPECT_NEAR(-1 + 2 * sigma + 4 * pi + 4 * delta, c.g1, 1e-12) << c.g1;
        EXPECT_NEAR(sigma - pi + 2 * delta, c.g2, 1e-12) << c.g1;
        EXPECT_NEAR(sigma + pi - delta, c.g3, 1e-12) << c.g1;
    }
}

TEST_F(KpConversions, MassesKaneEnergyAndGaps) {
    double hh, lh, so;
    // With B = 0 the heavy and light holes do not split, and the third argument leaves no trace:
    // all three masses are 1 / 6.98, about 0.143.
    kp::convert_abc_to_holemassesiso(-6.98, 0, 3, "iso", hh, lh, so);
    EXPECT_NEAR(hh, 1 / 6.98, 1e-12);
    EXPECT_NEAR(lh, 1 / 6.98, 1e-12);
    EXPECT_NEAR(so, 1 / 6.98, 1e-12);
    double h1, l1, h2, l2;
    kp::convert_luttinger_to_holemasses(6.98, 2.06, 2.93, "[110]", h1, l1);
    // [110] and [101] are equivalent directions in a cubic crystal, so the results must be
    // identical. The trailing blanks check that padding in the direction name is ignored.
    kp::convert_luttinger_to_holemasses(6.98, 2.06, 2.93, "[101]  ", h2, l2);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(l1, l2);
    // Along [001] the inverse heavy-hole mass is g1 - 2 g2 = 4 - 4 = 0, and the function then
    // returns a mass of 0 instead of dividing. The light hole gives 1 / (4 + 4).
    kp::convert_luttinger_to_holemasses(4, 2, 1, "[001]", h1, l1);
    EXPECT_EQ(h1, 0);
    EXPECT_NEAR(l1, 1.0 / 8, 1e-15);
    // A third of the split-off energy comes off the difference of the band edges: 1.5 - 0 - 0.75 /
    // 3 = 1.25.
    EXPECT_NEAR(kp::get_band_gap_zb(1.5, 0, 0.75), 1.25, 1e-15);
    // S, E_P and the electron mass are one relation read three ways.
    const double s = kp::get_s_zb(0.067, 1.519, 28.8, 0.341);
    // The argument order differs between these functions: here the gap comes before S, in
    // get_electronmass_zb S comes first. All are doubles, so the compiler does not notice a swap.
    EXPECT_NEAR(kp::get_ep_from_s_zb(1.519, s, 0.067, 0.341), 28.8, 1e-10);
    EXPECT_NEAR(kp::get_electronmass_zb(s, 1.519, 28.8, 0.341), 0.067, 1e-12);
    const double sw = kp::get_s_wz(0.2, 3.5, 14, 0.01, 0.006, 0.006, "parallel ");
    EXPECT_NEAR(kp::get_electronmass_wz(sw, 3.5, 14, 0.01, 0.006, 0.006, "parallel"), 0.2, 1e-12);
    sq3::derived_constants::h2b2m_evaa2 = 3.80998;
    EXPECT_NEAR(kp::get_e_p(kp::get_p(28.8)), 28.8, 1e-12);
    // For "N-" the result is M itself. N is set to 99 so that any use of it would show.
    EXPECT_EQ(kp::get_kp_parameter_n_foreman("N-", 99, -3.86), -3.86);
}

TEST_F(KpConversions, StopsAndWarnings) {
    sq3::derived_constants::h2b2m_evaa2 = 3.80998;
    double a, b, c, d;
    kp::foreman_wz w;
    struct row {
        std::function<void()> call;
        // The text is accepted either at the start of the stop's message or anywhere in the
        // printed output.
        std::string message; // the stop's text, or a line printed before a plain stop
    };
    // The labels "n+", "n-" and "Parallel" differ from valid ones only in case, so these rows pin
    // down that such names are case-sensitive.
    const std::vector<row> rows = {
        {[] { kp::get_kp_parameter_n_foreman("n+", 1, 1); },
         "Error Get_kp_Parameter_N_Foreman: N_C ill-defined."},
        {[] { kp::get_kappa(1, 1, "n-"); }, " Error Get_kappa: N_C ill-defined. N_C = n-"},
        {[&] { kp::convert_lmn_to_8x8_zb(1, 1, 1, 1, 0, 20, a, b, c, d); },
         "Error Convert_LMN_to_8x8: Division by zero => E_gap = 0."},
        {[&] { kp::convert_lmn_to_8x8_wz(w, 0, 20, 20, w); },
         "Error Convert_LMN_to_8x8: Division by zero => E_gap = 0."},
        {[&] { kp::convert_luttinger_to_8x8_zb(1, 1, 1, 1, 0, 20, a, b, c, d); },
         "Error Convert_Luttinger_to_8x8: Division by zero => E_gap = 0."},
        {[&] { kp::convert_foreman_to8x8(1, 1, 1, 0, 20, a, b, c); },
         "Error Convert_Foreman_to8x8: Division by zero => E_gap = 0."},
        {[] { kp::get_p(-1); }, "Error get_P: negative radicand"},
        {[&] { kp::convert_abc_to_holemassesiso(-7, -4, -100, "iso", a, b, c); },
         "Error Convert_ABC_to_HoleMassesIso: negative radicand"},
        {[] { kp::conductionbandcorrection_zb(0, 0.3); }, "Error ConductionBandCorrection: Division by zero"},
        {[] { kp::get_s_zb(0, 1.5, 20, 0.3); },
         "Error Get_S: Division by zero => conduction band effective mass m_c = 0."},
        {[] { kp::get_ep_from_s_zb(1.5, 1, 0, 0.3); },
         "Error Get_Ep_from_S: Division by zero => cb_mass = 0."},
        {[] { kp::conductionbandcorrection_wz(3.5, 0.01, 0.006, 0.006, "Parallel"); },
         " Error ConductionBandCorrection: directionC ill-defined. directionC = Parallel"},
        {[&] { kp::convert_luttinger_to_holemasses(1, 1, 1, "[112]", a, b); },
         " Error Convert_Luttinger_to_HoleMasses: directionC ill-defined."},
    };
    for (const auto& r : rows) {
        const auto got = run_captured(r.call);
        EXPECT_EQ(got.status, 1) << r.message;
        // rfind with position 0 can only match at the very start, which makes it a prefix test.
        EXPECT_TRUE(got.message.rfind(r.message, 0) == 0 || contains(got.out, r.message))
            << r.message << "\n"
            << got.message << got.out;
    }
    // Warnings only above debug level 0, and only when E_gap exceeds E_P.
    for (const auto& [level, e_g, warned] : {std::tuple{1, 2.0, true}, {0, 2.0, false}, {1, 1.0, false}}) {
        sq3::system_specific_module::debuglevel = level;
        // The copy e_g = e_g is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        const auto got =
            run_captured([&, e_g = e_g] { kp::convert_lmn_to_8x8_zb(1, 1, 1, 1, e_g, 1.0, a, b, c, d); });
        EXPECT_EQ(contains(got.out,
                           " Warning Convert_LMN_to_8x8: E_P is smaller that E_gap. Does this makes sense?"),
                  warned)
            << got.out;
        // E_P is 1.0 in both calls, so a gap of 2.0 warns at level 1 and stays silent at level 0.
        // The gap of 1.0 equals E_P and must not warn, which fixes the comparison as strict.
        const auto s = run_captured([&, e_g = e_g] { kp::get_s_zb(0.067, e_g, 1.0, 0.3); });
        EXPECT_EQ(has_line(s.out, " Warning Get_S: E_P is smaller that E_gap. Does this makes sense?"),
                  warned)
            << s.out;
    }
}
