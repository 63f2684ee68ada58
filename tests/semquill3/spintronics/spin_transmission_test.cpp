// Spin-resolved transmissions: the transmission files and their records,
// the quadruple sums against the matrix trace they stand for, and a clean
// GaAs wire whose transmission counts its open channels.
#include "spin_device_fixture.hpp"

#include <cmath>
#include <numbers>
#include <random>

using namespace spin_test;

namespace {

// The order counts: the first twelve names join two different leads and the last four a lead with
// itself, and the zero Green's function test picks its expected value by p < 12. Each name is also
// a file stem and is split at its underscore to find the two leads.
const std::vector<std::string> pair_names{"down_up",   "up_down",   "left_right", "right_left",
                                          "right_up",  "up_right",  "up_left",    "left_up",
                                          "left_down", "down_left", "down_right", "right_down",
                                          "up_up",     "down_down", "left_left",  "right_right"};

std::vector<std::string> file_lines(const std::string& name) {
    return test_support::lines(test_support::read_file("NEGF_spin/transmissions/" + name));
}

// The subband edges V + 2t(1 - cos(j pi/(n + 1))) of a uniform lead.
double subband(const device& d, int j, int n) {
    // The product with pi makes the division a floating-point one. For n = 8 the first two edges
    // lie at V + 0.1206 t and V + 0.4679 t.
    return d.potential + 2 * d.hopping() * (1 - std::cos(j * std::numbers::pi / (n + 1)));
}

} // namespace

class SpinTransmission : public spin_device_test {
  protected:
    // A device whose Green's function and leads are all zero.
    void zero_device() {
        device d;
        d.nx = 3;
        d.ny = 2;
        set_device(d);
        // 3 x 2 points times two spins give 12 rows: 1 to 6 are spin up, 7 to 12 spin down.
        gv::greenrm.allocate({12, 12});
        clean_output();
    }
};

TEST_F(SpinTransmission, CleanOutputLeavesThirtyTwoEmptyFiles) {
    make_tree();
    // The temporary stream closes at the end of this statement, so the old line is on disk before
    // clean_output has to empty the file.
    std::ofstream("NEGF_spin/transmissions/left_right_spinup.dat") << "old line\n";
    clean_output();
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("NEGF_spin/transmissions")) {
        EXPECT_EQ(std::filesystem::file_size(entry.path()), 0U) << entry.path();
        ++count;
    }
    // 16 pairs times two spins. Together with the existence checks below, the exact count also
    // rules out stray files.
    EXPECT_EQ(count, 32);
    for (const std::string& pair : pair_names)
        for (const char* spin : {"_spinup.dat", "_spindown.dat"})
            EXPECT_TRUE(std::filesystem::exists("NEGF_spin/transmissions/" + pair + spin)) << pair << spin;
}

TEST_F(SpinTransmission, ZeroGreenFunctionGivesZeroForPairsAndOneForALeadWithItself) {
    zero_device();
    // Two equal calls show that a record is appended to the file and does not replace the one
    // before it.
    get_transmission2(-0.05);
    get_transmission2(-0.05);
    for (std::size_t p = 0; p < pair_names.size(); ++p)
        for (const char* spin : {"_spinup.dat", "_spindown.dat"}) {
            SCOPED_TRACE(pair_names[p] + spin);
            const auto lines = file_lines(pair_names[p] + spin);
            // One record per call, each the same.
            ASSERT_EQ(lines.size(), 2U);
            // With G = 0 each product in the sums vanishes, which leaves 0 between two leads and
            // the leading 1 for a lead with itself. The number format keeps six digits after a
            // mantissa point, so 1 reads 0.100000E+01, and -0.05 loses the zero before its point.
            EXPECT_EQ(lines[0], p < 12 ? " -.500000E-01 0.000000E+00" : " -.500000E-01 0.100000E+01");
            EXPECT_EQ(lines[1], lines[0]);
        }
}

TEST_F(SpinTransmission, WithoutSpinNothingIsWritten) {
    zero_device();
    // Cleared only after the device is set up and the empty files exist, so a size of zero means
    // that the call itself wrote nothing.
    gv::include_spinl = false;
    get_transmission2(0.3);
    for (const auto& entry : std::filesystem::directory_iterator("NEGF_spin/transmissions"))
        EXPECT_EQ(std::filesystem::file_size(entry.path()), 0U);
}

TEST_F(SpinTransmission, MissingFileStopsTheRunNamingIt) {
    zero_device();
    std::filesystem::remove("NEGF_spin/transmissions/up_down_spindown.dat");
    const auto r = test_support::run_captured([] { get_transmission2(0.3); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error get_transmission2: Unable to open file: "
                                "NEGF_spin/transmissions/up_down_spindown.dat"))
        << r.out;
    // Opening for append would normally create a missing file; the routine has to stop without
    // leaving a new one behind.
    EXPECT_FALSE(std::filesystem::exists("NEGF_spin/transmissions/up_down_spindown.dat"));
}

TEST_F(SpinTransmission, QuadrupleSumsAreTheSpinResolvedTraceOfGammaGGammaG) {
    // Leads of 2 and 3 sites on a device of 3 x 2 points; random Gamma and G.
    device d;
    d.nx = 3;
    d.ny = 2;
    set_device(d);
    // Unequal spacings with a product of 0.91, not 1, so that a wrong power of the cell area
    // changes the result.
    nc::delta_x = 1.3;
    nc::delta_y = 0.7;
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // The leads have different sizes so that swapping f and g, or the two Gammas, cannot go
    // unnoticed.
    const int n_dev = 12, f = 2, g = 3;
    gv::greenrm.allocate({n_dev, n_dev});
    for (complex8& x : gv::greenrm)
        x = complex8(u(rng), u(rng));
    // These matrices are deliberately general, not Hermitian as a true broadening is. A transposed
    // index or a misplaced conjugate would therefore show up in the comparison.
    sq3::matrix<complex8> gamma1(2 * f, 2 * f), gamma2(2 * g, 2 * g);
    for (int j = 1; j <= 2 * f; ++j)
        for (int i = 1; i <= 2 * f; ++i)
            gamma1(i, j) = complex8(u(rng), u(rng));
    for (int j = 1; j <= 2 * g; ++j)
        for (int i = 1; i <= 2 * g; ++i)
            gamma2(i, j) = complex8(u(rng), u(rng));
    // greenrm indices of the sites (spin down + 6).
    const std::vector<int> first{2, 5}, second{1, 3, 6};
    // Maps a 1-based row of Gamma1 to its row in greenrm, spin up first: k = 1, 2, 3, 4 gives 2,
    // 5, 8, 11.
    auto index1 = [&](int k) {
        return k <= f ? first[static_cast<std::size_t>(k - 1)]
                      : first[static_cast<std::size_t>(k - f - 1)] + 6;
    };
    // The same for the second lead: k = 1 to 6 gives 1, 3, 6, 7, 9, 12.
    auto index2 = [&](int k) {
        return k <= g ? second[static_cast<std::size_t>(k - 1)]
                      : second[static_cast<std::size_t>(k - g - 1)] + 6;
    };
    // For two different leads the routine adds to these totals, so they have to start at zero.
    std::array<complex8, 2> t{complex8(0.0), complex8(0.0)};
    // Each call handles one quadruple of sites, here 2 x 2 x 3 x 3 = 36 of them, and takes the
    // spin-up and spin-down index of each site. The sites i and l belong to the first lead, j and
    // k to the second; the indices of l come last although l is the first argument.
    for (int l = 1; l <= f; ++l)
        for (int i = 1; i <= f; ++i)
            for (int j = 1; j <= g; ++j)
                for (int k = 1; k <= g; ++k)
                    fill_transmissionm(l, i, j, k, index1(i), index1(i + f), index2(j), index2(j + g),
                                       index2(k), index2(k + g), index1(l), index1(l + f), f, g, gamma1,
                                       gamma2, t);
    // The trace over the spin-sigma rows of the first lead of
    // Gamma1 G12 Gamma2 G12^dagger, G12 the block between the two leads.
    const double area4 = std::pow(1.3 * 0.7, 4);
    for (int sigma = 0; sigma < 2; ++sigma) {
        complex8 trace(0.0);
        // Only the outer index a is held to one spin: rows 1 and 2 for sigma = 0, rows 3 and 4 for
        // sigma = 1. The inner sums run over both spins, so spin-flip paths count too. The
        // conjugate of G(a, k) is the (k, a) element of G^dagger.
        for (int a = 1 + sigma * f; a <= f + sigma * f; ++a)
            for (int i = 1; i <= 2 * f; ++i)
                for (int j = 1; j <= 2 * g; ++j)
                    for (int k = 1; k <= 2 * g; ++k)
                        trace += gamma1(a, i) * gv::greenrm(index1(i), index2(j)) * gamma2(j, k) *
                                 std::conj(gv::greenrm(index1(a), index2(k)));
        // The complex difference is compared, so the imaginary part has to agree as well, and the
        // tolerance scales with the trace.
        EXPECT_NEAR(std::abs(t[static_cast<std::size_t>(sigma)] - area4 * trace), 0.0,
                    1e-12 * std::abs(trace));
    }

    // A lead with itself: 1 + i (dx dy)^2 (Gamma G^dagger - Gamma G) on the
    // spin-diagonal blocks, then the same trace.
    std::array<complex8, 2> same{complex8(5.0), complex8(5.0)};
    // With the last argument true the routine must set its own starting value of one; the fives
    // put in above would otherwise remain in the result.
    for (int l = 1; l <= f; ++l)
        for (int i = 1; i <= f; ++i)
            for (int j = 1; j <= f; ++j)
                for (int k = 1; k <= f; ++k)
                    fill_transmissionm(l, i, j, k, index1(i), index1(i + f), index1(j), index1(j + f),
                                       index1(k), index1(k + f), index1(l), index1(l + f), f, f, gamma1,
                                       gamma1, same, true);
    const double area2 = std::pow(1.3 * 0.7, 2);
    for (int sigma = 0; sigma < 2; ++sigma) {
        complex8 expected(1.0);
        // Offset of the spin block: 0 for rows 1 and 2, 2 for rows 3 and 4. Adding it to both
        // indices keeps the linear terms diagonal in spin, while the trace below still mixes the
        // spins.
        const int o = sigma * f;
        for (int a = 1; a <= f; ++a)
            for (int i = 1; i <= f; ++i)
                expected += area2 * complex8(0.0, 1.0) *
                            (gamma1(a + o, i + o) * std::conj(gv::greenrm(index1(a + o), index1(i + o))) -
                             gamma1(a + o, i + o) * gv::greenrm(index1(i + o), index1(a + o)));
        complex8 trace(0.0);
        for (int a = 1 + o; a <= f + o; ++a)
            for (int i = 1; i <= 2 * f; ++i)
                for (int j = 1; j <= 2 * f; ++j)
                    for (int k = 1; k <= 2 * f; ++k)
                        trace += gamma1(a, i) * gv::greenrm(index1(i), index1(j)) * gamma1(j, k) *
                                 std::conj(gv::greenrm(index1(a), index1(k)));
        expected += area4 * trace;
        EXPECT_NEAR(std::abs(same[static_cast<std::size_t>(sigma)] - expected), 0.0,
                    1e-12 * std::abs(expected));
    }
}

TEST_F(SpinTransmission, EveryPairRowIsTheSumOverTheSitesOfItsTwoLeads) {
    device d;
    d.nx = 3;
    d.ny = 2;
    set_device(d);
    nc::delta_x = 1.1;
    nc::delta_y = 0.9;
    clean_output();
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    gv::greenrm.allocate({12, 12});
    for (complex8& x : gv::greenrm)
        x = complex8(u(rng), u(rng));
    // set_device has to come first, since it gives these self-energies their sizes. Leaving out
    // the up lead gives it Gamma = 0, whose results are known exactly.
    for (auto* self : {&gv::left_contact_selfm, &gv::right_contact_selfm, &gv::down_contact_selfm})
        for (complex8& x : *self)
            x = complex8(u(rng), u(rng));
    // The up lead stays without broadening.
    struct lead {
        const char* name;
        const sq3::negf_array<complex8, 2>* self;
        std::vector<int> sites; // greenrm index of each site, spin up
    };
    // Points are numbered along x first, so the lower row is 1, 2, 3 and the left column 1, 4.
    // Corner sites belong to two leads: site 1 is in both down and left.
    const std::vector<lead> leads_of{{"down", &gv::down_contact_selfm, {1, 2, 3}},
                                     {"up", &gv::up_contact_selfm, {4, 5, 6}},
                                     {"left", &gv::left_contact_selfm, {1, 4}},
                                     {"right", &gv::right_contact_selfm, {3, 6}}};
    // The result of the search is dereferenced without a test for the end, so each half of a pair
    // name must be one of the four names above.
    auto find = [&](const std::string& name) {
        return *std::find_if(leads_of.begin(), leads_of.end(), [&](const lead& l) { return name == l.name; });
    };
    // A single call writes one row to the files of each pair; the loop then recomputes these
    // values from the same G and self-energies.
    get_transmission2(0.25);
    for (const std::string& pair : pair_names) {
        SCOPED_TRACE(pair);
        const lead a = find(pair.substr(0, pair.find('_'))), b = find(pair.substr(pair.find('_') + 1));
        const int f = static_cast<int>(a.sites.size()), g = static_cast<int>(b.sites.size());
        // Builds Gamma = i (Sigma - Sigma^dagger) over both spins, hence (2n)^2 = 4 n^2 elements.
        // The view only addresses the vector, so the vector is what is returned, and ga and gb
        // must outlive the views made from them below.
        auto gamma = [](const lead& l, int n) {
            std::vector<complex8> m(static_cast<std::size_t>(4 * n * n));
            sq3::matrix_view<complex8> v(m.data(), 2 * n, 2 * n);
            for (int c = 1; c <= 2 * n; ++c)
                for (int r = 1; r <= 2 * n; ++r)
                    v(r, c) = complex8(0.0, 1.0) * ((*l.self)(r, c) - std::conj((*l.self)(c, r)));
            return m;
        };
        std::vector<complex8> ga = gamma(a, f), gb = gamma(b, g);
        auto up = [](const lead& l, int m) { return l.sites[static_cast<std::size_t>(m - 1)]; };
        std::array<complex8, 2> t{complex8(0.0), complex8(0.0)};
        for (int l = 1; l <= f; ++l)
            for (int i = 1; i <= f; ++i)
                for (int j = 1; j <= g; ++j)
                    for (int k = 1; k <= g; ++k)
                        fill_transmissionm(l, i, j, k, up(a, i), up(a, i) + 6, up(b, j), up(b, j) + 6,
                                           up(b, k), up(b, k) + 6, up(a, l), up(a, l) + 6, f, g,
                                           sq3::matrix_view<const complex8>(ga.data(), 2 * f, 2 * f),
                                           sq3::matrix_view<const complex8>(gb.data(), 2 * g, 2 * g), t,
                                           a.self == b.self);
        // The names are C strings, so one side is turned into a std::string to compare the text
        // and not the pointers.
        const bool up_lead = std::string(a.name) == "up" || std::string(b.name) == "up";
        if (up_lead) {
            // Exact equality is meant: a zero Gamma makes each added term vanish, so nothing is
            // left to round.
            EXPECT_EQ(t[0].real(), a.self == b.self ? 1.0 : 0.0);
        }
        for (int s = 0; s < 2; ++s) {
            const auto rows = table(pair + (s == 0 ? "_spinup.dat" : "_spindown.dat"));
            ASSERT_EQ(rows.size(), 1U);
            const double value = t[static_cast<std::size_t>(s)].real();
            // Six mantissa digits round by at most 5e-7, which is a relative 5e-6 for the smallest
            // mantissa, 0.1. The tiny addend keeps the bound above zero when the value is 0.
            EXPECT_NEAR(rows[0][1], value, 5e-6 * std::abs(value) + 1e-300);
        }
    }
}

// Offers two routes to the same transmission: left_right goes through the output files, precise
// sums the quadruples directly and so avoids their rounding.
class CleanWire : public spin_device_test {
  protected:
    // Transmissions of the left-right pair at the energies, both spins:
    // rows of (energy, spin up, spin down).
    std::vector<std::array<double, 3>> left_right(const device& d, const std::vector<double>& energies) {
        // Use this only for devices without a Zeeman field: the comparison below demands identical
        // text for both spins in each pair, which a spin splitting would break. Rashba coupling
        // alone is allowed.
        set_device(d);
        clean_output();
        sq3::out::capture quiet;
        for (double e : energies)
            transmit(e);
        const auto up = table("left_right_spinup.dat"), down = table("left_right_spindown.dat");
        EXPECT_EQ(up.size(), energies.size());
        std::vector<std::array<double, 3>> rows;
        for (std::size_t i = 0; i < up.size(); ++i)
            rows.push_back({up[i][0], up[i][1], down[i][1]});
        // Every pair, spin up as spin down (the files hold six digits).
        for (const std::string& pair : pair_names)
            EXPECT_EQ(test_support::read_file("NEGF_spin/transmissions/" + pair + "_spinup.dat"),
                      test_support::read_file("NEGF_spin/transmissions/" + pair + "_spindown.dat"))
                << pair;
        return rows;
    }
    // The spin-up and spin-down transmission of one energy in full precision.
    static std::array<double, 2> precise(double energy) {
        sq3::out::capture quiet;
        // The caller must have set the device. This call has to precede the Gammas, because the
        // lead self-energies as well as G belong to one energy.
        solve_energy(energy);
        std::array<complex8, 2> t{complex8(0.0), complex8(0.0)};
        const int nx = nc::nx, ny = nc::ny, half = nx * ny;
        std::vector<complex8> g1(static_cast<std::size_t>(4 * ny * ny)), g2(g1.size());
        sq3::matrix_view<complex8> gamma1(g1.data(), 2 * ny, 2 * ny), gamma2(g2.data(), 2 * ny, 2 * ny);
        for (int c = 1; c <= 2 * ny; ++c)
            for (int r = 1; r <= 2 * ny; ++r) {
                gamma1(r, c) = complex8(0.0, 1.0) *
                               (gv::left_contact_selfm(r, c) - std::conj(gv::left_contact_selfm(c, r)));
                gamma2(r, c) = complex8(0.0, 1.0) *
                               (gv::right_contact_selfm(r, c) - std::conj(gv::right_contact_selfm(c, r)));
            }
        // Sites of row m at the two ends of the wire: for nx = 10, m = 1 gives 1 and 10, m = 8
        // gives 71 and 80. Adding half = 80 reaches the spin-down index.
        auto at_left = [nx](int m) { return nx * (m - 1) + 1; };
        auto at_right = [nx](int m) { return nx * m; };
        for (int l = 1; l <= ny; ++l)
            for (int i = 1; i <= ny; ++i)
                for (int j = 1; j <= ny; ++j)
                    for (int k = 1; k <= ny; ++k)
                        fill_transmissionm(l, i, j, k, at_left(i), at_left(i) + half, at_right(j),
                                           at_right(j) + half, at_right(k), at_right(k) + half, at_left(l),
                                           at_left(l) + half, ny, ny, gamma1, gamma2, t);
        return {t[0].real(), t[1].real()};
    }
};

TEST_F(CleanWire, LeftToRightCountsTheOpenSpinChannelsWithAndWithoutRashba) {
    device d; // GaAs, 10 x 8 nodes, 1 nm cells
    const double e1 = subband(d, 1, 8), e2 = subband(d, 2, 8);
    std::vector<double> first, second;
    for (int i = 0; i <= 4; ++i) {
        // Five energies from 15 meV above the first edge to 10 meV below the second. They stay off
        // the edges, where the number of open channels jumps.
        first.push_back(e1 + 0.015 + i * (e2 - 0.010 - e1 - 0.015) / 4);
        // From 15 meV above the second edge up to 1.05, where still only two channels per spin may
        // be open.
        second.push_back(e2 + 0.015 + i * (1.05 - e2 - 0.015) / 4);
    }
    for (const double alpha : {0.0, 0.1}) {
        SCOPED_TRACE(testing::Message() << "alpha = " << alpha << " eV nm");
        // The factor 10 turns eV nm into eV angstrom, so 0.1 becomes 1.0.
        d.rashba = 10 * alpha;
        // Needed for each alpha, as changing d alone does not reach the globals that the solver
        // uses.
        set_device(d);
        for (double e : first) {
            const auto t = precise(e);
            EXPECT_NEAR(t[0], 1.0, 1e-6) << e;
            EXPECT_NEAR(t[1], 1.0, 1e-6) << e;
        }
        for (double e : second) {
            const auto t = precise(e);
            EXPECT_NEAR(t[0], 2.0, 1e-5) << e;
            EXPECT_NEAR(t[1], 2.0, 1e-5) << e;
        }
    }
    // The same through the files: G = (e^2/h)(T_up + T_down) = 2 and 4.
    d.rashba = 1.0;
    // The one-channel energies come first, so the row index alone decides whether the two spins
    // add up to 2 or 4.
    std::vector<double> both = first;
    both.insert(both.end(), second.begin(), second.end());
    const auto rows = left_right(d, both);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i][1] + rows[i][2], i < first.size() ? 2.0 : 4.0, 2e-5);
}

TEST_F(CleanWire, WithoutSpinOrbitEachSpinIsTheSpinlessTrace) {
    device d;
    const std::vector<double> energies{subband(d, 1, 8) + 0.03, subband(d, 2, 8) + 0.05, 1.0};
    set_device(d);
    std::vector<std::array<double, 2>> spin;
    // The spin results are gathered before the device is set up again without spin, which replaces
    // the global state they come from.
    for (double e : energies)
        spin.push_back(precise(e));
    // Without Rashba coupling or a magnetic field the two spin blocks are uncoupled and equal, so
    // each has to reproduce the device solved with half as many rows.
    d.spin = false;
    set_device(d);
    std::vector<int> left, right;
    for (int m = 1; m <= d.ny; ++m) {
        // Without spin there is a single index per site: 1, 11, ..., 71 on the left and 10, 20,
        // ..., 80 on the right.
        left.push_back(d.nx * (m - 1) + 1);
        right.push_back(d.nx * m);
    }
    for (std::size_t i = 0; i < energies.size(); ++i) {
        sq3::out::capture quiet;
        solve_energy(energies[i]);
        const double t = spinless_trace(gv::left_contact_selfm, left, gv::right_contact_selfm, right);
        EXPECT_NEAR(spin[i][0], t, 1e-10);
        EXPECT_NEAR(spin[i][1], t, 1e-10);
    }
}

TEST_F(CleanWire, ZeemanSplitClosesSpinUpJustAboveTheFirstSubband) {
    device d;
    d.bz = 0.01; // raises spin up, lowers spin down; the leads inherit it
    set_device(d);
    // At 5 meV above the unsplit edge, spin up finds its raised edge above this energy and can
    // only decay along the wire, while spin down keeps one open channel. A larger offset than the
    // splitting would open both.
    const auto t = precise(subband(d, 1, 8) + 0.005);
    EXPECT_LT(std::abs(t[0]), 1e-8);
    EXPECT_NEAR(t[1], 1.0, 1e-6);
}
