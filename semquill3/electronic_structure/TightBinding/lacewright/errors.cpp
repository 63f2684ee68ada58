// The engine's stops on bad data, failed allocations and size limits.
#include "electronic_structure/TightBinding/lacewright/errors.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"

#include <array>
#include <string>

namespace sq3::lacewright {

using fortran_text::trim;

namespace {

// The second line (and the third where there is one) of each read_errors
// kind; the file's line "SYNTAX ERROR in file '...' :" or "DATA ERROR ..." comes first.
struct read_error_kind {
    // The key that read_errors compares with its trimmed argument.
    std::string_view kind;
    // Ends in an open quote, which read_errors closes after the file name.
    std::string_view heading;
    // This text and after_list enclose the name of the data list on the second line.
    std::string_view before_list;
    std::string_view after_list;
    // Empty where the message has only two lines; read_errors then prints no third one.
    std::string_view last_line;
};

// Shared by the entries that report a malformed file; "bad type" has its own heading because it
// reports wrong data.
constexpr std::string_view syntax = "SYNTAX ERROR in file '";

// For "missing" with file a.dat and list "ions =", the lines read: SYNTAX ERROR in file 'a.dat' :
// and then: Data list 'ions =' missing. A new kind also needs the array size raised.
constexpr std::array<read_error_kind, 10> read_error_kinds{{
    {"missing", syntax, "Data list '", "' missing.", ""},
    {"not integer", syntax, "An integer value is required for data '", "' .", ""},
    {"not logical", syntax, "A logical flag is required for data '", "' .", ""},
    {"bad pairs", syntax, "Data list '",
     "' should have the form :", "pair index <blank> names of pair atoms <blank> number of TB couplings."},
    {"bad index", syntax, "An element index in data list '", "' is too large.", ""},
    {"bad name", syntax, "Data list should have the form :  '", " name of compound'.", ""},
    {"bad file", syntax, "Data list should have the form :  '", " data file name'.", ""},
    {"bad point", syntax, "Data list should have the form :   '", " coordinates of point'.", ""},
    {"bad strains", syntax, "Data list '",
     "' should have the form :", "logical strain flag <blank> real accuracy."},
    {"bad type", "DATA ERROR in file '", "wrong type in list '", "'.", ""},
}};

} // namespace

// The first entry that matches is printed. The stop stands after the loop, so the function does
// not return for an unknown kind either, and callers may rely on that after a failed read.
void read_errors(std::string_view kind, std::string_view file, std::string_view list) {
    for (const read_error_kind& k : read_error_kinds) {
        if (k.kind != trim(kind)) continue;
        out::line("");
        out::write("(3A)", {k.heading, trim(file), "' :"});
        out::write("(3A)", {k.before_list, trim(list), k.after_list});
        if (!k.last_line.empty()) out::line(k.last_line);
        out::line("");
        break;
    }
    stop();
}

// Besides a failed allocation, input_data.cpp uses this message when a table is still filled at
// the start of a read.
void alloc_error(std::string_view module, std::string_view routine, std::string_view variable) {
    out::line("");
    out::write("(5A)",
               {"ALLOCATION ERROR in module '", trim(module), "' - routine '", trim(routine), "' : "});
    out::write("(3A)", {"allocation of '", trim(variable), "' failed."});
    out::line("");
    stop();
}

// Here the kind is compared as given, without the trimming that read_errors does. The name and the
// value matter only for "exceed limit".
void lattice_errors(std::string_view kind, std::string_view name, int value) {
    if (kind == "exceed limit") {
        out::line("");
        out::line("PARAMETER ERROR - file 'parameter' :");
        out::write("(3A)",
                   {"Parameter '", trim(name),
                    "' may be too small for the number of nearest neighbours and/or stars requested."});
        // The edit descriptor of the number is built from the value itself, so the two have to be
        // given the same argument.
        out::write("(A," + int_format(value) + ",A)", {"Increase its value beyond the value ", value, "."});
    } else if (kind == "zero distance") {
        out::line("");
        out::line("ERROR : at least one distance in a star should be non zero. Check data.");
    }
    stop();
}

} // namespace sq3::lacewright
