/*
 * Reads the sweeps of contact voltages and moves the contacts through their steps.
 * get_voltage_sweep fills voltagesweepv, and the first set_voltage_sweep then takes the start
 * voltages out of the contact records. From there on increasevoltage works out the present
 * voltages for a set of step indices without touching the records, and the set_voltage_sweep after
 * it writes them there. The flags firstcalll and stepped carry this order between the calls, so a
 * call left out or made twice changes what the next one does. The contact records must be filled
 * before the sweeps are read.
 */
#include "input_parser/contacts/voltage_sweep.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace sq3::voltage_sweep {

std::vector<type_of_voltagesweep> voltagesweepv;
int numberofvoltagesweeps = 0;
bool firstcalll = false;
bool anyvoltagesweepactivel = false;

namespace {

// The voltages each sweep started from at the first set_voltage_sweep.
std::vector<std::vector<double>> start_voltages;
// increasevoltage has set voltages that set_voltage_sweep has not yet written.
bool stepped = false;

} // namespace

void reset() {
    voltagesweepv.clear();
    numberofvoltagesweeps = 0;
    firstcalll = false;
    anyvoltagesweepactivel = false;
    start_voltages.clear();
    stepped = false;
}

namespace {

const run_state::registrar registered{reset};

using block_entries::entries;
namespace pr = mod_poisson_regions;

constexpr std::string_view keyword = "$voltage-sweep";

void place(const entries& e) {
    out::print({"line:     ", e.line()});
    out::line(" keyword:  " + std::string(keyword));
    out::line(" specifier:" + e.specifier());
}

[[noreturn]] void numbering(const entries& e) {
    out::line(" Please check consistent numbering");
    place(e);
    stop();
}

// The entry's sweep number, checked to follow the previous one; false after
// the last entry.
bool next_entry(entries& e, int previous) {
    int s = 0;
    if (!e.next() || !e.get("sweep-number", s)) return false;
    if (s != previous + 1) numbering(e);
    // The numbers run on from 1 without a gap, so a 5 here means a fifth entry, and testing the
    // number also bounds the count.
    if (s > max_voltage_sweeps) {
        out::line(" Error $voltage-sweep: At most 4 voltage sweeps are possible.");
        place(e);
        stop();
    }
    return true;
}

// Returns a reference into the contact record, chosen by the contact type, so that
// set_voltage_sweep can read the start voltage and write the stepped one through the same path. A
// type without a branch here ends the run; check_contacts must accept the same types.
double& contact_voltage(pois_info& r) {
    if (r.typeC == "Dirichlet") return r.dirichlet_bc.potential;
    if (r.typeC == "Fermi" || r.typeC == "Fermi-linear") return r.fermi_bc.applied_voltage;
    if (r.typeC == "Schottky") return r.schottky_bc.applied_voltage;
    if (r.typeC == "ohmic") return r.ohmic_bc.applied_voltage;
    out::line(" Error set_voltage_sweep: Only defined for 'ohmic', 'Schottky', 'Fermi'");
    out::line(" 'Fermi-linear' or 'Dirichlet'.");
    stop();
}

// Makes sure that each swept number has a record and that the record has a voltage to move.
// set_voltage_sweep later relies on both when it looks up the record by the stored number.
void check_contacts(const type_of_voltagesweep& v) {
    const int n = static_cast<int>(pr::poisson_regions.size());
    for (double number : v.poissonclusternumberv) {
        const int k = static_cast<int>(number);
        if (k < 1 || k > n) {
            out::line(" Error:");
            out::line(" keyword:  " + std::string(keyword));
            out::print({"Specified poisson-cluster-number not defined: cluster = ", k});
            std::vector<fortran_format::item> given{"You sprecified: "};
            for (double c : v.poissonclusternumberv)
                given.emplace_back(c);
            out::line(fortran_format::free_format(given));
            stop();
        }
        const pois_info& r = pr::region(k);
        if (r.typeC != "Dirichlet" && r.typeC != "Fermi" && r.typeC != "Fermi-linear" &&
            r.typeC != "Schottky" && r.typeC != "ohmic") {
            out::line(" Error in $voltage-sweep:");
            out::print({"Specified Poisson-cluster ", k});
            out::line(" should be either 'ohmic', 'Schottky', 'Fermi', 'Fermi-linear' or 'Dirichlet'.");
            stop();
        }
        // Only the ohmic and Schottky branches have a control setting to test; for the other
        // accepted types the pointer stays null and the test is passed over.
        const std::string* control = r.typeC == "ohmic"      ? &r.ohmic_bc.controlc
                                     : r.typeC == "Schottky" ? &r.schottky_bc.controlc
                                                             : nullptr;
        if (control && *control != "voltage") {
            out::line(" Error in $voltage-sweep:");
            out::print({"Contact control of Poisson cluster ", k});
            out::line(" has to be 'voltage' instead of " + *control);
            stop();
        }
    }
}

void read_sweep(entries& e, type_of_voltagesweep& v) {
    std::string active;
    e.get("sweep-active", active);
    const auto flag = block_entries::yes_no(active);
    if (!flag) {
        out::line(" Input for this flag should be either 'yes' or 'no'.");
        place(e);
        stop();
    }
    v.sweepactivel = *flag;
    // One active sweep is enough to raise the flag, and a later inactive one does not lower it.
    // increasevoltage tests only this flag and then goes through all sweeps, whether active or
    // not.
    if (v.sweepactivel) anyvoltagesweepactivel = true;

    const std::vector<int>* clusters = nullptr;
    if (e.get("poisson-cluster-number", clusters))
        v.poissonclusternumberv.assign(clusters->begin(), clusters->end());
    const int n = static_cast<int>(v.poissonclusternumberv.size());
    // Position f means the same contact in poissonclusternumberv, actualvoltagev, stepsizev and
    // each table row, so the cluster list has to be read before the others are sized. The zeros
    // stand until the first set_voltage_sweep.
    v.actualvoltagev.assign(static_cast<std::size_t>(n), 0.0);

    const std::vector<double>* steps = nullptr;
    v.stepsizepresentl = e.get("step-size", steps);
    if (v.stepsizepresentl) {
        v.stepsizeline = e.line();
        const int m = static_cast<int>(steps->size());
        // One step size per contact is taken as given, and a single one is spread over all of
        // them: with three contacts, 0.1 becomes 0.1, 0.1, 0.1. Two step sizes for three contacts
        // end the run.
        if (m == n) {
            v.stepsizev = *steps;
        } else if (m == 1) {
            v.stepsizev.assign(static_cast<std::size_t>(n), steps->front());
        } else {
            out::line(" Error $voltage-sweep:");
            out::line(m > n ? " The number of entries in 'step-size' cannot be larger than"
                            : " The number of entries in 'step-size' must be equal to ONE or equal to");
            out::line(" the number of entries 'poisson-cluster-number'.");
            out::print({"SIZE(poisson-cluster-number) = ", n});
            out::print({"SIZE(step-size)              = ", m});
            stop();
        }
    }

    // Each step is a solve of the device and has a place in the table of
    // the steps done: a count beyond what a sweep can run, or below 0, which
    // runs no step, stops here.
    constexpr int most_steps = 1000000;
    e.get("number-of-steps", v.numberofsteps);
    if (v.numberofsteps < 0 || v.numberofsteps > most_steps) {
        out::line(" Error $voltage-sweep:");
        out::print({"'number-of-steps' must lie between 0 and ", most_steps,
                    ": each step is a solve of the device."});
        out::print({"number-of-steps = ", v.numberofsteps});
        place(e);
        stop();
    }

    const std::vector<double>* table = nullptr;
    v.tableofvoltagespresentl = e.get("table-of-voltages", table);
    if (v.tableofvoltagespresentl) {
        v.tableofvoltagesv = *table;
        const long long length = static_cast<long long>(table->size());
        // The product is formed in 64 bits, since the largest step count times some thousands of
        // contacts would overflow an int: 1000000 * 3000 is already 3000000000.
        const long long wanted = static_cast<long long>(v.numberofsteps) * n;
        if (length != wanted || v.numberofsteps < 0) {
            out::line(" Error $voltage-sweep:");
            out::line(" The number of entries in 'table-of-voltages' must be consistent to the");
            out::line(" 'number-of-steps' and the number of entries in 'poisson-cluster-number'.");
            out::line(" It must hold:");
            out::line("     SIZE(table-of-voltages) = number-of-steps * SIZE(poisson-cluster-number)");
            out::print({"    SIZE(table-of-voltages) = ", static_cast<int>(length)});
            out::print({"    number-of-steps * SIZE(poisson-cluster-number) = ", static_cast<int>(wanted)});
            out::print({"    number-of-steps              = ", v.numberofsteps});
            out::print({"    SIZE(poisson-cluster-number) = ", n});
            stop();
        }
        v.voltagesforstepv.resize(static_cast<std::size_t>(v.numberofsteps));
        // The table runs step by step, with the contacts side by side within a step. For two
        // contacts and three steps it has six entries, and step 2 starts at offset (2 - 1) * 2 =
        // 2, which takes the third and fourth entry.
        for (int k = 1; k <= v.numberofsteps; ++k) {
            const auto first = table->begin() + static_cast<std::ptrdiff_t>((k - 1) * n);
            at1(v.voltagesforstepv, k).voltagesv.assign(first, first + n);
        }
    }
    // After this test and the next one exactly one source of voltages is left, which is what
    // increasevoltage counts on when it picks its branch.
    if (v.stepsizepresentl && v.tableofvoltagespresentl) {
        out::line(" Error $voltage-sweep:");
        out::line(" Either 'step-size' must be present or 'table-of-voltages', but not both.");
        stop();
    }
    if (!v.stepsizepresentl && !v.tableofvoltagespresentl) {
        out::line(" Error $voltage-sweep:");
        out::line(" Either 'step-size' must be present or 'table-of-voltages'.");
        out::line(" You specified none of them.");
        stop();
    }

    v.dataouteverynthstep = 1;
    int every = 0;
    if (e.get("data-out-every-nth-step", every)) {
        if (every < 1) {
            out::print({"ERROR in line: ", e.line()});
            out::line(" keyword:  " + std::string(keyword));
            out::line(" specifier:" + e.specifier());
            out::print({"Value must be > 0. Your value: ", every});
            stop();
        }
        v.dataouteverynthstep = every;
    }
    check_contacts(v);
}

type_of_voltagesweep& sweep(int s) {
    return at1(voltagesweepv, s);
}

} // namespace

void get_voltage_sweep() {
    reset();
    // Without contacts there is nothing to sweep, so the block is not looked at and the state
    // stays as reset left it.
    if (pr::poisson_regions.empty()) return;
    firstcalll = true;

    // The first pass only counts and checks the numbering, with the count so far serving as the
    // previous number. The vector can then be sized once, and the second pass fills its elements
    // in place.
    int count = 0;
    {
        entries e(keyword);
        while (next_entry(e, count))
            ++count;
    }
    out::write("(A,I5)", {" number of voltage-sweeps = ", count});
    numberofvoltagesweeps = count;
    voltagesweepv.resize(static_cast<std::size_t>(count));

    entries e(keyword);
    for (int s = 1; next_entry(e, s - 1); ++s)
        read_sweep(e, sweep(s));
}

void set_voltage_sweep() {
    // Each sweep starts with an empty list, which the push_back below fills in the order of the
    // contacts, so that later calls find a start voltage by the same position f.
    if (firstcalll) start_voltages.assign(voltagesweepv.size(), {});
    for (int s = 1; s <= numberofvoltagesweeps; ++s) {
        type_of_voltagesweep& v = sweep(s);
        std::vector<double>& start = at1(start_voltages, s);
        for (int f = 1; f <= static_cast<int>(v.poissonclusternumberv.size()); ++f) {
            double& voltage = contact_voltage(pr::region(static_cast<int>(at1(v.poissonclusternumberv, f))));
            if (firstcalll) {
                at1(v.actualvoltagev, f) = voltage;
                start.push_back(voltage);
            } else {
                // With a start of 0.2 V and a present voltage of 0.5 V, a call after
                // increasevoltage writes 0.5 V; a further call without it goes back to 0.2 V. If
                // two sweeps hold the same contact, the later sweep's voltage stays in the record.
                if (!stepped) at1(v.actualvoltagev, f) = at1(start, f);
                voltage = at1(v.actualvoltagev, f);
            }
        }
    }
    // Both flags are cleared only after the loops, because every contact of every sweep has to see
    // the same case.
    firstcalll = false;
    stepped = false;
}

// Needs an index for every sweep read and a start voltage for every swept contact. With a table,
// an index must not exceed numberofsteps, as there is one row per step.
void increasevoltage(const array2<double>& sweepvoltagestartm, std::span<const int> loop_indices) {
    if (!anyvoltagesweepactivel) return;
    for (int s = 1; s <= numberofvoltagesweeps; ++s) {
        type_of_voltagesweep& v = sweep(s);
        const int g = at1(loop_indices, s);
        for (int f = 1; f <= static_cast<int>(v.actualvoltagev.size()); ++f) {
            double voltage = sweepvoltagestartm(s, f);
            if (g > 0) {
                if (v.stepsizepresentl) {
                    // The voltage is counted from the start and not from the previous step, so
                    // steps may come in any order and rounding does not pile up: 0.2 V with a step
                    // of 0.1 V gives 0.5 V at index 3.
                    voltage += g * at1(v.stepsizev, f);
                } else if (v.tableofvoltagespresentl) {
                    // Table entries are the voltages themselves, not offsets, so the start voltage
                    // is replaced.
                    voltage = at1(at1(v.voltagesforstepv, g).voltagesv, f);
                } else {
                    out::line(" Error IncreaseVoltage: Internal error.");
                    stop();
                }
            }
            setactualvoltage(s, f, voltage);
        }
    }
    // Tells the next set_voltage_sweep to keep these voltages. The early return above leaves the
    // flag alone, so with no active sweep that call puts the start voltages back.
    stepped = true;
}

double getactualvoltage(int s, int f) {
    return at1(sweep(s).actualvoltagev, f);
}

void setactualvoltage(int s, int f, double value) {
    at1(sweep(s).actualvoltagev, f) = value;
}

int maxsizepoissonclusterssweep() {
    // Starting from 1 covers the case without sweeps; sweeps of two and three contacts give 3.
    std::size_t largest = 1;
    for (const auto& v : voltagesweepv)
        largest = std::max(largest, v.poissonclusternumberv.size());
    return static_cast<int>(largest);
}

} // namespace sq3::voltage_sweep
