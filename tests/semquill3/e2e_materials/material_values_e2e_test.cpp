// Runs the built program on a 100 nm bulk layer of one material of the
// shipped database at 300 K and checks what its output files show against
// published values: the intrinsic density of Si (M. A. Green, J. Appl. Phys.
// 67, 2944 (1990): 0.96e10 to 1.1e10 cm^-3 with the usual spread of the
// gap) and of GaAs, the effective densities of states of Si within 15 % of
// Green's N_c = 2.8e19 and N_v = 3.1e19 cm^-3, the Gamma gap of GaP at
// 300 K (2.777 eV of 2.886 + 0.1081 [1 - coth(164 K / T)] eV, I. Vurgaftman
// et al., J. Appl. Phys. 89, 5815 (2001)) and the lattice constant of
// Si0.5Ge0.5 (0.5537 nm of the fit 0.5431 + 0.01992 x + 0.002733 x^2 nm,
// J. P. Dismukes et al., J. Phys. Chem. 68, 3021 (1964)).
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::numbers_of;

namespace {

class MaterialValuesRun : public sq3_run_fixture {
  protected:
    MaterialValuesRun() : sq3_run_fixture("e2e_material_values_") {}

    // A bulk layer of `material`; `alloy` adds its constant alloy profile.
    static std::string bulk(const std::string& material, const std::string& alloy = "") {
        std::string in =
            "$global-settings\n output-directory = output/\n debug-level = 0\n"
            " number-of-parallel-threads = 1\n$end_global-settings\n"
            "$simulation-dimension\n dimension = 1\n orientation = 1 0 0\n$end_simulation-dimension\n"
            "$domain-coordinates\n x-coordinates = 0d0 100d0\n pseudomorphic-on = "
            "GaAs\n$end_domain-coordinates\n"
            "$regions\n region-number = 1  base-geometry = line  region-priority = 1"
            "  x-coordinates = 0d0 100d0\n$end_regions\n"
            "$grid-specification\n x-grid-lines = 0d0 100d0\n x-nodes = 9\n x-grid-factors = 1d0\n"
            "$end_grid-specification\n"
            "$region-cluster\n cluster-number = 1  region-numbers = 1 2\n$end_region-cluster\n"
            "$material\n material-number = 1  material-name = " +
            material + (alloy.empty() ? "" : "  alloy-function = constant") +
            "  cluster-numbers = 1\n$end_material\n";
        if (!alloy.empty())
            in += "$alloy-function\n material-number = 1  function-name = constant  xalloy = " + alloy +
                  "\n$end_alloy-function\n";
        in += "$global-parameters\n lattice-temperature = 300.0d0\n$end_global-parameters\n"
              "$simulation-flow-control\n flow-scheme = 1\n strain-calculation = zero-strain-amorphous\n"
              "$end_simulation-flow-control\n"
              "$output-densities\n destination-directory = dens/\n intrinsic-density = yes\n"
              " effective-density-of-states-Nc-Nv = yes\n$end_output-densities\n"
              "$output-bandstructure\n destination-directory = bands/\n conduction-band-numbers = 1\n"
              " valence-band-numbers = 1 3\n$end_output-bandstructure\n";
        return in;
    }

    // The numbers of the middle row (below the header) of an output table.
    std::vector<double> middle_row(const std::string& file) const {
        const auto rows = lines_of(read_file(dir / "output" / file));
        EXPECT_GE(rows.size(), 3u) << file;
        if (rows.size() < 3) return {};
        return numbers_of(rows[rows.size() / 2]);
    }

    // The value of column `column` (from 0, the position first) at the middle row.
    double at_middle(const std::string& file, std::size_t column) const {
        const auto v = middle_row(file);
        EXPECT_GT(v.size(), column) << file;
        return v.size() > column ? v[column] : std::nan("");
    }

    void run_ok(const std::string& input) {
        const auto r = run(input);
        ASSERT_EQ(r.status, 0) << r.out;
    }
};

const double kT_eV = 1.380649e-23 * 300 / 1.602176634e-19;

} // namespace

TEST_F(MaterialValuesRun, IntrinsicDensitiesOfSiliconAndGaAs) {
    const struct {
        const char* material;
        double low, high; // cm^-3
    } cases[] = {{"Si", 0.96e10, 1.1e10}, {"GaAs", 1.8e6, 2.1e6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.material);
        run_ok(bulk(c.material));
        const auto row = middle_row("dens/intrinsic_density1D.dat");
        ASSERT_EQ(row.size(), 3u);
        EXPECT_GE(row[1], c.low);
        EXPECT_LE(row[1], c.high);
        // Undoped and in equilibrium: sqrt(n p) is the intrinsic density.
        EXPECT_NEAR(row[2], row[1], 1e-3 * row[1]);
        fs::remove_all(dir / "output");
    }
}

TEST_F(MaterialValuesRun, SiliconDensitiesOfStatesFollowGreen) {
    run_ok(bulk("Si"));
    // Bands 1 to 3: Gamma, L, X (the six Delta valleys); Gamma and L lie more
    // than 0.8 eV above X and add nothing at 300 K.
    const auto nc = middle_row("dens/Nc_cb1D_ind000.dat");
    ASSERT_EQ(nc.size(), 4u);
    EXPECT_NEAR(nc[3] * 1e18, 2.8e19, 0.15 * 2.8e19);
    // Heavy and light holes at the top, split-off holes Delta_so below it.
    const auto nv = middle_row("dens/Nv_vb1D_ind000.dat");
    ASSERT_EQ(nv.size(), 4u);
    const double so = at_middle("bands/vb1D_hh.dat", 1) - at_middle("bands/vb1D_so.dat", 1);
    EXPECT_NEAR(so, 0.044, 1e-6);
    const double n_v = (nv[1] + nv[2] + nv[3] * std::exp(-so / kT_eV)) * 1e18;
    EXPECT_NEAR(n_v, 3.1e19, 0.15 * 3.1e19);
}

TEST_F(MaterialValuesRun, GammaGapOfGaPAt300K) {
    run_ok(bulk("GaP"));
    const double gap = at_middle("bands/cb1D_Gamma.dat", 1) - at_middle("bands/vb1D_hh.dat", 1);
    EXPECT_NEAR(gap, 2.777, 0.005);
}

TEST_F(MaterialValuesRun, LatticeConstantOfSi05Ge05) {
    run_ok(bulk("Si(1-x)Ge(x)", "0.5d0"));
    std::string parameters;
    for (const auto& e : fs::directory_iterator(dir / "output" / "material_parameters"))
        if (e.path().filename().string().rfind("MaterialParameters_Material001", 0) == 0)
            parameters = read_file(e.path());
    ASSERT_FALSE(parameters.empty());
    std::vector<double> a;
    for (std::string line : lines_of(parameters))
        if (line.rfind(" lattice-constants ", 0) == 0) {
            for (char& ch : line)
                if (ch == 'D') ch = 'E';
            a = numbers_of(line.substr(line.find('=') + 1));
        }
    ASSERT_EQ(a.size(), 3u) << parameters;
    for (double v : a)
        EXPECT_NEAR(v, 0.5537, 1e-4);
}
