// The readers of the engine's own data files: the parse file (the objects of
// the structure: matrix, embedded regions, alloys, their parent material
// files, shape files and wells, followed by the settings taken over from the
// "$tight-binding" section) and the material data files (on-site states,
// pair couplings, the wurtzite parameter u and the hydrogen data), with the
// averaging of an alloy's two parents. Per-object tables are 1-based, object
// 1 being the matrix; they live in `parameter`, except the two below.
#pragma once

#include "electronic_structure/TightBinding/lacewright/parameter.hpp"

#include <string_view>
#include <vector>

namespace sq3::lacewright {

struct input_data_state {
    std::vector<strings> object_file;   // parent material files of each object, without directory
    std::vector<double> disorder_param; // alloy disorder factor b of each object
};

extern input_data_state input_data;

void reset_input_data();

// Reads the parse file (trimmed path + parse file) for n objects, the matrix
// included, fills the per-object tables, copies the engine settings and
// prints the system description. The per-object tables must be empty.
void read_parse(int n);
// The input stage of an engine run: the parse file, then every object's
// material data files, each object's tables printed at the end.
void read_data(std::string_view lattice_type, int n);
// The on-site section of the data file open on parameter.file_num.
void read_states(mat_ion_orbit& table);
// The pair section of the data file open on parameter.file_num.
void read_pairs(mat_pair_coupling& table);
// u of a "hex" lattice from the open data file; 0 for any other type.
double read_lattice(std::string_view lattice_type);

// The alloy's on-site list from its two parents: one entry per common ion
// (same name at the same position), then two per position whose names
// differ. `counter` runs over the entries written. x weighs parent 2, b is
// the disorder factor.
void alloy_states_common(mat_ion_orbit& alloy, const std::vector<mat_ion_orbit>& parents, int& counter,
                         double x, double b);
void alloy_states_uncommon(mat_ion_orbit& alloy, const std::vector<mat_ion_orbit>& parents, int& counter,
                           double x, double b);
// The alloy's coupling list, the parents' pairs interleaved.
void alloy_pairs(mat_pair_coupling& alloy, const std::vector<mat_pair_coupling>& parents, double x, double b);
// The number of distinct ions of the two parents.
int alloy_ion_count(const std::vector<mat_ion_orbit>& parents);
// Stops, naming the object's parent files, when the two parents do not line
// up: different numbers of ions or pairs, an ion they share at different
// positions, or a pair position with different atoms, orders or coupling counts.
void check_alloy_parents(const std::vector<mat_ion_orbit>& ions, const std::vector<mat_pair_coupling>& pairs,
                         const strings& files);

} // namespace sq3::lacewright
