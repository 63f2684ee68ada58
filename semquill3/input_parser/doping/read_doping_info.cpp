/*
 * Reads the doping functions of the input into para_doping_func and, at the same index, the doping
 * file records. The database is checked first, then the base functions and the numbering of the
 * input, because later steps use those numbers as indices. data_reader then makes two passes: one
 * copies each entry and checks what the entry alone can show, the other fills in defaults and
 * checks whole records. The sweep settings and the number of doping files are globals, reset at
 * the start of a reading. Errors found before data_reader print their own lines and stop the run;
 * those of data_reader go through its reporter.
 */
#include "input_parser/doping/read_doping_info.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/doping/doping_reports.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace sq3::doping_input {

namespace {

namespace masks = module_common_masks;
namespace reports = doping_reports;
using block_entries::entries;
using block_entries::source;

constexpr std::string_view keyword = "$doping-function";
constexpr std::string_view known_keyword = "$known-doping-functions";

// The three arrays run in step: index n selects a base function, its direction and its parameters.
// n is not an axis; the axis follows from the direction.
constexpr std::string_view base_function_spec[] = {"base-function-1", "base-function-2", "base-function-3"};
constexpr std::string_view apply_spec[] = {"apply-function-1-along-dir", "apply-function-2-along-dir",
                                           "apply-function-3-along-dir"};
constexpr std::string_view parameters_spec[] = {"parameters-base-function-1", "parameters-base-function-2",
                                                "parameters-base-function-3"};

// The names the profile evaluation expects at each database number, with the
// message of a mismatch.
struct expected_name {
    std::string_view name;
    int message;
};
// Element b - 1 belongs to database number b, so the order here is tied to the numbers that
// check_parameters works with. A further base function needs its place here, and the bound of 5 in
// that method has to grow with it.
constexpr expected_name expected_names[] = {
    {"constant", 13}, {"gauss-1d", 14}, {"step-1d", 18}, {"well-1d", 21}, {"linear", 37}};

void info_frame() {
    reports::frame("! Got troubles in SUBROUTINE read_doping_info");
}

void info_place(const entries& e) {
    out::print({"Last keyword  : ", e.keyword()});
    out::print({"Last specifier: ", e.specifier()});
    out::print({"Last line read: ", e.line()});
}

// The known base functions of the database, element b - 1 for number b.
std::vector<std::string> known_base_functions() {
    int largest = 0, count = 0, number = 0;
    std::vector<int> numbers;
    {
        entries e(known_keyword, source::database);
        while (e.next()) {
            if (!e.get("doping-function-number", number)) {
                info_frame();
                out::print({"Couldn`t find function number ", number, " in data base."});
                for (auto t : {" Obviously, you have corrupted your data base. All valid",
                               " doping functions must be given in data base and are numbered",
                               " ascending, starting at one. To check, which function name",
                               " is associated to which number, check out the specific",
                               " function ????????. In case you have changed this",
                               " function too - pray for a backup."})
                    reports::text_line(t);
                stop();
            }
            largest = std::max(largest, number);
            ++count;
            numbers.push_back(number);
        }
    }
    // Every slot of 1 .. max(largest, count) must be taken exactly once,
    // which needs largest = count; only then is the table built.
    const int slots = std::max(largest, count);
    // Equal totals alone do not prove the numbering: 1, 3, 3 has largest 3 and count 3, but slot 2
    // stays unmarked and the test fails. 1, 2, 4 fails at once, since 4 is not 3. The equality
    // also keeps n - 1 inside the table. A number below 1 marks nothing, which leaves some slot
    // empty.
    bool dense = largest == count;
    if (dense) {
        std::vector<char> marked(static_cast<std::size_t>(count), 0);
        for (int n : numbers)
            if (n >= 1) marked[static_cast<std::size_t>(n - 1)] = 1;
        dense = std::all_of(marked.begin(), marked.end(), [](char m) { return m != 0; });
    }
    if (!dense) {
        info_frame();
        for (auto t : {" Obviously, you have corrupted your data base.",
                       " Function numbers in the data base must be numbered dense,",
                       " unique, ascending, and starting at one."})
            reports::text_line(t);
        stop();
    }
    std::vector<std::string> names(static_cast<std::size_t>(slots));
    entries e(known_keyword, source::database);
    while (e.next()) {
        std::string name;
        e.get("doping-function-number", number);
        e.get("doping-function-name", name);
        at1(names, number) = name;
    }
    // A name is later turned into its number by a search that stops at the first match, so with a
    // repeated name the second number could not be reached.
    for (std::size_t a = 0; a < names.size(); ++a)
        for (std::size_t b = a + 1; b < names.size(); ++b)
            if (names[a] == names[b]) {
                info_frame();
                for (auto t : {" Obviously, you have corrupted your data base.",
                               " Function names in data base must be unique! Problem caused"})
                    reports::text_line(t);
                out::print({"by function name ", names[a]});
                stop();
            }
    return names;
}

// Every base function of the input is known and has its direction and,
// unless constant, its parameters.
void check_base_functions(const std::vector<std::string>& names) {
    entries e(keyword);
    while (e.next()) {
        int number = 0;
        e.get("doping-function-number", number);
        for (int n = 0; n < 3; ++n) {
            std::string name;
            // A base function may be left out; complete() gives an axis without one the constant
            // function.
            if (!e.get(base_function_spec[n], name)) continue;
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                info_frame();
                out::print({"Function name ", name, " not known by data base!"});
                reports::text_line(" Only base doping function names known to the data base are");
                reports::text_line(" allowed in the input file.");
                stop();
            }
            const std::vector<int>* direction = nullptr;
            if (!e.get(apply_spec[n], direction)) {
                info_frame();
                reports::text_line(" Missing input:");
                info_place(e);
                reports::text_line(" I have to know the direction to which I should apply");
                out::print({"base function name ", name});
                stop();
            }
            const std::vector<double>* parameters = nullptr;
            if (name != "constant" && !e.get(parameters_spec[n], parameters)) {
                info_frame();
                reports::text_line(" Missing input:");
                info_place(e);
                reports::text_line(" Some parameters are sometimes a good idea for");
                out::print({"doping base function named ", name});
                stop();
            }
        }
    }
}

// The doping-function numbers must be 1 to N, each once; returns N.
int doping_function_count() {
    int smallest = 1000, largest = 0, count = 0;
    std::vector<int> numbers;
    entries e(keyword);
    while (e.next()) {
        int number = 0;
        e.get("doping-function-number", number);
        smallest = std::min(smallest, number);
        largest = std::max(largest, number);
        ++count;
        numbers.push_back(number);
    }
    // Slots 1 .. max(largest, count) - smallest + 1, each taken once; the
    // table only needs building when the bounds can hold 1 .. count.
    const long long slots = static_cast<long long>(std::max(largest, count)) - smallest + 1;
    // Smallest 1 and largest equal to count keep each n - 1 inside the table. The marks then
    // reveal a repeat, as in 1, 3, 3, where slot 2 stays empty.
    bool dense = smallest == 1 && largest == count;
    if (dense) {
        std::vector<char> marked(static_cast<std::size_t>(count), 0);
        for (int n : numbers)
            marked[static_cast<std::size_t>(n - 1)] = 1;
        dense = std::all_of(marked.begin(), marked.end(), [](char m) { return m != 0; });
    }
    if (!dense) {
        info_frame();
        for (auto t : {" Detected inconsistent input:",
                       " Doping function number must be specified in a way, that they",
                       " start at 1, are dense, unique, and ascending after sorting.",
                       " What I have found is the following:"})
            reports::text_line(t);
        out::print({"Smallest doping function number = ", smallest});
        out::print({"Bigest   doping function number = ", largest});
        out::print({"total number doping functions   = ", static_cast<int>(slots)});
        stop();
    }
    return count;
}

} // namespace

void read_doping_info() {
    // Cleared before anything else because read_entry builds on the old values: it counts the
    // files up from here and takes a dopingsweepl that is already true for a second active sweep.
    mod_doping_file::num_of_dopingfiles = 0;
    mod_para_doping_func::dopingsweepl = false;
    mod_para_doping_func::dopingsweepnumberofsteps = 0;
    mod_para_doping_func::dopingsweepconcstep = 0.0;

    {
        entries first(keyword);
        first.next();
        int number = 0;
        first.get("doping-function-number", number);
        // One step into the block shows whether it has an entry. If not, the records become an
        // empty vector and not an unset optional: read_impurity_info takes the empty vector as an
        // input without doping, but ends the run with message 1 when the optional is unset. The
        // database is not read in this case.
        if (!first.found()) {
            mod_para_doping_func::para_doping_func.emplace();
            mod_doping_file::doping_file_infov.clear();
            return;
        }
    }
    const std::vector<std::string> names = known_base_functions();
    // The order of these calls matters. The names must be complete before the input is held
    // against them, and the numbering must be proved dense before the records are allocated, since
    // read_doping_data uses each number as an index.
    check_base_functions(names);
    const int n = doping_function_count();
    mod_para_doping_func::para_doping_func.emplace(static_cast<std::size_t>(n));
    read_doping_data(names);
}

namespace {

// Walks the entries of "$doping-function" into the records.
class data_reader {
  public:
    // Keeps a reference to names, so the caller's vector has to outlive the reader. The dimension
    // and the orientation are copied for the reports; the checks read the masks directly.
    explicit data_reader(const std::vector<std::string>& names) : names_(names) {
        s_.domain_dimension = masks::domain_dimension;
        s_.simulation_orientation = masks::simulation_orientation;
    }

    void read_all() {
        auto& records = *mod_para_doping_func::para_doping_func;
        // These vectors run parallel to the records, one slot per doping function, reached by its
        // number through at1. Assigning them afresh drops what an earlier reading left.
        mod_doping_file::doping_file_infov.assign(records.size(), doping_file_info_type{});
        only_region_lines_.assign(records.size(), -1);
        concentration_lines_.assign(records.size(), -1);
        // One parameter slot per domain axis. An axis without a base function keeps an empty list,
        // which check_parameters accepts for the constant function.
        for (auto& r : records)
            r.base_paramsv.assign(static_cast<std::size_t>(masks::domain_dimension), baseparams{});
        entries e(keyword);
        while (e.next())
            read_entry(e);
        complete();
    }

  private:
    [[noreturn]] void fail(int number, const entries& e) {
        s_.keyword = e.keyword();
        s_.specifier = e.specifier();
        s_.line = e.line();
        reports::read_doping_data_error(number, s_);
    }
    [[noreturn]] void fail(int number) { reports::read_doping_data_error(number, s_); }

    // A concentration (in 1e18 cm^-3) above 1e21 cm^-3, about the highest
    // density any dopant dissolves to, is taken, with a warning at its line:
    // the solvers seldom converge at it.
    static void warn_high_doping(const entries& e, double concentration) {
        // In this negated form the test also returns for a NaN. The absolute value makes a
        // negative concentration warn too: -2000 is shown as -2.00E+21. The sign itself is
        // rejected later, by complete().
        if (!(std::abs(concentration) > 1e3)) return;
        out::print({"Warning " + e.keyword() + ": doping-concentration =", concentration,
                    "[1e18/cm^3] (line " + std::to_string(e.line()) + ") is " +
                        out::sformat("(ES9.2)", {concentration * 1e18}) + " cm^-3,"});
        out::print({"more than 1e21 cm^-3, about the highest density any dopant dissolves to;"});
        out::print({"the solvers may not converge at it."});
    }

    void read_entry(entries& e) {
        const int dim = masks::domain_dimension;
        int i = 0;
        e.get("doping-function-number", i);
        s_.function_number = i;
        type_doping_function& f = at1(*mod_para_doping_func::para_doping_func, i);
        doping_file_info_type& file = at1(mod_doping_file::doping_file_infov, i);
        e.get("impurity-number", f.impurity_number);
        // Whether the value was given is kept apart from the value, since a function read from a
        // file may do without a concentration, while another may not (message 30).
        f.concentration_given = e.get("doping-concentration", f.concentration);
        s_.concentration = f.concentration;
        if (f.concentration_given) {
            at1(concentration_lines_, i) = e.line();
            warn_high_doping(e, f.concentration);
        }

        const std::vector<double>* position = nullptr;
        if (e.get("position", position)) {
            s_.position_count = static_cast<int>(position->size());
            if (s_.position_count != dim) fail(7, e);
            f.positionv = *position;
        }
        const std::vector<int>* excluded = nullptr;
        if (e.get("exclude-materials", excluded)) f.exclude_materialsv = *excluded;
        const std::vector<double>* region = nullptr;
        if (e.get("only-region", region)) {
            f.only_regionv = *region;
            at1(only_region_lines_, i) = e.line();
        }

        // 0 marks an axis that has no base function yet. read_base_function relies on it to notice
        // a second function on the same axis, and complete() replaces the zeros that are left.
        f.base_functionv.assign(static_cast<std::size_t>(dim), 0);
        for (int n = 0; n < 3; ++n)
            read_base_function(e, f, n);

        std::string flag;
        if (e.get("read-in-doping-file", flag) && !block_entries::yes_no(flag).has_value()) fail(29, e);
        // A given flag that yes_no does not recognise has ended the run just before, so the
        // optional holds a value here. A missing flag counts as no.
        if (!flag.empty() && *block_entries::yes_no(flag)) {
            file.read_in_filel = true;
            if (!e.get("doping-filename", file.filenamec)) fail(28, e);
            ++mod_doping_file::num_of_dopingfiles;
            file.doping_datam.deallocate();
        } else {
            file.read_in_filel = false;
            if (!f.concentration_given) fail(30, e);
        }

        std::string sweep;
        f.sweep_activel = false;
        if (e.get("doping-sweep-active", sweep)) {
            const auto yes = block_entries::yes_no(sweep);
            if (!yes.has_value()) fail(31, e);
            if (*yes) {
                f.sweep_activel = true;
                // One doping function at most may sweep, because the step count and step size are
                // single globals. The first active one finds the flag false and sets it; the next
                // raises message 36.
                if (mod_para_doping_func::dopingsweepl) fail(36, e);
                mod_para_doping_func::dopingsweepl = true;
            }
        }
        // Read before the number of steps, because the final concentration below needs both.
        // Without an active sweep the two values are stored, but they are neither required nor
        // checked.
        if (e.get("doping-sweep-step-size", f.sweep_step_size))
            f.sweep_step_size_line = e.line();
        else if (f.sweep_activel)
            fail(32, e);
        if (e.get("doping-sweep-number-of-steps", f.sweep_number_of_steps)) {
            if (f.sweep_activel) {
                mod_para_doping_func::dopingsweepnumberofsteps = f.sweep_number_of_steps;
                mod_para_doping_func::dopingsweepconcstep = f.sweep_step_size;
                if (f.sweep_number_of_steps < 0) fail(34, e);
                if (f.concentration_given) {
                    s_.x_final = f.concentration + f.sweep_number_of_steps * f.sweep_step_size;
                    // The tolerance absorbs rounding in a sweep that ends at zero: 0.3 with 3
                    // steps of -0.1 gives about -5.6e-17 and passes, while 4 steps give -0.1 and
                    // raise message 35. A function without a concentration of its own skips the
                    // test, having no start value.
                    if (s_.x_final < -1e-13) {
                        // After its own lines the report names where the sweep's step stands.
                        s_.sweep_step_size = f.sweep_step_size;
                        s_.sweep_step_size_line = f.sweep_step_size_line;
                        fail(35, e);
                    }
                }
            }
        } else if (f.sweep_activel) {
            fail(33, e);
        }
    }

    void read_base_function(entries& e, type_doping_function& f, int n) {
        std::string name;
        if (!e.get(base_function_spec[n], name)) return;
        const int b = static_cast<int>(std::find(names_.begin(), names_.end(), name) - names_.begin()) + 1;
        s_.base_function = b;
        s_.base_function_name = name;
        const std::vector<int>* direction = nullptr;
        e.get(apply_spec[n], direction);
        s_.direction = direction ? *direction : std::vector<int>{};
        // The direction must have a single 1 among three values. For 0 1 0 the sum is 1 and axis
        // becomes 2. Values other than 0 and 1 are refused first, so 2 -1 0 cannot pass by its
        // sum.
        if (s_.direction.size() != 3) fail(1, e);
        int sum = 0;
        for (int v : s_.direction) {
            if (v != 0 && v != 1) fail(2, e);
            sum += v;
        }
        if (sum != 1) fail(3, e);
        const int axis =
            static_cast<int>(std::find(s_.direction.begin(), s_.direction.end(), 1) - s_.direction.begin()) +
            1;
        // The axis has to be a simulated one before its domain number is looked up, because that
        // number indexes vectors that have one element per domain axis.
        if (at1(masks::simulation_orientation, axis) != 1) fail(4, e);
        const int d = at1(masks::mask_xyz_to_domain, axis);
        if (at1(f.base_functionv, d) != 0) fail(5, e);
        at1(f.base_functionv, d) = b;
        const std::vector<double>* parameters = nullptr;
        if (!e.get(parameters_spec[n], parameters)) fail(6, e);
        // Filed under the domain axis and not under n, so the order in which the input numbers its
        // base functions does not matter here.
        at1(f.base_paramsv, d).paramsv = *parameters;
    }

    // Defaults and the checks that need the whole record.
    void complete() {
        auto& records = *mod_para_doping_func::para_doping_func;
        const int dim = masks::domain_dimension;
        const int materials = static_cast<int>(module_type_material_info::material_info.size());
        const auto constant = std::find(names_.begin(), names_.end(), "constant");
        // The database must hold the constant function even if no axis falls back on it, since c
        // also serves below to tell varying profiles from constant ones.
        if (constant == names_.end()) fail(8);
        const int c = static_cast<int>(constant - names_.begin()) + 1;

        for (std::size_t r = 0; r < records.size(); ++r) {
            type_doping_function& f = records[r];
            s_.function_number = static_cast<int>(r) + 1;
            for (int& b : f.base_functionv)
                if (b == 0) b = c;
            if (f.only_regionv) {
                s_.only_region = *f.only_regionv;
                // The values are pairs of lower and upper bound: axis k has elements 2k - 1 and
                // 2k, so the size is tested before they are read. In two dimensions 0 10 5 5 has
                // the right size but fails at axis 2, because 5 >= 5; an empty span is not
                // allowed.
                if (static_cast<int>(f.only_regionv->size()) != 2 * dim) fail(10);
                for (int k = 1; k <= dim; ++k)
                    if (at1(*f.only_regionv, 2 * k - 1) >= at1(*f.only_regionv, 2 * k)) fail(11);
                check_region_meets_domain(*f.only_regionv, static_cast<int>(r) + 1);
            }
            if (f.exclude_materialsv)
                for (int m : *f.exclude_materialsv)
                    if (m < 1 || m > materials) {
                        s_.wrong_material = m;
                        fail(12);
                    }
            const bool varies =
                std::any_of(f.base_functionv.begin(), f.base_functionv.end(), [c](int b) { return b != c; });
            // With the defaults filled in, a number other than c means that the profile varies
            // along that axis. The position may be left out only if the function is constant along
            // each axis.
            if (varies && !f.positionv) fail(9);
        }

        // A separate loop, so the checks above are done for all records before a parameter is
        // looked at: a bad region in function 2 is reported ahead of a bad parameter in function
        // 1.
        for (std::size_t r = 0; r < records.size(); ++r) {
            const type_doping_function& f = records[r];
            s_.function_number = static_cast<int>(r) + 1;
            for (int d = 1; d <= dim; ++d)
                check_parameters(at1(f.base_functionv, d), at1(f.base_paramsv, d).paramsv);
            s_.concentration = f.concentration;
            s_.concentration_line = at1(concentration_lines_, static_cast<int>(r) + 1);
            if (f.concentration_given && f.concentration < 0.0) fail(27);
        }
    }

    // A region that does not meet the domain along some axis dopes no point.
    // The run goes on without the function's doping; one warning per
    // function says so, where before the function was dropped in silence.
    void check_region_meets_domain(const std::vector<double>& region, int function) const {
        for (int k = 1; k <= masks::domain_dimension; ++k) {
            const double lo = at1(mod_grid_planes::x_min, k), hi = at1(mod_grid_planes::x_max, k);
            if (!(lo < hi)) continue; // no grid read (yet)
            // The overlap must be more than a shared edge: for region 0 .. 10 and domain 10 .. 50
            // the test 10 > 10 is false and the warning is printed. The return below ends the
            // search at the first such axis.
            if (at1(region, 2 * k) > lo && at1(region, 2 * k - 1) < hi) continue;
            out::write("(A,I0,A)", {" Warning read_doping_data: The region of doping function ", function,
                                    " lies wholly outside the simulated domain: it dopes no point."});
            out::write("(A,I0,A,G0.6,A,G0.6,A,G0.6,A,G0.6,A)",
                       {" Along axis ", k, " it spans ", at1(region, 2 * k - 1), " .. ", at1(region, 2 * k),
                        " [nm], the domain ", lo, " .. ", hi, " [nm]."});
            block_entries::place_lines(at1(only_region_lines_, function), keyword, "only-region",
                                       block_entries::labels::compact);
            block_entries::values_line("only-region = ", region);
            return;
        }
    }

    void check_parameters(int b, const std::vector<double>& p) {
        s_.base_function = b;
        s_.parameters = p;
        // complete() has replaced each 0, so b is at least 1, and after this test b - 1 lies
        // inside expected_names.
        if (b > 5) fail(26);
        const expected_name& want = expected_names[b - 1];
        // The rules below are picked by number, so the name has to be the one expected there. A
        // database with two functions swapped would otherwise have its parameters judged by the
        // wrong rules.
        if (at1(names_, b) != want.name) fail(want.message);
        const auto count = p.size();
        auto v = [&p](int k) { return at1(p, k); };
        switch (b) {
        case base_function::gauss_1d:
            // In this and the following cases the count is tested first, because v() reads
            // elements that a shorter list does not have. The limit itself is refused: a 2nd
            // parameter of exactly 0.1 fails. An equal 3rd and 4th parameter pass.
            if (count != 4) fail(15);
            if (v(2) <= 0.1) fail(16);
            if (v(3) > v(4)) fail(17);
            break;
        case base_function::step_1d:
            if (count != 4) fail(19);
            if (v(2) <= 0.1) fail(20);
            break;
        case base_function::well_1d:
            if (count != 8) fail(22);
            if (v(2) <= 0.1) fail(23);
            if (v(6) <= 0.1) fail(24);
            if (v(1) > v(5)) fail(25);
            break;
        case base_function::linear:
            if (count != 4) fail(38);
            if (v(3) < 0.0 || v(4) < 0.0) fail(39);
            // This remark and the next one are notices, not errors: the run goes on with the
            // values as given. Only a wrong count or a negative 3rd or 4th parameter ends it.
            if (v(3) == v(4)) {
                out::print({"You specified a 'linear' doping function. However, I think"});
                out::print({"that you specified a constant doping function instead."});
            }
            if (v(1) >= v(2)) {
                out::print({"You specified a 'linear' doping function. However, I think"});
                out::print({"that the value of the 2nd parameter should be larger than"});
                out::print({"the value of the 1st parameter."});
            }
            break;
        // The constant function has no case of its own: its parameters are neither counted nor
        // examined, so an empty list is accepted.
        default:
            break;
        }
    }

    const std::vector<std::string>& names_;
    reports::doping_data_state s_;
    std::vector<int> only_region_lines_;   // per doping function, -1 without a region
    std::vector<int> concentration_lines_; // per doping function, -1 without a doping-concentration
};

} // namespace

void read_doping_data(const std::vector<std::string>& names) {
    // Needs para_doping_func to be set, with one record for each function number; read_doping_info
    // prepares both before the call.
    data_reader(names).read_all();
}

} // namespace sq3::doping_input
