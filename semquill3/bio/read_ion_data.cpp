/*
 * Fills the electrolyte table and then the ion table from the input, and stops the run with a
 * report at the first entry that breaks a rule. Both tables must have their size beforehand: an
 * empty one means that there is nothing to read, and records are reached by the number given in
 * the input. The electrolyte reader has to run first, because the ion reader takes the region and
 * the buffer ions of electrolyte 1 from it. Buffer data come from the database and then from the
 * input file, so that the input has the last word. The ion reader ends with a check that the
 * charges cancel.
 */
#include "bio/electrolyte_data.hpp"
#include "bio/ion_inquiry_funcs.hpp"
#include "bio/mod_ion_content.hpp"
#include "bio/read_ion_info.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/interfaces/reader_trouble.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sq3::mod_readelectrolytedata {

namespace {

using block_entries::entries;
using block_entries::values_line;
using mod_electrolytecontent::type_of_electrolyte;
namespace ec = mod_electrolytecontent;

constexpr const char* routine = "ReadElectrolyteData";
constexpr const char* keyword = "$electrolyte";

// Place of the specifier read last, shared by the reports of this namespace. Each read() moves it,
// so a report names the latest specifier read, and a check that should show its own specifier has
// to come before the next read.
reader_trouble::place last;

// Does not return, so callers may use a value right after their test without a further branch.
[[noreturn]] void fail(const std::function<void()>& lines) {
    reader_trouble::frame(routine);
    lines();
    stop();
}

// Code 1: a required specifier is missing.
[[noreturn]] void missing() {
    fail([] {
        out::print({"Missing input:"});
        last.k();
        last.s();
        last.l();
    });
}

// [K2], [S] and the lines of the report.
[[noreturn]] void fail2(const std::function<void()>& lines) {
    fail([&] {
        last.k2();
        last.s();
        lines();
    });
}

// Records the place even when the specifier is absent, since missing() needs it to say what was
// looked for. A direct e.get() leaves the recorded place as it was.
template <class T> bool read(entries& e, std::string_view specifier, T& value) {
    const bool given = e.get(specifier, value);
    last.from(e);
    return given;
}

// Returns only with a value that was given; absence ends the run in missing().
template <class T> T required(entries& e, std::string_view specifier) {
    T value{};
    if (!read(e, specifier, value)) missing();
    return value;
}

// Returns a reference to the list the reader points to, not a copy. What has to outlast the reader
// is copied into the record by the caller.
const std::vector<double>& required_list(entries& e, std::string_view specifier) {
    const std::vector<double>* v = nullptr;
    if (!read(e, specifier, v)) missing();
    return *v;
}

// A yes/no specifier; other text stops with code 3 (or the sweep's code 7).
bool yes_no(entries& e, std::string_view specifier, bool fallback, bool required_here = false,
            bool sweep = false) {
    std::string text;
    if (!read(e, specifier, text)) {
        // The fallback stands in for an absent specifier only; text that is neither yes nor no
        // stops even where a fallback exists. include-buffer is the one switch that must be given.
        if (required_here) missing();
        return fallback;
    }
    const auto v = block_entries::yes_no(fortran_text::trim(text));
    if (v) return *v;
    if (sweep) fail2([] { out::print({"'pH-value-sweep-active' must be 'yes' or 'no'."}); });
    fail([] {
        last.k();
        last.s();
        last.l();
        out::print({"Expected input must be either 'yes' or 'no'."});
    });
}

// Checks in three passes: the count, the order within each axis, then the domain borders. The
// count comes first because the later passes index two values per axis.
void region(entries& e, type_of_electrolyte& r, const domain_boundaries_type& borders) {
    const int d = module_common_masks::domain_dimension;
    r.regionv = required_list(e, "electrolyte-region");
    if (static_cast<int>(r.regionv.size()) != 2 * d)
        fail([] {
            out::print({"Wrong dimension for input array:"});
            last.k();
            last.s();
            last.l();
            out::print({"I need min and max position for each simulation direction."});
        });
    static const char* axes[] = {"x_min x_max", "y_min y_max", "z_min z_max"};
    // Axis k owns the values 2k - 1 and 2k, counted from 1: in two dimensions the second axis uses
    // values 3 and 4. Equal minimum and maximum pass.
    for (int k = 1; k <= d; ++k)
        if (at1(r.regionv, 2 * k - 1) > at1(r.regionv, 2 * k))
            fail([&] {
                out::print({std::string("Wrong order of input! Electrolyte region defined by ") +
                            axes[k - 1] + "."});
                out::print({"Could not find ascending values..."});
                last.k();
                last.s();
                last.l();
            });
    for (int k = 1; k <= d; ++k) {
        const auto& b = at1(borders, k);
        const double lo = at1(r.regionv, 2 * k - 1), hi = at1(r.regionv, 2 * k);
        // Values exactly on a border are still inside the domain.
        if (lo < b[0] || lo > b[1] || hi < b[0] || hi > b[1]) {
            out::print({"------------------------------------------------------"});
            out::print({"electrolyte-number ", r.electrolytenumber, " out of simulation domain!"});
            out::print({"Please reduce size of 'electrolyte-region'."});
            out::print({"keyword  : " + last.keyword});
            values_line("specifier: " + last.specifier + " = ", r.regionv);
            // k counts the simulated axes; the mask turns it into the number of the coordinate
            // axis, which can differ when fewer than three axes are simulated.
            out::print({"coordinate axis no. ", at1(module_common_masks::mask_domain_to_xyz, k)});
            out::print({"domain borders: ", b[0], b[1]});
            out::print({"Line no. of input file: ", last.line});
            stop();
        }
    }
}

// Needs r.ph, so it must be called after the pH value has been read and checked.
void sweep(entries& e, type_of_electrolyte& r) {
    r.phsweepactivel = yes_no(e, "pH-value-sweep-active", false, false, true);
    // Step size and number of steps are read with an inactive sweep too, but then they are neither
    // required nor checked.
    const bool step = read(e, "pH-value-sweep-step-size", r.phsweepstep);
    if (!step && r.phsweepactivel)
        fail2([] {
            out::print({"'pH-value-sweep-step-size' must be present if"});
            out::print({"'pH-value-sweep-active = yes'."});
        });
    const bool steps = read(e, "pH-value-sweep-number-of-steps", r.phsweepsteps);
    if (!steps && r.phsweepactivel)
        fail2([] {
            out::print({"'pH-value-sweep-number-of-steps' must be present if"});
            out::print({"'pH-value-sweep-active = yes'."});
        });
    if (!r.phsweepactivel) return;
    // The size alone is tested, so a negative step, a sweep towards lower pH, is allowed.
    if (std::abs(r.phsweepstep) > 14.0)
        fail2([] {
            out::print({"'pH-value-sweep-step-size' cannot be larger than 14."});
            out::print({"because the pH value should be 0 <= pH <= 14."});
        });
    // The steps are equal and the start is known to lie in 0 to 14, so testing the end covers the
    // values between. From pH 4, five steps of 2 end at 14 and pass, six end at 16 and stop; three
    // steps of -2 end at -2 and stop.
    const double end = r.ph + r.phsweepsteps * r.phsweepstep;
    if (end > 14.0 || end < 0.0)
        fail2([&] {
            out::print({end > 14.0 ? "Requirement: pH + NumberOfSteps * StepSize <= 14"
                                   : "Requirement: pH + NumberOfSteps * StepSize >= 0"});
            out::print({"But I found: ", end});
            out::print({"  pH            = ", static_cast<float>(r.ph)});
            out::print({"  NumberOfSteps = ", r.phsweepsteps});
            out::print({"  StepSize      = ", static_cast<float>(r.phsweepstep)});
        });
}

void equation(entries& e, type_of_electrolyte& r) {
    std::string text;
    if (!read(e, "electrolyte-equation", text))
        fail2([] {
            out::print({"electrolyte-equation = ???"});
            out::print({"electrolyte-equation must be specified! E.g. 'Poisson-Boltzmann',"});
            out::print({"'Debye-Hueckel-approximation' or 'Stern-Grahame-model'."});
        });
    const std::string v(fortran_text::trim(text));
    if (v == "Poisson-Boltzmann" || v == "Debye-Hueckel-approximation") {
        // Keeps 17 characters, which is all of "Poisson-Boltzmann" but turns the other name into
        // "Debye-Hueckel-app". Code that compares the stored equation has to use this short form.
        r.equation = v.substr(0, 17);
        return;
    }
    // A known name that has no model behind it: it gets its own message instead of the one for
    // unknown text.
    if (v == "Stern-Grahame-model") {
        out::line("Error ReadElectrolyteData: 'Stern-Grahame-model' not implemented yet.");
        stop();
    }
    fail2([&] {
        out::print({"electrolyte-equation = " + v});
        out::print({"electrolyte-equation must be either 'Poisson-Boltzmann',"});
        out::print({"'Debye-Hueckel-approximation' or 'Stern-Grahame-model'."});
    });
}

// Reads the water model in the order potentials of mean force, density, dielectric constant. It
// relies on the record having been reset, because the branches for "no" leave usepmfl untouched.
void water(entries& e, type_of_electrolyte& r) {
    std::string text;
    if (!read(e, "extended-Poisson-Boltzmann", text)) {
        out::print({"'extended-Poisson-Boltzmann' set to 'no'. (default)"});
    } else if (fortran_text::trim(text) == "no") {
        out::print({"'extended-Poisson-Boltzmann' set to 'no'."});
    } else if (fortran_text::trim(text) == "PMF") {
        r.usepmfl = true;
        out::print({"'extended-Poisson-Boltzmann' set to 'PMF', i.e. using potentials of mean force."});
    } else {
        out::print({"'extended-Poisson-Boltzmann' must be either 'PMF' or 'no'."});
        stop();
    }
    // Both shifts are optional, so the results of the two reads are not looked at.
    read(e, "shift-PMF", r.shiftpmf);
    read(e, "shift-water-density", r.shiftwaterdensity);
    r.readinwaterdensity = yes_no(e, "read-in-water-density-from-file", false);
    // The file name is asked for only when the density is to come from a file; it is then
    // required.
    if (r.readinwaterdensity) {
        std::string name;
        if (!read(e, "filename-water-density", name)) {
            out::line(" If 'read-in-water-density-from-file = yes', then you have to ");
            out::line(" specify a filename for 'filename-water-density = ...'.");
            out::line(" It seems that this specifier is missing.");
            missing();
        }
        r.waterdensityfile = fortran_text::trim(name);
        out::line(" Reading in water density profile from file: " + r.waterdensityfile);
    }
    std::string model;
    if (!read(e, "local-dielectric-constant", model)) {
        r.localdielectricconstantc = "constant-water-density";
        out::line(" Using dielectric constant assuming constant water density. (default)");
        // The constant model returns here and below without looking at the two limits, so eps_min
        // and eps_max keep the values of the reset record.
        return;
    }
    r.localdielectricconstantc = fortran_text::trim(model);
    if (r.localdielectricconstantc == "constant-water-density") {
        out::line(" Using dielectric constant assuming constant water density.");
        return;
    }
    if (r.localdielectricconstantc == "hydrophobic")
        out::line(" Using dielectric constant assuming hydrophobic (nonpolar) solid/liquid interfaces.");
    else if (r.localdielectricconstantc == "hydrophilic")
        out::line(" Using dielectric constant assuming hydrophilic (polar) solid/liquid interfaces.");
    else
        fail2([&] {
            out::print({"local-dielectric-constant = " + r.localdielectricconstantc});
            out::print({"local-dielectric-constant must be either 'constant-water-density',"});
            out::print({"'hydrophobic' or 'hydrophilic'."});
        });
    // Reached only by "hydrophobic" and "hydrophilic", which both need the pair of limits. The
    // size is tested before the two elements are used.
    const auto& limits = required_list(e, "local-dielectric-constant-min-max");
    if (limits.size() != 2)
        fail([&] {
            out::print({"Wrong dimension for input array:"});
            last.k();
            last.s();
            last.l();
            out::print({"I need min and max value for dielectric constant, i.e. two numbers."});
            out::print({"You specified: ", static_cast<int>(limits.size())});
            values_line("You specified: ", limits);
        });
    // The limits are relative to vacuum, so 1 is the lowest value accepted.
    if (limits[0] < 1.0 || limits[1] < 1.0)
        fail([&] {
            last.k();
            last.s();
            last.l();
            out::print({"I need min and max value for dielectric constant, i.e. two numbers."});
            out::print({"Dielectric constants cannot be smaller than 1."});
            values_line("You specified: ", limits);
        });
    r.eps_min = limits[0];
    r.eps_max = limits[1];
    out::write("(A,F22.9)", {" Using dielectric constant for water density. eps_min = ", r.eps_min});
    out::write("(A,F22.9)", {"                                              eps_max = ", r.eps_max});
}

// Whether a buffer is used must be stated; its name and concentration are required only when it
// is.
void buffer_switches(entries& e, type_of_electrolyte& r) {
    r.includebufferl = yes_no(e, "include-buffer", false, true);
    std::string name;
    if (read(e, "buffer-name", name))
        r.buffername = fortran_text::trim(name);
    else if (r.includebufferl)
        missing();
    else
        r.buffername = "---";
    if (!read(e, "buffer-concentration", r.bufferconcentration) && r.includebufferl) missing();
    // With a buffer the three pKa dependences are on unless the input turns them off.
    r.pkatemperaturedependence = yes_no(e, "pKa-temperature-dependence", true);
    r.pkaionicstrengthdependence = yes_no(e, "pKa-ionic-strength-dependence", true);
    r.pkaspatialdependence = yes_no(e, "pKa-spatial-dependence", true);
    // Without a buffer they are off whatever the input says. Their text has been checked all the
    // same, so a misspelt switch still stops the run.
    if (!r.includebufferl)
        r.pkatemperaturedependence = r.pkaionicstrengthdependence = r.pkaspatialdependence = false;
    // Stays 0 until buffer_definition() finds the named solution.
    r.numberofbufferions = 0;
}

// Reads one "$electrolyte" block into the record its number selects. The number must come first,
// and the pH before the sweep, which builds on it.
void read_block(entries& e, const domain_boundaries_type& borders) {
    const int n = required<int>(e, "electrolyte-number");
    auto& r = at1(mod_params_electrolyte::params_electrolyte, n);
    // Wipes the record, so a block that repeats a number replaces the earlier one completely and
    // leaves no mixture of both.
    r = {};
    r.electrolytenumber = n;
    out::line(" ReadElectrolyteData: In principle, PhiInfinityV could be read in from input file.");
    out::line("                      Such a feature could be added later on.");
    r.phiinfinityv = {0.0, 0.0};
    region(e, r, borders);
    std::string directory;
    // Without the specifier the directory stays empty, as the reset left it.
    if (read(e, "destination-directory", directory)) {
        r.directoryc = directoryfileexist::getglobaldirectoryname(fortran_text::trim(directory));
        directoryfileexist::directoryexist(r.directoryc);
    }
    r.ph = required<double>(e, "pH-value");
    // Both ends of the range are allowed. The test stands before the concentration and the sweep,
    // which take a valid pH for granted.
    if (r.ph < 0.0 || r.ph > 14.0)
        fail([&] {
            last.k();
            last.s();
            out::print({"pH-value = ", r.ph});
            out::print({"The pH value must be within the range 0 <= pH <= 14."});
        });
    // H3O+ concentration in mol/l from the definition of the pH: pH 7 gives 1e-7, pH 3 gives 1e-3.
    r.concions = std::pow(10.0, -r.ph);
    sweep(e, r);
    equation(e, r);
    water(e, r);
    buffer_switches(e, r);
}

// --- buffer definitions and the A(T) table ---

[[noreturn]] void wrong_count(int expected, const std::vector<double>& values) {
    fail2([&] {
        out::print({"Expected size of array should be: ", expected});
        out::print({"But I found:", static_cast<int>(values.size())});
        values_line("Your entries were: ", values);
    });
}

// The texts sound like questions, but the run stops: a value outside the expected range is not
// accepted.
[[noreturn]] void doubtful(std::initializer_list<const char*> lines, const std::vector<double>& values) {
    fail2([&] {
        for (const char* l : lines)
            out::print({l});
        values_line("I found: ", values);
    });
}

// Reads and checks one buffer solution of n ions. The count n fixes the length of the other lists,
// n valencies and names but n - 1 values for pKa, slope and z_acid: 4 ions take 3 of each. A
// second call overwrites every field set here, which lets a definition in the input replace the
// one from the database.
void buffer_definition(entries& e, type_of_electrolyte& r) {
    const int n = required<int>(e, "number-of-ions");
    r.numberofbufferions = n;
    if (n < 2)
        fail2([&] {
            out::print({"Integer number expected to be >= 2."});
            out::print({"But I found: ", n});
        });
    const auto& valency = required_list(e, "ion-valency");
    if (static_cast<int>(valency.size()) != n) wrong_count(n, valency);
    const auto any = [&](auto test) { return std::any_of(valency.begin(), valency.end(), test); };
    const auto all = [&](auto test) { return std::all_of(valency.begin(), valency.end(), test); };
    // Together the tests ask for ions of both signs, none of them neutral: 1, -1, -2 passes, while
    // -1, -2 and 1, 0, -1 stop.
    if (all([](double z) { return z < 0.0; }))
        doubtful({"It is not possible that all ions have a negative charge.",
                  "I think your forgot to specify the positively charged ones."},
                 valency);
    if (all([](double z) { return z > 0.0; }))
        doubtful({"It is not possible that all ions have a positive charge.",
                  "I think your forgot to specify the negatively charged ones."},
                 valency);
    if (any([](double z) { return z == 0.0; }))
        doubtful({"You specified that one sort of the ions is charge neutral.",
                  "Are you really sure? I am not a chemist but maybe you are."},
                 valency);
    const char* charges[] = {
        "I expect that the values for the charges are in the range of:", "-10 < charge < 10",
        "Are you really sure? I am not a chemist but maybe you are."};
    // Exactly 10 or -10 is already outside.
    if (any([](double z) { return std::abs(z) >= 10.0; }))
        doubtful({charges[0], charges[1], charges[2]}, valency);
    r.bufferionvalency = valency;
    // assign() drops the names of an earlier definition, so the comparison below sees only the
    // names of this one.
    r.bufferionname.assign(static_cast<std::size_t>(n), {});
    for (int i = 1; i <= n; ++i) {
        // Two to four ions are supported: with n = 5 the first four names are read and checked
        // before the run stops.
        if (i == 5) {
            out::line(
                "Error ReadElectrolyteData: More than four  different types of ions not implemented so far.");
            stop();
        }
        const std::string name(fortran_text::trim(required<std::string>(e, "ion-name-" + std::to_string(i))));
        // Each name is compared with those before it, which covers every pair once; the first has
        // nothing to be compared with. Blanks at the ends do not make names differ, as they were
        // trimmed.
        for (int k = 1; k < i; ++k)
            if (at1(r.bufferionname, k) == name)
                fail2([&] {
                    out::print({"I expect that the names of the different ions are not identical."});
                    out::print({"Are you really sure? I am not a chemist but maybe you are."});
                    std::vector<fortran_format::item> items{std::string("I have:")};
                    for (int j = 1; j < i; ++j) {
                        std::string padded = at1(r.bufferionname, j);
                        // Pads each name to a fixed column width, so that the accepted names stand
                        // in columns in the report.
                        padded.resize(89, ' ');
                        items.emplace_back(padded);
                    }
                    out::line(fortran_format::free_format(items));
                    out::print({"Incorrect entry: " + name});
                });
        at1(r.bufferionname, i) = name;
    }
    // Reads a list with one entry fewer than there are ions and checks its length right away,
    // while the recorded place still names this specifier.
    const auto steps = [&](std::string_view specifier) -> const std::vector<double>& {
        const auto& v = required_list(e, specifier);
        if (static_cast<int>(v.size()) != n - 1) wrong_count(n - 1, v);
        return v;
    };
    const auto& pka = steps("pKa");
    // Both ends are excluded: 0 and 14 themselves stop.
    if (std::any_of(pka.begin(), pka.end(), [](double p) { return p <= 0.0 || p >= 14.0; }))
        doubtful({"I expect that it holds for the pKa values: 0 < pKa < 14)", "Are you really sure?"}, pka);
    // Looks for a value below the one before it: 2.1, 7.2, 12.3 passes, 7.2, 2.1 stops. A single
    // value has no neighbour and passes.
    if (std::adjacent_find(pka.begin(), pka.end(), [](double a, double b) { return b < a; }) != pka.end())
        doubtful({"I expect that it holds for the pKa values:", "pKa_1 < pKa_2 < pKa_3 < ... < pKa_n",
                  "Are you really sure? I am not a chemist but maybe you are."},
                 pka);
    r.pka = pka;
    const auto& slope = steps("dpKa_dT");
    // The slope may have either sign; its size has to stay below 0.5.
    if (std::any_of(slope.begin(), slope.end(), [](double s) { return std::abs(s) >= 0.5; }))
        doubtful({"I expect that the dpKa/dT values are in the range of:", "-0.5 < dpKa/dT < 0.5",
                  "Are you really sure? I am not a chemist but maybe you are."},
                 slope);
    r.dpka_dt = slope;
    const auto& acid = steps("z_acid");
    if (std::any_of(acid.begin(), acid.end(), [](double z) { return std::abs(z) >= 10.0; }))
        doubtful({charges[0], charges[1], charges[2]}, acid);
    r.z_acid = acid;
}

// One "$buffer-constant-A(T)" block: the offset to kelvin and the table.
void a_table(entries& e, double offset) {
    // Zero is allowed, for a table whose temperatures are in kelvin already.
    if (offset < 0.0)
        fail2([&] {
            out::print({"I expect that the value should be positive."});
            out::print({"I found: ", offset});
            out::print({"Useful values would be '0d0' or '273.15d0' for instance."});
        });
    // The offset and the table belong to the whole program, not to one electrolyte. The
    // temperatures are stored as given, and the offset is kept beside them.
    ec::centigrade2kelvin = offset;
    // One flat list of pairs: 0, 0.49, 25, 0.51 gives the temperatures 0 and 25 with the constants
    // 0.49 and 0.51.
    const auto& pairs = required_list(e, "T_A(T)");
    if (pairs.size() % 2 != 0)
        fail2([&] {
            out::print({"I expect that the number of values is an even number."});
            out::print({"However, I found ", static_cast<int>(pairs.size())});
            out::print({"which is not even."});
            out::print({"The syntax should be: T1, A(T1), T2, A(T2), ..., , Tn, A(Tn)"});
        });
    // Cleared first, so that a later block replaces the table instead of adding to it.
    ec::temperaturedatav.clear();
    ec::constantav.clear();
    for (std::size_t k = 0; k + 1 < pairs.size(); k += 2) {
        const double t = pairs[k], a = pairs[k + 1];
        // Each temperature must exceed the one before, so a repeated temperature stops as well;
        // the first has no predecessor to be tested against.
        if (!ec::temperaturedatav.empty() && t <= ec::temperaturedatav.back())
            fail2([&] {
                out::print({"I expect that it holds for the T values:"});
                out::print({"T_1 < T_2 < T_3 < ... < T_n"});
                out::print({"I found:"});
                // Even positions of the list hold the temperatures, odd ones the constants; the
                // report shows only the kind that failed.
                for (std::size_t j = 0; j < pairs.size(); j += 2)
                    out::print({pairs[j]});
            });
        ec::temperaturedatav.push_back(t);
        // 0.3 and 0.8 themselves are accepted.
        if (a < 0.3 || a > 0.8)
            fail2([&] {
                out::print({"The expected values for A(T) should be around 0.5."});
                out::print({"0.3 < A(T) < 0.8"});
                out::print({"I found:"});
                for (std::size_t j = 1; j < pairs.size(); j += 2)
                    out::print({pairs[j]});
            });
        ec::constantav.push_back(a);
    }
}

// Goes through the database first and the input file second, for the buffer solutions as well as
// for A(T). Whatever is found later overwrites the earlier values, so this order gives the input
// precedence.
void buffers(type_of_electrolyte& r) {
    using block_entries::source;
    bool in_database = false, in_input = false;
    {
        entries d("$buffer-solutions", source::database);
        while (d.next()) {
            std::string name;
            // An unnamed solution in the database stops the run, while in the input file it is
            // skipped.
            if (!read(d, "buffer-name", name))
                fail2([] {
                    out::print({"I haven't found any material parameters in the database for"});
                    out::print({"the buffer solutions."});
                });
            // Only the solution that the electrolyte names is read and checked; faulty values in
            // the others go unnoticed.
            if (fortran_text::trim(name) == r.buffername && r.includebufferl) {
                buffer_definition(d, r);
                in_database = true;
            }
        }
    }
    {
        entries d("$buffer-constant-A(T)", source::database);
        // Every A(T) block of the database is read, with or without a buffer, and the last one
        // stays in force unless the input has its own.
        while (d.next()) {
            const double offset = required<double>(d, "constant-Centigrade-to-Kelvin");
            a_table(d, offset);
        }
    }
    {
        entries e("$buffer-solutions");
        while (e.next()) {
            std::string name;
            if (!read(e, "buffer-name", name)) continue;
            if (fortran_text::trim(name) == r.buffername) {
                buffer_definition(e, r);
                in_input = true;
            }
        }
    }
    // Tested after both sources, since either of them may supply the solution.
    if (r.includebufferl && !in_database && !in_input)
        fail2([&] {
            out::print({"I haven't found the material parameters for the buffer"});
            out::print({"solution named " + r.buffername});
            out::print({"neither in the input file nor in the database."});
        });
    entries e("$buffer-constant-A(T)");
    while (e.next()) {
        double offset = 0.0;
        // A block without the offset is passed over, and the table read before it remains.
        if (!read(e, "constant-Centigrade-to-Kelvin", offset)) continue;
        a_table(e, offset);
    }
}

} // namespace

// Reads the blocks in input order, then the buffer data. A second call starts afresh, because the
// records and the recorded place are cleared first.
void readelectrolytedata(const domain_boundaries_type& domain_borders) {
    auto& table = mod_params_electrolyte::params_electrolyte;
    if (table.empty()) return;
    for (auto& r : table)
        r = {};
    last = {};
    int lastnumber = 0;
    entries e(keyword);
    while (e.next()) {
        read_block(e, domain_borders);
        int n = 0;
        e.get("electrolyte-number", n);
        lastnumber = n;
    }
    // Comes after the blocks because the search needs the buffer name and switch that they set. At
    // least one block must have been read, as record numbers start at 1.
    buffers(at1(table, lastnumber));
}

} // namespace sq3::mod_readelectrolytedata

namespace sq3::mod_read_ion_data {

namespace {

constexpr const char* routine = "read_ion_data";
constexpr const char* keyword = "$electrolyte-ion-content";

// Takes the place from the reader itself, so unlike its counterpart for the electrolyte it needs
// no shared variable.
[[noreturn]] void fail(const block_entries::entries& e, std::initializer_list<std::string_view> lines) {
    reader_trouble::frame(routine);
    for (auto l : lines)
        out::print({l});
    reader_trouble::last_lines(e);
    stop();
}

// Applies the rules of the electrolyte region to one ion: two values per axis, minimum not above
// maximum, both within the domain or on its border. r.number must be set before, since the report
// quotes it.
void region(block_entries::entries& e, mod_ion_content::type_of_ion& r,
            const domain_boundaries_type& borders) {
    const int d = module_common_masks::domain_dimension;
    const std::vector<double>* v = nullptr;
    if (!e.get("ion-region", v)) fail(e, {"Missing input:"});
    // Copied, because the pointer leads to the reader's list while the record has to outlive the
    // reader.
    r.region = *v;
    if (static_cast<int>(r.region.size()) != 2 * d)
        fail(e, {"Wrong dimension for input array:",
                 "I need min and max position for each simulation direction."});
    static const char* axes[] = {"Wrong order of input! Electrolyte region defined by x_min x_max.",
                                 "Wrong order of input! Electrolyte region defined by y_min y_max.",
                                 "Wrong order of input! Electrolyte region defined by z_min z_max."};
    for (int k = 1; k <= d; ++k)
        if (at1(r.region, 2 * k - 1) > at1(r.region, 2 * k))
            fail(e, {axes[k - 1], "Could not find ascending values..."});
    for (int k = 1; k <= d; ++k) {
        const auto& b = at1(borders, k);
        for (double x : {at1(r.region, 2 * k - 1), at1(r.region, 2 * k)})
            if (x < b[0] || x > b[1]) {
                out::print({"------------------------------------------------------"});
                out::print({"ion-number ", r.number, " out of simulation domain!"});
                out::print({"Please reduce size of 'ion-region'."});
                out::print({"keyword  : " + e.keyword()});
                block_entries::values_line("specifier: " + e.specifier() + " = ", r.region);
                out::print({"coordinate axis no. ", at1(module_common_masks::mask_domain_to_xyz, k)});
                out::print({"domain borders: ", b[0], b[1]});
                out::print({"Line no. of input file: ", e.line()});
                stop();
            }
    }
}

} // namespace

// Fills the table in three stretches: input ions, buffer ions, then the four fixed ions. With 2
// input ions and 4 buffer ions they take the records 1 to 2, 3 to 6 and 7 to 10, so the table must
// have been given 10 records.
void read_ion_data(const domain_boundaries_type& domain_borders) {
    auto& table = mod_params_ion::params_ion;
    if (table.empty()) return;
    for (auto& r : table)
        r = {};
    block_entries::entries e(keyword);
    // Counts the blocks and serves as the offset of the records that follow. The input must
    // therefore number its ions 1 to N without gaps or repeats, as a higher number would fall into
    // the stretch of the buffer ions.
    int inputs = 0;
    while (e.next()) {
        int n = 0;
        if (!e.get("ion-number", n)) fail(e, {"Missing input:"});
        auto& r = at1(table, n);
        r.number = n;
        std::string name;
        // The name may be left out and is then built from the ion number; concentration, valency
        // and region may not.
        r.name = e.get("ion-name", name) ? std::string(fortran_text::trim(name))
                                         : "ion_" + zero_padded_integer::int_to_char999(n);
        if (!e.get("ion-concentration", r.concentration) || !e.get("ion-valency", r.valency))
            fail(e, {"Missing input:"});
        region(e, r, domain_borders);
        ++inputs;
    }
    namespace ei = mod_electrolyteinquiryfuncs;
    const int buffer_ions = ei::number_of_all_bufferions(1);
    // These ions have no region of their own in the input and fill that of electrolyte 1.
    const std::vector<double> electrolyte = ei::electrolyteregionofions(1);
    if (buffer_ions < 1) {
        out::line(" No buffer ions included.");
    } else {
        for (int b = 1; b <= buffer_ions; ++b) {
            auto& r = at1(table, inputs + b);
            r.number = inputs + b;
            r.name = at1(ei::name_of_bufferions(1), b);
            r.valency = at1(ei::valency_of_bufferions(1), b);
            // Zero keeps the buffer ions out of the charge sum at the end, whatever their
            // valencies are.
            r.concentration = 0.0;
            r.region = electrolyte;
        }
        out::write("(I3,A)", {buffer_ions, " buffer ions included."});
    }
    // The order is fixed: these must be the last four records, as the note printed by the
    // neutrality check says.
    const std::pair<const char*, double> water[] = {
        {"H3O+", 1.0}, {"OH-", -1.0}, {"anion-", -1.0}, {"cation+", 1.0}};
    for (int k = 1; k <= 4; ++k) {
        auto& r = at1(table, inputs + buffer_ions + k);
        r.number = inputs + buffer_ions + k;
        r.name = water[k - 1].first;
        r.valency = water[k - 1].second;
        // The same value for all four, with valencies 1, -1, -1 and 1, so their charges cancel and
        // the neutrality check is decided by the ions of the input.
        r.concentration = 1e-7;
        r.region = electrolyte;
    }
    // Has to wait until all records are filled, as it sums over the whole table.
    checkforchargeneutrality();
}

// Lists every ion with its valency and concentration before judging the sum, so the output shows
// the entries even when the run stops.
void checkforchargeneutrality() {
    const std::string dashes56(56, '-'), dashes62(62, '-');
    out::line(" ");
    out::line(" " + dashes56);
    out::line(" Check for charge neutrality in electrolyte:");
    out::line(" " + dashes56);
    out::line("   ==>  1 [M] = 1 [mol/l] = 1d-3 [mol/cm^3]");
    double q = 0.0;
    int i = 0;
    for (const auto& r : mod_params_ion::params_ion) {
        ++i;
        // Each ion adds valency times concentration: 0.1 mol/l of valency 2 and 0.2 mol/l of
        // valency -1 give 0.2 - 0.2 = 0, while 0.1 mol/l of each leaves 0.1 and stops the run.
        q += r.valency * r.concentration;
        out::line(" ");
        out::write("(A,I3,A)", {" ion no.           = ", i, "   (" + r.name + ")"});
        out::write("(A,F7.3)", {"     valency       = ", r.valency});
        out::write("(A,EN22.9,A)", {"     concentration = ", r.concentration, " [M]"});
    }
    out::line(" ");
    out::line(" Note: The last four types of ions refer to (H_3O)^+, (OH)^-, ^- anion and ^+ cation.");
    out::line(" ");
    out::line(" " + dashes62);
    out::line(" The overall charge in the electrolyte should be zero.");
    out::write("(A,EN22.9,A)", {"   total charge density = ", q, " [e mol/l]"});
    out::line(" " + dashes62);
    // An absolute limit in mol/l that leaves room for rounding in the sum; either sign of the
    // excess counts.
    if (std::abs(q) <= 1e-12) return;
    out::print({"Apparently, the electrolyte is not neutral."});
    out::print({"Basically, the salts that are put into the electrolyte are neutral."});
    out::print({"So the sum over all dissociated ions of the salts should also be neutral."});
    out::print({"It could be that you either"});
    out::print({" - forgot some of these dissociated ions"});
    out::print({" - specified the valency incorrectly or"});
    out::print({" - specified the concentration incorrectly."});
    out::print({"Please check your entries in '$electrolyte-ion-content'."});
    stop();
}

} // namespace sq3::mod_read_ion_data
