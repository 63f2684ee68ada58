// The readers of the profiles around a vertical axis: inv-triangle (kind
// 19), trumpet (20) and onion (25). They use three coordinates, so a
// simulation of fewer dimensions stops while they are read.
#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/read_profile_parameters/profile_entry.hpp"
#include "input_parser/read_profile_parameters/profile_readers.hpp"

#include "common/one_based.hpp"

#include <string>

namespace sq3::read_profile_parameters {

namespace {

namespace ar = alloy_records;
namespace msg = alloy_messages;
namespace pa = mod_para_alloy;

// Common body of the three readers, which differ in the record array, the specifier, the number of
// values and the routine named in messages. The record of the instance must already exist, as it
// is filled in place.
void read_axial(std::vector<ar::type_axial>& records, std::string_view parameters, int count,
                std::string_view routine, int instance, int function_number, std::string_view function_name,
                int material) {
    auto& p = at1(records, instance);
    // Names longer than 89 characters are cut; shorter ones are stored whole.
    p.function_name = std::string(function_name.substr(0, 89));
    p.function_number = function_number;
    profile_entry e(routine, function_name, material);

    const int dimension = module_common_masks::domain_dimension;
    // The test follows the construction of e because the report needs its frame and its trimmed
    // function name. Reading stops here before any parameter is looked at.
    if (dimension < 3) {
        e.frame();
        msg::line(" Inconsistent input for");
        msg::keyword_line();
        msg::specifier_line("function-name");
        msg::line(" The alloy function " + e.function_name() + " varies with the distance from a");
        msg::line(" vertical axis and the height above its origin: it needs a");
        msg::line(" three-dimensional simulation. The simulation has dimension" + msg::value(dimension) +
                  ".");
        msg::end();
    }

    const auto& v = e.doubles(parameters, count);
    // The count doubles as the choice of rule: two values are alloy contents and get the content
    // messages, while the four shape parameters get a range message of their own.
    if (count == 2) {
        e.check_contents(parameters, v);
    } else {
        // The first value outside the range ends the run, and the report shows the whole list: for
        // 0.2 0.5 1.3 0.1 all four are printed.
        for (const double x : v)
            if (x < 0.0 || x > 1.0) e.unphysical(parameters, " parameters must be between 0d0 and 1d0", v);
    }
    // Stored after the checks, so a record never receives rejected parameters.
    p.parameters = v;

    const auto& origin = e.doubles("origin", 3);
    // Exactly three values are copied, since doubles() has stopped the run for any other length.
    std::copy(origin.begin(), origin.end(), p.origin.begin());
}

} // namespace

// The two values are contents, so this is the one reader here that goes through check_contents.
void read_para_inv_triangle(int instance, int function_number, std::string_view function_name,
                            int material_number) {
    read_axial(pa::para_inv_triangle, "xalloy-from-to", 2, "read_para_inv_triangle", instance,
               function_number, function_name, material_number);
}

void read_para_trumpet(int instance, int function_number, std::string_view function_name,
                       int material_number) {
    read_axial(pa::para_trumpet, "trumpet-parameters", 4, "read_para_trumpet", instance, function_number,
               function_name, material_number);
}

void read_para_onion(int instance, int function_number, std::string_view function_name, int material_number) {
    read_axial(pa::para_onion, "onion-parameters", 4, "read_para_onion", instance, function_number,
               function_name, material_number);
}

} // namespace sq3::read_profile_parameters
