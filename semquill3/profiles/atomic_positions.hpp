// The hand-over of a 1D structure to the atomistic tight-binding engine
// (flow-scheme 230): the materials of the quantum cluster in their order,
// their parent binaries, the common substrate, the crystal kind and
// rotation and the node positions; then the file "atoms1D.dat" in the
// strain output directory.
#pragma once

#include "electronic_structure/TightBinding/lacewright/read_tight_binding_params.hpp"
#include "numerical_library/matrix_view.hpp"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The entries of the atomistic run: the reader of the database parameters
// and the engine; tests put stand-ins in. reset() restores them.
namespace sq3::tbstruc {

// Fills the record of cluster num_qc from the materials (one name per
// position) and their parents (position x 2, "---" when unused).
extern std::function<tb_record&(int num_qc, const std::vector<std::string>& names,
                                const std::vector<std::array<std::string, 2>>& parents)>
    read_tight_binding_params;
// Runs the engine: record, substrate (Angstrom), crystal kind ("cub" or
// "hex"), rotation, number of parents, displacements um(:, :, 1, 1) and the
// node positions.
extern std::function<void(tb_record& record, const std::array<double, 3>& substrate, const std::string& kind,
                          const std::array<std::array<double, 3>, 3>& rotation, int parents,
                          matrix_view<const double> displacements, std::span<const double> gridv)>
    lacewright;

void reset();

} // namespace sq3::tbstruc

namespace sq3::out_routines {

void atomic_positions_out();

} // namespace sq3::out_routines
