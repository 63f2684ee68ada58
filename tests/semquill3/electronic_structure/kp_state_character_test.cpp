// The band character of stored k.p states: the orbital projections form a
// complete orthonormal set and pick the angular-momentum states they name;
// the band-basis weights land in their slots with the box measure of the
// point; the index checks of the entry and its stop.
#include "kp_matrix_fixture.hpp"

#include "electronic_structure/auxiliaries_to_extract_info/mod_examine_kp_state.hpp"

#include <random>

namespace {

namespace ek = sq3::mod_examine_kp_state;
using sq3::at1;
using test_support::run_captured;
using cplx = std::complex<double>;
using six = std::array<cplx, 6>;

six normalized(six c) {
    double n = 0;
    for (const auto& v : c)
        n += std::norm(v);
    for (auto& v : c)
        v /= std::sqrt(n);
    return c;
}

double total(const ek::slot_weights& s) {
    double t = 0;
    for (double v : s)
        t += v;
    return t;
}

class KpStateCharacter : public KpMatrix {
  protected:
    // The state store of cluster 1 for the carrier (1 "el", 2 "hl"): four
    // eigenvalues, one boundary variant, K vector and k-parallel point,
    // every spinor zero.
    sq3::quantum_solutions::kp_solution& store(int charge, int n_comp, int bc_sets = 1) {
        auto& qcv = at1(sq3::quantum_solutions::kpchargev, charge).qcv;
        qcv.assign(1, {});
        auto& s = at1(qcv, 1);
        s.num_max_ev = 4;
        s.num_bc_sets = bc_sets;
        s.num_kpar = 1;
        s.num_k_sl_points = 2;
        for (int d = 1; d <= sq3::module_common_masks::domain_dimension; ++d)
            at1(s.boundarycv, d) = "dir";
        s.spinorm.allocate({n_comp, sq3::gitter::dim_qrv(1), 4, bc_sets, 1, 1}, cplx(0));
        return s;
    }
    // The cluster point of the node at the centre of the device.
    static int centre_point() {
        const int G = sq3::gitter::dim_qrv(1);
        for (int p = 1; p <= G; ++p) {
            const auto n = sq3::structure_functions::getphysicalgridpoint_from_iqr(1, p);
            bool centre = true;
            for (int d = 1; d <= sq3::module_common_masks::domain_dimension; ++d)
                centre = centre && at1(n, d) == 3;
            if (centre) return p;
        }
        ADD_FAILURE() << "no centre node";
        return 1;
    }
};

} // namespace

TEST(KpStateProjections, CompleteOrthonormalSetForBothLattices) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const char* lattice : {"zb", "wz"}) {
        for (int n = 0; n < 20; ++n) {
            six c;
            for (auto& v : c)
                v = cplx(u(gen), u(gen));
            const auto s = ek::orbital_projections(lattice, normalized(c), 2.5);
            EXPECT_NEAR(at1(s, 1), 0, 0) << lattice;
            EXPECT_NEAR(at1(s, 2), 0, 0) << lattice;
            EXPECT_NEAR(total(s), 2.5, 1e-12) << lattice;
        }
    }
    const six any = normalized({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(total(ek::orbital_projections("--", any, 1)), 0);
}

TEST(KpStateProjections, NamedStatesFillTheirOwnSlot) {
    const cplx i(0, 1);
    struct row {
        const char* what;
        const char* lattice;
        six c; // X up, Y up, Z up, X down, Y down, Z down
        int slot;
    };
    const row rows[] = {
        {"zb heavy hole up (X + iY) up", "zb", {1, i, 0, 0, 0, 0}, 3},
        {"zb heavy hole down (X - iY) down", "zb", {0, 0, 0, 1, -i, 0}, 4},
        {"zb split-off up Z up + (X + iY) down", "zb", {0, 0, 1, 1, i, 0}, 7},
        {"zb split-off down (X - iY) up - Z down", "zb", {-i, -1, 0, 0, 0, i}, 8},
        {"zb light hole up", "zb", {0, 0, -2.0 * i, i, -1, 0}, 5},
        {"zb light hole down", "zb", {1, -i, 0, 0, 0, 2}, 6},
        {"wz heavy hole up", "wz", {1, i, 0, 0, 0, 0}, 3},
        {"wz (X - iY) up", "wz", {1, -i, 0, 0, 0, 0}, 5},
        {"wz (X + iY) down", "wz", {0, 0, 0, 1, i, 0}, 6},
        {"wz (X - iY) down", "wz", {0, 0, 0, 1, -i, 0}, 4},
        {"wz Z up alone", "wz", {0, 0, 1, 0, 0, 0}, 7},
        {"wz Z down alone", "wz", {0, 0, 0, 0, 0, 1}, 8},
    };
    for (const auto& r : rows) {
        const auto s = ek::orbital_projections(r.lattice, normalized(r.c), 1);
        for (int q = 1; q <= 8; ++q)
            EXPECT_NEAR(at1(s, q), q == r.slot ? 1.0 : 0.0, 1e-12) << r.what << " slot " << q;
    }
}

TEST_F(KpStateCharacter, BoxIntegrationWeightsTakeTheBoxMeasureAndTheSlotOrder) {
    struct row {
        int dim;
        const char* model;
        bands cluster;
        std::vector<int> slot_of_component;
    };
    const row rows[] = {
        {1, "8x8", eight_band(), {1, 2, 3, 5, 6, 4, 7, 8}},
        {2, "8x8", eight_band(), {1, 2, 3, 5, 6, 4, 7, 8}},
        {3, "8x8", eight_band(), {1, 2, 3, 5, 6, 4, 7, 8}},
        {1, "6x6", {{"class"}, {"kp_6b", "kp_6b", "kp_6b"}}, {3, 5, 6, 4, 7, 8}},
        {2, "4x4", {{"class"}, {"kp_4b", "kp_4b"}}, {3, 5, 6, 4}},
    };
    const double spacing = 2.0; // Angstrom: an inner node's box measure is spacing^dim
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.dim) + "D " + r.model);
        fresh();
        cluster_bands = r.cluster;
        gaas(r.dim, 5, spacing);
        controls(r.dim, "box-integration");
        const int n = static_cast<int>(r.slot_of_component.size());
        auto& s = store(2, n);
        const int p = centre_point();
        for (int c = 1; c <= n; ++c)
            s.spinorm(c, p, 3, 1, 1, 1) = cplx(0.1 * c, -0.05 * c);
        ek::state_character w{};
        const auto run = run_captured([&] { w = ek::examine_kp_state(1, 2, 3, 1, 1, 1); });
        ASSERT_FALSE(run.stopped()) << run.out << run.message;
        const double measure = std::pow(spacing, r.dim);
        std::array<double, 8> want{};
        double sum = 0;
        for (int c = 1; c <= n; ++c) {
            at1(want, at1(r.slot_of_component, c)) = 0.0125 * c * c * measure;
            sum += 0.0125 * c * c * measure;
        }
        for (int q = 1; q <= 8; ++q)
            EXPECT_NEAR(at1(w, q), at1(want, q), 1e-12) << "slot " << q;
        EXPECT_NEAR(at1(w, 9), sum, 1e-12);
        // Another eigenvalue holds nothing.
        const auto other = ek::examine_kp_state(1, 2, 2, 1, 1, 1);
        EXPECT_EQ(at1(other, 9), 0);
    }
}

TEST_F(KpStateCharacter, FiniteDifferencesProjectHolesAndSkipElectrons) {
    // A conduction-band part and a valence part of norm 1/2 at the centre
    // node. A 1D zincblende cluster quantizes the angular momentum along its
    // growth axis x: its heavy holes are (Y +- iZ) with spin up or down along
    // x, (up +- down) / sqrt 2; a heavy hole along z, (X + iY) up, is no heavy
    // hole there. 2D clusters keep the z axis.
    const cplx i(0, 1);
    const double a = 0.5 / std::sqrt(2.0);
    const struct {
        int dim;
        const char* what;
        six c; // X up, Y up, Z up, X down, Y down, Z down
        int slot;
        double weight; // of the slot
    } rows[] = {
        {1, "(Y + iZ) up along x", {0, a, i * a, 0, a, i * a}, 3, 0.5},
        {1, "(Y - iZ) down along x", {0, a, -i * a, 0, -a, i * a}, 4, 0.5},
        {1, "(X + iY) up along z: a quarter heavy", {0.5, 0.5 * i, 0, 0, 0, 0}, 3, 0.0625},
        {2, "(X + iY) up along z", {0.5, 0.5 * i, 0, 0, 0, 0}, 3, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.dim) + "D " + row.what);
        fresh();
        gaas(row.dim, 5, 2.0);
        controls(row.dim, row.dim == 1 ? "finitedifference1D" : "finite-differences");
        const int p = centre_point();
        for (int charge : {1, 2}) {
            auto& s = store(charge, 8);
            s.spinorm(1, p, 1, 1, 1, 1) = 0.5;
            for (int c = 1; c <= 6; ++c)
                s.spinorm(2 + c, p, 1, 1, 1, 1) = at1(row.c, c);
        }
        ek::state_character hl{}, el{};
        const auto run = run_captured([&] {
            hl = ek::examine_kp_state(1, 2, 1, 1, 1, 1);
            el = ek::examine_kp_state(1, 1, 1, 1, 1, 1);
        });
        ASSERT_FALSE(run.stopped()) << run.out << run.message;
        // The box measure of an inner node is spacing^dim; the s part is not counted.
        const double measure = std::pow(2.0, row.dim);
        EXPECT_NEAR(at1(hl, row.slot), measure * row.weight, 1e-12);
        for (int q = 1; q <= 8; ++q) {
            if (row.weight == 0.5 && q != row.slot) {
                EXPECT_NEAR(at1(hl, q), 0.0, 1e-12) << "slot " << q;
            }
            EXPECT_EQ(at1(el, q), 0) << "slot " << q;
        }
        EXPECT_NEAR(at1(hl, 9), measure * 0.5, 1e-12);
    }
}

TEST_F(KpStateCharacter, IndicesOutOfRangeGiveZerosAndABadBoundaryVariantStops) {
    gaas(1, 5, 2.0);
    controls(1, "box-integration");
    auto& s = store(2, 8);
    for (int c = 1; c <= 8; ++c)
        s.spinorm(c, centre_point(), 1, 1, 1, 1) = 1;
    struct row {
        const char* what;
        int ev, kpar, K;
        bool keep_all_K;
        bool zero;
    };
    const row rows[] = {
        {"the state itself", 1, 1, 1, false, false},
        {"eigenvalue 0", 0, 1, 1, false, true},
        {"eigenvalue above the stored ones", 5, 1, 1, false, true},
        {"k-parallel point 2 of 1", 1, 2, 1, false, true},
        {"K 2 with only the first K kept", 1, 1, 2, false, true},
        {"K 2 kept but not stored", 1, 1, 2, true, true},
        {"K 3 of 2", 1, 1, 3, true, true},
        {"K 0", 1, 1, 0, true, true},
    };
    for (const auto& r : rows) {
        sq3::control_numeric::sl_savewavefunctionsl = r.keep_all_K;
        ek::state_character w{};
        const auto run = run_captured([&] { w = ek::examine_kp_state(1, 2, r.ev, r.kpar, r.K, 1); });
        ASSERT_FALSE(run.stopped()) << r.what << run.out;
        if (r.zero)
            for (double v : w)
                EXPECT_EQ(v, 0) << r.what;
        else
            EXPECT_NEAR(at1(w, 9), 16.0, 1e-12) << r.what;
    }
    sq3::control_numeric::sl_savewavefunctionsl = false;
    for (int variant : {0, 2}) {
        const auto run = run_captured([&] { ek::examine_kp_state(1, 2, 1, 1, 1, variant); });
        EXPECT_TRUE(run.stopped()) << variant;
        EXPECT_EQ(run.message, "Error Examine_kp_State: dim_boundary out of range.") << run.out;
    }
    // A cluster whose carrier has no stored states gives zeros.
    at1(sq3::quantum_solutions::kpchargev, 2).qcv.clear();
    const auto none = ek::examine_kp_state(1, 2, 1, 1, 1, 1);
    EXPECT_EQ(at1(none, 9), 0);
}

TEST_F(KpStateCharacter, FiniteDifferencesInTwoAndThreeDimensionsTakeTheBoxAreaOrVolume) {
    // A hole state at the centre node alone: under finite differences the
    // total is |spinor|^2 times the node's box, spacing^2 in 2D and
    // spacing^3 in 3D, so that a normalized state adds up to 1.
    const double spacing = 2.0;
    for (int dim : {2, 3}) {
        SCOPED_TRACE(std::to_string(dim) + "D");
        fresh();
        gaas(dim, 5, spacing);
        controls(dim, "finite-differences");
        auto& s = store(2, 8);
        const int p = centre_point();
        double norm = 0;
        for (int c = 3; c <= 8; ++c) {
            s.spinorm(c, p, 1, 1, 1, 1) = cplx(0.1 * c, 0.02 * c);
            norm += std::norm(s.spinorm(c, p, 1, 1, 1, 1));
        }
        const auto w = ek::examine_kp_state(1, 2, 1, 1, 1, 1);
        EXPECT_NEAR(at1(w, 9), norm * std::pow(spacing, dim), 1e-12);
        EXPECT_EQ(at1(w, 1) + at1(w, 2), 0.0);
    }
}
