// A one-dimensional quantum cluster with known single-band states for the
// tests of the state output: ten 1 nm cells over 0 .. 10 nm, material 1 in
// the first five and material 2 in the last five (an interface node at
// 5 nm), all in quantum cluster 1. One electron equation solves conduction
// band 1 (one strain-split band in both materials) with Dirichlet
// conditions; its states are those of the infinite well of 100 Angstrom on
// the eleven nodes, normalised per Angstrom as the store keeps them:
// psi_n(x) = sqrt(2 / 100) sin(n pi x / 10 nm), E_n = 0.0375 n^2 eV.
#pragma once

#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "output/control_output.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace sg_output_test {

namespace qm = sq3::quantum_models;
namespace qs = sq3::quantum_solutions;
namespace nbs = sq3::mod_new_band_struc;

inline constexpr int nodes = 11;
inline constexpr double well_angstrom = 100.0;
inline constexpr double edge_ev = 0.3;

inline double energy(int n) {
    return 0.0375 * n * n;
}
inline double psi(int n, int node) {
    return std::sqrt(2.0 / well_angstrom) * std::sin(n * std::numbers::pi * (node - 1) / (nodes - 1));
}

// A material whose conduction band b (1-based list) is made of the given
// strain-split bands.
inline nbs::old_band_struc bands_of(const std::vector<std::vector<int>>& split) {
    nbs::old_band_struc s;
    s.num_old_bands = static_cast<int>(split.size());
    for (const auto& list : split) {
        nbs::type_old_band b;
        b.num_minima = static_cast<int>(list.size());
        for (std::size_t k = 0; k < list.size(); ++k)
            b.minima.push_back({list[k], static_cast<int>(k + 1)});
        b.num_new_bands = static_cast<int>(list.size());
        b.new_bands = list;
        s.old_band.push_back(b);
    }
    return s;
}

// An equation that solves `solves[j]` in cluster-local material j + 1.
inline qm::data_sg equation(const std::vector<int>& solves, int num_deg = 1) {
    qm::data_sg e;
    e.bandnumv.allocate({static_cast<int>(solves.size())}, 0);
    for (std::size_t j = 0; j < solves.size(); ++j)
        e.bandnumv(static_cast<int>(j + 1)) = solves[j];
    e.num_deg = num_deg;
    e.boundary_codes = {std::vector<std::string>(static_cast<std::size_t>(num_deg), "dir")};
    e.scalev.allocate({num_deg}, 1.0);
    return e;
}

// The well states 1 .. num_ev of one degeneracy entry at numK K vectors
// (the same states at every K), real or complex with `stored_k` K slots.
inline qs::sg_solution well_states(int num_ev, int numK = 1, bool complex_psi = false, int stored_k = 1) {
    qs::sg_solution st;
    st.num_ev = num_ev;
    st.num_deg = 1;
    st.energy_max = edge_ev;
    st.eigenvaluesv.allocate({num_ev, 1, numK}, 0.0);
    for (int k = 1; k <= numK; ++k)
        for (int n = 1; n <= num_ev; ++n)
            st.eigenvaluesv(n, 1, k) = energy(n);
    if (complex_psi)
        st.psi_complexm.allocate({nodes, num_ev, 1, stored_k}, {0.0, 0.0});
    else
        st.psi_realm.allocate({nodes, num_ev, 1, numK}, 0.0);
    for (int k = 1; k <= (complex_psi ? stored_k : numK); ++k)
        for (int n = 1; n <= num_ev; ++n)
            for (int i = 1; i <= nodes; ++i)
                if (complex_psi)
                    st.psi_complexm(i, n, 1, k) = {psi(n, i), 0.0};
                else
                    st.psi_realm(i, n, 1, k) = psi(n, i);
    return st;
}

class SgStateOutputTest : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        grid_test::mesh(
            {{grid_test::even_planes(10, 1.0)}, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}, std::vector<int>(10, 1)});
        const auto r = grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
        ASSERT_FALSE(r.did_stop) << r.out;
        ASSERT_EQ(sq3::gitter::dim_qrv(1), nodes);
        ASSERT_EQ(sq3::gitter::map_qr_to_materialv(2, 1), 2);
        nbs::old_mat_band_struc = std::make_unique<nbs::old_material_band_struc>();
        nbs::old_mat_band_struc->material = {bands_of({{1}}), bands_of({{1}})};
        auto& rec = qm::def_quantum_modelsm.emplace_back();
        rec.num_mat_qc = 2;
        rec.treat_elc.allocate({2, 1}, "sg_1b");
        rec.treat_hlc.allocate({2, 3}, "sg_1b");
        rec.num_condv.allocate({2}, 1);
        rec.num_valv.allocate({2}, 3);
        rec.sg_chargeV[0].num_sg = 1;
        rec.sg_chargeV[0].sg = {equation({1, 1})};
        qs::sgchargev[0].qcv = {qs::sg_diff_energy{{well_states(4)}}};
        qs::sgchargev[1].qcv = {qs::sg_diff_energy{}};
        std::filesystem::create_directories("out");
    }

    static qm::quantum_reg_info& model() { return qm::def_quantum_modelsm.at(0); }
    static qs::sg_solution& states(int carrier = 1, int sg = 1) {
        return qs::sgchargev.at(static_cast<std::size_t>(carrier - 1))
            .qcv.at(0)
            .sgv.at(static_cast<std::size_t>(sg - 1));
    }
};

} // namespace sg_output_test
