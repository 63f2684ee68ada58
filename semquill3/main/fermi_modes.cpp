// Flow-schemes 702, 703 and 704, which pin the Fermi levels of fixed
// clusters themselves, and 710, the contact-block-reduction transport over
// a list of voltage steps read from files that several runs can share.
#include "main/driver_modes.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "main/driver_calls.hpp"
#include "main/flow_schemes.hpp"
#include "output/out_avs.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/potentials/potentials.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::main_program {

namespace {

namespace calls = driver_calls;
namespace pc = poisson_control;

void say(const char* text) {
    out::print({text});
}

void current_as_specified(int sweep_step) {
    if (!active_current_test()) return;
    say("main: Calculate current as specified in input.");
    say("main: Solves current and Poisson equation self-consistently.");
    calls::current_poisson(sweep_step);
}

void poisson_as_specified() {
    pc::classl = false;
    say("main: Calculate nonlinear Poisson as specified in input.");
    calls::poisson_block();
}

// The stored constant-charge Fermi level of a quantum cluster (0 when the
// cluster is not defined; the setter then reports the cluster).
double stored_fermi_level(int cluster, int carrier) {
    const auto& v =
        mod_qm_cluster_grid_points::fermilevelconstantchargev[static_cast<std::size_t>(carrier)].fermi_levelv;
    return cluster >= 1 && cluster <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(cluster - 1)]
                                                                 : 0.0;
}

// --- the control files of flow-scheme 710 ---

// Splits a free-format record into its items: blanks and commas separate
// them, and a quoted item may hold blanks.
std::vector<std::string> items_of(const std::string& line) {
    std::vector<std::string> items;
    std::size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && (line[p] == ' ' || line[p] == ',' || line[p] == '\t' || line[p] == '\r'))
            ++p;
        if (p >= line.size()) break;
        if (line[p] == '\'' || line[p] == '"') {
            const char q = line[p];
            const auto end = line.find(q, p + 1);
            items.push_back(line.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1));
            p = end == std::string::npos ? line.size() : end + 1;
        } else {
            std::size_t e = p;
            while (e < line.size() && line[e] != ' ' && line[e] != ',' && line[e] != '\t' && line[e] != '\r')
                ++e;
            items.push_back(line.substr(p, e - p));
            p = e;
        }
    }
    return items;
}

// A real in Fortran form ("1.5", "2d-3", "1E4"); false for anything else.
bool real_of(std::string text, double& value) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == 'd' || c == 'D'; }, 'e');
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno == 0;
}

bool integer_of(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno != 0 || v < -2147483647L || v > 2147483647L) return false;
    value = static_cast<int>(v);
    return true;
}

// The next record that holds any item (free-format reads pass over empty
// lines); false at the end of the file.
bool next_record(std::ifstream& f, std::vector<std::string>& items) {
    std::string line;
    while (std::getline(f, line)) {
        items = items_of(line);
        if (!items.empty()) return true;
    }
    return false;
}

// Opens the control file `file`, whose path in the output directory is
// `name`. A file that cannot be opened stops the run; the message names the
// folder it was looked for in, since the files are written by hand.
std::ifstream open_control_file(const char* file, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string path = directoryfileexist::native_path(name);
    std::ifstream f(path);
    if (!f) {
        out::print({std::string("Error main: Could not open '") + file + "'!"});
        fs::path folder = fs::path(path).parent_path();
        if (folder.empty()) folder = ".";
        std::error_code ec;
        const fs::path absolute = fs::absolute(folder, ec);
        out::print({"            Looked for it in the output directory: " +
                    (ec ? folder : absolute.lexically_normal()).string()});
        stop();
    }
    return f;
}

// The four values of "parameters.dat", in file order; each record is a
// label and a real. A missing or unreadable record stops the run.
std::array<double, 4> read_parameters() {
    const std::string name = directoryfileexist::getglobaldirectoryname("parameters.dat");
    std::ifstream f = open_control_file("parameters.dat", name);
    std::array<double, 4> values{};
    for (int r = 1; r <= 4; ++r) {
        std::vector<std::string> items;
        const bool found = next_record(f, items);
        if (!found || items.size() < 2 || !real_of(items[1], values[static_cast<std::size_t>(r - 1)])) {
            out::print({"Error main: Could not read record ", r, " of 'parameters.dat': ", name});
            if (!found)
                say("            The file ends before its four records (a label and a real value each).");
            else
                say("            A record holds a label and a real value.");
            stop();
        }
        out::print({items[0], values[static_cast<std::size_t>(r - 1)]});
    }
    return values;
}

enum class claim { taken, claimed_before };

// Claims voltage step i for this run by creating its marker file
// exclusively: when the marker exists already (also as a link, which is
// never followed) another run has the step. A missing "sweep_ctrl" folder
// or another failure stops the run.
claim claim_step(int i) {
    const std::string name = directoryfileexist::getglobaldirectoryname(
        "sweep_ctrl/idx" + zero_padded_integer::int_to_char999(i) + ".dat");
    const std::string path = directoryfileexist::native_path(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return claim::claimed_before;
        out::print({"Error main: Could not create the marker file of voltage step ", i, ": ", name});
        out::print({"            ", std::strerror(errno)});
        stop();
    }
    ::close(fd);
    return claim::taken;
}

} // namespace

void fermi_level_mode(int scheme, int& sweep_step) {
    // The clusters the mode sets levels on are fixed numbers; a stop on one
    // the device does not define names the flow scheme and what it needs.
    const auto needs = [scheme] {
        const std::string clusters = scheme == 702   ? "region clusters 2, 3, 6 and 7"
                                     : scheme == 704 ? "region clusters 1, 2 and 6"
                                                     : "quantum clusters 1 and 2 and of region cluster 7";
        out::line(" Flow-scheme " + std::to_string(scheme) + " sets the Fermi levels of " + clusters +
                  "; the device has " + std::to_string(gitter::num_region_clusters) +
                  " region clusters and " + std::to_string(gitter::num_qr_regions) + " quantum clusters.");
        block_entries::place_lines(flow_control::control_scheme_line, "$simulation-flow-control",
                                   "flow-scheme", block_entries::labels::compact);
    };
    const auto region_level = [&needs](int cluster, double level) {
        const stop_place place(needs);
        calls::applyfermitoregioncluster(cluster, level);
    };
    if (scheme == 702) {
        say("main: ");
        const double v = -first_swept_voltage(scheme);
        for (int cluster : {2, 3, 6, 7})
            region_level(cluster, v);
        poisson_as_specified();
        refresh_built_in(sweep_step);
        current_as_specified(sweep_step);
    } else if (scheme == 704) {
        say("main: ");
        for (int cluster : {1, 2, 6})
            region_level(cluster, -4.0);
        pc::classl = true;
        calls::poisson_block();
        if (active_current_test()) {
            say("main: Calculate current classically.");
            calls::current_poisson(sweep_step);
        }
    } else {
        say("main: Cheat Fermi (QV)");
        for (int b = 0; b <= 3; ++b) {
            out::print({"main: bias_step =", b});
            for (int carrier : {0, 1})
                for (int cluster : {1, 2}) {
                    const stop_place place(needs);
                    calls::applyfermitoquantumcluster(cluster, carrier == 0 ? "el" : "hl",
                                                      stored_fermi_level(cluster, carrier),
                                                      "quantum-Fermi-level");
                }
            region_level(7, -0.05 * b);
            poisson_as_specified();
            calls::output(b);
            refresh_built_in(sweep_step);
            current_as_specified(sweep_step);
        }
        stop_normal();
    }
}

void external_sweep_cbr(int& /*sweep_step*/) {
    say("main: CBR (ext. voltage sweep) (QV)");
    pc::classl = false;

    std::vector<double> background(static_cast<std::size_t>(gitter::lengvecv), 0.0);
    calls::dft_linear_poisson3d(background, "bg");
    out_avs::write_vector_avs(background, false, "phi_piezoV", "phi_piezoV");
    for (int a = 1; a <= gitter::lengvecv; ++a)
        potentials::builtinpotentialv(a) = potentials::phiv(a) + background[static_cast<std::size_t>(a - 1)];
    background = {};

    const auto value = read_parameters();

    std::ifstream map =
        open_control_file("indexmap.dat", directoryfileexist::getglobaldirectoryname("indexmap.dat"));
    // A record that is not an integer and a real ends the list, as the end
    // of the file does.
    std::vector<std::string> items;
    int i = 0;
    double v = 0.0;
    while (next_record(map, items) && items.size() >= 2 && integer_of(items[0], i) && real_of(items[1], v)) {
        if (claim_step(i) == claim::claimed_before) continue;
        out::print({"main: Begin voltage step: ", i, v});
        std::fill(potentials::phiv.begin(), potentials::phiv.end(), 0.0);
        calls::calc_cbr_phi_bias(potentials::phiv.flat(), value[2], value[3], value[0], v, value[1]);
        for (int a = 1; a <= gitter::lengvecv; ++a)
            potentials::phiv(a) += potentials::builtinpotentialv(a);
        calls::allocate_cbr();
        calls::calc_cbr_states(potentials::phiv.flat(), i);
        calls::cbr_routine_qv(i);
        calls::output(i);
        calls::deallocate_cbr();
        say("main: Voltage step end");
    }
}

} // namespace sq3::main_program
