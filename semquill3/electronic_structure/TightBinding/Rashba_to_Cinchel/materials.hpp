// The converters' material tables: the atom table `atomv` and the compound
// tables `tb_params`, read from the material parameter file and the distance
// parameter file of the tight-binding input directory.
//
// Atom numbers: cations 1 .. 9 (Ga, Al, In, Sc, Gc, Vc, Zn, Cd, Hg), 10 a
// blank entry, anions 11 .. 19 (As, P, Sb, Si, Ge, Va, S, Se, Te); "Sc", "Gc",
// "Vc" are silicon, germanium and a vacancy on the cation sublattice. Every
// table is 19 x 19, indexed (i, j) from 1 by atom numbers:
//   - compound tables (c11m, a0m, sssm, ...) hold the same value at (c,a) and (a,c);
//   - per-atom tables (esm, epm, ..., natm) hold at (i,j) the value of atom i
//     in its compound with atom j; natm(x,x) is the valence count of x alone;
//   - directed couplings XY (spsm, sdsm, ...) have orbital X on atom i, Y on j.
// Lengths in Angstrom, energies in eV, exponents dimensionless.
#pragma once

#include "common/one_based.hpp"

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::tb_params {

inline constexpr int nr_atoms = 19;

// One 19 x 19 table, first index fastest.
class table {
  public:
    double& operator()(bounds::located_index i, bounds::located_index j) { return v_[offset(i, j)]; }
    double operator()(bounds::located_index i, bounds::located_index j) const { return v_[offset(i, j)]; }
    void clear() { v_.fill(0.0); }

  private:
    static std::size_t offset(const bounds::located_index& i, const bounds::located_index& j) {
        bounds::check("tb_params", 1, i, nr_atoms);
        bounds::check("tb_params", 2, j, nr_atoms);
        return static_cast<std::size_t>((j.value - 1) * nr_atoms + (i.value - 1));
    }
    std::array<double, nr_atoms * nr_atoms> v_{};
};

// Bounds of the compound loops of the layer parameters (cations 1 .. 6, anions 11 .. 16).
extern int nr_cations;
extern int nr_anions;

extern table c11m, c12m, a0m, natm, esm, epm, esem, edmt2, edme, davm, sssm, spsm, ppsm, pppm, sesesm, sessm,
    sepsm, sdsm, pdsm, pdpm, sedsm, ddsm, ddpm, dddm, so_pm, so_dm, so_ppm, topvalm, ecgammam;
extern table eta_sssm, eta_spsm, eta_ppsm, eta_pppm, eta_sesesm, eta_sessm, eta_sepsm, eta_sdsm, eta_pdsm,
    eta_pdpm, eta_sedsm, eta_ddsm, eta_ddpm, eta_dddm, bdeffm;
// Vertical lattice constant of each compound under strain (written by the layer parameters).
extern table a_vertm;

void reset();

} // namespace sq3::tb_params

namespace sq3::mod_materialinput {

using atom_table = std::array<std::string, tb_params::nr_atoms>; // names of 2 characters, blank padded

// Free-format reading of a parameter file: items separated by blanks or
// commas, names bare or in quotes, a record continuing over lines as long as
// it needs values. Errors name `routine`, the file, the line and the record.
class parameter_reader {
  public:
    parameter_reader(std::string_view path, std::string_view routine);
    // Line 1: its first word is the title.
    void title();
    // The next record starts on a new line; what is left of the line read
    // last is dropped.
    void new_record() { items_.clear(); }
    // Like new_record, also skipping empty lines; false at the end of the file.
    bool next_record();
    // The next item of the record, reading further lines as needed.
    std::string item(const std::string& what, const std::string& record);
    double number(int index, const std::string& record);
    const std::string& path() const { return path_; }

  private:
    bool next_line();
    void split(const std::string& text);
    std::optional<std::string> next_item();

    std::string path_;
    std::string routine_;
    std::ifstream in_;
    int line_ = 0;
    std::vector<std::string> items_;
    std::size_t pos_ = 0;
};

// A name as the tables compare it: its first two characters, blank padded.
std::string two_characters(const std::string& s);

// The atom table (entry 10 two blanks).
atom_table atom_names();

// Fills `atomv` and every table of tb_params from the two files. A record
// whose names are not the expected compound stops with "ERROR inconsistent
// material input (N)"; a file that ends early or a value that is no number
// stops naming the file, the line, the compound and the value.
void materialinput(std::string_view material_file, std::string_view distance_file, atom_table& atomv);

} // namespace sq3::mod_materialinput
