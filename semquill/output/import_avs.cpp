/*
 * Reads a rectilinear field from an AVS header and the text or binary files it names, and
 * interpolates in it. The constructor hands over to open(), which collects the header's keys in
 * whatever order they come, then checks them, then allocates the arrays, and only then lets the
 * AvsDataFile entries fill them. The loaders write through a raw pointer, so the checks of the
 * dimensions and their product must stay ahead of the loading. Lookups take 0-based indices
 * although the arrays are allocated from 1, and interpolate() builds on fractionalIndex() and
 * valueAt().
 */
#include "output/import_avs.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"

namespace semquill {

namespace {

// Splits at '=' as well as at blanks, so "dim1 = 5" and "dim1=5" both give {dim1, 5}. The carriage
// return is a separator too, which keeps it out of the last value when the lines end in CR LF.
// Runs of separators give no empty tokens.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> t;
    std::string current;
    for (char c : line) {
        if (c == '=' || c == ' ' || c == '\t' || c == '\r') {
            if (!current.empty()) t.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) t.push_back(current);
    return t;
}

// Text without leading digits gives 0, which the checks in open() refuse for ndim, veclen and the
// dimensions, whereas 0 is a valid skip or offset.
int integer(const std::string& s) {
    return int(std::strtol(s.c_str(), nullptr, 10));
}

// The entry number of a "variable", "coord" or "dim" key: a whole number of at least 1.
int entryNumber(const std::string& text, const std::string& file, const std::string& key) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    // The number has to reach the end of the text, so "2x" is refused. The upper limit also bounds
    // the resize() that open() makes with the result.
    if (text.empty() || *end != '\0' || errno != 0 || n < 1 || n > 1000)
        fatalMessage("ERROR: Invalid entry number '" + text + "' of '" + key + "' in '" + file +
                     "' (ImportAvs::open)!");
    return int(n);
}

std::string fullName(const std::string& folder, const std::string& file) {
    return nativeFileName(QualifiedName(folder, file).str());
}

} // namespace

ImportAvs::ImportAvs(const std::string& folder, const std::string& fileName) {
    open(folder, fileName);
}

// noexcept(false) lets an exception raised while the arrays are released leave the destructor; by
// default it would terminate the program.
ImportAvs::~ImportAvs() noexcept(false) {
    for (auto& c : coordinates)
        c.undefine();
    data.undefine();
}

void ImportAvs::open(const std::string& folder, const std::string& fileName) {
    const std::string path = QualifiedName(folder, fileName).str();
    std::ifstream header(nativeFileName(path));
    if (!header) fatalMessage("ERROR: Could not open '" + path + "' (ImportAvs::open)!");
    std::string line;
    while (std::getline(header, line)) {
        const std::vector<std::string> t = tokens(line);
        // The empty test has to come first, because a blank line has no t[0]. Tokens are never
        // empty, so t[0][0] exists.
        if (t.empty() || t[0][0] == '#') continue;
        const std::string& key = t[0];
        const std::string value = t.size() > 1 ? t[1] : std::string();
        if (key == "ndim") {
            ndim = integer(value);
        } else if (key.compare(0, 3, "dim") == 0) {
            // The rest of the key is the entry number: "dim2 = 40" sets dims[1]. The lines may
            // come in any order; a gap stays 0 and fails the range check below if it lies within
            // ndim.
            const int n = entryNumber(key.substr(3), path, key);
            if (int(dims.size()) < n) dims.resize(n, 0);
            dims[n - 1] = integer(value);
        } else if (key == "nspace") {
            nspace = integer(value);
        } else if (key == "veclen") {
            veclen = integer(value);
        } else if (key == "data") {
            dataType = value;
        } else if (key == "field") {
            fieldType = value;
        } else if (key == "variable" || key == "coord") {
            // A line such as "coord 2 file=a.coord filetype=ascii skip=5 offset=0 stride=1" splits
            // into twelve tokens, with the values at positions 1, 3, 5, 7, 9 and 11. Only the
            // positions count; the words between them are not compared.
            if (t.size() < 12)
                fatalMessage("ERROR: Line '" + line + "' of '" + path +
                             "' needs twelve entries (ImportAvs::open)!");
            std::vector<AvsDataFile>& list = key == "variable" ? variableFiles : coordinateFiles;
            const int n = entryNumber(t[1], path, key);
            // The list grows to the highest number seen, and a repeated number overwrites the
            // earlier entry.
            if (int(list.size()) < n) list.resize(n);
            AvsDataFile& entry = list[n - 1];
            entry.fileName = t[3];
            entry.fileType = t[5];
            entry.skip = integer(t[7]);
            entry.offset = integer(t[9]);
            entry.stride = integer(t[11]);
        }
    }
    if (ndim < 1 || ndim > 3) fatalMessage("ERROR: ndim < 1 and ndim > 3 not supported (ImportAvs::open)!");
    if (ndim != nspace) fatalMessage("ERROR: ndim != nspace not supported (ImportAvs::open)!");
    if (int(coordinateFiles.size()) != ndim)
        fatalMessage("ERROR: ndim does not match number of coordinate files (ImportAvs::open)!");
    if (veclen != 1) fatalMessage("ERROR: veclen != 1 not supported (ImportAvs::open)!");
    if (variableFiles.size() != 1)
        fatalMessage("ERROR: veclen does not match number of variable files (ImportAvs::open)!");
    if (dataType != "double")
        fatalMessage("ERROR: Data types other than 'double' not supported (ImportAvs::open)!");
    if (fieldType != "rectilinear")
        fatalMessage("ERROR: Field types other than 'rectilinear' not supported (ImportAvs::open)!");
    // Missing dim lines become 0, so the loop stays inside the vector and the range check reports
    // them.
    if (int(dims.size()) < ndim) dims.resize(ndim, 0);
    for (int i = 0; i < ndim; ++i)
        if (dims[i] < 1 || dims[i] > 1048576)
            fatalMessage(
                "ERROR: Dimensions smaller than 1 and larger than 2^20 not supported (ImportAvs::open)!");
    // Three factors of at most 2^20 give at most 2^60, which fits in long long, so the product
    // cannot overflow before it is compared with the int limit.
    long long product = 1;
    for (int i = 0; i < ndim; ++i)
        product *= dims[i];
    if (product > 2147483647LL)
        fatalMessage("ERROR: Field of '" + path + "' has more than 2^31 - 1 values (ImportAvs::open)!");
    total = int(product);
    // Directions without a dim entry get length 1: a field of 5 by 4 is stored as 5 x 4 x 1, and
    // the lookups need no case for fewer dimensions.
    dims.resize(3, 1);
    for (int i = 0; i < 3; ++i) {
        coordinates[i].undefine();
        coordinates[i].allocate(1, dims[i]);
        for (int k = 1; k <= dims[i]; ++k)
            coordinates[i](k) = 0;
    }
    data.undefine();
    data.allocate(1, dims[0], 1, dims[1], 1, dims[2]);
    for (int k = 0; k < data.size(); ++k)
        data[k] = 0;
    const std::string headerFolder = QualifiedName(path).getPath().str();
    for (int i = 0; i < ndim; ++i)
        coordinateFiles[i].load(headerFolder, coordinates[i], dims[i]);
    variableFiles[0].load(headerFolder, data, total);
}

void ImportAvs::AvsDataFile::load(const std::string& folder, Array<double>& target, int count) const {
    if (fileType == "ascii")
        loadAscii(folder, target, count);
    else if (fileType == "binary")
        loadBinary(folder, target, count);
    else
        fatalMessage("ERROR: Unknown file type '" + fileType + "' (ImportAvs::AvsDataFile::load)!");
}

void ImportAvs::AvsDataFile::loadAscii(const std::string& folder, Array<double>& target, int count) const {
    const std::string name = fullName(folder, fileName);
    std::ifstream in(name);
    if (!in) fatalMessage("ERROR: Could not open '" + name + "' (ImportAvs::AvsDataFile::loadAscii)!");
    std::string line;
    // In a text file skip counts lines and offset counts tokens. With offset=1 and stride=3 the
    // values are tokens 1, 4 and 7, counted from 0 after the skipped lines. A file that ends while
    // skipping is reported by the first read of a value.
    for (int i = 0; i < skip && std::getline(in, line); ++i) {
    }
    std::string token;
    for (int i = 0; i < offset && in >> token; ++i) {
    }
    double* out = target.data();
    for (int n = 0; n < count; ++n) {
        if (!(in >> token))
            fatalMessage("ERROR: '" + name + "' holds fewer than " + std::to_string(count) +
                         " values (ImportAvs::AvsDataFile::loadAscii)!");
        char* end = nullptr;
        const double v = std::strtod(token.c_str(), &end);
        // The whole token must be a number, so "1.5x" stops the run instead of passing as 1.5.
        if (end == token.c_str() || *end != '\0')
            fatalMessage("ERROR: '" + token + "' in '" + name +
                         "' is not a number (ImportAvs::AvsDataFile::loadAscii)!");
        out[n] = v;
        // Running out of tokens here is no error in itself: after the last value nothing more is
        // needed, and before it the next read reports the shortage.
        for (int s = 1; s < stride && in >> token; ++s) {
        }
    }
}

void ImportAvs::AvsDataFile::loadBinary(const std::string& folder, Array<double>& target, int count) const {
    const std::string name = fullName(folder, fileName);
    std::ifstream in(name, std::ios::binary);
    // The same text as the text reader's, which scripts look for.
    if (!in) fatalMessage("ERROR: Could not open '" + name + "' (ImportAvs::AvsDataFile::loadAscii)!");
    // In a binary file skip counts bytes. The values are taken over as 8-byte doubles in the byte
    // order of the machine.
    in.seekg(skip, std::ios::beg);
    double* out = target.data();
    for (int n = 0; n < count; ++n) {
        double v = 0;
        if (!in.read(reinterpret_cast<char*>(&v), sizeof v))
            fatalMessage("ERROR: '" + name + "' holds fewer than " + std::to_string(count) +
                         " values (ImportAvs::AvsDataFile::loadBinary)!");
        out[n] = v;
        // The read has already moved on by one value, so only stride - 1 values are jumped:
        // stride=3 moves 16 bytes.
        if (stride > 1 && in.good()) in.seekg(std::streamoff(stride - 1) * 8, std::ios::cur);
    }
}

double ImportAvs::valueAt(int i, int j, int k) const {
    if (i < 0 || j < 0 || k < 0 || i >= coordinates[0].size() || j >= coordinates[1].size() ||
        k >= coordinates[2].size())
        return 0;
    return data(i + 1, j + 1, k + 1);
}

double ImportAvs::fractionalIndex(int direction, double v) const {
    const Array<double>& c = coordinates[direction];
    const int n = c.size();
    // A direction with a single coordinate gives 0 whatever v is, so interpolate() does not depend
    // on z in a field of length 1 there.
    if (n <= 1 || v <= c(1)) return 0;
    if (v >= c(n)) return n - 1;
    for (int i = 0; i + 1 < n; ++i) {
        const double lo = c(i + 1), hi = c(i + 2);
        // The scan expects ascending coordinates and takes the first interval that holds v. With
        // coordinates 0, 2, 6 and v = 3 that is the second one, and the result is 1 + (3 - 2) / 4
        // = 1.25.
        if (lo <= v && v <= hi) {
            const double width = hi - lo;
            // Equal neighbours would otherwise lead to a division by zero.
            if (width <= 0) return i;
            if (v - lo == width) return i + 1;
            return i + (v - lo) / width;
        }
    }
    // Reached when v is NaN, for which the comparisons above all fail.
    return 0;
}

double ImportAvs::interpolate(double x, double y, double z) const {
    const double f[3] = {fractionalIndex(0, x), fractionalIndex(1, y), fractionalIndex(2, z)};
    int base[3];
    double s[3];
    // Splits each position into the lower corner and the share of the upper one: 1.25 gives base 1
    // and s 0.25, so the two corners weigh 0.75 and 0.25 in that direction.
    for (int d = 0; d < 3; ++d) {
        base[d] = int(std::floor(f[d]));
        s[d] = f[d] - base[d];
    }
    double sum = 0;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c) {
                // An upper corner is read only when its weight is not 0: at the last coordinate it lies
                // outside the field.
                if ((a && s[0] <= 0) || (b && s[1] <= 0) || (c && s[2] <= 0)) continue;
                const double w = (a ? s[0] : 1 - s[0]) * (b ? s[1] : 1 - s[1]) * (c ? s[2] : 1 - s[2]);
                sum += w * valueAt(base[0] + a, base[1] + b, base[2] + c);
            }
    return sum;
}

} // namespace semquill
