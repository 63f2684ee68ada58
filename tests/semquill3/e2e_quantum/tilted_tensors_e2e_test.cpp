// Runs the built program on the L valleys of GaAs (conduction band 2, four
// valleys whose mass tensors are tilted against the grid) in the shipped 2D
// and 3D dot examples, by anisotropic finite differences against box
// integration of the same device.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_support::replaced;

class TiltedTensors : public sq3_run_fixture {
  protected:
    TiltedTensors() : sq3_run_fixture("e2e_tilted_tensors_") {}

    static std::string example(const char* name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }
    // The ground level of each valley, in the order of the valleys.
    std::vector<double> valley_levels(const std::string& text, const std::string& heading) {
        const auto r = run(text);
        EXPECT_EQ(r.status, 0) << test_support::ending(r.out);
        std::vector<double> v;
        for (const auto& l : test_support::eigenvalue_listings(r.out, heading))
            if (!l.empty()) v.push_back(l.front());
        return v;
    }
};

double spread(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
}

} // namespace

// The 6 x 6 nm GaAs dot in Al(0.3)Ga(0.7)As at 5 K, cluster 12 x 12 nm, on
// cells of 0.5 nm and of 0.25 nm. The four valleys are mirror images of one
// another in the plane of the square dot, so their levels are equal: within
// 2e-4 eV at 0.5 nm and 1e-4 eV at 0.25 nm (the seven-point stencil of the
// mixed derivative tells the two signs of the xy element apart by its
// truncation error; measured 1.5e-4 and 4.4e-5 eV). Each lies within 2e-3
// eV of box integration at the same spacing (measured 7.5e-5 and 2.2e-5 eV;
// box integration 1.058265 and 1.059925 eV). Before, every node read one
// cell for its minus-side mixed couplings and another for its plus side:
// the valleys split into 1.048401 / 1.050163 eV at 0.5 nm and 1.024814 /
// 1.031067 eV at 0.25 nm, moving away from box integration as the grid was
// refined.
TEST_F(TiltedTensors, ValleysOfASquareDotAreEqualAndConvergeToBoxIntegration) {
    std::string dot = example("dot_gaas_algaas_arpack_2d.in");
    dot = replaced(dot, "lattice-temperature = 300.0d0", "lattice-temperature = 5.0d0");
    dot = replaced(dot, " conduction-band-numbers        = 1", " conduction-band-numbers        = 2");
    dot = replaced(dot, " number-of-eigenvalues-per-band = 3", " number-of-eigenvalues-per-band = 1");
    const struct {
        const char* spacing;
        std::string nodes;
        double equal;
    } rows[] = {{"0.5 nm", " 9  11  9", 2e-4}, {"0.25 nm", " 19  23  19", 1e-4}};
    for (const auto& row : rows) {
        std::string text = dot;
        for (int axis = 0; axis < 2; ++axis)
            text = replaced(text, "-nodes        = 9  11  9", "-nodes        =" + row.nodes);
        const auto box = valley_levels(text, " Eigenvalues (dir dir):");
        const auto fd = valley_levels(
            replaced(text, "schroedinger-masses-anisotropic = box", "schroedinger-masses-anisotropic = yes"),
            " Eigenvalues (dir dir):");
        ASSERT_EQ(box.size(), 4u) << row.spacing;
        ASSERT_EQ(fd.size(), 4u) << row.spacing;
        EXPECT_LT(spread(box), 1e-9) << row.spacing;
        EXPECT_LT(spread(fd), row.equal) << row.spacing;
        for (std::size_t v = 0; v < 4; ++v)
            EXPECT_NEAR(fd[v], box[0], 2e-3) << row.spacing << ", valley " << v + 1;
    }
}

// The 6 nm GaAs cube in Al(0.3)Ga(0.7)As at 4 K on cells of 1 nm: the four
// valleys by finite differences lie within 4e-3 eV of box integration's
// fourfold level (1.078505 eV; measured 1.9e-3 eV for the valley along
// [111], which the stencil's diagonals single out, and 8e-4 eV for the
// other three). Before: 1.067582 and 1.072151 eV (x3).
TEST_F(TiltedTensors, ValleysOfACubicDotLieOnBoxIntegration) {
    std::string cube = example("dot_exciton_3d.in");
    cube = replaced(
        cube,
        " coulomb-matrix-element = yes\n calculate-exciton      = yes\n exciton-iterations     = 10\n"
        " exciton-residual       = 1d-4\n",
        " schroedinger-masses-anisotropic = box\n");
    cube = cube.substr(0, cube.find("$quantum-model-holes")) + cube.substr(cube.find("$output-1-band"));
    cube = replaced(cube, " conduction-band-numbers        = 1\n number-of-eigenvalues-per-band = 2",
                    " conduction-band-numbers        = 2\n number-of-eigenvalues-per-band = 1");
    cube = replaced(cube, " valence-band-numbers    = 1\n", "");
    cube = replaced(cube, " vb-min-ev               = 1\n vb-max-ev               = 2\n", "");
    const auto box = valley_levels(cube, " Eigenvalues (dir dir dir):");
    const auto fd = valley_levels(
        replaced(cube, "schroedinger-masses-anisotropic = box", "schroedinger-masses-anisotropic = yes"),
        " Eigenvalues (dir dir dir):");
    ASSERT_EQ(box.size(), 4u);
    ASSERT_EQ(fd.size(), 4u);
    EXPECT_LT(spread(box), 1e-9);
    for (std::size_t v = 0; v < 4; ++v)
        EXPECT_NEAR(fd[v], box[0], 4e-3) << "valley " << v + 1;
}
