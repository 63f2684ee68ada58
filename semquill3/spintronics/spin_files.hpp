// Paths and text files of the spin NEGF mode: names below the mode's output
// directory, the diagnostic files below "test/" of the working directory,
// and matrices written one row per record.
#pragma once

#include "common/result_stream.hpp"
#include "numerical_library/matrix_view.hpp"

#include <complex>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::spin_files {

// The mode's output directory joined with a relative name.
std::string mode_path(std::string_view relative);
// Creates (or empties) a diagnostic file relative to the working directory,
// making its directory ("test/") exist first.
result_stream debug_file(const std::string& name, std::string_view routine);

// The coordinates in nm of n grid points `spacing` Angstrom apart, from 0:
// (i - 1) * spacing / 10.
std::vector<double> coordinates(int n, double spacing);

enum class part { real, imaginary };
// One record per row of the matrix: the real or imaginary parts of its
// elements in `format`.
void write_rows(result_stream& f, matrix_view<const std::complex<double>> m, part which,
                std::string_view format);
void write_rows(result_stream& f, matrix_view<const double> m, std::string_view format);
// The real parts of the matrix to the first file and its imaginary parts to
// the second, both rewritten.
void write_parts(const std::string& real_name, const std::string& imaginary_name,
                 matrix_view<const std::complex<double>> m, std::string_view format,
                 std::string_view routine);

} // namespace sq3::spin_files
