// The report files of the k.p parameter sets of one quantum cluster: for every
// material grid point of the cluster the parameters in use and quantities
// derived from them (Luttinger parameters, hole masses, Foreman parameters,
// conduction-band mass, band gap) and, for zincblende, the ellipticity and
// spurious-solution checks. k^2 parameters are reported in units of
// hbar^2/2m0, energies in eV, P in eV Angstrom, masses in m0.
//
// File names, in the directory given: size + "kp_parameters" + dimension + Q
// + "_used.dat", the Luttinger file (zincblende) or Rashba-Sheka-Pikus file
// (wurtzite) likewise, and for zincblende the check file + "_used_check.dat";
// Q is "_qc" and the three-digit cluster number when the run has more than
// one quantum cluster. A file that cannot be created or written stops the
// run with its name.
#pragma once

#include "output/field_text.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace sq3::write_kp_parameters {

// The header line of file f (1 parameter, 2 Luttinger or A, 3 check) for the
// kind ("6x6_zb", "8x8_zb", "6x6_wz", "8x8_wz") and the dimension text;
// trailing blanks removed. Another kind stops the run.
std::string header_line(std::string_view kind_kpc, int f, std::string_view dimensionc);

class kp_report {
  public:
    // Creates the files of cluster num_qc of k.p size "8x8", "6x6" or "4x4"
    // and the kind in the directory and writes their header lines.
    kp_report(std::string_view directory, std::string_view kind_kpc, std::string_view kp_size, int num_qc);
    // The report lines of material grid point i_material whose set, as stored, is `set`.
    void write_point(int i_material, std::span<const double> set);
    // Writes what is left and closes the files.
    void close();

  private:
    std::string kind_;
    std::unique_ptr<field_text::text_file> files_[3];
};

} // namespace sq3::write_kp_parameters
