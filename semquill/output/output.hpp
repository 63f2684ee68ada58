// The writer of one data set on a rectilinear grid (one to three directions, one or more components) or of
// curves over one coordinate. A writer gives the coordinates, units, title and labels, appends components
// (arrays it keeps owning: they must outlive the plot), optionally crops the data or cuts a line or plane out
// of it, and plots with a format code per plot dimension: 0 Origin (".plt" script and ".dat" columns),
// 1 AvsAscii and 2 AvsBinary (".fld" header, ".coord", ".dat" and ".v" network script).
//
// Directions are 0 x, 1 y, 2 z. D is the number of coordinate lists given, P the number of plotted
// directions. Slots 0..P-1 are plotted; slot s belongs to direction s when P = D, else to direction
// ((P - 1) mod 2 + base + s) mod 3, base being the varying direction of a curve or the normal of a plane.
// An appended array holds its values per point consecutively; point (I, J, K), extra points included, is
// number I + Nx (J + Ny K). Data index (i, j, k) counts over the data coordinates only and wraps into the
// array.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "numerics/array.hpp"

namespace semquill {

class Output {
  public:
    Output(std::string directory, std::string fileName);
    virtual ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void setCoordinates(const std::vector<double>& x);
    void setCoordinates(const std::vector<double>& x, const std::vector<double>& y);
    void setCoordinates(const std::vector<double>& x, const std::vector<double>& y,
                        const std::vector<double>& z);
    void allocate(int nx, int ny, int nz);
    void setOutputCoordinates(const std::vector<double>& x);
    void setOutputCoordinates(const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<double>& z);
    void setExtraPoints(int xBefore, int xAfter, int yBefore, int yAfter, int zBefore, int zAfter);
    void setUnits(double x, double y, double z);
    void setTitle(const std::string& text) { title_ = text; }
    void setLabels(const std::string& x, const std::string& y, const std::string& z, const std::string& data);
    void setLegend(bool on) { legend_ = on; }
    void setLevels(int levels);
    void setStyle2D(int style) { style2D_ = style; }
    void setStyle3D(int style) { style3D_ = style; }
    void setLinear(int x, int y, int z, int data);
    void setFileName(const std::string& directory, const std::string& fileName);
    void setFile(const std::string& directory, const std::string& fileName) {
        setFileName(directory, fileName);
    }
    void setSilent(bool silent) { silent_ = silent; }
    void setNearest(bool nearest) { nearest_ = nearest; }

    void append(const Array<double>& data, int component, double unit, const std::string& label);
    void append(const Array<int>& data, int component, double unit, const std::string& label);
    // A complex component: the number written is the complex-value selector of (real part, imaginary part),
    // by default the real part.
    void append(const Array<complex8>& data, int component, double unit, const std::string& label);
    void setComplexSelector(double (*selector)(double re, double im)) { selector_ = selector; }

    void setPlot();
    void crop(int direction, double low, double high);
    void section1d(int direction, double a, double b);
    void section2d(int direction, double position);

    void plot(int format1D, int format2D, int format3D);
    void plot(int format) { plot(format, format, format); }

    static std::string formatName(int code);
    static std::string quoted(const std::string& text);

  private:
    struct Component {
        const double* real = nullptr;
        const int* integer = nullptr;
        const complex8* complex = nullptr;
        double scale = 1;
        int valuesPerPoint = 1;
        int index = 0;
        std::string label;
    };

    void setData(int n, const std::vector<double>* lists[3]);
    void appendComponent(int size, bool hasData, const double* real, const int* integer,
                         const complex8* complex, int component, double unit, const std::string& label);
    void warn(const std::string& text) const;
    int slotDirection(int slot) const;
    int multiple(int d) const { return int(out_[d].size() / data_[d].size()); }
    int varyingCount() const;
    double dataIndex(int d, double x) const;
    double sectionIndex(int d, double x) const;
    bool inRange(int d, double x) const;
    double element(const Component& c, int i, int j, int k) const;
    double value(const Component& c, const int index[3]) const;
    long long outputPoints() const;
    int axisPoints(int slot) const;
    // Calls f(outputIndex per slot, data index per direction) in the sampling order, slot 0 fastest.
    template <class F> void sample(F&& f) const;

    void plotAvs(bool binary);
    void plotOrigin();
    void writeAvsHeader(std::FILE* file, bool binary) const;
    void writeCoordinates(std::FILE* file) const;
    void writeData(std::FILE* file, bool avsMode, bool binary) const;
    void writeNetwork(std::FILE* file, const std::string& header) const;
    void writeOriginPlot2d(std::FILE* file, const std::string& data) const;
    void writeOriginPlot3d(std::FILE* file, const std::string& data) const;

    bool coordinatesSet_ = false;
    bool extraPointsSet_ = false;
    bool sectionsDefined_ = false;
    bool invalidSection_ = false;
    bool invalidCrop_[3] = {false, false, false};
    bool sectionActive_ = false;
    bool silent_ = true;
    bool nearest_ = false;
    std::string directory_;
    std::string fileName_;
    int style2D_ = 0;
    int style3D_ = 1;
    std::string title_;
    std::string titleSuffix_;
    std::string labels_[4];
    int linear_[4] = {1, 1, 1, 1};
    bool legend_ = false;
    int levels_ = 10;
    int D_ = 0;
    int plotDim_ = 0;
    long long totalPoints_ = 0;
    double inverseUnits_[3] = {1, 1, 1};
    std::vector<double> data_[3];
    std::vector<double> out_[3];
    int base_ = -1;
    double sectionOffsets_[3] = {0, 0, 0};
    int totals_[3] = {0, 0, 0};
    int before_[3] = {0, 0, 0};
    int lower_[3] = {0, 0, 0};
    int upper_[3] = {0, 0, 0};
    std::vector<Component> components_;
    double (*selector_)(double, double) = [](double re, double) { return re; };
};

} // namespace semquill
