/*
 * Saves, restores and clears the state of a NEGF run as record files in the checkpoint directory.
 * One table describes each file as records made of items that know their length and how to write
 * and read themselves, so saving, checking and reading walk the same list in the same order. A
 * restore compares every file with the sizes of the present arrays before it changes any global,
 * so the arrays must be allocated beforehand. The caller's voltage enters the table through a
 * file-wide pointer, so one call is served at a time.
 */
#include "green/negf_checkpoint.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "in_out_unformatted/raw_records.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using raw_records::record_reader;
using raw_records::record_writer;
using complex8 = std::complex<double>;

// Fixed length of a text in the file. Checkpoints written with another width no longer match the
// length test in check_file().
constexpr std::size_t text_width = 987;

// One item of a record: its name, its length in the file for the present
// allocation, and how it is put and taken.
struct item {
    // Used only in messages, through record::names(); the file itself holds no names, so items are
    // recognised by position and length alone.
    std::string name;
    // A function rather than a number, because the length of an array item follows its size at the
    // moment of the question.
    std::function<std::uint64_t()> bytes;
    // Must write exactly as many bytes as bytes() reports, since the frame is opened with that
    // length before the items are put.
    std::function<void(record_writer&)> put;
    // Overwrites the bound variable or array in place. It never allocates, so an array must
    // already have the extents it had when it was saved.
    std::function<void(record_reader&)> get;
};

// Items that share one frame in the file. Moving an item to another record or changing the order
// changes the file layout, and older checkpoints then fail the check or, where the lengths happen
// to agree, fill the wrong variables.
struct record {
    record(std::vector<item> i, std::function<bool()> p = {}) : items(std::move(i)), present(std::move(p)) {}
    std::vector<item> items;
    // Absent: always written; present: written and read only when it holds.
    std::function<bool()> present;
    // Sum of the item lengths. The first record of "numerical_constants.sav" has five integers and
    // five reals, so 5 * 4 + 5 * 8 = 60 bytes.
    std::uint64_t bytes() const {
        std::uint64_t n = 0;
        for (const item& i : items)
            n += i.bytes();
        return n;
    }
    // Asked anew in each pass. The conditions in the table look only at allocation, which reading
    // does not alter, so the check and the read that follows skip the same records.
    bool in_use() const { return !present || present(); }
    // The names joined by ", " for messages, for example "selfBRT5" for a record with a single
    // item.
    std::string names() const {
        std::string s;
        for (const item& i : items)
            s += (s.empty() ? "" : ", ") + i.name;
        return s;
    }
};

// A file is written even when none of its records is in use; it then holds no record, and the
// check expects it to be at its end at once.
struct file {
    std::string name;
    std::vector<record> records;
};

// The item keeps a reference to v, as do all the makers below, so the variable must outlive the
// table. The globals do, and the voltage belongs to the caller.
item integer(const char* name, int& v) {
    return {name, [] { return 4u; }, [&v](record_writer& w) { w.put_int(v); },
            [&v](record_reader& r) { v = r.get_int(); }};
}
// A real the file keeps as an integer.
item integer_of(const char* name, double& v) {
    // The cast cuts off any fraction: 3.0 is stored as 3 and comes back as 3.0, while 2.5 would
    // come back as 2.0.
    return {name, [] { return 4u; }, [&v](record_writer& w) { w.put_int(static_cast<std::int32_t>(v)); },
            [&v](record_reader& r) { v = r.get_int(); }};
}
// A logical takes four bytes in the file, whatever the size of bool in memory.
item logical(const char* name, bool& v) {
    return {name, [] { return 4u; }, [&v](record_writer& w) { w.put_logical(v); },
            [&v](record_reader& r) { v = r.get_logical(); }};
}
item real(const char* name, double& v) {
    return {name, [] { return 8u; }, [&v](record_writer& w) { w.put_real(v); },
            [&v](record_reader& r) { v = r.get_real(); }};
}
// The length is fixed by the type, 8 bytes for each of the N elements, so these items need no
// allocation.
template <std::size_t N> item reals(const char* name, std::array<double, N>& v) {
    return {name, [] { return 8u * N; }, [&v](record_writer& w) { w.put_reals(v); },
            [&v](record_reader& r) { r.get_reals(v); }};
}
item text(const char* name, std::string& v) {
    // The length is text_width for every text, however short, which lets directory_named_by() step
    // over texts by count.
    return {name, [] { return text_width; }, [&v](record_writer& w) { w.put_text(v, text_width); },
            [&v](record_reader& r) {
                std::string t = r.get_text(text_width);
                // Removes the blank padding. For an all-blank text find_last_not_of gives npos,
                // npos + 1 wraps to 0, and erase(0) leaves an empty string.
                t.erase(t.find_last_not_of(' ') + 1);
                v = t;
            }};
}
// An array goes out as its flat storage, first index fastest, without its bounds. Two arrays of
// equal size but different shape therefore look the same to the length check. An array that is not
// allocated has size 0 and adds nothing to its record.
template <int R> item array(const char* name, negf_array<double, R>& a) {
    return {name, [&a] { return 8u * a.size(); }, [&a](record_writer& w) { w.put_reals(a.flat()); },
            [&a](record_reader& r) { r.get_reals(a.flat()); }};
}
// Sixteen bytes an element, real and imaginary part. Since size() is a std::size_t, the product is
// formed in its width and not in that of unsigned int.
template <int R> item array(const char* name, negf_array<complex8, R>& a) {
    return {name, [&a] { return 16u * a.size(); }, [&a](record_writer& w) { w.put_complexes(a.flat()); },
            [&a](record_reader& r) { r.get_complexes(a.flat()); }};
}
template <int R> item array(const char* name, negf_array<int, R>& a) {
    return {name, [&a] { return 4u * a.size(); },
            [&a](record_writer& w) {
                // Integers go through the writer one by one, in the same flat order as the reals.
                for (int v : a.flat())
                    w.put_int(v);
            },
            [&a](record_reader& r) {
                for (int& v : a.flat())
                    v = r.get_int();
            }};
}
template <int R> item array(const char* name, negf_array<bool, R>& a) {
    return {name, [&a] { return 4u * a.size(); },
            [&a](record_writer& w) {
                // Element by element, because a bool in memory and a logical of four bytes in the
                // file differ in size.
                for (bool v : a.flat())
                    w.put_logical(v);
            },
            [&a](record_reader& r) {
                for (bool& v : a.flat())
                    v = r.get_logical();
            }};
}
// Every allocated element of a pair table, its two indices in order.
item array(const char* name, negf_array<gv::coupled_pairs, 1>& a) {
    return {name, [&a] { return 8u * a.size(); },
            [&a](record_writer& w) {
                for (const gv::coupled_pairs& p : a.flat()) {
                    // The order first, second must match the reading below; both are integers, so
                    // a swap would pass the length check unnoticed.
                    w.put_int(p.first);
                    w.put_int(p.second);
                }
            },
            [&a](record_reader& r) {
                for (gv::coupled_pairs& p : a.flat()) {
                    p.first = r.get_int();
                    p.second = r.get_int();
                }
            }};
}

// A record of one array that exists in the file only while the array is allocated. A run with
// other switches has other records, which check_file() sees as a wrong length, an early end or
// records left over.
template <class A> record if_allocated(const char* name, A& a) {
    return {{array(name, a)}, [&a] { return a.allocated(); }};
}

// The bias voltage of the call being served.
double* voltage_of_call = nullptr;

// The order of the files matters: those up to "dir_names.sav" are read from the directory known at
// the start, those after it from the directory that file names. Within a file the order of records
// and items is the file format. A new array belongs here, and a new file also in
// clean_up_file_names().
std::vector<file> checkpoint_files() {
    // Needs voltage_of_call to be set, which the constructor of bound_files does just before the
    // call. The item "voltage" then refers to the caller's variable itself, so a restore writes
    // straight into it.
    double& voltage = *voltage_of_call;
    return {
        {"green.sav", {{{array("greenRT4", gv::greenrt4)}}, {{array("greenLT4", gv::greenlt4)}}}},
        {"self.sav", {if_allocated("selfRT4", gv::selfrt4), if_allocated("selfLT4", gv::selflt4)}},
        {"numerical_constants.sav",
         {{{integer("NZ", nc::nz), integer("NEz", nc::nez), integer("NE", nc::ne),
            real("DeviceLength", nc::devicelength), real("delta", nc::delta),
            integer("Nr_dself", nc::nr_dself), integer("c_NZ", nc::c_nz), real("grid_limit", nc::grid_limit),
            real("grid_exponent", nc::grid_exponent),
            real("limit_density_convergence", nc::limit_density_convergence)}},
          {{reals("poisson_dampingV", nc::poisson_dampingv),
            reals("poissonslope_dampingV", nc::poissonslope_dampingv),
            reals("self_dampingV", nc::self_dampingv), reals("drift_dampingV", nc::drift_dampingv),
            real("grid_critical", nc::grid_critical)}}}},
        {"physical_constants.sav",
         {{{real("Debye_screening_length", pc::debye_screening_length), real("mobility", pc::mobility),
            real("temperature", pc::temperature), reals("muV", pc::muv), real("kinetic", pc::kinetic),
            real("max_local_charge", pc::max_local_charge)}}}},
        {"dir_names.sav",
         {{{text("GreenDirectoryC", gv::greendirectoryc),
            text("GreenDirectoryContactC", gv::greendirectorycontactc),
            text("GreenDirectoryScRatesC", gv::greendirectoryscratesc),
            text("GreenDirectoryTestDebugC", gv::greendirectorytestdebugc),
            text("GreenDirectoryStopC", gv::greendirectorystopc)}}}},
        {"selfB.sav", {if_allocated("selfBRT5", gv::selfbrt5), if_allocated("selfBLT5", gv::selfblt5)}},
        {"theta_integral6T4.sav", {if_allocated("theta_integral6T4", gv::theta_integral6t4)}},
        {"LO_pairsV.sav", {if_allocated("LO_pairsV", gv::lo_pairsv)}},
        {"LO_theta_intT5.sav", {if_allocated("LO_theta_intT5", gv::lo_theta_intt5)}},
        {"LO_abs_numberV.sav", {if_allocated("LO_abs_numberV", gv::lo_abs_numberv)}},
        {"LO_emi_numberV.sav", {if_allocated("LO_emi_numberV", gv::lo_emi_numberv)}},
        {"LO_abs_normV.sav", {if_allocated("LO_abs_normV", gv::lo_abs_normv)}},
        {"LO_emi_normV.sav", {if_allocated("LO_emi_normV", gv::lo_emi_normv)}},
        {"electron_electron.sav", {if_allocated("theta_WL_DebyeT5", gv::theta_wl_debyet5)}},
        {"contact_greenRT5.sav", {if_allocated("contact_greenRT5", gv::contact_greenrt5)}},
        {"contact_selfLT5.sav", {if_allocated("contact_selfLT5", gv::contact_selflt5)}},
        {"coh_selfBRT3.sav", {if_allocated("coh_selfBRT3", gv::coh_selfbrt3)}},
        {"G0.sav",
         {if_allocated("G0_diagT3", gv::g0_diagt3), if_allocated("G0_upT3", gv::g0_upt3),
          if_allocated("G0_downT3", gv::g0_downt3)}},
        {"EllipticM.sav", {if_allocated("EllipticM", gv::ellipticm)}},
        {"small_stuff.sav",
         {{{integer("number_of_LOpairs", gv::number_of_lopairs)}},
          {{array("densityV", gv::densityv), array("currV", gv::currv)}},
          {{array("Ez_mappingV", gv::ez_mappingv), array("E_mappingV", gv::e_mappingv),
            real("min_pot", gv::min_pot), array("potentialV", gv::potentialv)}},
          {{array("massV", gv::massv), array("non_parabolV", gv::non_parabolv),
            array("non_par_massM", gv::non_par_massm), array("int_massM", gv::int_massm),
            array("kineticV", gv::kineticv)}},
          {{array("kineticM", gv::kineticm)}},
          {{array("min_potV", gv::min_potv), array("unityM", gv::unitym),
            logical("gaussian_correlationL", gv::gaussian_correlationl),
            array("LO_couplingM", gv::lo_couplingm), integer_of("max_phonon", gv::max_phonon),
            integer("poisson_counter", gv::poisson_counter), integer("cycle_counter", gv::cycle_counter),
            real("density_convergence", gv::density_convergence),
            array("average_spectrum_Ez_V", gv::average_spectrum_ez_v),
            array("Ez_spectrumM", gv::ez_spectrumm)}},
          {{array("average_spectrum_E_V", gv::average_spectrum_e_v), real("aver_current", gv::aver_current),
            real("left_avercurrent", gv::left_avercurrent), real("right_avercurrent", gv::right_avercurrent),
            real("poisson_slope", gv::poisson_slope), real("multi_drift", gv::multi_drift),
            real("left_drift", gv::left_drift), real("right_drift", gv::right_drift),
            real("built_in_potential", gv::built_in_potential)}},
          {{logical("boostL", gv::boostl), integer("sc_boost_factor", gv::sc_boost_factor),
            real("sc_boost_limit", gv::sc_boost_limit), reals("contact_densityV", gv::contact_densityv)}},
          {{logical("pop_phononL", gv::pop_phononl), logical("charged_impL", gv::charged_impl),
            logical("inter_faceL", gv::inter_facel)}},
          {{logical("direct_contactL", gv::direct_contactl), logical("laser_contactL", gv::laser_contactl),
            logical("heated_leadsL", gv::heated_leadsl), real("heated_part", gv::heated_part),
            logical("entropicL", gv::entropicl), logical("contact_poissL", gv::contact_poissl),
            real("contact_sc_limit", gv::contact_sc_limit)}},
          {{real("contact_sc_pot", gv::contact_sc_pot), real("contact_temperature", gv::contact_temperature),
            logical("given_slopeL", gv::given_slopel), real("grid_power", gv::grid_power)}},
          {{logical("gainL", gv::gainl),
            integer("GainOutputEvery_nth_Iteration", gv::gainoutputevery_nth_iteration)}},
          {{logical("electron_electronL", gv::electron_electronl),
            real("max_ee_transfer", gv::max_ee_transfer)}},
          {{real("voltage", voltage), integer("max_cycle_counter", nc::max_cycle_counter)}}}},
    };
}

// The same list for a call with `voltage`.
struct bound_files {
    // The pointer has to be set before the table is built, because checkpoint_files() dereferences
    // it.
    explicit bound_files(double& voltage) {
        voltage_of_call = &voltage;
        files = checkpoint_files();
    }
    // Clears the shared pointer, so a second bound_files must not be built while one is alive and
    // still expected to own it. Copying is deleted for the same reason: the end of a copy would
    // clear the pointer early.
    ~bound_files() { voltage_of_call = nullptr; }
    bound_files(const bound_files&) = delete;
    bound_files& operator=(const bound_files&) = delete;
    std::vector<file> files;
};

std::string path_in(const std::string& directory, const std::string& name) {
    return directoryfileexist::join_path(directory, name);
}

// Writes the records in use, each framed by begin() with the full length and end(). Nothing in the
// file marks a skipped record.
void write_file(const std::string& directory, const file& f) {
    record_writer w(path_in(directory, f.name), "progress_saver2");
    for (const record& r : f.records) {
        if (!r.in_use()) continue;
        w.begin(r.bytes());
        for (const item& i : r.items)
            i.put(w);
        w.end();
    }
    w.close();
}

// The checkpoint directory named by the five directory texts of
// "dir_names.sav" (read without changing them).
std::string directory_named_by(const std::string& path) {
    // Called after check_file() has accepted this file, so the single record is known to hold five
    // texts.
    record_reader r(path, "progress_continue2");
    r.begin("the directory names", 5 * text_width);
    std::string green = r.get_text(text_width);
    // Steps over the contact, scattering-rate and test-debug directories, which lie between the
    // two texts needed; the reader has to pass them to reach the fifth.
    for (int k = 0; k < 3; ++k)
        r.get_text(text_width);
    std::string stop_dir = r.get_text(text_width);
    r.end();
    // The same removal of padding as in text(); without it the blanks after the first part would
    // stand in the middle of the joined path.
    green.erase(green.find_last_not_of(' ') + 1);
    stop_dir.erase(stop_dir.find_last_not_of(' ') + 1);
    // Must join the same two parts in the same way as checkpoint_directory(), or the check would
    // look at other files than the read that follows.
    return green + stop_dir;
}

// Every record of one file has exactly the length this run's arrays take.
void check_file(const std::string& directory, const file& f) {
    const std::string path = path_in(directory, f.name);
    // The handler names the file in the message and ends the run, so an unreadable file is
    // reported while the globals are still untouched.
    record_reader r(path, "progress_continue2", [&] {
        out::print({"Error progress_continue2: The checkpoint file cannot be read: ", path});
        stop();
    });
    // Counts only the records in use, so the number in a message is the position in the file and
    // not in the table. With only G0_upT3 and G0_downT3 allocated, G0_downT3 is record 2.
    int n = 0;
    for (const record& rec : f.records) {
        if (!rec.in_use()) continue;
        ++n;
        // Tested before begin() so that a file that is too short gets its own message with the
        // missing record's name and length.
        if (r.at_end()) {
            out::print({"Error progress_continue2: The checkpoint file " + path + " ends before record " +
                        std::to_string(n) + " (" + rec.names() +
                        "): it holds 0 bytes of it, this run's arrays take " + std::to_string(rec.bytes()) +
                        " bytes."});
            stop();
        }
        // Without an expected length begin() hands back the length found, which allows the
        // comparison and the message with both numbers.
        const std::uint64_t held = r.begin(rec.names());
        if (held != rec.bytes()) {
            out::print({"Error progress_continue2: The checkpoint file " + path +
                        " does not fit this run: record " + std::to_string(n) + " (" + rec.names() +
                        ") holds " + std::to_string(held) + " bytes, this run's arrays take " +
                        std::to_string(rec.bytes()) + " bytes."});
            stop();
        }
        // Closes the record without taking any item; only its length was wanted.
        r.end();
    }
    // Catches arrays that were allocated when the checkpoint was written but are not now, when
    // their records come last in the file.
    if (!r.at_end()) {
        out::print({"Error progress_continue2: The checkpoint file " + path + " holds more than the " +
                    std::to_string(n) + " records this run reads (it was written with other switches)."});
        stop();
    }
}

// Fills the variables in place. It relies on check_file() having passed for the whole set, because
// a failure here would leave the run with a mixture of old and restored values.
void read_file(const std::string& directory, const file& f) {
    record_reader r(path_in(directory, f.name), "progress_continue2");
    for (const record& rec : f.records) {
        if (!rec.in_use()) continue;
        // Unlike in the check, the expected length is given to the reader along with the names.
        r.begin(rec.names(), rec.bytes());
        for (const item& i : rec.items)
            i.get(r);
        r.end();
    }
}

// The progress line for a file, or nullptr for those saved without one. The line of
// "dir_names.sav" stands for all files that follow it.
const char* save_line(const std::string& name) {
    if (name == "green.sav") return "writing the Green's functions on hard drive";
    if (name == "self.sav") return "writing the self-energies on hard drive";
    if (name == "numerical_constants.sav") return "writing the numerical constants on hard drive";
    if (name == "physical_constants.sav") return "writing the physical constants on hard drive";
    if (name == "dir_names.sav") return "writing the remaining global variables on hard drive";
    return nullptr;
}

// The counterpart of save_line() for a restore, with nullptr again meaning that nothing is
// printed.
const char* read_line(const std::string& name) {
    if (name == "green.sav") return "reading the Green's functions";
    if (name == "self.sav") return "reading the self-energies on hard drive";
    if (name == "numerical_constants.sav") return "reading the numerical constants";
    if (name == "physical_constants.sav") return "reading the physical constants";
    if (name == "dir_names.sav") return "reading the remaining global variables";
    return nullptr;
}

} // namespace

// Plain concatenation, so any separator must be part of the two texts. The result changes once
// "dir_names.sav" has been read, which is why callers must not keep an old copy across that point.
std::string checkpoint_directory() {
    return gv::greendirectoryc + gv::greendirectorystopc;
}

// Lists every file of checkpoint_files() and two more, "con_selfB.sav" and "drift_momentum.sav",
// which the table does not contain. The list is built once, at the first call.
const std::vector<std::string>& clean_up_file_names() {
    static const std::vector<std::string> names{"green.sav",
                                                "self.sav",
                                                "numerical_constants.sav",
                                                "physical_constants.sav",
                                                "dir_names.sav",
                                                "selfB.sav",
                                                "con_selfB.sav",
                                                "theta_integral6T4.sav",
                                                "LO_pairsV.sav",
                                                "LO_theta_intT5.sav",
                                                "LO_abs_numberV.sav",
                                                "LO_emi_numberV.sav",
                                                "LO_abs_normV.sav",
                                                "LO_emi_normV.sav",
                                                "electron_electron.sav",
                                                "contact_greenRT5.sav",
                                                "contact_selfLT5.sav",
                                                "coh_selfBRT3.sav",
                                                "G0.sav",
                                                "EllipticM.sav",
                                                "drift_momentum.sav",
                                                "small_stuff.sav"};
    return names;
}

void progress_saver2(double voltage) {
    // Binds the local copy of the voltage, which lives as long as the table; saving only reads it.
    bound_files bound(voltage);
    // A frame holds at most 2^31 - 1 bytes: a larger array cannot be saved,
    // and a partial checkpoint would overwrite a complete one.
    for (const file& f : bound.files)
        for (const record& r : f.records)
            if (r.in_use() && r.bytes() > raw_records::max_record_bytes) {
                // With 16 bytes an element, a complex array reaches the limit at 134217727
                // elements. The test runs over all files before the first is opened, so the return
                // leaves every file as it was.
                out::print({"Warning progress_saver2: " + r.names() + " takes " + std::to_string(r.bytes()) +
                            " bytes, more than one record of " + f.name + " can hold (" +
                            std::to_string(raw_records::max_record_bytes) +
                            "). The checkpoint is skipped; the previous one is kept."});
                return;
            }
    // Taken once for all files, since saving does not change the directory texts.
    const std::string directory = checkpoint_directory();
    for (const file& f : bound.files) {
        if (const char* l = save_line(f.name)) out::print({l});
        write_file(directory, f);
    }
    out::print({"The saving of the program process is done!"});
}

void progress_continue2(double& voltage, bool& restoredl) {
    std::string directory = checkpoint_directory();
    {
        std::error_code ec;
        // Without "run.txt" there is nothing to restore: voltage and restoredl keep the values the
        // caller gave them. The form with an error code makes a failing query count as absent
        // instead of throwing.
        if (!std::filesystem::is_regular_file(directoryfileexist::native_path(path_in(directory, "run.txt")),
                                              ec))
            return;
    }
    bound_files bound(voltage);
    // Every frame first, so that a checkpoint of another run changes nothing.
    {
        // A separate copy, because this pass must follow the change of directory without touching
        // the globals or the directory the second pass starts from.
        std::string d = directory;
        for (const file& f : bound.files) {
            check_file(d, f);
            // From here on the check looks where the second pass will read after it has restored
            // the directory texts.
            if (f.name == "dir_names.sav") d = directory_named_by(path_in(d, f.name));
        }
    }
    for (const file& f : bound.files) {
        if (const char* l = read_line(f.name)) out::print({l});
        read_file(directory, f);
        // Reading this file has just replaced the directory texts, so the remaining files come
        // from the restored directory.
        if (f.name == "dir_names.sav") directory = checkpoint_directory();
    }
    out::print({"The reading of former program process is done!"});
    // Only ever set to true, so the caller has to start it as false to tell a restore from a plain
    // start.
    restoredl = true;
}

void clean_up() {
    const std::string directory = checkpoint_directory();
    // The table needs a variable for the voltage, but the only file written from it here is
    // "dir_names.sav", which does not contain the voltage.
    double unused = 0.0;
    bound_files bound(unused);
    for (const std::string& name : clean_up_file_names()) {
        if (name == "green.sav") out::print({"deleting the Green's functions on hard drive"});
        if (name == "self.sav") out::print({"deleting the self-energies on hard drive"});
        if (name == "numerical_constants.sav") out::print({"deleting the numerical constants on hard drive"});
        if (name == "physical_constants.sav") out::print({"deleting the physical constants on hard drive"});
        if (name == "dir_names.sav") {
            out::print({"deleting the remaining global variables on hard drive"});
            // This file is written anew with the present directory texts instead of being left
            // without records; the loop finds its entry in the table by name.
            for (const file& f : bound.files)
                if (f.name == name) write_file(directory, f);
            continue;
        }
        // Opened and closed without a begin(), so no record is put into the file. This works by
        // name alone and therefore also covers names that have no entry in the table.
        record_writer w(path_in(directory, name), "clean_up");
        w.close();
    }
}

} // namespace sq3::subroutines
