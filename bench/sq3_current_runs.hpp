// What the whole runs of the current benchmarks read back: the
// current-Poisson iterations of every bias step from the printed log, and a
// value of the last line of a column file.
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

// Column `column` (from 0) of the last line of a file with a header line; 0
// when there is none.
inline double last_value(const std::string& file, std::size_t column) {
    std::ifstream f(file);
    std::string line, last;
    std::getline(f, line);
    while (std::getline(f, line))
        if (!line.empty()) last = line;
    std::istringstream s(last);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v.size() > column ? v[column] : 0.0;
}

} // namespace bench_support
