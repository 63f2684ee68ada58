// Debug files of the mesh generation and the quantum-region set-up: written
// only above debug level 3, as column files in one dimension and as field
// files in two.
#include "grid_fixture.hpp"

#include "common/run_state.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "output/control_output.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace grid_test;
namespace fs = std::filesystem;

namespace {

// Redirects the output and debug directories to a scratch folder for the lifetime of the object,
// so each test declares it before generating anything. The process id in the name keeps concurrent
// test processes apart. The member order matters, because path is built from output.
struct debug_directory {
    fs::path output = fs::temp_directory_path() / ("semquill3_grid_debug_" + std::to_string(::getpid()));
    fs::path path = output / "debug";
    debug_directory() {
        fs::remove_all(output);
        fs::create_directories(path);
        sq3::system_specific_module::outputdirc = output.string() + "/";
        sq3::control_output::debugdirectoryc = path.string() + "/";
    }
    ~debug_directory() {
        sq3::run_state::reset_all();
        fs::remove_all(output);
    }
};

// A file that cannot be opened gives an empty string, so a missing debug file appears as a failed
// comparison in the test.
std::string read(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

TEST(DebugFiles, AddressVolumesAboveDebugLevelThree) {
    debug_directory dir;
    // Cells of 1 and 2 nm with different materials: the node at 1 nm lies on the interface and
    // gets two addresses, making four in all for three nodes.
    const material_grid grid = {{{0, 1, 3}}, {1, 2}};
    install(grid);
    // Has to follow install(), which sets the debug level back to 0; the same holds for the later
    // runs.
    sq3::system_specific_module::debuglevel = 3;
    auto r = run_stopping([] { sq3::generate_mesh_module::generate_mesh(); });
    EXPECT_FALSE(r.did_stop) << r.out;
    EXPECT_TRUE(fs::is_empty(dir.path));

    install(grid);
    sq3::system_specific_module::debuglevel = 4;
    r = run_stopping([] { sq3::generate_mesh_module::generate_mesh(); });
    EXPECT_FALSE(r.did_stop) << r.out;
    // The two addresses of the interface node are written 0.001 nm to either side of 1 nm, so
    // their positions stay distinct.
    EXPECT_EQ(read(dir.path / "MultiplePointsGrid1D.dat"), " 0.000000E+000 0.500000E+000 \n"
                                                           " 0.999000E+000 0.500000E+000 \n"
                                                           " 0.100100E+001 0.100000E+001 \n"
                                                           " 0.300000E+001 0.100000E+001 \n");
    // Each address owns half of the adjoining cell on its side: node 2 has 0.5 nm from the first
    // cell and 1 nm from the second. The four volumes add up to the 3 nm length.
    EXPECT_EQ(read(dir.path / "MultiplePointsGrid1D_1.dat"),
              " adr    i   volume_element[nm]\n"
              "           1           1       500.000000000E-03\n"
              "           2           2       500.000000000E-03\n"
              "           3           2         1.000000000E+00\n"
              "           4           3         1.000000000E+00\n");

    // A single material, so no node is doubled. Each line of the data file is 16 characters long,
    // and the 32 compared below cover a corner and the edge node next to it.
    install({{even_planes(2), even_planes(2)}});
    sq3::system_specific_module::debuglevel = 4;
    r = run_stopping([] { sq3::generate_mesh_module::generate_mesh(); });
    EXPECT_FALSE(r.did_stop) << r.out;
    for (const char* ext : {".fld", ".coord", ".dat"})
        EXPECT_TRUE(fs::exists(dir.path / (std::string("MultiplePointsGrid2D") + ext))) << ext;
    // Node volumes of the 3 x 3 nodes: corners 1/4, edges 1/2, centre 1 nm^2.
    EXPECT_EQ(read(dir.path / "MultiplePointsGrid2D.dat").substr(0, 32),
              " 0.250000E+000 \n 0.500000E+000 \n");
}

TEST(DebugFiles, ClusterBoxVolumesInOneDimension) {
    debug_directory dir;
    mesh({{even_planes(3)}, {}, {1, 1, 1}});
    // Raised only after mesh() has run at level 0, so the debug output comes from the cluster maps
    // alone.
    sq3::system_specific_module::debuglevel = 4;
    const auto r = run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
    EXPECT_FALSE(r.did_stop) << r.out;
    const std::string file = read(dir.path / "norm_sg1D_num_qc001.dat");
    EXPECT_EQ(file.substr(0, file.find('\n')), " position[nm]   norm_sgV[nm]");
    // The header and one line for each of the four nodes of the three cells.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 5);
}
