// The strain of the second program, set up from an input as a run does it and timed by step:
// - an InAs cube (a third of the edge) in GaAs, 3D on n^3 points with 1 nm spacing, "minimized_strain" (the
//   block-band elasticity operator, its incomplete block factorization and the conjugate-gradient solve),
//   then the polarization charges from the displacements and the valence-band shifts; n = 30 and 50 by
//   default;
// - 10^5 cells of In(0.2)Ga(0.8)As / GaAs layers in 1D, "pseudomorphic_strain" with the polarization charges
//   and the valence-band shifts of every cell; and the same number of cells graded linearly from GaAs to
//   In(0.2)Ga(0.8)As, where no two cells share their composition and every cell needs its own
//   diagonalisation.
// Arguments: the two cube sizes and the number of 1D cells. The iterations of the solve are in the solver's
// own line ("cg matmuls").

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "database/database.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/input.hpp"
#include "numerics/blas_threads.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "physics/global.hpp"
#include "physics/grid_direction.hpp"
#include "physics/strain.hpp"
#include "physics/structure.hpp"
#include "unique_scratch_dir.hpp"

using namespace semquill;

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

std::string cube(int n) {
    const int last = n - 1, a = n / 3, b = n - 1 - n / 3;
    std::ostringstream s;
    s << "global { simulate3D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
      << "substrate { name = \"GaAs\" } }\noutput { directory = \"out\" }\ngrid {";
    for (const char* axis : {"xgrid", "ygrid", "zgrid"})
        s << " " << axis << " { line { pos = 0 spacing = 1 } line { pos = " << last << " spacing = 1 } }";
    s << " }\nstructure {\n region { cuboid { x = [0, " << last << "] y = [0, " << last << "] z = [0, "
      << last << "] } binary { name = \"GaAs\" } }\n region { cuboid { x = [" << a << ", " << b << "] y = ["
      << a << ", " << b << "] z = [" << a << ", " << b << "] } binary { name = \"InAs\" } }\n}\n"
      << "strain { minimized_strain {} }\n";
    return s.str();
}

std::string layers(int cells, bool graded) {
    std::ostringstream s;
    if (graded) {
        s << "global { simulate1D {} crystal_zb { x_hkl = [1, 1, 1] y_hkl = [1, -1, 0] } temperature = 300 "
          << "substrate { name = \"GaAs\" } }\noutput { directory = \"out\" }\n"
          << "grid { xgrid { line { pos = 0 spacing = 0.1 } line { pos = " << cells / 10
          << " spacing = 0.1 } } }\n"
          << "structure { region { line { x = [0, " << cells / 10 << "] } ternary_linear { name = \"InGaAs\" "
          << "alloy_x = [0, 0.2] x = [0, " << cells / 10 << "] } } }\nstrain { pseudomorphic_strain {} }\n";
        return s.str();
    }
    s << "global { simulate1D {} crystal_zb { x_hkl = [1, 1, 1] y_hkl = [1, -1, 0] } temperature = 300 "
      << "substrate { name = \"GaAs\" } }\noutput { directory = \"out\" }\n"
      << "grid { xgrid { line { pos = 0 spacing = 0.1 } line { pos = " << cells / 10
      << " spacing = 0.1 } } }\n"
      << "structure {\n region { line { x = [0, " << cells / 10 << "] } binary { name = \"GaAs\" }\n"
      << "  repeat_x { shift = 20 num = " << cells / 200 << " } }\n"
      << " region { line { x = [5, 15] } ternary_constant { name = \"InGaAs\" alloy_x = 0.2 }\n"
      << "  repeat_x { shift = 20 num = " << cells / 200 << " } }\n}\n"
      << "strain { pseudomorphic_strain {} }\n";
    return s.str();
}

// The input, the database, the grid, Global and the structure, as the simulation sets them up.
struct Device {
    Input input;
    Database database;
    Grid grid;
    Global global;
    std::unique_ptr<Structure> structure;

    explicit Device(const std::string& text) {
        const auto dir = bench_support::unique_scratch_dir("semquill_bench_strain");
        const std::string file = (dir / "strain.in").string();
        std::ofstream(file) << text;
        const std::string install = Path(SEMQUILL_DATA_DIR "/semquill").toString();
        input.open(file, install);
        database.open(databaseFileName(file, input.global.database, input.global.crystal, install), install);
        input.structure.setup(database.materials, input.impurities, input.contacts);
        input.global.setupSubstrate(database.materials);
        setGridFromInput(grid, input.grid);
        global.setup(input.global, database, grid);
        global.output.setup(input.output, dir.string() + "/");
        structure = std::make_unique<Structure>(&global);
        structure->initialize(input.structure, input.impurities, input.grid);
    }
    ~Device() noexcept(false) {
        structure.reset();
        database.release();
        input.release();
    }
};

struct Timing {
    double calculate = 0, charges = 0, shifts = 0;
    int status = 0;
};

Timing run(const std::string& text) {
    Device d(text);
    Timing t;
    Strain strain(&d.global);
    strain.setup(d.input.strain);
    Array<double> hh, lh, so;
    const auto start = std::chrono::steady_clock::now();
    t.status = strain.calculate(d.database, *d.structure);
    const auto calculated = std::chrono::steady_clock::now();
    strain.calcPolarizationCharges(d.database, *d.structure);
    const auto charged = std::chrono::steady_clock::now();
    strain.valenceBandShifts(d.database, *d.structure, hh, lh, so);
    const auto shifted = std::chrono::steady_clock::now();
    t.calculate = seconds(start, calculated);
    t.charges = seconds(calculated, charged);
    t.shifts = seconds(charged, shifted);
    for (Array<double>* a : {&hh, &lh, &so})
        a->undefine();
    return t;
}

} // namespace

int main(int argc, char** argv) {
    semquill::useOneBlasThread();
    out::stream().precision(14);
    const int sizes[2] = {argc > 1 ? std::atoi(argv[1]) : 30, argc > 2 ? std::atoi(argv[2]) : 50};
    const int cells = argc > 3 ? std::atoi(argv[3]) : 100000;
    for (int n : sizes) {
        const Timing t = run(cube(n));
        out::text(
            formatString("3D InAs cube in GaAs, %d^3 points: minimization %.2f s (status %d), charges %.2f "
                         "s, valence shifts %.2f s\n",
                         n, t.calculate, t.status, t.charges, t.shifts));
        out::flush();
    }
    for (bool graded : {false, true}) {
        const Timing t = run(layers(cells, graded));
        out::text(
            formatString("1D pseudomorphic, %d cells, %s: strain %.3f s, charges %.3f s, valence shifts %.3f "
                         "s, total %.3f s\n",
                         cells, graded ? "graded" : "layers", t.calculate, t.charges, t.shifts,
                         t.calculate + t.charges + t.shifts));
        out::flush();
    }
    return 0;
}
