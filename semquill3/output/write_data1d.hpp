// Column files: one line per position, the position first and one column
// per quantity, with an optional header line; numbers in the 13-character
// layout, each after a blank. Also the header line of numbered items and the
// plot definition written next to a one-dimensional column file.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sq3::write_data1d {

// Writes one value per unknown of a one-dimensional device through
// write_vectors; a sweep index is not supported and stops the run.
void output_lengvec(std::span<const double> vectorv, std::string_view filename,
                    std::span<const std::string> headercv = {}, std::optional<int> sweep_index = {});

// Writes one column file over the unknowns: matrixm(column, unknown), an
// optional header item per column (position column first) and an optional
// x range in internal length units. An interface point gives two lines, at
// its position minus and plus 0.001 nm.
void write_vectors(std::string_view filename, matrix_view<const double> matrixm,
                   std::span<const std::string> headercv = {}, std::optional<double> x_start = {},
                   std::optional<double> x_end = {});

// One header line: two blanks before each item; the items are first, then
// prefix + three-digit index + suffix for first..last, then last + suffix.
// The result is cut to width.
std::string generate_headerc(std::string_view first_item, std::string_view prefix, int first_index,
                             int last_index, std::string_view suffix,
                             std::optional<std::string_view> last_item, std::size_t width);

// The plot definition directory + filename + ".plt" of the column file
// filename + ".dat", written only when the 1D output format is "Origin".
void generate_plt_file(std::string_view directory, std::string_view filename, std::string_view title,
                       std::string_view x_label, std::string_view y_label,
                       std::span<const std::string> legend = {});

} // namespace sq3::write_data1d
