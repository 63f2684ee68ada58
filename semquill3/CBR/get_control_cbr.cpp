/*
 * Reads the CBR section of the input into control_cbr and the lead table of cbr_mod, and saves the
 * settings to a raw file. get_control_cbr drops the previous reading, then takes the flags, the
 * number of leads, their regions, the modes and the energy grid. That order matters: the lead
 * table gets its size with the regions, and the modes are stored in it afterwards. A rejected
 * value goes through fail, which ends the run, so code after a check can rely on it.
 * save_control_cbr writes the values as a fixed sequence of records and expects a completed
 * reading.
 */
#include "CBR/get_control_cbr.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "output/get_control_output.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace sq3::mod_get_control_cbr {

namespace {

namespace cc = control_cbr;
using block_entries::entries;
using block_entries::place_labels;

constexpr std::string_view keyword = "$CBR-current";

// The four forms of the place lines of the reader's errors.
constexpr place_labels place_a = block_entries::labels::padded({"line: ", "keyword:   ", "specifier: "});
constexpr place_labels place_b = block_entries::labels::padded({"line:", "keyword:", "specifier:"});
constexpr place_labels place_c = block_entries::labels::padded({"line: ", "keyword: ", "specifier: "});
constexpr place_labels place_d = {"line:", "keyword:    ", "specifier:  "};

// An error of the reader: its heading, its message lines, the place of the
// specifier fetched last, then the stop.
[[noreturn]] void fail(const entries& e, const place_labels& place, const std::function<void()>& message) {
    // The message is a callable so that it can print several lines between the banner and the
    // place. The place is that of the last specifier fetched, so a check has to fail before the
    // next get, or the error points at the wrong line.
    out::print({"**************** ERROR ***************************"});
    message();
    block_entries::place_lines(e, place);
    stop();
}
[[noreturn]] void fail(const entries& e, const place_labels& place, std::string_view message) {
    fail(e, place, [&] { out::print({message}); });
}

// A yes/no flag of this section: only the lower-case words count.
bool flag(entries& e, std::string_view specifier, bool absent, bool print) {
    // The value of absent holds when the specifier is missing. Anything but the two exact words
    // stops the run, so 'Yes' is an error and not a silent 'no'. The echo shows the result,
    // including a default.
    std::string value;
    bool result = absent;
    if (e.get(specifier, value)) {
        if (value != "yes" && value != "no")
            fail(e, place_a, "Input for this flag should be either 'yes' or 'no'.");
        result = value == "yes";
    }
    if (print) out::print({std::string(specifier) + " = ", result ? "yes" : "no"});
    return result;
}

int required_int(entries& e, std::string_view specifier, const place_labels& place,
                 std::string_view message) {
    int value = 0;
    if (!e.get(specifier, value)) fail(e, place, message);
    return value;
}

double required_double(entries& e, std::string_view specifier) {
    double value = 0.0;
    if (!e.get(specifier, value)) fail(e, place_b, "Please specify:");
    return value;
}

// Gives back a reference to the list the reader found, without copying it. The pointer is
// dereferenced only after get has reported success, as fail does not return.
const std::vector<int>& required_list(entries& e, std::string_view specifier, const place_labels& place) {
    const std::vector<int>* list = nullptr;
    if (!e.get(specifier, list)) fail(e, place, "SINCE read-in-CBR-states = 'no', you have to specify:");
    return *list;
}

// A list whose length must be the number of leads (errors 5 and 8).
void check_length(const entries& e, const place_labels& place, const std::vector<int>& list,
                  std::string_view name, std::string_view size_label, std::string_view leads_label) {
    // The callers index the list from 1 to num_leads right after this, so equal lengths keep those
    // accesses in range. A negative num_leads can never match and ends here too.
    if (static_cast<int>(list.size()) == cc::num_leads) return;
    fail(e, place, [&] {
        out::print({"number of entries in '" + std::string(name) + "' must be equal to 'num-leads'!"});
        out::print({size_label, static_cast<int>(list.size())});
        out::print({leads_label, cc::num_leads});
    });
}

// The leads are sized once their count matches the list of their regions: a
// count below 1 or beyond the list stops there, before it sizes anything.
void read_lead_regions(entries& e, int dim) {
    // The clamp to 0 keeps a negative count from turning into a huge unsigned size. Assigning
    // fresh entries also discards whatever a lead held before.
    const auto size_leads = [] {
        cbr_mod::cbr_leadv.assign(static_cast<std::size_t>(std::max(cc::num_leads, 0)), {});
    };
    if (dim == 1) {
        size_leads();
        // A one-dimensional device has no choice to make: each lead lies in region 1 and
        // propagates along x, and neither list is read from the input.
        for (auto& l : cbr_mod::cbr_leadv) {
            l.lead_qr_num = 1;
            l.propagation_direction = 1;
        }
    } else {
        const auto& regions = required_list(e, "lead-qr-numbers", place_a);
        check_length(e, place_c, regions, "lead-qr-numbers",
                     "SIZE(lead-qr-numbers) = ", "num-leads             = ");
        size_leads();
        for (int i = 1; i <= cc::num_leads; ++i)
            cbr_mod::lead(i).lead_qr_num = at1(regions, i);
        // The regions are already stored at this point, but a bad one stops the run before
        // anything uses it.
        if (std::any_of(regions.begin(), regions.end(), [](int r) { return r < 1; }))
            fail(e, place_c, "lead qr numbers must be positive!");

        const auto& directions = required_list(e, "propagation-direction", place_b);
        check_length(e, place_a, directions, "propagation-direction",
                     "SIZE(propagation-direction) = ", "num-leads                   = ");
        for (int i = 1; i <= cc::num_leads; ++i)
            cbr_mod::lead(i).propagation_direction = at1(directions, i);
        // Besides being a rule for the input, this range protects the lookup below, which uses the
        // direction as an index into a three-letter text.
        if (std::any_of(directions.begin(), directions.end(), [](int d) { return d < 1 || d > 3; }))
            fail(e, place_b, "propagation-direction must be 1,2, or 3 (i.e. x, y or z direction)!");
    }
    // Direction 1 gives "x", 2 gives "y" and 3 gives "z". This runs for one-dimensional devices as
    // well, whose direction was set to 1 above.
    for (auto& l : cbr_mod::cbr_leadv)
        l.propagation_directionc = std::string(1, "xyz"[l.propagation_direction - 1]);
}

// Needs the lead table at its final size, so it has to follow read_lead_regions. The default of
// one mode is stored first and stays when a one-dimensional input leaves the specifier out; with
// more dimensions the specifier is required.
void read_modes(entries& e, int dim) {
    for (auto& l : cbr_mod::cbr_leadv)
        l.num_modes_used.allocate({3}, 1);
    const std::vector<int>* modes = nullptr;
    if (!e.get("num-modes-per-lead", modes)) {
        if (dim > 1)
            fail(e, place_a,
                 "Please specify number of modes used for calculation of transmission for each lead:");
        return;
    }
    if (static_cast<int>(modes->size()) != cc::num_leads)
        fail(e, place_d, [&] {
            out::print({"number of entries in 'num-modes-per-lead' must be equal to 'num-leads'!"});
            block_entries::values_line("     num-modes-per-lead  = ", *modes);
            out::print({"SIZE(num-modes-per-lead) = ", static_cast<int>(modes->size())});
            out::print({"num-leads                = ", cc::num_leads});
        });
    out::print({"Preliminary: Generalize CBR_LeadV(i)%NUM_MODES_USED(3) later..."});
    for (int i = 1; i <= cc::num_leads; ++i) {
        const int m = at1(*modes, i);
        // One number per lead is read and copied into all three entries: the input 4 6 gives lead
        // 1 the entries 4, 4, 4 and lead 2 the entries 6, 6, 6.
        cbr_mod::lead(i).num_modes_used.fill(m);
        if (m < 1)
            fail(e, place_d, [&] {
                out::print({"'num-modes-per-lead' numbers must be positive!"});
                block_entries::values_line("num-modes-per-lead = ", *modes);
            });
        out::write("(A,I5,A,I3,A)", {" ==> Setting num-modes-per-lead = ", m, " for lead #", i, "."});
        // Together with the test above, this leaves 1 as the sole mode count accepted in one
        // dimension.
        if (dim == 1 && m > 1)
            fail(e, place_d, [&] {
                out::print(
                    {"'num-modes-per-lead' numbers must be exactly equal to '1 1' in a 1D simulation."});
                block_entries::values_line("num-modes-per-lead = ", *modes);
            });
    }
}

void read_energy_grid(entries& e) {
    const int used = required_int(e, "num-eigenvectors-used", place_b, "Please specify:");
    // No eigenvector would carry the transmission: every energy would give 0.
    if (used < 1)
        fail(e, place_b, [&] {
            out::print({"'num-eigenvectors-used' must be at least 1."});
            out::print({"num-eigenvectors-used = ", used});
        });
    // The single number from the input fills all three entries, as with the modes of a lead.
    cc::num_eigenvectors_used.allocate({3}, used);
    out::print({"Preliminary: Allocated NUM_EIGENVECTORS_USED(3). Generalize this later..."});
    block_entries::values_line("num-eigenvectors-used = ", std::vector<int>(cc::num_eigenvectors_used.begin(),
                                                                            cc::num_eigenvectors_used.end()));
    cc::e_min = required_double(e, "E-min");
    out::write("(A,EN22.12,A)", {" Minimum energy for CBR: E-min = ", cc::e_min, " [eV]"});
    cc::e_max = required_double(e, "E-max");
    out::write("(A,EN22.12,A)", {" Maximum energy for CBR: E-max = ", cc::e_max, " [eV]"});
    // Written as a negated "less than" so that equal limits and a NaN are refused as well. The
    // place printed is that of E-max, the specifier fetched last.
    if (!(cc::e_min < cc::e_max))
        fail(e, place_b, [] {
            out::print({"E-min must be less than E-max."});
            out::print({"E-min = ", cc::e_min});
            out::print({"E-max = ", cc::e_max});
        });
    const int steps = required_int(e, "num-energy-steps", place_b, "Please specify:");
    // Each energy step is a solve and a line of every result file (a count
    // below 1 is refused with the energy grid).
    if (steps > 1000000)
        fail(e, place_b, [steps] {
            out::print({"'num-energy-steps' must not be above 1000000."});
            out::print({"num-energy-steps = ", steps});
        });
    // Steps are intervals and grid points are their ends, so there is one point more: 100 steps
    // give 101 energies. The upper limit on steps, checked first, also keeps this sum far from
    // overflow.
    cc::num_energy_gridpoints = steps + 1;
    out::write("(A,I6)", {" Number of energy steps for CBR: num-energy-steps = ", steps});

    std::string grid;
    // Set before the specifier is looked up, so that a missing entry means no adaptive grid and
    // nothing survives from an earlier reading.
    cc::adaptiveenergygridl = false;
    cc::adaptiveenergygridc = "no";
    if (e.get("adaptive-energy-grid", grid)) {
        out::print({"adaptive-energy-grid = ", grid});
        // The input words are translated into the internal names that control_cbr holds. An
        // unknown word stops the run, so the flag set below is true for exactly the three adaptive
        // kinds.
        if (grid == "adaptive-exponential")
            cc::adaptiveenergygridc = "AdaptiveExponentialGrid";
        else if (grid == "adaptive-linear")
            cc::adaptiveenergygridc = "AdaptiveLinearGrid";
        else if (grid == "adaptive-NEGF")
            cc::adaptiveenergygridc = "AdaptiveGridNEGF";
        else if (grid != "no")
            fail(e, place_a, [] {
                for (const char* l : {"Input for this flag should be either", "'adaptive-exponential' or",
                                      "'adaptive-linear' or ", "'adaptive-NEGF' or 'no'."})
                    out::print({l});
            });
        cc::adaptiveenergygridl = grid != "no";
    }

    std::string modes;
    // The default when the specifier is missing. Unlike the grid kinds, an accepted word is stored
    // exactly as it was typed.
    cc::cbr_leadmodesc = "CBR-lead-Hamiltonian";
    if (e.get("lead-modes-calculation", modes)) {
        out::print({"lead-modes-calculation = ", modes});
        if (modes != "semquill3-quantum-cluster" && modes != "CBR-quantum-cluster" &&
            modes != "CBR-lead-Hamiltonian")
            fail(e, place_a, [] {
                for (const char* l : {"Input for this flag should be either",
                                      "'semquill3-quantum-cluster' or", "'CBR-quantum-cluster' or "})
                    out::print({l});
            });
        cc::cbr_leadmodesc = modes;
    }
}

// A repeated reading (the reader runs at every outer step) starts without the
// lead table, the eigenvector counts and the degeneracies of the last one.
void forget_previous_reading() {
    // The CBR arrays go first, while the lead table of the last reading still exists; the table is
    // cleared after that.
    if (allocate_cbr_mod::cbr_arrays_held()) allocate_cbr_mod::deallocate_cbr();
    cbr_mod::cbr_leadv.clear();
    cc::num_eigenvectors_used.deallocate();
    cc::num_deg_v.deallocate();
}

} // namespace

// Can be called repeatedly, and each call starts from a cleared state. The flags are switched off
// before the first return, so an input without the section, or without its directory, leaves the
// CBR off even if an earlier reading had turned it on.
void get_control_cbr() {
    forget_previous_reading();
    cc::calculatecbr_l = cc::calculatecbr_dos_l = cc::selfconsistentcbr_l = false;
    cc::adaptiveenergygridc = "no";
    cc::main_qr_num = 0;

    entries e(keyword);
    e.next();
    std::string directory;
    // The directory acts as the switch for the whole section: without it nothing further is read,
    // no error is raised, and the lead table stays empty.
    if (!e.get("destination-directory", directory)) return;
    cc::cbr_directoryc = get_control_output::destination_directory(directory);

    const int dim = module_common_masks::domain_dimension;
    cc::calculatecbr_l = flag(e, "calculate-CBR", false, false);
    cc::calculatecbr_dos_l = flag(e, "calculate-CBR-DOS", false, true);
    cc::selfconsistentcbr_l = flag(e, "self-consistent-CBR", false, true);
    cc::extractquasifermilevell = flag(e, "extract-quasi-Fermi-level", true, true);
    // The flags depend on each other. Without calculate-CBR the other two are cleared, even if the
    // input says 'yes'. With it, a self-consistent run forces the density of states on: calculate
    // 'yes', DOS 'no', self-consistent 'yes' ends with DOS true. The echoes above were printed
    // before this step and show the values as read.
    if (!cc::calculatecbr_l)
        cc::calculatecbr_dos_l = cc::selfconsistentcbr_l = false;
    else if (cc::selfconsistentcbr_l)
        cc::calculatecbr_dos_l = true;
    cc::read_in_cbr_statesl = flag(e, "read-in-CBR-states", false, false);

    cc::main_qr_num =
        required_int(e, "main-qr-num", place_b, "SINCE read-in-CBR-states = 'no' you have to specify:");
    // One dimension always has two leads, one per end, and num-leads is then not looked up at all.
    cc::num_leads = dim == 1 ? 2
                             : required_int(e, "num-leads", place_b,
                                            "SINCE read-in-CBR-states = 'no', you have to specify:");
    read_lead_regions(e, dim);
    read_modes(e, dim);
    read_energy_grid(e);
    // Comes last, when the leads, modes and energy grid have all been read and stored.
    check_somethings();
}

// The order, type and length of the records form the file layout. A reader has to take them in the
// same sequence, so a change here needs the same change there.
void save_control_cbr() {
    const std::string name = cc::cbr_directoryc + "Save_control_CBR.raw";
    raw_records::record_writer w(name, "save_control_CBR", [&] {
        out::write("(A,A)", {" Unable to open file: ", name});
        out::write("(A)", {" See if directory exists."});
        stop();
    });
    // Collects one integer per lead, in the order of the lead table, with field choosing the
    // member.
    const auto each = [](auto field) {
        std::vector<std::int32_t> v;
        for (const auto& l : cbr_mod::cbr_leadv)
            v.push_back(field(l));
        return v;
    };
    const auto ints = [&w](const std::vector<std::int32_t>& v) {
        // The record length in bytes is announced before the data, at four bytes per 32-bit
        // integer: two leads make a record of 8 bytes. It must agree with what put_ints writes.
        w.begin(4 * v.size());
        w.put_ints(v);
        w.end();
    };
    w.int_record(cc::main_qr_num);
    w.int_record(cc::num_leads);
    ints(each([](const cbr_mod::cbr_lead& l) { return l.lead_qr_num; }));
    ints(each([](const cbr_mod::cbr_lead& l) { return l.propagation_direction; }));
    // Logicals are announced at four bytes each, like the integers, and the values of all leads
    // share one record.
    w.begin(4 * cbr_mod::cbr_leadv.size());
    for (const auto& l : cbr_mod::cbr_leadv)
        w.put_logical(l.lead_below_device_l);
    w.end();
    // Here each lead has a record of its own, with the three entries that read_modes allocated.
    // The number of these records follows from num_leads, written earlier.
    for (const auto& l : cbr_mod::cbr_leadv)
        ints(std::vector<std::int32_t>(l.num_modes_used.begin(), l.num_modes_used.end()));
    ints(std::vector<std::int32_t>(cc::num_eigenvectors_used.begin(), cc::num_eigenvectors_used.end()));
    w.real_record(cc::e_min);
    w.real_record(cc::e_max);
    w.int_record(cc::num_energy_gridpoints);
    w.int_record(cc::num_sg_cbr);
    ints(std::vector<std::int32_t>(cc::num_deg_v.begin(), cc::num_deg_v.end()));
    w.text_record(cc::cbr_chargec, 2);
    w.close();
}

} // namespace sq3::mod_get_control_cbr
