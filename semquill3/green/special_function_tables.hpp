// The tabulated special functions of the NEGF scattering processes, read from
// text files of the table directory negfinputdirectoryc ("input_files/NEGF/",
// relative to the working directory) into run-wide two-column tables of
// global_variables: column 1 the ascending abscissae x, column 2 the value at
// x, rows 1..n with n the number of lines of the abscissa file.
//
//   besselm    "map.dat", "BesselI.dat": the modified Bessel function I_0
//   ellipticm  "elliptic_map.dat", "real_elliptic.dat" (and the imaginary part
//              "aimag_elliptic.dat", checked and read but not kept): the
//              complete elliptic integral E(k) of modulus k
//   besselym   "mapping_realBesselY.dat", "real_BesselY.dat": Re Y_0(i x)
//
// One value per line in the first 12 characters (15 for the BesselY files).
// Each loader prints which files it found and the table length; a loader
// whose table is loaded already returns at once and prints nothing. A missing
// file, or an abscissa file of fewer than two lines (the look-ups bisect at
// least one interval), prints the missing-file message with the advice to
// switch the process off and stops the run. A field that is not a number, a
// value file shorter than the abscissa file or abscissae that do not rise
// stop the run naming the file, the line and the field; no partial table is
// left behind.
#pragma once

#include <optional>
#include <string_view>

namespace sq3::special_function_tables {

void read_bessel();
void read_elliptic();
void read_bessely();

// The first `width` characters of `line` read as one real number, the way a
// fixed-width exponential input field reads: blanks are ignored, an
// all-blank field is 0, the exponent may be written with E, D or its sign
// alone, and digits without a decimal point have their last
// `implied_decimals` digits as the fraction. Empty when the field is not a
// number.
std::optional<double> read_real_field(std::string_view line, int width, int implied_decimals);

} // namespace sq3::special_function_tables
