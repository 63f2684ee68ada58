// Materials for the tests of the band-structure accessors: small records made
// in the test (one material per record), or the shipped database's entries
// read and allocated as a run does.
#pragma once

#include "sq3_reader_fixture.hpp"

#include "input_parser/material_models/allocate_material_models.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include <string>
#include <utility>
#include <vector>

// Every material of the shipped database with its kind (1 zincblende binary,
// 2 zincblende ternary, 3 wurtzite binary, 4 wurtzite ternary).
inline const std::vector<std::pair<int, std::string>>& database_materials() {
    // The list is built at the first call and lives to the end of the program, so the returned
    // reference stays valid for callers that keep it.
    static const std::vector<std::pair<int, std::string>> all = {{1, "GaAs"},
                                                                 {1, "AlAs"},
                                                                 {1, "InAs"},
                                                                 {1, "GaP"},
                                                                 {1, "AlP"},
                                                                 {1, "InP"},
                                                                 {1, "GaSb"},
                                                                 {1, "AlSb"},
                                                                 {1, "InSb"},
                                                                 {1, "Si"},
                                                                 {1, "Ge"},
                                                                 {2, "Al(x)Ga(1-x)As"},
                                                                 {2, "In(x)Ga(1-x)As"},
                                                                 {2, "Al(x)In(1-x)As"},
                                                                 {2, "Ga(x)In(1-x)P"},
                                                                 {2, "GaAs(1-x)P(x)"},
                                                                 {2, "Si(1-x)Ge(x)"},
                                                                 {3, "GaN"},
                                                                 {3, "AlN"},
                                                                 {3, "InN"},
                                                                 {4, "Al(x)Ga(1-x)N"},
                                                                 {4, "In(x)Ga(1-x)N"},
                                                                 {4, "Al(x)In(1-x)N"}};
    return all;
}

// Tests build on two run-wide stores: material_info, with one entry per material, and the record
// lists of the material models. An entry finds its record through the model kind and nth_model, a
// position that counts from 1. A test either adds records one at a time or loads a list from the
// database; loading clears the entries added before it.
class BandFixture : public sq3_reader_fixture {
  protected:
    // Adds material "name" of `kind` with its own record; returns its number.
    template <class R> int add(int kind, R record, const std::string& name = "") {
        namespace mm = sq3::material_models;
        auto& info = sq3::module_type_material_info::material_info;
        sq3::type_material_info m;
        // Numbers count from 1 and follow the order of adding, so material n is element n - 1 of
        // material_info. The number has to be taken before the entry is appended.
        m.material_number = static_cast<int>(info.size()) + 1;
        m.material_name = name.empty() ? "material" + std::to_string(m.material_number) : name;
        m.material_model_number = kind;
        // Ones on the diagonal let the crystal axes coincide with the simulation axes. The other
        // elements keep the values the type gives them.
        for (int i = 0; i < 3; ++i)
            m.transform_cxyz_to_xyz[i][i] = 1;
        // The type of the record picks the list it goes to, while `kind` is merely stored, so the
        // caller must pass the two in agreement: 1 for a zincblende binary, 2 for a zincblende
        // ternary, 3 and 4 for the wurtzite pair. The position is read after the record has been
        // appended, which makes the first record number 1.
        if constexpr (std::is_same_v<R, sq3::type_binary_zb_dflt>) {
            mm::binary_zb_dflt.push_back(std::move(record));
            m.nth_model = static_cast<int>(mm::binary_zb_dflt.size());
        } else if constexpr (std::is_same_v<R, sq3::type_binary_wz_dflt>) {
            mm::binary_wz_dflt.push_back(std::move(record));
            m.nth_model = static_cast<int>(mm::binary_wz_dflt.size());
        } else if constexpr (std::is_same_v<R, sq3::type_ternary_zb_dflt>) {
            mm::ternary_zb_dflt.push_back(std::move(record));
            m.nth_model = static_cast<int>(mm::ternary_zb_dflt.size());
        } else {
            mm::ternary_wz_dflt.push_back(std::move(record));
            m.nth_model = static_cast<int>(mm::ternary_wz_dflt.size());
        }
        info.push_back(m);
        return m.material_number;
    }

    // A material whose model kind has no records (kind 0 or 5).
    int add_unknown(int kind) {
        // The entry looks complete, with a number, a name and a position, but no record is
        // appended for it. An accessor therefore has to refuse it by its kind before it looks up a
        // record.
        auto& info = sq3::module_type_material_info::material_info;
        sq3::type_material_info m;
        m.material_number = static_cast<int>(info.size()) + 1;
        m.material_name = "odd";
        m.material_model_number = kind;
        m.nth_model = 1;
        info.push_back(m);
        return m.material_number;
    }

    // Reads the shipped database and allocates the records of `list` (model
    // kind, database type name); material n is element n - 1 of the list.
    void load_database(const std::vector<std::pair<int, std::string>>& list) {
        // The key file and the database are both written before the parse, which is given the
        // database under the name test.db.
        write("db_keys.in", shipped_data_file("db_keys.in"));
        write("test.db", shipped_data_file("database.in"));
        // Under capture, a stop of the reader becomes a test failure that shows the printed text.
        // The ASSERT macros need a function that returns void, and they leave this function, not
        // the test that called it.
        const auto parsed =
            test_support::run_captured([] { sq3::d_read_and_analyze_input("test.db", true); });
        ASSERT_FALSE(parsed.stopped()) << parsed.out;
        auto& info = sq3::module_type_material_info::material_info;
        // Numbering starts again at 1, so that the numbers match the places in `list`; numbers
        // returned earlier by add no longer hold.
        info.clear();
        for (const auto& [kind, type] : list) {
            sq3::type_material_info m;
            m.material_number = static_cast<int>(info.size()) + 1;
            m.material_name = type;
            // The type name is what ties the entry to the database, so it is set here in addition
            // to the display name; records made by add do not need it.
            m.material_type = type;
            m.material_model_number = kind;
            for (int i = 0; i < 3; ++i)
                m.transform_cxyz_to_xyz[i][i] = 1;
            info.push_back(m);
        }
        // Allocation comes after the loop because it works on material_info, which must hold the
        // full list by then.
        const auto r = test_support::run_captured([] { sq3::alloc_mat_models(); });
        ASSERT_FALSE(r.stopped()) << r.out;
    }
};

// A zincblende binary with three conduction and three valence bands.
inline sq3::type_binary_zb_dflt zb_binary(double e_c = 1.0, double shift = 0.0) {
    sq3::type_binary_zb_dflt r;
    // std::to_string writes six decimals, so an energy of 2.0 gives B2.000000. Tests that expect
    // this name in a message depend on that form.
    r.binary_type = "B" + std::to_string(e_c);
    r.conduction_bands = 3;
    r.conduction_band_energies = {e_c, e_c + 0.5, e_c + 1.0};
    // Nine values are three for each of the three bands: 0.1, 0.1, 0.1 for the first, 0.2, 0.3,
    // 0.3 for the second, 0.4, 0.5, 0.5 for the third. A test that changes the number of bands
    // changes these shares too.
    r.conduction_band_masses = {0.1, 0.1, 0.1, 0.2, 0.3, 0.3, 0.4, 0.5, 0.5};
    r.conduction_band_nonparabolicities = {0.6, 0.0, 0.0};
    r.conduction_band_degeneracies = {2, 8, 6};
    r.valence_bands = 3;
    r.valence_band_energies = {-0.1, -0.1, -0.2};
    r.valence_band_masses = {0.5, 0.1, 0.2};
    r.valence_band_nonparabolicities = {0, 0, 0};
    r.valence_band_degeneracies = {2, 2, 2};
    // Three alphas in eV/K, then three betas in K; band 1 pairs the first with the fourth value,
    // 5e-4 and 200.
    r.varshni_parameters = {5e-4, 4e-4, 3e-4, 200, 100, 50};
    r.band_shift_value = shift;
    r.static_dielectric_constants = {12, 12, 12};
    r.optical_dielectric_constant = 10;
    r.lo_phonon_energy_value = 0.036;
    r.lattice_constants = {0.56, 0.56, 0.56};
    r.lattice_constants_temp_coeff = {1e-5, 1e-5, 1e-5};
    r.luttinger_parameters = {7, 2, 3, 1.2, 0.01};
    r.kp6x6_parameters = {-16, -4, -18, 0.34};
    r.kp8x8_parameters = {2.7, -4, 1.4, 0, 28.8, -2.9};
    return r;
}

// `a` is the binary weighted with x and `b` the one weighted with 1 - x; swapping them mirrors the
// results about x = 0.5. A bowing b enters as -x (1 - x) b, so at x = 0.5 a quarter of it is taken
// off. Both records come by value, so the caller can go on changing its own.
inline sq3::type_ternary_zb_dflt zb_ternary(sq3::type_binary_zb_dflt a, sq3::type_binary_zb_dflt b) {
    sq3::type_ternary_zb_dflt t;
    t.binary_x = std::move(a);
    t.binary_1mx = std::move(b);
    t.bow_cb_energies = {0.4, 0, 0};
    t.bow_vb_energies = {0.2, 0, 0};
    // The bowing lists are as long as the mass lists of zb_binary, nine and three, so that they
    // match element by element.
    t.bow_cb_masses = std::vector<double>(9, 0.04);
    t.bow_vb_masses = std::vector<double>(3, 0.0);
    t.bow_cb_nonpar = {0.4, 0, 0};
    t.bow_vb_nonpar = {0, 0, 0};
    t.bow_st_dielc = {0, 0, 0};
    t.bow_lattice_co = {0.04, 0.04, 0.04};
    t.bow_luttinger_params = {0, 0, 0, 0, 0};
    t.bow_kp_6x6_params = {0, 0, 0, 0};
    t.bow_kp_8x8_params = {0, 0, 0, 0, 0, 0};
    return t;
}
