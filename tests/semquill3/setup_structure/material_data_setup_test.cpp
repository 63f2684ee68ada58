// The material data on the unknowns of small meshed devices: the lattice
// temperature report, band edges, densities of states, nonparabolicities
// and dielectric constants of bulk devices and of interface copies in 1D,
// 2D and 3D, the caps and fills of the band edges, and the stops of the
// set-up.
#include "material_setup_fixture.hpp"
#include "sq3_imported_strain.hpp"

#include "common/run_state.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "interface_to_input_parser/input_block_2.hpp"
#include "model_solid_theory/cb_new_energy.hpp"
#include "output/control_output.hpp"
#include "setup_structure/material_data_block_2.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace mdb = sq3::material_data_block_two;
namespace pd = sq3::physical_data;
namespace ib2 = sq3::input_block_two;
using sq3::gitter::addressm;
using test_support::run_captured;

namespace {

class MaterialDataSetup : public MaterialSetupFixture {
  protected:
    // Every set-up of an outer step, in the driver's order; returns what was printed.
    std::string setup_all() {
        const auto r = run_captured([] {
            mdb::setup_temperature();
            mdb::setup_dielectricity();
            mdb::setup_bandedge();
            mdb::setup_nonparabolicities();
            mdb::setup_densityofstates(0);
        });
        EXPECT_FALSE(r.stopped()) << r.message << "\n" << r.out;
        return r.out;
    }
    // The values of material grid point m, as the material functions give them.
    struct point_values {
        std::vector<double> ec, ev, nc, nv, ac, av;
        double eps = 0;
    };
    static point_values values_of(int m) {
        point_values p;
        int n = 0;
        p.ec.assign(8, 0);
        p.ev.assign(8, 0);
        p.nc.assign(8, 0);
        p.nv.assign(8, 0);
        p.ac.assign(8, 0);
        p.av.assign(8, 0);
        ib2::conduction_band(m, n, p.ec);
        p.ec.resize(static_cast<std::size_t>(n));
        ib2::valence_band(m, n, p.ev);
        p.ev.resize(static_cast<std::size_t>(n));
        ib2::density_of_state_cond(m, n, p.nc);
        p.nc.resize(static_cast<std::size_t>(n));
        ib2::density_of_state_val(m, 3, p.nv);
        p.nv.resize(3);
        ib2::non_parab_cond(m, n, p.ac);
        p.ac.resize(static_cast<std::size_t>(n));
        ib2::non_parab_val(m, n, p.av);
        p.av.resize(static_cast<std::size_t>(n));
        p.eps = ib2::epsilon_material(m);
        return p;
    }
    // Checks unknown u against the unaveraged values of point m.
    static void expect_unknown(int u, const point_values& p, const std::string& where) {
        const double e0 = q;
        ASSERT_EQ(pd::num_cond_bandsv(u), static_cast<int>(p.ec.size())) << where;
        ASSERT_EQ(pd::num_val_bandsv(u), 3) << where;
        for (int b = 1; b <= pd::max_cond; ++b) {
            const std::size_t last = p.ec.size() - 1, i = static_cast<std::size_t>(b - 1);
            // Bands a material lacks: the last band's edge, but no density of states.
            EXPECT_NEAR(pd::e_cm(b, u) / e0, p.ec[std::min(i, last)], 1e-12) << where << " band " << b;
            EXPECT_NEAR(pd::n_cm(b, u), i <= last ? q * p.nc[i] : 0.0, 1e-12 * q * p.nc[0]) << where;
            EXPECT_NEAR(pd::alpha_condm(b, u), i <= last ? p.ac[i] * pd::kbt : 0.0, 1e-15) << where;
        }
        for (int b = 1; b <= 3; ++b) {
            const auto i = static_cast<std::size_t>(b - 1);
            EXPECT_NEAR(pd::e_vm(b, u) / e0, p.ev[i], 1e-12) << where;
            EXPECT_NEAR(pd::n_vm(b, u), q * p.nv[i], 1e-12 * q * p.nv[i]) << where;
        }
        EXPECT_NEAR(pd::epsilonv(u), p.eps, 1e-12) << where;
    }
};

} // namespace

TEST_F(MaterialDataSetup, TemperatureReportAndTheLowestTemperature) {
    device({{1, "GaAs"}}, {{grid_test::even_planes(2)}}, false);
    auto r = run_captured([] { mdb::setup_temperature(); });
    ASSERT_FALSE(r.stopped());
    EXPECT_EQ(r.out, " temperature:       T =      300.000000000E+00 [K]\n"
                     "                    T =       26.850000000E+00 [\xC2\xB0"
                     "C]\n"
                     "                    T =       80.330000000E+00 [\xC2\xB0"
                     "F]\n"
                     "              k_B * T =       25.851999786E-03 [eV]\n");
    EXPECT_EQ(pd::temperaturev, 300.0);
    EXPECT_NEAR(pd::kbt, 0.025851999786, 1e-12);
    EXPECT_NEAR(pd::betav * pd::kbt * q, 1.0, 1e-14);
    EXPECT_NEAR(pd::beta_ev_v * pd::kbt, 1.0, 1e-14);
    for (double t : {0.0, 0.05}) {
        sq3::mod_global_parameters::lattice_temp = t;
        r = run_captured([] { mdb::setup_temperature(); });
        const auto l = test_support::lines(r.out);
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[0], "Warning setup_temperature: Temperature too low.");
        EXPECT_EQ(l[1].rfind(" Automatically set to: ", 0), 0u) << l[1];
        EXPECT_NE(l[1].find(" 0.1"), std::string::npos) << l[1];
        EXPECT_EQ(l[1].substr(l[1].size() - 6), "Kelvin");
        EXPECT_EQ(pd::temperaturev, 0.1);
        EXPECT_NEAR(pd::kbt, 0.1 * 1.380649e-23 / q, 1e-18);
    }
    // The limit itself is accepted silently.
    sq3::mod_global_parameters::lattice_temp = 0.1;
    r = run_captured([] { mdb::setup_temperature(); });
    EXPECT_EQ(r.out.find("Warning"), std::string::npos);
}

TEST_F(MaterialDataSetup, BulkGaAsCarriesTheMaterialValuesOnEveryUnknown) {
    device({{1, "GaAs"}}, {{grid_test::even_planes(3)}});
    const std::string out = setup_all();
    EXPECT_TRUE(test_support::has_line(
        out, "Diagonalize for each grid point 6x6 k.p Hamiltonian (including strain)."))
        << out;
    EXPECT_TRUE(test_support::has_line(out, "Diagonalization finished.")) << out;
    EXPECT_EQ(pd::max_cond, 3);
    EXPECT_EQ(pd::max_valence, 3);
    const auto p = values_of(1);
    // At 300 K: the Gamma edge of GaAs, its density of states, and kT of the alphas.
    EXPECT_NEAR(p.ec[0] - p.ev[0], 1.519 - 5.405e-4 * 300 * 300 / 504, 1e-9);
    EXPECT_NEAR(p.nc[0] * 1e-6, 4.352e17, 0.001e17);
    for (int u = 1; u <= sq3::gitter::lengvecv; ++u)
        expect_unknown(u, p, "unknown " + std::to_string(u));
    EXPECT_NEAR(pd::e_cm(1, 1), sq3::cb_new_energy(1, 1) * q, 1e-30);
}

// Material grid points of one material, content and strain share one computation of their values; a point
// with another strain gets its own. Cells 1-2 and 5-6 are unstrained, cells 3-4 strained: the nodes
// between two cells alike carry the values of their cells, computed afresh here for comparison, and the
// nodes between an unstrained and a strained cell their mean.
TEST_F(MaterialDataSetup, PointsAlikeShareTheirValuesAndAStrainedPointHasItsOwn) {
    device({{1, "GaAs"}}, {{grid_test::even_planes(7)}}, false);
    test_support::import_strain(sq3::define_geometry::n_material_points, [](int p) {
        sq3::matrix3 t{};
        if (p == 3 || p == 4) t = {{{0.01, 0.002, 0}, {0.002, 0.01, 0}, {0, 0, -0.009}}};
        return t;
    });
    build_bands();
    setup_all();
    const auto plain = values_of(1), strained = values_of(3);
    EXPECT_GT(std::abs(strained.ev[0] - plain.ev[0]), 1e-3);
    expect_unknown(addressm(2, 1, 1), plain, "between cells 1 and 2");
    expect_unknown(addressm(4, 1, 1), strained, "between cells 3 and 4");
    expect_unknown(addressm(6, 1, 1), plain, "between cells 5 and 6");
    for (const int node : {3, 5}) {
        const int u = addressm(node, 1, 1);
        EXPECT_NEAR(pd::e_vm(1, u) / q, 0.5 * (plain.ev[0] + strained.ev[0]), 1e-12) << node;
        EXPECT_NEAR(pd::n_vm(1, u), 0.5 * q * (plain.nv[0] + strained.nv[0]), 1e-12 * q * plain.nv[0])
            << node;
    }
}

TEST_F(MaterialDataSetup, OneDimensionalInterfaceCopiesCarryTheirSidesUnaveraged) {
    device({{1, "GaAs"}, {1, "AlAs"}}, {{grid_test::even_planes(4)}, {1, 1, 2, 2}});
    setup_all();
    ASSERT_NE(sq3::gitter::pointinfom(3, 1, 1), 0);
    const auto gaas = values_of(1), alas = values_of(3);
    expect_unknown(addressm(1, 1, 1), gaas, "first node");
    expect_unknown(addressm(2, 1, 1), gaas, "inside GaAs");
    expect_unknown(addressm(3, 1, 1), gaas, "interface, GaAs copy");
    expect_unknown(addressm(3, 1, 1) + 1, alas, "interface, AlAs copy");
    expect_unknown(addressm(5, 1, 1), alas, "last node");
    EXPECT_NEAR(pd::epsilonv(addressm(3, 1, 1)), 12.9, 1e-12);
    EXPECT_NEAR(pd::epsilonv(addressm(3, 1, 1) + 1), 10.06, 1e-12);
}

TEST_F(MaterialDataSetup, TwoDimensionalInterfaceBetweenOneAndThreeConductionBands) {
    // GaAs (three conduction bands) below y = 1, GaN (one) above: node (2, 2) is a '-' point.
    device({{1, "GaAs"}, {3, "GaN"}}, {{grid_test::even_planes(2), grid_test::even_planes(2)}, {1, 1, 2, 2}});
    setup_all();
    const int mp = sq3::gitter::pointinfom(2, 2, 1);
    ASSERT_NE(mp, 0);
    ASSERT_EQ(sq3::gitter::punktartcv(mp), '-');
    const auto gaas = values_of(1), gan = values_of(3);
    ASSERT_EQ(gan.ec.size(), 1u);
    expect_unknown(addressm(2, 2, 1), gaas, "'-' copy below");
    expect_unknown(addressm(2, 2, 1) + 1, gan, "'-' copy above");
    expect_unknown(addressm(1, 3, 1), gan, "top corner");
    // The ordinary node on the bottom edge between two GaAs cells.
    expect_unknown(addressm(2, 1, 1), gaas, "bottom edge");
}

TEST_F(MaterialDataSetup, ThreeDimensionalCornerPointHoldsEachCell) {
    // AlAs in cell 1 of eight: node (2, 2, 2) is an 'a' point.
    device({{1, "GaAs"}, {1, "AlAs"}},
           {{grid_test::even_planes(2), grid_test::even_planes(2), grid_test::even_planes(2)},
            {2, 1, 1, 1, 1, 1, 1, 1}});
    setup_all();
    const int mp = sq3::gitter::pointinfom(2, 2, 2);
    ASSERT_EQ(sq3::gitter::punktartcv(mp), 'a');
    const auto gaas = values_of(2), alas = values_of(1);
    const int adr = addressm(2, 2, 2);
    expect_unknown(adr, alas, "octant 1");
    for (int o = 2; o <= 8; ++o)
        expect_unknown(adr + o - 1, gaas, "octant " + std::to_string(o));
}

TEST_F(MaterialDataSetup, EdgesBeyondTheCapStopAndEnergiesThatAreNotANumber) {
    // The edges are capped at 100 eV (conduction) and -100 eV (valence): an
    // edge up to the cap is taken as it is. A band beyond it that serves the
    // run, one that a quantum model solves or that lies within 40 kT of the
    // point's edge (the lowest conduction, the highest valence band), stops,
    // naming the band and the material, rather than passing as the cap; any
    // other is taken at the cap, said once per band and material. The
    // energies at the point hold the temperature shift, 0.1 eV or so.
    struct row {
        std::vector<double> conduction, valence;
        const char* stop;   // nullptr: the edges are taken
        const char* warned; // the warning of a band taken at the cap
        int solved = 0;     // the conduction band a single-band model solves
        int kp_model = 0;   // the type of a k.p model of the run: 2 for 8x8
    };
    const std::vector<double> cb = {0.719, 1.015, 1.181}, vb = {-0.9137, -0.9137, -0.9137};
    const row rows[] = {
        {{0.719, 99.9, 1.181}, vb, nullptr, nullptr},
        // Just below the cap at the point: 99.98 eV there.
        {{0.719, 100.09, 1.181}, vb, nullptr, nullptr},
        {cb, {-99.7, -99.7, -99.7}, nullptr, nullptr},
        {{0.719, 100.2, 1.181},
         vb,
         nullptr,
         " Warning band_edge_setup: conduction band 2 of material 1 'GaAs' lies at  1.00092E+02 [eV], above "
         "100 eV; no quantum model of the run solves it and no carrier occupies it, so 100 eV stands in its "
         "place."},
        {{0.719, 1000.0, 1000.0}, vb, nullptr, " Warning band_edge_setup: conduction band 3 of material 1"},
        {{2000.0, 1.015, 1.181}, vb, nullptr, " Warning band_edge_setup: conduction band 1 of material 1"},
        {{0.719, 100.2, 1.181},
         vb,
         "of conduction band 2 at material grid point 1 of material 1 'GaAs' lies above 100 eV, the cap of "
         "every conduction-band edge: the run would take 100 eV in its place.",
         nullptr,
         2},
        {{2000.0, 1.015, 1.181},
         vb,
         "of conduction band 1 at material grid point 1 of material 1 'GaAs' lies above",
         nullptr,
         1},
        // Within 40 kT (1.03 eV at 300 K) of the edge, 99.4 eV at the point.
        {{99.5, 100.2, 1000.0},
         vb,
         "of conduction band 2 at material grid point 1 of material 1 'GaAs' lies above",
         nullptr},
        // The Gamma band of an 8-band k.p model of the electrons.
        {{2000.0, 1.015, 1.181},
         vb,
         "of conduction band 1 at material grid point 1 of material 1 'GaAs' lies above",
         nullptr,
         0,
         2},
        // Every band beyond the cap: the cap would be the edge.
        {{150.0, 150.0, 150.0},
         vb,
         "of conduction band 1 at material grid point 1 of material 1 'GaAs' lies above",
         nullptr},
        {cb,
         {-100.5, -100.5, -100.5},
         "of valence band 1 at material grid point 1 of material 1 'GaAs' lies below "
         "-100 eV, the cap of every valence-band edge: the run would take -100 eV",
         nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.conduction) + testing::PrintToString(r.valence) + " solved " +
                     std::to_string(r.solved));
        // The valence edges of a material are kept from one set-up to the next.
        sq3::run_state::reset_all();
        device({{1, "GaAs"}}, {{grid_test::even_planes(2)}}, false);
        zb_record(1).conduction_band_energies = r.conduction;
        zb_record(1).valence_band_energies = r.valence;
        if (r.solved != 0 || r.kp_model != 0) {
            sq3::type_qm_model model;
            model.model_number = 1;
            model.cluster_number = 1;
            model.carrier = r.kp_model == 0 || r.kp_model == 2 ? 1 : 2;
            model.model_type = r.kp_model != 0 ? r.kp_model : 1;
            model.num_bands = r.kp_model != 0 ? 3 : 1;
            model.bands = r.kp_model != 0 ? std::vector<int>{1, 2, 3} : std::vector<int>{r.solved};
            sq3::mod_qm_models::qm_models = {model};
        }
        sq3::mod_new_band_struc::reset();
        build_bands();
        if (!r.stop) {
            const std::string out = setup_all();
            // A set-up that stopped (reported by setup_all) leaves no edges to read.
            if (!pd::e_cm.allocated() || !pd::e_vm.allocated()) continue;
            const auto p = values_of(1);
            for (int b = 1; b <= 3; ++b) {
                EXPECT_NEAR(pd::e_cm(b, 1) / q, std::min(p.ec[static_cast<std::size_t>(b - 1)], 100.0), 1e-12)
                    << b;
                EXPECT_NEAR(pd::e_vm(b, 1) / q, std::max(p.ev[static_cast<std::size_t>(b - 1)], -100.0),
                            1e-12)
                    << b;
            }
            const auto lines = test_support::lines_of(out);
            const auto warnings = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                return l.starts_with(" Warning band_edge_setup:");
            });
            if (!r.warned) {
                EXPECT_EQ(warnings, 0) << out;
                continue;
            }
            // One for each band beyond the cap, once however many points it has.
            EXPECT_EQ(
                warnings,
                std::count_if(r.conduction.begin(), r.conduction.end(), [](double e) { return e > 100.1; }) +
                    std::count_if(r.valence.begin(), r.valence.end(), [](double e) { return e < -100.1; }))
                << out;
            EXPECT_TRUE(test_support::contains(out, r.warned)) << out;
            // Set up again, the run says nothing more.
            const auto again = run_captured([] { mdb::setup_bandedge(); });
            EXPECT_FALSE(test_support::contains(again.out, "Warning band_edge_setup")) << again.out;
            continue;
        }
        const auto stopped = run_captured([] {
            mdb::setup_temperature();
            mdb::setup_bandedge();
        });
        EXPECT_EQ(stopped.status, 1);
        const std::string head = " Error band_edge_setup: the energy ";
        const auto at = stopped.out.find(head);
        ASSERT_NE(at, std::string::npos) << stopped.out;
        const std::string first = stopped.out.substr(at, stopped.out.find('\n', at) - at);
        EXPECT_TRUE(test_support::contains(first, r.stop)) << first;
        // Then the places of the values the energy is made of.
        const bool valence = r.valence != vb;
        EXPECT_TRUE(
            test_support::contains(stopped.out, valence ? "\n valence-band-energies of binary-type GaAs"
                                                        : "\n conduction-band-energies of binary-type GaAs"))
            << stopped.out;
        EXPECT_TRUE(test_support::contains(stopped.out, "\n band-shift of binary-type GaAs")) << stopped.out;
    }
    sq3::mod_qm_models::qm_models.clear();

    // A NaN stops, naming the unknown and the material, instead of passing as the cap.
    sq3::run_state::reset_all();
    device({{1, "GaAs"}}, {{grid_test::even_planes(2)}}, false);
    zb_record(1).conduction_band_energies = {0.719, 1.015, std::numeric_limits<double>::quiet_NaN()};
    sq3::mod_new_band_struc::reset();
    build_bands();
    const auto r = run_captured([] { mdb::setup_bandedge(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::has_line(r.out, "Error band_edge_setup: The energy of conduction band 3 is not "
                                              "a number at unknown 1 (material GaAs)."))
        << r.out;
}

TEST_F(MaterialDataSetup, StopsOfTheBandEdgeSetUp) {
    device({{1, "GaAs"}}, {{grid_test::even_planes(2)}});
    ASSERT_FALSE(run_captured([] { mdb::setup_bandedge(); }).stopped());
    auto r = run_captured([] { mdb::setup_bandedge(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "Error band_edge_setup: Allocation failed. (4)");
    mdb::deallocatebandedgesetup();
    r = run_captured([] { mdb::deallocatebandedgesetup(); });
    EXPECT_EQ(r.message, "Error deallocatebandedgesetup: e_cm is not allocated.");
    r = run_captured([] { mdb::setup_density_of_states("bands"); });
    EXPECT_EQ(r.message, "Error Setup_DensityOfStates: typeC ill-defined.");

    // A material with two valence bands ends the holes pass.
    zb_record(1).valence_bands = 2;
    r = run_captured([] { mdb::setup_bandedge(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message,
              "Error valence_band: Usually three valence bands are expected (heavy, light, split-off hole).");
    EXPECT_TRUE(test_support::has_line(
        r.out, "Diagonalize for each grid point 6x6 k.p Hamiltonian (including strain)."));
}

TEST_F(MaterialDataSetup, DensityOfStatesFilesFollowTheSwitchAndTheSweepInterval) {
    device({{1, "GaAs"}}, {{grid_test::even_planes(2)}});
    setup_all(); // the switch is off: nothing is written
    sq3::control_output::effectivedos_nc_nvl = true;
    sq3::mod_global_parameters::temperaturesweepdataout = 2;
    struct step_case {
        int step;
        bool writes;
    };
    for (const auto& c : {step_case{0, true}, step_case{1, false}, step_case{3, false}, step_case{4, true}}) {
        const auto r = run_captured([&] { mdb::setup_densityofstates(c.step); });
        ASSERT_FALSE(r.stopped()) << r.out << r.message;
        // One column file per carrier, exactly on the written steps.
        const std::string ind = "_ind00" + std::to_string(c.step) + ".dat";
        for (const std::string stem : {"Nc_cb1D", "Nv_vb1D"}) {
            const std::filesystem::path file =
                std::filesystem::path(sq3::control_output::density_directory_out) / (stem + ind);
            EXPECT_EQ(std::filesystem::exists(file), c.writes) << file << " step " << c.step;
            if (!c.writes) continue;
            const auto lines = test_support::lines_of(test_support::read_file(file));
            ASSERT_FALSE(lines.empty());
            EXPECT_TRUE(test_support::contains(lines[0], "position[nm]")) << lines[0];
            EXPECT_TRUE(test_support::contains(lines[0], stem[1] == 'c' ? "Nc1[1e18/cm3]" : "Nv1[1e18/cm3]"))
                << lines[0];
            EXPECT_EQ(static_cast<int>(lines.size()), 1 + sq3::gitter::lengvecv) << file;
        }
    }
}
