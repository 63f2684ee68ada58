/*
 * Measures the memory a Hamiltonian or its eigensolver needs against what the run can hold, and
 * stops the run with explanatory lines when it does not fit. allocate_or_stop covers the matrix
 * itself, check_solver_workspace and check_iterative_workspace the arrays of the solve. Their
 * messages end in the local place(), which names the solver and the input entries that set the
 * size. The measured value handed to it decides whether sizes are printed too: a failed allocation
 * prints none, because no check found a size too large.
 */
#include "electronic_structure/schroedinger_equation/hamiltonian_memory.hpp"

#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/get_control_numeric.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <algorithm>
#include <new>
#include <string>

namespace sq3::hamiltonian_memory {

namespace {

bool banded(const matrix_shape& m) {
    return m.form == "laband";
}

// The bytes of a matrix of m's rows with another band width.
double bytes_with(const matrix_shape& m, long long band_width) {
    // The product is taken in double because it soon outgrows an int: a full matrix of 50000 rows
    // takes 4e10 bytes. The banded form stores the diagonal and band_width further lines, so 1000
    // rows with band width 10 take 16 x 1000 x 11 = 176000 bytes, against 16000000 in full.
    const double rows = static_cast<double>(m.rows);
    return 16.0 * rows * (banded(m) ? static_cast<double>(band_width) + 1.0 : rows);
}

// Rows x rows complex values.
double square_bytes(long long rows) {
    return 16.0 * static_cast<double>(rows) * static_cast<double>(rows);
}

std::string head_line(const matrix_shape& m) {
    return std::string(banded(m) ? " The banded" : " The full") + " Hamiltonian of quantum cluster " +
           std::to_string(m.num_qc) + " does not fit in the memory of this run.";
}

// What is measured against the memory of the run.
enum class measured { nothing, matrix, workspace };

// A solver's workspace: what it is and its bytes for a number of rows.
struct workspace {
    std::string arrays;
    std::function<double(long long)> bytes_of_rows;
};

// The lines of place_matrix, with the size lines of what was measured (the
// workspace `w`, when it is the workspace).
void place(const matrix_shape& m, measured what, const workspace* w = nullptr) {
    namespace mm = memorymanagement;
    const std::string rows = std::to_string(m.rows);
    // Only this branch reads w, so measured::workspace must come with a workspace. For a banded
    // matrix the search for the largest size that fits varies the band width at fixed rows; for
    // the other two it varies the rows.
    if (what == measured::workspace)
        mm::too_large_lines("the number of rows of the Hamiltonian", m.rows, w->arrays,
                            w->bytes_of_rows(m.rows), mm::largest_held(m.rows, w->bytes_of_rows));
    else if (what == measured::matrix && banded(m))
        mm::too_large_lines("the band width of the Hamiltonian", m.band_width,
                            "the banded Hamiltonian, 16 bytes x (band width + 1) x " + rows + " rows",
                            matrix_bytes(m),
                            mm::largest_held(m.band_width, [&m](long long w) { return bytes_with(m, w); }));
    else if (what == measured::matrix)
        mm::too_large_lines("the number of rows of the Hamiltonian", m.rows,
                            "the full Hamiltonian, 16 bytes x rows^2", matrix_bytes(m),
                            mm::largest_held(m.rows, square_bytes));
    if (banded(m) && what == measured::matrix)
        out::line(" The rows number the points of the cluster with x fastest: a coupling along y or z, or "
                  "across a periodic axis, spans the points of the cluster along the faster axes, and the "
                  "band width with it.");
    out::line(" The solver is '" + std::string(m.solver_specifier) + "' = " + m.solver + " " +
              get_control_numeric::text_setting_place(m.solver_specifier) +
              "; the grid and the cluster stand at:");
    static constexpr const char* nodes[] = {"x-nodes", "y-nodes", "z-nodes"};
    for (int d = 0; d < module_common_masks::domain_dimension; ++d)
        block_entries::place_grid_nodes(nodes[d]);
    block_entries::place_quantum_cluster(m.num_qc);
}

} // namespace

double matrix_bytes(const matrix_shape& m) {
    return bytes_with(m, m.band_width);
}

void place_matrix(const matrix_shape& m, bool measured_size) {
    place(m, measured_size ? measured::matrix : measured::nothing);
}

void allocate_or_stop(const matrix_shape& m, bool held, std::string_view allocation_stop,
                      const std::function<void()>& allocate) {
    const auto fail = [&](bool measured_size) {
        if (!allocation_stop.empty()) stop_at(allocation_stop, [&] { place_matrix(m, measured_size); });
        out::line(head_line(m));
        place_matrix(m, measured_size);
        stop();
    };
    // Held storage skips the measurement, but allocate still runs below and may still fail.
    if (!held && !memorymanagement::can_hold(matrix_bytes(m))) fail(true);
    try {
        allocate();
    } catch (const std::bad_alloc&) {
        // Reached when the size passed the check or was not checked, so the size lines are left
        // out. Exceptions other than bad_alloc pass on to the caller.
        fail(false);
    }
}

// Turns the solver's memory estimate into a function of the rows and hands it to the iterative
// check, so both kinds of solver share one test and one message.
void check_solver_workspace(const matrix_shape& m, int kd, int kept) {
    // In the search for the largest count of rows that fits, the band width
    // and the states kept stay (rows added along the slowest axis).
    const auto solve_of = [&](long long rows) {
        // The row count is clamped before the cast so that it fits an int and is at least 1. The
        // two min calls keep the problem possible for r rows: with r = 5, kd = 8 becomes 4 and
        // kept = 10 becomes 5.
        const int r = static_cast<int>(std::clamp<long long>(rows, 1, 2147483647));
        return mod_sg_1d::solve_memory_of(m.solver, r, std::min(kd, r - 1), std::min(kept, r), true);
    };
    check_iterative_workspace(
        m, "what the solver '" + m.solver + "' allocates beside the matrix: " + solve_of(m.rows).arrays,
        [&](long long rows) { return solve_of(rows).bytes; });
}

void check_iterative_workspace(const matrix_shape& m, std::string_view arrays,
                               const std::function<double(long long)>& bytes_of_rows) {
    if (memorymanagement::can_hold(bytes_of_rows(m.rows))) return;
    out::line(" The solve of quantum cluster " + std::to_string(m.num_qc) + " by '" + m.solver +
              "' does not fit in the memory of this run.");
    const workspace w{std::string(arrays), bytes_of_rows};
    place(m, measured::workspace, &w);
    stop();
}

void solver_workspace_failed(const matrix_shape& m) {
    solver_workspace_failed_lines(m);
    stop();
}

void solver_workspace_failed_lines(const matrix_shape& m) {
    out::line(" The solve of quantum cluster " + std::to_string(m.num_qc) + " by '" + m.solver +
              "' does not fit in the memory of this run: an allocation of the solve failed.");
    // With measured::nothing no workspace is read, so none is passed.
    place(m, measured::nothing);
}

} // namespace sq3::hamiltonian_memory
