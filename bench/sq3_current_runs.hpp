// What the whole runs of the current benchmarks read back: the
// current-Poisson iterations of every bias step from the printed log, and the
// values of a column file.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench_support {

// The iteration count of the last block-iterative change line before each
// "conservation of current" line, step by step.
inline std::vector<int> iterations_per_step(const std::string& out) {
    std::vector<int> steps;
    std::istringstream s(out);
    int last = 0;
    for (std::string l; std::getline(s, l);) {
        if (l.rfind(" No. of 'current-poisson-iterations'     = ", 0) == 0) last = std::stoi(l.substr(43, 7));
        if (l.rfind("        conservation of current ", 0) == 0) {
            steps.push_back(last);
            last = 0;
        }
    }
    return steps;
}

// Column `column` (from 0) of every line after the header line of a file;
// lines too short for it are passed over.
inline std::vector<double> column_values(const std::string& file, std::size_t column) {
    std::ifstream f(file);
    std::string line;
    std::getline(f, line);
    std::vector<double> values;
    while (std::getline(f, line)) {
        std::istringstream s(line);
        std::vector<double> v;
        for (double x; s >> x;)
            v.push_back(x);
        if (v.size() > column) values.push_back(v[column]);
    }
    return values;
}

// Column `column` of the last line of a file with a header line; 0 when
// there is none.
inline double last_value(const std::string& file, std::size_t column) {
    const std::vector<double> v = column_values(file, column);
    return v.empty() ? 0.0 : v.back();
}

} // namespace bench_support
