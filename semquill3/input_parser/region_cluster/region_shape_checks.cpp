// The checks of region entries that "$regions" and "$quantum-regions" share.
#include "input_parser/region_cluster/region_shape_checks.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/text_util.hpp"

#include <string>

namespace sq3::region_shape_checks {

namespace {

using block_entries::entries;
using mod_cluster_regions::base_geometry_names;
namespace masks = module_common_masks;

// Checks the values of one region entry. Each read replaces the remembered specifier name, values
// and line, and count, specifier_line and unexpected work on that last read. The order is
// therefore read, then count, then the tests that index into the values. It keeps references to
// the walk, the words and the borders, which must outlive it.
class region_checker {
  public:
    // `walk` stands on the region's entry.
    region_checker(entries& walk, const reader_words& words, const domain_boundaries_type& borders,
                   int number)
        : walk_(walk), words_(words), keyword_line_(input_parser::cat("keyword  : ", words.keyword)),
          borders_(borders), number_(number) {}

    // Returns a reference to values this class does not own, so check_shapes copies each list it
    // wants to keep. A missing specifier ends the run, so a caller never has to handle an absent
    // list.
    const std::vector<double>& read(const std::string& spec, int& line) {
        const std::vector<double>* v = nullptr;
        if (!walk_.get(spec, v)) {
            out::print({"Missing ", spec, " for region ", number_});
            out::line(" " + keyword_line_);
            out::print({"specifier: ", spec});
            stop();
        }
        line = walk_.line();
        spec_ = spec;
        values_ = v;
        line_ = line;
        return *v;
    }

    // Repeats the values of the last read in the message, so a read must have come before it.
    void specifier_line() const {
        std::vector<out::item> items{"specifier: ", spec_, " = "};
        for (double x : *values_)
            items.emplace_back(x);
        out::line(fortran_format::free_format(items));
    }

    // Has to run before the values are indexed, because the later tests take elements without a
    // bounds check. Only the box branch asks for the input line in the message.
    void count(std::size_t wanted, int line, bool with_line) const {
        if (values_->size() == wanted) return;
        out::print({"Unexpected number of values for given specifier"});
        out::line(" " + keyword_line_);
        specifier_line();
        out::print({"I need exactly " + std::to_string(wanted) + " numbers - nothing else!"});
        if (with_line) out::print({"Line no. of input file: ", line});
        stop();
    }

    // Common end of the value messages: the tail lines follow the printed values. As it never
    // returns, code after a call may rely on the tested condition.
    [[noreturn]] void unexpected(std::initializer_list<std::string_view> tail) const {
        out::print({"Unexpected values for given specifier"});
        out::line(" " + keyword_line_);
        specifier_line();
        for (auto t : tail)
            out::print({std::string(t)});
        stop();
    }

    // Takes a 0-based simulation axis and prints the 1-based number of the x, y, z axis it maps
    // to: when the mask holds 3 for simulation axis 0, the message says 3, not 1.
    void axis_line(int i) const {
        out::print({"coordinate axis no. ", masks::mask_domain_to_xyz[static_cast<std::size_t>(i)]});
    }

    // Both borders belong to the domain, so a region may touch them: with borders 0 and 50, the
    // value 50 passes and 50.1 stops. A NaN fails the comparisons and stops too. The argument line
    // is used only in the box form of the message.
    void inside(int i, double x, bool box_form, int line) const {
        const auto& b = borders_[static_cast<std::size_t>(i)];
        if (b[0] <= x && x <= b[1]) return;
        if (box_form)
            out::print({std::string(words_.box_region) + " ", number_, " out of simulation domain!"});
        else
            out::print({"Region ", number_, " out of simulation domain!"});
        if (box_form) out::print({std::string(words_.box_reduce)});
        out::line(" " + keyword_line_);
        specifier_line();
        axis_line(i);
        out::print({"domain borders: ", b[0], b[1]});
        if (box_form) out::print({"Line no. of input file: ", line});
        stop();
    }

    // A pair list (lower, upper per axis) with exactly one flat axis; returns it.
    int pair_list(const std::string& spec, int axes) {
        int line = 0;
        const auto& v = read(spec, line);
        count(static_cast<std::size_t>(2 * axes), line, false);
        // Equality is exact, without a tolerance. For three axes, the values 0 10 0 10 5 5 give
        // flats = 1 and flat = 2, a rectangle in the plane at 5 of the third axis. The values 0 10
        // 5 5 5 5 give flats = 2 and stop.
        int flat = -1, flats = 0;
        for (int i = 0; i < axes; ++i)
            if (v[static_cast<std::size_t>(2 * i)] == v[static_cast<std::size_t>(2 * i + 1)]) {
                ++flats;
                if (flat < 0) flat = i;
            }
        if (flats != 1) unexpected({"I expected two and only two numbers to be equal!"});
        for (int i = 0; i < axes; ++i) {
            // An equal pair can only be the flat axis here, since exactly one was counted above;
            // the other axes thus end up with lower strictly below upper. A NaN slips through this
            // comparison but is stopped by inside.
            if (v[static_cast<std::size_t>(2 * i)] > v[static_cast<std::size_t>(2 * i + 1)])
                unexpected({"I expected pairs of xmin <= xmax , ymin <= ymax ... !"});
            inside(i, v[static_cast<std::size_t>(2 * i)], false, line);
            inside(i, v[static_cast<std::size_t>(2 * i + 1)], false, line);
        }
        // The index is a 0-based simulation axis, not an x, y, z number.
        return flat;
    }

    // The top point of a semi-ellipse or semiellipsoid over its base pair list.
    void top_point(const std::string& spec, int axes, const std::vector<double>& base, int flat,
                   bool ellipsoid) {
        // This read replaces the remembered values, so the messages below show the top point. The
        // base has to come in as a separate list that the read leaves alone, which is why
        // check_shapes passes its own copy.
        int line = 0;
        const auto& t = read(spec, line);
        count(static_cast<std::size_t>(axes), line, false);
        for (int i = 0; i < axes; ++i)
            inside(i, t[static_cast<std::size_t>(i)], false, line);
        const std::string_view shape = ellipsoid ? "plane" : "line";
        for (int i = 0; i < axes; ++i) {
            const double lower = base[static_cast<std::size_t>(2 * i)],
                         upper = base[static_cast<std::size_t>(2 * i + 1)];
            const double x = t[static_cast<std::size_t>(i)];
            // Shared head of the three messages below; it names the axis the loop stands on.
            auto frame = [&]() {
                out::line(" " + keyword_line_);
                specifier_line();
                axis_line(i);
            };
            if (i == flat) {
                // On the flat axis lower equals upper, so one comparison is enough. The top may
                // lie on either side of the base: with the base at 5, a top at 8 or at 2 passes,
                // while 5 would give a shape without height.
                if (x != lower) continue;
                frame();
                out::print({"base " + std::string(shape) + " coordinate: ", lower});
                if (ellipsoid) {
                    out::print({"Top coordinate of semiellipsoid "});
                    out::print({"in base plane not allowed."});
                } else {
                    out::print({"Top coordinate of semiellipse in base line not allowed."});
                }
                stop();
            }
            // Along the other axes the top must lie strictly between the base borders: for a base
            // from 0 to 10, a top at 4 passes, while 0 stops here and 10 stops at the next test.
            if (!(x > lower)) {
                frame();
                out::print({"base border: ", lower});
                out::print({"Top coordinate must be larger than lower coordinate of"});
                out::print({"base " + std::string(shape) + " border in direction of axis mentioned above."});
                stop();
            }
            if (!(x < upper)) {
                frame();
                out::print({"base border: ", upper});
                out::print({"Top coordinate must be lower than upper coordinate of"});
                out::print({"base " + std::string(shape) + " border in direction of axis mentioned above."});
                stop();
            }
        }
    }

    // pair_list returns only the flat axis, so its caller fetches the list here, before another
    // read replaces it.
    const std::vector<double>& values() const { return *values_; }
    int line() const { return line_; } // input line of the specifier read last

  private:
    entries& walk_;
    const reader_words& words_;
    std::string keyword_line_;
    const domain_boundaries_type& borders_;
    int number_;
    std::string spec_;
    // Not owned, and null until the first read; count and specifier_line dereference it without a
    // test.
    const std::vector<double>* values_ = nullptr;
    int line_ = 0;
};

std::string left_adjusted(std::string_view s) {
    return std::string(input_parser::trim(s));
}

// Blanks at the end do not count on either side; blanks at the start do.
bool same_name(std::string_view a, std::string_view b) {
    return input_parser::rtrim(a) == input_parser::rtrim(b);
}

} // namespace

// The name table is ordered by dimension: index 0 for 1D, 1 to 3 for 2D and 4 to 9 for 3D, and
// first and count pick that slice. This check belongs before check_shapes, which accepts a name of
// the table whatever the dimension and would then read the values of a shape that does not fit the
// domain.
void check_geometry_names(const reader_words& words, const base_geometry_names& names) {
    const int dim = masks::domain_dimension;
    std::string geometry;
    for (entries e(words.keyword); e.next();) {
        e.get("base-geometry", geometry);
        std::size_t first, count;
        switch (dim) {
        case 1:
            first = 0, count = 1;
            break;
        case 2:
            first = 1, count = 3;
            break;
        case 3:
            first = 4, count = 6;
            break;
        default:
            out::print({" I don`t like the hyperspace dimension", dim});
            out::print({" Probably you need some coffee!"});
            stop();
        }
        bool allowed = false;
        for (std::size_t j = first; j < first + count && !allowed; ++j)
            allowed = same_name(geometry, left_adjusted(names[j]));
        if (allowed) continue;
        out::print({"Got invalid basic geometry element for " + std::to_string(dim) + "D simulation."});
        out::line(input_parser::cat(" keyword  : ", words.keyword));
        out::print({"specifier: base-geometry = ", std::string(input_parser::rtrim(geometry))});
        stop();
    }
}

// For each entry the name is first mapped to a kind, then the kind decides which specifiers are
// read and tested. The accepted values are copied into lists, so the result does not depend on the
// walk over the block.
std::vector<checked_region> check_shapes(const reader_words& words, const domain_boundaries_type& borders,
                                         const base_geometry_names& names) {
    const int dim = masks::domain_dimension;
    int number = 0;
    std::string geometry;
    std::vector<checked_region> shapes;
    for (entries e(words.keyword); e.next();) {
        e.get("region-number", number);
        int line = 0;
        e.get("base-geometry", geometry);
        checked_region c;
        c.number = number;
        region_checker check(e, words, borders, number);
        if (same_name(geometry, names[7])) {
            c.shape = kind::semiellipsoid;
        } else if (same_name(geometry, names[5]) || same_name(geometry, names[6]) ||
                   same_name(geometry, names[8])) {
            // The three names read the same two pair lists; only the hexagonal one gets the extra
            // test on the order of its planes.
            c.shape = kind::frustum;
            c.hexagonal = same_name(geometry, names[8]);
        } else if (same_name(geometry, names[2]) || same_name(geometry, names[9])) {
            // One name is the 2D shape with three corners, the other the 3D shape with six; the
            // dimension tells them apart below.
            c.shape = kind::corners;
        } else if (same_name(geometry, names[3])) {
            c.shape = kind::semi_ellipse;
        } else if (same_name(geometry, names[0]) || same_name(geometry, names[1]) ||
                   same_name(geometry, names[4])) {
            c.shape = kind::box;
        } else {
            out::print(
                {"You have introduced a new geometry element: ", std::string(input_parser::rtrim(geometry))});
            out::print({"If you start to scamp on the program, do at least one"});
            out::print({"consistency check on the input numbers - otherwise I will"});
            out::print({"not trust you."});
            out::print({input_parser::cat("I became suspicious in SUBROUTINE ", words.routine)});
            stop();
        }
        switch (c.shape) {
        case kind::box:
            // The mask picks the specifier for each simulation axis. In a 2D simulation with mask
            // 1, 3 the loop reads x-coordinates and then z-coordinates, so lists[1] holds the z
            // bounds.
            for (int i = 0; i < dim; ++i) {
                static constexpr const char* axis_spec[] = {"x-coordinates", "y-coordinates",
                                                            "z-coordinates"};
                const auto& v =
                    check.read(axis_spec[masks::mask_domain_to_xyz[static_cast<std::size_t>(i)] - 1], line);
                check.count(2, line, true);
                // Written as a negation so that a NaN stops as well. Equal bounds stop too, since
                // a box needs a width along every simulated axis.
                if (!(v[0] < v[1])) {
                    out::print({"Unexpected values for given specifier"});
                    out::line(input_parser::cat(" keyword  : ", words.keyword));
                    check.specifier_line();
                    out::print({"Line no. of input file: ", line});
                    out::print({"I expected pairs of xmin < xmax ... !"});
                    stop();
                }
                check.inside(i, v[0], true, line);
                check.inside(i, v[1], true, line);
                c.lists.push_back(v);
            }
            break;
        case kind::corners: {
            const auto& v = check.read("corner-coordinates", line);
            // Each corner takes dim numbers in a row, giving 3 * 2 = 6 or 6 * 3 = 18. Coordinate i
            // of corner a is v[dim * a + i], so in 3D corner 2 starts at v[6].
            check.count(dim == 2 ? 6 : 18, line, false);
            const int corners = dim == 2 ? 3 : 6;
            // Corners count as equal only when all their coordinates match exactly; sharing some
            // of them is fine.
            auto corner_equal = [&](int a, int b) {
                for (int i = 0; i < dim; ++i)
                    if (v[static_cast<std::size_t>(dim * a + i)] != v[static_cast<std::size_t>(dim * b + i)])
                        return false;
                return true;
            };
            // The pairs among corners 0 to 2 must stay the first three, because a triangle uses
            // only that part of the table. A later pair would index past its six values. Six
            // corners need all 6 * 5 / 2 = 15 pairs.
            static constexpr int pairs[15][2] = {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {0, 4},
                                                 {0, 5}, {1, 3}, {1, 4}, {1, 5}, {2, 3},
                                                 {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}};
            for (int p = 0; p < (corners == 3 ? 3 : 15); ++p) {
                if (!corner_equal(pairs[p][0], pairs[p][1])) continue;
                out::print({"Unexpected values for given specifier."});
                out::line(input_parser::cat(" keyword  : ", words.keyword));
                check.specifier_line();
                out::print({"The above values are corner coordinate pairs."});
                out::print({"Corners of triangle must have different coordinates!"});
                stop();
            }
            for (int i = 0; i < dim; ++i)
                for (int cn = 0; cn < corners; ++cn)
                    check.inside(i, v[static_cast<std::size_t>(dim * cn + i)], false, line);
            c.lists.push_back(v);
            break;
        }
        case kind::semi_ellipse:
        case kind::semiellipsoid: {
            const bool ellipsoid = c.shape == kind::semiellipsoid;
            const int axes = ellipsoid ? 3 : 2;
            const int flat = check.pair_list(ellipsoid ? "base-coordinates" : "semi-ellipse-base", axes);
            // The base is stored before the top is read, as that read replaces the values of the
            // checker. The reference to lists[0] stays valid during top_point because nothing is
            // added to the lists until it has returned.
            c.lists.push_back(check.values());
            check.top_point(ellipsoid ? "top-coordinates" : "semi-ellipse-top", axes, c.lists[0], flat,
                            ellipsoid);
            c.lists.push_back(check.values());
            break;
        }
        case kind::frustum: {
            const int base_flat = check.pair_list("base-coordinates", 3);
            c.lists.push_back(check.values());
            const int top_flat = check.pair_list("top-coordinates", 3);
            c.lists.push_back(check.values());
            // The hexagon is measured from the base face towards the top: a top
            // face below the base would leave an empty shape without a word.
            const auto& base = c.lists[0];
            // Both references are taken after the second push_back, since growing the vector can
            // move its elements.
            const auto& top = c.lists[1];
            // The planes can be compared only when they are flat along the same axis. Both numbers
            // of a flat pair are equal, so the lower one stands for the plane: a base at 10 with a
            // top at 4 stops, while equal planes pass.
            if (c.hexagonal && base_flat == top_flat &&
                top[static_cast<std::size_t>(2 * top_flat)] < base[static_cast<std::size_t>(2 * base_flat)]) {
                out::print({"Unexpected values for given specifier"});
                out::line(input_parser::cat(" keyword  : ", words.keyword));
                check.specifier_line();
                check.axis_line(base_flat);
                out::print({"base plane coordinate: ", base[static_cast<std::size_t>(2 * base_flat)]});
                out::print({"The top plane of a hexagonal-obelisk must not lie below its base plane."});
                // pair_list keeps its line to itself, so the checker is asked; it gives the line
                // of top-coordinates, the last list read.
                out::print({"Line no. of input file: ", check.line()});
                out::print({"Input file: ", std::string(block_entries::input_file())});
                stop();
            }
            break;
        }
        }
        shapes.push_back(std::move(c));
    }

    // A block without entries gives an empty vector, not an error.
    return shapes;
}

} // namespace sq3::region_shape_checks
