#include "input_parser/material_models/override_entries.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/material_models/override_ranges.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace sq3::material_models::overrides {

using block_entries::entries;
using block_entries::source;

namespace {

bool same_name(std::string_view a, std::string_view b) {
    return input_parser::rtrim(a) == input_parser::rtrim(b);
}

// Walks `e` to its first entry whose key, as read(value) fetches it,
// equals `type`.
template <class Read> bool walk_to_first(entries& e, std::string_view type, Read read) {
    while (e.next()) {
        std::string v;
        if (read(v) && same_name(v, type)) return true;
    }
    return false;
}

// Notes a read in the state: an absent list leaves no values and line 0, an
// absent single value the line before.
void note(reader& r, const entries& e, std::string_view specifier, bool present, bool list) {
    working_state& s = r.state;
    s.keyword = e.keyword();
    s.specifier = std::string(specifier);
    s.from_database = false;
    if (present || !e.found())
        s.line = e.line();
    else if (list)
        s.line = 0;
}

template <class T> bool read_value(reader& r, entries& e, std::string_view specifier, T& value) {
    const bool present = e.get(specifier, value);
    note(r, e, specifier, present, false);
    return present;
}

// A list of the entry, kept in the state as the latest of its kind.
template <class T>
const std::vector<T>* read_list(reader& r, entries& e, std::string_view specifier, std::vector<T>& latest) {
    const std::vector<T>* v = nullptr;
    const bool present = e.get(specifier, v);
    note(r, e, specifier, present, true);
    latest = present ? *v : std::vector<T>{};
    return present ? v : nullptr;
}

const std::vector<double>* read_reals(reader& r, entries& e, std::string_view specifier) {
    return read_list(r, e, specifier, r.state.real_values);
}

const std::vector<int>* read_integers(reader& r, entries& e, std::string_view specifier) {
    return read_list(r, e, specifier, r.state.integer_values);
}

bool count_accepted(count_rule rule, std::size_t count, const expected_counts& expected) {
    const auto n = static_cast<long long>(count);
    switch (rule) {
    case count_rule::any:
        return true;
    case count_rule::exactly_5:
        return n == 5;
    case count_rule::exactly_6:
        return n == 6;
    case count_rule::kp6x6:
        return n == expected.number_of_6x6kp_parameters;
    case count_rule::kp8x8:
        return n == expected.number_of_8x8kp_parameters;
    case count_rule::uniax_vb:
        return n == expected.number_uniax_vb_def_pots;
    }
    return false;
}

// A list of the entry into a field: in place when the record holds the
// list, else created within the row's count rule.
template <class T, class Row>
void store_list(reader& r, std::vector<T>& field, const std::vector<T>& given, bool exists, const Row& row,
                side s) {
    if (exists) {
        if (given.size() != field.size()) r.error(row.held[s]);
        std::copy(given.begin(), given.end(), field.begin());
        return;
    }
    if (!count_accepted(row.rule, given.size(), r.state.expected)) r.error(row.none[s]);
    field = given;
}

// One list of minima per band, each with as many minima as the band's count.
void build_minima(std::vector<band_minima>& minima, const std::vector<int>& counts) {
    minima.assign(counts.size(), band_minima{});
    for (std::size_t j = 1; j <= counts.size(); ++j)
        at1(minima, j).valleys.assign(static_cast<std::size_t>(std::max(at1(counts, j), 0)), kinfo{});
}

// Twice each band's number of minima must be its degeneracy; a band
// without a degeneracy fails the check.
void check_degeneracies(reader& r, const std::vector<int>& counts, const std::vector<int>& degeneracies,
                        int number) {
    for (std::size_t j = 1; j <= counts.size(); ++j) {
        r.state.band = static_cast<int>(j);
        r.state.work_count = at1(counts, j);
        if (j > degeneracies.size() || 2 * at1(counts, j) != at1(degeneracies, j)) r.error(number);
    }
}

// Lays `values` over the minima, band after band and minimum after minimum
// of each band's count, `per` values a minimum.
template <class Put>
void lay_over_minima(std::vector<band_minima>& minima, const std::vector<int>& counts,
                     const std::vector<double>& values, std::size_t per, Put put) {
    std::size_t at = 0;
    for (std::size_t j = 1; j <= counts.size(); ++j)
        for (int m = 1; m <= at1(counts, j); ++m) {
            put(at1(at1(minima, j).valleys, m), &values[at]);
            at += per;
        }
}

struct minima_names {
    std::string_view counts, vectors, axes;
};
constexpr minima_names conduction_names = {"number-of-minima-of-cband", "conduction-band-minima",
                                           "principal-axes-cb-masses"};
constexpr minima_names valence_names = {"number-of-minima-of-vband", "valence-band-minima",
                                        "principal-axes-vb-masses"};

// The minima of one band kind: the numbers of minima per band, the lists of
// minima, their k-vectors and their principal axes.
void apply_minima(reader& r, entries& e, binary_record& record, bool valence, const minima_numbers& n,
                  bool nondefault, int missing, const binary_record* partner, int counts_differ) {
    working_state& s = r.state;
    const minima_names& names = valence ? valence_names : conduction_names;
    const int bands = valence ? record.valence_bands : record.conduction_bands;
    std::vector<int>& counts = valence ? record.number_of_minima_of_vband : record.number_of_minima_of_cband;
    std::vector<band_minima>& minima = valence ? record.valence_band_minima : record.conduction_band_minima;
    const std::vector<int>& degeneracies =
        valence ? record.valence_band_degeneracies : record.conduction_band_degeneracies;
    const bool exists = record.filled;

    // The numbers of minima per band: one for each band.
    bool rebuilt = false;
    const std::vector<int>* given = read_integers(r, e, names.counts);
    if (given) {
        s.work_count = bands;
        if (static_cast<long long>(given->size()) != bands) r.error(n.counts);
        rebuilt = exists && counts.size() != given->size();
        counts = *given;
    } else if (nondefault) {
        r.error(missing);
    }

    // A binary(1-x) record needs the minima of its binary(x) partner; a
    // position the partner's list lacks is a difference.
    if (partner) {
        const std::vector<int>& other = partner->number_of_minima_of_cband;
        for (std::size_t p = 1; p <= counts.size(); ++p)
            if (p > other.size() || at1(counts, p) != at1(other, p)) r.error(counts_differ);
    }

    // The lists of minima.
    if (!exists) {
        // A record without lists builds them from the counts, which an entry
        // without them cannot give.
        if (!given) {
            s.work_count = bands;
            r.error(n.counts);
        }
        build_minima(minima, counts);
        check_degeneracies(r, counts, degeneracies, n.created);
    } else if (given) {
        // Kept lists must hold every minimum the counts now give; lists of
        // fewer are rebuilt as for a changed number of bands.
        bool fits = !rebuilt && minima.size() == counts.size();
        for (std::size_t j = 1; fits && j <= counts.size(); ++j)
            fits = at1(minima, j).valleys.size() >= static_cast<std::size_t>(std::max(at1(counts, j), 0));
        rebuilt = !fits;
        if (rebuilt) build_minima(minima, counts);
        check_degeneracies(r, counts, degeneracies, rebuilt ? n.rebuilt : n.kept);
    }
    const int total = total_minima(counts);

    // The k-vectors, three per minimum.
    if (const std::vector<double>* k = read_reals(r, e, names.vectors)) {
        s.work_count = 3 * total;
        if (static_cast<long long>(k->size()) != 3LL * total) r.error(n.vectors);
        if (!given && n.without_counts != 0) r.error(n.without_counts);
        lay_over_minima(minima, counts, *k, 3,
                        [](kinfo& valley, const double* v) { std::copy(v, v + 3, valley.k_vector.begin()); });
    } else if (nondefault) {
        r.error(missing);
    } else if (rebuilt) {
        r.error(n.vectors_missing);
    }

    // The principal axes of the mass tensors, nine values per minimum: axis
    // 1 (row 1), axis 2, axis 3.
    if (const std::vector<double>* axes = read_reals(r, e, names.axes)) {
        s.work_count = 9 * total;
        if (static_cast<long long>(axes->size()) != 9LL * total) r.error(n.axes);
        if (!given && n.without_counts != 0) r.error(n.without_counts);
        lay_over_minima(minima, counts, *axes, 9, [](kinfo& valley, const double* v) {
            for (auto& axis : valley.principal_axes) {
                std::copy(v, v + 3, axis.begin());
                v += 3;
            }
        });
    } else if (nondefault) {
        r.error(missing);
    } else if (rebuilt) {
        s.work_count = 9 * total;
        r.error(n.axes_missing);
    }
}

// One row of the entry into the record; whether the entry gives it.
template <class Record> bool apply_row(reader& r, entries& e, Record& record, const row<Record>& w, side s) {
    constexpr bool wurtzite =
        std::is_same_v<Record, type_binary_wz_dflt> || std::is_same_v<Record, type_ternary_wz_dflt>;
    if (w.integer) return read_value(r, e, w.specifier, record.*w.integer);
    if (w.real) {
        double value = 0.0;
        if (!read_value(r, e, w.specifier, value)) return false;
        check_range(e, w.specifier, {value}, wurtzite);
        record.*w.real = value;
        return true;
    }
    if (w.reals) {
        // The count first, then the values.
        const std::vector<double>* v = read_reals(r, e, w.specifier);
        if (v) store_list(r, record.*w.reals, *v, record.filled, w, s);
        if (v) check_range(e, w.specifier, *v, wurtzite);
        return v != nullptr;
    }
    const std::vector<int>* v = read_integers(r, e, w.specifier);
    if (v) store_list(r, record.*w.integers, *v, record.filled, w, s);
    return v != nullptr;
}

} // namespace

// Numbers of the minima: counts per band; degeneracy with the lists created,
// rebuilt, kept; k-vectors and their absence after a rebuild; principal axes
// and their absence after a rebuild; vectors or axes without the counts.
const std::array<entry_numbers, 3> binary_entry_numbers = {{
    {.conduction = {10, 11, 12, 13, 14, 15, 16, 17, 33}, .valence = {18, 19, 20, 21, 22, 23, 24, 25, 34}},
    {.conduction = {22, 23, 24, 25, 26, 27, 28, 29, 0}, .valence = {30, 31, 32, 33, 34, 35, 36, 37, 0}},
    {.conduction = {38, 39, 40, 41, 42, 43, 44, 45, 0},
     .valence = {46, 47, 48, 49, 50, 51, 52, 53, 0},
     .bands_differ = 70,
     .counts_differ = 71},
}};

int total_minima(const std::vector<int>& counts) {
    int total = 0;
    for (int c : counts)
        total += std::max(c, 0);
    return total;
}

bool find_first(entries& e, std::string_view key, std::string_view type) {
    return walk_to_first(e, type, [&](std::string& v) { return e.get(key, v); });
}

bool find_first(reader& r, entries& e, std::string_view key, std::string_view type) {
    return walk_to_first(e, type, [&](std::string& v) { return read_value(r, e, key, v); });
}

bool database_knows(std::string_view keyword, std::string_view key, std::string_view type) {
    entries e(keyword, source::database);
    return find_first(e, key, type);
}

bool applies_to(entries& e, int material_number) {
    const std::vector<int>* numbers = nullptr;
    if (!e.get("apply-to-material-numbers", numbers) || !numbers) return true;
    return std::find(numbers->begin(), numbers->end(), material_number) != numbers->end();
}

bool applies_to(reader& r, entries& e, int material_number) {
    read_integers(r, e, "apply-to-material-numbers");
    return applies_to(e, material_number);
}

bool read_text(reader& r, entries& e, std::string_view specifier, std::string& value) {
    std::string v;
    if (!read_value(r, e, specifier, v)) return false;
    value = v;
    return true;
}

template <class Record>
void apply_rows(reader& r, entries& e, Record& record, std::span<const row<Record>> rows, side s,
                bool nondefault, int missing) {
    for (const row<Record>& w : rows)
        if (!apply_row(r, e, record, w, s) && nondefault) r.error(missing);
}

template <class Binary>
void apply_binary_entry(reader& r, entries& e, Binary& record, std::span<const row<Binary>> rows,
                        std::span<const row<Binary>> trailing, side s, const entry_numbers& numbers,
                        bool nondefault, const binary_record* partner) {
    constexpr int Binary::*conduction_bands = &binary_record::conduction_bands;
    for (const row<Binary>& w : rows) {
        const bool present = apply_row(r, e, record, w, s);
        if (!present && nondefault) r.error(numbers.missing);
        // A binary(1-x) record keeps the conduction bands of its binary(x).
        if (present && partner && w.integer == conduction_bands &&
            record.conduction_bands != partner->conduction_bands)
            r.error(numbers.bands_differ);
    }
    apply_minima(r, e, record, false, numbers.conduction, nondefault, numbers.missing, partner,
                 numbers.counts_differ);
    apply_minima(r, e, record, true, numbers.valence, nondefault, numbers.missing, nullptr, 0);
    apply_rows(r, e, record, trailing, s, nondefault, numbers.missing);
    record.filled = true;
}

template void apply_rows(reader&, entries&, type_ternary_zb_dflt&, std::span<const row<type_ternary_zb_dflt>>,
                         side, bool, int);
template void apply_rows(reader&, entries&, type_ternary_wz_dflt&, std::span<const row<type_ternary_wz_dflt>>,
                         side, bool, int);
template void apply_binary_entry(reader&, entries&, type_binary_zb_dflt&,
                                 std::span<const row<type_binary_zb_dflt>>,
                                 std::span<const row<type_binary_zb_dflt>>, side, const entry_numbers&, bool,
                                 const binary_record*);
template void apply_binary_entry(reader&, entries&, type_binary_wz_dflt&,
                                 std::span<const row<type_binary_wz_dflt>>,
                                 std::span<const row<type_binary_wz_dflt>>, side, const entry_numbers&, bool,
                                 const binary_record*);

} // namespace sq3::material_models::overrides
