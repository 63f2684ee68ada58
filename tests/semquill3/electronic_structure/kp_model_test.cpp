// The k.p model of a quantum cluster: its size and carriers from the model
// words of the bands, the model data of the input, and the parameter checks.
#include "../grid_and_geometry/grid_fixture.hpp"

#include "common/run_state.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "interface_to_input_parser/sg_equations.hpp"

#include <gtest/gtest.h>

#include <cmath>

using grid_test::has_line;
using grid_test::run_stopping;
namespace kpp = sq3::mod_setup_kp_parameters;

namespace {

// A cluster of materials with one conduction and one valence band each, the
// given model words per material.
void cluster(const std::vector<std::pair<std::string, std::string>>& words) {
    // The cluster record is replaced as a whole, so the function can be called repeatedly with
    // different numbers of materials. In each pair the first word is for the conduction band and
    // the second for the valence band.
    sq3::gitter::num_qr_regions = 1;
    auto& r = sq3::quantum_models::def_quantum_modelsm;
    r.assign(1, {});
    const int n = static_cast<int>(words.size());
    r[0].num_mat_qc = n;
    r[0].num_condv.allocate({n}, 1);
    r[0].num_valv.allocate({n}, 1);
    r[0].treat_elc.allocate({n, 1});
    r[0].treat_hlc.allocate({n, 1});
    for (int i = 1; i <= n; ++i) {
        r[0].treat_elc(i, 1) = words[static_cast<std::size_t>(i - 1)].first;
        r[0].treat_hlc(i, 1) = words[static_cast<std::size_t>(i - 1)].second;
    }
}

// In the tests below carrier 1 is found under "el" and carrier 2 under "hl", while kinds 3 and 4
// are the 6x6 and 4x4 models. The three arrays are indexed by axis x, y, z, and a nonzero entry of
// `dirs` marks a quantization direction. The remaining fields are fixed so that the expectations
// can name their values.
sq3::type_qm_model kp_model(int carrier, int kind, std::array<int, 3> dirs, std::array<int, 3> bcon,
                            std::array<int, 3> ks) {
    sq3::type_qm_model q;
    q.cluster_number = 1;
    q.carrier = carrier;
    q.model_type = kind;
    q.bands = {1};
    q.dirs = dirs;
    q.bcon = bcon;
    q.num_ks = ks;
    q.num_kpar = 0;
    q.eigv = 8;
    q.emax = 0.3;
    q.int_meth = 2;
    q.k_range_meth = 2;
    q.k_range = 0.1;
    return q;
}

} // namespace

// The words of all materials have to fit together. An 8-band electron with a 6-band hole stops,
// and the order of the materials counts: "sg_1b" followed by "kp_8b" stops, while "kp_8b" followed
// by "sg_1b" is accepted as 8x8 electrons.
TEST(WhichKp, SizeAndCarriersFromTheModelWords) {
    sq3::run_state::reset_all();
    const struct {
        std::vector<std::pair<std::string, std::string>> words;
        int flag;
        std::string size, carrier, stop;
    } cases[] = {
        {{{"kp_8b", "sg_1b"}}, 1, "8x8", "el", ""},
        {{{"sg_1b", "class"}}, 0, "---", "--", ""},
        {{{"kp_8b", "kp_8b"}}, 1, "8x8", "bo", ""},
        {{{"class", "kp_4b"}}, 1, "4x4", "hl", ""},
        {{{"class", "kp_6b"}, {"class", "kp_6b"}}, 1, "6x6", "hl", ""},
        {{{"kp_8b", "kp_6b"}}, 0, "", "", "Error get_which_kp: Inconsistency with k.p models (6x6 / holes)."},
        {{{"sg_1b", "class"}, {"kp_8b", "class"}},
         0,
         "",
         "",
         "Error get_which_kp: Inconsistency with k.p models (8x8 / electrons)."},
        {{{"kp_8b", "class"}, {"sg_1b", "class"}}, 1, "8x8", "el", ""},
    };
    for (const auto& c : cases) {
        cluster(c.words);
        // The start value -1 is none of the expected flags, so a flag of 0 has to be written by
        // the call.
        int flag = -1;
        std::string size, carrier;
        const auto r = run_stopping([&] { kpp::get_which_kp(1, flag, size, carrier); });
        // For the accepted cases `stop` is empty, so this also checks that nothing stopped. After
        // an expected stop the outputs carry no result and are not compared.
        EXPECT_EQ(r.message, c.stop);
        if (!c.stop.empty()) continue;
        EXPECT_EQ(flag, c.flag) << c.words[0].first << c.words[0].second;
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(carrier, c.carrier);
    }
    cluster({{"sg_1b", "sg_1b"}});
    EXPECT_EQ(kpp::check_if_any_kp(1), 0);
    int flag = 0;
    std::string size, carrier;
    // Cluster numbers start at 1, so 0 is refused before any model word matters.
    const auto r = run_stopping([&] { kpp::get_which_kp(0, flag, size, carrier); });
    EXPECT_TRUE(has_line(r.out, " Error get_which_kp: Number of quantum region out of range.")) << r.out;
    sq3::run_state::reset_all();
}

TEST(KpData, ModelDataOfTheCluster) {
    sq3::run_state::reset_all();
    sq3::module_common_masks::domain_dimension = 1;
    namespace se = sq3::sg_equations;
    // Only a single-band model: nothing set from a model.
    sq3::type_qm_model sg = kp_model(1, 1, {1, 0, 0}, {1, 1, 1}, {1, 1, 1});
    sq3::mod_qm_models::qm_models = {sg};
    se::kp_model_data d;
    // These values differ from the defaults, which shows what the call touches when no k.p model
    // is found: num_K_x goes from 9 to 1, while the kind and the number of eigenvalues keep what
    // the caller put in.
    d.kind_kp1C = "xxx";
    d.num_eigenvals = 42;
    d.num_K_x = 9;
    se::get_kp_data(1, "el", d);
    EXPECT_FALSE(d.kpL);
    EXPECT_EQ(d.num_K_x, 1);
    EXPECT_EQ(d.num_kpar, 1);
    EXPECT_EQ(d.k_range, 0.0);
    EXPECT_EQ(d.kind_kp1C, "xxx");
    EXPECT_EQ(d.num_eigenvals, 42);

    // Holes, 6x6, quantized along z, periodic with 5 K points.
    sq3::mod_qm_models::qm_models = {sg, kp_model(2, 3, {0, 0, 1}, {1, 1, 3}, {1, 1, 5})};
    // Both models belong to cluster 1, and the charge word picks the hole model from the list.
    se::get_kp_data(1, "hl", d);
    EXPECT_TRUE(d.kpL);
    EXPECT_EQ(d.kind_kp1C, "6x6");
    // The 1D problem is quantized along z, so its first K count and first boundary word come from
    // the third entries of the model: 5 K points, and boundary code 3 as "per".
    EXPECT_EQ(d.num_K_x, 5);
    EXPECT_EQ(d.num_K_y, 1);
    EXPECT_EQ(d.boundary_kpc[0], "per");
    // The model gives 0 parallel k points, and the call raises this to 1.
    EXPECT_EQ(d.num_kpar, 1);
    EXPECT_EQ(d.int_methodC, "2D");
    EXPECT_EQ(d.k_range_det_method, "k-max-input");
    EXPECT_DOUBLE_EQ(d.k_range, 0.1);
    // Besides filling `d`, the call sets this global flag, so its effect outlasts the returned
    // data.
    EXPECT_TRUE(sq3::superlattice::superlattice1dl);

    // The argument-list form pads the k-range method into the caller's field.
    std::string kind = "---", bz = "--", method(24, ' '), sep;
    int nk = 0, kx = 0, ky = 0, kz = 0, ev = 0;
    double kr = -1, emax = 0;
    bool kpL = true;
    std::vector<std::string> bc(3, "---");
    se::get_kp_data(1, "hl", kind, nk, kx, ky, kz, bz, method, kr, kpL, bc, ev, emax, sep);
    // The field came in with 24 characters and keeps that length: the 11 characters of the word
    // are followed by 13 blanks.
    EXPECT_EQ(method, "k-max-input             ");
    EXPECT_EQ(kx, 5);

    const struct {
        sq3::type_qm_model model;
        std::string charge, line;
    } stops[] = {
        {kp_model(1, 3, {1, 0, 0}, {1, 1, 1}, {1, 1, 1}), "el",
         " Error get_kp_data: 6x6 k.p not possible for conduction band."},
        {kp_model(1, 4, {1, 0, 0}, {1, 1, 1}, {1, 1, 1}), "el",
         " Error get_kp_data: 4x4 k.p not possible for conduction band."},
        {kp_model(2, 2, {1, 1, 0}, {1, 1, 1}, {1, 1, 1}), "hl",
         sq3::fortran_format::free_format({"Number of quantization directions not equal to 1 in 1D!"})},
    };
    // Each case holds a single model, so the stop can come only from it. The first two ask for
    // hole-only models under "el", and the third marks two quantization directions in a 1D
    // simulation.
    for (const auto& c : stops) {
        sq3::mod_qm_models::qm_models = {c.model};
        const auto r = run_stopping([&] { se::get_kp_data(1, c.charge, d); });
        EXPECT_TRUE(r.did_stop);
        EXPECT_TRUE(has_line(r.out, c.line)) << r.out;
    }
    // The model itself is a valid one for holes, which leaves the unknown charge word as the
    // reason for the stop.
    sq3::mod_qm_models::qm_models = {kp_model(2, 3, {0, 0, 1}, {1, 1, 1}, {1, 1, 1})};
    EXPECT_EQ(run_stopping([&] { se::get_kp_data(1, "xx", d); }).message,
              "Error get_kp_data: chargeC ill-defined.");
    sq3::run_state::reset_all();
}

TEST(KpChecks, ConvexityAndCartoixa) {
    // With all parameters zero none of the four flags is raised, but the nonconvexity is infinite,
    // so a user of the result has to allow for a value that is not finite.
    const auto zero = kpp::check_kp_parameters(0, 0, 0, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(zero.flags[k]);
    EXPECT_TRUE(std::isinf(zero.nonconvexity));
    // For a first argument of 2 the bounds are about -0.732 and 2.732, that is 1 - sqrt(3) and 1 +
    // sqrt(3). The second argument 1 lies between them, while 2.8 and -0.8 below fall just outside
    // on either side.
    const auto c = kpp::check_kp_parameters_cartoixa(2, 1);
    EXPECT_NEAR(c.lower, -0.732, 1e-3);
    EXPECT_NEAR(c.upper, 2.732, 1e-3);
    EXPECT_EQ(c.passed, 1);
    EXPECT_EQ(kpp::check_kp_parameters_cartoixa(2, 2.8).passed, 0);
    EXPECT_EQ(kpp::check_kp_parameters_cartoixa(2, -0.8).passed, 0);
}
