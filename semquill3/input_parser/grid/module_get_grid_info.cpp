// The reader of "$grid-specification" and "$output-grid".
#include "input_parser/grid/module_get_grid_info.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/grid_limits.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_hpsort.hpp"
#include "input_parser/program_restrictions.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <utility>

namespace sq3::module_get_grid_info {

namespace {

namespace masks = module_common_masks;

constexpr std::string_view grid_keyword = "$grid-specification";
constexpr std::string_view output_keyword = "$output-grid";
// The longest "output-file" value that write_coordinate_files accepts, in characters. A value of
// exactly 40 passes; one of 41 is reported as too long input.
constexpr std::size_t file_name_width = 40;

const std::string dashes58(58, '-');
const std::string dashes59(59, '-');
const std::string dashes63(63, '-');

// The specifier names of one axis as the input spells them, so that the readers and the error
// messages share one spelling. For the x axis they are "x", "x-grid-lines", "x-nodes" and
// "x-grid-factors".
struct axis_names {
    std::string letter, lines, nodes, factors;
};

// Takes the number of an xyz axis, 1 to 3, without a range check. A caller that holds a domain
// axis has to translate it through mask_domain_to_xyz first, because the two numberings differ as
// soon as a direction is left out of the simulation.
axis_names names_of(int a) {
    const std::string l(1, "xyz"[a - 1]);
    return {l, l + "-grid-lines", l + "-nodes", l + "-grid-factors"};
}

// Puts the head items and all values into one item list, so that the free format lays them out
// together as a single record.
void values_line(std::initializer_list<out::item> head, std::span<const double> values) {
    std::vector<out::item> items(head);
    for (double v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

// Only prints and then returns: a caller that must not go on with the entry calls stop() itself.
void missing(std::string_view first_line, const std::string& specifier) {
    out::print({std::string(first_line)});
    out::print({"keyword   = ", std::string(grid_keyword)});
    out::print({"specifier =  ", specifier});
}

// Ends the run when a list with one value per interval does not fit the grid lines. n lines
// enclose n - 1 intervals, so 4 lines with 4 factors report 3 as the expected number. The flag
// only chooses the wording, factors or nodes; both input lines are shown, since either list may be
// the one to correct.
[[noreturn]] void inconsistent_count(const axis_names& n, bool factors, std::size_t lines, std::size_t given,
                                     int lines_line, int given_line) {
    const std::string what = factors ? n.factors : n.nodes;
    out::print({(factors ? "number of " + n.lines + "   = " : "number of " + n.lines + " = "),
                static_cast<int>(lines)});
    out::print({"Error get_grid_info: Inconsistent no. of " + what + "."});
    out::print({(factors ? "number of " + what + " = " : "number of " + what + "      = "),
                static_cast<int>(given)});
    out::print({"expected number          = ", static_cast<int>(lines) - 1, " (must be equal "});
    out::print({"                                 to '" + n.lines + " - 1')"});
    block_entries::place_lines(lines_line, grid_keyword, n.lines, block_entries::labels::compact);
    block_entries::place_lines(given_line, grid_keyword, what, block_entries::labels::compact);
    stop();
}

// Validation pass and copy pass of a simulated axis.
std::vector<grid_entry> read_axis(const axis_names& n, double minimum_factor, double maximum_factor,
                                  double delta, grid_limits::point_count& points) {
    const std::vector<double>* lines = nullptr;
    points.start_axis();
    block_entries::entries check(grid_keyword);
    // Every entry of a simulated axis has to give the lines, the factors and the nodes, and the
    // first one that is absent ends the run. The lines come first because the lengths of the other
    // two lists are measured against them.
    while (check.next()) {
        if (!check.get(n.lines, lines)) {
            missing("Couldn't find info for grid plane coordinates.", n.lines);
            stop();
        }
        if (lines->size() < 2) missing("I need at least 2 numbers for " + n.lines + ".", n.lines);
        const grid_limits::place lines_place{"get_grid_info", grid_keyword, n.lines, check.line()};
        grid_limits::check_coordinates(lines_place, *lines);
        for (std::size_t i = 0; i + 1 < lines->size(); ++i) {
            if (!((*lines)[i] < (*lines)[i + 1])) {
                out::print({"Ascending order for ", n.lines, " required."});
                out::print({"Its values " + std::to_string(i + 1) + " and " + std::to_string(i + 2) + ",",
                            (*lines)[i], "and", (*lines)[i + 1], "[nm], do not ascend:"});
                block_entries::place_lines(lines_place.line, grid_keyword, n.lines,
                                           block_entries::labels::compact);
                stop();
            }
        }
        const std::vector<double>* factors = nullptr;
        if (!check.get(n.factors, factors)) {
            missing("Couldn't find grid info for " + n.factors + ".", n.factors);
            stop();
        }
        // Kept here, while line() still belongs to the factors: the interval check further down
        // reports this line after the nodes have been fetched from the same entry.
        const int factors_line = check.line();
        // One is added to the shorter list instead of being taken from the longer one, because the
        // sizes are unsigned and an empty list of lines would wrap around to a huge number.
        if (factors->size() + 1 != lines->size())
            inconsistent_count(n, true, lines->size(), factors->size(), lines_place.line, factors_line);
        for (double f : *factors) {
            // The bounds are the database's: the factor's place, its value and the bound follow the stop.
            const bool small = f < minimum_factor;
            // Both bounds are inclusive: a factor equal to the minimum or to the maximum is
            // accepted.
            if (!small && !(f > maximum_factor)) continue;
            const auto& bound = small ? program_restrictions::minimum_grid_factor()
                                      : program_restrictions::maximum_grid_factor();
            stop_at(n.letter + (small ? "-grid-factor too small" : "-grid-factor too big"), [&] {
                out::print({n.factors + " takes the factor", f,
                            small ? "below the minimum-grid-factor" : "above the maximum-grid-factor",
                            bound.value, "of the database (line " + std::to_string(bound.line) + "):"});
                block_entries::place_lines(factors_line, grid_keyword, n.factors,
                                           block_entries::labels::compact);
            });
        }
        const std::vector<int>* nodes = nullptr;
        if (!check.get(n.nodes, nodes)) {
            missing("Couldn't find info for grid plane coordinates.", n.nodes);
            stop();
        }
        if (nodes->size() + 1 != lines->size())
            inconsistent_count(n, false, lines->size(), nodes->size(), lines_place.line, check.line());
        // Zero is a valid count and leaves its interval undivided. A negative one has to be
        // refused before the counting below and before get_grid_info adds the counts up as planes.
        for (int k : *nodes)
            if (k < 0)
                stop_at("number of " + n.nodes + " must be >= 0", [&] {
                    block_entries::place_lines(check.line(), grid_keyword, n.nodes,
                                               block_entries::labels::compact);
                });
        // The counting starts only after the three lists of the entry have passed their checks.
        // The point count is shared by all simulated axes, so an entry contributes to it exactly
        // once, in this pass and not in the copy pass.
        points.add_lines(*lines, lines_place);
        const int nodes_line = check.line();
        for (std::size_t i = 0; i < nodes->size(); ++i) {
            points.add_nodes((*nodes)[i], {"get_grid_info", grid_keyword, n.nodes, nodes_line});
            grid_limits::check_interval({"get_grid_info", grid_keyword, n.factors, factors_line}, n.nodes,
                                        (*lines)[i], (*lines)[i + 1], (*nodes)[i], (*factors)[i], delta);
        }
    }

    // The second walk over the same entries ignores what get returns and dereferences the pointers
    // at once. That holds only because the first walk has ended the run for any entry lacking a
    // specifier, so a specifier added here needs its check there too. The vectors are copied,
    // which leaves the table independent of the reader's storage.
    std::vector<grid_entry> entries;
    block_entries::entries copy(grid_keyword);
    while (copy.next()) {
        copy.get(n.lines, lines);
        grid_entry e;
        e.grid_planes = *lines;
        const std::vector<double>* factors = nullptr;
        const std::vector<int>* nodes = nullptr;
        copy.get(n.factors, factors);
        copy.get(n.nodes, nodes);
        e.factors = *factors;
        e.nodes = *nodes;
        entries.push_back(std::move(e));
    }
    return entries;
}

// An axis that is not simulated: its specifiers are ignored with a warning.
void ignore_axis(const axis_names& n) {
    auto warn = [&](const std::string& found) {
        out::line("");
        out::print({dashes58});
        out::print({"WARNING --- WARNING --- WARNING --- WARNING --- WARNING ---"});
        out::print({dashes58});
        out::print({found});
        out::print({n.letter + "-direction doesn't belong to simulation domain"});
        out::print({"Ignored - Ignored - Ignored - Ignored -Ignored - Ignored -"});
        out::print({dashes58});
    };
    const std::vector<double>* lines = nullptr;
    block_entries::entries e(grid_keyword);
    while (e.next()) {
        // The values are fetched merely to learn whether the specifier is given. Each one found
        // prints its own block, so an entry with all three gives three warnings, and the run goes
        // on.
        if (e.get(n.lines, lines)) warn(input_parser::padded("Found unexpected info for " + n.lines, 50));
        const std::vector<double>* factors = nullptr;
        if (e.get(n.factors, factors))
            warn(input_parser::padded("Found unexpected info for " + n.factors, 50));
        const std::vector<int>* nodes = nullptr;
        if (e.get(n.nodes, nodes)) warn("Found unexpected info for " + n.nodes);
    }
}

// Here a is an xyz axis while the borders are stored by domain axis, so the mask translates
// between them; both numberings start at 1, hence the two subtractions. If z is domain axis 1, a =
// 3 reads borders[0]. The caller passes simulated axes only.
void check_domain(int a, const std::vector<grid_entry>& entries, const domain_boundaries_type& borders) {
    const auto& b =
        borders[static_cast<std::size_t>(masks::mask_xyz_to_domain[static_cast<std::size_t>(a - 1)] - 1)];
    for (const auto& e : entries) {
        for (double line : e.grid_planes) {
            // Compared without a tolerance and with both borders included: in a domain from 0 to
            // 100 a line at 100 passes and one at 100.5 ends the run. Only the given lines are
            // tested, as the inserted planes lie between them.
            if (b[0] <= line && line <= b[1]) continue;
            if (a < 3) {
                out::print(
                    {std::string("Detected input, ") + "xy"[a - 1] + "-grid plane out of simulation domain"});
            } else {
                out::line(" Error get_grid_info: Detected input, z-grid plane out of simulation domain.");
                out::line(" Either");
                out::print({" domain_boundaries(mask_xyz_to_domain(3),1) = ", b[0]});
                out::line(" or");
                out::print({" domain_boundaries(mask_xyz_to_domain(3),2) = ", b[1]});
                out::print({" > d3_z_grid(i)%grid_planes(j) = ", line});
            }
            // Where the grid line and the domain's coordinates stand.
            const std::string axis(1, "xyz"[a - 1]);
            out::print({"The grid line", line, "[nm] lies outside the domain from", b[0], "to", b[1],
                        "[nm]; the two stand at:"});
            // A grid_entry carries no line numbers, so the places are looked up again in the
            // input, once for the grid lines and once for the domain coordinates.
            for (const auto& [keyword, specifier] :
                 {std::pair{grid_keyword, axis + "-grid-lines"},
                  std::pair{std::string_view("$domain-coordinates"), axis + "-coordinates"}}) {
                const std::vector<double>* values = nullptr;
                int at = -1;
                block_entries::count_given(keyword, block_entries::source::input_file, specifier, values, at);
                block_entries::place_lines(at, keyword, specifier, block_entries::labels::compact);
            }
            stop();
        }
    }
}

// After the stop of a coordinate that no grid plane fits: the grid lines and
// nodes that the input gives along the axis, whose planes are those compared.
void place_grid_input(int axis) {
    // Takes an xyz axis and only prints; the two border checks that call it stop the run
    // themselves afterwards.
    const axis_names n = names_of(axis);
    out::line(" The planes along " + n.letter + " are the lines of " + n.lines + " and the nodes of " +
              n.nodes + " between them:");
    const std::vector<double>* lines = nullptr;
    int line = -1;
    block_entries::count_given(grid_keyword, block_entries::source::input_file, n.lines, lines, line);
    block_entries::place_lines(line, grid_keyword, n.lines, block_entries::labels::compact);
    // The pointer stays null when the look-up finds no grid lines, and then there are no values to
    // print.
    if (lines) block_entries::values_line(n.lines + " = ", *lines);
    block_entries::place_grid_nodes(n.nodes);
}

// The planes must be sorted ascending. The search finds the first plane that is not below x -
// tolerance; all earlier ones are too low, and if this one is too high, so are all later ones,
// which makes a single comparison enough. For x = 10 a plane at 10 + 5e-14 is found and counts as
// near. An empty list gives false.
bool has_plane_near(const std::vector<double>& planes, double x) {
    auto it = std::lower_bound(planes.begin(), planes.end(), x - coinciding_plane_tolerance);
    return it != planes.end() && std::abs(*it - x) <= coinciding_plane_tolerance;
}

// Both lists are indexed by domain axis, and the loop ends with the shorter one. Within an axis,
// coordinates and region_number run in parallel, so index k names the region that needs the plane.
// The first coordinate without a plane ends the run.
void check_region_borders(const std::vector<std::vector<double>>& planes,
                          const std::vector<region_planes_type>& region_planes) {
    for (std::size_t d = 0; d < planes.size() && d < region_planes.size(); ++d) {
        const auto& r = region_planes[d];
        for (std::size_t k = 0; k < r.coordinates.size(); ++k) {
            if (has_plane_near(planes[d], r.coordinates[k])) continue;
            const int axis = masks::mask_domain_to_xyz[d];
            out::print({"grid_planes(j)%coordinates:"});
            values_line({}, planes[d]);
            out::print({"region_planes(j)%coordinates:"});
            values_line({}, r.coordinates);
            out::line(" Error get_grid_info: Missing grid line input which fits to region: ");
            out::line(" A grid line is required for any coordinate, specifying a base geometry in the region "
                      "environment.");
            out::print({"Grid coordinate is missing for region no. ", r.region_number[k], "."});
            out::print({"Missing grid coordinate is", r.coordinates[k], "for axis no. ", axis, "."});
            out::line(" Define your grid in an appropriate way.");
            place_grid_input(axis);
            stop();
        }
    }
}

// Unlike the region borders, the domain borders must be found exactly, by a binary search on
// sorted planes. This relies on merge_coinciding_planes having been given the same borders: where
// a border at 100 and a plane 5e-14 above it form one group, the group keeps 100. Running the
// check before the merge, or merging without the borders, would break that agreement.
void check_domain_borders(const std::vector<std::vector<double>>& planes,
                          const domain_boundaries_type& borders) {
    for (std::size_t d = 0; d < planes.size(); ++d) {
        for (double border : borders[d]) {
            if (std::binary_search(planes[d].begin(), planes[d].end(), border)) continue;
            out::line(" Error get_grid_info: Missing grid line input which fits to global domain: ");
            out::line(" A grid line is required for any coordinate, specifying the borders of the total "
                      "simulation domain.");
            out::print(
                {"Missing grid coordinate is ", border, " for axis no. ", masks::mask_domain_to_xyz[d], "."});
            out::line(" Define your grid in an appropriate way.");
            place_grid_input(masks::mask_domain_to_xyz[d]);
            stop();
        }
    }
}

// "$output-grid": the centres of the selected axes, one file per entry. An
// entry that selects several axes gets all of them, one block after another.
void write_coordinate_files() {
    const std::vector<int>* selection = nullptr;
    block_entries::entries first(output_keyword);
    first.next();
    // The first entry decides for the whole block: if it gives no grid-coordinate, no file is
    // written.
    if (!first.get("grid-coordinate", selection)) return;

    std::set<std::string> written; // files opened during this call
    const auto& planes = mod_grid_planes::grid_planes;
    // The axis loop is the outer one and walks the entries anew each time, so the blocks within a
    // shared file follow the order of the domain axes and not that of the entries.
    for (int d = 1; d <= masks::domain_dimension; ++d) {
        const int axis = masks::mask_domain_to_xyz[static_cast<std::size_t>(d - 1)];
        block_entries::entries e(output_keyword);
        while (e.next()) {
            if (!e.get("grid-coordinate", selection)) continue;
            // The length has to be checked before the selection is indexed by the axis below.
            if (selection->size() != 3) {
                std::vector<out::item> items{"specifier = grid-coordinate ="};
                for (int v : *selection)
                    items.emplace_back(v);
                out::print(
                    {"Error get_grid_info: I need exactly 3 numbers for grid-coordinate, one for each of"});
                out::print({"the axes x, y and z (1 selects the axis, 0 does not)."});
                out::print({"keyword   = ", std::string(output_keyword)});
                out::line(fortran_format::free_format(items));
                out::print(
                    {"input file: ", std::string(block_entries::input_file()), " line no. ", e.line()});
                stop();
            }
            // The selection is ordered x, y, z, whatever the domain axes are. Selecting a
            // direction that is not simulated writes nothing, because the loop over the domain
            // axes never reaches it.
            if ((*selection)[static_cast<std::size_t>(axis - 1)] != 1) continue;
            std::string file;
            e.get("output-file", file);
            if (file.size() > file_name_width)
                input_parser::too_long_input("value", block_entries::input_file(), e.line(), output_keyword,
                                             "output-file", file_name_width, file.size());
            const std::string directory = directoryfileexist::getglobaldirectoryname("");
            directoryfileexist::directoryexist(directory);
            const std::string path = std::string(input_parser::rtrim(directory)) +
                                     directoryfileexist::file_label(input_parser::trim(file));
            // The first opening of a path in this call empties the file and later ones append.
            // With x and z simulated and the selection 1 0 1, the x block replaces what an earlier
            // run left and the z block follows it. Two entries that name the same file share it in
            // the same way.
            const bool first = written.insert(path).second;
            result_stream f(directoryfileexist::native_path(path), first ? std::ios::trunc : std::ios::app);
            if (!f) {
                out::print({"Error in OPEN for output file >" + path + "< for grid "});
                out::print({"coordinates!"});
                stop();
            }
            f << "\n";
            f << "#----------------------------------------------------------\n";
            f << "#Grid planes sorted & doubles removed along direction no." << axis << "\n";
            f << "#----------------------------------------------------------\n";
            // These are the cell centres that get_grid_info has stored, not the planes themselves,
            // so the grid must have been assigned before this function is called.
            for (double c : planes[static_cast<std::size_t>(d - 1)].coordinates)
                f << fortran_format::format_e(c, 16, 6) << "\n";
            // A stream keeps its error state, so this one test after the last line also catches a
            // write that failed further up.
            if (!f) {
                out::print({"Error in OPEN for output file >" + path + "< for grid "});
                out::print({"coordinates!"});
                stop();
            }
        }
    }
}

// Prints one warning and lets the run continue. The coordinate shown is the upper one of the two
// points whose distance is reported.
void spacing_warning(bool small, double limit, double spacing, int axis, double at) {
    out::line("");
    out::print({dashes59});
    out::print({"--- WARNING --- WARNING--- WARNING--- WARNING--- WARNING---"});
    out::print({dashes59});
    if (small) {
        out::print({"Grid spacing is smaller than minimum grid width defined as "});
        out::print({"a program restriction in the data base."});
        out::print({"Minimum grid spacing defined: ", limit});
    } else {
        out::print({"Grid spacing is bigger than maximum grid width defined as  "});
        out::print({"a program restriction in the data base."});
        out::print({"Maximum grid spacing defined: ", limit});
    }
    out::print({"Detected grid spacing       : ", spacing});
    out::print({"coordinate axis no. ", axis});
    out::print({small ? "Small grid spacing at coord. " : "Big grid spacing at coord. ", at});
    out::print({dashes59});
}

void spacing_and_size_warnings() {
    const double minimum_width = program_restrictions::minimum_grid_width().value;
    const double maximum_width = program_restrictions::maximum_grid_width().value;
    const int maximum_points = program_restrictions::maximum_number_of_grid_points().value;
    const auto& planes = mod_grid_planes::grid_planes;
    // Two passes over all axes put every warning about small spacings ahead of those about big
    // ones.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t d = 0; d < planes.size(); ++d) {
            const auto& c = planes[d].coordinates;
            const int axis = masks::mask_domain_to_xyz[d];
            grid_limits::repeated_warning repeated;
            // The spacings are distances between neighbouring cell centres, so an axis with a
            // single point has none. For the centres 0.5, 1.5, 3.5 and a maximum width of 1.5, the
            // second pass reports the spacing 2 at coordinate 3.5.
            for (std::size_t j = 1; j < c.size(); ++j) {
                const double h = c[j] - c[j - 1];
                // next() stands last in the condition, so it is called only for spacings that
                // really break the limit; the summary after the loop depends on that count.
                if (pass == 0 && minimum_width > h && repeated.next())
                    spacing_warning(true, minimum_width, h, axis, c[j]);
                if (pass == 1 && h > maximum_width && repeated.next())
                    spacing_warning(false, maximum_width, h, axis, c[j]);
            }
            repeated.summary(pass == 0 ? "Further grid spacings smaller than the minimum grid width"
                                       : "Further grid spacings bigger than the maximum grid width",
                             axis);
        }
    }
    // The count was held to the limit while the entries were read, and merged
    // planes only lower it; this warning stays as a last guard.
    std::int64_t total = 1;
    // The product saturates instead of overflowing, so that a huge grid still compares as bigger
    // than the limit.
    for (const auto& p : planes)
        total = grid_limits::saturating_product(total, static_cast<std::int64_t>(p.coordinates.size()));
    if (total > maximum_points) {
        out::line("");
        out::print({dashes59});
        out::print({"--- WARNING --- WARNING--- WARNING--- WARNING--- WARNING---"});
        out::print({dashes59});
        out::print({"No. of grid points is bigger than max. no. of grid points  "});
        out::print({"defined as a program restriction in the data base."});
        out::print({"Max. no. of grid points defined: ", maximum_points});
        out::print({"Actual no. of grid points      : ", static_cast<long long>(total)});
        out::print({"The number is calculated from the product of the number of "});
        out::print({"grid coordinates along each axes.                          "});
        out::print({dashes59});
    }
}

} // namespace

// Tables hold the entries by xyz axis; from the building of the planes on, everything is held by
// domain axis. The entries are read and checked against the domain, then each axis is built,
// sorted and merged, the region and domain borders are looked up in the result, and only then is
// the grid stored, written and tested for its spacings. The masks and the program restrictions
// must be set before the call, and init_common_grid_conversion must come after it, because it
// takes its sizes from the planes stored here.
void get_grid_info(const domain_boundaries_type& domain_boundaries,
                   const std::vector<region_planes_type>& region_planes) {
    const double minimum_factor = program_restrictions::minimum_grid_factor().value;
    const double maximum_factor = program_restrictions::maximum_grid_factor().value;
    const double delta = program_restrictions::delta_to_treat_grid_factor_as_one().value;

    // The points are counted against the database limit while the entries
    // are read, before any plane is built.
    grid_limits::point_count points(program_restrictions::maximum_number_of_grid_points().value);
    // Entry tables of x, y and z; empty for an axis that is not simulated.
    std::array<std::vector<grid_entry>, 3> tables;
    for (int a = 1; a <= 3; ++a) {
        if (masks::simulation_orientation[static_cast<std::size_t>(a - 1)] == 1)
            tables[static_cast<std::size_t>(a - 1)] =
                read_axis(names_of(a), minimum_factor, maximum_factor, delta, points);
        else
            ignore_axis(names_of(a));
    }

    std::array<long long, 3> plane_count{0, 0, 0};
    for (int a = 0; a < 3; ++a)
        for (const auto& e : tables[static_cast<std::size_t>(a)]) {
            plane_count[static_cast<std::size_t>(a)] += static_cast<long long>(e.grid_planes.size());
            for (int k : e.nodes)
                plane_count[static_cast<std::size_t>(a)] += k;
        }
    out::line("");
    out::print({dashes63});
    for (int a = 0; a < 3; ++a)
        if (!tables[static_cast<std::size_t>(a)].empty())
            out::print({"number of " + names_of(a + 1).letter + "-grid entries found in input file = ",
                        static_cast<int>(tables[static_cast<std::size_t>(a)].size())});
    out::print({dashes63});
    out::line("");
    out::print({dashes63});
    for (int a = 0; a < 3; ++a)
        if (plane_count[static_cast<std::size_t>(a)] > 0)
            out::write("(A,I10)",
                       {" number of nodes to create in " + names_of(a + 1).letter + "-direction = ",
                        plane_count[static_cast<std::size_t>(a)]});
    out::print({dashes63});

    for (int a = 1; a <= 3; ++a)
        if (masks::simulation_orientation[static_cast<std::size_t>(a - 1)] == 1)
            check_domain(a, tables[static_cast<std::size_t>(a - 1)], domain_boundaries);

    const auto dim = static_cast<std::size_t>(masks::domain_dimension);
    std::vector<std::vector<double>> planes(dim);
    for (std::size_t d = 0; d < dim; ++d) {
        // The change of numbering: the tables are found by xyz axis, while planes, borders and
        // region planes are indexed by d.
        const auto& entries = tables[static_cast<std::size_t>(masks::mask_domain_to_xyz[d] - 1)];
        planes[d] = build_planes(entries, delta);
        // The order of these steps matters. build_planes returns the lines first and the inserted
        // planes after them, the merge compares neighbours and needs them sorted, and both border
        // checks search the sorted result.
        module_hpsort::hpsort(planes[d]);
        merge_coinciding_planes(planes[d], entries, domain_boundaries[d]);
    }
    check_region_borders(planes, region_planes);
    check_domain_borders(planes, domain_boundaries);

    mod_grid_planes::grid_planes.assign(dim, grid_type{});
    // All three elements are reset, so the entries beyond the domain dimension stay at 0.
    mod_grid_planes::x_min = {0.0, 0.0, 0.0};
    mod_grid_planes::x_max = {0.0, 0.0, 0.0};
    for (std::size_t d = 0; d < dim; ++d) {
        // front() and back() are valid because the domain border check has found both borders
        // among the planes of every axis. They are the outer planes and not the outer grid points:
        // the planes 0, 10, 30 give x_min 0, x_max 30 and the stored centres 5 and 20.
        mod_grid_planes::x_min[d] = planes[d].front();
        mod_grid_planes::x_max[d] = planes[d].back();
        mod_grid_planes::grid_planes[d].coordinates = plane_centres(planes[d]);
    }

    // Both calls read the grid that was just stored, so they have to stay behind the loop above.
    write_coordinate_files();
    spacing_and_size_warnings();
}

} // namespace sq3::module_get_grid_info
