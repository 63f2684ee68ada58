// The mesh of the shipped examples: their input is read by the real readers
// of the domain, regions, grid, clusters and materials, then the mesh is
// generated. (The program itself stops before the mesh generation until the
// sparse-matrix store it allocates first is part of the build.)
#include "grid_fixture.hpp"

#include "common/run_state.hpp"
#include "input_parser/input_driver.hpp"
#include "run_program.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace grid_test;

namespace {

// Reads the example in a fresh working directory holding the data files and
// generates its mesh, in a child process so that every example meets the
// readers as a fresh run does; returns what the mesh generation printed, or
// the stop and what was printed before it.
std::string mesh_of_example(const std::string& name) {
    const fs::path dir = test_support::fresh_dir("semquill3_mesh_example_" + name);
    for (const char* file : {"keywords.in", "db_keys.in", "database.in"})
        fs::copy_file(fs::path(SEMQUILL_DATA_DIR) / "semquill3" / file, dir / file);
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string text;
        {
            sq3::out::capture cap;
            try {
                // A fresh run: the tests before this one in the process filled
                // the grid modules by hand.
                sq3::run_state::reset_all();
                fs::current_path(dir);
                sq3::input_driver_module::input_driver(
                    std::string(SEMQUILL_EXAMPLES_DIR) + "/semquill3/" + name, true, "", false);
                sq3::out::capture mesh_output;
                sq3::generate_mesh_module::generate_mesh();
                text = mesh_output.str();
            } catch (const sq3::stop_exception& e) {
                text = "stopped: " + e.message() + "\n" + cap.str();
            }
        }
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string printed;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    test_support::remove_scratch_dir(dir);
    return printed;
}

} // namespace

TEST(ExampleMesh, QuantumWell1D) {
    // 60 cells of 0.5 nm; AlAs | GaAs | AlAs: interfaces at nodes 21 and 41.
    const std::string out = mesh_of_example("quantum_well_1d.in");
    EXPECT_TRUE(has_line(out, " device length along x direction:      30.000E+00 [nm]")) << out;
    EXPECT_TRUE(has_line(out, " Mesh finished.")) << out;
    EXPECT_TRUE(has_line(out, "  n_1         =              61")) << out;
    EXPECT_TRUE(has_line(out, "   | interface:          2 ==>          4")) << out;
    EXPECT_TRUE(has_line(
        out, "                           lengvecV (including multiple grid points) =              63"))
        << out;
    EXPECT_TRUE(has_line(out, " total device length =      30.000E+00 [nm]   (multiple grid points)")) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

TEST(ExampleMesh, RegionsAndGrid2D) {
    const std::string out = mesh_of_example("regions_and_grid_2d.in");
    EXPECT_TRUE(has_line(out, " device length along x direction:      40.000E+00 [nm]")) << out;
    EXPECT_TRUE(has_line(out, " device length along y direction:      20.000E+00 [nm]")) << out;
    EXPECT_TRUE(has_line(out, " Mesh finished.")) << out;
    EXPECT_TRUE(has_line(out, "  n_1_MatGrid * n_2_MatGrid =        40 *        20 =             800"))
        << out;
    EXPECT_TRUE(has_line(out, " total device area =     800.000E+00 [nm^2] (multiple grid points)")) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    EXPECT_EQ(out.find("   + interface:          0"), std::string::npos)
        << out; // the regions meet in corners
}
