/*
 * Checks how the conduction band minima of a quantum cluster are grouped into classes with equal
 * inverse mass tensors, and how quantum models are listed by kind. A small in-memory device
 * answers the sorter's questions about clusters, points, materials and tensors through callbacks,
 * so no input files are needed. The classes come back in the result, one entry per model, while
 * the lists by kind are left in namespace-level variables. Printed text is captured and compared
 * too, including the messages that precede a stop.
 */
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/quantum_cluster/mod_equivalent_cb_valleys.hpp"
#include "input_parser/quantum_cluster/mod_qmods_sorted.hpp"
#include "input_parser/quantum_cluster/mod_sort_quantum_models.hpp"

#include <gtest/gtest.h>

#include <map>

namespace sqm = sq3::mod_sort_quantum_models;
namespace ecv = sq3::mod_equivalent_cb_valleys;
namespace qs = sq3::mod_qmods_sorted;

namespace {

// The off-diagonal elements are zero, so two such tensors can differ only in a, b or c.
sq3::matrix3 diagonal(double a, double b, double c) {
    return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}};
}

// A small device: quantum clusters with their grid points, a material and an
// alloy content per point, and per material the inverse mass tensors of the
// minima of conduction band 1.
struct device {
    std::map<int, std::vector<int>> cluster_points;
    std::map<int, bool> active;
    std::map<int, int> material_at; // grid point -> material
    std::map<int, double> alloy_at; // grid point -> alloy content
    std::map<int, int> degeneracy;  // material -> degeneracy of band 1
    std::map<int, int> minima;      // material -> number of minima of band 1
    // Minimum numbers start at 1. The band is not passed on, because the device describes band 1
    // only.
    std::function<sq3::matrix3(int material, int minimum, double x)> tensor;

    // The callbacks hold a pointer to this device, so it must outlive the returned data and stay
    // where it is. Changes made to its maps later are still seen.
    sqm::quantum_cluster_data data() {
        sqm::quantum_cluster_data d;
        // The lookups use at, which throws std::out_of_range for an unknown key, whereas
        // operator[] would quietly insert a zero. Each point and material that a test uses
        // therefore needs its entries.
        d.cluster_active = [this](int c) { return active.at(c); };
        d.qm_cluster_grid_points = [this](int c) { return cluster_points.at(c); };
        d.material_of_point = [this](int p) { return material_at.at(p); };
        d.alloy_content = [this](int p, int) { return alloy_at.at(p); };
        d.cb_degeneracy = [this](int m, int) { return degeneracy.at(m); };
        // Material 99 is reserved for the test of an unknown material model; all others report
        // model 1.
        d.valleys.material_model_number = [](int m) { return m == 99 ? 7 : 1; };
        d.valleys.number_of_minima = [this](int m, int) { return minima.at(m); };
        d.valleys.cb_imxyz = [this](int m, int, int minimum, double x) { return tensor(m, minimum, x); };
        return d;
    }
};

// One cluster of three points of material 1 with n minima.
device one_material(int n, std::function<sq3::matrix3(int, int, double)> tensor) {
    device d;
    // The point numbers do not start at 1, so a point number cannot be mistaken for its position
    // in the cluster.
    d.cluster_points[1] = {4, 5, 6};
    d.active[1] = true;
    for (int p : {4, 5, 6}) {
        d.material_at[p] = 1;
        d.alloy_at[p] = 0.0;
    }
    d.degeneracy[1] = n;
    d.minima[1] = n;
    d.tensor = std::move(tensor);
    return d;
}

// The third number is the band kind, 1 for conduction and 2 for valence. The fourth is the model
// type: 1 effective mass, 2 8x8 k.p and, for valence bands only, 3 for 6x6 and 4 for 4x4. The list
// holds the band numbers.
sqm::quantum_model cb_efm(int number, int cluster) {
    return {number, cluster, 1, 1, {1}};
}

TEST(SortQuantumModels, SixMinimaEqualInPairsGiveThreeClasses) {
    device dev = one_material(6, [](int, int m, double) {
        // Integer division pairs the minima. The pairs get (1, 2, 0.5), (0.5, 2, 1) and (1/3, 2,
        // 1.5); the first two hold the same numbers in another order, so tensors must be compared
        // element by element.
        const double g = (m + 1) / 2; // 1,1,2,2,3,3
        return diagonal(1.0 / g, 2.0, 0.5 * g);
    });
    const std::vector<sqm::quantum_model> models{cb_efm(1, 1)};
    sq3::out::capture cap;
    const auto result = sqm::sort_quantum_models(models, dev.data());
    ASSERT_EQ(result.size(), 1u);
    const auto& r = result[0];
    EXPECT_EQ(r.n_inequiv_minima, 3);
    EXPECT_EQ(r.n_equiv_minimav, (std::vector<int>{2, 2, 2}));
    // ASSERT, because the lines below index three groups and would read past the end if there were
    // fewer.
    ASSERT_EQ(r.equiv_minima_groupv.size(), 3u);
    EXPECT_EQ(r.equiv_minima_groupv[0].minimav, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.equiv_minima_groupv[1].minimav, (std::vector<int>{3, 4}));
    EXPECT_EQ(r.equiv_minima_groupv[2].minimav, (std::vector<int>{5, 6}));

    // The matrix comes first: row i, column j is T if minima i and j are equivalent, so three
    // classes of two show as 2x2 blocks along the diagonal.
    const std::string expected =
        " T T F F F F\n"
        " T T F F F F\n"
        " F F T T F F\n"
        " F F T T F F\n"
        " F F F F T T\n"
        " F F F F T T\n"
        " Number of inequivalent minimas handled by quantum model            1 is =            3\n"
        " Such inequivalent minimas may consist of groups of equivalent minimas.\n"
        " A representative minimum number for each of those groups is given by:\n"
        " Inequivalent minimum number (group)  =            1\n"
        " Number of equivalent minima in group =            2\n"
        " Equivalent minima numbers in group   =            1           2\n"
        " Inequivalent minimum number (group)  =            2\n"
        " Number of equivalent minima in group =            2\n"
        " Equivalent minima numbers in group   =            3           4\n"
        " Inequivalent minimum number (group)  =            3\n"
        " Number of equivalent minima in group =            2\n"
        " Equivalent minima numbers in group   =            5           6\n";
    EXPECT_EQ(cap.str(), expected);
}

TEST(SortQuantumModels, EqualTensorsGiveOneClass) {
    device dev = one_material(4, [](int, int, double) { return diagonal(1, 2, 3); });
    const std::vector<sqm::quantum_model> models{cb_efm(1, 1)};
    sq3::out::capture cap;
    // Copies the entry, since the returned vector is a temporary that is gone after this
    // statement; a reference to its element would dangle.
    const auto r = sqm::sort_quantum_models(models, dev.data())[0];
    EXPECT_EQ(r.n_inequiv_minima, 1);
    EXPECT_EQ(r.equiv_minima_groupv[0].minimav, (std::vector<int>{1, 2, 3, 4}));
}

TEST(SortQuantumModels, NonTransitiveEquivalenceLosesAMinimum) {
    // within 1e-6: 1 ~ 2 and 2 ~ 3, but 1 and 3 differ by 1.6e-6
    device dev = one_material(3, [](int, int m, double) { return diagonal(1.0 + (m - 1) * 0.8e-6, 1, 1); });
    const std::vector<sqm::quantum_model> models{cb_efm(1, 1)};
    sq3::out::capture cap;
    // Minimum 2 matches both neighbours, which do not match each other, so no split into classes
    // is consistent. The sorter must stop instead of returning groups that do not add up to three
    // minima.
    EXPECT_THROW(sqm::sort_quantum_models(models, dev.data()), sq3::stop_exception);
    const std::string s = cap.str();
    EXPECT_NE(s.find(" T T F\n T T T\n F T T\n"), std::string::npos) << s;
    EXPECT_NE(s.find(" ERROR in determining equivalent minima in SUBROUTINE sort_quantum_models!\n"
                     " One of the minima was lost.\n"),
              std::string::npos)
        << s;
}

TEST(SortQuantumModels, EquivalenceMustHoldAtEveryPointOfTheCluster) {
    // the second minimum's tensor depends on the alloy content, equal to the first only at x = 0
    device dev = one_material(2, [](int, int m, double x) { return diagonal(m == 1 ? 1.0 : 1.0 + x, 1, 1); });
    // At points 4 and 5, x is 0 and both tensors are equal; at point 6 the second has 1.5 against
    // 1.0. Comparing at the first point alone would wrongly give one class.
    dev.alloy_at[6] = 0.5;
    const std::vector<sqm::quantum_model> models{cb_efm(1, 1)};
    sq3::out::capture cap;
    const auto r = sqm::sort_quantum_models(models, dev.data())[0];
    EXPECT_EQ(r.n_inequiv_minima, 2);
    EXPECT_EQ(r.n_equiv_minimav, (std::vector<int>{1, 1}));
}

TEST(SortQuantumModels, DegeneracyVaryingAcrossTheClusterStops) {
    device dev = one_material(2, [](int, int, double) { return diagonal(1, 1, 1); });
    // The middle point now has degeneracy 6 between two points with 2, so comparing only the ends
    // of the cluster would not notice it.
    dev.material_at[5] = 2;
    dev.degeneracy[2] = 6;
    dev.minima[2] = 6;
    const std::vector<sqm::quantum_model> models{cb_efm(1, 1)};
    sq3::out::capture cap;
    EXPECT_THROW(sqm::sort_quantum_models(models, dev.data()), sq3::stop_exception);
    // No matrix appears in the text, so the degeneracy check has to come before the minima are
    // compared.
    EXPECT_EQ(cap.str(), " ERROR in SUBROUTINE sort_quantum_models\n"
                         " The degeneracy of a conduction band minimum to quantize varies across\n"
                         " quantum cluster no.            1\n"
                         " Don`t know how to handle such a situation within an effective mass model.\n");
}

TEST(SortQuantumModels, IndexListsByKindAndNoClassesForOtherModels) {
    device dev = one_material(2, [](int, int, double) { return diagonal(1, 1, 1); });
    dev.cluster_points[2] = {7};
    dev.active[2] = false;
    dev.material_at[7] = 1;
    dev.alloy_at[7] = 0.0;
    // Covers each kind once, plus a second valence effective mass model that differs in its band
    // (7) and a conduction band model in the inactive cluster (8).
    const std::vector<sqm::quantum_model> models{
        cb_efm(1, 1),
        {2, 1, 1, 2, {1}},
        {3, 1, 2, 1, {1}},
        {4, 1, 2, 2, {1, 2, 3}},
        {5, 1, 2, 3, {1, 2, 3}},
        {6, 1, 2, 4, {1, 2}},
        {7, 1, 2, 1, {2}},
        cb_efm(8, 2),
    };
    sq3::out::capture cap;
    const auto result = sqm::sort_quantum_models(models, dev.data());
    // The lists hold model numbers, not positions, in the order of the input. Model 8 is listed
    // although its cluster is inactive: activity matters for the classes only. A call must replace
    // the lists that an earlier one left behind.
    EXPECT_EQ(qs::n_cb_efm, 2);
    EXPECT_EQ(qs::cb_efm_to_qm_modnum, (std::vector<int>{1, 8}));
    EXPECT_EQ(qs::n_cb_8kp, 1);
    EXPECT_EQ(qs::cb_8kp_to_qm_modnum, (std::vector<int>{2}));
    EXPECT_EQ(qs::vb_efm_to_qm_modnum, (std::vector<int>{3, 7}));
    EXPECT_EQ(qs::vb_8kp_to_qm_modnum, (std::vector<int>{4}));
    EXPECT_EQ(qs::vb_6kp_to_qm_modnum, (std::vector<int>{5}));
    EXPECT_EQ(qs::n_vb_4kp, 1);
    EXPECT_EQ(qs::vb_4kp_to_qm_modnum, (std::vector<int>{6}));
    // only model 1 (active cluster, conduction band, effective mass) gets classes
    EXPECT_EQ(result[0].n_inequiv_minima, 1);
    for (std::size_t m = 1; m < result.size(); ++m) {
        EXPECT_EQ(result[m].n_inequiv_minima, 0) << m;
        EXPECT_TRUE(result[m].equiv_minima_groupv.empty());
    }
}

TEST(SortQuantumModels, UnknownKindsStop) {
    device dev = one_material(1, [](int, int, double) { return diagonal(1, 1, 1); });
    struct row {
        sqm::quantum_model model;
        const char* second_line;
    };
    // Each row has a single bad number: band kind 3, conduction type 3 or valence type 5. Type 3
    // is valid for valence bands, so the type has to be judged together with the band kind.
    const row rows[] = {
        {{1, 1, 3, 1, {1}}, " Don`t know whether you mean to quantize in c-band or v-band.\n"},
        {{1, 1, 1, 3, {1}}, " Model type number for c-band unknown.\n"},
        {{1, 1, 2, 5, {1}}, " Model type number for v-band unknown.\n"},
    };
    for (const auto& r : rows) {
        const std::vector<sqm::quantum_model> models{r.model};
        sq3::out::capture cap;
        EXPECT_THROW(sqm::sort_quantum_models(models, dev.data()), sq3::stop_exception);
        EXPECT_EQ(cap.str(), std::string(" ERROR in subroutine sort_quantum_models\n") + r.second_line);
    }
}

TEST(EquivalentCbValleys, UnknownMaterialModelStops) {
    device dev = one_material(2, [](int, int, double) { return diagonal(1, 1, 1); });
    sq3::out::capture cap;
    // Material 99 has no entry in the device's maps, so asking for its minima would throw
    // std::out_of_range. The expected stop_exception shows that the material model is checked
    // first.
    EXPECT_THROW(ecv::equivalent_cb_valleys(99, 1, 0.0, dev.data().valleys), sq3::stop_exception);
    EXPECT_EQ(cap.str(), "!--------------------------------------------------------------!\n"
                         "! Got troubles in FUNCTION equivalent_cb_valleys               !\n"
                         "!--------------------------------------------------------------!\n"
                         " \n"
                         " Can`t use material model - not implemented yet\n");
}

} // namespace
