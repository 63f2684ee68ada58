// Strain minimisation of an InAs cube (a third of the domain's edge) in a
// GaAs cube above a GaAs substrate layer (the lowest sixth), 3D, 1 nm cells,
// solved by BiCGSTAB with each scheme (octant boxes, box integration): 30^3
// and 50^3 nodes, each run whole and in-process. The log lines are
// time-stamped as they arrive, so that the assembly of the strain matrix
// (from "Setup of the strain matrix ..." to "... is done.") and the solve
// (to the last "No. of iterations, residual =") are timed apart. Prints the
// unknowns, the iterations of each solve (an octant-box solve in metres
// that breaks down is taken again in nm: "first + second"), both times and
// the whole run.
// Usage: bench_semquill3_strain_minimization [nodes per axis ...]
#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "main/main_program.hpp"

#include "sq3_scratch_dir.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// Keeps the lines written to it and the time each one ended.
class stamped_lines : public std::streambuf {
  public:
    struct line {
        std::string text;
        clock_type::time_point at;
    };
    std::vector<line> lines;

  protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return 0;
        if (c == '\n') {
            lines.push_back({current_, clock_type::now()});
            current_.clear();
        } else {
            current_.push_back(static_cast<char>(c));
        }
        return c;
    }

  private:
    std::string current_;
};

std::string input(int nodes, bool box) {
    // Cells of 1 nm, L = nodes - 1 nm along every axis; the inclusion spans
    // [a, L - a] with a = L / 3 along every axis, the substrate layer the
    // lowest L / 6 along z. Grid lines on the region faces.
    const int L = nodes - 1, a = L / 3, b = L - a, sub = L / 6;
    const auto nm = [](int x) { return std::to_string(x) + "d0"; };
    const auto lines = [&](std::vector<int> at) {
        std::string where, count, factors;
        for (std::size_t q = 0; q < at.size(); ++q) {
            where.append(1, ' ').append(nm(at[q]));
            if (q > 0) {
                count.append(1, ' ').append(std::to_string(at[q] - at[q - 1] - 1));
                factors.append(" 1d0");
            }
        }
        return std::vector<std::string>{where, count, factors};
    };
    const auto xy = lines({0, a, b, L}), z = lines({0, sub, a, b, L});
    std::ostringstream s;
    s << "$global-settings\n output-directory = output/\n debug-level = 0\n$end_global-settings\n"
         "$simulation-dimension\n dimension = 3\n orientation = 1 1 1\n$end_simulation-dimension\n"
         "$domain-coordinates\n x-coordinates = 0d0 "
      << nm(L) << "\n y-coordinates = 0d0 " << nm(L) << "\n z-coordinates = 0d0 " << nm(L)
      << "\n pseudomorphic-on = GaAs\n$end_domain-coordinates\n$regions\n"
         " region-number = 1 base-geometry = cuboid region-priority = 1\n   x-coordinates = 0d0 "
      << nm(L) << " y-coordinates = 0d0 " << nm(L) << " z-coordinates = 0d0 " << nm(sub)
      << "\n region-number = 2 base-geometry = cuboid region-priority = 1\n   x-coordinates = 0d0 " << nm(L)
      << " y-coordinates = 0d0 " << nm(L) << " z-coordinates = " << nm(sub) << " " << nm(L)
      << "\n region-number = 3 base-geometry = cuboid region-priority = 2\n   x-coordinates = " << nm(a)
      << " " << nm(b) << " y-coordinates = " << nm(a) << " " << nm(b) << " z-coordinates = " << nm(a) << " "
      << nm(b) << "\n$end_regions\n$grid-specification\n";
    for (const char* axis : {"x", "y", "z"}) {
        const auto& g = axis[0] == 'z' ? z : xy;
        s << " " << axis << "-grid-lines =" << g[0] << "\n " << axis << "-nodes =" << g[1] << "\n " << axis
          << "-grid-factors =" << g[2] << "\n";
    }
    s << "$end_grid-specification\n"
         "$region-cluster\n cluster-number = 1 region-numbers = 1\n cluster-number = 2 region-numbers = 2 4\n"
         " cluster-number = 3 region-numbers = 3\n$end_region-cluster\n"
         "$material\n material-number = 1 material-name = GaAs cluster-numbers = 1 2\n"
         " material-number = 2 material-name = InAs cluster-numbers = 3\n$end_material\n"
         "$global-parameters\n lattice-temperature = 300.0d0\n$end_global-parameters\n"
         "$simulation-flow-control\n flow-scheme = 0\n strain-calculation = strain-minimization\n"
         "$end_simulation-flow-control\n"
         "$strain-minimization-model\n substrate-cluster-number = 1\n boundary-condition-x = Neumann\n"
         " boundary-condition-y = Neumann\n boundary-condition-z = Neumann\n$end_strain-minimization-model\n";
    if (box)
        s << "$numeric-control\n simulation-dimension = 3\n new-strain-routine = yes\n$end_numeric-control\n";
    return s.str();
}

const stamped_lines::line* find(const stamped_lines& log, const std::string& start) {
    for (const auto& l : log.lines)
        if (l.text.rfind(start, 0) == 0) return &l;
    return nullptr;
}

void measure(int nodes, bool box) {
    std::ofstream("bench.in") << input(nodes, box);
    sq3::run_state::reset_all();
    sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "bench.in"});
    stamped_lines log;
    std::ostream stream(&log);
    sq3::out::set_stream(&stream);
    const auto t0 = clock_type::now();
    std::string failure;
    try {
        sq3::main_program::run();
    } catch (const sq3::stop_exception&) {
        failure = log.lines.empty() ? "" : log.lines.back().text;
    }
    const auto t1 = clock_type::now();
    sq3::out::set_stream(nullptr);
    sq3::run_state::reset_all();
    const auto* setup = find(log, "calculate_strain: Setup of the strain matrix ...");
    const auto* done = find(log, "calculate_strain: Setup of the strain matrix is done.");
    const auto* start = find(log, " Starting ");
    const stamped_lines::line* solved = nullptr;
    std::string iterations;
    for (const auto& l : log.lines)
        if (l.text.rfind(" No. of iterations, residual =", 0) == 0) {
            int it = 0;
            std::sscanf(l.text.c_str() + 30, "%d", &it);
            iterations += (solved ? " + " : "") + std::to_string(it);
            solved = &l;
        }
    if (!failure.empty() || !setup || !done || !start || !solved) {
        std::printf("%3d^3 nodes, %s: the run stopped: %s\n", nodes, box ? "box integration" : "octant box",
                    failure.c_str());
        return;
    }
    const auto seconds = [](clock_type::time_point a, clock_type::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    const std::string dim = start->text.substr(start->text.find("Dim=") + 4);
    std::printf("%3d^3 nodes, %-15s: unknowns %s, BiCGSTAB iterations %s, assembly %.2f s, solve %.2f s, run "
                "%.2f s\n",
                nodes, box ? "box integration" : "octant box", dim.c_str() + dim.find_first_not_of(' '),
                iterations.c_str(), seconds(setup->at, done->at), seconds(done->at, solved->at),
                seconds(t0, t1));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    bench_support::enter_scratch_dir("sq3_bench_strain_min", {"keywords.in", "db_keys.in", "database.in"});
    std::vector<int> sizes;
    for (int a = 1; a < argc; ++a)
        sizes.push_back(std::atoi(argv[a]));
    if (sizes.empty()) sizes = {30, 50};
    for (const int n : sizes)
        for (const bool box : {false, true})
            measure(n, box);
    return 0;
}
