// The threaded loops of the NEGF mode in the OpenMP build: on 1, 2 and 8
// threads the coupling tables, the elastic, LO-phonon, impurity and
// interface-roughness self-energies, the gain tables, the files and the
// printed lines are bit for bit the same; the
// elastic integrals against the closed form; partner thinning uses every
// third interval; stops inside the loops (a too wide band, a division by
// zero of the gain) end the run as on one thread.
#include "common/run_state.hpp"
#include "green/blocks.hpp"
#include "green/gain_output.hpp"
#include "green/global_variables.hpp"
#include "green/impurity_self_energy.hpp"
#include "green/initialisation.hpp"
#include "green/interface_roughness.hpp"
#include "green/lo_phonon_pairs.hpp"
#include "green/lo_phonon_self_energy.hpp"
#include "green/local_self_energies.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "green/special_function_tables.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
namespace mpc = sq3::mod_physical_constants;
namespace fs = std::filesystem;
using complex8 = std::complex<double>;
using test_support::run_captured;

namespace {

const std::vector<int> thread_counts{1, 2, 8};

// The step numbers of the gain progress lines " finished gain: s of P at E[eV]", in printed order.
std::vector<int> gain_steps(const std::string& out) {
    std::vector<int> steps;
    for (const auto& l : test_support::lines(out)) {
        const auto w = test_support::words_of(l);
        if (w.size() >= 3 && w[0] == "finished" && w[1] == "gain:") steps.push_back(std::stoi(w[2]));
    }
    return steps;
}

// The bytes of an array, to compare results bit for bit.
template <class A> std::string bytes(const A& a) {
    const auto f = a.flat();
    return std::string(reinterpret_cast<const char*>(f.data()), f.size() * sizeof(f[0]));
}

// Printed lines without the CPU-time report, which depends on the machine.
std::string without_timing(const std::string& out) {
    std::string kept;
    for (const auto& l : test_support::lines(out))
        if (l.find("CPU") == std::string::npos && l.find("cpu") == std::string::npos) kept += l + "\n";
    return kept;
}

// A device of nz = 7 points, ne = 14 total energies E(i) = i/64 eV and
// nez = 10 in-plane energies Ez(j) = (j - 1)/100 eV, so that low energies
// have in-plane points above them; band half-width 2; Green's functions of
// fixed pseudo-random values; LO phonons of two grid steps; self-energies
// that start from nonzero values, so that the routines are seen to add.
class NegfThreads : public ::testing::Test {
  protected:
    static constexpr int nz = 7, ne = 14, nez = 10, nr = 2;

    void SetUp() override {
        sq3::run_state::reset_all();
        dir_ = test_support::fresh_dir(std::string("negf_threads_") +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        gv::greendirectoryc = gv::greendirectorytestdebugc = (dir_ / "").string();
        nc::nz = nz;
        nc::ne = ne;
        nc::nez = nez;
        nc::nr_dself = nr;
        nc::delta = 5.0;
        nc::delta_nm = 0.5;
        pc::temperature = 300.0;
        pc::elementary_charge = 1.602176634e-19;
        pc::dielectric_const = 8.854187817e-22;
        pc::planck_constant = 4.135667696e-15;
        mpc::boltzmann_constant = 1.380649e-23;
        mpc::electron_mass = 9.1093837015e-31;
        mpc::speed_of_light = 299792458.0;
        pc::debye_screening_length = 100.0;
        pc::lo_phononenergy = 2.0 / 64.0;
        pc::lattice_constv = {5.6534, 5.6534, 5.6534};
        gv::crystal_type_negf_c = "zb";
        gv::pauli = 0.5;
        gv::beta = 1.0;
        gv::kappa = 2.0;
        gv::artificial_acoustic = 1.5;
        gv::max_ee_transfer = 3.0;
        gv::sc_boost_factor = 3;

        ASSERT_TRUE(gv::e_mappingv.allocate({ne}));
        ASSERT_TRUE(gv::ez_mappingv.allocate({nez}));
        for (int i = 1; i <= ne; ++i)
            gv::e_mappingv(i) = i / 64.0;
        for (int j = 1; j <= nez; ++j)
            gv::ez_mappingv(j) = (j - 1) / 100.0;
        ASSERT_TRUE(gv::lo_couplingm.allocate({ne, ne}));
        ASSERT_TRUE(gv::lo_pairsv.allocate({5 * ne}));
        for (auto* a : {&gv::lo_abs_normv, &gv::lo_emi_normv})
            ASSERT_TRUE(a->allocate({ne}));
        ASSERT_TRUE(gv::lo_abs_numberv.allocate({ne}));
        ASSERT_TRUE(gv::lo_emi_numberv.allocate({ne}));
        ASSERT_TRUE(gv::kineticm.allocate({nz, ne}));
        ASSERT_TRUE(gv::non_par_massm.allocate({nz, ne}));
        for (int i = 1; i <= ne; ++i)
            for (int z = 1; z <= nz; ++z) {
                gv::non_par_massm(z, i) = 0.067 * (1.0 + 0.01 * i);
                gv::kineticm(z, i) = 3.80998 / (gv::non_par_massm(z, i) * nc::delta * nc::delta);
            }
        for (auto* a : {&gv::dielec_eps0v, &gv::dielec_epsinfv, &gv::dopingv, &gv::alloy_concentrationv,
                        &gv::alloy_pot_differencev, &gv::massv, &nc::x_coordv})
            ASSERT_TRUE(a->allocate({nz}));
        for (int z = 1; z <= nz; ++z) {
            gv::dielec_eps0v(z) = 12.9 + 0.1 * z;
            gv::dielec_epsinfv(z) = 10.9 + 0.05 * z;
            gv::dopingv(z) = 1e-8 * (1.0 + 0.1 * z);
            gv::alloy_concentrationv(z) = 0.1 * z;
            gv::alloy_pot_differencev(z) = 0.4 - 0.02 * z;
            gv::massv(z) = 0.067;
            nc::x_coordv(z) = 0.5 * (z - 1);
        }
        ASSERT_TRUE(gv::greenrt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::greenlt4.allocate({nz, nz, nez, ne}));
        std::mt19937 gen(113);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (auto* g : {&gv::greenrt4, &gv::greenlt4})
            for (complex8& x : g->flat())
                x = complex8(u(gen), u(gen));
        ASSERT_TRUE(gv::selfrt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}));
        ASSERT_TRUE(gv::selflt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}));
        start_ = std::vector<complex8>(gv::selfrt4.size());
        for (complex8& x : start_)
            x = complex8(u(gen), u(gen));
        sq3::subroutines::lo_phonon_pairs();
        ASSERT_GT(gv::number_of_lopairs, 3);
        ASSERT_TRUE(gv::theta_integral6t4.allocate({0, 1, 1, 1}, {nr, nez, nez, ne}));
        ASSERT_TRUE(gv::lo_theta_intt5.allocate({0, 1, 1, 1, 1}, {nr, nez, nez, 5 * ne, 2}));
        ASSERT_TRUE(gv::theta_wl_debyet5.allocate({0, 1, 1, 1, 1}, {nr, nez, ne, nez, ne}));
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        omp_set_num_threads(1);
        fs::remove_all(dir_);
    }

    // The self-energies back at their start values.
    void restart_self_energies() {
        std::copy(start_.begin(), start_.end(), gv::selfrt4.begin());
        std::copy(start_.begin(), start_.end(), gv::selflt4.begin());
    }
    // The coupling tables of the fixture, on one thread.
    void coupling_tables() {
        gv::charged_impl = gv::pop_phononl = gv::electron_electronl = true;
        omp_set_num_threads(1);
        const auto r = run_captured([] { sq3::subroutines::fill_theta_integrals2(); });
        ASSERT_FALSE(r.stopped()) << r.out;
    }
    std::string file(const std::string& name) const { return test_support::read_file(dir_ / name); }

    // What a routine left on `threads` threads: the printed lines, the
    // bytes of the arrays and files named.
    struct result {
        std::string out;
        std::vector<std::string> arrays, files;
        bool stopped;
    };
    result run_on(int threads, const std::function<void()>& routine,
                  const std::vector<std::function<std::string()>>& arrays,
                  const std::vector<std::string>& files = {}) {
        omp_set_num_threads(threads);
        const auto r = run_captured(routine);
        omp_set_num_threads(1);
        result got{without_timing(r.out), {}, {}, r.stopped()};
        for (const auto& a : arrays)
            got.arrays.push_back(a());
        for (const auto& f : files)
            got.files.push_back(file(f));
        return got;
    }
    // Runs `routine` on 1, 2 and 8 threads, each time after `prepare`, and
    // expects every result to equal the one-thread one bit for bit.
    result same_on_all_thread_counts(const std::function<void()>& prepare,
                                     const std::function<void()>& routine,
                                     const std::vector<std::function<std::string()>>& arrays,
                                     const std::vector<std::string>& files = {}) {
        result first;
        for (int threads : thread_counts) {
            SCOPED_TRACE(threads);
            prepare();
            const result got = run_on(threads, routine, arrays, files);
            EXPECT_FALSE(got.stopped) << got.out;
            if (threads == 1) {
                first = got;
                continue;
            }
            EXPECT_EQ(got.out, first.out);
            for (std::size_t i = 0; i < arrays.size(); ++i)
                EXPECT_TRUE(got.arrays[i] == first.arrays[i]) << "array " << i << " differs";
            for (std::size_t i = 0; i < files.size(); ++i)
                EXPECT_EQ(got.files[i], first.files[i]) << files[i];
        }
        return first;
    }
    static std::string self_r() { return bytes(gv::selfrt4); }
    static std::string self_l() { return bytes(gv::selflt4); }

    fs::path dir_;
    std::vector<complex8> start_;
};

TEST_F(NegfThreads, CouplingTablesAreTheSameOnAnyThreadCount) {
    gv::charged_impl = gv::pop_phononl = gv::electron_electronl = true;
    for (const bool boost : {false, true}) {
        SCOPED_TRACE(boost);
        gv::boostl = boost;
        const auto prepare = [] {
            gv::theta_integral6t4.fill(99.0);
            gv::lo_theta_intt5.fill(99.0);
            gv::theta_wl_debyet5.fill(99.0);
        };
        const auto r = same_on_all_thread_counts(prepare, [] { sq3::subroutines::fill_theta_integrals2(); },
                                                 {[] { return bytes(gv::theta_integral6t4); },
                                                  [] { return bytes(gv::lo_theta_intt5); },
                                                  [] { return bytes(gv::theta_wl_debyet5); }});
        EXPECT_EQ(r.out,
                  " Calculate the coupling integrals (theta-integrals) for the scattering with LO-phonons "
                  "and charged impurities.\n   ... charged impurity scattering\n   ... polar LO phonon "
                  "scattering\n   ... inelastic electron-electron scattering\n");
        // The mirrored halves: elastic impurity couplings symmetric in the
        // two in-plane states, electron-electron symmetric in the two states.
        const auto& e = gv::e_mappingv;
        const auto& ez = gv::ez_mappingv;
        int mirrored = 0;
        for (int i = 1; i <= ne; ++i)
            for (int k = 1; k <= nez; ++k)
                for (int k2 = 1; k2 < k; ++k2)
                    if (e(i) > ez(k) && e(i) > ez(k2)) {
                        EXPECT_EQ(gv::theta_integral6t4(1, k2, k, i), gv::theta_integral6t4(1, k, k2, i));
                        ++mirrored;
                    }
        const double kt = mpc::boltzmann_constant * pc::temperature / pc::elementary_charge;
        for (int i = 1; i <= ne; ++i)
            for (int i2 = i + 1; i2 <= ne; ++i2)
                for (int k : {1, 2, 4, 5}) // computed also under the boost
                    for (int k2 : {1, 2, 4, 5})
                        if (std::fabs(e(i) - e(i2)) / kt < gv::max_ee_transfer && e(i) > ez(k) &&
                            e(i2) > ez(k2)) {
                            EXPECT_EQ(gv::theta_wl_debyet5(2, k2, i2, k, i),
                                      gv::theta_wl_debyet5(2, k, i, k2, i2));
                            EXPECT_NE(gv::theta_wl_debyet5(2, k2, i2, k, i), 99.0);
                            ++mirrored;
                        }
        EXPECT_GT(mirrored, 100);
    }
}

// Alloy disorder and elastic acoustic phonons: the same self-energies on
// any thread count, and equal to the closed form N(k) c(m) I(m, k) added at
// every Ez point below E(k).
TEST_F(NegfThreads, ElasticSelfEnergiesAreTheClosedFormOnAnyThreadCount) {
    struct mechanism {
        const char* name;
        void (*routine)();
        std::function<double(int)> factor; // c(m), times 1 / (4 pi kineticm(1, k) delta^2)
    };
    const double pi = 3.141592653589793;
    const double v_cell = std::pow(5.6534, 3) / 4.0;
    const std::vector<mechanism> mechanisms{
        {"alloy", sq3::self_energies::alloy_ela_scattering,
         [&](int m) {
             const double x = gv::alloy_concentrationv(m), dv = gv::alloy_pot_differencev(m);
             return 2.0 * v_cell / nc::delta * x * (1.0 - x) * dv * dv;
         }},
        {"acoustic", sq3::self_energies::ac_ela_selfl,
         [](int) { return gv::kappa * gv::artificial_acoustic; }},
    };
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    for (const auto& m : mechanisms) {
        SCOPED_TRACE(m.name);
        same_on_all_thread_counts([&] { restart_self_energies(); }, m.routine, {self_r, self_l});
        double worst = 0.0, largest = 0.0;
        int untouched = 0;
        for (int k = 1; k <= ne; ++k)
            for (int z = 1; z <= nz; ++z) {
                complex8 ir{}, il{};
                for (int l = 2; l <= nez; ++l)
                    if (ez(l - 1) < e(k)) {
                        const double w = 0.5 * (ez(l) - ez(l - 1));
                        ir += w * (gv::greenrt4(z, z, l - 1, k) + gv::greenrt4(z, z, l, k));
                        il += w * (gv::greenlt4(z, z, l - 1, k) + gv::greenlt4(z, z, l, k));
                    }
                const double n = m.factor(z) / (4.0 * pi * gv::kineticm(1, k) * nc::delta * nc::delta);
                for (int l = 1; l <= nez; ++l)
                    for (int d = -nr; d <= nr; ++d) {
                        const std::size_t q =
                            static_cast<std::size_t>(&gv::selfrt4(z, d, l, k) - gv::selfrt4.begin());
                        const bool added = d == 0 && ez(l) < e(k);
                        const complex8 want_r = start_[q] + (added ? n * ir : complex8{});
                        const complex8 want_l = start_[q] + (added ? n * il : complex8{});
                        if (!added) {
                            EXPECT_EQ(gv::selfrt4(z, d, l, k), start_[q]);
                            EXPECT_EQ(gv::selflt4(z, d, l, k), start_[q]);
                            ++untouched;
                            continue;
                        }
                        largest = std::max(largest, std::abs(n * ir));
                        worst = std::max({worst, std::abs(gv::selfrt4(z, d, l, k) - want_r),
                                          std::abs(gv::selflt4(z, d, l, k) - want_l)});
                    }
            }
        EXPECT_GT(largest, 0.0);
        EXPECT_LT(worst, 1e-13 * largest);
        EXPECT_GT(untouched, 0);
    }
}

TEST_F(NegfThreads, LoPhononSelfEnergiesAndScreeningFileOnAnyThreadCount) {
    coupling_tables();
    for (const bool boost : {false, true}) {
        SCOPED_TRACE(boost);
        gv::boostl = boost;
        const auto r =
            same_on_all_thread_counts([&] { restart_self_energies(); },
                                      [] { sq3::self_energies::lesserselfenergyinelasticlophonons(); },
                                      {self_r, self_l}, {"aver_beta.dat"});
        EXPECT_EQ(test_support::contains(r.out, "LO-phonon boost"), boost);
        EXPECT_EQ(test_support::lines(file("aver_beta.dat")).size(), static_cast<std::size_t>(nr));
        EXPECT_FALSE(r.arrays[0] == std::string(reinterpret_cast<const char*>(start_.data()),
                                                start_.size() * sizeof(complex8)));
    }
}

// Under the boost with factor 3 and nez = 10 only the partner intervals
// u = 1, 4, 7 enter the LO-phonon and the impurity self-energies: a Green's
// function that is nonzero at one in-plane point v alone reaches the
// self-energy exactly when v is an end of one of them, on one thread as on
// eight.
TEST_F(NegfThreads, BoostedPartnersAreEveryThirdInterval) {
    coupling_tables();
    gv::boostl = true;
    gv::eta = 1.0;
    const auto greenr = std::vector<complex8>(gv::greenrt4.begin(), gv::greenrt4.end());
    const auto greenl = std::vector<complex8>(gv::greenlt4.begin(), gv::greenlt4.end());
    const struct {
        const char* name;
        void (*routine)();
    } routines[] = {{"LO phonons", sq3::self_energies::lesserselfenergyinelasticlophonons},
                    {"impurities", sq3::self_energies::el_imp_comb}};
    for (const auto& routine : routines)
        for (int v = 1; v <= nez; ++v) {
            SCOPED_TRACE(std::string(routine.name) + " v = " + std::to_string(v));
            // Keep only in-plane point v of the Green's functions.
            for (int i = 1; i <= ne; ++i)
                for (int l = 1; l <= nez; ++l)
                    for (int b = 1; b <= nz; ++b)
                        for (int a = 1; a <= nz; ++a) {
                            const auto q =
                                static_cast<std::size_t>(&gv::greenrt4(a, b, l, i) - gv::greenrt4.begin());
                            gv::greenrt4(a, b, l, i) = l == v ? greenr[q] : complex8{};
                            gv::greenlt4(a, b, l, i) = l == v ? greenl[q] : complex8{};
                        }
            std::string first;
            for (int threads : {1, 8}) {
                gv::selfrt4.fill(complex8{});
                gv::selflt4.fill(complex8{});
                omp_set_num_threads(threads);
                const auto r = run_captured(routine.routine);
                omp_set_num_threads(1);
                ASSERT_FALSE(r.stopped()) << r.out;
                double largest = 0.0;
                for (const complex8& x : gv::selflt4)
                    largest = std::max(largest, std::abs(x));
                const bool used = v == 1 || v == 2 || v == 4 || v == 5 || v == 7 || v == 8;
                EXPECT_EQ(largest > 0.0, used) << threads << " threads";
                if (threads == 1)
                    first = self_l();
                else
                    EXPECT_TRUE(self_l() == first);
            }
        }
}

TEST_F(NegfThreads, ImpuritySelfEnergyAndWindowFilesOnAnyThreadCount) {
    coupling_tables();
    gv::eta = 1.0;
    for (const bool boost : {false, true}) {
        SCOPED_TRACE(boost);
        gv::boostl = boost;
        const auto r = same_on_all_thread_counts([&] { restart_self_energies(); },
                                                 [] { sq3::self_energies::el_imp_comb(); }, {self_r, self_l},
                                                 {"dopingM.dat", "dielec0.dat"});
        EXPECT_TRUE(test_support::has_line(
            r.out, " number of nondiagonal (z,z')-bands of the self-energies: Nr_dself =          2"))
            << r.out;
        EXPECT_EQ(test_support::lines(file("dopingM.dat")).size(), static_cast<std::size_t>(nz));
        EXPECT_FALSE(r.arrays[1] == std::string(reinterpret_cast<const char*>(start_.data()),
                                                start_.size() * sizeof(complex8)));
    }
}

// The interface-roughness loop keeps the energies in order on any thread
// count: the same self-energies and potential file.
TEST_F(NegfThreads, InterfaceRoughnessOnAnyThreadCount) {
    gv::negfinputdirectoryc = std::string(SEMQUILL_DATA_DIR) + "/semquill3/input_files/NEGF/";
    for (auto* a : {&gv::ex_potentialv, &gv::correlation_lengthv, &gv::roughness_widthv})
        ASSERT_TRUE(a->allocate({nz}));
    for (int z = 1; z <= nz; ++z) {
        gv::ex_potentialv(z) = z >= 4 ? 0.2 : 0.0;
        gv::correlation_lengthv(z) = z == 4 ? 15.0 : 20.0;
        gv::roughness_widthv(z) = z == 4 ? 4.0 : 6.0;
    }
    // The Bessel table is read once per run, by the first call.
    ASSERT_FALSE(run_captured([] { sq3::special_function_tables::read_bessel(); }).stopped());
    const auto r = same_on_all_thread_counts([&] { restart_self_energies(); },
                                             [] { sq3::self_energies::inter_face_roughness(); },
                                             {self_r, self_l}, {"interface_potential.dat"});
    EXPECT_FALSE(r.arrays[0] ==
                 std::string(reinterpret_cast<const char*>(start_.data()), start_.size() * sizeof(complex8)));
    EXPECT_EQ(test_support::lines(file("interface_potential.dat")).size(), static_cast<std::size_t>(nz + 1));
}

// A band wider than the device is refused before any work, with its values.
TEST_F(NegfThreads, BandWiderThanTheDeviceIsRefused) {
    nc::nr_dself = nz + 1;
    gv::selfrt4.fill(complex8(3.0, 0.0));
    omp_set_num_threads(4);
    const auto r = run_captured([] { sq3::self_energies::lesserselfenergyinelasticlophonons(); });
    omp_set_num_threads(1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.out,
        " Error LesserSelfEnergyInelasticLOphonons: nr_dself =            8  exceeds nz =            7\n");
    EXPECT_FALSE(fs::exists(dir_ / "aver_beta.dat"));
    for (const complex8& x : gv::selfrt4)
        ASSERT_EQ(x, complex8(3.0, 0.0));
}

TEST_F(NegfThreads, GainTablesAndProgressLinesOnAnyThreadCount) {
    gv::photon_number = 12;
    gv::min_photon = -0.01;
    gv::max_photon = 0.1;
    gv::gainintegratedevicefromtov = {0.0, 3.0};
    const std::vector<std::string> files{"gain_Re_ind007.dat",
                                         "gain_integrated_energy_ind007.dat",
                                         "gain_integrated_wavelength_ind007.dat",
                                         "sigma_Re_ind007.dat",
                                         "sigma_Im_ind007.dat",
                                         "sigma_Im_aver_ind007.dat"};
    const auto r =
        same_on_all_thread_counts([] {}, [] { sq3::subroutines::calculateandoutputgain(7); }, {}, files);
    // Each step once, in ascending order.
    const std::vector<int> steps = gain_steps(r.out);
    std::vector<int> want(12);
    for (int s = 1; s <= 12; ++s)
        want[static_cast<std::size_t>(s - 1)] = s;
    EXPECT_EQ(steps, want) << r.out;
    EXPECT_EQ(test_support::lines(file("gain_Re_ind007.dat")).size(), 12U);
}

// A vanishing gain denominator at step 3 on four threads: the progress
// lines of steps 1 and 2, the diagnostics of step 3, nothing of step 4 and
// no table written.
TEST_F(NegfThreads, GainDivisionByZeroAtStepThreeOnFourThreads) {
    for (int i = 1; i <= ne; ++i)
        for (int l = 1; l <= nez; ++l)
            for (int b = 1; b <= nz; ++b)
                for (int a = 1; a <= nz; ++a) {
                    gv::greenrt4(a, b, l, i) = complex8{};
                    gv::greenlt4(a, b, l, i) = a == b ? complex8(0.0, 1.0) : complex8{};
                }
    gv::photon_number = 5;
    gv::min_photon = -0.02;
    gv::max_photon = 0.06;
    omp_set_num_threads(4);
    const auto r = run_captured([] { sq3::subroutines::calculateandoutputgain(0); });
    omp_set_num_threads(1);
    EXPECT_EQ(r.status, 1);
    const auto lines = test_support::lines(r.out);
    EXPECT_EQ(gain_steps(r.out), (std::vector<int>{1, 2})) << r.out;
    EXPECT_TRUE(test_support::has_line(r.out, " photon_number PhotonEnergyStep =            3")) << r.out;
    EXPECT_EQ(test_support::printed_line(lines, -1), " Error CalculateAndOutputGain: Division by zero")
        << r.out;
    EXPECT_FALSE(fs::exists(dir_ / "gain_Re_ind000.dat"));
}

} // namespace

// A coupling function that stops inside the threaded loop (here: a doping
// for which the screened electron-electron model collapses) ends the run
// with its message lines whole and status 1, as on one thread.
TEST_F(NegfThreads, StopOfACouplingFunctionOnTheThreads) {
    gv::dopingv.fill(1e-3);
    gv::electron_electronl = true;
    omp_set_num_threads(4);
    const auto r = run_captured([] { sq3::subroutines::fill_theta_integrals2(); });
    omp_set_num_threads(1);
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> allowed{
        " Calculate the coupling integrals (theta-integrals) for the scattering with LO-phonons and charged "
        "impurities.",
        "   ... inelastic electron-electron scattering", " attention: Boltzmann model collapses!",
        " temp-0.25d0*temp**2 is negative"};
    int collapses = 0;
    for (const auto& l : test_support::lines(r.out)) {
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), l), allowed.end()) << l;
        if (l == allowed[2]) ++collapses;
    }
    EXPECT_GE(collapses, 1) << r.out;
    EXPECT_TRUE(test_support::has_line(r.out, allowed[3])) << r.out;
}
