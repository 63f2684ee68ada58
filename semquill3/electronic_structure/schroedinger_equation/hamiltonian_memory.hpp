// The memory check of the banded and full Hamiltonians of the single-band
// and k.p assemblies, before they are allocated. The banded matrix holds
// (band width + 1) x rows complex values, the full one rows x rows. The
// rows of a quantum cluster number its points with x fastest, so a
// coupling along y or z, or across a periodic axis, spans the cluster's
// points along the faster axes, and the band width grows with them: a grid
// whose matrix the run cannot hold stops before the allocation, with the
// assembly's own allocation line where it has one, and the lines that name
// the solver, the nodes of the grid and the regions of the cluster.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sq3::hamiltonian_memory {

// The Hamiltonian of an assembly: its storage form ("laband" or
// "lapack"), its rows and band width, the cluster, the specifier of the
// eigensolver that chose the form and the solver.
struct matrix_shape {
    std::string_view form;
    int rows = 0;
    int band_width = 0;
    int num_qc = 0;
    std::string_view solver_specifier;
    std::string solver;
};

// The bytes of the matrix.
double matrix_bytes(const matrix_shape& m);

// The lines after the stop of a matrix that does not fit: its size against
// the memory of the run (when `measured`: the check found it too large, not
// the allocation), the solver and where it stands, the nodes of the grid
// along each axis and the regions of the cluster.
void place_matrix(const matrix_shape& m, bool measured);

// Allocates the matrix through `allocate` when it fits the memory of the
// run (`held`: the storage of that size is there already and is refilled
// in place). A matrix that does not fit, or whose allocation fails, stops
// the run:
// with `allocation_stop`, the assembly's own text, where it has one, and
// then the lines of place_matrix; else with a line that says which matrix
// does not fit, followed by them.
void allocate_or_stop(const matrix_shape& m, bool held, std::string_view allocation_stop,
                      const std::function<void()>& allocate);

// The dense and banded drivers allocate beside the Hamiltonian what their
// path needs (mod_sg_1d::solve_memory_of): for a matrix of half band width
// kd of which `kept` states are kept, the band, its factor and the kept
// vectors of a band solve, the dense copy that a reduction or the driver
// overwrites, the eigenvectors of the whole problem or the transformation
// of the band reduction, and the workspace. A problem whose solve the run
// cannot hold stops before the solve, with a line that says so and those of
// place_matrix; one whose solve fails to allocate stops with
// solver_workspace_failed, which names the same.
void check_solver_workspace(const matrix_shape& m, int kd, int kept);
[[noreturn]] void solver_workspace_failed(const matrix_shape& m);
// Its lines, for a solver that stops itself after them.
void solver_workspace_failed_lines(const matrix_shape& m);

// The same check of an iterative solver's own work arrays (`arrays` says
// what they are), whose bytes grow with the rows as `bytes_of_rows` gives
// them: a problem whose arrays the run cannot hold stops before the solve,
// one whose allocation fails stops with solver_workspace_failed.
void check_iterative_workspace(const matrix_shape& m, std::string_view arrays,
                               const std::function<double(long long)>& bytes_of_rows);

} // namespace sq3::hamiltonian_memory
