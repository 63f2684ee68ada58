/*
 * Defines the global single-band and k.p state stores and the model records of the clusters, each
 * group with its own registered reset. Resetting drops the per-cluster entries but keeps the two
 * carrier elements, so indexing by carrier stays valid. Two queries sit beside the records: one
 * decides from the control settings whether wave functions are complex, the other reads a parallel
 * mass at a grid node.
 */
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "control_routines/superlattice.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

namespace sq3::quantum_solutions {

std::array<kp_solution_charge, 2> kpchargev;
std::array<sg_solution_charge, 2> sgchargev;

void reset() {
    for (auto& k : kpchargev)
        k.qcv.clear();
    for (auto& s : sgchargev)
        s.qcv.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::quantum_solutions

namespace sq3::quantum_models {

std::vector<quantum_reg_info> def_quantum_modelsm;

bool psi_complexl() {
    return magnetic_field::magneticl || superlattice::superlatticel() || control_numeric::boxintegrationl ||
           getcontrols::getschroedmassanisotropicl(module_common_masks::domain_dimension);
}

double getparallelmass(std::string_view chargeC, int num_qc, int num_sg, int num_deg, int i, int j, int k) {
    if (module_common_masks::domain_dimension == 3)
        stop("Error GetParallelMass: This function only makes sense for 1D or 2D but not for 3D.");
    // A point of another cluster has its number in that cluster, not in this one.
    const int idble = gitter::quantum_gridm(i, j, k) == num_qc
                          ? gitter::quantumreg_num_dblev(gitter::addressm(i, j, k))
                          : 0;
    if (idble < 1 || idble > gitter::dim_qr_dblev(num_qc))
        stop_at("Error GetParallelMass: idble out of range.", print_stop_place);
    const std::size_t c = chargeC == "hl" ? 1 : 0;
    // The at calls throw for a cluster or equation number outside the vectors, for instance before
    // the models are built.
    return def_quantum_modelsm.at(static_cast<std::size_t>(num_qc - 1))
        .sg_chargeV[c]
        .sg.at(static_cast<std::size_t>(num_sg - 1))
        .mass_parallelm(num_deg, idble);
}

void reset() {
    def_quantum_modelsm.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::quantum_models
