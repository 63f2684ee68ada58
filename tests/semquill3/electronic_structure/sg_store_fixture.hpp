// A small one-dimensional device with quantum clusters for the tests of the
// single-band store: the grid and the cluster maps come from the mesh and
// quantum-region set-up; the band data of the materials are given here
// (a Gamma band, or six X valleys), so that the masses are known exactly.
#pragma once

#include "../grid_and_geometry/grid_fixture.hpp"

#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states_sg.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "interface_to_input_parser/sg_equations.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "store_data/physical_data.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace sg_test {

namespace nbs = sq3::mod_new_band_struc;

// One bulk conduction band with n minima, all in strain-split band 1.
inline nbs::old_band_struc one_band(int minima, int spin = 2) {
    nbs::old_band_struc s;
    s.num_old_bands = 1;
    nbs::type_old_band b;
    b.num_minima = minima;
    for (int k = 1; k <= minima; ++k)
        b.minima.push_back({1, k});
    b.num_new_bands = 1;
    b.new_bands = {1};
    b.spin_degeneracy = spin;
    s.old_band.push_back(b);
    return s;
}

// The strain-split band structure of `materials` materials: one band of
// one minimum each.
inline void one_minimum_split_bands(int materials) {
    auto nb = std::make_unique<nbs::new_material_band_struc>();
    nb->material.resize(static_cast<std::size_t>(materials));
    for (auto& m : nb->material) {
        m.num_new_bands = 1;
        m.new_band.resize(1);
        m.new_band[0].num_minima = 1;
        m.new_band[0].minima = {{1, 1, 2}};
    }
    nbs::new_mat_band_struc = std::move(nb);
}

inline sq3::matrix3x3 diag(double a, double b, double c) {
    return {{{1 / a, 0, 0}, {0, 1 / b, 0}, {0, 0, 1 / c}}};
}

class SgStore : public ::testing::Test {
  protected:
    // Per material: its band structure and its isotropic Gamma mass at alloy
    // content 0; the mass grows by 0.02 per unit of content. X valleys when
    // `silicon` is set: minima 1, 2 along x, 3, 4 along y, 5, 6 along z.
    std::map<int, nbs::old_band_struc> bands;
    std::map<int, double> gamma_mass;
    std::map<int, double> content; // alloy content per material point (default 0)
    bool silicon = false;

    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_physical_constants::electron_charge = 1.602176634e-19;
        sq3::mod_input_scaling::e0 = 1.602176634e-19;
        sq3::flow_control::no_strain_l = true;
        auto& a = sq3::sg_equations::band_access();
        a.band_structure = [this](int m) -> const nbs::old_band_struc& { return bands.at(m); };
        a.num_vbands = [](int) { return 3; };
        a.vb_degeneracy = [](int, int b) { return b == 3 ? 2 : 4; };
        a.cb_imxyz = [this](int m, int, int s, double x) {
            if (silicon) {
                const double l = 0.92, t = 0.19;
                if (s <= 2) return diag(l, t, t);
                if (s <= 4) return diag(t, l, t);
                return diag(t, t, l);
            }
            const double mass = gamma_mass.at(m) + 0.02 * x;
            return diag(mass, mass, mass);
        };
        a.vb_imxyz = [](int, int b, double, int) {
            const double m = 0.1 * b;
            return diag(m, m, m);
        };
        a.cb_masses = [](int, int, double) { return std::array<double, 3>{0.1, 0.2, 0.3}; };
        a.alloy_content = [this](int p, int) { return content.count(p) ? content.at(p) : 0.0; };
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // Cells of the given widths (nm), materials and cluster membership; the
    // material records get the names.
    void device(const std::vector<double>& planes, const std::vector<int>& materials,
                const std::vector<int>& clusters, const std::vector<std::string>& names) {
        grid_test::mesh({{planes}, materials, clusters});
        const auto r = grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
        ASSERT_FALSE(r.did_stop) << r.out;
        auto& info = sq3::module_type_material_info::material_info;
        info.clear();
        for (std::size_t i = 0; i < names.size(); ++i) {
            sq3::type_material_info m;
            m.material_name = names[i];
            m.material_number = static_cast<int>(i + 1);
            info.push_back(m);
        }
    }

    // The single-band states of the models in qm_models, the band edges 1 eV
    // (conduction) and -0.2 eV (valence) at every unknown, phi 0.3 V there,
    // and sparse matrix 1 with its element list.
    static void flat_band_states(std::vector<double>& phi) {
        ASSERT_FALSE(grid_test::run_stopping([] {
                         sq3::allocate_quantum_states::allocate_quantum_states_sg();
                     }).did_stop);
        const int n = sq3::gitter::lengvecv;
        const double e = 1.602176634e-19;
        sq3::physical_data::e_cm.allocate({1, n}, 1.0 * e);
        sq3::physical_data::e_vm.allocate({3, n}, -0.2 * e);
        phi.assign(static_cast<std::size_t>(n), 0.3);
        sq3::sparse_matrix::allocatesparse(1, 1);
        sq3::linkedlist_matrixelements::allocatelinkedlist(1, 1);
    }

    // A single-band model of cluster 1 quantized along x.
    static sq3::type_qm_model model(int carrier, std::vector<int> band_list, int bcon = 1, int eigv = 3) {
        sq3::type_qm_model q;
        q.cluster_number = 1;
        q.carrier = carrier;
        q.model_type = 1;
        q.bands = std::move(band_list);
        q.num_bands = static_cast<int>(q.bands.size());
        q.dirs = {1, 0, 0};
        q.bcon = {bcon, bcon, bcon};
        q.eigv = eigv;
        q.emax = 0.5;
        return q;
    }
};

} // namespace sg_test
