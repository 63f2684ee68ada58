/*
 * Registers the output keys and converts the sections as written into a form that is simple to cut
 * along. The constructor of SectionIn serves lines and planes too; their doPrepare first sorts the
 * ranges through the base and then reduces the given coordinates to an axis number and fixed
 * values. OutputIn::doPrepare refuses repeated names and sets the folder.
 */
#include "input/output_in.hpp"

#include <utility>

#include "driver/fatal.hpp"
#include "input/keywords.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

// Built on the first call and kept until the program ends, so the returned reference stays valid;
// both format keys share it.
const KeywordMap<int>& outputFormatTable() {
    static const KeywordMap<int> table{{"Origin", 0}, {"AvsAscii", 1}, {"AvsBinary", 2}};
    return table;
}

void ascending(std::array<double, 2>& range, int given) {
    // A range not given is left alone; a given 20, 5 becomes 5, 20.
    if (given > 0 && range[0] > range[1]) std::swap(range[0], range[1]);
}

} // namespace

SectionIn::SectionIn() {
    using Units::nm;
    // These keys have no default, so only the counts tell x = 0 from an absent x.
    addReal("x", x, nm, &xGiven).setOptional();
    addReal("y", y, nm, &yGiven).setOptional();
    addReal("z", z, nm, &zGiven).setOptional();
    addRealVector("range_x", range_x, nm, &rangeXGiven).setOptional();
    addRealVector("range_y", range_y, nm, &rangeYGiven).setOptional();
    addRealVector("range_z", range_z, nm, &rangeZGiven).setOptional();
}

void SectionIn::doPrepare() {
    ascending(range_x, rangeXGiven);
    ascending(range_y, rangeYGiven);
    ascending(range_z, rangeZGiven);
}

void Section1DIn::doPrepare() {
    // The override replaces the base version, so without this call the ranges would stay unsorted.
    SectionIn::doPrepare();
    const bool hasX = xGiven > 0, hasY = yGiven > 0, hasZ = zGiven > 0;
    // Each matching rule overrides the earlier ones; the line runs along the axis that is not fixed.
    if (hasX) {
        direction = 1;
        secondCoordinate = x;
    }
    if (hasY) {
        direction = 0;
        firstCoordinate = y;
    }
    // Pairs must follow the single rules, which fill the slots for another axis: x = 5 and y = 3
    // have left direction 0 with 3 and 5, and this turns it into direction 2 with 5 and 3.
    if (hasX && hasY) {
        direction = 2;
        firstCoordinate = x;
        secondCoordinate = y;
    }
    if (hasZ && hasX) {
        direction = 1;
        firstCoordinate = z;
        secondCoordinate = x;
    }
    if (hasY && hasZ) {
        direction = 0;
        firstCoordinate = y;
        secondCoordinate = z;
    }
}

void Section2DIn::doPrepare() {
    SectionIn::doPrepare();
    // Later tests win: with x = 1 and z = 4 given, the plane is normal to z at 4.
    if (xGiven > 0) {
        normal = 0;
        fixedCoordinate = x;
    }
    if (yGiven > 0) {
        normal = 1;
        fixedCoordinate = y;
    }
    if (zGiven > 0) {
        normal = 2;
        fixedCoordinate = z;
    }
}

OutputIn::OutputIn() {
    addString("directory", directory).setDefault("");
    addEnum("format2D", format2D, outputFormatTable()).setDefault(2);
    addEnum("format3D", format3D, outputFormatTable()).setDefault(2);
    addYesNo("silent", silent).setDefault(true);
    addGroupList<SectionIn>("section", sections);
    addGroupList<Section1DIn>("section1D", sections1D);
    addGroupList<Section2DIn>("section2D", sections2D);
}

void OutputIn::doPrepare() {
    // Lines and planes are searched separately, so a line and a plane may share a name; the end
    // iterator means no repetition.
    const auto line = findDuplicateName(sections1D.begin(), sections1D.end(), true);
    if (line != sections1D.end())
        fatalError("ERROR: 1d section named '" + (*line)->getName() + "' is duplicate (OutputIn::doPrepare)" +
                   repeatedNameLocation(line, sections1D.end(), true));
    const auto plane = findDuplicateName(sections2D.begin(), sections2D.end(), true);
    if (plane != sections2D.end())
        fatalError("ERROR: 2d section named '" + (*plane)->getName() +
                   "' is duplicate (OutputIn::doPrepare)" +
                   repeatedNameLocation(plane, sections2D.end(), true));
    folder = Path(directory);
}

} // namespace semquill
