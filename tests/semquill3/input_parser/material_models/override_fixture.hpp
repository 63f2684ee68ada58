// What the tests of the zincblende and the wurtzite override readers share:
// a fixture that parses the shipped database (or a changed copy) and an
// input, gives the run its materials and fills their records, runs both
// readers of a crystal, and lays out the report lines the tests expect.
#pragma once

#include "sq3_reader_fixture.hpp"

#include "input_parser/block_entries.hpp"
#include "input_parser/material_models/allocate_material_models.hpp"
#include "input_parser/material_models/default_material_models.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/material_models/read_wz_binary_models.hpp"
#include "input_parser/material_models/read_wz_ternary_models.hpp"
#include "input_parser/material_models/read_zb_binary_models.hpp"
#include "input_parser/material_models/read_zb_ternary_models.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace override_tests {

namespace mm = sq3::material_models;
namespace info = sq3::module_type_material_info;

// An integer item of a free-format line: one blank, then 11 columns.
inline std::string I(int n) {
    char b[32];
    std::snprintf(b, sizeof b, " %11d", n);
    return b;
}

inline std::string pad(std::string s, std::size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

// A report line: one blank, then the text (padded to `width`).
inline std::string L(const std::string& text, std::size_t width = 0) {
    return " " + pad(text, width);
}

struct material {
    int kind;
    std::string type;
};

// Every value of a binary record but its names, as text.
template <class T> void put(std::ostringstream& o, const char* name, const std::vector<T>& v) {
    o << name << ':';
    for (const T& x : v)
        o << ' ' << x;
    o << '\n';
}
template <class Binary> std::string dump(const Binary& b) {
    std::ostringstream o;
    o << std::setprecision(17) << "bands " << b.conduction_bands << ' ' << b.valence_bands << '\n';
    put(o, "cbm", b.conduction_band_masses);
    put(o, "cbn", b.conduction_band_nonparabolicities);
    put(o, "cbe", b.conduction_band_energies);
    put(o, "cbd", b.conduction_band_degeneracies);
    put(o, "vbm", b.valence_band_masses);
    put(o, "vbn", b.valence_band_nonparabolicities);
    put(o, "vbe", b.valence_band_energies);
    put(o, "vbd", b.valence_band_degeneracies);
    put(o, "varshni", b.varshni_parameters);
    put(o, "eps", b.static_dielectric_constants);
    o << "singles " << b.optical_dielectric_constant << ' ' << b.lo_phonon_energy_value << ' '
      << b.band_shift_value << ' ' << b.absolute_deformation_potential_vb << '\n';
    put(o, "a", b.lattice_constants);
    put(o, "da", b.lattice_constants_temp_coeff);
    put(o, "ac", b.absolute_deformation_potentials_cbs);
    put(o, "uvb", b.uniax_vb_deformation_potentials);
    put(o, "ucb", b.uniax_cb_deformation_potentials);
    put(o, "piezo", b.piezo_electric_constants);
    put(o, "c", b.elastic_constants_values);
    if constexpr (std::is_same_v<Binary, sq3::type_binary_zb_dflt>)
        put(o, "lutt", b.luttinger_parameters);
    else
        put(o, "pyro", b.pyro_polarization);
    put(o, "kp6", b.kp6x6_parameters);
    put(o, "kp8", b.kp8x8_parameters);
    put(o, "ncb", b.number_of_minima_of_cband);
    put(o, "nvb", b.number_of_minima_of_vband);
    for (const auto* side : {&b.conduction_band_minima, &b.valence_band_minima})
        for (const auto& band : *side) {
            o << "band";
            for (const auto& v : band.valleys) {
                for (double k : v.k_vector)
                    o << ' ' << k;
                for (const auto& axis : v.principal_axes)
                    for (double c : axis)
                        o << ' ' << c;
                o << ';';
            }
            o << '\n';
        }
    return o.str();
}

template <class Ternary> std::string dump_bowing(const Ternary& t) {
    std::ostringstream o;
    o << std::setprecision(17);
    put(o, "m", t.bow_cb_masses);
    put(o, "e", t.bow_cb_energies);
    put(o, "vm", t.bow_vb_masses);
    put(o, "eps", t.bow_st_dielc);
    if constexpr (std::is_same_v<Ternary, sq3::type_ternary_zb_dflt>)
        put(o, "lutt", t.bow_luttinger_params);
    else
        put(o, "pyro", t.bow_pyro_polarization);
    put(o, "kp6", t.bow_kp_6x6_params);
    put(o, "kp8", t.bow_kp_8x8_params);
    put(o, "c", t.bow_elastic_constants);
    o << t.bow_op_dielc << ' ' << t.bow_lo_phonon_energy << ' ' << t.band_shift_value << ' '
      << t.bow_band_shift << ' ' << t.bow_abs_defpot_vb << '\n';
    return o.str();
}

// The two crystals as the tests see them: blocks, material kinds, records,
// readers and the frames of their reports.
template <class Binary> struct crystal;
template <> struct crystal<sq3::type_binary_zb_dflt> {
    using ternary = sq3::type_ternary_zb_dflt;
    static constexpr const char* binary_keyword = "$binary-zb-default";
    static constexpr const char* ternary_keyword = "$ternary-zb-default";
    static constexpr const char* expectations_keyword = "$zb-default-expectations";
    static constexpr const char* binary_routine = "read_zb_binary_models";
    static constexpr const char* ternary_routine = "read_zb_ternary_models";
    static constexpr int binary_kind = 1, ternary_kind = 2;
    static constexpr const char* binary_frame =
        "!------ ERROR in subroutine read_zb_binary_models(...) -------------!";
    static constexpr const char* ternary_frame =
        "!------ ERROR in Subroutine read_zb_ternary_models(...) ------------------!";
    static auto& binaries() { return mm::binary_zb_dflt; }
    static auto& ternaries() { return mm::ternary_zb_dflt; }
    static void read_binaries() { mm::read_zb_binary_models(); }
    static void read_ternaries() { mm::read_zb_ternary_models(); }
};
template <> struct crystal<sq3::type_binary_wz_dflt> {
    using ternary = sq3::type_ternary_wz_dflt;
    static constexpr const char* binary_keyword = "$binary-wz-default";
    static constexpr const char* ternary_keyword = "$ternary-wz-default";
    static constexpr const char* expectations_keyword = "$wz-default-expectations";
    static constexpr const char* binary_routine = "read_wz_binary_models";
    static constexpr const char* ternary_routine = "read_wz_ternary_models";
    static constexpr int binary_kind = 3, ternary_kind = 4;
    static constexpr const char* binary_frame =
        "!------ ERROR in Subroutine read_wz_binary_models(...) -------------!";
    static constexpr const char* ternary_frame =
        "!------ ERROR in Subroutine read_wz_ternary_models(...) ------------------!";
    static auto& binaries() { return mm::binary_wz_dflt; }
    static auto& ternaries() { return mm::ternary_wz_dflt; }
    static void read_binaries() { mm::read_wz_binary_models(); }
    static void read_ternaries() { mm::read_wz_ternary_models(); }
};

template <class Binary> class override_fixture : public sq3_reader_fixture {
  protected:
    using C = crystal<Binary>;
    std::string db = shipped_data_file("database.in");

    // The entry of the shipped database that starts with `first` (its lines
    // up to the next empty line), as input lines.
    std::string database_entry(const std::string& first) const {
        const auto at = db.find(first);
        EXPECT_NE(at, std::string::npos) << first;
        return db.substr(at, db.find("\n\n", at) + 1 - at);
    }

    // Replaces `from` by `to` in the database entry that starts with `entry`.
    void change_database(const std::string& entry, const std::string& from, const std::string& to) {
        const auto at = db.find(entry);
        ASSERT_NE(at, std::string::npos) << entry;
        const auto p = db.find(from, at);
        ASSERT_NE(p, std::string::npos) << from;
        db.replace(p, from.size(), to);
    }

    // Removes a block of the database, its closing line included.
    void remove_database_block(const std::string& keyword) {
        const auto begin = db.find(keyword + "\n");
        const std::string closing = "$end_" + keyword.substr(1) + "\n";
        const auto end = db.find(closing);
        ASSERT_NE(begin, std::string::npos) << keyword;
        ASSERT_NE(end, std::string::npos) << closing;
        db.erase(begin, end + closing.size() - begin);
    }

    // The database line of `specifier` in the entry that starts with `entry`.
    int database_line(const std::string& entry, const std::string& specifier) const {
        const auto p = db.find(specifier + " =", db.find(entry));
        return 1 + static_cast<int>(std::count(db.begin(), db.begin() + static_cast<long>(p), '\n'));
    }

    void read_db() {
        write("db_keys.in", shipped_data_file("db_keys.in"));
        write("test.db", db);
        const auto parsed =
            test_support::run_captured([] { sq3::d_read_and_analyze_input("test.db", true); });
        ASSERT_FALSE(parsed.stopped()) << parsed.out;
    }

    // Parses the database and `input`, gives the run the materials (numbered
    // from 1, named after their types) and fills their records.
    void prepare(const std::string& input, const std::vector<material>& list) {
        write("keywords.in", keyword_blocks(C::binary_keyword, C::ternary_keyword));
        read_db();
        parse(input);
        info::material_info.clear();
        for (const material& m : list) {
            sq3::type_material_info r;
            r.material_number = static_cast<int>(info::material_info.size()) + 1;
            r.material_name = m.type;
            r.material_type = m.type;
            r.material_model_number = m.kind;
            info::material_info.push_back(r);
        }
        const auto filled = test_support::run_captured([] { sq3::alloc_mat_models(); });
        ASSERT_FALSE(filled.stopped()) << filled.out;
    }

    // Both readers in turn, after prepare().
    static test_support::captured overrides() {
        return test_support::run_captured([] {
            C::read_binaries();
            C::read_ternaries();
        });
    }

    test_support::captured apply(const std::string& input, const std::vector<material>& list) {
        prepare(input, list);
        return overrides();
    }

    // The database record of a binary type, as the database fill gives it.
    Binary database_record(const std::string& type) {
        const auto saved = info::material_info;
        const auto saved_binaries = C::binaries();
        const auto saved_ternaries = C::ternaries();
        const auto saved_numbers = mm::material_to_nth_model;
        read_db();
        sq3::type_material_info m;
        m.material_number = 1;
        m.material_type = type;
        m.material_model_number = C::binary_kind;
        info::material_info = {m};
        EXPECT_FALSE(test_support::run_captured([] { sq3::alloc_mat_models(); }).stopped());
        Binary r = C::binaries().at(0);
        info::material_info = saved;
        C::binaries() = saved_binaries;
        C::ternaries() = saved_ternaries;
        mm::material_to_nth_model = saved_numbers;
        return r;
    }

    // The report: the lines from its frame on.
    static std::vector<std::string> report(const test_support::captured& r) {
        auto all = lines(r.out);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].rfind(" !---", 0) == 0) return {all.begin() + static_cast<long>(i), all.end()};
        return {};
    }

    // The frame of the binary reader's report `number`, then `body`.
    static std::vector<std::string> binary_report(int number, const std::vector<std::string>& body) {
        const std::string rule = " !" + std::string(67, '-') + "!";
        std::vector<std::string> r = {
            rule, L(C::binary_frame), rule,
            " !------ ERROR NUMBER ierr = " + I(number) + "  --------------------------!", rule};
        r.insert(r.end(), body.begin(), body.end());
        return r;
    }
    static std::vector<std::string> ternary_report(const std::vector<std::string>& body) {
        const std::string rule = " !" + std::string(73, '-') + "!";
        std::vector<std::string> r = {rule, L(C::ternary_frame), rule};
        r.insert(r.end(), body.begin(), body.end());
        return r;
    }

    // The run stopped with status 1 after the report `want` (or, unless
    // `whole`, a report that begins with it).
    static void expect_report(const test_support::captured& r, const std::vector<std::string>& want,
                              bool whole = true) {
        ASSERT_TRUE(r.stopped()) << r.out;
        EXPECT_EQ(r.status, 1);
        auto got = report(r);
        if (!whole) got.resize(std::min(got.size(), want.size()));
        EXPECT_EQ(got, want) << r.out;
    }

    // The database entry of `binary` with each `from` of `changes` replaced
    // by its `to`, and the input's alloy `alloy` naming it as its `end`
    // ("binary(x)" or "binary(1-x)"): the database fill of that end binary
    // stops with a report that begins with `body`, in which "line" stands
    // for the database line of `specifier`.
    void expect_database_fill_report(const std::string& binary,
                                     const std::vector<std::pair<std::string, std::string>>& changes,
                                     const std::string& alloy, const std::string& end,
                                     std::vector<std::string> body, const std::string& specifier) {
        db = shipped_data_file("database.in");
        reset_state();
        const std::string entry = " binary-type = " + binary + "\n";
        for (const auto& [from, to] : changes)
            change_database(entry, from, to);
        for (auto& l : body)
            if (l == "line")
                l = L("Data were taken from database at line no. ") + I(database_line(entry, specifier));
        expect_report(
            apply(ternary_entry(alloy, " " + end + " = " + binary + "\n"), {{C::ternary_kind, alloy}}),
            ternary_report(body), false);
    }

    // A database without its expectations block: each reader stops with the
    // message of a missing database value, before it reads any entry of
    // `input`.
    void expect_expectations_required(const std::string& input) {
        remove_database_block(C::expectations_keyword);
        write("keywords.in", keyword_blocks(C::binary_keyword, C::ternary_keyword));
        read_db();
        parse(input);
        for (const auto& [name, reader] : {std::pair{C::binary_routine, &C::read_binaries},
                                           std::pair{C::ternary_routine, &C::read_ternaries}}) {
            SCOPED_TRACE(name);
            const auto r = test_support::run_captured(reader);
            ASSERT_TRUE(r.stopped()) << r.out;
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(has_line(r.out, std::string(" ERROR detected in SUBROUTINE ") + name + "!")) << r.out;
            EXPECT_TRUE(has_line(r.out, " Could not find a required value in the database entry.")) << r.out;
            EXPECT_TRUE(has_line(r.out, std::string(" Keyword    : ") + C::expectations_keyword)) << r.out;
        }
    }

    // The binary and the ternary entry of a type.
    static std::string binary_entry(const std::string& type, const std::string& body) {
        return std::string(C::binary_keyword) + "\n binary-type = " + type + "\n" + body + "$end_" +
               (C::binary_keyword + 1) + "\n";
    }
    static std::string ternary_entry(const std::string& type, const std::string& body) {
        return std::string(C::ternary_keyword) + "\n ternary-type = " + type + "\n" + body + "$end_" +
               (C::ternary_keyword + 1) + "\n";
    }
};

} // namespace override_tests
