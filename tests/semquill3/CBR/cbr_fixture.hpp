// Small CBR devices for the in-process tests of the CBR set-up: the grid and
// its quantum clusters from the mesh and quantum-region set-up, single-band
// electron models per cluster with their allocated states (the band data
// come from the single-band store fixture: one Gamma band of mass 0.067,
// edge 1 eV, phi 0.3 V, so every potential energy is 0.7 eV), and an input
// file holding only "$CBR-current", parsed with its shipped keyword block.
// Every test runs in a fresh working directory.
#pragma once

#include "../electronic_structure/sg_store_fixture.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/get_control_cbr.hpp"
#include "input_parser/get_spec_data.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/read_and_analyze_input.hpp"
#include "store_data/physical_data.hpp"

#include "cbr_scratch.hpp"
#include "sq3_reader_fixture.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace cbr_test {

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;

constexpr double e0 = 1.602176634e-19;

// A single-band electron model of a cluster: bcon per direction (0 Neumann,
// 1 Dirichlet), eigenvalues per band.
inline sq3::type_qm_model electrons(int cluster, std::array<int, 3> bcon, int eigenvalues, int dim) {
    sq3::type_qm_model q;
    q.cluster_number = cluster;
    q.carrier = 1;
    q.model_type = 1;
    q.bands = {1};
    q.num_bands = 1;
    q.dirs = {1, dim >= 2 ? 1 : 0, dim == 3 ? 1 : 0};
    q.bcon = bcon;
    q.eigv = eigenvalues;
    q.emax = 0.5;
    return q;
}

// A 2D channel along x: per column of cells (left to right) its cluster
// (0 for none), every column `rows` cells high, cells of 0.5 nm.
struct channel {
    std::vector<int> columns{2, 0, 1, 1, 1, 1, 0, 3};
    int rows = 3;
    std::vector<int> cells{}; // when given: the cluster of every cell, x fastest
};

class CbrDevice : public sg_test::SgStore {
  protected:
    scratch work;
    const std::filesystem::path& dir = work.dir;
    std::vector<double> phi;

    // Cells of the planes (nm, one list per axis), their clusters, the models;
    // then the quantum states, band edges and the potential.
    void build(const std::vector<std::vector<double>>& planes, const std::vector<int>& clusters,
               std::vector<sq3::type_qm_model> models) {
        grid_test::mesh({planes, {}, clusters});
        const auto maps =
            grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
        ASSERT_FALSE(maps.did_stop) << maps.out << maps.message;
        auto& info = sq3::module_type_material_info::material_info;
        info.clear();
        sq3::type_material_info m;
        m.material_name = "GaAs";
        m.material_number = 1;
        info.push_back(m);
        bands = {{1, sg_test::one_band(1)}};
        gamma_mass = {{1, 0.067}};
        sq3::mod_qm_models::qm_models = std::move(models);
        const auto states =
            grid_test::run_stopping([] { sq3::allocate_quantum_states::allocate_quantum_states_sg(); });
        ASSERT_FALSE(states.did_stop) << states.out << states.message;
        const int n = sq3::gitter::lengvecv;
        sq3::physical_data::e_cm.allocate({1, n}, 1.0 * e0);
        sq3::physical_data::e_vm.allocate({3, n}, -0.2 * e0);
        phi.assign(static_cast<std::size_t>(n), 0.3);
    }

    // A line of cells, all in cluster 1, with its electron model.
    void line(const std::vector<double>& planes, int eigenvalues) {
        build({planes}, std::vector<int>(planes.size() - 1, 1), {electrons(1, {0, 0, 0}, eigenvalues, 1)});
    }

    // The channel: the device cluster 1 with Dirichlet words and `device_states`,
    // the leads (clusters 2 and 3) Neumann along x and Dirichlet along y with
    // `lead_states`; `lead_bcon` replaces the leads' words.
    void channel_device(const channel& c, int device_states = 20, int lead_states = 4,
                        std::array<int, 3> lead_bcon = {0, 1, 1}) {
        std::vector<int> clusters = c.cells;
        if (clusters.empty())
            for (int y = 0; y < c.rows; ++y)
                clusters.insert(clusters.end(), c.columns.begin(), c.columns.end());
        int leads = 0;
        for (int col : c.columns)
            leads = std::max(leads, col);
        std::vector<sq3::type_qm_model> models{electrons(1, {1, 1, 1}, device_states, 2)};
        for (int l = 2; l <= leads; ++l)
            models.push_back(electrons(l, lead_bcon, lead_states, 2));
        build({grid_test::even_planes(static_cast<int>(c.columns.size()), 0.5),
               grid_test::even_planes(c.rows, 0.5)},
              clusters, std::move(models));
    }

    // Parses an input file holding "$CBR-current" with the body (nothing for
    // an empty body) and runs the reader.
    test_support::captured read(const std::string& body) {
        test_support::write_file(dir / "keywords.in",
                                 keyword_blocks("$default-input-file", "$default-input-file") +
                                     keyword_blocks("$warnings", "$warnings") +
                                     keyword_blocks("$CBR-current", "$CBR-current"));
        test_support::write_file(dir / "test.in",
                                 "$warnings warnings = .TRUE. $end_warnings\n" +
                                     (body.empty() ? "" : "$CBR-current\n" + body + "$end_CBR-current\n"));
        // A test may read several inputs: each is parsed as by a fresh run.
        sq3::parameters::reset();
        sq3::common_queues::reset();
        sq3::common_nodes::reset();
        parse_accepted("test.in");
        return test_support::run_captured([] { sq3::mod_get_control_cbr::get_control_cbr(); });
    }
};

// The body of the section for the channel (2D) and for a line (1D).
inline std::string channel_section() {
    return " destination-directory = CBR/\n calculate-CBR = yes\n main-qr-num = 1\n num-leads = 2\n"
           " lead-qr-numbers = 2 3\n propagation-direction = 1 1\n num-modes-per-lead = 4 4\n"
           " num-eigenvectors-used = 20\n E-min = 0.7d0\n E-max = 1.2d0\n num-energy-steps = 50\n";
}

inline std::string line_section() {
    return " destination-directory = CBR/\n calculate-CBR = yes\n main-qr-num = 1\n"
           " num-eigenvectors-used = 5\n E-min = 0.7d0\n E-max = 1.2d0\n num-energy-steps = 100\n";
}

} // namespace cbr_test
