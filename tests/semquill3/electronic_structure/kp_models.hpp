// The quantum-model words of the bands of a quantum cluster, as the tests of
// the k.p model choice and of the k.p parameter sets give them: per material
// of the cluster (in its local order) the models of its conduction bands and
// of its valence bands ("kp_8b", "kp_6b", "kp_4b", "sg_1b", ...).
#pragma once

#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"

#include <string>
#include <vector>

namespace kp_test {

struct material_bands {
    std::vector<std::string> el, hl;
};

// The record of cluster q (1 .. ; the list grows to q entries).
inline void set_cluster_models(int q, const std::vector<material_bands>& per_material) {
    auto& all = sq3::quantum_models::def_quantum_modelsm;
    if (all.size() < static_cast<std::size_t>(q)) all.resize(static_cast<std::size_t>(q));
    auto& m = all[static_cast<std::size_t>(q - 1)];
    const int n = static_cast<int>(per_material.size());
    m.num_mat_qc = n;
    m.num_condv.allocate({n});
    m.num_valv.allocate({n});
    m.treat_elc.allocate({n, 3}, "class");
    m.treat_hlc.allocate({n, 3}, "class");
    for (int i = 1; i <= n; ++i) {
        const material_bands& b = per_material[static_cast<std::size_t>(i - 1)];
        m.num_condv(i) = static_cast<int>(b.el.size());
        m.num_valv(i) = static_cast<int>(b.hl.size());
        for (int k = 1; k <= m.num_condv(i); ++k)
            m.treat_elc(i, k) = b.el[static_cast<std::size_t>(k - 1)];
        for (int k = 1; k <= m.num_valv(i); ++k)
            m.treat_hlc(i, k) = b.hl[static_cast<std::size_t>(k - 1)];
    }
}

} // namespace kp_test
