/*
 * Samples data components on a grid of up to three dimensions and writes them as an Origin script
 * with a column file or as a set of AVS files. Coordinates are set first, extra points before the
 * components, output coordinates and crops before a section, and plot() comes last; calls that
 * break this order stop the run. Crops and sections copy no data: they change bounds, offsets and
 * the mapping of plot axes (slots) to grid directions, which sample() and value() apply during
 * writing. setPlot() drops them again, so that the next plot starts from the whole field.
 */
#include "output/output.hpp"

#include <cmath>

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "numerics/boundary_layers_and_formats.hpp"

namespace semquill {

namespace {

// A file of the plot: every failure to create, write or close it stops naming the file.
class PlotFile {
  public:
    // A name that namesNothingHere() reports is not opened and ends in the same message as a
    // failed fopen. Binary mode matters where text mode translates line ends, since that would
    // alter the bytes of the doubles.
    PlotFile(const std::string& name, bool binary) : name_(name) {
        if (!namesNothingHere(name)) file_ = std::fopen(nativeFileName(name).c_str(), binary ? "wb" : "w");
        if (!file_) fatalMessage("ERROR: Could not open file '" + name + "'!");
    }
    // Closes the file only when close() has not run, as when an exception unwinds the plot; a
    // failure goes unreported here.
    ~PlotFile() {
        if (file_) std::fclose(file_);
    }
    std::FILE* get() { return file_; }
    // The error flag is read before fclose, after which the stream no longer exists. The result of
    // fclose counts too, because buffered output may fail only when it is flushed. file_ is
    // cleared before the message so that the destructor cannot close the stream a second time.
    void close() {
        const bool failed = std::ferror(file_) != 0;
        const int closed = std::fclose(file_);
        file_ = nullptr;
        if (failed || closed != 0) fatalMessage("ERROR: Could not write file '" + name_ + "'!");
    }

  private:
    std::string name_;
    std::FILE* file_ = nullptr;
};

} // namespace

Output::Output(std::string directory, std::string fileName)
    : directory_(std::move(directory)), fileName_(std::move(fileName)) {}

Output::~Output() = default;

// Takes the first n lists; the others may be null and are not read. Each remaining direction gets
// the single coordinate 0, so later code can loop over three directions for data of any dimension.
void Output::setData(int n, const std::vector<double>* lists[3]) {
    if (coordinatesSet_) fatalMessage("ERROR: Coordinates cannot be set twice (Output::setCoordinates)!");
    for (int d = 0; d < n; ++d)
        if (lists[d]->empty())
            fatalMessage("ERROR: List of coordinates must not be empty (Output::allocate)!");
    for (int d = 0; d < 3; ++d) {
        data_[d] = d < n ? *lists[d] : std::vector<double>{0.0};
        totals_[d] = int(data_[d].size());
    }
    D_ = n;
    // Has to be set before the two calls below, which both refuse to run without coordinates. The
    // output coordinates start out equal to the data coordinates.
    coordinatesSet_ = true;
    setOutputCoordinates(data_[0], data_[1], data_[2]);
    setPlot();
}

void Output::setCoordinates(const std::vector<double>& x) {
    const std::vector<double>* lists[3] = {&x, nullptr, nullptr};
    setData(1, lists);
}

void Output::setCoordinates(const std::vector<double>& x, const std::vector<double>& y) {
    const std::vector<double>* lists[3] = {&x, &y, nullptr};
    setData(2, lists);
}

void Output::setCoordinates(const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<double>& z) {
    const std::vector<double>* lists[3] = {&x, &y, &z};
    setData(3, lists);
}

void Output::allocate(int nx, int ny, int nz) {
    if (nx < 1 || ny < 1 || nz < 1)
        fatalMessage("ERROR: List of coordinates must not be empty (Output::allocate)!");
    data_[0].assign(nx, 0.0);
    data_[1].assign(ny, 0.0);
    data_[2].assign(nz, 0.0);
}

// Replaces x only: y and z keep their output coordinates, or take the data coordinates if they
// have none yet.
void Output::setOutputCoordinates(const std::vector<double>& x) {
    if (!coordinatesSet_) fatalMessage("ERROR: Set coordinates first (Output::setOutputCoordinates)!");
    setOutputCoordinates(x, out_[1].empty() ? data_[1] : out_[1], out_[2].empty() ? data_[2] : out_[2]);
}

void Output::setOutputCoordinates(const std::vector<double>& x, const std::vector<double>& y,
                                  const std::vector<double>& z) {
    if (!coordinatesSet_) fatalMessage("ERROR: Set coordinates first (Output::setOutputCoordinates)!");
    if (sectionsDefined_)
        fatalMessage("ERROR: Output coordinates must be set prior to defining any sections "
                     "(Output::setOutputCoordinates)!");
    const std::vector<double>* lists[3] = {&x, &y, &z};
    for (const auto* list : lists)
        if (list->empty())
            fatalMessage("ERROR: List of coordinates must not be empty (Output::setOutputCoordinates)!");
    // Each data point owns the same number of consecutive output coordinates. Five data points
    // accept 5 or 10 of them, the latter as a lower and an upper edge per cell, but not 6.
    for (int d = 0; d < 3; ++d)
        if (lists[d]->size() % data_[d].size() != 0)
            fatalMessage(
                "ERROR: Number of output coordinates must be an integer multiple of the number of data "
                "coordinates (Output::setOutputCoordinates)!");
    // The arguments may refer to out_ itself, as in the overload for x, so the lists are all
    // copied before the first member is overwritten.
    std::vector<double> copies[3] = {x, y, z};
    for (int d = 0; d < 3; ++d)
        out_[d] = std::move(copies[d]);
}

// Extra points are present in the appended arrays but are not plotted as points of their own. They
// must be known before the first component, because appendComponent() derives the values per point
// from totalPoints_. With 10 x 5 x 1 data and one point before and after in x and y, the arrays
// must hold 12 x 7 x 1 = 84 points.
void Output::setExtraPoints(int xb, int xa, int yb, int ya, int zb, int za) {
    if (!coordinatesSet_) fatalMessage("ERROR: Set coordinates first (Output::setExtraPoints)!");
    if (!components_.empty())
        fatalMessage("ERROR: Extra points must be set before appending any data (Output::setExtraPoints)!");
    if (extraPointsSet_) fatalMessage("ERROR: Extra points cannot be set twice (Output::setExtraPoints)!");
    const int b[3] = {xb, yb, zb}, a[3] = {xa, ya, za};
    totalPoints_ = 1;
    for (int d = 0; d < 3; ++d) {
        before_[d] = b[d];
        totals_[d] = int(data_[d].size()) + b[d] + a[d];
        totalPoints_ *= totals_[d];
    }
    extraPointsSet_ = true;
}

// Only the axis coordinates written to the files are scaled. Crop and section positions, and the
// position shown in the title, stay in the unit of the coordinates passed in. The negated
// comparisons also refuse NaN.
void Output::setUnits(double x, double y, double z) {
    if (!(x > 0) || !(y > 0) || !(z > 0)) fatalMessage("ERROR: Units must be positive (Output::setUnits)!");
    inverseUnits_[0] = 1 / x;
    inverseUnits_[1] = 1 / y;
    inverseUnits_[2] = 1 / z;
}

// The writers take the value label from labels_[D_], the entry after the last grid direction. For
// 1D data that is the argument y, for 2D data z, and only 3D data uses the fourth one.
void Output::setLabels(const std::string& x, const std::string& y, const std::string& z,
                       const std::string& data) {
    labels_[0] = x;
    labels_[1] = y;
    labels_[2] = z;
    labels_[3] = data;
}

void Output::setLevels(int levels) {
    if (levels < 0 || levels > 999) fatalMessage("ERROR: 0 <= levels < 1000 required (Output::setLevels)!");
    levels_ = levels;
}

// Nonzero means a linear axis, 0 a logarithmic one. The value axis is read at linear_[D_], in the
// same way as its label.
void Output::setLinear(int x, int y, int z, int data) {
    linear_[0] = x;
    linear_[1] = y;
    linear_[2] = z;
    linear_[3] = data;
}

void Output::setFileName(const std::string& directory, const std::string& fileName) {
    directory_ = directory;
    fileName_ = fileName;
}

// The callers fill exactly one of the three pointers, and element() uses that to tell the types
// apart. Only the pointer is kept, so the array must stay alive and in place until the last plot.
void Output::appendComponent(int size, bool hasData, const double* real, const int* integer,
                             const complex8* complex, int component, double unit, const std::string& label) {
    if (!(unit > 0)) fatalMessage("ERROR: Unit must be positive (Output::append)!");
    if (!coordinatesSet_) fatalMessage("ERROR: Set coordinates first (Output::append)!");
    if (!hasData) fatalMessage("ERROR: Output data not defined (Output::append)!");
    // The size must be a whole multiple of the points: 168 values on 84 points mean 2 values per
    // point and allow components 0 and 1. A size of 0 passes here but gives 0 values per point, so
    // the index check below refuses every component.
    if (totalPoints_ <= 0 || size % totalPoints_ != 0) fatalMessage("ERROR: Size mismatch (Output::append)!");
    const int values = int(size / totalPoints_);
    if (component < 0 || component >= values)
        fatalMessage("ERROR: Index out of subdimension range (Output::append)!");
    Component c;
    c.real = real;
    c.integer = integer;
    c.complex = complex;
    c.scale = 1 / unit;
    c.valuesPerPoint = values;
    c.index = component;
    c.label = label;
    components_.push_back(c);
}

void Output::append(const Array<double>& data, int component, double unit, const std::string& label) {
    appendComponent(data.size(), data.hasData(), data.data(), nullptr, nullptr, component, unit, label);
}

void Output::append(const Array<int>& data, int component, double unit, const std::string& label) {
    appendComponent(data.size(), data.hasData(), nullptr, data.data(), nullptr, component, unit, label);
}

void Output::append(const Array<complex8>& data, int component, double unit, const std::string& label) {
    appendComponent(data.size(), data.hasData(), nullptr, nullptr, data.data(), component, unit, label);
}

int Output::varyingCount() const {
    int n = 0;
    for (const auto& c : data_)
        if (c.size() > 1) ++n;
    return n;
}

// Returns to the uncropped plot without a section, keeping coordinates, extra points and
// components. It must run before a second crop or a change of output coordinates once a section
// has been defined.
void Output::setPlot() {
    if (!coordinatesSet_) fatalMessage("ERROR: Set coordinates first (Output::setPlot)!");
    sectionsDefined_ = invalidSection_ = sectionActive_ = false;
    for (bool& f : invalidCrop_)
        f = false;
    totalPoints_ = (long long)totals_[0] * totals_[1] * totals_[2];
    plotDim_ = varyingCount();
    base_ = -1;
    // For a single varying direction base_ is that direction; for two it is the constant one,
    // normal to the plane. Otherwise it stays -1.
    for (int d = 0; d < 3; ++d) {
        if (plotDim_ == 1 && data_[d].size() > 1) base_ = d;
        if (plotDim_ == 2 && data_[d].size() == 1) base_ = d;
    }
    for (int d = 0; d < 3; ++d) {
        sectionOffsets_[d] = 0;
        lower_[d] = 0;
        upper_[d] = int(data_[d].size()) - 1;
    }
    titleSuffix_.clear();
}

// Maps a plot axis to a grid direction. Slots below plotDim_ are the axes of the plot, the others
// are held fixed. A line along base_ has slots base_, base_ + 1, base_ + 2 modulo 3; a plane
// normal to base_ has base_ + 1, base_ + 2, base_. A plane normal to y (1) therefore has the axes
// z and x. Adding 3 keeps the sum from being negative when plotDim_ is 0 and base_ is -1.
int Output::slotDirection(int slot) const {
    if (plotDim_ == D_) return slot;
    return ((plotDim_ - 1) % 2 + base_ + slot + 3) % 3;
}

// Fractional 0-based position of x among the data coordinates, clamped to the first and last
// point. For coordinates 0, 2, 6 the value 3 gives 1.25. The coordinates are expected to ascend.
double Output::dataIndex(int d, double x) const {
    const std::vector<double>& c = data_[d];
    const int n = int(c.size());
    if (x <= c[0]) return 0;
    if (x >= c[n - 1]) return n - 1;
    for (int i = 0; i + 1 < n; ++i)
        if (c[i] <= x && x <= c[i + 1]) {
            const double diff = c[i + 1] - c[i];
            if (!(diff > 0)) return i;
            if (x - c[i] == diff) return i + 1;
            return i + (x - c[i]) / diff;
        }
    return 0;
}

// Finds x among the output coordinates and converts the position into one among the data points,
// which value() adds to the index of the fixed direction.
double Output::sectionIndex(int d, double x) const {
    const std::vector<double>& c = out_[d];
    const int n = int(c.size());
    if (x >= c[n - 1]) return double(data_[d].size()) - 1;
    double f = 0;
    if (x > c[0]) {
        for (int i = 0; i + 1 < n; ++i)
            if (c[i] <= x && x <= c[i + 1]) {
                const double diff = c[i + 1] - c[i];
                f = !(diff > 0) ? i : x - c[i] == diff ? i + 1 : i + (x - c[i]) / diff;
                break;
            }
    }
    const int m = multiple(d);
    const int t = int(f);
    // Between the output coordinates of one data point its value holds unchanged; between the last
    // one of a point and the first one of the next, the values are interpolated. With two per
    // point, position 2.6 lies inside point 1 and gives 1, while 1.25 lies between points 0 and 1
    // and gives 0.25. With one per point the test always holds and the result is f itself.
    if ((t + 1) % m == 0) return t / m + (f - t);
    return t / m;
}

bool Output::inRange(int d, double x) const {
    return out_[d].front() <= x && x <= out_[d].back();
}

// Limits a direction to the data points within [low, high]. A direction with one point is left
// alone.
void Output::crop(int d, double low, double high) {
    if (!coordinatesSet_) fatalMessage("ERROR: Set coordinates first (Output::crop)!");
    if (sectionsDefined_)
        fatalMessage("ERROR: Crop must be applied prior to defining any sections (Output::crop)!");
    if (d < 0 || d > 2) fatalMessage("ERROR: Invalid direction (Output::crop)!");
    if (low > high) fatalMessage("ERROR: Invalid range (Output::crop)!");
    if (data_[d].size() == 1) return;
    invalidCrop_[d] = false;
    // Rounding inwards keeps points outside the range out. With coordinates 0, 2, 6, 10 and the
    // range 1 to 7 the positions 0.5 and 2.25 become 1 and 2, so the points 2 and 6 remain.
    lower_[d] = int(std::ceil(dataIndex(d, low)));
    upper_[d] = int(std::floor(dataIndex(d, high)));
    // Fewer than two points make no axis. This does not stop the run: plot() warns and writes
    // nothing until a new crop of this direction or setPlot() clears the flag.
    if (upper_[d] <= lower_[d]) invalidCrop_[d] = true;
}

void Output::warn(const std::string& text) const {
    if (!silent_) out::line(text);
}

// Line along d, at position a in the direction after d and b in the one after that, cyclically:
// for d = y, a is a z and b an x coordinate. A position out of range only marks the section
// invalid, so plot() skips it with a warning.
void Output::section1d(int d, double a, double b) {
    if (!coordinatesSet_) fatalMessage("ERROR: Set coordinates first (Output::section1d)!");
    if (D_ < 2) fatalMessage("ERROR: 1D sections invalid for 1D data (Output::section1d)!");
    if (d < 0 || d > D_ - 1) fatalMessage("ERROR: Invalid direction for 1D section (Output::section1d)!");
    invalidSection_ = false;
    if (varyingCount() == 1 && data_[d].size() <= 1) {
        warn("WARNING: 1D sections orthogonal to plot direction invalid for 1D plots (Output::section1d)!");
        invalidSection_ = true;
    }
    // base_ and plotDim_ must be set before slotDirection() is asked, since it computes the fixed
    // directions from them.
    base_ = d;
    plotDim_ = 1;
    const int d1 = slotDirection(1), d2 = slotDirection(2);
    if (!(inRange(d1, a) && inRange(d2, b))) {
        warn("WARNING: Coordinates of 1D section out of range (Output::section1d)!");
        invalidSection_ = true;
    }
    sectionActive_ = true;
    // Offsets are stored by slot, not by direction. Slot 0 runs along the line and needs none.
    sectionOffsets_[0] = 0;
    sectionOffsets_[1] = sectionIndex(d1, a);
    sectionOffsets_[2] = sectionIndex(d2, b);
    if (D_ == 2)
        titleSuffix_ = formatString(", %s = %.1f", labels_[d1].c_str(), a);
    else
        titleSuffix_ = formatString(", %s = %.1f, %s = %.1f", labels_[d1].c_str(), a, labels_[d2].c_str(), b);
    sectionsDefined_ = true;
}

// Plane normal to d at position x. If the data are constant in one direction and the plane
// contains that direction, only a line is left and section1d() takes over.
void Output::section2d(int d, double x) {
    if (!coordinatesSet_) fatalMessage("ERROR: Set coordinates first (Output::section2d)!");
    if (D_ < 3) fatalMessage("ERROR: 2D sections valid only for 3D data (Output::section2d)!");
    if (d < 0 || d > 2) fatalMessage("ERROR: Invalid direction for 2D section (Output::section2d)!");
    invalidSection_ = false;
    const int varying = varyingCount();
    if (varying == 1) {
        warn("WARNING: 2D sections invalid for 1D plots (Output::section2d)!");
        invalidSection_ = true;
    } else if (varying == 2) {
        int f = 0;
        // Ends within the three directions, because exactly two of them vary here.
        while (data_[f].size() != 1)
            ++f;
        if (f != d) {
            warn("WARNING: 2D section reduces to 1D section (Output::section2d)!");
            // The directions sum to 3, so this is the remaining one. For f = 2 and d = 0 the line
            // runs along 1, and section1d() receives the z and then the x position, in the cyclic
            // order it expects.
            const int g = 3 - f - d;
            double fixed[3] = {0, 0, 0};
            fixed[f] = data_[f][0];
            fixed[d] = x;
            section1d(g, fixed[(g + 1) % 3], fixed[(g + 2) % 3]);
            return;
        }
    }
    base_ = d;
    plotDim_ = 2;
    if (!inRange(d, x)) {
        warn("WARNING: Coordinate of 2D section out of range (Output::section2d)!");
        invalidSection_ = true;
    }
    sectionActive_ = true;
    sectionOffsets_[0] = sectionOffsets_[1] = 0;
    // Slot 2 is the normal of the plane, so this is the only offset.
    sectionOffsets_[2] = sectionIndex(d, x);
    titleSuffix_ = formatString(", %s = %.1f", labels_[d].c_str(), x);
    sectionsDefined_ = true;
}

double Output::element(const Component& c, int i, int j, int k) const {
    // Indices count from the first real data point, so the points before it are added. The modulo
    // wraps an index past the stored points back to the first data point, as a periodic direction
    // without a point after the data needs. With 10 data points and 1 before, index 10 becomes 0;
    // with 1 more after them, it reaches that extra point.
    const int I = before_[0] + i % (totals_[0] - before_[0]);
    const int J = before_[1] + j % (totals_[1] - before_[1]);
    const int K = before_[2] + k % (totals_[2] - before_[2]);
    const long long point = I + (long long)totals_[0] * (J + (long long)totals_[1] * K);
    // The values of one point lie next to each other, then x runs fastest, then y, then z. The
    // products are formed in long long so that they do not overflow int.
    const long long at = point * c.valuesPerPoint + c.index;
    if (c.complex) return selector_(c.complex[at].real(), c.complex[at].imag());
    return c.real ? c.real[at] : double(c.integer[at]);
}

// Scaled value at a data index given by direction. Without a section the element is read directly;
// with one, the fixed directions are shifted by their offsets and the value is interpolated or
// taken from the nearest point.
double Output::value(const Component& c, const int index[3]) const {
    if (!sectionActive_) return element(c, index[0], index[1], index[2]) * c.scale;
    double pos[3];
    for (int d = 0; d < 3; ++d)
        pos[d] = index[d];
    for (int s = 0; s < 3; ++s)
        pos[slotDirection(s)] += sectionOffsets_[s];
    if (nearest_)
        return element(c, int(std::floor(pos[0] + 0.5)), int(std::floor(pos[1] + 0.5)),
                       int(std::floor(pos[2] + 0.5))) *
               c.scale;
    const int i = int(pos[0]), j = int(pos[1]), k = int(pos[2]);
    const double fa = pos[0] - i, fb = pos[1] - j, fc = pos[2] - k;
    double sum = 0;
    for (int dk = 0; dk < 2; ++dk)
        for (int dj = 0; dj < 2; ++dj)
            for (int di = 0; di < 2; ++di) {
                const double w = (di ? fa : 1 - fa) * (dj ? fb : 1 - fb) * (dk ? fc : 1 - fc);
                // Corners of weight 0 are skipped: at the last point the upper neighbour may not
                // exist, and element() would wrap around to another value. An offset of 2.25 in z
                // mixes layers 2 and 3 with weights 0.75 and 0.25.
                if (w != 0) sum += w * element(c, i + di, j + dj, k + dk);
            }
    return sum * c.scale;
}

// Number of output coordinates on an axis after cropping: bounds 1 to 2 with two coordinates per
// point give 4. The AVS header, the coordinate file and sample() have to agree on this number.
int Output::axisPoints(int slot) const {
    const int d = slotDirection(slot);
    return (upper_[d] - lower_[d] + 1) * multiple(d);
}

long long Output::outputPoints() const {
    long long n = 1;
    for (int s = 0; s < plotDim_; ++s)
        n *= axisPoints(s);
    return n;
}

// Calls f for each output point, with slot 0 running fastest. k is indexed by slot and counts
// output coordinates; index is indexed by grid direction and counts data points. With two
// coordinates per point, data index 3 is visited as k = 6 and 7, so its value is repeated at both
// edges of the box.
template <class F> void Output::sample(F&& f) const {
    int low[3], high[3], m[3], dir[3];
    for (int s = 0; s < 3; ++s) {
        dir[s] = slotDirection(s);
        if (s < plotDim_) {
            low[s] = lower_[dir[s]];
            high[s] = upper_[dir[s]];
            m[s] = multiple(dir[s]);
        } else {
            // Fixed directions are visited once at index 0; the position of the section enters
            // later, in value().
            low[s] = high[s] = 0;
            m[s] = 1;
        }
    }
    int k[3], index[3];
    for (int i2 = low[2]; i2 <= high[2]; ++i2)
        for (int u2 = 0; u2 < m[2]; ++u2)
            for (int i1 = low[1]; i1 <= high[1]; ++i1)
                for (int u1 = 0; u1 < m[1]; ++u1)
                    for (int i0 = low[0]; i0 <= high[0]; ++i0)
                        for (int u0 = 0; u0 < m[0]; ++u0) {
                            k[0] = i0 * m[0] + u0;
                            k[1] = i1 * m[1] + u1;
                            k[2] = i2 * m[2] + u2;
                            index[dir[0]] = i0;
                            index[dir[1]] = i1;
                            index[dir[2]] = i2;
                            f(k, index);
                        }
}

std::string Output::formatName(int code) {
    switch (code) {
    case 0:
        return "Origin";
    case 1:
        return "AvsAscii";
    case 2:
        return "AvsBinary";
    default:
        return "";
    }
}

// Escapes quotes and backslashes for the strings of the network file, so .\a.fld is written as
// ".\\a.fld".
std::string Output::quoted(const std::string& text) {
    std::string q = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\') q.push_back('\\');
        q.push_back(ch);
    }
    return q + "\"";
}

// A plot that cannot be made is skipped with a warning, so one invalid section does not end the
// run. Formats are 0 for Origin, 1 for AVS text and 2 for AVS binary. A format that does not suit
// the dimension is replaced: 1D always goes to Origin, 3D never does.
void Output::plot(int format1D, int format2D, int format3D) {
    if (!coordinatesSet_) fatalMessage("ERROR: Set coordinates first (Output::plot)!");
    bool crop = false;
    for (bool f : invalidCrop_)
        crop = crop || f;
    if (invalidSection_) return warn("WARNING: Invalid section, nothing to plot (Output::plot)!");
    if (crop) return warn("WARNING: Invalid crop, nothing to plot (Output::plot)!");
    if (plotDim_ < 1) return warn("WARNING: plotDim_ < 1, nothing to plot (Output::plot)!");
    if (components_.empty()) return warn("WARNING: No data, nothing to plot (Output::plot)!");
    if (plotDim_ == 1) {
        if (format1D != 0)
            warn("WARNING: Selected output format (" + formatName(format1D) +
                 ") not available in 1D. Switching to "
                 "Origin (Output::plot)!");
        plotOrigin();
    } else if (plotDim_ == 2) {
        if (format2D == 0)
            plotOrigin();
        else if (format2D == 1 || format2D == 2)
            plotAvs(format2D == 2);
        else {
            warn("WARNING: Selected output format (" + formatName(format2D) +
                 ") not available in 2D. Switching to "
                 "AvsBinary (Output::plot)!");
            plotAvs(true);
        }
    } else {
        if (format3D == 1 || format3D == 2)
            plotAvs(format3D == 2);
        else {
            warn("WARNING: Selected output format (" + formatName(format3D) +
                 ") not available in 3D. Switching to "
                 "AvsBinary (Output::plot)!");
            plotAvs(true);
        }
    }
}

// Directory and name are simply joined, so directory_ must bring its own separator. Each file is
// closed before the next is created, which makes a write error stop the run at the file concerned.
void Output::plotAvs(bool binary) {
    const std::string base = directory_ + fileName_;
    PlotFile header(base + ".fld", false);
    writeAvsHeader(header.get(), binary);
    header.close();
    PlotFile coordinates(base + ".coord", false);
    writeCoordinates(coordinates.get());
    coordinates.close();
    PlotFile data(base + ".dat", binary);
    writeData(data.get(), true, binary);
    data.close();
    PlotFile network(base + ".v", false);
    writeNetwork(network.get(), fileName_ + ".fld");
    network.close();
}

void Output::writeAvsHeader(std::FILE* f, bool binary) const {
    const long long N = outputPoints();
    std::fprintf(f, "# AVS/Express field file\n#\nndim = %d\n", plotDim_);
    for (int i = 1; i <= plotDim_; ++i)
        std::fprintf(f, "dim%d = %d\n", i, axisPoints(i - 1));
    std::fprintf(f, "nspace = %d\nveclen = %d\ndata = double\nfield = rectilinear\n", plotDim_,
                 int(components_.size()));
    for (std::size_t j = 0; j < components_.size(); ++j) {
        if (components_[j].label.empty())
            std::fprintf(f, "label = %s_%d\n", fileName_.c_str(), int(j + 1));
        else
            std::fprintf(f, "label = %s\n", components_[j].label.c_str());
    }
    std::fprintf(f, "\n");
    // The components follow each other as blocks in one file. skip leads to the start of a block,
    // in lines for text and in bytes for binary: with N = 100 the second component has skip=100 or
    // skip=800. The files are named without a folder, relative to the header.
    for (std::size_t j = 0; j < components_.size(); ++j)
        std::fprintf(f, "variable %d file=%s.dat filetype=%s skip=%lld offset=0 stride=1\n", int(j + 1),
                     fileName_.c_str(), binary ? "binary" : "ascii", (long long)j * N * (binary ? 8 : 1));
    // The axes also share one file with one number per line. Axes of 5, 4 and 3 points get skip 0,
    // 5 and 9, which relies on writeCoordinates() using the same slot order.
    long long before = 0;
    for (int i = 1; i <= plotDim_; ++i) {
        std::fprintf(f, "coord %d file=%s.coord filetype=ascii skip=%lld offset=0 stride=1\n", i,
                     fileName_.c_str(), before);
        before += axisPoints(i - 1);
    }
}

void Output::writeCoordinates(std::FILE* f) const {
    for (int s = 0; s < plotDim_; ++s) {
        const int d = slotDirection(s), m = multiple(d);
        // The crop bounds count data points, so they are multiplied to give output coordinates.
        // The upper bound is inclusive, hence the + 1 before multiplying.
        for (int k = lower_[d] * m; k < (upper_[d] + 1) * m; ++k)
            std::fprintf(f, "%.12g\n", out_[d][k] * inverseUnits_[d]);
    }
}

// AVS files take one block per component, without coordinates. Origin files take one line per
// output point with the coordinates and then the components in tab-separated columns. Failed
// writes are not tested here; PlotFile::close() finds them in the error flag of the stream.
void Output::writeData(std::FILE* f, bool avsMode, bool binary) const {
    if (avsMode) {
        std::vector<double> buffer;
        buffer.reserve(std::size_t(outputPoints()));
        for (const Component& c : components_) {
            buffer.clear();
            sample([&](const int*, const int* index) { buffer.push_back(value(c, index)); });
            if (binary)
                std::fwrite(buffer.data(), sizeof(double), buffer.size(), f);
            else
                for (double v : buffer)
                    std::fprintf(f, "%.14g\n", v);
        }
        return;
    }
    sample([&](const int* k, const int* index) {
        for (int s = 0; s < plotDim_; ++s) {
            const int d = slotDirection(s);
            std::fprintf(f, s == 0 ? "%.14g" : "\t%.14g", out_[d][k[s]] * inverseUnits_[d]);
        }
        for (const Component& c : components_)
            std::fprintf(f, "\t%.14g", value(c, index));
        std::fprintf(f, "\n");
    });
}

// Writes the AVS network as a chain: read the field, select a component, display it, add axes and
// title, and hand the objects to the viewer. The modules refer to each other by name, so a name
// passed to module() must match the later "<-.name" links.
void Output::writeNetwork(std::FILE* f, const std::string& header) const {
    if (plotDim_ == 2 && style2D_ != 0 && style2D_ != 1) return;
    auto module = [&](const char* type, const char* name, const std::string& input) {
        std::fprintf(f, "   MODS.%s %s {\n      in_field => %s;\n   };\n", type, name, input.c_str());
    };
    std::fprintf(f, "APPS.SingleWindowApp SingleWindowApp<NEdisplayMode=\"maximized\"> {\n");
    std::fprintf(f,
                 "   MODS.Read_Field readfield {\n      read_field_ui {\n         filename = %s;\n"
                 "         portable = 0;\n      };\n   };\n",
                 quoted(".\\" + header).c_str());
    module("extract_component", "select", "<-.readfield.field");
    bool hasOutput = true;
    std::string axisType = "Axis3D", axisInput = "<-.select.out_fld";
    std::string X = quoted(labels_[slotDirection(0)]), Y = quoted(labels_[slotDirection(1)]);
    // In a surface plot the third axis is the height, so it carries the value label instead of a
    // grid direction.
    std::string Z = plotDim_ == 2 ? quoted(labels_[D_]) : quoted(labels_[slotDirection(2)]);
    if (plotDim_ == 2) {
        if (style2D_ == 0) {
            module("surf_plot", "output", "<-.select.out_fld");
            // The axes follow the surface rather than the flat field, so that they span its
            // height.
            axisInput = "<-.output.out_fld";
        } else {
            module("solid_contour", "output", "<-.select.out_fld");
            axisType = "Axis2D";
            Z.clear();
        }
    } else {
        static const char* types[4] = {"crop", "isosurface", "isovolume", "orthoslice"};
        if (style3D_ >= 0 && style3D_ <= 3)
            module(types[style3D_], "output", "<-.select.out_fld");
        else if (style3D_ == 4) {
            module("orthoslice", "orthoslice", "<-.select.out_fld");
            module("surf_plot", "output", "<-.orthoslice.out_fld");
        } else
            hasOutput = false;
    }
    std::fprintf(f,
                 "   GEOMS.%s axis {\n      in_field => %s;\n      x_axis_param {\n         axis_name = %s;\n"
                 "      };\n      y_axis_param {\n         axis_name = %s;\n      };\n",
                 axisType.c_str(), axisInput.c_str(), X.c_str(), Y.c_str());
    if (!Z.empty()) std::fprintf(f, "      z_axis_param {\n         axis_name = %s;\n      };\n", Z.c_str());
    std::fprintf(f, "   };\n");
    std::fprintf(f,
                 "   GEOMS.TextTitle title {\n      TextUI {\n         String {\n            text = %s;\n"
                 "         };\n      };\n   };\n",
                 quoted(title_ + titleSuffix_).c_str());
    std::vector<std::string> children;
    if (hasOutput) children.push_back("output.out_obj");
    children.push_back("axis.out_obj");
    children.push_back("title.DefaultObject");
    std::fprintf(f,
                 "   GDM.Uviewer3D viewer {\n      Scene {\n         Top {\n            child_objs => {\n");
    // Commas separate the objects, so the last one gets none.
    for (std::size_t i = 0; i < children.size(); ++i)
        std::fprintf(f, "               <-.<-.<-.%s%s\n", children[i].c_str(),
                     i + 1 < children.size() ? "," : "");
    std::fprintf(f, "            };\n         };\n      };\n   };\n};\n");
}

void Output::plotOrigin() {
    if (plotDim_ > 2) fatalMessage("ERROR: Origin only valid for 1d and 2d plots (Output::plotOrigin)!");
    const std::string base = directory_ + fileName_;
    // The script names the column file relative to its own folder; both lie in the same one.
    const std::string reference = relativePath(directory_, directory_) + fileName_ + ".dat";
    PlotFile script(base + ".plt", false);
    if (plotDim_ == 1)
        writeOriginPlot2d(script.get(), reference);
    else
        writeOriginPlot3d(script.get(), reference);
    script.close();
    PlotFile columns(base + ".dat", false);
    writeData(columns.get(), false, false);
    columns.close();
}

// The script is read by line position: column file, title, axis label, value label, two scale
// words, legend word. An empty title still writes its line and keeps the order intact.
void Output::writeOriginPlot2d(std::FILE* f, const std::string& data) const {
    const int d0 = slotDirection(0);
    std::fprintf(f, "plot2d\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n", data.c_str(), (title_ + titleSuffix_).c_str(),
                 labels_[d0].c_str(), labels_[D_].c_str(), linear_[d0] ? "noxlog" : "xlog",
                 linear_[D_] ? "noylog" : "ylog", legend_ ? "legend" : "nolegend");
    if (legend_) {
        std::fprintf(f, "%d\n", int(components_.size()));
        for (const Component& c : components_)
            std::fprintf(f, "%s\n", c.label.c_str());
    }
}

void Output::writeOriginPlot3d(std::FILE* f, const std::string& data) const {
    const int d0 = slotDirection(0), d1 = slotDirection(1);
    std::fprintf(f, "plot3d\n%s\n%s\n%s\n%s\n%s\n", data.c_str(), (title_ + titleSuffix_).c_str(),
                 labels_[d0].c_str(), labels_[d1].c_str(), labels_[D_].c_str());
    // Other styles write neither word, so this line is optional in the script.
    if (style2D_ == 1) std::fprintf(f, "contour\n");
    if (style2D_ == 0) std::fprintf(f, "cmap\n");
    std::fprintf(f, "%d\n%s\n%s\n%s\n%s\n", levels_, linear_[d0] ? "noxlog" : "xlog",
                 linear_[d1] ? "noylog" : "ylog", linear_[D_] ? "nozlog" : "zlog",
                 legend_ ? "legend" : "nolegend");
    if (legend_) {
        // The legend leaves out the first component: with three components it announces 2 labels
        // and lists those of the second and third. plot() refuses an empty list, so the count does
        // not become negative.
        std::fprintf(f, "%d\n", int(components_.size()) - 1);
        for (std::size_t j = 1; j < components_.size(); ++j)
            std::fprintf(f, "%s\n", components_[j].label.c_str());
    }
}

} // namespace semquill
