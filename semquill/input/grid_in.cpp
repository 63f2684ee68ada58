/*
 * Binds the keys of the grid section to variables and turns the lines of each axis into two
 * parallel arrays, positions and spacings, in strictly ascending order. Group::prepare handles
 * inner groups first, so the arrays are filled before GridIn::doPrepare checks which axes were
 * given. An axis the input leaves out is never prepared and keeps empty arrays, and print skips
 * it.
 */
#include "input/grid_in.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/units.hpp"

namespace semquill {

GridLineIn::GridLineIn() {
    // Both values are multiplied by Units::nm when read, so messages that speak of nm divide by it
    // again. Neither has a default, so a line lacking one stops the program at linking.
    addReal("pos", pos, Units::nm);
    addReal("spacing", spacing, Units::nm);
}

GridLinesIn::GridLinesIn(std::string axis) : axis_(std::move(axis)) {
    addGroupList<GridLineIn>("line", lines);
}

void GridLinesIn::doPrepare() {
    std::ostringstream text;
    // Numbers in the error texts get as many digits as those in the output stream.
    text.precision(out::stream().precision());
    // A position or spacing that is not a finite number would make a grid of no sense (and a not-a-number
    // position escapes the check for repeated positions), so it is refused before sorting.
    for (const std::unique_ptr<GridLineIn>& line : lines)
        if (!std::isfinite(line->pos) || !std::isfinite(line->spacing)) {
            text << "ERROR: Grid line along " << axis_ << " with position " << line->pos << " and spacing "
                 << line->spacing << " is not finite (GridLinesIn::doPrepare)!";
            fatalError(text.str());
        }
    // Lines given out of order are taken sorted by position, which may move the grid's end to another
    // line than the last one typed: said once, naming the first line that does not ascend and the line
    // before it.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i]->pos < lines[i - 1]->pos) {
            // The smallest and largest positions become the ends after sorting. For lines typed as
            // 0, 20, 10 the warning says that 10 follows 20 and that the grid spans 0 to 20.
            const auto [low, high] = std::minmax_element(
                lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a->pos < b->pos; });
            out::line("WARNING: The grid lines along " + axis_ + " do not ascend: " +
                      lines[i]->itemLocation("pos", formatG(lines[i]->pos / Units::nm)) + " follows " +
                      lines[i - 1]->itemLocation("pos", formatG(lines[i - 1]->pos / Units::nm)) +
                      ". The lines are taken sorted by position: the grid along " + axis_ + " spans " +
                      formatG((*low)->pos / Units::nm) + " to " + formatG((*high)->pos / Units::nm) +
                      " nm (GridLinesIn::doPrepare).");
            break;
        }
    // The warning above needs the typed order, so sorting comes after it. The line objects
    // themselves are sorted, which keeps lines[i] matched to positions[i] for the message below;
    // being stable, the sort leaves equal positions in typed order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a->pos < b->pos; });
    positions.reserve(lines.size());
    spacings.reserve(lines.size());
    for (const std::unique_ptr<GridLineIn>& line : lines) {
        positions.push_back(line->pos);
        spacings.push_back(line->spacing);
    }
    // Equal positions are neighbours once sorted, so comparing adjacent pairs finds every
    // repetition. With no line or a single one the loop does not run.
    for (std::size_t i = 1; i < positions.size(); ++i)
        if (positions[i - 1] == positions[i]) {
            text << "ERROR: Position " << positions[i]
                 << " occurs more than once in one direction of the grid!\nThe lines are "
                 << lines[i - 1]->itemLocation("pos", formatG(positions[i] / Units::nm)) << " and "
                 << lines[i]->itemLocation("pos", formatG(positions[i] / Units::nm)) << ".";
            fatalError(text.str());
        }
}

PeriodicIn::PeriodicIn() {
    // setDefault writes false at once, so the flags hold even if the input has no periodic group.
    addYesNo("x", x).setDefault(false);
    addYesNo("y", y).setDefault(false);
    addYesNo("z", z).setDefault(false);
}

GridIn::GridIn() {
    addGroup("xgrid", xgrid);
    addGroup("ygrid", ygrid);
    addGroup("zgrid", zgrid);
    addGroup("periodic", periodic);
}

void GridIn::doPrepare() {
    const GridLinesIn* axes[] = {&xgrid, &ygrid, &zgrid};
    int given = 0;
    for (const GridLinesIn* axis : axes)
        if (axis->isLinked()) ++given;
    // The given axes must be the first ones in the order x, y, z. With x and z alone, given is 2
    // and axes[1], the y axis, is not linked, so the program stops.
    for (int i = 0; i < given; ++i)
        if (!axes[i]->isLinked())
            fatalStop("\nERROR: Always use x-axis for 1D, (x,y)-axes for 2D, (x,y,z)-axes for 3D "
                      "(GridIn::doPrepare)!\n");
}

void GridIn::print() const {
    std::ostream& os = out::stream();
    os << "------------" << std::endl << " Grid Input " << std::endl << "------------" << std::endl;
    const GridLinesIn* axes[] = {&xgrid, &ygrid, &zgrid};
    const bool periodicFlags[] = {periodic.x, periodic.y, periodic.z};
    for (int i = 0; i < 3; ++i) {
        if (!axes[i]->isLinked()) continue;
        os << "GridIn in " << i << "-direction" << '\n';
        os << "Is periodic? " << (periodicFlags[i] ? "Yes" : "No") << '\n';
        for (std::size_t k = 0; k < axes[i]->positions.size(); ++k)
            os << "position = " << axes[i]->positions[k] << " "
               << "spacing  = " << axes[i]->spacings[k] << '\n';
    }
    os.flush();
}

} // namespace semquill
