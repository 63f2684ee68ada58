// A k.p run that writes its states ("kp-eigenstates" of "$output-raw-data")
// and the same input run again with "raw-kp-eigenstates-in": the second run
// takes the k.p states from the file instead of solving them, and writes the
// result files of the first. A GaAs well of 6 nm between Al(0.35)Ga(0.65)As
// barriers (30 nm, 0.5 nm cells) with 8-band electrons and holes on the
// irreducible wedge of a 5 x 5 k-parallel grid, the same well with
// single-band electrons and 6-band holes at the zone centre alone, the
// 8-band well with interband optics after its one solve, and a square
// GaAs wire in Al(0.35)Ga(0.65)As with single-band electrons and 6-band
// holes.
#include "result_compare.hpp"
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

// The materials of both devices, at 300 K, and the flow of the runs: the
// eigenstates once (or read back), zero strain.
const std::string materials_and_flow = R"($material
 material-number = 1  material-name = Al(x)Ga(1-x)As  alloy-function = constant  cluster-numbers = 1
 material-number = 2  material-name = GaAs            cluster-numbers = 2
$end_material
$alloy-function
 material-number = 1  function-name = constant  xalloy = 0.35d0
$end_alloy-function
$global-parameters
 lattice-temperature = 300.0d0
$end_global-parameters
$simulation-flow-control
 flow-scheme        = 3
 strain-calculation = zero-strain-amorphous
$end_simulation-flow-control
)";

// Built at start-up by joining three pieces, so materials_and_flow has to be defined above it in
// this file. Nodes count the interior points between two grid lines: 23 nodes over 12 nm make 24
// cells of 0.5 nm, and 11 nodes over the 6 nm well make 12. The quantum region from 8 to 22 nm
// takes in the well and 4 nm of barrier on either side. Tests edit this text by exact match, so
// its column spacing matters as much as its values.
const std::string well = R"($global-settings
 output-directory           = output/
 debug-level                = 0
 number-of-parallel-threads = 1
$end_global-settings
$simulation-dimension
 dimension   = 1
 orientation = 1 0 0
$end_simulation-dimension
$domain-coordinates
 x-coordinates = 0d0 30d0
 pseudomorphic-on = GaAs
$end_domain-coordinates
$regions
 region-number = 1  base-geometry = line  region-priority = 1  x-coordinates =  0d0 12d0
 region-number = 2  base-geometry = line  region-priority = 1  x-coordinates = 12d0 18d0
 region-number = 3  base-geometry = line  region-priority = 1  x-coordinates = 18d0 30d0
$end_regions
$grid-specification
 x-grid-lines   = 0d0 12d0 18d0 30d0
 x-nodes        = 23  11  23
 x-grid-factors = 1d0 1d0 1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1 3 4
 cluster-number = 2  region-numbers = 2
$end_region-cluster
)" + materials_and_flow + R"($numeric-control
 simulation-dimension      = 1
 zero-potential            = yes
 8x8kp-params-rescale-S-to = one
 schroedinger-kp-ev-solv   = LAPACK-ZHEEVX
$end_numeric-control
$quantum-regions
 region-number = 1  region-priority = 1  base-geometry = line  x-coordinates = 8d0 22d0
$end_quantum-regions
$quantum-cluster
 cluster-number = 1  region-numbers = 1
$end_quantum-cluster
$quantum-model-electrons
 model-number = 1  cluster-numbers = 1  model-name = 8x8kp
 conduction-band-numbers              = 1
 method-of-brillouin-zone-integration = 2D
 number-of-eigenvalues-per-band       = 2
 separation-model                     = eigenvalue
 boundary-condition-100               = Dirichlet
 k-range-determination-method         = k-max-input
 k-range                              = 0.05d0
 num-kp-parallel                      = 25
$end_quantum-model-electrons
$quantum-model-holes
 model-number = 1  cluster-numbers = 1  model-name = 8x8kp
 valence-band-numbers                 = 1 2 3
 method-of-brillouin-zone-integration = 2D
 number-of-eigenvalues-per-band       = 4 4 4
 separation-model                     = eigenvalue
 boundary-condition-100               = Dirichlet
 k-range-determination-method         = k-max-input
 k-range                              = 0.05d0
 num-kp-parallel                      = 25
$end_quantum-model-holes
$output-kp-data
 destination-directory = kp/
$end_output-kp-data
)";

// The well with single-band electrons and 6-band holes at the zone centre.
std::string single_band_electrons_six_band_holes() {
    // The electron and hole blocks share many lines word for word, so each search text includes a
    // neighbour that occurs in one block alone: the conduction-band line, the word valence, or the
    // closing keyword. Without these anchors the k-range lines of the holes would match too. The
    // electrons lose their k-parallel keys altogether, while the holes keep theirs and go from 25
    // points to 1.
    std::string in = replaced(well,
                              " model-number = 1  cluster-numbers = 1  model-name = 8x8kp\n"
                              " conduction-band-numbers              = 1\n"
                              " method-of-brillouin-zone-integration = 2D\n",
                              " model-number = 1  cluster-numbers = 1  model-name = effective-mass\n"
                              " conduction-band-numbers              = 1\n");
    in = replaced(in,
                  " k-range-determination-method         = k-max-input\n"
                  " k-range                              = 0.05d0\n"
                  " num-kp-parallel                      = 25\n"
                  "$end_quantum-model-electrons",
                  "$end_quantum-model-electrons");
    in = replaced(in, "model-name = 8x8kp\n valence", "model-name = 6x6kp\n valence");
    in = replaced(in, " num-kp-parallel                      = 25\n$end_quantum-model-holes",
                  " num-kp-parallel                      = 1\n$end_quantum-model-holes");
    // The single-band states have an output block of their own, which the 8-band input does not
    // carry. Its range 1 to 2 covers the two electron eigenvalues requested in the model block.
    // The text can simply be appended because the well's text ends with a newline.
    return in + "$output-1-band-schroedinger\n destination-directory = Schroedinger_1band/\n"
                " conduction-band-numbers = 1\n cb-min-ev = 1\n cb-max-ev = 2\n"
                "$end_output-1-band-schroedinger\n";
}

// Put in place of the closing keyword of the well's k.p output block, so it has to end with that
// keyword again. It has no final newline, since the one after the replaced keyword stays in the
// text.
const std::string whole_plane_dispersion = " k-par-dispersion  = yes\n"
                                           " k-par-disp-ev-min = 1\n"
                                           " k-par-disp-ev-max = 2\n"
                                           "$end_output-kp-data";

// The state window from -0.95 to 0.75 eV is 1.70 eV wide, so it can hold pairs of states as far
// apart as the largest photon energy, 1.65 eV. Both polarization vectors lie in the plane of the
// well, perpendicular to the growth axis x. The block is appended to the unchanged 8-band input.
const std::string optics = R"($optical-absorption
 destination-directory   = optics/
 calculate-optics        = yes
 kind-of-absorption      = interband-only
 e-min-state = -0.95d0  e-max-state = 0.75d0
 e-min-photon = 1.45d0  e-max-photon = 1.65d0
 num-energy-steps        = 50
 polarization-vector-1   = 0d0 1d0 0d0
 polarization-vector-2   = 0d0 0d0 1d0
 magnitude-relation-1-2  = 1d0
 phase                   = 0d0
 smoothing-of-curve      = no
 smoothing-damping-parameter = 0d0
$end_optical-absorption
)";

// The two rectangles overlap between 7 and 13 nm, where the higher priority of region 2 puts the
// GaAs wire into the barrier material. With 6, 5 and 6 interior nodes the cells are 1 nm along
// both axes: 7, 6 and 7 of them. The quantum region leaves 2 nm of barrier around the wire. A wire
// has one free direction, hence the 1D integration, and the output range of k points, 1 to 3,
// matches num-kp-parallel.
const std::string wire = R"($global-settings
 output-directory           = output/
 debug-level                = 0
 number-of-parallel-threads = 1
$end_global-settings
$simulation-dimension
 dimension   = 2
 orientation = 1 1 0
$end_simulation-dimension
$domain-coordinates
 x-coordinates = 0d0 20d0
 y-coordinates = 0d0 20d0
 pseudomorphic-on = GaAs
$end_domain-coordinates
$regions
 region-number = 1  base-geometry = rectangle  region-priority = 1  x-coordinates = 0d0 20d0  y-coordinates = 0d0 20d0
 region-number = 2  base-geometry = rectangle  region-priority = 2  x-coordinates = 7d0 13d0  y-coordinates = 7d0 13d0
$end_regions
$grid-specification
 x-grid-lines   = 0d0 7d0 13d0 20d0
 x-nodes        = 6  5  6
 x-grid-factors = 1d0 1d0 1d0
 y-grid-lines   = 0d0 7d0 13d0 20d0
 y-nodes        = 6  5  6
 y-grid-factors = 1d0 1d0 1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1 3
 cluster-number = 2  region-numbers = 2
$end_region-cluster
)" + materials_and_flow + R"($numeric-control
 simulation-dimension      = 2
 zero-potential            = yes
 schroedinger-kp-ev-solv   = lapack
 schroedinger-1band-ev-solv = laband
 schroedinger-masses-anisotropic = box
$end_numeric-control
$quantum-regions
 region-number = 1  region-priority = 1  base-geometry = rectangle  x-coordinates = 5d0 15d0  y-coordinates = 5d0 15d0
$end_quantum-regions
$quantum-cluster
 cluster-number = 1  region-numbers = 1
$end_quantum-cluster
$quantum-model-electrons
 model-number = 1  cluster-numbers = 1  model-name = effective-mass
 conduction-band-numbers        = 1
 number-of-eigenvalues-per-band = 2
 separation-model               = eigenvalue
 boundary-condition-100         = Dirichlet
 boundary-condition-010         = Dirichlet
$end_quantum-model-electrons
$quantum-model-holes
 model-number = 1  cluster-numbers = 1  model-name = 6x6kp
 method-of-brillouin-zone-integration = 1D
 valence-band-numbers           = 1 2 3
 number-of-eigenvalues-per-band = 3 3 3
 separation-model               = eigenvalue
 boundary-condition-100         = Dirichlet
 boundary-condition-010         = Dirichlet
 k-range-determination-method   = k-max-input
 k-range                        = 0.05d0
 num-kp-parallel                = 3
$end_quantum-model-holes
$output-1-band-schroedinger
 destination-directory = Schroedinger_1band/
 conduction-band-numbers = 1
 cb-min-ev = 1
 cb-max-ev = 2
$end_output-1-band-schroedinger
$output-kp-data
 destination-directory   = kp/
 vb-num-ev-min = 1  vb-num-ev-max = 3  vb-k-par-min = 1  vb-k-par-max = 3
$end_output-kp-data
)";

// Appended to every case, and still present in the input of the read-back run, which is derived
// from the same text.
const std::string raw_output = "$output-raw-data\n destination-directory = raw/\n kp-eigenstates = yes\n"
                               "$end_output-raw-data\n";

class KpReadBack : public sq3_run_fixture {
  protected:
    KpReadBack() : sq3_run_fixture("e2e_kp_read_back_") {}
};

} // namespace

// Each case runs the program twice in the same directory. The first output tree is moved aside and
// its state file alone is copied back, so every other file compared at the end comes from the
// second run. A failed ASSERT leaves the whole test, so the cases after it are not run.
TEST_F(KpReadBack, ReadBackRunWritesTheResultsOfTheRunThatSolvedTheStates) {
    const struct {
        // Names the case in failure messages through SCOPED_TRACE.
        const char* device;
        std::string input;
        // The state file's name follows the dimension of the device: 1D for the wells, 2D for the
        // wire.
        const char* file;
    } cases[] = {
        {"8-band well on the irreducible wedge, whole-plane dispersion",
         replaced(well, "$end_output-kp-data", whole_plane_dispersion), "kp_store1D.raw"},
        {"single-band electrons and 6-band holes at the zone centre", single_band_electrons_six_band_holes(),
         "kp_store1D.raw"},
        {"8-band well with interband optics", well + optics, "kp_store1D.raw"},
        {"6-band holes of a wire", wire, "kp_store2D.raw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // The cases share one directory. Leftovers of the previous case would mix with the new
        // results, and the rename below fails on a target directory that is not empty. On the
        // first pass neither directory exists, which remove_all accepts.
        fs::remove_all(dir / "output");
        fs::remove_all(dir / "written");
        const std::string input = c.input + raw_output;
        const auto written = run(input);
        ASSERT_EQ(written.status, 0) << written.out << written.err;
        fs::rename(dir / "output", dir / "written");
        // The rename took the output directory away, so both levels are created anew before the
        // copy.
        fs::create_directories(dir / "output" / "raw");
        fs::copy_file(dir / "written" / "raw" / c.file, dir / "output" / "raw" / c.file);

        // The two keys go into the flow-control block, straight after the flow-scheme line that
        // both devices take from materials_and_flow. That line is matched with its exact spacing.
        const auto read = run(replaced(input, " flow-scheme        = 3\n",
                                       " flow-scheme        = 3\n raw-kp-eigenstates-in = yes\n"
                                       " raw-directory-in   = output/raw/\n"));
        ASSERT_EQ(read.status, 0) << read.out << read.err;
        // Equal results alone would not show that the file was used, as a run that solved the
        // states again would also give them. The expected line joins the input directory and the
        // file name, for example output/raw/kp_store1D.raw. The text ruled out next stops at the
        // parenthesis, so it covers electrons (el) and holes (hl) alike.
        EXPECT_TRUE(has_line(read.out, std::string(" Read k.p data from file: output/raw/") + c.file))
            << read.out;
        // The k.p states come from the file: no k.p solve of the eigenstates.
        EXPECT_FALSE(contains(read.out, " Calculate k.p eigenstates (")) << read.out;
        // The state file is in both trees, because it was copied back rather than moved.
        test_support::expect_same_results(dir / "written", dir / "output", 1e-12, 1e-12);
    }
}
