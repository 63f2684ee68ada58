/*
 * Checks the numbering and the required values of the electrolyte and ion blocks, sizes the two
 * tables and hands over to the routines that fill them. Both readers clear their table and
 * presence flag, leave if the first entry has no number, walk the block again for missing values,
 * check that the numbers run from 1 without gaps, and only then assign the table. The electrolyte
 * reader has to run first, because the ion reader stops when electrolytepresentl is false and also
 * asks for the buffer ions of electrolyte 1.
 */
#include "bio/read_ion_info.hpp"

#include "bio/electrolyte_data.hpp"
#include "bio/ion_inquiry_funcs.hpp"
#include "bio/mod_ion_content.hpp"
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
    // Table and flag are cleared before the early return below, so a run without the block does
    // not see the records of an earlier one.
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
    // With count numbers, all within 1 .. count and none repeated, every slot is hit exactly once,
    // so no sorting is needed. Numbers 2 and 1 pass; 1 and 3 fail, because 3 exceeds the count of
    // 2.
    std::vector<bool> marked(static_cast<std::size_t>(count), false);
    bool exact = true;
    for (int n : numbers) {
        // The two range tests must come before the lookup: they keep the index n - 1 inside
        // marked.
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
    // The size has to be set before the call below, which returns at once for an empty table.
    table.assign(static_cast<std::size_t>(count), {});
    mod_readelectrolytedata::readelectrolytedata(domain_borders);
}

} // namespace sq3::mod_readelectrolyteinfo

namespace sq3::mod_read_ion_info {

namespace {

constexpr const char* routine = "read_ion_info";
constexpr const char* keyword = "$electrolyte-ion-content";

} // namespace

void read_ion_info(const domain_boundaries_type& domain_borders) {
    auto& table = mod_params_ion::params_ion;
    table.clear();
    mod_ion_content::ion_presentl = false;
    {
        block_entries::entries first(keyword);
        first.next();
        int n = 0;
        if (!first.get("ion-number", n)) return;
        if (!mod_electrolytecontent::electrolytepresentl) {
            reader_trouble::frame(routine);
            out::print({"The ions of '$electrolyte-ion-content' are dissolved in an electrolyte,"});
            out::print({"but the input defines none with '$electrolyte'."});
            reader_trouble::last_lines(first);
            stop();
        }
    }
    mod_ion_content::ion_presentl = true;
    {
        block_entries::entries e(keyword);
        while (e.next()) {
            double c = 0.0, z = 0.0;
            // The region is fetched only to learn whether it was given; the pointer is not used
            // any further here.
            const std::vector<double>* region = nullptr;
            if (!e.get("ion-concentration", c) || !e.get("ion-valency", z) || !e.get("ion-region", region)) {
                reader_trouble::frame(routine);
                out::print({"Missing input:"});
                reader_trouble::last_lines(e);
                stop();
            }
        }
    }
    const auto n = reader_trouble::scan_numbers(keyword, "ion-number", 1000);
    if (n.smallest != 1) reader_trouble::numbering_not_from_one(routine, "ion", n);
    if (!n.dense()) reader_trouble::numbering_not_dense(routine, "ion", n);
    const int buffer_ions = mod_electrolyteinquiryfuncs::number_of_all_bufferions(1);
    // Room for the input ions, the buffer ions and four more: 2 input ions and 3 buffer ions give
    // 9 records.
    table.assign(n.marked.size() + static_cast<std::size_t>(buffer_ions) + 4, {});
    mod_read_ion_data::read_ion_data(domain_borders);
}

} // namespace sq3::mod_read_ion_info
