// The elastic energy of the strained structure: the density 1/2 e.C.e of
// every material point, the total and average energy lines, the second
// evaluation that belongs to the octant-box solver, and the strain state at
// program start.
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/strain_and_substrate/strain_info.hpp"
#include "output/control_output.hpp"
#include "strain/strain_services.hpp"

#include "strain_layers_fixture.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

namespace ss = sq3::strain_services;
namespace sd = sq3::strain_data;
using test_support::run_captured;

namespace {

class ElasticEnergy : public StrainLayers {
  protected:
    // In(0.2)Ga(0.8)As on GaAs along [100], two cells of 1 nm.
    void structure() {
        gaas_ingaas(rows({1, 0, 0}, {0, 1, 0}));
        sq3::gitter::materialgridvolumev = sq3::array1<double>({2}, 1e-9);
        sq3::gitter::simulationvolume = 2e-9;
        sq3::control_output::elasticenergydensityout_l = true;
        sq3::mod_input_scaling::l0 = 1e-9;
    }
};

// 1/2 e.C.e of the pseudomorphic layer, Pa.
double layer_density() {
    constexpr double a = 0.2 * 0.60583 + 0.8 * 0.565325;
    constexpr double c11 = 0.2 * 83.29 + 0.8 * 122.1, c12 = 0.2 * 45.26 + 0.8 * 56.6;
    const double e_par = (0.565325 - a) / a, e_perp = -2 * c12 / c11 * e_par;
    return 0.5e9 *
           (c11 * (e_perp * e_perp + 2 * e_par * e_par) + 2 * c12 * (2 * e_perp * e_par + e_par * e_par));
}

} // namespace

TEST_F(ElasticEnergy, DensityTotalAndAverage) {
    structure();
    const auto r = run_captured([] { ss::calculateelasticenergy(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    const double w = layer_density();
    ASSERT_TRUE(sd::elasticenergydensityv.allocated());
    EXPECT_EQ(sd::elasticenergydensityv(1), 0.0);
    EXPECT_NEAR(sd::elasticenergydensityv(2), w, 1e-9 * w);
    const double q = 1.602176634e-19;
    const auto l = test_support::lines(r.out);
    ASSERT_EQ(l.size(), 3u);
    // In one dimension the total is per area of the cross-section (1 nm of
    // strained layer: 1e-9 m w per m^2, 1e-27 m^3 w per nm^2); the average
    // is per volume.
    EXPECT_EQ(l[0], sq3::out::sformat("(A,EN18.8,A)",
                                      {" energy of elastic deformation = ", 1e-27 * w / q, " [eV/nm^2]"}));
    EXPECT_EQ(l[1],
              sq3::out::sformat("(A,EN18.8,1x,A)", {" energy density of elastic deformation (average) = ",
                                                    1e-27 * w / 2 / q, "[eV/nm^3]"}));
    EXPECT_EQ(l[2],
              sq3::out::sformat("(A,EN18.8,1x,A)", {std::string(49, ' ') + "= ", w / 2 / 1e9, "[GJ/m^3]"}));
    // The output writes and releases the densities; still allocated, the next step stops.
    const auto again = run_captured([] { ss::calculateelasticenergy(); });
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, "Error CalculateElasticEnergy: Allocation failed.\n");
}

// The total is an energy in 3D, per length of the third axis in 2D and per
// area of the cross-section in 1D (before, "eV" in every dimension, of a
// number per m or m^2); the average is a density in every dimension (before,
// "eV/nm" and "GJ/m" in 1D).
TEST_F(ElasticEnergy, UnitsPerDimension) {
    const struct {
        int dim;
        const char* unit;
        double per_nm; // nm per m to the power of the axes not simulated
    } cases[] = {{1, " [eV/nm^2]", 1e-18}, {2, " [eV/nm]", 1e-9}, {3, " [eV]", 1.0}};
    const double w = layer_density(), q = 1.602176634e-19;
    for (const auto& c : cases) {
        structure();
        sq3::module_common_masks::domain_dimension = c.dim;
        const auto r = run_captured([] { ss::calculateelasticenergy(); });
        ASSERT_FALSE(r.stopped()) << r.out;
        const auto l = test_support::lines(r.out);
        ASSERT_EQ(l.size(), 3u) << c.dim;
        EXPECT_EQ(l[0],
                  sq3::out::sformat("(A,EN18.8,A)",
                                    {" energy of elastic deformation = ", 1e-9 * w / q * c.per_nm, c.unit}))
            << c.dim;
        EXPECT_TRUE(l[1].ends_with(" [eV/nm^3]")) << l[1];
        EXPECT_TRUE(l[2].ends_with(" [GJ/m^3]")) << l[2];
        sd::elasticenergydensityv.deallocate();
    }
}

TEST_F(ElasticEnergy, ZeroStrainAndOutputOff) {
    structure();
    sq3::flow_control::no_strain_l = true;
    auto r = run_captured([] { ss::calculateelasticenergy(); });
    EXPECT_EQ(sd::elasticenergydensityv(2), 0.0);
    EXPECT_TRUE(test_support::has_line(
        r.out, sq3::out::sformat("(A,EN18.8,A)", {" energy of elastic deformation = ", 0.0, " [eV/nm^2]"})))
        << r.out;
    sd::elasticenergydensityv.deallocate();
    sq3::control_output::elasticenergydensityout_l = false;
    r = run_captured([] { ss::calculateelasticenergy(); });
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(sd::elasticenergydensityv.allocated());
}

// The second evaluation, from the octant-box solver's own strains, belongs
// to that solver (compared with the first in the end-to-end runs of the
// solver); the box-integration scheme has no calculation-axes strain.
TEST_F(ElasticEnergy, SecondEvaluationIsRefusedUnderTheBoxIntegrationScheme) {
    structure();
    sq3::control_numeric::newstrainroutinel = true;
    const auto r = run_captured([] { ss::getstrainvoigtcalcsystem(1); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error GetStrainVoigtCalcSystem: Internal error. Routine has to be generalized.\n");
}

TEST(StrainState, AtProgramStart) {
    sq3::run_state::reset_all();
    namespace si = sq3::strain_info;
    EXPECT_FALSE(si::strain_calcl);
    EXPECT_EQ(si::buffer_matnumber, 1);
    EXPECT_EQ(si::bnd_strain_cond_xc, "neu");
    EXPECT_EQ(si::bnd_strain_cond_yc, "neu");
    EXPECT_EQ(si::bnd_strain_cond_zc, "neu");
    EXPECT_EQ(si::i_strain + si::j_strain + si::k_strain + si::boxnum_strain, 4);
    EXPECT_FALSE(sd::straintensorzerol);
    EXPECT_FALSE(sd::um.allocated() || sd::eps_gridm.allocated() || sd::b_strainv.allocated());
    EXPECT_EQ(sd::head, nullptr);
    sq3::voigt::initializevoigtnotation(sd::map_tensor_to_voigtm);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(sd::map_tensor_to_voigtm[i][j], sd::map_tensor_to_voigtm[j][i]);
    EXPECT_EQ(sd::map_tensor_to_voigtm[1][2], 4);
}
