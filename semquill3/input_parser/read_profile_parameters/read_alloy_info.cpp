/*
 * Turns the alloy-function blocks of input and database into a kind number and an instance number
 * per material, and then has the matching reader fill each record. Kind numbers run from 1 and
 * index the reader table, the name list and the instance counters alike, which is why the
 * database's numbering is verified before anything else uses it. Names from the input are resolved
 * to kinds, the instances counted and the record arrays allocated. The needs of the material
 * models then decide which materials must have an entry and which lose their kind again.
 * Inconsistent data ends the run through fault(), while a superfluous alloy function merely draws
 * a warning.
 */
#include "input_parser/read_profile_parameters/read_alloy_info.hpp"

#include "input_parser/alloy/allocate_alloy_structures.hpp"
#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/read_profile_parameters/profile_readers.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"

#include <array>
#include <initializer_list>
#include <string>

namespace sq3::module_read_alloy_info {

namespace {

namespace ar = alloy_records;
namespace msg = alloy_messages;
namespace rp = read_profile_parameters;
using block_entries::entries;
using block_entries::source;

constexpr std::string_view alloy_keyword = "$alloy-function";
constexpr std::string_view kinds_keyword = "$known-function-names";
constexpr std::string_view models_keyword = "$default-material-models";

using reader = void (*)(int, int, std::string_view, int);
// The position in this table is the kind number: the first element serves kind 1,
// read_para_constant kind 7 and read_para_onion kind 25. The order must match the database's
// function numbers and the list of names below. Too few elements would still compile and leave
// null pointers at the end.
constexpr std::array<reader, ar::number_of_functions> readers = {rp::read_para_gaussian_3d,
                                                                 rp::read_para_gaussian_2d,
                                                                 rp::read_para_gaussian_1d,
                                                                 rp::read_para_one_m_gaussian_3d,
                                                                 rp::read_para_one_m_gaussian_2d,
                                                                 rp::read_para_one_m_gaussian_1d,
                                                                 rp::read_para_constant,
                                                                 rp::read_para_linear,
                                                                 rp::read_para_bilinear,
                                                                 rp::read_para_xy_gaussian_3d,
                                                                 rp::read_para_xy_gaussian_2d,
                                                                 rp::read_para_xy_gaussian_1d,
                                                                 rp::read_para_xy_one_m_gaussian_3d,
                                                                 rp::read_para_xy_one_m_gaussian_2d,
                                                                 rp::read_para_xy_one_m_gaussian_1d,
                                                                 rp::read_para_xy_constant,
                                                                 rp::read_para_xy_linear,
                                                                 rp::read_para_xy_bilinear,
                                                                 rp::read_para_inv_triangle,
                                                                 rp::read_para_trumpet,
                                                                 rp::read_para_parabolic,
                                                                 rp::read_para_biparabolic,
                                                                 rp::read_para_triparabolic,
                                                                 rp::read_para_fermifunction,
                                                                 rp::read_para_onion};

// The names of the readers as the message of read_alloy_data lists them.
constexpr std::array<std::string_view, ar::number_of_functions> reader_names = {"read_gaussian-3d",
                                                                                "read_gaussian-2d",
                                                                                "read_gaussian-1d",
                                                                                "read_one-m-gaussian-3d",
                                                                                "read_one-m-gaussian-2d",
                                                                                "read_one-m-gaussian-1d",
                                                                                "read_constant",
                                                                                "read_linear",
                                                                                "read_bilinear",
                                                                                "read_xy-gaussian-3d",
                                                                                "read_xy-gaussian-2d",
                                                                                "read_xy-gaussian-1d",
                                                                                "read_xy-one-m-gaussian-3d",
                                                                                "read_xy-one-m-gaussian-2d",
                                                                                "read_xy-one-m-gaussian-1d",
                                                                                "read_xy-constant",
                                                                                "read_xy-linear",
                                                                                "read_xy-bilinear",
                                                                                "read_para_inv_triangle",
                                                                                "read_para_trumpet",
                                                                                "read_parabolic",
                                                                                "read_biparabolic",
                                                                                "read_triparabolic",
                                                                                "read_FermiFunction",
                                                                                "read_onion"};

std::string trimmed(std::string_view s) {
    return std::string(fortran_text::trim(s));
}

// Used for the errors found in read_alloy_info and its helpers. It prints the frame, then the
// given lines in order, and relies on msg::end() to end the run; returning from here would be
// undefined behaviour under [[noreturn]].
[[noreturn]] void fault(std::initializer_list<std::string> lines) {
    msg::frame(msg::subroutine("read_alloy_info"));
    for (const auto& l : lines)
        msg::line(l);
    msg::end();
}

[[noreturn]] void corrupted_numbering() {
    fault({" Obviously, you have corrupted your data base.",
           " Function numbers in the data base must be numbered dense,",
           " unique, ascending, and starting at one."});
}

[[noreturn]] void missing_database_entry(std::string_view specifier) {
    fault({" Missing entry in data base for:", " keyword  : " + std::string(models_keyword),
           " specifier: " + std::string(specifier)});
}

// Steps 2 to 5: the database's kinds, checked and indexed by number.
std::vector<std::string> known_function_names() {
    // The database block is walked three times with a fresh walk each: first for the range and the
    // count, then for gaps and repeats, last for the names. Each later walk relies on what the
    // earlier ones proved about the numbers.
    int count = 0, largest = 0;
    {
        entries e(kinds_keyword, source::database);
        while (e.next()) {
            int k = 0;
            if (!e.get("function-number", k))
                fault({" Couldn`t find function number" + msg::value(k) + " in data base.",
                       " Obviously, you have corrupted your data base. All valid",
                       " alloy functions must be given in data base and are numbered",
                       " ascending, starting at one. To check, which function name ",
                       " is associated to which number, check out subroutine",
                       " allocate_alloy_structures. In case you have changed this",
                       " subroutine also - pray for a backup."});
            // A number outside the program's kinds would index past the tables.
            if (k < 1 || k > ar::number_of_functions) corrupted_numbering();
            ++count;
            largest = std::max(largest, k);
        }
    }
    // Sizing by the larger of count and largest number lets one test find both gaps and repeats.
    // Numbers 1, 2, 4 give four slots with slot 3 unset. Numbers 1, 2, 2 give three slots for the
    // count, and slot 3 stays unset too; sized by the largest number alone, the repeat would go
    // unnoticed.
    std::vector<bool> seen(static_cast<std::size_t>(std::max(largest, count)), false);
    {
        entries e(kinds_keyword, source::database);
        while (e.next()) {
            int k = 0;
            // The result of get needs no test here, as the first walk has already stopped the run
            // for an entry without a number.
            e.get("function-number", k);
            at1(seen, k) = true;
        }
    }
    for (const bool s : seen)
        if (!s) corrupted_numbering();
    // Past the check above, the numbers are exactly 1 to largest, so each slot gets one name,
    // whatever the order of the entries.
    std::vector<std::string> names(static_cast<std::size_t>(largest));
    {
        entries e(kinds_keyword, source::database);
        while (e.next()) {
            int k = 0;
            std::string name;
            e.get("function-number", k);
            e.get("function-name", name);
            at1(names, k) = trimmed(name);
        }
    }
    // Names are compared after trimming, in pairs. Uniqueness matters because read_alloy_info
    // takes the first kind whose name matches, so a repeated name would make the later kind
    // unreachable.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j])
                fault({" Obviously, you have corrupted your data base.",
                       " Function names in data base must be unique! Problem caused",
                       " by function name " + names[i]});
    return names;
}

} // namespace

// The order of the steps is binding: names before kinds, kinds before instances, instances before
// allocation, and the checks against the models before the readers run. It also expects
// alloy_function_number to be 0 for each material on entry, as any other value is taken for a kind
// already assigned.
void read_alloy_info() {
    namespace mi = module_type_material_info;
    auto& materials = mi::material_info;
    const int material_count = static_cast<int>(materials.size());

    // The sweep settings are put back to "no sweep" before any reader is called, so nothing set
    // earlier carries over into this reading.
    mod_para_constant::alloysweepnumberofsteps = 0;
    mod_para_constant::alloysweepl = false;
    mod_para_constant::alloysweepconcstep = 0.0;

    const auto names = known_function_names();
    const int kinds = static_cast<int>(names.size());

    // Kind of every material named in the input.
    {
        entries e(alloy_keyword);
        while (e.next()) {
            int m = 0;
            if (!e.get("material-number", m)) break; // no such block in the input
            std::string name;
            e.get("function-name", name);
            // The line is taken right after the name is fetched, to go with the "Last specifier:
            // function-name" of the message below.
            const int line = e.line();
            name = trimmed(name);
            int k = 0;
            // The search stops at the first match, since k is then no longer 0; 0 can stand for
            // "not found" because kinds start at 1.
            for (int i = 1; i <= kinds && k == 0; ++i)
                if (at1(names, i) == name) k = i;
            if (k == 0)
                fault({" Function name " + name + " not known by data base!",
                       " Only alloy function names known to the data base are allowed",
                       " in the input file."});
            // This must come before at1(materials, m), which uses m as an index. An entry with
            // both an unknown name and a bad material number is reported for its name, as that
            // test runs first.
            if (m < 1 || m > material_count)
                fault({" Invalid material number =" + msg::value(m) + ". You are trying to apply",
                       " an alloy function to a material number which is not defined!",
                       " Last keyword  : " + std::string(alloy_keyword), " Last specifier: function-name",
                       " Last line read:" + msg::value(line)});
            // Material m is looked up by position, whereas the steps further down index needs by
            // material_number. The two agree only while material m is the m-th element of
            // material_info.
            auto& info = at1(materials, m);
            // A second entry for a material is refused even if it names the same function, because
            // the first one has already set the number.
            if (info.alloy_function_number != 0)
                fault({" Alloy function multiply defined for material no." + msg::value(m)});
            info.alloy_function_number = k;
        }
    }

    // Instances follow the material numbers within each kind.
    std::vector<int> counters(static_cast<std::size_t>(kinds), 0);
    // Each kind has its own counter. If materials 1 to 4 have kinds 7, 8, 7 and none, their
    // instances become 1, 1, 2 and unset, and the counters end at 2 for kind 7 and 1 for kind 8.
    for (auto& info : materials) {
        if (info.alloy_function_number <= 0) continue;
        info.alloy_function_instance = ++at1(counters, info.alloy_function_number);
    }
    // The final counters are the array sizes, so this waits until all the instances are given, and
    // it must precede the readers, which index the records by instance. Kinds with no material are
    // passed on too, with a count of 0. A material whose model turns out to need no profile is
    // still counted, and its record is then left unfilled.
    for (int k = 1; k <= kinds; ++k)
        mod_allocate_alloy_structures::allocate_alloy_structures(k, at1(counters, k), at1(names, k));

    // What each material's model needs.
    std::vector<bool> needs(static_cast<std::size_t>(material_count), true);
    // Needs start as true, so a material whose model number matches no database entry is still
    // required to have an alloy function. The walk does not stop at a match; if several entries
    // had the same model number, the last would decide.
    for (const auto& info : materials) {
        entries e(models_keyword, source::database);
        bool last_present = false;
        while (e.next()) {
            int model = 0;
            last_present = e.get("material-model-number", model);
            if (!last_present || model != info.material_model_number) continue;
            bool need = true;
            if (!e.get("needs-alloy-function", need)) missing_database_entry("needs-alloy-function");
            int type = 0; // the alloy-function type is not used further
            // The value goes unused, but the specifier must still be there for the model, or the
            // run ends.
            if (!e.get("alloy-function-type", type)) missing_database_entry("alloy-function-type");
            at1(needs, info.material_number) = need;
        }
        // The flag holds the outcome for the last entry walked, and it is still false if the walk
        // gave no entry at all.
        if (!last_present) missing_database_entry("material-model-number");
    }

    // A material whose model takes no alloy content (a binary) has no use for
    // the alloy function its "$material" entry names: said once for each.
    for (const auto& info : materials) {
        // Passed over are materials that do need a profile and those that name no function, for
        // which there is nothing to warn about.
        if (at1(needs, info.material_number) || trimmed(info.alloy_function).empty()) continue;
        // The "$material" block is walked again to find the entry itself, because the warning also
        // needs the walk standing on it for place_lines. The break after the first hit keeps it to
        // one warning per material.
        for (entries e("$material"); e.next();) {
            int m = 0;
            std::string function;
            if (!e.get("material-number", m) || m != info.material_number ||
                !e.get("alloy-function", function))
                continue;
            out::print({"Warning read_alloy_info: material " + std::to_string(m) + " '" +
                        trimmed(info.material_name) + "' of material-model " + trimmed(info.material_model) +
                        " takes no alloy content: its alloy-function = " + trimmed(function) +
                        " plays no part in the run."});
            block_entries::place_lines(e, block_entries::labels::compact);
            break;
        }
    }

    // Every material that needs a profile has an entry that names the kind
    // its "$material" entry names.
    for (const auto& info : materials) {
        // This check also protects the readers: profile_entry settles on the last entry of the
        // block when none has the material's number, so a material without an entry would
        // otherwise take another material's values.
        if (!at1(needs, info.material_number)) continue;
        bool named = false;
        entries e(alloy_keyword);
        while (e.next()) {
            int m = 0;
            if (!e.get("material-number", m) || m != info.material_number) continue;
            named = true;
            std::string name;
            if (!e.get("function-name", name))
                fault({" Missing input for material no." + msg::value(info.material_number),
                       " keyword  : " + std::string(alloy_keyword), " specifier: function-name"});
            // The kind was derived from the name in "$alloy-function", but read_alloy_data hands
            // the reader the name from "$material". Demanding that both agree keeps a record's
            // function name and number consistent. Trimming makes padding blanks irrelevant.
            if (trimmed(name) != trimmed(info.alloy_function))
                fault({" Inconsistent input for material no." + msg::value(info.material_number),
                       " keyword  : " + std::string(alloy_keyword), " specifier: function-name",
                       " expected : " + trimmed(info.alloy_function), " found    : " + trimmed(name),
                       " Expected name taken from input for >alloy-function< under",
                       " keyword >$material< ."});
        }
        if (!named)
            fault({" Missing input for material no." + msg::value(info.material_number),
                   " keyword  : " + std::string(alloy_keyword), " specifier: material-number"});
    }

    read_alloy_data(needs);

    // Evaluated after read_alloy_data because that call sets the kind back to 0 for materials that
    // need no profile. Tested earlier, a binary with a superfluous entry would count as an alloy.
    mi::alloypresentl = false;
    for (const auto& info : materials)
        if (info.alloy_function_number != 0) mi::alloypresentl = true;
}

// Besides calling the readers it alters material_info, clearing kind and instance where no profile
// is needed. The vector must therefore have an element for each material_number, and the instances
// must already have their records.
void read_alloy_data(const std::vector<bool>& needs) {
    for (auto& info : module_type_material_info::material_info) {
        if (!at1(needs, info.material_number)) {
            info.alloy_function_number = 0;
            info.alloy_function_instance = 0;
            continue;
        }
        const int k = info.alloy_function_number;
        // A material without a kind has no record to fill and is left as it is.
        if (k == 0) continue;
        // When called from read_alloy_info, k comes from the checked database numbers and lies
        // within the table. The test covers a number set in another way, listing the known readers
        // and ending the run before the table is indexed.
        if (k < 1 || k > ar::number_of_functions) {
            msg::frame(msg::subroutine("read_alloy_data."));
            msg::line(" I need a subroutine to read in data for alloy function");
            msg::line(" number", msg::value(k));
            msg::line(" Defined subroutines are:");
            for (int i = 1; i <= ar::number_of_functions; ++i)
                msg::line(" For function no. " + fortran_format::format_i(i, 2) + " >" +
                          std::string(at1(reader_names, i)) + "<");
            msg::end();
        }
        // The instance picks the record, and the material number lets the reader find its entry in
        // "$alloy-function".
        at1(readers, k)(info.alloy_function_instance, k, info.alloy_function, info.material_number);
    }
}

} // namespace sq3::module_read_alloy_info
