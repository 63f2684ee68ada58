// The base-geometry vocabulary of the database: names, sizes and the lowest
// admissible priority, each given in exactly one database entry.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/text_util.hpp"

#include <string>

namespace sq3::mod_check_regions {

namespace {

constexpr std::string_view restrictions = "$region_restrictions";

// The value comes back only when count_given reports exactly one database entry. Zero entries and
// two or more take the same error path, which prints the count, keyword, specifier and last line
// found and then ends the run. Callers therefore use the result without a check of their own.
template <class T>
T unique_read(std::string_view keyword, std::string_view specifier, bool quantity_wording) {
    T value{};
    // Stays at -1 in the message below unless count_given sets it.
    int line = -1;
    const int count =
        block_entries::count_given(keyword, block_entries::source::database, specifier, value, line);
    if (count == 1) return value;
    out::print({"Oh no - you`re starting to damage your data base"});
    // The flag changes only the wording: get_defaults asks for a quantity, the other readers for
    // an entry.
    if (quantity_wording) {
        out::print({"I`ve found ", count, " entries for a quantity which must be"});
        out::print({"uniquely defined. Better you don`t touch that part of the"});
        out::print({"program before you've learned whats going on in it"});
    } else {
        out::print({"I`ve found ", count, " entries for an entry which must be"});
        out::print({"uniquely defined. Better you don`t touch this part"});
        out::print({"of the program before you've learned whats going on in it"});
    }
    out::print({"Corresponding keyword is  : ", std::string(keyword)});
    out::print({"Corresponding specifier is: ", std::string(specifier)});
    out::print({"Last input found in line number = ", line});
    stop();
}

} // namespace

void get_defaults(int& minimum_priority) {
    minimum_priority = unique_read<int>("$region-default", "minimum-priority", true);
}

// Slot 0 takes the 1D name, slots 1 to 3 the 2D names and slots 4 to 9 the 3D names. All ten are
// read whatever the domain dimension, so a missing 3D name stops a 1D run too.
void get_base_names(mod_cluster_regions::base_geometry_names& names) {
    static constexpr std::string_view specifiers[10] = {
        "1D-base-geometry-1", "2D-base-geometry-1", "2D-base-geometry-2", "2D-base-geometry-3",
        "3D-base-geometry-1", "3D-base-geometry-2", "3D-base-geometry-3", "3D-base-geometry-4",
        "3D-base-geometry-5", "3D-base-geometry-6"};
    for (std::size_t k = 0; k < 10; ++k)
        names[k] = unique_read<std::string>(restrictions, specifiers[k], false);
}

// Needs the domain dimension to be set before. Outside 1 to 3 the list stays all zero and the
// database is not asked.
void sizes(std::array<int, 6>& sizes) {
    sizes.fill(0);
    const int dim = module_common_masks::domain_dimension;
    if (dim < 1 || dim > 3) return;
    static constexpr int count[] = {1, 3, 6};
    // In two dimensions this reads size-2D-base-geometry-1 to -3 into slots 1 to 3, and slots 4 to
    // 6 keep their zero.
    for (int k = 1; k <= count[dim - 1]; ++k)
        at1(sizes, k) = unique_read<int>(
            restrictions, "size-" + std::to_string(dim) + "D-base-geometry-" + std::to_string(k), false);
}

void check_sizes(const std::array<int, 6>& list_sizes, std::string_view routine) {
    // The values each list must hold for its geometry, by dimension.
    static constexpr int needed[3][6] = {{2, 0, 0, 0, 0, 0}, {4, 6, 6, 0, 0, 0}, {6, 12, 12, 9, 12, 18}};
    const int dim = module_common_masks::domain_dimension;
    if (dim < 1 || dim > 3) return;
    for (int k = 1; k <= 6; ++k) {
        const int size = at1(list_sizes, k);
        const int need = needed[dim - 1][k - 1];
        // More values than needed are accepted. In two dimensions geometry 2 needs 6, so 5 stops
        // the run while 6 or 7 passes. Unused slots need 0, so the zeros that sizes() leaves there
        // pass.
        if (size >= need) continue;
        out::print({input_parser::cat("Error ", routine,
                                      ": the database gives too few values for a base geometry.")});
        out::print({"Corresponding keyword is  : $region_restrictions"});
        out::print({input_parser::cat("Corresponding specifier is: size-", std::to_string(dim),
                                      "D-base-geometry-", std::to_string(k), " = "),
                    size});
        out::print({"The base geometry takes ", need, " values."});
        stop();
    }
}

} // namespace sq3::mod_check_regions
