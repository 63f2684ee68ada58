/*
 * Turns the impurity entries of the input into para_impurities, the table that the inquiry
 * functions at the end read. A reading goes in stages: the numbers are proved to run from 1
 * without a gap, the table is sized, the entries fill it, the database supplies the type numbers,
 * and the doping functions are checked against the result. The doping records must therefore exist
 * first. A failed check ends the run through the impurity reporter, which shows the state gathered
 * so far.
 */
#include "input_parser/doping/impurity_parameters.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/doping/doping_reports.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace sq3::mod_impurity_param {

std::vector<type_impurity_param> para_impurities;

void reset() {
    para_impurities.clear();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_impurity_param

namespace sq3::impurity_input {

namespace {

using block_entries::entries;
using block_entries::source;
using mod_impurity_param::para_impurities;
namespace reports = doping_reports;

constexpr std::string_view keyword = "$impurity-parameters";
constexpr std::string_view types_keyword = "$known-impurity-types";

// One reading of the impurity input; `state` is what its messages show.
class impurity_reader {
  public:
    void run() {
        const auto& functions = mod_para_doping_func::para_doping_func;
        // An unset optional means that the doping functions were not read, which is an error. A
        // set but empty vector means that the input has none, and the impurity table then stays
        // empty.
        if (!functions) fail(1);
        para_impurities.clear();
        if (functions->empty()) return;

        // Start values that min and max replace as entries are met. Without entries smallest stays
        // 1000000, so the test for 1 below also catches a missing block.
        int smallest = 1000000, largest = 0, count = 0;
        std::vector<int> numbers;
        {
            entries e(keyword);
            while (e.next()) {
                int n = 0;
                e.get("impurity-number", n);
                smallest = std::min(smallest, n);
                largest = std::max(largest, n);
                ++count;
                numbers.push_back(n);
                state.keyword = e.keyword();
                state.specifier = e.specifier();
                state.line = e.line();
            }
        }
        state.smallest = smallest;
        if (smallest != 1) fail(2);

        // Numbers from 1 up: a second meeting stops at once, a gap after the
        // walk. The numbers are the input's, so nothing is sized by them
        // before they are known to be dense: `count` unique numbers from 1
        // are dense exactly when the largest is `count`.
        {
            std::unordered_set<int> seen;
            seen.reserve(numbers.size());
            entries e(keyword);
            for (int n : numbers) {
                // This walk keeps step with numbers, entry for entry. The number is fetched again
                // so that the entry's place is current when a report copies it.
                e.next();
                int number = 0;
                e.get("impurity-number", number);
                if (seen.insert(n).second) continue;
                state.impurity_number = n;
                fail(3, e);
            }
        }
        // With unique numbers from 1 the largest cannot be below count, so a larger one is the
        // only sign of a gap. Numbers 1, 2, 4 give count 3 and largest 4: present becomes true,
        // true, false, true, and message 4 is placed at the entry with 4. Beyond largest_table
        // present stays empty, so a huge number in the input sizes no allocation.
        if (largest > count) {
            state.largest = largest;
            state.entries = count;
            if (largest <= reports::impurity_state::largest_table) {
                state.present.assign(static_cast<std::size_t>(largest), false);
                for (int n : numbers)
                    state.present[static_cast<std::size_t>(n - 1)] = true;
            }
            entries e(keyword);
            for (int n : numbers) {
                e.next();
                int number = 0;
                e.get("impurity-number", number);
                if (n == largest) fail(4, e);
            }
        }

        para_impurities.assign(static_cast<std::size_t>(largest), type_impurity_param{});
        {
            entries e(keyword);
            while (e.next())
                read_entry(e);
        }
        // Has to come before the checks below, which read type_number. Until then it is 0, and a
        // trap without transition times would pass.
        assign_types();

        // The whole list is checked before the next loop uses the same numbers as indices into
        // para_impurities. k counts from 0 and function numbers from 1, so k = 0 is reported as
        // function 1.
        for (std::size_t k = 0; k < functions->size(); ++k) {
            const type_doping_function& f = (*functions)[k];
            if (f.impurity_number >= 1 && f.impurity_number <= largest) continue;
            state.impurity_number = f.impurity_number;
            state.largest = largest;
            state.doping_function = static_cast<int>(k) + 1;
            state.doping_line = impurity_number_line(state.doping_function);
            fail(10);
        }
        for (const type_doping_function& f : *functions) {
            const type_impurity_param& p = at1(para_impurities, f.impurity_number);
            // Type 3 is the trap. The transition times are optional in read_entry because only a
            // trap that a doping function uses needs both lists; an unused trap may lack them.
            if (p.type_number != 3) continue;
            state.impurity_number = f.impurity_number;
            if (!p.st_to_vb_timesv) fail(15);
            if (!p.cb_to_st_timesv) fail(16);
        }
        check_database_types();
    }

  private:
    // The line of the impurity number of doping function `number`; 0 where no entry gives it.
    static int impurity_number_line(int number) {
        // The block is walked again to find the line, a cost that arises only on the way to
        // message 10.
        for (entries e("$doping-function"); e.next();) {
            int given = 0, impurity = 0;
            if (e.get("doping-function-number", given) && given == number &&
                e.get("impurity-number", impurity))
                return e.line();
        }
        return 0;
    }

    [[noreturn]] void fail(int number, const entries& e) {
        state.keyword = e.keyword();
        state.specifier = e.specifier();
        state.line = e.line();
        reports::read_impurity_info_error(number, state);
    }
    [[noreturn]] void fail(int number) { reports::read_impurity_info_error(number, state); }

    // A list of exactly `levels` values, else `message`.
    template <class T>
    const std::vector<T>* level_list(entries& e, std::string_view specifier, int levels, int message,
                                     bool required) {
        const std::vector<T>* values = nullptr;
        const bool given = e.get(specifier, values);
        // An absent optional list gives null and no message. An absent required list counts as
        // zero values, and since read_entry insists on at least one level beforehand, that is a
        // mismatch and ends the run. This is why the callers dereference a required result without
        // testing it.
        if (!given && !required) return nullptr;
        state.values_found = given ? static_cast<int>(values->size()) : 0;
        if (state.values_found != levels) fail(message, e);
        return values;
    }

    void read_entry(entries& e) {
        int n = 0;
        e.get("impurity-number", n);
        type_impurity_param& p = at1(para_impurities, n);
        state.impurity_number = n;
        p.impurity_number = n;
        p.namec = "unknown";
        std::string name;
        if (e.get("impurity-name", name)) p.namec = name;
        e.get("impurity-type", p.typec);
        e.get("number-of-energy-levels", p.number_of_levels);
        state.number_of_levels = p.number_of_levels;
        // Tested before any list is fetched, because the lists are measured against this count.
        if (p.number_of_levels < 1) fail(5, e);
        p.levelsv = *level_list<double>(e, "energy-levels-relative", p.number_of_levels, 6, true);
        if (auto t = level_list<double>(e, "transition-times-cb-to-levels", p.number_of_levels, 17, false))
            p.cb_to_st_timesv = *t;
        if (auto t = level_list<double>(e, "transition-times-levels-to-vb", p.number_of_levels, 17, false))
            p.st_to_vb_timesv = *t;
        p.degeneraciesv = *level_list<int>(e, "degeneracy-of-energy-levels", p.number_of_levels, 7, true);
    }

    // The database number of every impurity's type.
    void assign_types() {
        for (type_impurity_param& p : para_impurities) {
            state.impurity_number = p.impurity_number;
            state.type_name = p.typec;
            // Names are compared exactly, and the first database entry with the name decides. A
            // match without a number raises message 9.
            entries t(types_keyword, source::database);
            bool matched = false;
            while (t.next()) {
                std::string name;
                t.get("impurity-type-name", name);
                if (name != p.typec) continue;
                matched = true;
                if (!t.get("impurity-type-number", p.type_number)) fail(9);
                break;
            }
            if (!matched) {
                // The place of the impurity's own type specifier.
                entries e(keyword);
                // The place still held in state is that of the last entry of the counting walk.
                // The input is therefore walked up to the entry with this number, and its type is
                // fetched so that the report points there.
                while (e.next()) {
                    int n = 0;
                    e.get("impurity-number", n);
                    if (n != p.impurity_number) continue;
                    std::string type;
                    e.get("impurity-type", type);
                    fail(8, e);
                }
                fail(8);
            }
        }
    }

    // The database's impurity types are exactly n-type 1, p-type 2, trap 3.
    void check_database_types() {
        // The numbers are held against constants because run() recognises a trap by its 3. The
        // walk covers database entries that no impurity uses, and a name outside the three raises
        // message 14.
        entries t(types_keyword, source::database);
        while (t.next()) {
            std::string name;
            int number = 0;
            t.get("impurity-type-name", name);
            t.get("impurity-type-number", number);
            if (name == "n-type") {
                if (number != 1) fail(11);
            } else if (name == "p-type") {
                if (number != 2) fail(12);
            } else if (name == "trap") {
                if (number != 3) fail(13);
            } else {
                fail(14);
            }
        }
    }

    reports::impurity_state state;
};

} // namespace

void read_impurity_info() {
    impurity_reader().run();
}

} // namespace sq3::impurity_input

namespace sq3::mod_imp_inquiry_funcs {

namespace {

const type_impurity_param& record(int n) {
    // Each inquiry that takes a number passes through here. With an empty table, as after an input
    // without doping functions, no number is accepted.
    if (n < 1 || n > number_of_impurities()) {
        for (auto t : {"Illegal call to a impurity inquiry function that",
                       "returns parameters for a certatin impurity. The requested",
                       "impurity is not known. Most likely, this is due to a misuse",
                       "of the function - missing input should have been detected", "already earlier."})
            out::print({t});
        out::print({"This Error Call was due to impurity number ", n});
        stop();
    }
    return at1(mod_impurity_param::para_impurities, n);
}

} // namespace

int number_of_impurities() {
    return static_cast<int>(mod_impurity_param::para_impurities.size());
}
int impurity_type_number(int n) {
    return record(n).type_number;
}
int impurity_number_of_levels(int n) {
    return record(n).number_of_levels;
}
// The reference points into para_impurities, so it holds only until the table is cleared or read
// again.
const std::vector<double>& impurity_levels(int n) {
    return record(n).levelsv;
}
const std::vector<int>& impurity_degeneracies(int n) {
    return record(n).degeneraciesv;
}
const std::vector<double>* impurity_cb_to_st_times(int n) {
    const auto& t = record(n).cb_to_st_timesv;
    return t ? &*t : nullptr;
}
const std::vector<double>* impurity_st_to_vb_times(int n) {
    const auto& t = record(n).st_to_vb_timesv;
    return t ? &*t : nullptr;
}
const std::string& impurity_name(int n) {
    return record(n).namec;
}
const std::string& impurity_type(int n) {
    return record(n).typec;
}

} // namespace sq3::mod_imp_inquiry_funcs
