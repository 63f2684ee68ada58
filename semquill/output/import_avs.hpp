// Reader of a rectilinear AVS/Express field of one double variable in up to three dimensions: the header
// ".fld" names one coordinate file per dimension and one data file, each text or binary, by position on its
// "coord" and "variable" line. The files are looked up in the header's folder. Every fault of the files
// stops the run naming the file: a constructed object holds the complete field, no element undefined.
#pragma once

#include <string>
#include <vector>

#include "numerics/array.hpp"

namespace semquill {

class ImportAvs {
  public:
    struct AvsDataFile {
        std::string fileName;
        std::string fileType;
        int skip = 0;
        int offset = 0;
        int stride = 1;

        void load(const std::string& folder, Array<double>& target, int count) const;
        void loadAscii(const std::string& folder, Array<double>& target, int count) const;
        void loadBinary(const std::string& folder, Array<double>& target, int count) const;
    };

    ImportAvs(const std::string& folder, const std::string& fileName);
    ~ImportAvs() noexcept(false);
    ImportAvs(const ImportAvs&) = delete;
    ImportAvs& operator=(const ImportAvs&) = delete;

    void open(const std::string& folder, const std::string& fileName);
    // The value at 0-based indices (i, j, k); 0 outside the field.
    double valueAt(int i, int j, int k) const;
    // Position of v among the coordinates of direction (0 x, 1 y, 2 z) as a fractional 0-based index,
    // clamped to the field.
    double fractionalIndex(int direction, double v) const;
    // Trilinear interpolation at (x, y, z) nm; outside the field the nearest border value.
    double interpolate(double x, double y, double z) const;

    Array<double> coordinates[3];
    Array<double> data;
    int total = 0;
    int ndim = 0, nspace = 0, veclen = 0;
    std::vector<int> dims;
    std::string dataType;
    std::string fieldType;
    std::vector<AvsDataFile> variableFiles;
    std::vector<AvsDataFile> coordinateFiles;
};

} // namespace semquill
