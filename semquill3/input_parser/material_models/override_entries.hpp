// The input's overrides of the material parameter records: finding the first
// entry of a type, testing whether it applies to a material, and applying an
// entry to a record row by row, the minima of the bands included. One
// implementation serves the binary readers and the end binaries of the
// ternary readers, zincblende and wurtzite alike: each reader brings its
// table of rows, its error numbers and its message procedure.
//
// The rules of an application:
// - a value the entry gives replaces the record's, unconverted;
// - a list replaces a list the record holds only with as many values (the
//   record's list keeps its length); a record without lists (a type the
//   database does not know) gets each list with the count given, within the
//   fixed counts of its row;
// - a specifier the entry lacks keeps the record's value, except that the
//   entry of a type the database does not know must give every one;
// - every inconsistency ends the run through the reader's error(number).
#pragma once

#include "input_parser/block_entries.hpp"
#include "input_parser/material_models/default_material_models.hpp"
#include "input_parser/material_models/material_records.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::material_models::overrides {

// What the message procedure of a reader prints from: the latest read and
// the latest check.
struct working_state {
    std::string keyword;   // of the latest read
    std::string specifier; // of the latest read
    // Line of the latest read: the specifier's line when the entry gives it,
    // 0 after a list read of a specifier it lacks (a scalar read of one
    // leaves the line), -1 when the file has no such block.
    int line = 0;
    bool from_database = false;      // the latest read was of the database
    std::vector<int> integer_values; // of the latest integer list read
    std::vector<double> real_values; // of the latest real list read
    int band = 0;                    // band under check, from 1
    int work_count = 0;              // count of the latest check
    expected_counts expected;        // of the database's expectations block
    int record_index = 0;            // the material's record among those of its kind, from 1
    int material_index = 0;          // the material, from 1
};

// An override reader: its working state and its message procedure.
class reader {
  public:
    working_state state;
    virtual ~reader() = default;
    // Prints the report of `number` from the state and ends the run.
    [[noreturn]] virtual void error(int number) = 0;
};

// The column of an error number in a row: the reader that applies the entry.
enum side : int {
    own_record = 0, // a binary reader, to the material's own record
    binary_x = 1,   // a ternary reader, to an alloy's binary(x) record
    binary_1mx = 2, // a ternary reader, to an alloy's binary(1-x) record
};

// The count a list needs when the record holds none yet.
enum class count_rule { any, exactly_5, exactly_6, kp6x6, kp8x8, uniax_vb };

// One specifier of an entry and the field it replaces (exactly one of the
// four members is set), with the error numbers of its list checks by side.
template <class Record> struct row {
    std::string_view specifier;
    int Record::*integer = nullptr;
    double Record::*real = nullptr;
    std::vector<double> Record::*reals = nullptr;
    std::vector<int> Record::*integers = nullptr;
    count_rule rule = count_rule::any;
    std::array<int, 3> held{}; // another count than the record's list holds
    std::array<int, 3> none{}; // no list in the record, and a count `rule` refuses
};

// The rows of a record type `R`, made in its table's terms.
template <class R> struct rows_of {
    // A list of any count, with the numbers of the binary reader and of the
    // binary(x) and binary(1-x) records of the ternary reader for another
    // count than the record holds; and one whose count is fixed where the
    // record holds none.
    static constexpr row<R> reals(std::string_view specifier, std::vector<double> R::*field,
                                  std::array<int, 3> held) {
        return {.specifier = specifier, .reals = field, .held = held};
    }
    static constexpr row<R> reals(std::string_view specifier, std::vector<double> R::*field, count_rule rule,
                                  std::array<int, 3> held, std::array<int, 3> none) {
        return {.specifier = specifier, .reals = field, .rule = rule, .held = held, .none = none};
    }
    static constexpr row<R> integers(std::string_view specifier, std::vector<int> R::*field,
                                     std::array<int, 3> held) {
        return {.specifier = specifier, .integers = field, .held = held};
    }
    static constexpr row<R> integer(std::string_view specifier, int R::*field) {
        return {.specifier = specifier, .integer = field};
    }
    static constexpr row<R> real(std::string_view specifier, double R::*field) {
        return {.specifier = specifier, .real = field};
    }
    // A bowing list: another count than the record holds is number 21.
    static constexpr row<R> bowing(std::string_view specifier, std::vector<double> R::*field,
                                   count_rule rule = count_rule::any, int none = 0) {
        return {.specifier = specifier,
                .reals = field,
                .rule = rule,
                .held = {21, 21, 21},
                .none = {none, none, none}};
    }
};

// The error numbers of the minima of one band kind.
struct minima_numbers {
    int counts = 0;                         // not one number of minima per band
    int created = 0, rebuilt = 0, kept = 0; // a degeneracy is not twice its band's minima
    int vectors = 0, vectors_missing = 0;   // not 3 per minimum; absent after a rebuild
    int axes = 0, axes_missing = 0;         // not 9 per minimum; absent after a rebuild
    int without_counts = 0;                 // vectors or axes without the counts (0: no check)
};

// The error numbers of an application of a binary entry.
struct entry_numbers {
    minima_numbers conduction;
    minima_numbers valence;
    int missing = 9;       // a specifier the entry of an unknown type lacks
    int bands_differ = 0;  // "conduction-bands" differs from the partner's
    int counts_differ = 0; // the conduction minima per band differ from the partner's
};

// The numbers of the minima checks and of the comparisons, by side: the
// same for the zincblende and the wurtzite readers.
extern const std::array<entry_numbers, 3> binary_entry_numbers;

// The number of minima of a band kind: the sum of its bands' counts (a
// count below 1 gives no minimum).
int total_minima(const std::vector<int>& counts);

// Walks `e` to its first entry whose `key` equals `type` (trailing blanks do
// not count, letter case does); the walk then stands on it. With a reader,
// its state names the latest read.
bool find_first(block_entries::entries& e, std::string_view key, std::string_view type);
bool find_first(reader& r, block_entries::entries& e, std::string_view key, std::string_view type);

// Whether the database's `keyword` has an entry whose `key` equals `type`.
bool database_knows(std::string_view keyword, std::string_view key, std::string_view type);

// Whether the entry applies to material `material_number`: its
// "apply-to-material-numbers" lists the number, or it has no such list.
// With a reader, its state names the read of the list.
bool applies_to(block_entries::entries& e, int material_number);
bool applies_to(reader& r, block_entries::entries& e, int material_number);

// Reads a text of the entry into `value` (left as it is when absent).
bool read_text(reader& r, block_entries::entries& e, std::string_view specifier, std::string& value);

// Applies `rows` of the entry to `record`, in order; the record holds its
// lists when it is filled. `nondefault`: a missing specifier is error `missing`.
template <class Record>
void apply_rows(reader& r, block_entries::entries& e, Record& record, std::span<const row<Record>> rows,
                side s, bool nondefault, int missing);

// Applies a binary entry: `rows`, the minima of the conduction and of the
// valence bands, then `trailing`. With a `partner` (the binary(x) record,
// when the entry is applied to a binary(1-x) record), "conduction-bands" and
// the conduction minima per band must agree with it. A record of an unknown
// type is filled once the entry is applied.
template <class Binary>
void apply_binary_entry(reader& r, block_entries::entries& e, Binary& record,
                        std::span<const row<Binary>> rows, std::span<const row<Binary>> trailing, side s,
                        const entry_numbers& numbers, bool nondefault,
                        const binary_record* partner = nullptr);

} // namespace sq3::material_models::overrides
