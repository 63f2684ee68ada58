// The structure of a three-dimensional device at full size: a 200^3 grid (argument 1 changes the line count
// per direction) with ten regions (a GaAs matrix, AlGaAs layers with doping and nine boxes), laid onto the
// cells, then one per-cell field written as a binary AVS field. Prints the time of each step.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "database/database.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/input.hpp"
#include "output/field_output.hpp"
#include "physics/global.hpp"
#include "physics/grid_direction.hpp"
#include "physics/structure.hpp"

using namespace semquill;

namespace {

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The everywhere region and the nine boxes of the loop make up the ten regions that main prints as
// a fixed text, so a change to the loop bound has to be carried over there.
std::string device(int lines) {
    // Positions run from 0 in steps of 1, so 200 lines end at 199.
    const std::string end = std::to_string(lines - 1);
    std::string text =
        "global { simulate3D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
        "substrate { name = \"GaAs\" } }\n"
        "impurities { donor { name = Si degeneracy = 2 energy = 0.0058 } }\n"
        "grid {\n";
    for (const char* axis : {"x", "y", "z"})
        text += std::string("  ") + axis + "grid { line { pos = 0 spacing = 1 } line { pos = " + end +
                " spacing = 1 } }\n";
    text += "}\nstructure {\n  region { everywhere { } binary { name = \"GaAs\" } }\n";
    // With 200 lines step is 20, and box r spans 20r - 10 to 20r + 10 in x and z: 10 to 30 for the
    // first, 170 to 190 for the last. The boxes climb the x-z diagonal; an odd step leaves a gap
    // of 1 between neighbours because step / 2 rounds down.
    const int step = lines / 10;
    // The index is also the decimal digit of alloy_x, giving 0.1 to 0.9; a tenth box would read
    // 0.10 and repeat the first composition.
    for (int r = 1; r < 10; ++r) {
        const std::string a = std::to_string(r * step - step / 2), b = std::to_string(r * step + step / 2);
        text += "  region { cuboid { x = [" + a + ", " + b + "] y = [0, " + end + "] z = [" + a + ", " + b +
                "] } ternary_constant { name = \"AlGaAs\" alloy_x = 0." + std::to_string(r) +
                " } doping { constant { name = Si conc = 1e17 } } }\n";
    }
    text += "}\n";
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // An argument that is not a number becomes 0 and then 20. At 20 lines step is 2 and the last
    // box ends at 19, exactly on the last grid line.
    const int lines = argc > 1 ? std::max(20, std::atoi(argv[1])) : 200;
    // The process id keeps the directories of simultaneous runs apart.
    const auto dir =
        std::filesystem::temp_directory_path() / ("semquill_structure_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "device.in").string();
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        const std::string text = device(lines);
        std::fwrite(text.data(), 1, text.size(), f);
        // Closing flushes the buffered text to disk before input.open reads the file.
        std::fclose(f);
    }
    out::stream().precision(14);
    const std::string install = SEMQUILL_DATA_DIR "/semquill";
    Input input;
    input.open(file, Path(install).toString());
    Database database;
    database.open(install + "/syntax/zincblende.in", Path(install).toString());
    input.structure.setup(database.materials, input.impurities, input.contacts);
    input.global.setupSubstrate(database.materials);

    // Parsing the input and the database is already done here, so neither counts in the printed
    // times.
    auto start = std::chrono::steady_clock::now();
    Grid grid;
    setGridFromInput(grid, input.grid);
    Global global;
    global.setup(input.global, database, grid);
    global.output.setup(input.output, dir.string() + "/");
    const double setup = since(start);

    start = std::chrono::steady_clock::now();
    Structure structure(&global);
    structure.initialize(input.structure, input.impurities, input.grid);
    const double build = since(start);

    // The inner block destroys the field before the clock is read, so work done in its destructor
    // is timed too.
    start = std::chrono::steady_clock::now();
    {
        FieldOutput field(global.output.createPath(), "alloy_composition", true);
        field.output.setUnits(1, 1, 1);
        field.format3D = 2;
        field.firstComponent = field.lastComponent = 1;
        field.write(grid, structure.alloy, {});
    }
    const double write = since(start);
    const auto bytes = std::filesystem::file_size(dir / "alloy_composition.dat");

    std::printf("grid %d^3 (%lld cells), 10 regions\n", lines, (long long)global.cellRange.size());
    std::printf("grid and Global set-up: %.3f s\n", setup);
    std::printf("structure on the cells: %.3f s\n", build);
    std::printf("binary AVS field (%.1f MB): %.3f s\n", bytes / 1e6, write);

    std::filesystem::remove_all(dir);
    input.release();
    database.release();
    return 0;
}
