#include "bio/read_ion_info.hpp"

#include "bio/electrolyte_data.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/interfaces/reader_trouble.hpp"

#include <algorithm>

namespace sq3::mod_readelectrolyteinfo {

namespace {

constexpr const char* routine = "ReadElectrolyteInfo";
constexpr const char* keyword = "$electrolyte";

} // namespace

void readelectrolyteinfo(const domain_boundaries_type& domain_borders) {
    namespace ec = mod_electrolytecontent;
    auto& table = mod_params_electrolyte::params_electrolyte;
    table.clear();
    ec::electrolytepresentl = false;
    {
        block_entries::entries first(keyword);
        first.next();
        int n = 0;
        if (!first.get("electrolyte-number", n)) return;
    }
    ec::electrolytepresentl = true;
    {
        block_entries::entries e(keyword);
        while (e.next()) {
            double ph = 0.0;
            if (!e.get("pH-value", ph)) {
                reader_trouble::frame(routine);
                out::print({"Missing input:"});
                reader_trouble::last_lines(e);
                stop();
            }
        }
    }
    int count = 0, smallest = 1000, largest = 0;
    std::vector<int> numbers;
    {
        block_entries::entries e(keyword);
        while (e.next()) {
            int n = 0;
            e.get("electrolyte-number", n);
            ++count;
            smallest = std::min(smallest, n);
            largest = std::max(largest, n);
            numbers.push_back(n);
        }
    }
    std::vector<bool> marked(static_cast<std::size_t>(count), false);
    bool exact = true;
    for (int n : numbers) {
        if (n < 1 || n > count || marked[static_cast<std::size_t>(n - 1)]) {
            exact = false;
            break;
        }
        marked[static_cast<std::size_t>(n - 1)] = true;
    }
    if (!exact) {
        reader_trouble::frame(routine);
        out::print({"Detected inconsistent input:"});
        out::print({"Electrolyte numbers must be specified in a way, that they"});
        out::print({"start at 1, are dense, unique, and ascending after sorting."});
        out::print({"What I have found is the following:"});
        out::print({"smallest electrolyte number  = ", smallest});
        out::print({"largest  electrolyte number  = ", largest});
        out::print({"total number of electrolytes = ", std::max(largest, count) - smallest + 1});
        stop();
    }
    table.assign(static_cast<std::size_t>(count), {});
    mod_readelectrolytedata::readelectrolytedata(domain_borders);
}

} // namespace sq3::mod_readelectrolyteinfo
