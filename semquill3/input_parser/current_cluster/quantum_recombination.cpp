// The reader of "$quantumstate-recombination-rates": three walks over the
// block's entries, counting the rates, checking their numbering and reading
// their values. Entries without "rate-number" take part in none of them.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/current_cluster/mod_quant_recombination.hpp"
#include "input_parser/text_util.hpp"

#include <string>
#include <string_view>

namespace sq3::mod_quant_recombination {

int number_of_rates = 0;
std::vector<quant_rec_type> quant_rec;

// After a reset the list is empty, whereas after a read that finds no rates it holds one default
// element.
void reset() {
    number_of_rates = 0;
    quant_rec.clear();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_quant_recombination

namespace sq3::mod_get_quant_recombination {

namespace {

using block_entries::entries;
namespace qr = mod_quant_recombination;

constexpr std::string_view keyword = "$quantumstate-recombination-rates";

// The message and the place: keyword, specifier and the line the walk reported.
[[noreturn]] void input_error(std::string_view message, std::string_view specifier, int line) {
    out::print({message});
    out::print({input_parser::cat("keyword: ", keyword)});
    out::print({input_parser::cat("specifier: ", specifier)});
    out::print({"line in input file:", line});
    stop();
}

// When get returns false the run ends at once, so get_quantum_rates never returns normally with a
// numbered record lacking one of its values.
template <class T> void required(entries& e, std::string_view specifier, std::string_view message, T& value) {
    if (!e.get(specifier, value)) input_error(message, specifier, e.line());
}

void get_quantum_rates() {
    int count = 0;
    for (entries e(keyword); e.next();) {
        int number = 0;
        if (e.get("rate-number", number)) ++count;
    }
    qr::number_of_rates = count;
    // The list keeps at least one element: with no rates it holds a single default record while
    // number_of_rates is 0. The number of valid records is therefore number_of_rates, not the size
    // of the list.
    qr::quant_rec.assign(static_cast<std::size_t>(count > 0 ? count : 1), quant_rec_type{});
    if (count == 0) return;

    int k = 0;
    for (entries e(keyword); e.next();) {
        int number = 0;
        if (!e.get("rate-number", number)) continue;
        // k counts only the entries that carry a number, so 1, 2, 3 passes, while 1, 3 stops at
        // the second entry, where k is 2; a repeated 1, 1 stops there too.
        if (number != ++k)
            input_error("rate numbers have to be ordered from 1 .. n", "rate-number", e.line());
    }

    for (entries e(keyword); e.next();) {
        int number = 0;
        if (!e.get("rate-number", number)) continue;
        // The walk before this one proved that the numbers run from 1 to count without gap or
        // repeat, so the index stays inside the list and each entry fills a record of its own.
        quant_rec_type& q = at1(qr::quant_rec, number);
        required(e, "quantum-region", "missing specifier for quantum region", q.quantum_region);
        required(e, "vb-eigenstate", "missing specifier for vb_eigenstate", q.vb_eigenstate);
        required(e, "cb-eigenstate", "missing specifier for cb_eigenstate", q.cb_eigenstate);
        required(e, "netto-gen-rate", "missing specifier for netto rates", q.netto_gen_rate);
        required(e, "x-left", "missing specifier for x-left ", q.x_left);
        required(e, "x-right", "missing specifier for x-right ", q.x_right);
        required(e, "threshold-frac", "missing specifier for threshold-frac ", q.threshold_frac);
    }
}

} // namespace

void get_quant_recombination_input() {
    get_quantum_rates();
}

} // namespace sq3::mod_get_quant_recombination
