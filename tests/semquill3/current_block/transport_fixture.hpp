// A small device for the mobility, recombination and density-cache tests:
// cells of 5 nm along each simulated axis, GaAs-like classical bands on every
// unknown (both quasi-Fermi levels as given), material 1 everywhere, every
// cell in current cluster 1 with transport model "simple-drift-model" and
// simple-drift model 1, at 300 K. model() gives the simple-drift model its
// mobility model and materials; the parameter values are those of the
// shipped database for the material (database_row) or given by name.
#pragma once

#include "densities/densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "input_parser/current_cluster/transport_parameter_tables.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "poisson_block/poisson_control.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include "../densities/density_fixture.hpp"
#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace transport_test {

namespace tt = sq3::transport_parameter_tables;
namespace td = sq3::mod_transport_models;

// Values by the plain (electron or hole) specifier names of a table.
using named_values = std::map<std::string, double>;

// One material of the simple-drift model: its name, its mobility row (the
// database row of `database` when that is set, with `mobility` on top), its
// recombination rows (a mechanism given is switched on, with the database
// row and the named values on top), and for an alloy the rows of its two
// end materials (its own rows then hold the bowing values).
struct material_entry {
    std::string name;
    std::string database; // a database material whose rows start the material's rows
    named_values mobility;
    std::optional<named_values> srh, auger, direct;
    std::array<int, 2> ends{0, 0};

    material_entry(std::string n, std::string db = "", named_values mu = {})
        : name(std::move(n)), database(std::move(db)), mobility(std::move(mu)) {}
};

class TransportDevice : public FieldFilesTest {
  protected:
    struct row_installer : density_test::ClassicalRow {
        using ClassicalRow::install;
        void TestBody() override {}
    } row;

    // cells per simulated axis; `materials` one material number per cell
    // (empty: all material 1, no interfaces); the bands' quasi-Fermi levels
    // e_fn and e_fp (eV); `copies` the addresses the material interfaces
    // add to the nodes' (one for two 1D materials).
    void device(const std::vector<int>& cells, double e_fn = 1.3225, double e_fp = 1.3225,
                const std::vector<int>& materials = {}, int copies = 1) {
        database_read = false; // the fresh run state below forgets the database
        int nodes = 1, points = 1;
        std::vector<std::vector<double>> planes;
        for (int c : cells) {
            planes.push_back(grid_test::even_planes(c, 5.0));
            nodes *= c + 1;
            points *= c;
        }
        const int addresses = materials.empty() ? nodes : nodes + copies;
        row.install(addresses, 1.4225, 0.0, e_fn); // starts from a fresh run state
        for (int a = 1; a <= addresses; ++a)
            sq3::fermi_level::fermi_pv(a) = e_fp * density_test::q;
        grid_test::mesh({planes, materials});
        ASSERT_EQ(sq3::gitter::lengvecv, addresses);
        sq3::mod_input_scaling::n3d0 = 1e24;
        sq3::poisson_control::classl = true;
        sq3::physical_data::temperaturev = 300.0;
        sq3::potentials::phiv = sq3::array1<double>({addresses}, 0.0);
        sq3::gitter::poissonclusterpointsv = sq3::array1<int>({addresses}, 0);
        sq3::doping::dopingv.allocate({addresses});
        // Region cluster m holds the cells of material m.
        std::vector<int> of_cell =
            materials.empty() ? std::vector<int>(static_cast<std::size_t>(points), 1) : materials;
        sq3::mod_belongs_to_cluster::belongs_to_cluster = of_cell;
        const int n_materials = *std::max_element(of_cell.begin(), of_cell.end());
        sq3::module_cluster_to_material::cluster_to_material.clear();
        sq3::module_type_material_info::material_info.assign(static_cast<std::size_t>(n_materials), {});
        for (int m = 1; m <= n_materials; ++m) {
            sq3::module_cluster_to_material::cluster_to_material.push_back(m);
            sq3::module_type_material_info::material_info[static_cast<std::size_t>(m - 1)].material_name =
                m == 1 ? "Si" : "Material" + std::to_string(m);
        }
        sq3::mod_belongs_to_current_cluster::belongs_to_current_cluster.assign(
            static_cast<std::size_t>(points), 1);
        sq3::mod_current_model::current_model = {{"simple-drift-model", 1}};
        model("mobility-model-constant", {{"Si", "Si"}});
    }

    // Material m's name in the device.
    static void name_material(int m, const std::string& name) {
        sq3::module_type_material_info::material_info.at(static_cast<std::size_t>(m - 1)).material_name =
            name;
    }

    // Material m takes the constant alloy content x.
    static void alloy_content(int m, double x) {
        auto& info = sq3::module_type_material_info::material_info.at(static_cast<std::size_t>(m - 1));
        auto& constants = sq3::mod_para_constant::para_constant;
        sq3::alloy_records::type_constant c;
        c.xalloy = x;
        constants.push_back(c);
        info.alloy_function_number = 7; // the constant profile
        info.alloy_function_instance = static_cast<int>(constants.size());
    }

    // The shipped database's values of a binary's table entry, by position;
    // a position the entry does not give is 0.
    std::vector<double> database_row(const tt::parameter_table& t, const std::string& material) {
        if (!database_read) {
            test_support::write_file("db_keys.in", test_support::shipped_data_file("db_keys.in"));
            test_support::write_file("database.in", test_support::shipped_data_file("database.in"));
            const auto parsed =
                test_support::run_captured([] { sq3::d_read_and_analyze_input("database.in", true); });
            EXPECT_FALSE(parsed.stopped()) << parsed.out;
            // Only what the tests write stays in the directory.
            std::filesystem::remove("db_keys.in");
            std::filesystem::remove("database.in");
            database_read = true;
        }
        std::vector<double> values(static_cast<std::size_t>(t.rows()), 0.0);
        for (sq3::block_entries::entries e(t.keyword, sq3::block_entries::source::database); e.next();) {
            std::string name;
            if (!e.get("material-name", name) || name != material) continue;
            for (int r = 1; r <= t.rows(); ++r)
                e.get(t.plain[static_cast<std::size_t>(r - 1)], values[static_cast<std::size_t>(r - 1)]);
            return values;
        }
        ADD_FAILURE() << material << " has no entry in " << t.keyword;
        return values;
    }

    // Simple-drift model 1 with `mobility_model` and the materials; the
    // recombination switches follow from the rows given.
    void model(const std::string& mobility_model, const std::vector<material_entry>& materials) {
        sq3::simple_drift_type r;
        r.mobility_modelc = mobility_model;
        r.minimum_densityv = {0.0, 0.0};
        r.num_materials = static_cast<int>(materials.size());
        const tt::mobility_family* f = tt::family_of(mobility_model);
        const tt::parameter_table& mt = tt::table(f ? f->parameters : tt::transport_table::constant);
        const tt::parameter_table& srh = tt::table(tt::transport_table::srh);
        const tt::parameter_table& auger = tt::table(tt::transport_table::auger);
        const tt::parameter_table& direct = tt::table(tt::transport_table::direct);
        r.num_mobility_parameters = mt.rows();
        r.num_srh_parameters = srh.rows();
        r.num_auger_parameters = auger.rows();
        r.num_direct_parameters = direct.rows();
        r.mobility_parametersm.allocate({r.num_materials, mt.rows()}, 0.0);
        r.srh_parametersm.allocate({r.num_materials, srh.rows()}, 0.0);
        r.auger_parametersm.allocate({r.num_materials, auger.rows()}, 0.0);
        r.direct_parametersm.allocate({r.num_materials, direct.rows()}, 0.0);
        for (int i = 1; i <= r.num_materials; ++i) {
            const material_entry& m = materials[static_cast<std::size_t>(i - 1)];
            r.material_namesv.push_back(m.name);
            r.is_alloyv.push_back(m.ends[0] != 0);
            r.end_binariesv.push_back(m.ends);
            fill(r.mobility_parametersm, i, mt, m.database, m.mobility);
            const std::optional<named_values>* kinds[] = {&m.srh, &m.auger, &m.direct};
            const tt::parameter_table* tables[] = {&srh, &auger, &direct};
            sq3::array2<double>* rows[] = {&r.srh_parametersm, &r.auger_parametersm, &r.direct_parametersm};
            bool* switches[] = {&r.srh_recombinationl, &r.auger_recombinationl, &r.direct_recombinationl};
            for (int k = 0; k < 3; ++k)
                if (*kinds[k]) {
                    fill(*rows[k], i, *tables[k], m.database, **kinds[k]);
                    *switches[k] = true;
                }
        }
        td::simple_drift = {r};
    }

    // Donors or acceptors of the given concentration (m^-3) at unknown adr (up to 64).
    std::array<double, 64> donor_concentrations{}, acceptor_concentrations{};
    void donors(int adr, double n) {
        auto& d = sq3::doping::dopingv(adr);
        donor_concentrations.at(static_cast<std::size_t>(adr - 1)) = n;
        d.num_donors = 1;
        d.donor_concv = std::span<double>(&donor_concentrations[static_cast<std::size_t>(adr - 1)], 1);
    }
    void acceptors(int adr, double n) {
        auto& d = sq3::doping::dopingv(adr);
        acceptor_concentrations.at(static_cast<std::size_t>(adr - 1)) = n;
        d.num_acceptors = 1;
        d.acceptor_concv = std::span<double>(&acceptor_concentrations[static_cast<std::size_t>(adr - 1)], 1);
    }

  private:
    bool database_read = false;

    // Row i of `values`: the database material's entry (empty: none), then
    // the named values; a name the table does not have fails the test.
    void fill(sq3::array2<double>& values, int i, const tt::parameter_table& t, const std::string& database,
              const named_values& named) {
        if (!database.empty()) {
            const auto row = database_row(t, database);
            for (int r = 1; r <= t.rows(); ++r)
                values(i, r) = row[static_cast<std::size_t>(r - 1)];
        }
        for (const auto& [name, v] : named) {
            const int r = tt::position(t, name);
            if (r == 0) {
                ADD_FAILURE() << name << " is no parameter of " << t.keyword;
                continue;
            }
            values(i, r) = v;
        }
    }
};

} // namespace transport_test
