/*
 * Feeds arrays defined on a grid to one output object and has it plot them whole and then section
 * by section. describe stores the formats that plotAll later reads, so it affects only the writes
 * that follow it. Each write passes the coordinates first, then the selected components, then
 * plots. The flag boxes decides both which coordinates are shown and whether values are drawn as
 * nearest values.
 */
#include "output/field_output.hpp"

#include "driver/file_names.hpp"
#include "numerics/units.hpp"

namespace semquill {

FieldOutput::FieldOutput(const std::string& dir, const std::string& name, bool silent)
    : output(dir, name), directory(dir), fileName(name) {
    output.setSilent(silent);
}

void FieldOutput::describe(const std::string& title, const std::string& valueLabel,
                           const OutputSettings& settings) {
    output.setTitle(title);
    // The labels spell out nm and the next call passes Units::nm; change them together, or the
    // axes will be mislabelled.
    output.setLabels("x (nm)", "y (nm)", "z (nm)", valueLabel);
    output.setUnits(Units::nm, Units::nm, Units::nm);
    format1D = settings.format1D;
    format2D = settings.format2D;
    format3D = settings.format3D;
}

void FieldOutput::setGrid(const Grid& grid) {
    Grid mid;
    gridMidpoints(mid, grid);
    if (boxes) {
        Grid split;
        gridSplitPoints(split, grid);
        // With boxes the data stay at the midpoints while the split points become the output
        // coordinates; otherwise the midpoints serve as both.
        setGridCoordinates(grid, mid, split, 1);
    } else {
        setGridCoordinates(grid, mid, mid, 1);
    }
}

void FieldOutput::setGridCoordinates(const Grid& grid, const Grid& data, const Grid& shown, int extra) {
    dimension = gridDimension(grid);
    output.setCoordinates(data[0].values(), data[1].values(), data[2].values());
    output.setOutputCoordinates(shown[0].values(), shown[1].values(), shown[2].values());
    int after[3];
    // A periodic direction with more than one line gets one point fewer. With extra = 1, dimension
    // 2 and only x periodic over several lines, after is {0, 1, 0}.
    for (int d = 0; d < 3; ++d)
        after[d] = (d < dimension ? extra : 0) - (grid[d].periodic == 1 && grid[d].lineCount() > 1 ? 1 : 0);
    output.setExtraPoints(extra, after[0], extra, after[1], extra, after[2]);
}

// first and last count from 1 and are both included, while the output takes an index from 0: 2 to
// 3 passes 1 and 2. The overloads below keep the same rule.
void FieldOutput::appendComponents(const Array<double>& data, int first, int last) {
    for (int c = first; c <= last; ++c)
        output.append(data, c - 1, unit, "");
}

void FieldOutput::appendComponents(const Array<int>& data, int first, int last) {
    for (int c = first; c <= last; ++c)
        output.append(data, c - 1, unit, "");
}

void FieldOutput::appendComponents(const Array<complex8>& data, int first, int last) {
    for (int c = first; c <= last; ++c)
        output.append(data, c - 1, unit, "");
}

void FieldOutput::plotAll(const std::vector<OutputSection>& sections, bool pointValues) {
    output.plot(format1D, format2D, format3D);
    for (const OutputSection& s : sections) {
        // Starts again from fileName for each section, so suffixes do not pile up. A
        // one-dimensional section of "rho" gets "rho_1d_" plus its label; a dimension other than 1
        // or 2 gets just "_" and is only cropped.
        std::string name = fileName;
        output.setPlot();
        for (int d = 0; d < 3; ++d)
            if (s.cropOn[d]) output.crop(d, s.crop[2 * d], s.crop[2 * d + 1]);
        if (s.dimension == 1) {
            name += "_1d_";
            output.section1d(s.direction, s.firstPosition, s.secondPosition);
        } else if (s.dimension == 2) {
            name += "_2d_";
            output.section2d(s.direction, s.firstPosition);
        } else {
            name += "_";
        }
        // The section's name is input text; it names a file in the step's folder and nowhere else.
        name += labelInFileName(s.name);
        output.setFile(directory, name);
        // The callers pass !boxes as pointValues, so the two negations cancel and boxes turns
        // nearest on.
        output.setNearest(!pointValues);
        output.plot(format1D, format2D, format3D);
    }
}

void FieldOutput::write(const Grid& grid, const Array<double>& data,
                        const std::vector<OutputSection>& sections) {
    setGrid(grid);
    // An empty component range leaves after the grid is set, with nothing appended or plotted.
    if (lastComponent < firstComponent) return;
    appendComponents(data, firstComponent, lastComponent);
    plotAll(sections, !boxes);
}

void FieldOutput::write(const Grid& grid, const Array<int>& data,
                        const std::vector<OutputSection>& sections) {
    setGrid(grid);
    if (lastComponent < firstComponent) return;
    appendComponents(data, firstComponent, lastComponent);
    plotAll(sections, !boxes);
}

} // namespace semquill
