// One reader serves the four default readers: zincblende and wurtzite twins
// differ in their keywords, in the Luttinger list (zincblende) and the
// spontaneous polarization (wurtzite), and in the wording of a few messages.
#include "input_parser/material_models/default_material_models.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

namespace sq3::material_models {

namespace {

using block_entries::entries;
using block_entries::source;

// Tells decode whether a Luttinger message number exists. The templates choose by record type
// instead, so a reader's traits and its record type must name the same crystal.
enum class crystal { zb, wz };

// What tells the four readers apart.
struct reader_traits {
    // Printed by head; expectations_for and reload_binary put the caller's routine name here, in a
    // copy of the traits.
    std::string_view name;
    crystal structure;
    // Decides how decode splits the message numbers and whether head names the binary under check.
    bool ternary;
    // The reader takes the materials with this material_model_number; it has to agree with the
    // cases of require_filled_records.
    int model_number;
    std::string_view expectations_keyword;
    // A ternary reader walks this keyword too, for the entries of its two end binaries.
    std::string_view binary_keyword;
    // Used only on the ternary paths.
    std::string_view ternary_keyword;
    // Second lines of the parameter-count messages.
    std::string_view kp_structure;
    std::string_view uniax_structure;
    std::string_view varshni_first;
    std::string_view varshni_structure;
    // Printed for zincblende only, since decode knows no Luttinger number for wurtzite.
    std::string_view luttinger_structure;
};

// The initializers are positional and many fields share one type, so a field moved in
// reader_traits must be moved in all four tables; swapped texts would still compile. Trailing
// blanks belong to the printed text.
constexpr reader_traits zb_binary = {"default_zb_binary_models",
                                     crystal::zb,
                                     false,
                                     1,
                                     "$zb-default-expectations",
                                     "$binary-zb-default",
                                     "",
                                     "binary zincblende structure.    ",
                                     "valence band deformation potentials in zincblende structure.",
                                     "Unexpected number of parameters for Varshni parameters in",
                                     "binary zincblende structure.",
                                     "binary zincblende structure."};
constexpr reader_traits zb_ternary = {"default_zb_ternary_models",
                                      crystal::zb,
                                      true,
                                      2,
                                      "$zb-default-expectations",
                                      "$binary-zb-default",
                                      "$ternary-zb-default",
                                      "ternary zincblende structure.    ",
                                      "valence band deformation potentials in zincblende structure. ",
                                      "Unexpected number of parameters for Varshni parameters in ",
                                      "ternary zincblende structure. ",
                                      "ternary zincblende structure.    "};
constexpr reader_traits wz_binary = {"default_wz_binary_models",
                                     crystal::wz,
                                     false,
                                     3,
                                     "$wz-default-expectations",
                                     "$binary-wz-default",
                                     "",
                                     "wurtzite structure.    ",
                                     "valence band deformation potentials in wurtzite structure. ",
                                     "Unexpected amount of numbers for parameters of Varshni ",
                                     "parameters in wurtzite structure.",
                                     ""};
constexpr reader_traits wz_ternary = {"default_wz_ternary_models",
                                      crystal::wz,
                                      true,
                                      4,
                                      "$wz-default-expectations",
                                      "$binary-wz-default",
                                      "$ternary-wz-default",
                                      "ternary wurtzite structure.    ",
                                      "valence band deformation potentials in wurtzite structure. ",
                                      "Unexpected number of parameters for Varshni parameters in ",
                                      "ternary wurtzite structure. ",
                                      ""};

// The working state of one reader call, from which the messages print.
struct state {
    // Must be set before the first lookup, as head reads it without a null test, and what it
    // points to must outlive the state.
    const reader_traits* traits = nullptr;
    std::string keyword;   // of the latest lookup
    std::string specifier; // of the latest lookup
    int line = 0;          // database line of the latest value found
    int int_count = 0;     // values of the latest integer list
    // Overwritten by each call of reals, so a length check has to stand right behind the read it
    // belongs to.
    int real_count = 0;    // values of the latest real list
    // The three expected lengths are 0 until read_expectations or reload_binary sets them.
    int number_of_8x8kp_parameters = 0;
    int number_of_6x6kp_parameters = 0;
    int number_uniax_vb_def_pots = 0;
    // Counted from 1; 0 until read_minima looks at its first band.
    int band = 0;                          // band under the degeneracy check
    std::string text;                      // latest text value read
    // Points to the record being filled, so that error can print the counts already stored there;
    // null while a ternary's own lists are read.
    const binary_record* binary = nullptr; // record under check
    std::string ternary_type;              // of the ternary being read
    bool own_list = false;                 // a check of the ternary's own bowing lists
    // Goes only to checks->fail; the messages printed here work out their expected numbers
    // themselves.
    int expected_count = 0;                // of the latest minima check
    // An input override reader's numbers and messages, in place of the
    // numbered messages below.
    const database_checks* checks = nullptr;
};

// Cuts at the end only, so leading blanks still count in a comparison. The result is a copy and
// does not depend on the life of the argument.
std::string trimmed(std::string_view s) {
    return std::string(input_parser::rtrim(s));
}

// The lines every message of a reader starts with; the binary under check
// of a ternary reader when `with_binary`.
void head(const state& s, bool with_binary) {
    out::print({" "});
    out::print({"ERROR detected in SUBROUTINE " + std::string(s.traits->name) + "!"});
    // A ternary reader handles its own lists and two binaries under one routine name; the type
    // last stored in text tells the reader of the message which of them failed.
    if (s.traits->ternary && with_binary) {
        out::print({"Problems with binary : ", trimmed(s.text)});
        if (s.own_list) out::print({"Ternary type         : ", trimmed(s.ternary_type)});
    }
}

void location_closing(const state& s) {
    out::print({"Keyword    : ", trimmed(s.keyword)});
    out::print({"Specifier  : ", trimmed(s.specifier)});
    out::print({"Data were taken from database at line no. ", s.line});
}

void counts_closing(const state& s, int expected) {
    location_closing(s);
    // The found number is the length of the latest real list, so this closing suits only a check
    // made straight after such a read.
    out::print({"Number of parameters found    = ", s.real_count});
    out::print({"Number of parameters expected = ", expected});
}

// Adds the positive counts only, so a negative one cannot reduce the total: 1, 3, 4 give 8, and 1,
// -1, 3 give 4.
int total_minima(const std::vector<int>& counts) {
    int total = 0;
    for (int c : counts)
        if (c > 0) total += c;
    return total;
}

// What a message number of a reader stands for.
enum class message {
    minima_count,
    degeneracy,
    minima_vectors,
    principal_axes,
    kp6x6,
    kp8x8,
    uniax,
    varshni,
    luttinger,
    undefined
};
struct meaning {
    message kind = message::undefined;
    bool valence = false;
};

// Turns a reader's message number into a kind and a band side. Binary readers use 1 to 8 for the
// minima checks, four for each side; ternary readers use 1 to 16, four for each side of each end
// binary, with the valence numbers from 9. The numbers of the binary_numbers tables must keep to
// this layout.
meaning decode(const reader_traits& t, int number) {
    constexpr message minima[4] = {message::minima_count, message::degeneracy, message::minima_vectors,
                                   message::principal_axes};
    const bool zb = t.structure == crystal::zb;
    if (!t.ternary) {
        // The remainder picks the check: 7 gives (7 - 1) % 4 = 2, the vector check, and 7 > 4
        // makes it a valence message.
        if (number >= 1 && number <= 8) return {minima[(number - 1) % 4], number > 4};
        if (number == 9) return {message::kp6x6};
        if (number == 10) return {message::kp8x8};
        if (number == 11) return {message::uniax};
        if (number == 12) return {message::varshni};
        if (number == 13 && zb) return {message::luttinger};
        return {};
    }
    // Here 14 gives 13 % 4 = 1, the degeneracy check, and 14 > 8 makes it valence. Which end
    // binary it was is lost in the kind; head prints its type instead.
    if (number >= 1 && number <= 16) return {minima[(number - 1) % 4], number > 8};
    if (number == 17) return {message::kp6x6};
    if (number == 18) return {message::kp8x8};
    if (number == 19) return {message::uniax};
    if (number == 20) return {message::varshni};
    if (number == 21 && zb) return {message::luttinger};
    return {};
}

// The numbered messages of the readers; each ends the run.
[[noreturn]] void error(const state& s, int number) {
    // With an override reader's checks the number is not decoded: fail gets it as it is, together
    // with a snapshot of the latest read.
    if (s.checks) {
        s.checks->fail(number, database_read{s.keyword, s.specifier, s.line, s.int_count, s.real_count,
                                             s.band, s.expected_count});
        // Keeps the promise of [[noreturn]] even if fail comes back.
        stop();
    }
    head(s, true);
    const reader_traits& t = *s.traits;
    const meaning m = decode(t, number);
    const std::string_view band_word = m.valence ? "valence" : "conduction";
    const binary_record* r = s.binary;
    // Stays null when no binary is under check; the cases below then print 0 instead of reading
    // through it.
    const std::vector<int>* counts = nullptr;
    if (r) counts = m.valence ? &r->number_of_minima_of_vband : &r->number_of_minima_of_cband;
    switch (m.kind) {
    case message::minima_count: {
        const int bands = r ? (m.valence ? r->valence_bands : r->conduction_bands) : 0;
        out::print({"Expected number of values for equivalent minima in each"});
        out::print({std::string(band_word) + " band differs from the number of bands."});
        out::print({"I need a number for each band."});
        out::print({"I have ", bands, " bands, but know only for ", s.int_count, " of"});
        out::print({"it the number of equivalent minima attached to them."});
        location_closing(s);
        break;
    }
    case message::degeneracy: {
        // For band 0 the cast wraps to the largest size, so the bounds tests below fail and 0 is
        // printed rather than an element outside the list.
        const auto b = static_cast<std::size_t>(s.band - 1);
        const int minima = counts && b < counts->size() ? (*counts)[b] : 0;
        const std::vector<int>* d = nullptr;
        if (r) d = m.valence ? &r->valence_band_degeneracies : &r->conduction_band_degeneracies;
        const int degeneracy = d && b < d->size() ? (*d)[b] : 0;
        out::print({"Number of equivalent minima (=", minima, ") in " + std::string(band_word) + " band "});
        out::print({"no. ", s.band, " is inconsistent with the degeneracy of that band."});
        out::print({"The degeneracy factor should differ only by a factor of 2 "});
        out::print({"due to spin degeneracy from the number of equivalent minima."});
        out::print({"Degeneracy: ", degeneracy});
        location_closing(s);
        break;
    }
    case message::minima_vectors: {
        const int total = counts ? total_minima(*counts) : 0;
        out::print({"Number of minima (=", total, ") in " + std::string(band_word) + " bands "});
        out::print({"is inconsistent with the number of vector components,"});
        out::print({"pointing to these minima!"});
        out::print({"3 vector components are expected for each minimum."});
        out::print({"Number of values found   : ", s.real_count});
        out::print({"Number of values expected: ", 3 * total});
        location_closing(s);
        break;
    }
    case message::principal_axes: {
        const int total = counts ? total_minima(*counts) : 0;
        out::print({"Total number of partially equivalent minima in " + std::string(band_word)});
        out::print({"bands is ", total});
        out::print({"I need 3 vectors as the principal axes of the mass tensor in"});
        out::print({"each minumum. Each vector must be specified by 3 components,"});
        // Three axes of three components make 9 numbers for each minimum, so 4 minima need 36.
        out::print({"which means I need ", 9 * total, " numbers in total. However, the "});
        out::print({"amount of numbers in the database is ", s.real_count, "."});
        location_closing(s);
        break;
    }
    case message::kp6x6:
        out::print({"Unexpected number of parameters for 6x6kp model in    "});
        out::print({t.kp_structure});
        counts_closing(s, s.number_of_6x6kp_parameters);
        break;
    case message::kp8x8:
        out::print({"Unexpected number of parameters for 8x8kp model in    "});
        out::print({t.kp_structure});
        counts_closing(s, s.number_of_8x8kp_parameters);
        break;
    case message::uniax:
        out::print({"Unexpected amount of numbers for parameters of uniaxial "});
        out::print({t.uniax_structure});
        counts_closing(s, s.number_uniax_vb_def_pots);
        break;
    case message::varshni:
        out::print({t.varshni_first});
        out::print({t.varshni_structure});
        location_closing(s);
        out::print({"Number of parameters found    = ", s.real_count});
        // The 6 is part of the text and has to change together with the Varshni check in
        // read_binary_entry.
        out::print({"Number of parameters expected = 6"});
        break;
    case message::luttinger:
        out::print({"Unexpected number of parameters for Luttinger parameters in"});
        out::print({t.luttinger_structure});
        // The same 5 stands in the Luttinger checks of read_binary_entry and
        // default_ternary_models; the three belong together.
        counts_closing(s, 5);
        break;
    case message::undefined:
        out::print({"Undefined call to SUBROUTINE ERROR :=("});
        break;
    }
    stop();
}

// A value the reader needs is not given by the entry.
[[noreturn]] void missing_value(const state& s) {
    // need has stored keyword, specifier and line before it calls this, so the closing lines point
    // to the absent value and not to the one read before it.
    head(s, true);
    out::print({"Could not find a required value in the database entry."});
    location_closing(s);
    stop();
}

// A band list with fewer values than bands.
[[noreturn]] void short_band_list(const state& s, bool valence, int bands, int found) {
    // The caller hands over the found number, because real and integer lists keep their lengths in
    // different fields of the state.
    head(s, true);
    out::print({std::string("Too few values for the number of ") + (valence ? "valence" : "conduction") +
                " bands."});
    out::print({"I need at least one value for each band."});
    out::print({"Number of bands        = ", bands});
    out::print({"Number of values found = ", found});
    location_closing(s);
    stop();
}

// The material (or the end binary of a ternary material) has no entry.
// `binary_type`: that of the end binary without an entry.
[[noreturn]] void no_entry(const state& s, const type_material_info& material, std::string_view keyword,
                           std::string_view key, const std::string* binary_type = nullptr) {
    // No entry was found, so there is no database line to print; the keyword and the key that was
    // searched stand in for it. The binary line of head is left out because the state here has no
    // binary under check.
    head(s, false);
    if (!binary_type)
        out::print({"No database entry matches the material type of this material."});
    else
        out::print({"No database entry matches an end binary of this ternary material."});
    out::print({"Material name : ", trimmed(material.material_name)});
    out::print({"Material type : ", trimmed(material.material_type)});
    if (binary_type) out::print({"Binary type   : ", trimmed(*binary_type)});
    out::print({"Keyword       : ", keyword});
    out::print({"Specifier     : ", key});
    stop();
}

// Looks a value up in the entry the walk stands on; a value the entry does
// not give ends the run.
template <class T> void need(entries& e, std::string_view specifier, T& value, state& s) {
    // The state is updated before the result is tested. Every later message takes its place in the
    // database from these three fields, so a lookup that goes past this function would leave them
    // at an older value.
    const bool present = e.get(specifier, value);
    s.keyword = e.keyword();
    s.specifier = std::string(specifier);
    s.line = e.line();
    if (!present) missing_value(s);
}

// The start value never reaches the caller, since need ends the run when the entry has no such
// value; the same holds for the readers below.
int integer(entries& e, std::string_view specifier, state& s) {
    int v = 0;
    need(e, specifier, v, s);
    return v;
}

double real(entries& e, std::string_view specifier, state& s) {
    double v = 0;
    need(e, specifier, v, s);
    return v;
}

std::string text(entries& e, std::string_view specifier, state& s) {
    std::string v;
    need(e, specifier, v, s);
    // Makes this the type that head prints as the binary with problems, until the next text or
    // find_entry match replaces it.
    s.text = v;
    return v;
}

std::vector<double> reals(entries& e, std::string_view specifier, state& s) {
    // The entry hands out a pointer to its list; returning a copy leaves the record with a list of
    // its own after the walk is gone.
    const std::vector<double>* v = nullptr;
    need(e, specifier, v, s);
    s.real_count = static_cast<int>(v->size());
    return *v;
}

std::vector<int> integers(entries& e, std::string_view specifier, state& s) {
    const std::vector<int>* v = nullptr;
    need(e, specifier, v, s);
    // Kept apart from real_count, so reading an integer list does not disturb the length of the
    // latest real list.
    s.int_count = static_cast<int>(v->size());
    return *v;
}

// Walks the keyword until the entry whose `key` equals `wanted` (trailing
// blanks do not count); the walk then stands on it.
bool find_entry(entries& e, std::string_view key, std::string_view wanted, state& s) {
    // The search goes on from where the walk stands, so a caller that needs the first match has to
    // pass a fresh walk. On success the walk is left on the entry, ready for the lookups that
    // follow.
    const std::string want = trimmed(wanted);
    while (e.next()) {
        std::string v;
        const bool present = e.get(key, v);
        s.keyword = e.keyword();
        s.specifier = std::string(key);
        s.line = e.line();
        // An entry without the key is passed over, not treated as an error, unlike in need.
        if (!present) continue;
        // Stored before the comparison, so after a match text holds the type as the database
        // spells it.
        s.text = v;
        if (trimmed(v) == want) return true;
    }
    return false;
}

// The expected list lengths: the last entry of the keyword stands.
void read_expectations(state& s) {
    // Each entry overwrites all three lengths. Without an entry they keep the value they had,
    // which is 0 in a new state, and a list checked against them would then have to be empty.
    entries e(s.traits->expectations_keyword, source::database);
    while (e.next()) {
        s.number_of_8x8kp_parameters = integer(e, "number-of-8x8kp-parameters", s);
        s.number_of_6x6kp_parameters = integer(e, "number-of-6x6kp-parameters", s);
        s.number_uniax_vb_def_pots = integer(e, "number-uniax-vb-def-pots", s);
    }
}

// The message numbers of the checks of one binary entry.
struct binary_numbers {
    // Four numbers in the order in which read_minima uses them: count, degeneracy, vectors, axes.
    std::array<int, 4> conduction;
    std::array<int, 4> valence;
    int kp6x6, kp8x8, uniax, varshni, luttinger;
};

// Numbers of a plain binary reader, matching the first half of decode.
constexpr binary_numbers binary_reader_numbers = {{1, 2, 3, 4}, {5, 6, 7, 8}, 9, 10, 11, 12, 13};
// The two ends of a ternary have minima numbers of their own but share 17 to 21, which the
// ternary's own bowing lists use as well. For the shared ones only the head of the message shows
// which list was wrong.
constexpr binary_numbers binary_x_numbers = {{1, 2, 3, 4}, {9, 10, 11, 12}, 17, 18, 19, 20, 21};
constexpr binary_numbers binary_1mx_numbers = {{5, 6, 7, 8}, {13, 14, 15, 16}, 17, 18, 19, 20, 21};

// A per-band list: at least one value for each band.
std::vector<double> band_reals(entries& e, std::string_view specifier, int bands, bool valence, state& s) {
    // A longer list passes and is kept whole: with 3 bands, 2 values end the run while 4 are all
    // stored. check_ternary later compares these full lengths, not the band numbers.
    std::vector<double> v = reals(e, specifier, s);
    if (static_cast<int>(v.size()) < bands) short_band_list(s, valence, bands, s.real_count);
    return v;
}

std::vector<int> band_integers(entries& e, std::string_view specifier, int bands, bool valence, state& s) {
    // The values are read before the band test, so the message can name the line and the length of
    // this very list.
    std::vector<int> v = integers(e, specifier, s);
    if (static_cast<int>(v.size()) < bands) short_band_list(s, valence, bands, s.int_count);
    return v;
}

// The minima of the bands of one side: counts, valleys, k-vectors and
// principal axes, with the checks of `numbers` (count, degeneracy, vectors, axes).
void read_minima(entries& e, binary_record& r, bool valence, const std::array<int, 4>& numbers, state& s) {
    // Works in three reads that build on each other: the counts give the number of valleys per
    // band, the vectors fill those valleys, and the axes fill them again in the same order. The
    // band number and the degeneracies of this side must already be in the record.
    const int bands = valence ? r.valence_bands : r.conduction_bands;
    const std::vector<int>& degeneracies =
        valence ? r.valence_band_degeneracies : r.conduction_band_degeneracies;
    std::vector<int>& counts = valence ? r.number_of_minima_of_vband : r.number_of_minima_of_cband;
    std::vector<band_minima>& minima = valence ? r.valence_band_minima : r.conduction_band_minima;

    std::vector<int> read =
        integers(e, valence ? "number-of-minima-of-vband" : "number-of-minima-of-cband", s);
    // Stored in the record before the checks, because error reads the counts back through
    // s.binary.
    counts = read;
    s.expected_count = bands;
    // Exact here, where the other band lists may be longer: the loop below takes one degeneracy
    // per count, and equal length keeps its index inside that list.
    if (static_cast<int>(read.size()) != bands) error(s, numbers[0]);
    minima.assign(counts.size(), band_minima{});
    for (std::size_t b = 0; b < counts.size(); ++b) {
        // The valleys have to exist before the vectors are spread over them. The max keeps a
        // negative count from turning into a huge size; the test below then ends the run.
        minima[b].valleys.assign(static_cast<std::size_t>(std::max(counts[b], 0)), kinfo{});
        s.band = static_cast<int>(b) + 1;
        // Two spin states for each minimum: a band with 3 equivalent minima must have degeneracy
        // 6.
        s.expected_count = 2 * counts[b];
        // The band lists hold a value per band (checked when read). A
        // negative count fails: its minima could not be laid out.
        if (counts[b] < 0 || counts[b] * 2 != degeneracies[b]) error(s, numbers[1]);
    }
    const int total = total_minima(counts);

    const std::vector<double> k = reals(e, valence ? "valence-band-minima" : "conduction-band-minima", s);
    // Three components for each minimum, so counts of 1 and 3 make 4 minima and need 12 numbers.
    s.expected_count = 3 * total;
    if (static_cast<int>(k.size()) != 3 * total) error(s, numbers[2]);
    // One index runs through the flat list, band by band and valley by valley. With counts 1 and
    // 2, numbers 0 to 2 go to the first band and 3 to 5 and 6 to 8 to the two valleys of the
    // second. The length check above keeps the index within the list.
    std::size_t at = 0;
    for (auto& band : minima)
        for (auto& valley : band.valleys)
            for (double& c : valley.k_vector)
                c = k[at++];

    const std::vector<double> axes =
        reals(e, valence ? "principal-axes-vb-masses" : "principal-axes-cb-masses", s);
    s.expected_count = 9 * total;
    if (static_cast<int>(axes.size()) != 9 * total) error(s, numbers[3]);
    // Starts again for the axes, which lie in the same order with nine numbers a valley: the
    // second valley begins at number 9, its second axis at 12.
    at = 0;
    for (auto& band : minima)
        for (auto& valley : band.valleys)
            for (auto& axis : valley.principal_axes)
                for (double& c : axis)
                    c = axes[at++];
}

// Reads the entry the walk stands on into a binary record.
template <class Binary> void read_binary_entry(entries& e, Binary& r, const binary_numbers& n, state& s) {
    // Decides at compile time which crystal's extra list is read, as the other record type has no
    // use for it here.
    constexpr bool zb = std::is_same_v<Binary, type_binary_zb_dflt>;
    // Set first, so a message raised further down prints the numbers of this record and not those
    // of the one before.
    s.binary = &r;
    // The band number comes before the lists it measures; the same order holds for the valence
    // side.
    r.conduction_bands = integer(e, "conduction-bands", s);
    r.conduction_band_masses = band_reals(e, "conduction-band-masses", r.conduction_bands, false, s);
    r.conduction_band_nonparabolicities =
        band_reals(e, "conduction-band-nonparabolicities", r.conduction_bands, false, s);
    r.conduction_band_energies = band_reals(e, "conduction-band-energies", r.conduction_bands, false, s);
    r.conduction_band_degeneracies =
        band_integers(e, "conduction-band-degeneracies", r.conduction_bands, false, s);
    r.valence_bands = integer(e, "valence-bands", s);
    r.valence_band_masses = band_reals(e, "valence-band-masses", r.valence_bands, true, s);
    r.valence_band_nonparabolicities =
        band_reals(e, "valence-band-nonparabolicities", r.valence_bands, true, s);
    r.valence_band_energies = band_reals(e, "valence-band-energies", r.valence_bands, true, s);
    r.valence_band_degeneracies = band_integers(e, "valence-band-degeneracies", r.valence_bands, true, s);
    r.varshni_parameters = reals(e, "varshni-parameters", s);
    // Tests the length of the list read on the line before. A read put between the two would make
    // the check look at the wrong list; this goes for each length check in this function.
    if (s.real_count != 6) error(s, n.varshni);
    r.static_dielectric_constants = reals(e, "static-dielectric-constants", s);
    r.optical_dielectric_constant = real(e, "optical-dielectric-constant", s);
    r.lo_phonon_energy_value = real(e, "LO-phonon-energy", s);
    r.lattice_constants = reals(e, "lattice-constants", s);
    r.lattice_constants_temp_coeff = reals(e, "lattice-constants-temp-coeff", s);
    r.absolute_deformation_potentials_cbs = reals(e, "absolute-deformation-potentials-cbs", s);
    r.uniax_vb_deformation_potentials = reals(e, "uniax-vb-deformation-potentials", s);
    // The expected length comes from the expectations entry, so these must be in the state before
    // any binary is read.
    if (s.real_count != s.number_uniax_vb_def_pots) error(s, n.uniax);
    r.uniax_cb_deformation_potentials = reals(e, "uniax-cb-deformation-potentials", s);
    r.piezo_electric_constants = reals(e, "piezo-electric-constants", s);
    r.elastic_constants_values = reals(e, "elastic-constants", s);
    if constexpr (zb) {
        r.luttinger_parameters = reals(e, "Luttinger-parameters", s);
        if (s.real_count != 5) error(s, n.luttinger);
    }
    r.kp6x6_parameters = reals(e, "6x6kp-parameters", s);
    if (s.real_count != s.number_of_6x6kp_parameters) error(s, n.kp6x6);
    r.kp8x8_parameters = reals(e, "8x8kp-parameters", s);
    if (s.real_count != s.number_of_8x8kp_parameters) error(s, n.kp8x8);
    r.band_shift_value = real(e, "band-shift", s);
    r.absolute_deformation_potential_vb = real(e, "absolute-deformation-potential-vb", s);
    // Has to follow the degeneracies of both sides, against which the minima are tested.
    read_minima(e, r, false, n.conduction, s);
    read_minima(e, r, true, n.valence, s);
    if constexpr (!zb) r.pyro_polarization = reals(e, "pyro-polarization", s);
    // Last, after every check has passed: require_filled_records takes it as the sign that the
    // database or the input gave the values.
    r.filled = true;
}

// Fills the record of each material of one binary kind. The record type selects the vector and the
// traits select the model number and keywords, so both must describe the same kind.
template <class Binary> void default_binary_models(const reader_traits& t, const std::vector<int>& nth) {
    std::vector<Binary>& records = [&]() -> std::vector<Binary>& {
        if constexpr (std::is_same_v<Binary, type_binary_zb_dflt>)
            return binary_zb_dflt;
        else
            return binary_wz_dflt;
    }();
    // One state serves all materials, so the expectations are read once, ahead of the loop.
    state s;
    s.traits = &t;
    read_expectations(s);
    const auto& info = module_type_material_info::material_info;
    for (std::size_t n = 0; n < info.size(); ++n) {
        if (info[n].material_model_number != t.model_number) continue;
        if (nth[n] < 1 || static_cast<std::size_t>(nth[n]) > records.size()) continue; // kind not listed
        // The places count from 1, the vector from 0.
        Binary& r = records[static_cast<std::size_t>(nth[n] - 1)];
        r.binary_type = info[n].material_type;
        r.material_name = info[n].material_name;
        // A type the database does not know keeps the two names; the input
        // may describe it (require_filled_records).
        entries e(t.binary_keyword, source::database);
        // A fresh walk for each material, so two materials of one type both find the same entry.
        if (find_entry(e, "binary-type", r.binary_type, s)) read_binary_entry(e, r, binary_reader_numbers, s);
    }
}

// The name of the first "$default-materials" entry of the record's binary
// type; the name stays without one.
void name_after_default_materials(binary_record& r, state& s) {
    // Looks by type and so gives an end binary a name although the input may not list it as a
    // material. The lookup moves the state's keyword, line and text on to this entry.
    entries m("$default-materials", source::database);
    if (!find_entry(m, "material-type", r.binary_type, s)) return;
    std::string name;
    m.get("material-name", name);
    r.material_name = trimmed(name);
}

// Where each bowing list stands in the ternary entry, for the length checks.
using entry_lines = std::map<std::string, int, std::less<>>;

// Also notes the line of the list. The length checks run only after both end binaries have been
// read, when the line in the state belongs to another entry.
std::vector<double> bowing(entries& e, std::string_view specifier, state& s, entry_lines& lines) {
    std::vector<double> v = reals(e, specifier, s);
    lines[std::string(specifier)] = s.line;
    return v;
}

// A bowing list and the lists of both end binaries it bows must be equally long.
void check_bowing_length(const state& s, const entry_lines& lines, std::string_view specifier,
                         const std::vector<double>& bow, const std::vector<double>& a,
                         const std::vector<double>& b) {
    // All three lengths must agree: a bowing list of 3 with end lists of 3 and 4 ends the run, as
    // one bowing value belongs to one value at each end.
    if (bow.size() == a.size() && bow.size() == b.size()) return;
    // A copy is changed, so the message points to the ternary entry while the caller's state stays
    // as it is.
    state at = s;
    at.keyword = s.traits->ternary_keyword;
    at.specifier = std::string(specifier);
    // Read without a test for a missing key: each specifier checked must have gone through bowing
    // before, spelled the same way.
    at.line = lines.find(specifier)->second;
    head(at, false);
    out::print({"The bowing list has another length than the list it bows."});
    out::print({"Ternary type                 : ", trimmed(s.ternary_type)});
    out::print({"Number of bowing values      = ", static_cast<int>(bow.size())});
    out::print({"Number of values, binary(x)  = ", static_cast<int>(a.size())});
    out::print({"Number of values, binary(1-x)= ", static_cast<int>(b.size())});
    location_closing(at);
    stop();
}

// Compares the two end binaries with each other and with the bowing lists; both have to be filled.
// The band numbers come first, since different numbers would otherwise show up as a less clear
// message about list lengths.
template <class Ternary> void check_ternary(const Ternary& r, const state& s, const entry_lines& lines) {
    const auto& x = r.binary_x;
    const auto& y = r.binary_1mx;
    if (x.conduction_bands != y.conduction_bands || x.valence_bands != y.valence_bands) {
        state at = s;
        at.keyword = s.traits->ternary_keyword;
        at.specifier = "binary(1-x)";
        // The line of the second type name stands for the pair, as it is the value that completes
        // it.
        at.line = lines.find("binary(1-x)")->second;
        head(at, false);
        out::print({"The two end binaries of the ternary have different numbers of bands."});
        out::print({"Ternary type : ", trimmed(s.ternary_type)});
        out::print({"binary(x)   = ", trimmed(x.binary_type), ": conduction bands", x.conduction_bands,
                    " valence bands", x.valence_bands});
        out::print({"binary(1-x) = ", trimmed(y.binary_type), ": conduction bands", y.conduction_bands,
                    " valence bands", y.valence_bands});
        location_closing(at);
        stop();
    }
    // The member pointer picks the same list from both ends, so one specifier, one bowing list and
    // one member describe a check. A new bowing list needs its read in default_ternary_models and
    // its line here.
    auto check = [&](std::string_view specifier, const std::vector<double>& bow, const auto member) {
        check_bowing_length(s, lines, specifier, bow, x.*member, y.*member);
    };
    using B = typename std::remove_cvref_t<decltype(x)>;
    check("bow-conduction-band-masses", r.bow_cb_masses, &B::conduction_band_masses);
    check("bow-conduction-band-nonparabolicities", r.bow_cb_nonpar, &B::conduction_band_nonparabolicities);
    check("bow-conduction-band-energies", r.bow_cb_energies, &B::conduction_band_energies);
    check("bow-valence-band-masses", r.bow_vb_masses, &B::valence_band_masses);
    check("bow-valence-band-nonparabolicities", r.bow_vb_nonpar, &B::valence_band_nonparabolicities);
    check("bow-valence-band-energies", r.bow_vb_energies, &B::valence_band_energies);
    check("bow-static-dielectric-constants", r.bow_st_dielc, &B::static_dielectric_constants);
    check("bow-lattice-constants", r.bow_lattice_co, &B::lattice_constants);
    check("bow-abs-deformation-pots-cbs", r.bow_abs_defpot_cbs, &B::absolute_deformation_potentials_cbs);
    check("bow-uniax-vb-deformation-pots", r.bow_uniax_vb_defpots, &B::uniax_vb_deformation_potentials);
    check("bow-uniax-cb-deformation-pots", r.bow_uniax_cb_defpots, &B::uniax_cb_deformation_potentials);
    check("bow-piezo-electric-constants", r.bow_piezo_constants, &B::piezo_electric_constants);
    check("bow-elastic-constants", r.bow_elastic_constants, &B::elastic_constants_values);
    if constexpr (std::is_same_v<Ternary, type_ternary_zb_dflt>)
        check("bow-Luttinger-parameters", r.bow_luttinger_params, &B::luttinger_parameters);
    check("bow-6x6kp-parameters", r.bow_kp_6x6_params, &B::kp6x6_parameters);
    check("bow-8x8kp-parameters", r.bow_kp_8x8_params, &B::kp8x8_parameters);
    if constexpr (std::is_same_v<Ternary, type_ternary_wz_dflt>)
        check("bow-pyro-polarization", r.bow_pyro_polarization, &B::pyro_polarization);
}

// For each material of one ternary kind, reads the ternary's own entry, then the entries of its
// two end binaries, then checks the three against each other. The two end types come from the
// ternary entry, so that one has to be read first.
template <class Ternary> void default_ternary_models(const reader_traits& t, const std::vector<int>& nth) {
    constexpr bool zb = std::is_same_v<Ternary, type_ternary_zb_dflt>;
    std::vector<Ternary>& records = [&]() -> std::vector<Ternary>& {
        if constexpr (zb)
            return ternary_zb_dflt;
        else
            return ternary_wz_dflt;
    }();
    state s;
    s.traits = &t;
    // The same three lengths hold for the bowing lists and for the lists of both end binaries.
    read_expectations(s);
    const auto& info = module_type_material_info::material_info;
    for (std::size_t n = 0; n < info.size(); ++n) {
        if (info[n].material_model_number != t.model_number) continue;
        if (nth[n] < 1 || static_cast<std::size_t>(nth[n]) > records.size()) continue; // kind not listed
        Ternary& r = records[static_cast<std::size_t>(nth[n] - 1)];
        r.ternary_type = info[n].material_type;
        r.material_name = info[n].material_name;
        s.ternary_type = r.ternary_type;

        // A type the database does not know keeps the two names, its end
        // binaries blank; the input may describe it.
        entries e(t.ternary_keyword, source::database);
        // The search has already replaced the state's text and line, but the next material sets
        // them anew, so nothing carries over.
        if (!find_entry(e, "ternary-type", r.ternary_type, s)) continue;
        entry_lines lines;
        // The order of these two reads matters for the messages: the later one stays in text.
        r.binary_x.binary_type = text(e, "binary(x)", s);
        r.binary_1mx.binary_type = text(e, "binary(1-x)", s);
        lines["binary(1-x)"] = s.line;
        // The checks of the ternary's own lists name its binary(1-x).
        s.own_list = true;
        // Drops the pointer to an end binary of the material before, whose counts do not belong to
        // this ternary.
        s.binary = nullptr;
        r.bow_cb_masses = bowing(e, "bow-conduction-band-masses", s, lines);
        r.bow_cb_nonpar = bowing(e, "bow-conduction-band-nonparabolicities", s, lines);
        r.bow_cb_energies = bowing(e, "bow-conduction-band-energies", s, lines);
        r.bow_vb_masses = bowing(e, "bow-valence-band-masses", s, lines);
        r.bow_vb_nonpar = bowing(e, "bow-valence-band-nonparabolicities", s, lines);
        r.bow_vb_energies = bowing(e, "bow-valence-band-energies", s, lines);
        r.bow_st_dielc = bowing(e, "bow-static-dielectric-constants", s, lines);
        r.bow_op_dielc = real(e, "bow-optical-dielectric-constant", s);
        r.bow_lo_phonon_energy = real(e, "bow-LO-phonon-energy", s);
        r.bow_lattice_co = bowing(e, "bow-lattice-constants", s, lines);
        r.band_shift_value = real(e, "band-shift", s);
        r.bow_band_shift = real(e, "bow-band-shift", s);
        r.bow_abs_defpot_vb = real(e, "bow-abs-deformation-pot-vb", s);
        r.bow_abs_defpot_cbs = bowing(e, "bow-abs-deformation-pots-cbs", s, lines);
        r.bow_uniax_vb_defpots = bowing(e, "bow-uniax-vb-deformation-pots", s, lines);
        // Numbers 17 to 19 and 21 are given directly, because the ternary's own lists have no
        // table; they must stay equal to those in binary_x_numbers and binary_1mx_numbers.
        if (s.real_count != s.number_uniax_vb_def_pots) error(s, 19);
        r.bow_uniax_cb_defpots = bowing(e, "bow-uniax-cb-deformation-pots", s, lines);
        r.bow_piezo_constants = bowing(e, "bow-piezo-electric-constants", s, lines);
        r.bow_elastic_constants = bowing(e, "bow-elastic-constants", s, lines);
        if constexpr (zb) {
            r.bow_luttinger_params = bowing(e, "bow-Luttinger-parameters", s, lines);
            if (s.real_count != 5) error(s, 21);
        }
        r.bow_kp_6x6_params = bowing(e, "bow-6x6kp-parameters", s, lines);
        if (s.real_count != s.number_of_6x6kp_parameters) error(s, 17);
        r.bow_kp_8x8_params = bowing(e, "bow-8x8kp-parameters", s, lines);
        if (s.real_count != s.number_of_8x8kp_parameters) error(s, 18);
        if constexpr (!zb) r.bow_pyro_polarization = bowing(e, "bow-pyro-polarization", s, lines);
        s.own_list = false;
        // Covers the ternary's own entry only. The end binaries carry marks of their own, so a
        // filled ternary can still have an end without values.
        r.filled = true;

        // The end binaries, each read in full from its own entry; one of a
        // type the database does not know stays without values.
        const auto read_end = [&](auto& binary, const binary_numbers& numbers) {
            // Each end gets its own walk from the start of the keyword, so the entries may stand
            // in either order and both ends may even be of one type.
            entries b(t.binary_keyword, source::database);
            if (find_entry(b, "binary-type", binary.binary_type, s)) read_binary_entry(b, binary, numbers, s);
        };
        read_end(r.binary_x, binary_x_numbers);
        read_end(r.binary_1mx, binary_1mx_numbers);
        // An unfilled end has empty lists, which would fail every comparison although the input
        // may still describe that binary.
        if (r.binary_x.filled && r.binary_1mx.filled) check_ternary(r, s, lines);

        // Their names, from the materials the database knows by type.
        name_after_default_materials(r.binary_x, s);
        name_after_default_materials(r.binary_1mx, s);
    }
}

// The expectations of the traits' crystal, read under the name of `routine`.
expected_counts expectations_for(const reader_traits& traits, std::string_view routine) {
    // The traits are copied to change the name. The copy lives as long as the state that points to
    // it, and no pointer leaves the function.
    reader_traits t = traits;
    t.name = routine;
    state s;
    s.traits = &t;
    read_expectations(s);
    // Positional, with the 8x8 length ahead of the 6x6 one, the other way round than in
    // binary_numbers.
    return {s.number_of_8x8kp_parameters, s.number_of_6x6kp_parameters, s.number_uniax_vb_def_pots};
}

// The fill of a ternary's end binary, under the caller's name and numbers.
template <class Binary>
bool reload_binary(const reader_traits& ternary_traits, Binary& r, const database_checks& checks) {
    // Ternary traits are used on purpose: with them head also prints the type of the binary being
    // read, which the caller's routine name alone does not tell.
    reader_traits t = ternary_traits;
    t.name = checks.routine;
    state s;
    s.traits = &t;
    // From here error goes to the caller's messages. A missing value or a short band list does not
    // pass through error and is still reported by the functions above, under the caller's name.
    s.checks = &checks;
    // The caller supplies the expected lengths, so the expectations are not walked again for each
    // binary.
    s.number_of_8x8kp_parameters = checks.expected.number_of_8x8kp_parameters;
    s.number_of_6x6kp_parameters = checks.expected.number_of_6x6kp_parameters;
    s.number_uniax_vb_def_pots = checks.expected.number_uniax_vb_def_pots;
    entries e(t.binary_keyword, source::database);
    // Nothing has been written to the record at this point, so after false it still holds what the
    // caller had in it.
    if (!find_entry(e, "binary-type", r.binary_type, s)) return false;
    // The caller's own numbers, which need not follow the layout of decode, since they are handed
    // to fail as they are.
    const binary_numbers numbers = {checks.conduction, checks.valence, checks.kp6x6,    checks.kp8x8,
                                    checks.uniax,      checks.varshni, checks.luttinger};
    read_binary_entry(e, r, numbers, s);
    name_after_default_materials(r, s);
    return true;
}

template <class Binary>
void require_filled_binary(const reader_traits& t, const std::vector<Binary>& records, int nth,
                           const type_material_info& material) {
    // A place of 0 means the kind is not listed and no record exists, so there is nothing to
    // require.
    if (nth < 1 || static_cast<std::size_t>(nth) > records.size()) return; // kind not listed
    if (records[static_cast<std::size_t>(nth - 1)].filled) return;
    // A bare state is enough, because no_entry prints the routine name from the traits and takes
    // the rest as arguments.
    state s;
    s.traits = &t;
    no_entry(s, material, t.binary_keyword, "binary-type");
}

template <class Ternary>
void require_filled_ternary(const reader_traits& t, const std::vector<Ternary>& records, int nth,
                            const type_material_info& material) {
    if (nth < 1 || static_cast<std::size_t>(nth) > records.size()) return;
    const Ternary& r = records[static_cast<std::size_t>(nth - 1)];
    state s;
    s.traits = &t;
    // Tested before the end binaries: a ternary without an entry has no end types yet, and a
    // message about them would name nothing useful.
    if (!r.filled) no_entry(s, material, t.ternary_keyword, "ternary-type");
    // The type of the end goes along, which switches no_entry to the wording for an end binary and
    // adds its type to the message.
    for (const auto* binary : {&r.binary_x, &r.binary_1mx})
        if (!binary->filled) no_entry(s, material, t.binary_keyword, "binary-type", &binary->binary_type);
}

} // namespace

// The final test that each material got its values. It belongs after the default readers and after
// anything that may fill records from the input; the first record still unfilled ends the run.
void require_filled_records() {
    const auto& info = module_type_material_info::material_info;
    // The second bound keeps a material without a place in the numbering from being looked up.
    for (std::size_t n = 0; n < info.size() && n < material_to_nth_model.size(); ++n) {
        const int nth = material_to_nth_model[n];
        switch (info[n].material_model_number) {
        case 1:
            require_filled_binary(zb_binary, binary_zb_dflt, nth, info[n]);
            break;
        case 2:
            require_filled_ternary(zb_ternary, ternary_zb_dflt, nth, info[n]);
            break;
        case 3:
            require_filled_binary(wz_binary, binary_wz_dflt, nth, info[n]);
            break;
        case 4:
            require_filled_ternary(wz_ternary, ternary_wz_dflt, nth, info[n]);
            break;
        // Other model numbers have no records here, so nothing is tested for them.
        default:
            break;
        }
    }
}

// The binary traits serve for ternaries as well, since both name the same expectations keyword.
expected_counts zb_default_expectations(std::string_view routine) {
    return expectations_for(zb_binary, routine);
}

expected_counts wz_default_expectations(std::string_view routine) {
    return expectations_for(wz_binary, routine);
}

// Returns false when the database has no entry of the record's binary type; a faulty entry ends
// the run instead.
bool reload_zb_binary(type_binary_zb_dflt& r, const database_checks& checks) {
    return reload_binary(zb_ternary, r, checks);
}

bool reload_wz_binary(type_binary_wz_dflt& r, const database_checks& checks) {
    return reload_binary(wz_ternary, r, checks);
}

// The records must have been allocated from the same numbering, as a place beyond the vector is
// skipped without a message.
void default_zb_binary_models(const std::vector<int>& material_to_nth_model) {
    default_binary_models<type_binary_zb_dflt>(zb_binary, material_to_nth_model);
}

void default_zb_ternary_models(const std::vector<int>& material_to_nth_model) {
    default_ternary_models<type_ternary_zb_dflt>(zb_ternary, material_to_nth_model);
}

void default_wz_binary_models(const std::vector<int>& material_to_nth_model) {
    default_binary_models<type_binary_wz_dflt>(wz_binary, material_to_nth_model);
}

// Template argument and traits are a pair: a wurtzite type with zincblende traits would compile
// and read the wrong keywords into the records.
void default_wz_ternary_models(const std::vector<int>& material_to_nth_model) {
    default_ternary_models<type_ternary_wz_dflt>(wz_ternary, material_to_nth_model);
}

} // namespace sq3::material_models
