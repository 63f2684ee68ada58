// Runs the built program on the [110] example and on changed copies of it:
// the crystal orientation is read after the controls and before the
// contacts, reports the rotation and the growth axes, and bad orientation
// input ends the run with its message and exit status 1.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class OrientationRun : public sq3_run_fixture {
  protected:
    OrientationRun() : sq3_run_fixture("e2e_orientation_") {}

    // The example with its orientation lines replaced by `orientation`.
    static std::string example(const std::string& orientation) {
        std::string in = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "orientation_110_1d.in");
        const std::string from = " hkl-x-direction-zb     = 1 1 0\n";
        const std::string to = " pseudomorphic-on       = GaAs\n";
        const auto b = in.find(from);
        const auto e = in.find(to);
        EXPECT_NE(b, std::string::npos);
        EXPECT_NE(e, std::string::npos);
        return in.replace(b, e + to.size() - b, orientation);
    }
};

const std::string angle_label = std::string(6, ' ') + " ==>    rotation angle =  ";

} // namespace

// The example: the substrate, the rotation by 45 degrees about z with its
// angle, and the growth axis x = [110] of both materials in crystal axes.
TEST_F(OrientationRun, ExampleAlong110ReportsTheRotation) {
    const auto r = run_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "orientation_110_1d.in");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> report = {
        " $domain-coordinates: Getting lattice constants for substrate material = GaAs",
        "  latticesM(i,:) =     0.56532500    0.56532500    0.56532500 [nm]",
        "  latticesM(i,:) =     0.56532500    0.56532500    0.56532500 [nm]",
        "",
        std::string(70, '-'),
        "Rotation matrix for material number = 1:",
        " (  0.707106781  0.707106781  0.000000000 )   (hkl-x-direction)",
        " ( -0.707106781  0.707106781  0.000000000 )   (hkl-y-direction)",
        " (  0.000000000  0.000000000  1.000000000 )   (hkl-z-direction)"};
    std::string expected;
    for (const auto& l : report)
        expected += l + "\n";
    EXPECT_TRUE(contains(r.out, expected)) << r.out;
    EXPECT_TRUE(
        has_line(r.out, angle_label + "    45.000000000 \xC2\xB0 =      0.250000000 [pi] =      0.785398163"))
        << r.out;
    const std::string growth =
        "\n material_info(l)%interface_vector_in_cxyz = [     0.707106781     0.707106781     "
        "0.000000000   ]\n";
    EXPECT_TRUE(contains(r.out, "material_orientation:                   l = 1" + growth)) << r.out;
    EXPECT_TRUE(contains(r.out, "material_orientation:                   l = 2" + growth)) << r.out;
    // Read after the magnetic-field controls, before the contacts.
    EXPECT_LT(r.out.find(" magnetic field = no"), r.out.find("Rotation matrix for material number = 1:"));
    EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!")) << r.out;
}

// Without Miller input the default orientation: the notice and the unit
// rows, no angle; at debug level 3 the two steps' progress lines stand in
// their places of the input order.
TEST_F(OrientationRun, DefaultOrientationAndTheProgressLines) {
    const auto r = run(example(" pseudomorphic-on = GaAs\n"), {"-debuglevel", "3"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, " MESSAGE from FUNCTION dflt_material_orientation().")) << r.out;
    EXPECT_TRUE(has_line(r.out, " (  1.000000000  0.000000000  0.000000000 )   (hkl-x-direction)")) << r.out;
    EXPECT_FALSE(contains(r.out, "rotation angle")) << r.out;
    const auto at = [&](const std::string& step) { return r.out.find(" done " + step + "\n"); };
    ASSERT_NE(at("normalize_principal_axes"), std::string::npos) << r.out;
    ASSERT_NE(at("material_orientation"), std::string::npos) << r.out;
    EXPECT_LT(at("alloc_mat_models"), at("normalize_principal_axes"));
    EXPECT_LT(at("normalize_principal_axes"), at("read_alloy_info"));
    EXPECT_LT(at("get_control_NEGF_spin"), at("material_orientation"));
    EXPECT_LT(at("material_orientation"), at("get_poisson_clusters"));
}

// A growth axis along an axis that is not simulated is kept with the
// warning, and the run goes to its end.
TEST_F(OrientationRun, GrowthAxisOutsideTheDomainWarnsAndRuns) {
    const auto r = run(example(" growth-coordinate-axis = 0 0 1\n pseudomorphic-on = GaAs\n"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, " Warning detected in SUBROUTINE interface_vectors(): Inconsistent input."));
    EXPECT_TRUE(
        has_line(r.out, " Growth coordinate axis =  0 0 1 is not within simulated subspace specified by:"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " simulation-orientation =  1 0 0"));
    EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!"));
}

// Orientation input that makes no crystal orientation ends the run.
TEST_F(OrientationRun, BadOrientationInputEndsTheRun) {
    const struct {
        const char* what;
        std::string orientation;
        std::vector<std::string> lines;
    } cases[] = {
        {"axes not orthogonal",
         " hkl-x-direction-zb = 1 0 0\n hkl-y-direction-zb = 1 1 0\n pseudomorphic-on = GaAs\n",
         {"The two coordinate axes you gave me are not orthogonal!",
          "Coordinate axes numbers received: 1 2"}},
        {"hkil with h + k + i not zero",
         " hkil-x-direction = 1 1 1 0\n hkil-y-direction = 0 1 -1 0\n pseudomorphic-on = GaAs\n",
         {"For Miller indices hkil in WZ i = -(h+k) must be valid."}},
        {"one zincblende direction",
         " hkl-x-direction-zb = 1 1 0\n pseudomorphic-on = GaAs\n",
         {">exactly two< coordinate directions."}},
        {"growth axis not allowed",
         " growth-coordinate-axis = 1 1 1\n pseudomorphic-on = GaAs\n",
         {"The growth-coordinate-axis 1 1 1 could not be found in the"}},
        {"no substrate",
         " hkl-x-direction-zb = 1 1 0\n hkl-y-direction-zb = -1 1 0\n",
         {"ERROR detected in SUBROUTINE substrate_lattices().", "Missing entry in input file.",
          "Specifier : pseudomorphic-on"}},
    };
    for (const auto& c : cases) {
        const auto r = run(example(c.orientation));
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.what << ": " << l << "\n" << r.out;
        EXPECT_FALSE(contains(r.out, "Processing of input file finished.")) << c.what;
    }
}

// The strain-minimisation model is read with the flow controls; the run then
// solves the strain of the unloaded structure: BiCGSTAB breaks down at once on
// the zero right-hand side with the zero solution, says so in its own lines,
// and the run ends converged.
TEST_F(OrientationRun, StrainMinimizationModelIsReadWithTheFlowControls) {
    std::string in = example(" pseudomorphic-on = GaAs\n");
    const std::string model = "strain-calculation = zero-strain-amorphous";
    in.replace(in.find(model), model.size(), "strain-calculation = strain-minimization");
    in += "\n$strain-minimization-model\n substrate-cluster-number = 1\n boundary-condition-x = Neumann\n"
          "$end_strain-minimization-model\n$numeric-control\n simulation-dimension = 1\n"
          " new-strain-routine = yes\n$end_numeric-control\n";
    const auto r = run(in);
    EXPECT_TRUE(has_line(r.out, "cluster-number = 1 is specified as substrate.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Processing of input file finished.")) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, "Message calculate_strain: The structure is grown on a substrate.")) << r.out;
    for (const char* l : {" No. of iterations, residual =           1  9.9999999999999998E-013",
                          "Error calculate_strain: No. of iterations = 1. This is strange.",
                          " maximum displacement =       0.000000000000E+00 nm",
                          "Warning calculate_strain: Linear Equation Solver = BiCGSTAB",
                          " info, resid, iter =         -10  9.9999999999999998E-013           1"})
        EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "taken again")) << r.out;
}
