// The k.p states of the one-dimensional optics on disk, in the optics
// directory: per carrier a text file of the eigenvalues and state counts of
// every k-parallel point, per carrier and thread a binary file of the
// spinors with one fixed-length record per point (no record markers; 8
// complex values per grid point and state, little-endian 64-bit reals), and
// the table of where each point's record lies (sequential records with
// 32-bit length frames).
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <string>
#include <string_view>

namespace sq3::read_and_save_optics {

inline constexpr std::string_view k_table_file = "k_parallel_threads_table.raw";

// Bytes of one spinor record: 128 per grid point and state.
long long spinor_record_bytes(int n_points, int num_states);

// Writes both eigenvalue files (electrons first) and the k-point table.
void save_eigenvalues1d(std::string_view directory, int num_threads);
// Reads them back into optics1d and the state store (sized for them
// before); returns the number of threads of the run that wrote them. Counts
// beyond what the store holds stop the run naming file and counts.
void read_eigenvalues1d(std::string_view directory, int& num_threads);

// Opens the spinor files of threads 0 .. num_threads - 1 on handles
// unit_el + 2t and unit_hl + 2t; mode "write" creates or reuses a file,
// "read" needs it to exist. A carrier without states opens no file.
void open_spinor1d(int unit_el, int unit_hl, std::string_view directory, int num_threads,
                   std::string_view mode);
// Writes the states of the point in hand as record `record` of the files of
// thread `thread`: from the optics cluster's spinor slot of the store, or
// from the thread's own buffers el and hl (8, grid points, states), of which
// the first max_num_el1d / max_num_hl1d states go into the record.
void save_spinor1d(int unit_el, int unit_hl, int record, int thread);
void save_spinor1d(int unit_el, int unit_hl, int record, int thread,
                   const farray<std::complex<double>, 3>& el, const farray<std::complex<double>, 3>& hl);
// Loads the record of k-parallel point k (through the table) into the store.
void read_spinor1d(int unit_el, int unit_hl, int k);

// Closes the spinor files of threads 0 .. num_threads - 1.
void close_spinor1d(int unit_el, int unit_hl, int num_threads);

void reset(); // closes every spinor file

} // namespace sq3::read_and_save_optics
