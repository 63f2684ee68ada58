// Runs the built program on strained heterostructures without a strain
// solve and checks the strain, elastic-energy, polarization and field files
// against the closed forms of coherent growth: In(0.2)Ga(0.8)As on GaAs
// along [100] and [111], Al(0.3)Ga(0.7)N on GaN along [0001], the raw strain
// save and read, and the two-dimensional electron gas example. The files
// carry six digits, so file values are compared within 5e-6 relative (or
// 1e-9 absolute near zero).
#include "sq3_run_fixture.hpp"

#include "sq3_output_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

// In(0.2)Ga(0.8)As from the database, GPa and nm.
constexpr double a_ingaas = 0.2 * 0.60583 + 0.8 * 0.565325;
constexpr double c11 = 0.2 * 83.29 + 0.8 * 122.1, c12 = 0.2 * 45.26 + 0.8 * 56.6,
                 c44 = 0.2 * 39.59 + 0.8 * 60;
constexpr double e_par = (0.565325 - a_ingaas) / a_ingaas;
constexpr double eps0 = 8.8541878128e-12, q = 1.602176634e-19;

std::vector<std::vector<double>> rows(const fs::path& p) {
    return test_support::numeric_rows(p);
}

void expect_file_value(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, std::max(5e-6 * std::abs(want), 1e-9)) << what;
}

// The field at the row nearest to position z of electric_field1D.dat.
double field_at(const std::vector<std::vector<double>>& f, double z) {
    const auto* best = &f.front();
    for (const auto& r : f)
        if (std::abs(r[0] - z) < std::abs((*best)[0] - z)) best = &r;
    return (*best)[1];
}

// The sheet (cm^-2) of an interface charge between a and b: the charge
// densities (1e18 cm^-3) of the interface node's two copies, each holding
// half of the node's box of cells of width h (nm).
double interface_sheet(const std::vector<std::vector<double>>& d, double a, double b, double h) {
    double s = 0;
    for (const auto& r : d)
        if (r[0] >= a && r[0] <= b) s += r[1] * h / 2;
    return s * 1e18 * 1e-7;
}

// The integral of a density column (1e18 cm^-3) over a <= z <= b, in cm^-2.
double sheet(const std::vector<std::vector<double>>& d, double a, double b) {
    double s = 0;
    for (std::size_t i = 1; i < d.size(); ++i)
        if (d[i - 1][0] >= a && d[i][0] <= b) s += (d[i][0] - d[i - 1][0]) * (d[i][1] + d[i - 1][1]) / 2;
    return s * 1e18 * 1e-7;
}

const std::string gan_barrier = R"($global-settings
 output-directory = output/
 number-of-parallel-threads = 1
$end_global-settings
$simulation-dimension
 dimension   = 1
 orientation = 0 0 1
$end_simulation-dimension
$domain-coordinates
 x-coordinates          = 0d0 1d0
 z-coordinates          = 0d0 25d0
 growth-coordinate-axis = 0 0 1
 pseudomorphic-on       = GaN
$end_domain-coordinates
$regions
 region-number = 1  base-geometry = line  region-priority = 1  z-coordinates =  0d0 10d0
 region-number = 2  base-geometry = line  region-priority = 1  z-coordinates = 10d0 15d0
 region-number = 3  base-geometry = line  region-priority = 1  z-coordinates = 15d0 25d0
$end_regions
$grid-specification
 x-grid-lines   = 0d0 1d0
 x-nodes        = 0
 x-grid-factors = 1d0
 z-grid-lines   = 0d0 10d0 15d0 25d0
 z-nodes        = 19 9 19
 z-grid-factors = 1d0 1d0 1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1 3 4
 cluster-number = 2  region-numbers = 2
$end_region-cluster
$material
 material-number = 1  material-name = GaN            cluster-numbers = 1
 material-number = 2  material-name = Al(x)Ga(1-x)N  alloy-function = constant  cluster-numbers = 2
$end_material
$alloy-function
 material-number = 2  function-name = constant  xalloy = 0.3d0
$end_alloy-function
$global-parameters
 lattice-temperature = 300.0d0
$end_global-parameters
$simulation-flow-control
 flow-scheme        = 1
 strain-calculation = homogeneous-strain
$end_simulation-flow-control
$output-strain
 destination-directory = strain/
 strain                = yes
$end_output-strain
$output-bandstructure
 destination-directory = band_structure/
 electric-field        = yes
$end_output-bandstructure
$output-densities
 destination-directory = densities/
 piezo-electricity     = yes
 pyro-electricity      = yes
$end_output-densities
)";

class StrainRun : public sq3_run_fixture {
  protected:
    StrainRun() : sq3_run_fixture("e2e_strain_") {}

    static std::string example(const std::string& name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }
    // The In(0.2)Ga(0.8)As example grown along x = [111], y = [1-10], with
    // the built-in potential, its field and the polarization charges.
    static std::string along_111() {
        std::string in = replaced(example("ingaas_gaas_strain_1d.in"), " pseudomorphic-on = GaAs\n",
                                  " hkl-x-direction-zb = 1 1 1\n hkl-y-direction-zb = 1 -1 0\n"
                                  " growth-coordinate-axis = 1 0 0\n pseudomorphic-on = GaAs\n");
        in = replaced(in, "flow-scheme        = 0", "flow-scheme        = 1");
        return in + "$output-bandstructure\n destination-directory = band_structure/\n electric-field = yes\n"
                    "$end_output-bandstructure\n$output-densities\n destination-directory = densities/\n"
                    " piezo-electricity = yes\n$end_output-densities\n";
    }
    fs::path out(const std::string& file) const { return dir / "output" / file; }
};

} // namespace

// The example: the layer's strain in both axes, the biaxial ratio, the
// energy density 1/2 e.C.e of every cell and the energy lines.
TEST_F(StrainRun, InGaAsOnGaAsAlong100) {
    const auto r = run_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "ingaas_gaas_strain_1d.in");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const double e_perp = -2 * c12 / c11 * e_par;
    for (const char* file : {"strain/strain_cr1D.dat", "strain/strain_sim1D.dat"}) {
        const auto t = rows(out(file));
        ASSERT_EQ(t.size(), 30u) << file;
        for (const auto& row : t) {
            const bool layer = row[0] > 10 && row[0] < 20;
            expect_file_value(row[1], layer ? e_perp : 0, file);
            expect_file_value(row[2], layer ? e_par : 0, file);
            expect_file_value(row[3], layer ? e_par : 0, file);
            for (int c = 4; c <= 6; ++c)
                EXPECT_EQ(row[static_cast<std::size_t>(c)], 0.0) << file;
        }
    }
    // The biaxial ratio D = 2 c12/c11 (column 9 of the simulation-axes file).
    expect_file_value(rows(out("strain/strain_sim1D.dat"))[15][8], 2 * c12 / c11, "D");
    EXPECT_NEAR(2 * c12 / c11, 0.950375, 5e-7);
    // w = 1/2 e.C.e: 0.0233580 GJ/m^3 in the layer; the file holds eV/nm^3.
    const double w =
        0.5 * (c11 * (e_perp * e_perp + 2 * e_par * e_par) + 2 * c12 * (2 * e_perp * e_par + e_par * e_par));
    EXPECT_NEAR(w, 0.0233580, 5e-8);
    for (const auto& row : rows(out("strain/ElasticEnergyDensity1D_eV.dat")))
        expect_file_value(row[1], row[0] > 10 && row[0] < 20 ? w * 1e9 * 1e-27 / q : 0.0, "energy density");
    // The average over 30 nm is w/3 on the GJ line; the total, per area of
    // the cross-section, is that of the 10 nm layer: w 10 nm in eV/nm^2.
    EXPECT_TRUE(has_line(r.out, std::string(49, ' ') + "=     7.78599450E-03 [GJ/m^3]")) << r.out;
    EXPECT_NEAR(w / 3, 7.78599450e-3, 5e-12);
    EXPECT_TRUE(has_line(r.out, " energy of elastic deformation =     1.45789066E+00 [eV/nm^2]")) << r.out;
    EXPECT_NEAR(w * 1e9 * 10e-9 / q * 1e-18, 1.45789066, 5e-8);
}

// Zero strain writes zero strain and zero energy.
TEST_F(StrainRun, ZeroStrainHasNoElasticEnergy) {
    const auto r =
        run(replaced(example("ingaas_gaas_strain_1d.in"), "strain-calculation = homogeneous-strain",
                     "strain-calculation = zero-strain-amorphous"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " energy of elastic deformation =     0.00000000E+00 [eV/nm^2]")) << r.out;
    for (const auto& row : rows(out("strain/ElasticEnergyDensity1D_eV.dat")))
        EXPECT_EQ(row[1], 0.0);
    for (const auto& row : rows(out("strain/strain_cr1D.dat")))
        for (std::size_t c = 1; c < row.size(); ++c)
            EXPECT_EQ(row[c], 0.0);
}

// Hydrostatic strain: e_par on all three diagonals along [100]; along [110]
// the run stops.
TEST_F(StrainRun, HydrostaticStrain) {
    const std::string in =
        replaced(example("ingaas_gaas_strain_1d.in"), "strain-calculation = homogeneous-strain",
                 "strain-calculation = hydrostatic-strain");
    auto r = run(in);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto t = rows(out("strain/strain_cr1D.dat"));
    for (int c = 1; c <= 3; ++c)
        expect_file_value(t[15][static_cast<std::size_t>(c)], e_par, "hydrostatic");
    r = run(
        replaced(in, " pseudomorphic-on = GaAs\n",
                 " hkl-x-direction-zb = 1 1 0\n hkl-y-direction-zb = -1 1 0\n pseudomorphic-on = GaAs\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, "Error homogeneous_strain_pseudomorph: Hydrostatic strain for other"))
        << r.out;
}

// Grown on (111): e_perp = -2 (c11 + 2 c12 - 2 c44)/S e_par along [111],
// the crystal tensor with diagonal 4 c44/S e_par and off-diagonal
// -(c11 + 2 c12)/S e_par; the same from the simulation-axes solve. The
// shear polarizes the layer along [111]: sheets of -+ 2 e14 e_off sqrt(3)
// at the interfaces and the field P/(eps0 eps) in the undoped layer.
TEST_F(StrainRun, InGaAsOnGaAsAlong111) {
    const double S = c11 + 2 * c12 + 4 * c44;
    const double e_perp = -2 * (c11 + 2 * c12 - 2 * c44) / S * e_par;
    const double diag = 4 * c44 / S * e_par, off = -(c11 + 2 * c12) / S * e_par;
    std::string cr, sim;
    for (const bool simulation_axes : {false, true}) {
        std::string in = along_111();
        if (simulation_axes)
            in += "$numeric-control\n simulation-dimension = 1\n homogeneous-strain-sim-system = yes\n"
                  "$end_numeric-control\n";
        const auto r = run(in);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const auto s = rows(out("strain/strain_sim1D.dat"))[15];
        expect_file_value(s[1], e_perp, "e_sim_xx");
        expect_file_value(s[2], e_par, "e_sim_yy");
        expect_file_value(s[3], e_par, "e_sim_zz");
        for (int c = 4; c <= 6; ++c)
            EXPECT_EQ(s[static_cast<std::size_t>(c)], 0.0);
        const auto c = rows(out("strain/strain_cr1D.dat"))[15];
        for (int k = 1; k <= 3; ++k) {
            expect_file_value(c[static_cast<std::size_t>(k)], diag, "crystal diagonal");
            expect_file_value(c[static_cast<std::size_t>(k + 3)], off, "crystal off-diagonal");
        }
        // Both ways write the same files.
        const std::string cr_now = read_file(out("strain/strain_cr1D.dat")),
                          sim_now = read_file(out("strain/strain_sim1D.dat"));
        if (simulation_axes) {
            EXPECT_EQ(cr_now, cr);
            EXPECT_EQ(sim_now, sim);
        }
        cr = cr_now;
        sim = sim_now;
    }
    const double P = 2 * -0.137 * off * std::sqrt(3.0);
    const auto pz = rows(out("densities/density1Dpiezo.dat"));
    EXPECT_NEAR(interface_sheet(pz, 9.9, 10.1, 1.0), -P / q / 1e4, 1e-3 * std::abs(P / q / 1e4));
    EXPECT_NEAR(interface_sheet(pz, 19.9, 20.1, 1.0), P / q / 1e4, 1e-3 * std::abs(P / q / 1e4));
    EXPECT_NEAR(std::abs(P / q / 1e4), 2.0892e12, 1e8);
    const double field = std::abs(P) / (eps0 * (0.2 * 15.15 + 0.8 * 12.9));
    EXPECT_NEAR(field, 2.8318e7, 1e3);
    const auto E = rows(out("band_structure/electric_field1D.dat"));
    EXPECT_NEAR(std::abs(field_at(E, 15)), field, 5e-3 * field);
}

// Al(0.3)Ga(0.7)N on GaN(0001): the barrier is strained in the c plane, and
// the sheet sigma = P_GaN - P_AlGaN (pyroelectric plus piezoelectric) makes
// the field sigma/(eps0 eps_r) in the barrier; the outer GaN stays free of
// field. Without strain only the pyroelectric part remains.
TEST_F(StrainRun, AlGaNOnGaNAlongC) {
    const double a = 0.3 * 0.3112 + 0.7 * 0.3189, e_a = (0.3189 - a) / a;
    const double c13 = 0.3 * 108 + 0.7 * 106, c33 = 0.3 * 373 + 0.7 * 398;
    const double e31 = 0.3 * -0.5 + 0.7 * -0.35, e33 = 0.3 * 1.79 + 0.7 * 1.27;
    const double p_sp = 0.3 * -0.09 + 0.7 * -0.034 - 0.3 * 0.7 * -0.021,
                 p_pz = 2 * e_a * (e31 - e33 * c13 / c33);
    EXPECT_NEAR(p_sp, -0.04639, 1e-12);
    const double eps_r = std::cbrt(9.2 * 9.2 * 10.022);
    EXPECT_NEAR(eps_r, 9.46622, 5e-6);
    auto r = run(gan_barrier);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto s = rows(out("strain/strain_cr1D.dat"));
    const auto& barrier = s[22]; // the cell at 11.25 nm
    ASSERT_NEAR(barrier[0], 11.25, 1e-9);
    expect_file_value(barrier[1], e_a, "e_xx");
    expect_file_value(barrier[2], e_a, "e_yy");
    expect_file_value(barrier[3], -2 * c13 / c33 * e_a, "e_zz");
    EXPECT_NEAR(e_a, 0.00729650, 5e-9);
    const double sigma = -0.034 - (p_sp + p_pz);
    EXPECT_NEAR(sigma / q / 1e4, 1.4877e13, 1e9);
    EXPECT_NEAR(interface_sheet(rows(out("densities/density1Dpyro.dat")), 9.9, 10.1, 0.5),
                (-0.034 - p_sp) / q / 1e4, 1e8);
    EXPECT_NEAR(interface_sheet(rows(out("densities/density1Dpiezo.dat")), 9.9, 10.1, 0.5), -p_pz / q / 1e4,
                1e8);
    auto E = rows(out("band_structure/electric_field1D.dat"));
    const double strained = sigma / (eps0 * eps_r);
    EXPECT_NEAR(field_at(E, 12.5), strained, 1e-3 * strained);
    EXPECT_NEAR(field_at(E, 5), 0.0, 1e-6 * strained);
    EXPECT_NEAR(field_at(E, 20), 0.0, 1e-6 * strained);
    r = run(replaced(gan_barrier, "strain-calculation = homogeneous-strain",
                     "strain-calculation = zero-strain-amorphous"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    E = rows(out("band_structure/electric_field1D.dat"));
    const double pyro = (-0.034 - p_sp) / (eps0 * eps_r);
    EXPECT_NEAR(pyro, 1.47824e8, 1e3);
    EXPECT_NEAR(field_at(E, 12.5), pyro, 1e-3 * pyro);
}

// The strain saved raw and read back gives the same strain file.
TEST_F(StrainRun, RawStrainRoundTrip) {
    const std::string in = example("ingaas_gaas_strain_1d.in");
    auto r =
        run(in + "$output-raw-data\n destination-directory = raw/\n strain = yes\n$end_output-raw-data\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(fs::exists(out("raw/strain_store_eps1D.raw")));
    const std::string written = read_file(out("strain/strain_cr1D.dat"));
    std::string back = replaced(in, "strain-calculation = homogeneous-strain",
                                "strain-calculation = raw-strain-in\n raw-directory-in   = output/raw/");
    back = replaced(back, "output-directory           = output/", "output-directory           = again/");
    r = run(back);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " Reading in strain from file 'output/raw/strain_store_eps1D.raw' ..."))
        << r.out;
    EXPECT_EQ(read_file(dir / "again" / "strain" / "strain_cr1D.dat"), written);
}

// The electron gas of the example: a sheet of 0.5e13 to 1.5e13 cm^-2 bound
// by the polarization sheet at the interface, and Gauss's law across it:
// the jump of eps0 eps_r E between the barrier and the GaN below the gas is
// the polarization sheet, less the electrons, plus the donors in between.
TEST_F(StrainRun, TwoDimensionalElectronGasExample) {
    const auto r = run_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "gan_algan_2deg_1d.in");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto el = rows(out("densities/density1Del.dat"));
    const double below = 150, inside = 210;
    const double n_s = sheet(el, below, 225);
    EXPECT_GT(n_s, 0.5e13);
    EXPECT_LT(n_s, 1.5e13);
    const double polarization = interface_sheet(rows(out("densities/density1Dpyro.dat")), 199, 201, 0.5) +
                                interface_sheet(rows(out("densities/density1Dpiezo.dat")), 199, 201, 0.5);
    EXPECT_NEAR(polarization, 1.4877e13, 1e10);
    const auto E = rows(out("band_structure/electric_field1D.dat"));
    const double eps_gan = std::cbrt(9.5 * 9.5 * 10.4), eps_algan = std::cbrt(9.2 * 9.2 * 10.022);
    const double jump = eps0 * (eps_algan * field_at(E, inside) - eps_gan * field_at(E, below)) / q / 1e4;
    const double charge = polarization - sheet(el, below, inside) + 1e17 * (200 - below) * 1e-7;
    EXPECT_NEAR(jump, charge, 0.01 * charge) << "n_s = " << n_s;
}
