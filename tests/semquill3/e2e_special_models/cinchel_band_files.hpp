// Reading the band-structure files of the integrated tight-binding program
// in end-to-end tests: their columns are separated by tabs.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace cinchel_e2e {

// The tab-separated values of a record.
inline std::vector<double> fields(const std::string& line) {
    std::vector<double> v;
    std::size_t at = 0;
    while (at <= line.size()) {
        const std::size_t tab = std::min(line.find('\t', at), line.size());
        v.push_back(std::stod(line.substr(at, tab - at)));
        at = tab + 1;
    }
    return v;
}

} // namespace cinchel_e2e
