/*
 * Reads the "$atomic-layers" block in several passes and ends the run with a report on bad input.
 * The first function empties the shared layer table and its flag, insists on the first species in
 * every entry, checks the layer numbering and sizes the table from it. It then calls the second,
 * which goes through the block again, files each entry under its own layer number and tests the
 * sum of the two contents. The order matters, because records are addressed by number in a table
 * that must already have its size.
 */
#include "electronic_structure/TightBinding/read_layer_info.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "electronic_structure/TightBinding/layer_inquiry_funcs.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/interfaces/reader_trouble.hpp"

#include <cmath>
#include <string>

namespace sq3 {

namespace {

constexpr const char* keyword = "$atomic-layers";

[[noreturn]] void missing(std::string_view routine, const block_entries::entries& e) {
    reader_trouble::frame(routine);
    out::print({"Missing input:"});
    reader_trouble::last_lines(e);
    stop();
}

} // namespace

namespace mod_read_layer_info {

void read_layer_info() {
    mod_params_layer::params_layer.clear();
    mod_layer_content::layer_presentl = false;
    {
        block_entries::entries first(keyword);
        int n = 0;
        first.next();
        // A first entry without a layer number is treated as an absent block: the table stays
        // empty and the flag false.
        if (!first.get("layer-number", n)) return;
    }
    mod_layer_content::layer_presentl = true;
    block_entries::entries e(keyword);
    while (e.next()) {
        std::string name;
        double content = 0.0;
        if (!e.get("ion-1-name", name) || !e.get("ion-1-content", content)) missing("read_layer_info", e);
    }
    const auto n = reader_trouble::scan_numbers(keyword, "layer-number", 10000);
    if (n.smallest != 1) reader_trouble::numbering_not_from_one("read_layer_info", "layer", n);
    if (!n.dense()) reader_trouble::numbering_not_dense("read_layer_info", "layer", n);
    mod_params_layer::params_layer.assign(n.marked.size(), {});
    mod_read_layer_data::read_layer_data();
}

} // namespace mod_read_layer_info

namespace mod_read_layer_data {

void read_layer_data() {
    if (mod_layer_inquiry_funcs::number_of_all_layers() == 0) return;
    constexpr const char* routine = "read_layer_data";
    block_entries::entries e(keyword);
    while (e.next()) {
        int n = 0;
        if (!e.get("layer-number", n)) missing(routine, e);
        // The number, not the position of the entry, picks the record, so entries may come in any
        // order: number 3 fills element 2. The index relies on the numbering checks made by the
        // caller.
        auto& r = at1(mod_params_layer::params_layer, n);
        r.layer_number = n;
        // Species 1 has to come first, since an unnamed species 2 takes over its name.
        for (int i = 1; i <= 2; ++i) {
            const std::string ion = "ion-" + zero_padded_integer::int_to_char9(i);
            auto& s = at1(r.ions, i);
            std::string name;
            if (e.get(ion + "-name", name))
                s.name = fortran_text::trim(name);
            else if (i == 1)
                missing(routine, e);
            else
                s.name = at1(r.ions, 1).name;
            if (!e.get(ion + "-content", s.content)) {
                if (i == 1) missing(routine, e);
                // Ion 1 alone with content 1.0 therefore passes the sum test below, while ion 1
                // alone with 0.7 stops the run.
                s.content = 0.0;
            }
        }
        const double sum = r.ions[0].content + r.ions[1].content;
        // The tolerance covers rounding only: 0.3333 and 0.6666 give 0.9999 and are refused.
        if (std::abs(sum - 1.0) > 1e-13) {
            reader_trouble::frame(routine);
            out::print({"Your alloy concentrations do not add up to 1.0!"});
            for (int i = 1; i <= 2; ++i) {
                const std::string ion = "ion-" + zero_padded_integer::int_to_char9(i);
                out::print({ion + "-name = " + at1(r.ions, i).name});
                out::print({ion + "-content = ", at1(r.ions, i).content});
            }
            out::print({"SUM = ", sum});
            reader_trouble::last_lines(e);
            stop();
        }
    }
}

} // namespace mod_read_layer_data

} // namespace sq3
