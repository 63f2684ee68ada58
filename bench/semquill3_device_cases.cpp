// Whole runs of the built semquill3 program on four devices derived from the
// examples, each started as a child process with "-inputfile" in its own
// folder of a scratch directory and timed from start to exit:
//  block1d    the 2 um Si pn diode of pn_junction_si_current_1d.in (flow
//             scheme 4, block-iterative current-Poisson iteration, constant
//             mobility and SRH recombination), p contact from 0 to 0.7 V in
//             0.1 V steps, at 1001, 4001 and 10001 nodes;
//  coupled1d  the same with the fully coupled Newton ("couple-all-true");
//  diode2d    the same diode extruded along y (pn_junction_si_current_2d.in),
//             1001 x 5 nodes, block-iterative;
//  poisson2d  the GaAs pn junction of pn_junction_gaas_2d.in (1e17 cm^-3 on
//             either half, ohmic contacts on the first and the last 10 nm)
//             over 2 um x 0.5 um, field-free sides along y, 800 x 200 nodes,
//             Poisson only, with the Newton step's linear solvers
//             "PCG_Drem" and "cg".
// For each run it prints the wall time (best of the runs), what the log
// counts (Poisson and coupled Newton steps, current-Poisson iterations,
// current-problem iterations, iterations printed by the linear solvers,
// "Maximum number of ..." warnings, linear solves that report a failure, all
// warnings), the
// exit status, and J(0.5 V) of the p contact in A/cm^2 from the IV file or,
// for the Poisson case, V_bi = phi(1500 nm) - phi(500 nm) on the middle row
// of the potential file.
//
// Usage: bench_semquill3_device_cases [--runs N] [--limit S] [--program PATH] [CASE[=SIZES]] ...
//   CASE=SIZES gives the sizes of a case: node counts along x for block1d
//   and coupled1d (odd, at least 9; comma-separated), NXxNY for diode2d and
//   poisson2d (NX at least 9 and odd for diode2d, at least 13 for poisson2d;
//   NY at least 3). Without a CASE every case runs at the sizes above.
//   --runs N   best of N runs of each (default 1);
//   --limit S  a run still going after S seconds is killed and reported so
//              (default 900);
//   --program  the semquill3 executable (default the one of this build).
// The folder of each run (with its log, input and output/) stays in the
// scratch directory, whose path the first line prints.
#include "sq3_current_runs.hpp"
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bench_support::sq3_example;

// ---- the inputs ---------------------------------------------------------

// `text` with its first `from` replaced by `to`; an example that lacks
// `from` ends the benchmark, since the case can no longer be derived.
void edit(std::string& text, const std::string& from, const std::string& to, const char* example) {
    if (bench_support::replace(text, from, to)) return;
    std::printf("example %s changed: cannot derive the case\n", example);
    std::exit(1);
}

const std::string sweep_to_07 = "$voltage-sweep\n"
                                " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1"
                                "  step-size = 0.1d0\n"
                                " number-of-steps = 7\n"
                                "$end_voltage-sweep\n";

// The Si diode along x: grid lines at 0, 10, 1000, 1990 and 2000 nm with
// (nodes - 7) / 2 nodes inside each of the two long intervals.
std::string diode_1d(int nodes, bool coupled) {
    const char* ex = "pn_junction_si_current_1d.in";
    std::string s = sq3_example(ex);
    const std::string m = std::to_string((nodes - 7) / 2);
    const std::string method = coupled ? "couple-all-true" : "block-iterative";
    edit(s, " x-nodes        = 1 245 245 1", " x-nodes        = 1 " + m + " " + m + " 1", ex);
    edit(s, "flow-scheme        = 0", "flow-scheme        = 4", ex);
    edit(s, " zero-potential       = yes\n", " current-poisson-method = " + method + "\n", ex);
    edit(s, "Auger-recombination = yes", "Auger-recombination = no", ex);
    edit(s, " mobility-out          = yes\n", " IV-curve-out          = yes\n", ex);
    return s + sweep_to_07;
}

// The same diode 100 nm wide along y, block-iterative, without the field
// outputs of every step.
std::string diode_2d(int nx, int ny) {
    const char* ex = "pn_junction_si_current_2d.in";
    std::string s = sq3_example(ex);
    const std::string m = std::to_string((nx - 7) / 2);
    edit(s, " x-nodes        = 1 99 99 1", " x-nodes        = 1 " + m + " " + m + " 1", ex);
    edit(s, " y-nodes        = 3\n", " y-nodes        = " + std::to_string(ny - 2) + "\n", ex);
    edit(s, " current               = yes\n", "", ex);
    edit(s, " recombination         = yes\n", "", ex);
    edit(s, " number-of-steps = 3\n", " number-of-steps = 7\n", ex);
    return s;
}

constexpr double diode_2d_width_m = 100e-9;

// The GaAs junction 500 nm wide; its 10 nm contact slabs take 3 inner
// nodes each and the two halves share the rest, so the spacing along x is
// about 2000 nm / (nx - 1) everywhere.
std::string junction_2d(int nx, int ny, const char* solver) {
    const char* ex = "pn_junction_gaas_2d.in";
    std::string s = sq3_example(ex);
    const int inner = nx - 5 - 6;
    const std::string left = std::to_string((inner + 1) / 2), right = std::to_string(inner / 2);
    edit(s, " x-nodes        = 1 989 989 1", " x-nodes        = 3 " + left + " " + right + " 3", ex);
    edit(s, " y-grid-lines   = 0d0 100d0", " y-grid-lines   = 0d0 500d0", ex);
    edit(s, " y-nodes        = 3\n", " y-nodes        = " + std::to_string(ny - 2) + "\n", ex);
    edit(s, " electric-field        = yes\n", "", ex);
    // Every 100 nm extent along y (domain, regions, doping) becomes 500 nm.
    for (std::size_t at = s.find("0d0 100d0"); at != std::string::npos; at = s.find("0d0 100d0", at))
        s.replace(at, 9, "0d0 500d0");
    return s +
           "\n$numeric-control\n simulation-dimension = 2\n nonlinear-poisson-cg-lin-eq-solv = " + solver +
           "\n$end_numeric-control\n";
}

// ---- the run ------------------------------------------------------------

struct process_result {
    double seconds = 0.0;
    int status = 0;      // exit status, or 128 + the signal
    bool killed = false; // stopped at the time limit
};

// Runs `program` -inputfile `input` in the current directory with its
// standard output and error in `log`; kills it after `limit` seconds.
process_result run_process(const std::string& program, const std::string& input, const std::string& log,
                           double limit) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    std::vector<std::string> args = {program, "-inputfile", input};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    using clock_type = std::chrono::steady_clock;
    process_result r;
    const auto t0 = clock_type::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        std::printf("cannot start %s: %s\n", program.c_str(), std::strerror(spawned));
        std::exit(1);
    }
    int wstatus = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        if (!r.killed && std::chrono::duration<double>(clock_type::now() - t0).count() > limit) {
            kill(pid, SIGKILL);
            r.killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}

// ---- what the log and the files say -------------------------------------

struct log_counts {
    int poisson_newton = 0;  // Newton steps of the nonlinear Poisson solves
    int coupled_newton = 0;  // Newton steps of the coupled current-Poisson solves
    int current_poisson = 0; // current-Poisson iterations, summed over the bias steps
    int current_problem = 0; // iterations of the current problem (one linear solve each)
    long linear = -1;        // iterations the linear solvers print, summed (-1: none printed)
    int limit_warnings = 0;  // "Maximum number of ..." lines
    int solver_failures = 0; // linear solves that report a nonzero status
    int warnings = 0;        // every warning line, those above included
    std::string last_line;   // the last line of a run that did not end normally
};

bool starts(const std::string& line, const char* key) {
    return line.rfind(key, 0) == 0;
}

// The integer that follows `key` in `line`, if `key` is in it.
std::optional<long> number_after(const std::string& line, const char* key) {
    const auto at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    return std::atol(line.c_str() + at + std::strlen(key));
}

log_counts read_log(const std::string& file) {
    std::ifstream f(file);
    std::stringstream all;
    all << f.rdbuf();
    const std::string text = all.str();
    log_counts c;
    for (int i : bench_support::iterations_per_step(text))
        c.current_poisson += i;
    std::istringstream s(text);
    bool in_coupled = false; // the Newton steps below belong to the coupled solve
    std::string last;
    for (std::string l; std::getline(s, l);) {
        if (!l.empty()) last = l;
        if (l.find("Solving coupled current-Poisson equation with Newton method") != std::string::npos)
            in_coupled = true;
        else if (l.find("Solving nonlinear Poisson equation with Newton method") != std::string::npos)
            in_coupled = false;
        if (starts(l, " Newton-") && l.find(" iteration ") != std::string::npos)
            ++(in_coupled ? c.coupled_newton : c.poisson_newton);
        if (starts(l, " current-problem-iterations (linear)   =")) ++c.current_problem;
        for (const char* key : {"BICGSTAB (no. of iterations): ", " cscg_R: iter,nstep,tol: ",
                                "current-problem-cg-iterations = "})
            if (const auto n = number_after(l, key)) c.linear = std::max(c.linear, 0L) + *n;
        if (l.find("Maximum number of") != std::string::npos) ++c.limit_warnings;
        if (starts(l, " Info = ") || starts(l, " Info, Residual = ")) ++c.solver_failures;
        if (starts(l, " Warning ")) ++c.warnings;
    }
    c.last_line = last.empty() ? "(none)" : last;
    return c;
}

// The total current of the first contact at `volts` in an IV file (column
// 7 against column 1), or NaN when no row has that voltage.
double current_at(const std::string& file, double volts) {
    const std::vector<double> v = bench_support::column_values(file, 0);
    const std::vector<double> j = bench_support::column_values(file, 6);
    for (std::size_t i = 0; i < v.size() && i < j.size(); ++i)
        if (std::abs(v[i] - volts) < 1e-6) return j[i];
    return std::nan("");
}

// V_bi from the last potential2D*.fld field of a folder: its grid sizes, the
// coordinate file (x then y) and the values (x fastest); NaN without one.
double builtin_potential_2d(const fs::path& dir) {
    std::vector<fs::path> fields;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (starts(e.path().filename().string(), "potential2D") && e.path().extension() == ".fld")
                fields.push_back(e.path());
    if (fields.empty()) return std::nan("");
    std::sort(fields.begin(), fields.end());
    std::ifstream fld(fields.back());
    long n1 = 0, n2 = 0;
    for (std::string l; std::getline(fld, l);) {
        if (const auto n = number_after(l, "dim1   =")) n1 = *n;
        if (const auto n = number_after(l, "dim2   =")) n2 = *n;
    }
    fs::path base = fields.back();
    std::ifstream coord(base.replace_extension(".coord")), data(base.replace_extension(".dat"));
    std::vector<double> xy, phi;
    for (double x; coord >> x;)
        xy.push_back(x);
    for (double p; data >> p;)
        phi.push_back(p);
    if (n1 < 2 || n2 < 1 || static_cast<long>(xy.size()) < n1 + n2 || static_cast<long>(phi.size()) < n1 * n2)
        return std::nan("");
    const auto nearest = [&](double x) {
        long best = 0;
        for (long i = 1; i < n1; ++i)
            if (std::abs(xy[i] - x) < std::abs(xy[best] - x)) best = i;
        return best;
    };
    const long row = (n2 - 1) / 2;
    return phi[row * n1 + nearest(1500.0)] - phi[row * n1 + nearest(500.0)];
}

// ---- the cases ----------------------------------------------------------

struct run_spec {
    std::string label;  // the printed case
    std::string folder; // its folder in the scratch directory
    std::string input;
    // What the run's figure is: J(0.5 V) from the IV file (A/cm^2 from the
    // file's unit, divided by the width in 2D) or V_bi.
    enum class figure { current_1d, current_2d, builtin_potential } kind;
};

struct options {
    int runs = 1;
    double limit = 900.0;
    std::string program = SEMQUILL3_EXE;
    std::vector<run_spec> specs;
};

[[noreturn]] void usage(const std::string& why, int status = 2) {
    std::printf(
        "%s\n"
        "usage: bench_semquill3_device_cases [--runs N] [--limit S] [--program PATH] [CASE[=SIZES]] ...\n"
        "  CASE: block1d, coupled1d (SIZES: node counts, odd, >= 9, comma-separated),\n"
        "        diode2d, poisson2d (SIZES: NXxNY, comma-separated)\n"
        "  --runs N: best of N runs (1); --limit S: kill a run after S seconds (900);\n"
        "  --program PATH: the semquill3 executable (this build's)\n",
        why.c_str());
    std::exit(status);
}

int positive(const std::string& text, const std::string& what) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v <= 0 || v > 10000000) usage("bad " + what + ": '" + text + "'");
    return static_cast<int>(v);
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::istringstream s(text);
    for (std::string p; std::getline(s, p, sep);)
        parts.push_back(p);
    return parts;
}

void add_case(options& o, const std::string& name, const std::string& sizes) {
    const bool one_d = name == "block1d" || name == "coupled1d";
    if (!one_d && name != "diode2d" && name != "poisson2d") usage("unknown case '" + name + "'");
    const std::string given = !sizes.empty()        ? sizes
                              : name == "diode2d"   ? "1001x5"
                              : name == "poisson2d" ? "800x200"
                                                    : "1001,4001,10001";
    for (const std::string& size : split(given, ',')) {
        if (one_d) {
            const int n = positive(size, name + " node count");
            if (n < 9 || n % 2 == 0) usage(name + ": the node count must be odd and at least 9: " + size);
            const bool coupled = name == "coupled1d";
            o.specs.push_back(
                {name + " " + size, name + "_" + size, diode_1d(n, coupled), run_spec::figure::current_1d});
            continue;
        }
        const std::vector<std::string> xy = split(size, 'x');
        if (xy.size() != 2) usage(name + ": sizes are NXxNY: '" + size + "'");
        const int nx = positive(xy[0], name + " NX"), ny = positive(xy[1], name + " NY");
        const bool diode = name == "diode2d";
        if (nx < (diode ? 9 : 13) || ny < 3 || (diode && nx % 2 == 0))
            usage(name +
                  ": NX must be odd and at least 9 for diode2d, at least 13 for poisson2d, and NY at "
                  "least 3: '" +
                  size + "'");
        if (name == "diode2d") {
            o.specs.push_back(
                {name + " " + size, name + "_" + size, diode_2d(nx, ny), run_spec::figure::current_2d});
            continue;
        }
        for (const char* solver : {"PCG_Drem", "cg"})
            o.specs.push_back({name + " " + size + " " + solver, name + "_" + size + "_" + solver,
                               junction_2d(nx, ny, solver), run_spec::figure::builtin_potential});
    }
}

options parse(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--runs")
            o.runs = positive(value(), "--runs");
        else if (a == "--limit")
            o.limit = positive(value(), "--limit");
        else if (a == "--program")
            o.program = fs::absolute(value()).string();
        else if (a == "--help" || a == "-h") {
            usage("whole runs of semquill3 (see the opening comment of bench/semquill3_device_cases.cpp)", 0);
        } else if (starts(a, "-"))
            usage("unknown option '" + a + "'");
        else {
            const auto eq = a.find('=');
            add_case(o, a.substr(0, eq), eq == std::string::npos ? "" : a.substr(eq + 1));
        }
    }
    if (o.specs.empty())
        for (const char* name : {"block1d", "coupled1d", "diode2d", "poisson2d"})
            add_case(o, name, "");
    return o;
}

std::string count_text(long n) {
    return n < 0 ? "-" : std::to_string(n);
}

void run_case(const options& o, const run_spec& spec) {
    const fs::path home = fs::current_path();
    const fs::path dir = home / spec.folder;
    process_result best;
    best.seconds = 1e300;
    for (int r = 0; r < o.runs; ++r) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* f : {"keywords.in", "db_keys.in", "database.in"})
            fs::copy_file(home / f, dir / f);
        std::ofstream((dir / "case.in").string()) << spec.input;
        fs::current_path(dir);
        const process_result p = run_process(o.program, "case.in", "case.log", o.limit);
        fs::current_path(home);
        if (p.seconds < best.seconds || p.status != 0) best = p;
        if (p.status != 0) break; // a failed run is not repeated
    }
    const log_counts c = read_log((dir / "case.log").string());
    std::string figure;
    char buf[64];
    if (spec.kind == run_spec::figure::builtin_potential) {
        std::snprintf(buf, sizeof buf, "V_bi = %.6f V", builtin_potential_2d(dir / "output/band_structure"));
    } else {
        const bool two_d = spec.kind == run_spec::figure::current_2d;
        const fs::path iv = dir / (two_d ? "output/current/IV_characteristics2D.dat"
                                         : "output/current/IV_characteristics1D.dat");
        // A/m^2 in 1D; A/m per unit length along z in 2D, over the width.
        const double j = current_at(iv.string(), 0.5) * 1e-4 / (two_d ? diode_2d_width_m : 1.0);
        std::snprintf(buf, sizeof buf, "J(0.5 V) = %.5e A/cm^2", std::abs(j));
    }
    figure = buf;
    std::printf("%-28s %9.3f %8d %8d %8d %8d %10s %7d %7d %8d %5d  %s\n", spec.label.c_str(), best.seconds,
                c.poisson_newton, c.coupled_newton, c.current_poisson, c.current_problem,
                count_text(c.linear).c_str(), c.limit_warnings, c.solver_failures, c.warnings, best.status,
                figure.c_str());
    if (best.killed)
        std::printf("    killed at the limit of %.0f s; its last line: %s\n", o.limit, c.last_line.c_str());
    else if (best.status != 0)
        std::printf("    exit status %d; its last line: %s\n", best.status, c.last_line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const options o = parse(argc, argv);
    const fs::path dir = bench_support::enter_scratch_dir("bench_semquill3_device_cases",
                                                          {"keywords.in", "db_keys.in", "database.in"});
    std::printf("semquill3 whole runs: %s, best of %d, limit %.0f s; folders in %s\n", o.program.c_str(),
                o.runs, o.limit, dir.string().c_str());
    std::printf("%-28s %9s %8s %8s %8s %8s %10s %7s %7s %8s %5s  %s\n", "case", "wall [s]", "Poisson",
                "coupled", "cur-Poi", "cur-prob", "linear", "limits", "failed", "all", "exit", "result");
    std::printf("%-28s %9s %8s %8s %8s %8s %10s %7s %7s %8s %5s\n", "", "", "Newton", "Newton", "iter.",
                "iter.", "iter.", "reached", "solves", "warnings", "");
    std::fflush(stdout);
    for (const run_spec& spec : o.specs)
        run_case(o, spec);
    return 0;
}
