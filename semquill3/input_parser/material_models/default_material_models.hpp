// The four readers that fill the material parameter records from the
// database defaults: "$binary-zb-default", "$ternary-zb-default",
// "$binary-wz-default" and "$ternary-wz-default", with the expected list
// lengths of "$zb-default-expectations" and "$wz-default-expectations". Each
// checks the lists it reads; an inconsistent entry ends the run with the
// reader's numbered message. A material whose type the database does not
// know keeps its names only: the input's override blocks may describe it,
// and require_filled_records() stops the run for one that is still empty.
#pragma once

#include "input_parser/material_models/material_records.hpp"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::material_models {

// `material_to_nth_model`: element n - 1 is the record of material n among
// the records of its kind.
void default_zb_binary_models(const std::vector<int>& material_to_nth_model);
void default_zb_ternary_models(const std::vector<int>& material_to_nth_model);
void default_wz_binary_models(const std::vector<int>& material_to_nth_model);
void default_wz_ternary_models(const std::vector<int>& material_to_nth_model);

// Stops the run with the no-entry message of the first material whose
// record (or an end binary of it) holds no values yet: its type is none the
// database knows, and no input entry described it. Run once the override
// readers are done, before anything reads the records.
void require_filled_records();

// ---- the database fill as the input's override readers use it ----

// The list lengths fixed by the database's expectations block (its last
// entry stands).
struct expected_counts {
    int number_of_8x8kp_parameters = 0;
    int number_of_6x6kp_parameters = 0;
    int number_uniax_vb_def_pots = 0;
};

// Reads "$zb-default-expectations" ("$wz-default-expectations"); a database
// without it, or an entry without one of the three counts, ends the run with
// the message of a missing database value under the name of `routine`.
expected_counts zb_default_expectations(std::string_view routine);
expected_counts wz_default_expectations(std::string_view routine);

// Where the read of a database entry stood when one of its checks failed.
struct database_read {
    std::string keyword;
    std::string specifier;
    int line = 0;          // database line of the latest value read
    int integer_count = 0; // values of the latest integer list
    int real_count = 0;    // values of the latest real list
    int band = 0;          // band under the degeneracy check, from 1
    // The count the failed check compared with: the number of bands, twice a
    // band's minima, three or nine times the total number of minima.
    int expected_count = 0;
};

// The numbers under which a reader reports the checks of a database
// "$binary-zb-default" ("$binary-wz-default") entry, and its message procedure (`fail` never
// returns). A value missing from the entry or a band list shorter than its
// bands is reported by the database fill's own message, under `routine`.
struct database_checks {
    std::string_view routine;
    std::array<int, 4> conduction; // minima per band, degeneracy, k-vectors, principal axes
    std::array<int, 4> valence;
    int kp6x6 = 0, kp8x8 = 0, uniax = 0, varshni = 0, luttinger = 0;
    expected_counts expected;
    std::function<void(int number, const database_read& where)> fail;
};

// Fills `r` anew, every list and the minima, from the first database
// "$binary-zb-default" ("$binary-wz-default") entry of its binary type, and
// names it after the first "$default-materials" entry of that type (the name
// stays without one). Returns false, with `r` unchanged, when the database
// has no entry of the type.
bool reload_zb_binary(type_binary_zb_dflt& r, const database_checks& checks);
bool reload_wz_binary(type_binary_wz_dflt& r, const database_checks& checks);

} // namespace sq3::material_models
