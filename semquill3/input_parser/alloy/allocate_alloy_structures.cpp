/*
 * Checks that a function number and the name given for it agree with the internal list, then sizes
 * the record array of that kind. A mismatch prints both sides and ends the run, so no array is
 * changed unless the check has passed.
 */
#include "input_parser/alloy/allocate_alloy_structures.hpp"

#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"

#include "common/fortran_text.hpp"

#include <string>

namespace sq3::mod_allocate_alloy_structures {

namespace {

namespace ar = alloy_records;
namespace msg = alloy_messages;
namespace pa = mod_para_alloy;

// Clearing before resizing makes every record start from its default values, with nothing left
// from an earlier input. The count must not be negative, as the cast would turn it into a huge
// size.
template <class V> void sized(V& records, int count) {
    records.clear();
    records.resize(static_cast<std::size_t>(count));
}

// The case numbers must follow the order of function_names: 21 is "parabolic" there and sizes
// para_parabolic here. A number without a case would change nothing, but the caller has ruled that
// out.
void size_records(int k, int count) {
    switch (k) {
    case 1:
        return sized(pa::para_gaussian_3d, count);
    case 2:
        return sized(pa::para_gaussian_2d, count);
    case 3:
        return sized(pa::para_gaussian_1d, count);
    case 4:
        return sized(pa::para_one_m_gaussian_3d, count);
    case 5:
        return sized(pa::para_one_m_gaussian_2d, count);
    case 6:
        return sized(pa::para_one_m_gaussian_1d, count);
    // The constant profiles live in their own namespace, next to the sweep settings.
    case 7:
        return sized(mod_para_constant::para_constant, count);
    case 8:
        return sized(pa::para_linear, count);
    case 9:
        return sized(pa::para_bilinear, count);
    case 10:
        return sized(pa::para_xy_gaussian_3d, count);
    case 11:
        return sized(pa::para_xy_gaussian_2d, count);
    case 12:
        return sized(pa::para_xy_gaussian_1d, count);
    case 13:
        return sized(pa::para_xy_one_m_gaussian_3d, count);
    case 14:
        return sized(pa::para_xy_one_m_gaussian_2d, count);
    case 15:
        return sized(pa::para_xy_one_m_gaussian_1d, count);
    case 16:
        return sized(pa::para_xy_constant, count);
    case 17:
        return sized(pa::para_xy_linear, count);
    case 18:
        return sized(pa::para_xy_bilinear, count);
    case 19:
        return sized(pa::para_inv_triangle, count);
    case 20:
        return sized(pa::para_trumpet, count);
    case 21:
        return sized(pa::para_parabolic, count);
    case 22:
        return sized(pa::para_biparabolic, count);
    case 23:
        return sized(pa::para_triparabolic, count);
    case 24:
        return sized(pa::para_fermifunction, count);
    case 25:
        return sized(pa::para_onion, count);
    }
}

std::string trimmed(std::string_view s) {
    return std::string(fortran_text::trim(s));
}

} // namespace

void allocate_alloy_structures(int k, int count, std::string_view function_name) {
    const bool known = k >= 1 && k <= ar::number_of_functions;
    const std::string name = trimmed(function_name);
    // The range test comes first, so the list is never indexed with a number outside 1 to 25. For
    // k = 8 the name must equal entry 7, "linear", including upper and lower case.
    if (!known || name != ar::function_names[static_cast<std::size_t>(k - 1)]) {
        msg::frame(msg::subroutine("allocate_alloy_structures."));
        msg::line(" Alloy function name " + name + " for function   ");
        msg::line(" number" + msg::value(k) + " does not agree with internal list");
        msg::line(" of function names. I expected for this number function name ");
        // A number outside the list has no expected name to show, so this line is left out for it.
        if (known) {
            std::string expected(">");
            expected += ar::function_names[static_cast<std::size_t>(k - 1)];
            msg::line(expected, "<");
        }
        // Does not return, so the sizing below is reached only with a matching pair.
        msg::end();
    }
    size_records(k, count);
}

} // namespace sq3::mod_allocate_alloy_structures
