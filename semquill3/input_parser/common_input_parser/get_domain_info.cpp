/*
 * Reads the simulated dimension, then which of x, y and z are simulated, then the borders of those
 * axes, and ends the run at the first inconsistency. Dimension and orientation are read in two
 * separate passes over the same keyword. Their results go into the module_common_masks variables,
 * from which read_borders learns whether an axis is simulated and in which slot its borders
 * belong. The masks must therefore be complete before the first read_borders call.
 */
#include "input_parser/common_input_parser/get_domain_info.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/grid_limits.hpp"
#include "input_parser/program_restrictions.hpp"

#include <string>

namespace sq3 {

namespace {

namespace masks = module_common_masks;

constexpr std::string_view dimension_keyword = "$simulation-dimension";
constexpr std::string_view coordinates_keyword = "$domain-coordinates";

// The list-directed record "specifier: <name> = <values>".
void specifier_values_line(std::string_view specifier, const std::vector<int>& values) {
    std::vector<out::item> items{"specifier: ", std::string(specifier), " = "};
    for (int v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

// The borders along axis a (1 = x, 2 = y, 3 = z).
void read_borders(int a, domain_boundaries_type& domain_boundaries) {
    // Both tables are indexed with a - 1, so a must be 1, 2 or 3.
    static constexpr std::string_view specifiers[] = {"x-coordinates", "y-coordinates", "z-coordinates"};
    static constexpr std::string_view letters[] = {"x", "y", "z"};
    const std::string_view axis_specifier = specifiers[a - 1];
    const std::string letter(letters[a - 1]);
    const bool simulated = masks::simulation_orientation[static_cast<std::size_t>(a - 1)] == 1;

    const std::vector<double>* values = nullptr;
    std::vector<double> borders;
    std::vector<int> lines; // of each entry's coordinates of this axis
    block_entries::entries e(coordinates_keyword);
    while (e.next()) {
        if (e.get(axis_specifier, values)) {
            lines.push_back(e.line());
            // This comes before the test for a simulated axis, so a wrong count ends the run even
            // on an axis whose input would be ignored. The accesses to borders[0] and borders[1]
            // further down rely on it.
            if (values->size() != 2)
                stop("need 2 numbers for " + std::string(axis_specifier) + " in $domain-coordinates");
            if (!simulated) {
                out::line("");
                out::print({a == 1 ? "WARNING----WARNING---WARNING---WARNING---WARNING---WARNING"
                                   : "WARNING---WARNING---WARNING---WARNING---WARNING---WARNING"});
                out::print({letter + "-direction doesn`t belong to the simulation domain"});
                out::print({"Input for specifier: ", std::string(axis_specifier),
                            a == 1 ? " ignored." : " ignored"});
                out::print({"Input was found in line no. ", e.line(), " of input file."});
                continue;
            }
            grid_limits::check_coordinates({"get_domain_info", coordinates_keyword, axis_specifier, e.line()},
                                           *values);
            // The pair is copied at once, so the checks after the loop do not depend on what
            // `values` points to by then. With several entries the last one stays here, but the
            // entry count then ends the run.
            borders = *values;
        } else if (simulated) {
            out::print({"Detected inconsistent input!"});
            out::print({"You specified the " + letter + "-direction as a coordinate of the"});
            out::print({"simulation domain but I've got no input for the extension"});
            out::print({"of the domain in that direction."});
            out::print({"I need data for keyword   = ", std::string(coordinates_keyword)});
            out::print({"                specifier = ", std::string(axis_specifier)});
            stop();
        }
    }
    const int entries = e.walked();
    if (!simulated) return;
    // The count covers all entries walked, not just those giving this axis. Past this test a
    // simulated axis has had exactly one entry, and that entry gave its coordinates, so borders
    // holds two values.
    if (entries != 1) {
        const auto place = [&] {
            out::line(" The coordinates along " + letter + " stand at:");
            for (int line : lines)
                block_entries::place_lines(line, coordinates_keyword, axis_specifier,
                                           block_entries::labels::compact);
        };
        if (a == 1) {
            out::print({"Only one entry allowed for x-coord. $domain-coordinates"});
            out::print({"I`ve got ", entries});
            place();
            stop();
        }
        stop_at("Only one entry allowed for " + letter + "-coord. $domain-coordinates", place);
    }
    // The negated form also rejects equal borders and a NaN, for which the comparison is false: 0
    // 20 passes, while 20 0 and 20 20 end the run.
    if (!(borders[0] < borders[1])) {
        stop_at(a == 2 ? "y-coord. $domain-coordinates must be in ascending order"
                       : letter + "-coord. $domain-coordinates must be ascending ordered",
                [&] {
                    out::print({"The coordinates along " + letter + ",", borders[0], "and", borders[1],
                                "[nm], stand at:"});
                    for (int line : lines)
                        block_entries::place_lines(line, coordinates_keyword, axis_specifier,
                                                   block_entries::labels::compact);
                });
    }
    // The first simulated axis sizes the vector for all domain axes; later axes find it filled and
    // only write their own element.
    if (domain_boundaries.empty())
        domain_boundaries.assign(static_cast<std::size_t>(masks::domain_dimension), {0, 0});
    // The slot follows the domain axis, not a itself. With orientation 1 0 1, z has a = 3 and
    // domain axis 2, so its borders land at index 1. An axis that is not simulated has mask value
    // 0 and no slot, which is why the function returns early for it.
    domain_boundaries[static_cast<std::size_t>(masks::mask_xyz_to_domain[static_cast<std::size_t>(a - 1)] -
                                               1)] = {borders[0], borders[1]};
}

} // namespace

void get_domain_info(domain_boundaries_type& domain_boundaries) {
    // The dimension limits of the database.
    const int minimum = program_restrictions::min_dimension_domain().value;
    const int maximum = program_restrictions::max_dimension_domain().value;

    int dimension = masks::domain_dimension;
    block_entries::entries dimensions(dimension_keyword);
    std::vector<int> entry_lines; // the line of each entry's dimension
    while (dimensions.next())
        if (dimensions.get("dimension", dimension)) entry_lines.push_back(dimensions.line());
    const int dimension_entries = dimensions.walked();
    masks::domain_dimension = dimension;
    // Entries are counted whether or not they give a dimension, so a second entry holding just an
    // orientation ends the run too. The list of lines printed can then be shorter than the count.
    if (dimension_entries > 1)
        stop_at("Only one entry allowed for $simulation-dimension", [&] {
            out::line(" The keyword gives " + std::to_string(dimension_entries) +
                      " entries; their dimensions stand at:");
            for (int line : entry_lines)
                block_entries::place_lines(line, dimension_keyword, "dimension",
                                           block_entries::labels::compact);
        });
    // The dimension's line after the bound it leaves.
    // A keyword the input does not hold gives no line: its reader's message stands alone.
    const auto dimension_line = [&] {
        if (!entry_lines.empty())
            block_entries::place_lines(entry_lines.back(), dimension_keyword, "dimension",
                                       block_entries::labels::compact);
    };
    // The limits are inclusive, while the messages state them as strict bounds: a minimum of 1
    // prints "must be > 0" and a maximum of 3 prints "must be < 4".
    if (masks::domain_dimension < minimum) {
        out::print({"domain dimension must be > ", minimum - 1});
        dimension_line();
        stop();
    }
    if (masks::domain_dimension > maximum) {
        out::print({"domain dimension must be < ", maximum + 1});
        dimension_line();
        stop();
    }

    const std::vector<int>* orientation = nullptr;
    std::vector<int> given;
    block_entries::entries orientations(dimension_keyword);
    while (orientations.next()) {
        const bool present = orientations.get("orientation", orientation);
        const std::size_t n = present ? orientation->size() : 0;
        // The length is compared with the largest dimension the database allows, not with the
        // dimension of this run. With a maximum of 3, a 1D run along x still has to give 1 0 0. A
        // missing orientation counts as length 0 and fails here as well unless the maximum is 0.
        if (n != static_cast<std::size_t>(maximum)) {
            out::print({"Detected inconsistent input!"});
            out::print({"keyword = ", std::string(dimension_keyword)});
            out::print({"specifier = orientation"});
            out::print({"dimension of array for orientation of domain must be the same"});
            out::print({"as the maximimum possible dimension you specified"});
            out::print({"Specified maximimum dimension was ", maximum});
            stop();
        }
        given = present ? *orientation : std::vector<int>{};
    }
    const int orientation_entries = orientations.walked();
    if (orientation_entries > 1) {
        out::print({"Only one entry allowed for orientation of ", std::string(dimension_keyword)});
        out::print({"specifier orientation"});
        stop();
    }
    masks::simulation_orientation = given;
    int sum = 0;
    for (int v : given) {
        if (v != 0 && v != 1) { // not v (v - 1): that square overflows for a large v
            out::print({"I`ve no idea what I should do with the following input data:"});
            out::print({"keyword  : ", std::string(dimension_keyword)});
            specifier_values_line("orientation", given);
            out::print({"Allowed values : 1 1 1, 1 1 0, 1 0 1, .... , 0 1 0, 0 0 1"});
            stop();
        }
        sum += v;
    }
    // All elements are 0 or 1 by now, so the sum is the number of simulated axes. Dimension 2 with
    // 1 1 0 passes; dimension 2 with 1 0 0 ends the run.
    if (sum != masks::domain_dimension) {
        out::print({"Detected inconsistent input! "});
        out::print({"Sum of array elements in simulation_orientation must be"});
        out::print({"equal to the value given for specifier `dimension`"});
        out::print({"keyword  : ", std::string(dimension_keyword)});
        specifier_values_line("orientation", given);
        out::print({"specifier:  dimension = ", masks::domain_dimension});
        stop();
    }

    // Builds the two translations in one ascending pass, which gives the domain axes their x, y, z
    // order. Orientation 1 0 1 yields mask_domain_to_xyz = {1, 3} and mask_xyz_to_domain = {1, 0,
    // 2}; the 0 marks y as not simulated.
    masks::mask_domain_to_xyz.clear();
    masks::mask_xyz_to_domain.assign(static_cast<std::size_t>(maximum), 0);
    int count = 0;
    for (int a = 1; a <= maximum; ++a) {
        if (given[static_cast<std::size_t>(a - 1)] != 1) continue;
        masks::mask_domain_to_xyz.push_back(a);
        masks::mask_xyz_to_domain[static_cast<std::size_t>(a - 1)] = ++count;
    }
    // The text selection below reads given[0] to given[2], and the border loop runs over three
    // axes. As the length already equals the database maximum, only a maximum of 3 gets past this
    // point.
    if (given.size() != 3) {
        out::print({"Error get_domain_info: I expected SIZE(simulation_orientation) = 3."});
        stop();
    }

    std::string_view text;
    const int x = given[0], y = given[1], z = given[2];
    // The sum test makes a few comparisons enough: in 1D exactly one element is 1, in 2D exactly
    // one is 0. So 0 1 1 has z = 1 and x = 0 and gives the (y,z) plane.
    switch (masks::domain_dimension) {
    case 1:
        text = x == 1 ? "along x direction" : y == 1 ? "along y direction" : "along z direction";
        break;
    case 2:
        text = z == 0 ? "in (x,y) plane" : x == 0 ? "in (y,z) plane" : "in (x,z) plane";
        break;
    case 3:
        text = "in (x,y,z) space";
        break;
    // Reached with dimension 0, when the database minimum admits it and the orientation is 0 0 0.
    default:
        stop("Error get_domain_info: Only 1D, 2D or 3D simulation is possible.");
    }
    out::write("(A,I1,A,A,A)", {" Performing a ", masks::domain_dimension, "D simulation ", text, "."});

    // read_borders sizes the vector only when it is empty, so borders left from an earlier call
    // would keep their old size.
    domain_boundaries.clear();
    // Axes that are not simulated are visited too, so that coordinates given for them are reported
    // as ignored.
    for (int a = 1; a <= 3; ++a)
        read_borders(a, domain_boundaries);
}

} // namespace sq3
