/*
 * Turns the positions and spacings of the input into the line lists of the three directions, and
 * derives counts, tables and related grids from them. setGridFromInput first counts lines in
 * floating point, holds the product against the point limit and the memory, and only then lets
 * ExponentialGridder::generate make the lines that setLines stores. The estimate and nodeCount
 * both rest on intervalLines. The remaining functions work on lines already set; what they must
 * keep apart is lines and points, since a periodic direction stores one line more than it has
 * points.
 */
#include "physics/grid_direction.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/grid_in.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/memory_limit.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

// Fatal messages of the grid code stand between line breaks.
} // namespace

GridDirection::GridDirection() {
    setLines({0.0});
}

// Storage is renewed only when the count changes; otherwise the values are overwritten in place.
// An empty list leaves the array without data, which lineCount reports as 0.
void GridDirection::setLines(const std::vector<double>& values) {
    const int n = int(values.size());
    if (n != lineCount()) {
        lines.undefine();
        if (n > 0) lines.allocate(1, n);
    }
    for (int i = 0; i < n; ++i)
        lines(i + 1) = values[i];
}

// Five lines with periodic = 1 make 4 points. A single line is exempt, as the subtraction would
// leave the direction without a point.
int GridDirection::pointCount() const {
    const int n = lineCount();
    return n <= 1 ? n : n - periodic;
}

std::vector<double> GridDirection::values() const {
    std::vector<double> v(lineCount());
    for (int i = 0; i < int(v.size()); ++i)
        v[i] = lines(i + 1);
    return v;
}

void copyGrid(Grid& target, const Grid& source) {
    for (int d = 0; d < 3; ++d) {
        target[d].offset = source[d].offset;
        target[d].periodic = source[d].periodic;
        // values() returns a separate vector, so target and source may be the same grid.
        target[d].setLines(source[d].values());
    }
}

bool gridIsEmpty(const Grid& grid) {
    long long product = 1;
    for (const GridDirection& g : grid) {
        if (g.lineCount() < 1) return true;
        product *= g.lineCount();
    }
    return product == 0;
}

// A direction without lines is passed over just like one with a single line, so a result of 0 does
// not tell an empty grid from a single point.
int gridDimension(const Grid& grid) {
    int n = 0;
    for (const GridDirection& g : grid)
        if (g.lineCount() > 1) ++n;
    return n;
}

std::array<int, 3> gridLineCounts(const Grid& grid) {
    std::array<int, 3> n{};
    for (int d = 0; d < 3; ++d)
        n[d] = std::max(0, grid[d].lineCount());
    return n;
}

std::array<int, 3> gridPointCounts(const Grid& grid) {
    std::array<int, 3> n{};
    for (int d = 0; d < 3; ++d)
        n[d] = grid[d].pointCount();
    return n;
}

std::array<int, 3> gridOffsets(const Grid& grid) {
    return {grid[0].offset, grid[1].offset, grid[2].offset};
}

namespace {

// The lines an interval of length L between spacings a and b adds (its intermediate lines and its end), in
// floating point, so that a huge count cannot overflow on the way; 1 when the interval is shorter than a
// spacing. ln((L - a) / (L - b)) is taken as log1p((b - a) / (L - b)): the quotient rounds towards 1 as L
// outgrows the spacings, and its logarithm would keep only the digits that survive that rounding.
double intervalLines(double L, double a, double b) {
    // Past this test L exceeds both spacings, so L - a and L - b are positive and the logarithms
    // below are defined.
    if (L <= a || L <= b) return 1;
    double c = 0;
    // For equal spacings the quotient of logarithms would be 0 / 0, so nearly equal ones use their
    // mean. With L = 10 nm and a = b = 2 nm, c is 5: four lines between the ends, and the end
    // itself.
    if (std::fabs(b - a) < Units::pm)
        c = L / ((a + b) / 2);
    else
        c = std::log(b / a) / std::log1p((b - a) / (L - b));
    return std::floor(c + 0.5);
}

// "1000001", or "3.500E+46" for a count past the 64-bit integers.
std::string countText(double n) {
    // The bound lies below the largest 64-bit integer, about 9.2e18, so the cast stays in range. A
    // NaN fails the comparison and falls through to the text for non-finite counts.
    if (n < 1e18) return std::to_string((long long)n);
    return std::isfinite(n) ? formatString("%.3E", n) : std::string("more than a number holds");
}

struct DirectionCount {
    double lines = 1;
    std::size_t widest = 0; // the interval (from 0) that adds the most lines
    double widestLines = 0;
};

// The first position is one line and each interval adds its share: positions 0, 10 and 20 nm with
// spacing 2 nm throughout give 1 + 5 + 5 = 11. Every position needs a spacing at the same index.
DirectionCount directionLineCount(const GridLinesIn& group) {
    const std::vector<double>& p = group.positions;
    const std::vector<double>& s = group.spacings;
    DirectionCount count;
    count.lines = p.empty() ? 0 : 1;
    for (std::size_t j = 0; j + 1 < p.size(); ++j) {
        const double n = std::max(0.0, intervalLines(p[j + 1] - p[j], s[j], s[j + 1]));
        count.lines += n;
        // The first of equally large intervals is kept. With a single position widestLines stays
        // 0, which tells setGridFromInput that there is no interval to name.
        if (n > count.widestLines) {
            count.widest = j;
            count.widestLines = n;
        }
    }
    return count;
}

// The two grid lines of an interval, as the input gives them.
std::string intervalText(const GridLinesIn& group, std::size_t j) {
    auto end = [&](std::size_t k) {
        const GridLineIn& line = *group.lines[k];
        return line.itemLocation("pos", formatG(line.pos / Units::nm)) +
               " (spacing = " + formatG(line.spacing / Units::nm) + ")";
    };
    return "the interval between " + end(j) + " and " + end(j + 1);
}

// An interval no longer than one of its spacings gets no line between its ends, whatever the other spacing
// asks for; the line whose spacing does that is named.
void warnSpacingsBeyondIntervals(const GridLinesIn& group) {
    const std::vector<double>& p = group.positions;
    const std::vector<double>& s = group.spacings;
    for (std::size_t j = 0; j + 1 < p.size(); ++j) {
        const double L = p[j + 1] - p[j];
        // Intervals without positive length are passed over. Otherwise the line with the larger
        // spacing is named, the first one on a tie: spacings 2 and 8 nm on an interval of 5 nm
        // name the line with 8.
        if (!(L > 0) || (L > s[j] && L > s[j + 1])) continue;
        const std::size_t k = s[j] >= s[j + 1] ? j : j + 1;
        const GridLineIn& line = *group.lines[k];
        out::line("WARNING: A grid spacing that is not shorter than its interval leaves the interval without "
                  "lines between its ends: " +
                  line.itemLocation("spacing", formatG(line.spacing / Units::nm)) +
                  ", on the interval from " + formatG(p[j] / Units::nm) + " to " +
                  formatG(p[j + 1] / Units::nm) + " nm (setGridFromInput)!");
    }
}

} // namespace

void setGridFromInput(Grid& grid, const GridIn& section, const GridMemory& memory) {
    const GridLinesIn* groups[3] = {&section.xgrid, &section.ygrid, &section.zgrid};
    const bool periodic[3] = {section.periodic.x, section.periodic.y, section.periodic.z};
    // The points of the whole grid are counted in floating point before any line is made.
    double points[3] = {1, 1, 1};
    DirectionCount counts[3];
    int given = 0;
    // Counting ends at the first group that is not linked, so a z group without a y group is not
    // read. Directions not counted enter the product as one point and keep the lines they had.
    for (; given < 3 && groups[given]->isLinked(); ++given) {
        if (groups[given]->positions.empty())
            fatalMessage("ExponentialGridder ERROR: No grid lines are specified!\nThe " +
                         groups[given]->groupLocation() + " gives no group 'line'.");
        counts[given] = directionLineCount(*groups[given]);
        const double lines = counts[given].lines;
        points[given] = lines > 1 && periodic[given] ? lines - 1 : lines;
    }
    const double total = points[0] * points[1] * points[2];
    const double bytes = total * memory.bytesPerPoint;
    // The negated comparison makes a NaN total count as too many.
    const bool tooMany = !(total <= double(maxGridPoints));
    if (!tooMany && canHold(bytes)) {
        for (int d = 0; d < given; ++d)
            warnSpacingsBeyondIntervals(*groups[d]);
        for (int d = 0; d < given; ++d) {
            grid[d].setLines(ExponentialGridder::generate(groups[d]->positions, groups[d]->spacings));
            grid[d].periodic = periodic[d] ? 1 : 0;
        }
        return;
    }
    std::string text = "ERROR: The simulation grid of " + countText(points[0]) + " * " +
                       countText(points[1]) + " * " + countText(points[2]) + " = " + countText(total) +
                       " points ";
    if (tooMany) {
        text += "is larger than the limit of " + std::to_string(maxGridPoints) + " points";
    } else {
        const double perPoint = memory.bytesPerPoint;
        const double fits = double(largestFitting((long long)std::min(total, double(maxGridPoints)),
                                                  [perPoint](long long n) { return double(n) * perPoint; }));
        text += "needs " + formatString("%.0f", memory.bytesPerPoint) + " bytes a point" + memory.what +
                ": " + memoryExcess(bytes) + "; at most " + countText(fits) + " points fit";
    }
    // The direction with the most lines and its widest interval are what to change.
    int d = 0;
    for (int k = 1; k < given; ++k)
        if (points[k] > points[d]) d = k;
    // The earlier direction wins a tie in points. The interval is left out of the message when
    // that direction has only one position.
    if (given > 0 && counts[d].widestLines > 0)
        text += "; most of them come from " + intervalText(*groups[d], counts[d].widest);
    fatalMessage(text + " (setGridFromInput)!");
}

int ExponentialGridder::nodeCount(double L, double a, double b) {
    if (L <= a || L <= b) return 0;
    // The counted lines include the end of the interval, hence the minus 1 below. The negated
    // comparison there also sends a NaN to INT_MAX, so that the cast sees only values below it.
    const double lines = intervalLines(L, a, b);
    // setGridFromInput has bounded the count; a direct caller gets INT_MAX for a count past the ints.
    const int n = !(lines < double(INT_MAX)) ? INT_MAX : int(lines) - 1;
    if (n < 0) fatalMessage("ExponentialGridder ERROR: Number of intermediate nodes is negative!");
    return n;
}

// The n + 1 steps 1, r, ..., r^n add up to the quotient, which grows with r. At r = x^(1/n) the
// last step alone equals x, so the root lies below upper; it lies above 1 only when x exceeds n +
// 1.
double ExponentialGridder::solveRatio(double x, int n) {
    // The lower end stays just above 1 because the quotient is 0 / 0 at 1.
    double lower = 1.0000000000001, upper = std::pow(x, 1.0 / n);
    while (upper - lower >= 1e-14) {
        const double m = (lower + upper) / 2;
        const double f = (std::pow(m, n + 1) - 1) / (m - 1) - x;
        if (f > 0)
            upper = m;
        else if (f < 0)
            lower = m;
        else
            return m;
    }
    return (lower + upper) / 2;
}

void ExponentialGridder::stepAndRatio(double L, double a, double b, int n, double& step, double& ratio) {
    if (std::fabs(b - a) < Units::pm) {
        step = L / (n + 1);
        ratio = 1;
    } else if (a < b) {
        // One intermediate line leaves two steps, a and L - a, so the ratio follows without
        // bisection: L = 3 and a = 1 give ratio 2 and steps 1 and 2.
        const double r = n == 1 ? L / a - 1 : solveRatio(L / a, n);
        step = a;
        ratio = r;
    } else {
        // The progression is solved from the smaller spacing b at the far end and then walked
        // backwards: it starts with the largest step, b r^n, and shrinks by 1 / r to b.
        const double r = n == 1 ? L / b - 1 : solveRatio(L / b, n);
        step = b * std::pow(r, n);
        ratio = 1 / r;
    }
}

std::vector<double> ExponentialGridder::generate(const std::vector<double>& p, const std::vector<double>& s) {
    const std::size_t m = p.size();
    std::vector<int> nodes(m > 0 ? m - 1 : 0);
    std::size_t count = m == 0 ? 0 : 1;
    // The test is j + 1 < m because m is unsigned and m - 1 would wrap for an empty list. That
    // case leaves count at 0 and stops before p[0] is read.
    for (std::size_t j = 0; j + 1 < m; ++j) {
        nodes[j] = nodeCount(p[j + 1] - p[j], s[j], s[j + 1]);
        count += std::size_t(nodes[j]) + 1;
    }
    if (count == 0) fatalMessage("ExponentialGridder ERROR: No grid lines are specified!");
    std::vector<double> lines;
    lines.reserve(count);
    lines.push_back(p[0]);
    for (std::size_t j = 0; j + 1 < m; ++j) {
        const int n = nodes[j];
        if (n > 0) {
            double step = 0, ratio = 1;
            stepAndRatio(p[j + 1] - p[j], s[j], s[j + 1], n, step, ratio);
            double x = p[j];
            for (int i = 0; i < n; ++i) {
                x += step;
                lines.push_back(x);
                step *= ratio;
            }
        }
        // The end comes from the input, not from the running sum, so rounding neither shifts a
        // given position nor carries into the next interval.
        lines.push_back(p[j + 1]);
    }
    return lines;
}

// Counts and lists cover points, so the closing line of a periodic direction is not printed.
void printGrid(const Grid& grid, bool withLines) {
    std::ostream& os = out::stream();
    const std::array<int, 3> n = gridPointCounts(grid);
    os << n[0] << " * " << n[1] << " * " << n[2] << " = " << (long long)n[0] * n[1] * n[2] << "\n";
    if (withLines) {
        os << "------\n Grid \n------\n";
        for (int d = 0; d < 3; ++d) {
            os << d << "-direction: lines = " << n[d] << "\n";
            for (int i = 1; i <= n[d]; ++i)
                os << grid[d].lines(i) << " ";
            os << "\n";
        }
    }
    out::flush();
}

void gridCoordinateTable(const Grid& grid, Array<double>& table) {
    const std::array<int, 3> n = gridPointCounts(grid);
    // The extra row holds the closing line of a periodic direction: 5 lines make 4 points, and the
    // line loop below writes up to row 5.
    const int rows = *std::max_element(n.begin(), n.end()) + 1;
    const int columns = gridDimension(grid);
    table.undefine();
    table.allocate(0, rows, 1, std::max(columns, 1));
    for (int i = 0; i < table.size(); ++i)
        table[i] = 0;
    int column = 0;
    for (const GridDirection& g : grid) {
        if (g.lineCount() <= 1) continue;
        // Columns follow the directions in use, not x, y, z: with a single line in y, z fills
        // column 2.
        ++column;
        for (int i = 1; i <= g.lineCount(); ++i)
            table(i, column) = g.lines(i);
    }
}

// Lines are read into a vector before result is written, so both arguments may be the same grid.
// The offset and periodic of result are not touched.
void gridMidpoints(Grid& result, const Grid& source) {
    for (int d = 0; d < 3; ++d) {
        const std::vector<double> x = source[d].values();
        std::vector<double> mid;
        if (x.size() < 2) {
            mid = x;
        } else {
            mid.reserve(x.size() - 1);
            for (std::size_t i = 0; i + 1 < x.size(); ++i)
                mid.push_back((x[i] + x[i + 1]) / 2);
        }
        result[d].setLines(mid);
    }
}

void gridSplitPoints(Grid& result, const Grid& source) {
    for (int d = 0; d < 3; ++d) {
        const std::vector<double> x = source[d].values();
        std::vector<double> split;
        if (x.size() < 2) {
            split = x;
        } else {
            // The two ends appear once and each interior line twice, 2n - 2 values in all: 0, 5,
            // 10 become 0, 5 - pm, 5 + pm, 10. The order stays ascending only while interior lines
            // are more than 2 pm apart.
            split.reserve(2 * x.size() - 2);
            split.push_back(x.front());
            for (std::size_t i = 1; i + 1 < x.size(); ++i) {
                split.push_back(x[i] - Units::pm);
                split.push_back(x[i] + Units::pm);
            }
            split.push_back(x.back());
        }
        result[d].setLines(split);
    }
}

} // namespace semquill
