/*
 * Carries one run from start to end: it prints the banner and legal notice, reads the command line
 * and the input, checks the input, builds the mesh, hands over to outer_sweep, and then prints the
 * closing lines, frees the arrays and reports solves that did not converge. The order is fixed by
 * shared state: the build information is filled for the start banner, read again by the closing
 * banner and cleared by the release. The convergence counters are read last, and if one of them is
 * not zero the run ends through stop() instead of returning.
 */
#include "main/main_program.hpp"

#include "common/command_line_module.hpp"
#include "common/datetime.hpp"
#include "common/directoryfileexist.hpp"
#include "common/environmentandsystem.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/result_files.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_magnetic.hpp"
#include "current_poisson/current_poisson.hpp"
#include "electronic_structure/TightBinding/Cinchel/main_cinchel.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_sg_eigenvalues.hpp"
#include "green/poissolve.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gridpostprocessing.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/input_driver.hpp"
#include "interface_to_input_parser/gap_at_temperature.hpp"
#include "main/outer_sweep.hpp"
#include "main/sweep_checks.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/timetest.hpp"
#include "optics/exciton2d.hpp"
#include "output/mod_import_data.hpp"
#include "output/profile_output.hpp"
#include "poisson_block/nonlinear_poisson/mod_non_linear_poisson.hpp"
#include "profiles/resonance_1d.hpp"
#include "setup_structure/allocate_one.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "setup_structure/read_import_data.hpp"
#include "store_data/potentials/potentials.hpp"
#include "strain/strain_services.hpp"

#include <array>
#include <initializer_list>

#ifndef SQ3_COMPILER_ID
// These fallbacks apply only when the build does not define the macros. A value given by the build
// must be a quoted string, because build_buildinfo appends it to a std::string.
#define SQ3_COMPILER_ID "unknown compiler"
#endif
#ifndef SQ3_COMPILER_VERSION
#define SQ3_COMPILER_VERSION "unknown"
#endif
#ifndef SQ3_NUMLIB_NAME
#define SQ3_NUMLIB_NAME "none"
#endif

namespace sq3::main_program {

namespace ssm = sq3::system_specific_module;
using fortran_text::trim;

namespace {

const std::string rule_dash(79, '-');
const std::string rule_equal(79, '=');
const std::string rule_star(79, '*');

constexpr const char* program_line = "semquill3 - Simulation of semiconductor nanostructures and devices";
constexpr const char* documentation_address = "https://semquill.example.org/documentation";
constexpr const char* support_address = "support@semquill.example.org";

void text_lines(std::initializer_list<const char*> lines) {
    for (const char* l : lines)
        out::text(l);
}

// One library of the licence section: name, origin, rights lines and, for
// the libraries under the three-clause BSD licence, its holder.
struct library_notice {
    // The notices are brace-initialised by position, so a new field changes each entry of the
    // table in print_legal_notice.
    const char* name;
    const char* origin;
    // An initializer_list does not own its elements. In the table of print_legal_notice the brace
    // initialisation keeps the strings' array alive as long as the table; a list assigned to a
    // notice later would not get that extension.
    std::initializer_list<const char*> rights;
    const char* bsd_holder; // nullptr: not under the BSD licence
};

// The holder decides how much is printed. With nullptr, as for BLAS and SLATEC, the output ends
// after the rights lines; otherwise the conditions, three clauses and disclaimer follow.
void print_library_notice(const library_notice& lib) {
    out::text(rule_dash);
    out::text(lib.name);
    out::text(lib.origin);
    for (const char* r : lib.rights) {
        out::text(r);
        if (lib.bsd_holder) printbsd("AllRightsReserved");
    }
    if (!lib.bsd_holder) return;
    printbsd("Conditions");
    printbsd("Clause-1");
    printbsd("Clause-2");
    // The only clause that names the holder; printbsd stops the run if that name is blank.
    printbsd("Clause-3", lib.bsd_holder);
    printbsd("Disclaimer");
}

} // namespace

// Works on the fixed layout of __DATE__: month name at positions 0 to 2, day at 4 and 5, year at 7
// to 10. For "Mar  7" the month is found at index 2 and becomes 3, written "03", and the day " 7"
// becomes "07". The result starts with the year, so such dates sort as text.
std::string iso_date(std::string_view compiler_date) {
    static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Text of another length is handed back unchanged, which also keeps the substr calls below
    // inside the string.
    if (compiler_date.size() != 11) return std::string(compiler_date);
    // Stays 0 if no name matches, and the month then prints as "00".
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (compiler_date.substr(0, 3) == months[static_cast<std::size_t>(m)]) month = m + 1;
    std::string day(compiler_date.substr(4, 2));
    // __DATE__ pads a day below 10 with a blank and not with a zero.
    if (day[0] == ' ') day[0] = '0';
    return std::string(compiler_date.substr(7, 4)) + "-" + (month < 10 ? "0" : "") + std::to_string(month) +
           "-" + day;
}

// The comparison ignores surrounding blanks but not case, so "Linux" with a capital is refused.
// There is no return after stop(), so the function depends on that call not coming back.
std::string platform_name(std::string_view operatingsystemc) {
    const std::string_view word = trim(operatingsystemc);
    if (word == "linux") return "Linux";
    if (word == "mac") return "Mac";
    if (word == "unix") return "Unix";
    if (word == "windows") return "Windows";
    std::string padded(operatingsystemc);
    // Pads the echoed value to at least 30 characters and never shortens it, since the larger of
    // the two sizes is taken.
    padded.resize(std::max<std::size_t>(padded.size(), 30), ' ');
    out::print({"Error main: OperatingSystemC ill-defined. OperatingSystemC = " + padded});
    stop();
}

// The positions are a contract with the banners: entry 0 is the program line, which both print on
// its own, entry 1 stays blank, and entries 2 to 9 are the labelled lines that the start banner
// lists.
void build_buildinfo() {
    ssm::operatingsystemc = ssm::native_operatingsystem;
    auto& info = ssm::sq3_buildinfo_cv;
    // Replaces whatever an earlier call left with ten empty entries, so the indexed assignments
    // below stay in range.
    info.assign(10, std::string());
    info[0] = program_line;
    info[2] = "Build type:                    beta";
    info[3] = std::string("Build date:                    ") + iso_date(__DATE__);
    info[4] = "Platform:                      " + platform_name(ssm::operatingsystemc);
    // The pointer size in bytes times 8: a pointer of 8 bytes gives "64-bit".
    info[5] = "Architecture:                  " + std::to_string(8 * sizeof(void*)) + "-bit";
    info[6] =
        std::string("Parallelization:               ") + (mod_parallel::openmp_build ? "OpenMP" : "none");
    info[7] = std::string("Compiler:                      ") + SQ3_COMPILER_ID +
              ", Version: " + SQ3_COMPILER_VERSION;
    info[8] = std::string("Precompiled numerical library: ") + SQ3_NUMLIB_NAME;
    info[9] = std::string("For documentation and support please visit our website: ") + documentation_address;
    // Each entry ends up exactly 150 characters long; a longer one would be cut. The banners trim
    // the blanks off again before printing.
    for (auto& entry : info)
        entry.resize(150, ' ');
}

// Prints one piece of the BSD text per call, so that callers can put their own lines between the
// pieces. The keyword must match exactly, and an unknown one stops the run. The holder is looked
// at for "Clause-3" only.
void printbsd(std::string_view whichonec, std::optional<std::string_view> holderc) {
    if (whichonec == "AllRightsReserved") {
        out::text("All rights reserved.");
    } else if (whichonec == "Conditions") {
        text_lines({"Redistribution and use in source and binary forms, with or without",
                    "modification, are permitted provided that the following conditions are met:"});
    } else if (whichonec == "Clause-1") {
        text_lines({"- Redistributions of source code must retain the above copyright notice,",
                    "  this list of conditions and the following disclaimer."});
    } else if (whichonec == "Clause-2") {
        text_lines({"- Redistributions in binary form must reproduce the above copyright notice,",
                    "  this list of conditions and the following disclaimer in the documentation",
                    "  and/or other materials provided with the distribution."});
    } else if (whichonec == "Clause-3") {
        // Trimming before the test means that a name made of blanks is refused like a missing one.
        if (!holderc || trim(*holderc).empty()) {
            out::print({"Error printbsd: 'Clause-3' needs the name of the copyright holder."});
            stop();
        }
        out::print(
            {"- Neither the name of " + std::string(trim(*holderc)) + " nor the names of its contributors"});
        text_lines({"  may be used to endorse or promote products derived from this software",
                    "  without specific prior written permission."});
    } else if (whichonec == "Disclaimer") {
        text_lines({"THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\"",
                    "AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE",
                    "IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE",
                    "ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT OWNER OR CONTRIBUTORS BE",
                    "LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR",
                    "CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF",
                    "SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS",
                    "INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN",
                    "CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)",
                    "ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE",
                    "POSSIBILITY OF SUCH DAMAGE."});
    } else {
        out::print({"Error printbsd: WhichOneC ill-defined. WhichOneC = " + std::string(whichonec)});
        stop();
    }
}

void print_legal_notice() {
    out::text(rule_equal);
    out::text("semquill3 - Legal notice");
    out::text(rule_equal);
    text_lines({"This program is provided as it is, without warranty of any kind, either",
                "expressed or implied. The authors accept no liability for any damage or",
                "loss that arises from its use. Simulation results must be checked by the",
                "user before they are relied upon.",
                "The program uses numerical libraries (BLAS, LAPACK, ARPACK and others)",
                "that are distributed under their own licences."});
    // The short notice above is printed at each level; the full licence texts need a level above
    // 100, so 100 itself still gives the short form.
    if (ssm::debuglevel > 100) {
        out::text(rule_dash);
        out::text("Copyright (c) the semquill developers");
        printbsd("Conditions");
        printbsd("Clause-1");
        printbsd("Clause-2");
        printbsd("Clause-3", "the semquill developers");
        printbsd("Disclaimer");
        // A further library needs only an entry here. Its last field selects the BSD text, and the
        // loop below prints the entries in this order.
        const library_notice libraries[] = {
            {"BLAS (Basic Linear Algebra Subprograms)",
             "Reference implementation: http://www.netlib.org/blas/",
             {"The reference BLAS is freely available software."},
             nullptr},
            {"LAPACK (Linear Algebra PACKage)",
             "http://www.netlib.org/lapack/",
             {"Copyright (c) 1992-2011 The University of Tennessee and The University",
              "                        of Tennessee Research Foundation.",
              "Copyright (c) 2000-2011 The University of California Berkeley.",
              "Copyright (c) 2006-2011 The University of Colorado Denver."},
             "the copyright holders"},
            {"ARPACK (ARnoldi PACKage)",
             "Rice University, Houston, Texas",
             {"Copyright (c) 2001, Rice University."},
             "Rice University"},
            {"FEAST (eigenvalue solver)",
             "University of Massachusetts, Amherst",
             {"Copyright (c) 2009-2012, The Regents of the University of Massachusetts, Amherst."},
             "the University"},
            {"SLATEC (Common Mathematical Library)",
             "http://www.netlib.org/slatec/",
             {"The SLATEC library is in the public domain."},
             nullptr},
        };
        for (const auto& lib : libraries)
            print_library_notice(lib);
    }
    out::text(rule_equal);
    out::text("End of legal notice");
    out::text(rule_equal);
}

// build_buildinfo has to run before the entries are read, because info refers to the shared vector
// itself and not to a copy.
void print_start_banner() {
    datetime::getdatetime("Start time ==> ", true);
    print_legal_notice();
    build_buildinfo();
    const auto& info = ssm::sq3_buildinfo_cv;
    out::text("");
    out::text(rule_dash);
    out::text(trim(info[0]));
    out::text(rule_dash);
    // Starts at 2 because entry 0 is printed above between the rules and entry 1 is blank.
    for (std::size_t i = 2; i < info.size(); ++i)
        out::text(trim(info[i]));
    out::text(rule_dash);
}

void print_closing_banner() {
    out::text("");
    out::text(rule_dash);
    // An empty vector gives an empty line here instead of an access out of range. The conditional
    // produces a temporary string that lives until the end of the statement, so trimming it within
    // the call is valid.
    out::text(trim(ssm::sq3_buildinfo_cv.empty() ? std::string() : ssm::sq3_buildinfo_cv[0]));
    out::text(rule_dash);
    out::text("");
    out::text(rule_dash);
    text_lines({"Thank you for using semquill3!", "Please be aware that semquill3 is not a 'black box' tool.",
                "Understanding the underlying physics and/or the source code is a big advantage."});
    out::text(rule_dash);
    out::text("");
    out::text(std::string("Support? Feedback? Information? ==> ") + support_address);
    out::text(std::string("Online Documentation            ==> ") + documentation_address);
    out::text("");
    out::text(rule_dash);
    out::text("");
    out::text(rule_star);
}

// Relies on run() having started the CPU and system clocks through the two initialize calls of
// test_time.
void print_run_times() {
    datetime::getdatetime("Start time ==> ", false, true);
    datetime::getdatetime("  End time ==> ", false);
    test_time::get_globalcpu_time();
    test_time::get_globalsystem_time();
    out::text(rule_star);
}

// Must follow the closing banner, which still reads the build information cleared here. The tests
// keep the function usable after runs that never created some of the arrays, such as runs without
// imported data.
void release_run_wide_arrays() {
    // A sweep of no outer step never created the run-wide fields nor the doping.
    if (potentials::phiv.allocated()) mod_allocate_one::deallocate_one();
    gridpostprocessing::deallocategrid();
    if (doping::g_v.allocated()) material_data_block_three::deallocate_doping();
    ssm::sq3_buildinfo_cv.clear();
    // The import flags stand in for a test of the arrays themselves: only data that was imported
    // is freed.
    if (mod_import_data::import_staticepsilon_datal) mod_import_data::staticepsilon_datam.deallocate();
    if (mod_import_data::import_strain_datal) mod_import_data::strain_datam.deallocate();
    linkedlist_matrixelements::deallocatelinkedlist();
    sparse_matrix::deallocatesparse();
    sparse_matrix_real::deallocatesparse_real();
}

// The steps depend on each other: the command line supplies the file names for the input driver,
// the checks need the complete input, and the sweeps come after the mesh and the imported data.
void run() {
    mod_parallel::restore_user_environment();
    mod_parallel::use_one_blas_thread();
    print_start_banner();

    std::string inputfilenamec, databasefilenamec, operatingsystem;
    bool inputfilenamegivenl = false, databasefilenamegivenl = false;
    command_line_module::echo_command_line(inputfilenamec, inputfilenamegivenl, databasefilenamec,
                                           databasefilenamegivenl, operatingsystem);
    // Comes after the command line, which fills the operating-system argument passed here.
    environmentandsystem::getenvironmentinformation(operatingsystem);
    test_time::initialize_globalcpu_time();
    test_time::initialize_globalsystem_time();

    // The two flags tell the driver whether the names came from the command line.
    input_driver_module::input_driver(inputfilenamec, inputfilenamegivenl, databasefilenamec,
                                      databasefilenamegivenl);
    // Checks of the input that need all of it, before anything is solved: the
    // values the sweeps step through, the temperature against the gaps of the
    // materials on the material grid, and the exciton's state counts against
    // the states that the run solves and writes.
    sweep_checks::check_run_sweeps();
    gap_at_temperature::check_gaps();
    exciton2d::check_state_counts();
    mod_parallel::call_omp_set_num_threads(ssm::numberofthreads, true);
    // Each of these three allocations has its counterpart in release_run_wide_arrays; one added
    // here needs its release there.
    linkedlist_matrixelements::allocatelinkedlist(1, 1);
    sparse_matrix::allocatesparse(1, 1);
    sparse_matrix_real::allocatesparse_real(1, 1);
    generate_mesh_module::generate_mesh();
    read_import_data::import_data();
    profile_output::material_grid_out(directoryfileexist::getglobaldirectoryname(""));

    outer_sweep();

    print_closing_banner();
    print_run_times();
    // The counters and the list of steps that report_unconverged_solves reads must survive this
    // call, since the report comes two lines later.
    release_run_wide_arrays();
    // Placed before the report because the report can end the run through stop(). A run with
    // unconverged solves is therefore marked complete as well.
    result_files::mark_run_complete();
    report_unconverged_solves();
}

namespace {

// The 2D current equations take the magnetic field's strength in the Hall
// factors of their faces, whether or not the field is switched on; a field
// of which (mobility x field)^2 leaves the doubles makes them NaN.
void name_field_of_current_equations() {
    namespace cm = control_magnetic;
    // Nothing is said for other dimensions or for a strength of exactly zero. In the factor quoted
    // below, mu B = 1 gives 1 / (1 + 1) = 0.5, while mu B = 1e200 squares to 1e400, beyond the
    // largest double of about 1.8e308.
    if (module_common_masks::domain_dimension != 2 || cm::magnetic_field_strength == 0.0) return;
    out::print({"Warning main: The current equations of those steps take the magnetic field of "
                "magnetic-field-strength =",
                cm::magnetic_field_strength,
                "[T] in the Hall factors 1 / (1 + (mu B)^2) of their faces (mu the mobility of a face):"});
    cm::place_field_lines();
}

} // namespace

// Collects the counts that the solvers kept during the run, so that failures scattered over many
// steps appear together at the end. All kinds are printed before the single stop(), so one run
// shows the full picture. A new counter needs its place both in the early return and in the list
// of warnings.
void report_unconverged_solves() {
    const int n = mod_non_linear_poisson::unconverged_solves;
    const std::vector<int>& steps = mod_current_poisson::unconverged_steps;
    const int s = strain_services::unconverged_solves;
    const int e = mod_calculate_sg_eigenvalues::unconverged_solves;
    const int r = mod_calc_resonance_1d::unconverged_searches;
    const int t = cinchel::unconverged_eigenvectors();
    const int g = poissonsolver::unconverged_solves;
    // The only way back to the caller: one failure of one kind is enough to reach stop() below.
    if (n == 0 && s == 0 && e == 0 && r == 0 && t == 0 && g == 0 && steps.empty()) return;
    if (t > 0) out::print({"Warning main: Number of tight-binding eigenvectors that did NOT converge = ", t});
    if (e > 0) out::print({"Warning main: Number of eigenvalue solves that did NOT converge = ", e});
    if (r > 0) out::print({"Warning main: Number of resonance searches that did NOT converge = ", r});
    if (n > 0) out::print({"Warning main: Number of nonlinear Poisson solves that did NOT converge = ", n});
    if (s > 0) out::print({"Warning main: Number of strain solves that did NOT converge = ", s});
    if (g > 0) out::print({"Warning main: Number of NEGF Poisson solves that did NOT converge = ", g});
    if (!steps.empty()) {
        out::print({"Warning main: Number of bias steps whose current-Poisson iteration did NOT converge = ",
                    static_cast<int>(steps.size())});
        // The label is the first item and the step numbers follow it on the same record: failures
        // at steps 2 and 5 give the count 2 above and then the label with 2 and 5.
        std::vector<fortran_format::item> items{"Warning main: Those bias steps (sweep_step):"};
        for (int step : steps)
            items.emplace_back(step);
        out::line(fortran_format::free_format(items));
        // Asked only in this branch, since the field enters the current equations and the other
        // counters do not concern them.
        name_field_of_current_equations();
    }
    out::print({"Warning main: The results of those steps are not converged."});
    stop();
}

} // namespace sq3::main_program
