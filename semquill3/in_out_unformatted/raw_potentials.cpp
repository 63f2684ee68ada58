// The potentials file and the Fermi-level file, and the contact voltages
// they restore.
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "in_out_unformatted/save_data.hpp"
#include "input_parser/contacts/contact_inquiries.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/potentials/potentials.hpp"

#include <vector>

namespace sq3 {

namespace {

namespace sd = save_data;
using raw_records::record_reader;
using raw_records::record_writer;

// Ties a global potential array to its name in messages and to its presence flag in save_data. The
// pointers own nothing; they let the write and read loops work on the globals themselves, so a
// flag just read from the file takes effect at once.
struct stored_array {
    array1<double>* v;
    const char* label; // as the messages name it
    // True means the array has records in the file; false means it is left out completely.
    bool* flag;
};

// The order here is the order of the arrays in the file. save_potentials and read_potentials both
// loop over this list, so reordering it changes the file layout, and a new entry also needs its
// own flag in the flag record of both.
std::vector<stored_array> potential_arrays() {
    return {{&potentials::builtinpotential_clv, "BuiltInPotential_clV", &sd::builtinpotential_cll},
            {&potentials::builtinpotentialv, "BuiltInPotentialV", &sd::builtinpotentiall},
            {&potentials::phiv, "phiV", &sd::phivl}};
}

// Two records, the element count and then the elements, which is the pair read_array takes back.
void write_array(record_writer& w, const array1<double>& v) {
    w.int_record(static_cast<std::int32_t>(v.size()));
    w.reals_record(v.flat());
}

// Reads the stored count, compares it with the current array and then the
// elements; wrong_size runs when they differ, before anything is read into
// the array.
template <class F>
void read_array(record_reader& r, array1<double>& v, const std::string& label, F&& wrong_size) {
    const std::int32_t n = r.int_record("element count of " + label);
    // The handler must not return: the read below would go ahead with the current size, not the
    // stored one. Both callers pass one that stops the run.
    if (n != static_cast<std::int32_t>(v.size())) wrong_size();
    r.reals_record(label, v.flat());
}

void print_reading(std::string_view what, const std::string& name, std::optional<int> index) {
    if (index)
        out::write("(A,I5,A,A,A)", {" Reading in " + std::string(what) + " for raw-sweep-index = ", *index,
                                    " from file '", name, "' ..."});
    else
        out::write("(A,A,A)", {" Reading in " + std::string(what) + " from file '", name, "' ..."});
}

void frame(std::string_view middle) {
    out::print({"!------------------------------------------------------------!"});
    out::print({middle});
    out::print({"!------------------------------------------------------------!"});
}

} // namespace

namespace save_data_unformatted {

// The two parts are independent and go to separate files. The potentials file holds three contact
// counts, one value per counted contact, the flag record and then the flagged arrays.
// read_potentials takes the records in exactly this order, so any change has to be made in both.
void save_potentials(std::string_view directory, bool potl, bool fermil, std::optional<int> index) {
    if (potl) {
        // Ohmic and Schottky contacts are asked for with "voltage" because the setters used on
        // reading count only the voltage-controlled ones; the position i has to mean the same
        // contact on both sides.
        const int nd = mod_num_of_dirichlets::num_of_dirichlets(),
                  no = mod_num_of_ohmics::num_of_ohmics("voltage"),
                  ns = mod_num_of_schottkys::num_of_schottkys("voltage");
        const std::string name = sd::raw_filename(directory, sd::potential_filec, index);
        directoryfileexist::fileexistwrite(name);
        record_writer w(name, "save_potentials");
        w.int_record(nd);
        w.int_record(no);
        w.int_record(ns);
        for (int i = 1; i <= nd; ++i)
            w.real_record(mod_potential_for_dirichlet::potential_for_dirichlet(i));
        for (int i = 1; i <= no; ++i)
            w.real_record(mod_voltage_for_ohmic::voltage_for_ohmic(i));
        for (int i = 1; i <= ns; ++i)
            w.real_record(mod_voltage_for_schottky::voltage_for_schottky(i));
        // One record of three logicals, 4 bytes each, hence 12. It precedes the arrays because the
        // reader needs it to know which of them follow.
        w.begin(12);
        w.put_logical(sd::builtinpotential_cll);
        w.put_logical(sd::builtinpotentiall);
        w.put_logical(sd::phivl);
        w.end();
        for (const stored_array& a : potential_arrays()) {
            if (!*a.flag) continue;
            if (!a.v->allocated()) {
                out::print({"Error save_potentials: " + std::string(a.label) + " not associated."});
                stop();
            }
            write_array(w, *a.v);
        }
        w.close();
    }
    if (fermil) {
        const std::string name = sd::raw_filename(directory, sd::fermi_filec, index);
        directoryfileexist::fileexistwrite(name);
        record_writer w(name, "save_potentials");
        // The Fermi-level file has no presence flags, so both arrays are required, electrons'
        // fermi_nV before fermi_pV.
        if (!fermi_level::fermi_nv.allocated()) stop("Error save_potentials: fermi_nV not associated.");
        write_array(w, fermi_level::fermi_nv);
        if (!fermi_level::fermi_pv.allocated()) stop("Error save_potentials: fermi_pV not associated.");
        write_array(w, fermi_level::fermi_pv);
        w.close();
    }
}

} // namespace save_data_unformatted

namespace read_in_unformatted {

// Restores into the existing store: the arrays must already be allocated with the sizes found in
// the file, since nothing is resized here. Contact values are set as they are read, before the
// arrays are checked.
void read_potentials(std::string_view directory, bool potl, bool fermil, std::optional<int> index) {
    namespace spv = set_poisson_cluster_voltage;
    if (potl) {
        const std::string name = sd::raw_filename(directory, sd::potential_filec, index);
        print_reading("potential", name, index);
        directoryfileexist::fileexistread(name);
        record_reader r(name, "read_potentials");
        const int nd = r.int_record("number of Dirichlet contacts");
        const int no = r.int_record("number of voltage-controlled ohmic contacts");
        const int ns = r.int_record("number of voltage-controlled Schottky contacts");
        // A negative count would make its loop run zero times and leave the following records to
        // be taken for something else. Zero is valid and simply has no records.
        if (nd < 0 || no < 0 || ns < 0)
            stop("Error read_potentials: file '" + name + "' holds a negative number of contacts.");
        // The record is read before the setter runs, so a Dirichlet contact this run does not have
        // gives a printed notice and the file position stays right. If the file has fewer
        // contacts, the remaining ones keep their values.
        for (int i = 1; i <= nd; ++i)
            spv::set_voltage_for_dirichlet(
                i, r.real_record("potential of Dirichlet contact " + std::to_string(i)));
        // Unlike the Dirichlet loop, a surplus ohmic or Schottky contact in the file stops the run
        // inside the setter.
        for (int i = 1; i <= no; ++i)
            spv::set_voltage_for_ohmic(i, r.real_record("voltage of ohmic contact " + std::to_string(i)));
        for (int i = 1; i <= ns; ++i)
            spv::set_voltage_for_schottky(i,
                                          r.real_record("voltage of Schottky contact " + std::to_string(i)));
        r.begin("presence flags of the potential arrays", 12);
        // The stored flags replace those of this run, and the loop below sees them through the
        // pointers of potential_arrays. A later save_potentials uses them too unless they are set
        // again.
        sd::builtinpotential_cll = r.get_logical();
        sd::builtinpotentiall = r.get_logical();
        sd::phivl = r.get_logical();
        r.end();
        for (const stored_array& a : potential_arrays()) {
            if (!*a.flag) continue;
            const std::string label(a.label);
            if (!a.v->allocated()) {
                out::print({"Error read_potentials: " + label + " not associated."});
                stop();
            }
            read_array(r, *a.v, label, [&] {
                out::print({"Error read_potentials: " + label + " has wrong size."});
                stop();
            });
            if (system_specific_module::debuglevel > 10) {
                out::print({label + " = "});
                for (double x : *a.v)
                    out::print({x});
                out::line(" ");
            }
        }
    }
    if (fermil) {
        const std::string name = sd::raw_filename(directory, sd::fermi_filec, index);
        print_reading("Fermi levels", name, index);
        directoryfileexist::fileexistread(name);
        record_reader r(name, "read_potentials");
        // Checks allocation before read_array asks for the size; the calls below must keep the
        // order in which the file was written.
        const auto fermi = [&](array1<double>& v, const std::string& label) {
            if (!v.allocated()) stop("Error read_potentials: " + label + " not associated.");
            read_array(r, v, label, [&] { stop("Error read_potentials: " + label + " has wrong size."); });
        };
        fermi(fermi_level::fermi_nv, "fermi_nV");
        fermi(fermi_level::fermi_pv, "fermi_pV");
    }
}

} // namespace read_in_unformatted

namespace set_poisson_cluster_voltage {

namespace pr = mod_poisson_regions;

namespace {

// Drops trailing blanks only, so a padded "ohmic   " compares equal to "ohmic"; leading blanks
// stay, and an all-blank string becomes empty.
std::string trimmed(const std::string& s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// Dirichlet and mixed: a contact not found prints a block; the run goes on.
template <class Set>
void set_plain(int n, std::string_view kind, std::string_view middle, std::string_view what, Set&& set) {
    int count = 0;
    // The count rises only for entries of the wanted kind, so n is a position within that kind.
    // With ohmic, Dirichlet, mixed, Dirichlet and n = 2, the fourth entry is set. An n below 1
    // matches nothing and ends in the notice.
    for (auto& c : pr::poisson_regions)
        if (trimmed(c.typeC) == kind && ++count == n) {
            set(c);
            return;
        }
    frame(middle);
    out::print({"Can`t find requested number of " + std::string(what) + " boundary condition"});
    out::print({"Requested number was = ", n});
}

// Ohmic and Schottky: counted among the voltage-controlled ones; a contact
// not found, a bad control word or n = 0 stops the run.
template <class Control, class Set>
void set_controlled(int n, std::string_view kind, std::string_view middle, std::string_view what,
                    Control&& control, Set&& set) {
    const auto fail = [&] {
        frame(middle);
        out::print({"No entry for voltage controlled " + std::string(what) + " contact ", n});
        stop();
    };
    // A negative n passes this test but equals no count, so it reaches the final fail after the
    // loop.
    if (n == 0 || pr::poisson_regions.empty()) fail();
    int count = 0;
    for (auto& c : pr::poisson_regions) {
        if (trimmed(c.typeC) != kind) continue;
        const std::string ctl = trimmed(control(c));
        // Current-controlled contacts are passed over without being counted: with voltage,
        // current, voltage and n = 2, the third contact is set. Any other word, a blank one
        // included, stops the run, but only if it comes before the contact sought, as the loop
        // ends there.
        if (ctl == "current") continue;
        if (ctl != "voltage") fail();
        if (++count == n) {
            set(c);
            return;
        }
    }
    fail();
}

} // namespace

void set_voltage_for_dirichlet(int n, double value) {
    set_plain(n, "Dirichlet", "!---- ERROR - in - FUNCTION set_voltage_for_dirichlet(...) -!", "dirichlet",
              [&](pois_info& c) { c.dirichlet_bc.potential = value; });
}

// The potentials file has no record for mixed contacts, so read_potentials does not restore their
// potential.
void set_voltage_for_mixed(int n, double value) {
    set_plain(n, "mixed", "!---- ERROR - in - FUNCTION set_voltage_for_mixed(...)          -!", "mixed",
              [&](pois_info& c) { c.mixed_bc.potential = value; });
}

// n counts voltage-controlled ohmic contacts only. The first lambda picks the control word of the
// ohmic data, the second stores the voltage there; both must address the same boundary-condition
// member.
void set_voltage_for_ohmic(int n, double value) {
    set_controlled(
        n, "ohmic", "!---- ERROR in FUNCTION set_voltage_for_ohmic(ohmic_num)  ---!", "ohmic",
        [](const pois_info& c) { return c.ohmic_bc.controlc; },
        [&](pois_info& c) { c.ohmic_bc.applied_voltage = value; });
}

void set_voltage_for_schottky(int n, double value) {
    set_controlled(
        n, "Schottky", "!---- ERROR - in FUNCTION set_voltage_for_schottky(schottky_num) !", "Schottky",
        [](const pois_info& c) { return c.schottky_bc.controlc; },
        [&](pois_info& c) { c.schottky_bc.applied_voltage = value; });
}

} // namespace set_poisson_cluster_voltage

} // namespace sq3
