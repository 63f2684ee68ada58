/*
 * Reads the contacts of the input into mod_poisson_regions in three walks over the same block. The
 * first counts the entries, the second puts each entry's region cluster in the record of its
 * Poisson cluster number, and the third adds the kind and its values. Between the second and third
 * walk the numbers are checked, so the values go to records that are known to exist. The region
 * clusters must be known before, since cluster_to_material gives their number. Each error found
 * ends the run through input_error.
 */
#include "input_parser/contacts/module_get_poisson_clusters.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::module_get_poisson_clusters {

// The largest Poisson cluster number met in the counting pass, despite the name not a region
// cluster number; 0 when there are no entries.
int max_region_number = 0;

void reset() {
    max_region_number = 0;
}

namespace {

const run_state::registrar registered{reset};

using block_entries::entries;

constexpr std::string_view keyword = "$poisson-boundary-conditions";

// The input words of every kind and the word stored for it.
struct kind_word {
    std::string_view input;
    std::string_view stored;
};
// Three spellings per kind are accepted and no others: "diRICHLET" is error 8. The stored words
// are those that read_values and the contact inquiries compare with. Keep the array size equal to
// the number of rows, since a left-over element would hold an empty word and match an empty type.
// A new kind also needs its branch in read_values, or it falls into the last one.
constexpr std::array<kind_word, 21> kind_words = {{
    {"Dirichlet", "Dirichlet"},
    {"dirichlet", "Dirichlet"},
    {"DIRICHLET", "Dirichlet"},
    {"Neumann", "Neumann"},
    {"neumann", "Neumann"},
    {"NEUMANN", "Neumann"},
    {"Mixed", "mixed"},
    {"mixed", "mixed"},
    {"MIXED", "mixed"},
    {"Ohmic", "ohmic"},
    {"ohmic", "ohmic"},
    {"OHMIC", "ohmic"},
    {"Schottky", "Schottky"},
    {"schottky", "Schottky"},
    {"SCHOTTKY", "Schottky"},
    {"Fermi", "Fermi"},
    {"fermi", "Fermi"},
    {"FERMI", "Fermi"},
    {"Fermi-linear", "Fermi-linear"},
    {"fermi-linear", "Fermi-linear"},
    {"FERMI-LINEAR", "Fermi-linear"},
}};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// What the framed message of an error reports besides its number.
struct error_context {
    // Left null by errors 3, 9 and 10, which are found after the walk has ended; their cases must
    // not use it.
    const entries* e = nullptr; // the walk: specifier and line of the place lines
    // The calls of input_error name the members they set, and designated initializers must follow
    // the order of declaration, so members cannot be reordered freely.
    int poisson_cluster = 0;
    int region_cluster = 0;
    // The number the message quotes: the cluster number for error 1, the count of region clusters
    // for error 9, the list size for error 21.
    int value = 0;
    std::string word = {};
    bool unique = true;
    // Must be set for error 2, whose case goes through it without a test.
    const std::vector<char>* check = nullptr;
    // The two contacts on one region cluster: their Poisson cluster numbers
    // and the lines of their region-cluster-number.
    std::array<int, 2> contacts{};
    std::array<int, 2> contact_lines{};
};

void place_lines(std::string_view specifier, int line) {
    out::line(" keyword  : " + std::string(keyword));
    out::line(" specifier: " + std::string(specifier));
    out::print({"line     : ", line});
}

void place_lines(const entries& e) {
    place_lines(e.specifier(), e.line());
}

// Does not return, and the callers rely on it: they use the value, pointer or word they tested
// without an else branch. Several numbers share one text, so the number tells only which call
// found the error.
[[noreturn]] void input_error(int ierr, const error_context& c) {
    out::line("!--------------------------------------------------------------!");
    out::line("! Detected ERROR in SUBROUTINE get_poisson_clusters.           !");
    out::line("!--------------------------------------------------------------!");
    out::line("");
    switch (ierr) {
    case 1:
        out::line(" Poisson cluster numbers must be positive!");
        out::print({"Found: ", c.e->specifier(), " = ", c.value});
        place_lines(*c.e);
        break;
    case 2: {
        out::line(" Poisson cluster numbers either not unique or not defined");
        out::line(" or can't be sorted to get ascending dense order, starting");
        out::line(" at one.");
        out::print({"Unique  = ", c.unique});
        // Built at run time because there is one flag per entry. For two entries numbered 1 and 3
        // the line shows true, false, with Unique true; for two entries both numbered 1 it shows
        // the same flags with Unique false.
        std::vector<fortran_format::item> flags{"Check   = "};
        // The comparison turns the stored char into a bool, so that it is passed on as a logical
        // value and not as a character.
        for (char f : *c.check)
            flags.emplace_back(f != 0);
        out::line(fortran_format::free_format(flags));
        out::line(" .FALSE. signals missing input.");
        out::line(" Last input read: ");
        place_lines(*c.e);
        break;
    }
    case 3:
        out::line(" Various Poisson boundary conditions applied to the same");
        out::line(" region cluster.");
        out::print({"Problem with cluster number : ", c.region_cluster});
        out::print({"Poisson clusters " + std::to_string(c.contacts[0]) + " and " +
                    std::to_string(c.contacts[1]) +
                    " both take this region cluster; their entries stand at:"});
        // The walk is over by now, so the two places come from the lines kept during the numbering
        // pass.
        for (int line : c.contact_lines)
            place_lines("region-cluster-number", line);
        break;
    case 4:
        out::line(" I need a voltage for a Dirichlet boundary condition!");
        place_lines(*c.e);
        break;
    case 5:
        out::line(" I need a field for a Neumann boundary condition!");
        place_lines(*c.e);
        break;
    case 6:
    case 7:
        out::line(" I need a field and a voltage for a mixed boundary condition!");
        place_lines(*c.e);
        break;
    case 8:
        out::line(" Don't know that type of boundary condition = " + c.word);
        out::line(" Known types are: Dirichlet, Neumann, mixed, Ohmic, Schottky, Fermi, Fermi-linear");
        place_lines(*c.e);
        break;
    case 9:
    case 10:
        out::line(" Region cluster number used for poisson boundary condition");
        out::line(" not defined");
        out::print({"poisson-cluster-number = ", c.poisson_cluster});
        out::print({"specified region-cluster-number = ", c.region_cluster});
        if (ierr == 9)
            out::print({"Maximum cluster number I know = ", c.value});
        else
            out::line(" Minimum cluster number I accept = 1");
        break;
    case 11:
    case 12:
    case 13:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
        out::line(" Missing input for");
        place_lines(*c.e);
        break;
    case 14:
    case 20:
        out::line(" Don't know that type of contact control = " + c.word);
        out::line(" Known types are: 'current' or 'voltage'");
        place_lines(*c.e);
        break;
    case 21:
        out::line(" Wrong input for");
        place_lines(*c.e);
        out::line(" Expected size of integer array should be equal to '2'.");
        out::print({"I found: SIZE(inarval) = ", c.value});
        break;
    default:
        out::print({"Unknown error number: ierr = ", ierr});
        break;
    }
    stop();
}

// The entry's Poisson cluster number; false once the walk has no further
// entry (after the last one, or at an entry without the number).
bool next_entry(entries& e, int& k) {
    // get is asked only when next has found an entry. All passes end at the same entry because
    // they all walk through this function, which keeps the count of the first valid for the
    // others.
    return e.next() && e.get("poisson-cluster-number", k);
}

// A value the contact's kind needs; a missing one is error `ierr`.
double required_real(entries& e, std::string_view specifier, int ierr) {
    double v = 0.0;
    // input_error does not return, so the 0.0 above is never handed out in place of a missing
    // value.
    if (!e.get(specifier, v)) input_error(ierr, {.e = &e});
    return v;
}

// "contact-control" of an ohmic or Schottky contact: "voltage" or "current".
std::string contact_control(entries& e, int missing, int unknown) {
    std::string control;
    if (!e.get("contact-control", control)) input_error(missing, {.e = &e});
    // The copy is complete before the assignment, so the view into control is not read while
    // control changes.
    control = std::string(trimmed(control));
    // Only these two lower-case words pass, which lets the callers treat "not voltage" as
    // "current".
    if (control != "voltage" && control != "current") input_error(unknown, {.e = &e, .word = control});
    return control;
}

// Completes a record whose two cluster numbers were set in the numbering pass. Values that belong
// to another kind are not asked for, so their presence in the entry raises no error here.
void read_values(entries& e, pois_info& r) {
    std::string word;
    if (!e.get("boundary-condition-type", word)) input_error(11, {.e = &e});
    const std::string given(trimmed(word));
    const kind_word* kind = nullptr;
    // The input words are all different, so at most one row matches and running to the end does no
    // harm.
    for (const auto& w : kind_words)
        if (w.input == given) kind = &w;
    if (!kind) input_error(8, {.e = &e, .word = given});

    // Only the group of the entry's own kind keeps values.
    const int k = r.poisson_cluster_number, rc = r.region_cluster_number;
    // Clears the whole record, which is why both cluster numbers are saved above and put back
    // below.
    r = pois_info{};
    r.poisson_cluster_number = k;
    r.region_cluster_number = rc;
    r.typeC = std::string(kind->stored);
    const std::string_view t = kind->stored;
    if (t == "Dirichlet") {
        r.dirichlet_bc.potential = required_real(e, "potential", 4);
    } else if (t == "Neumann") {
        r.neumann_bc.electric_field = required_real(e, "electric-field", 5);
    } else if (t == "mixed") {
        r.mixed_bc.potential = required_real(e, "potential", 6);
        r.mixed_bc.electric_field = required_real(e, "electric-field", 7);
    } else if (t == "ohmic") {
        r.ohmic_bc.controlc = contact_control(e, 11, 14);
        // Just one of the two values is required; the other stays 0, so readers must look at
        // controlc first.
        if (r.ohmic_bc.controlc == "voltage")
            r.ohmic_bc.applied_voltage = required_real(e, "applied-voltage", 12);
        else
            r.ohmic_bc.fixed_current = required_real(e, "fixed-current", 13);
    } else if (t == "Schottky") {
        r.schottky_bc.controlc = contact_control(e, 15, 20);
        // The barrier is needed under either control, with separate error numbers for the two
        // cases.
        if (r.schottky_bc.controlc == "voltage") {
            r.schottky_bc.applied_voltage = required_real(e, "applied-voltage", 16);
            r.schottky_bc.schottky_barrier = required_real(e, "schottky-barrier", 17);
        } else {
            r.schottky_bc.fixed_current = required_real(e, "fixed-current", 18);
            r.schottky_bc.schottky_barrier = required_real(e, "schottky-barrier", 19);
        }
    } else if (t == "Fermi") {
        r.fermi_bc.applied_voltage = required_real(e, "applied-voltage", 12);
    } else {
        // Only "Fermi-linear" is left here, as kind_words stores no word beyond the seven kinds.
        const std::vector<int>* refs = nullptr;
        if (!e.get("Fermi-linear-reference-clusters", refs)) input_error(12, {.e = &e});
        // Checked before the two elements are read; a shorter list would be read past its end, and
        // a longer one is refused, not cut.
        if (refs->size() != 2) input_error(21, {.e = &e, .value = static_cast<int>(refs->size())});
        r.fermilinear_bc.reference_clusterv = {(*refs)[0], (*refs)[1]};
    }
}

} // namespace

// Starts from an empty table each time, so a second call replaces the contacts and does not add to
// them.
void get_poisson_clusters() {
    namespace pr = mod_poisson_regions;
    max_region_number = 0;
    pr::poisson_regions.clear();
    // Set before the first entry is read, so that a block without entries also counts as read.
    pr::poisson_regions_allocated = true;

    // Counting pass: the number of entries and the largest cluster number.
    int count = 0;
    {
        entries e(keyword);
        int k = 0;
        while (next_entry(e, k)) {
            // Later passes use k as a 1-based index; this test gives them its lower bound.
            if (k < 1) input_error(1, {.e = &e, .value = k});
            if (k > max_region_number) max_region_number = k;
            ++count;
        }
    }
    // No contacts is a valid input: the table stays empty and the flag set.
    if (count == 0) return;

    // Numbering pass. The records are sized by the number of entries, never
    // by a number the input gives: a number beyond it cannot be dense.
    const int n = count;
    std::vector<char> logical_vector_mask(static_cast<std::size_t>(n), 0);
    std::vector<int> region_cluster_lines(static_cast<std::size_t>(n), 0);
    pr::poisson_regions.assign(static_cast<std::size_t>(n), pois_info{});
    bool unique = true, beyond = false;
    {
        entries e(keyword);
        int k = 0;
        while (next_entry(e, k)) {
            int r = 0;
            if (!e.get("region-cluster-number", r)) input_error(11, {.e = &e});
            // There is no record for such a number, so it is only noted and the walk goes on.
            // Entries 1, 2 and 5 give n = 3: 5 is skipped, the flags end as 1, 1, 0, and error 2
            // follows.
            if (k > n) {
                beyond = true;
                continue;
            }
            pr::region(k).poisson_cluster_number = k;
            pr::region(k).region_cluster_number = r;
            at1(region_cluster_lines, k) = e.line();
            // Tested before the flag is set, or every entry would look like a duplicate. A
            // repeated number overwrites the earlier record, which does not matter because error 2
            // then ends the run.
            if (at1(logical_vector_mask, k)) unique = false;
            at1(logical_vector_mask, k) = 1;
        }
        // n different numbers within 1 .. n must fill every place, so the flags can have a gap
        // only after a duplicate or a number beyond n; the loop confirms it.
        bool dense = unique && !beyond;
        for (char f : logical_vector_mask)
            dense = dense && f;
        // Stays inside this block because the message takes its last place from the walk e.
        if (!dense) input_error(2, {.e = &e, .unique = unique, .check = &logical_vector_mask});
    }

    // No two contacts on one region cluster, whatever their kinds.
    for (int j = 1; j < n; ++j)
        for (int k = j + 1; k <= n; ++k)
            if (pr::region(j).region_cluster_number == pr::region(k).region_cluster_number)
                input_error(3,
                            {.region_cluster = pr::region(j).region_cluster_number,
                             .contacts = {j, k},
                             .contact_lines = {at1(region_cluster_lines, j), at1(region_cluster_lines, k)}});
    // The table's size is the highest region cluster number accepted. With 4 clusters a contact on
    // 5 is error 9 and one on 0 is error 10; two contacts that share such a number have already
    // stopped at error 3.
    const int clusters = static_cast<int>(module_cluster_to_material::cluster_to_material.size());
    for (int k = 1; k <= n; ++k) {
        const int r = pr::region(k).region_cluster_number;
        if (r > clusters) input_error(9, {.poisson_cluster = k, .region_cluster = r, .value = clusters});
        if (r < 1) input_error(10, {.poisson_cluster = k, .region_cluster = r});
    }

    // Value pass.
    entries e(keyword);
    int k = 0;
    // The numbers need no new test: the numbering pass has shown that they are 1 .. n without
    // repeats, so each record is filled once.
    while (next_entry(e, k))
        read_values(e, pr::region(k));
}

} // namespace sq3::module_get_poisson_clusters
