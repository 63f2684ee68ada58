// The reader of "$quantum-dot-layer-density": three walks over the entries
// (count, check the numbering, read), then the check of the bound-state sets
// the layers name.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "densities/special_densities/bound_states_1d.hpp"
#include "densities/special_densities/mod_special_densities1d.hpp"
#include "densities/special_densities/special_input_messages.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <cmath>
#include <string>
#include <string_view>

namespace sq3::mod_get_special_densities {

namespace {

using block_entries::entries;
namespace sd = mod_special_densities1d;
namespace msg = special_input_messages;

// Shared by the readers and the messages below, so that an error always points to the block being
// read.
constexpr std::string_view keyword = "$quantum-dot-layer-density";
// Full width at half maximum over standard deviation: 2 sqrt(2 ln 2).
constexpr double fwhm_per_sigma = 2.3548200450309493;

// Reads one scalar straight into its destination and reports a missing specifier with the line of
// the current entry.
template <class T> void required(entries& e, std::string_view specifier, std::string_view message, T& value) {
    if (!e.get(specifier, value)) msg::missing(true, message, keyword, specifier, e.line());
}

// A copy: the entry reuses its list storage for the next list it reads.
template <class T> std::vector<T> required_list(entries& e, std::string_view specifier) {
    const std::vector<T>* v = nullptr;
    if (!e.get(specifier, v))
        msg::missing(false, "missing specifier for '" + std::string(specifier) + "' ", keyword, specifier,
                     e.line());
    return *v;
}

// "yes" sets the flag, "no" clears it; anything else is reported and leaves it false.
bool yes_no(entries& e, std::string_view specifier, std::string_view message) {
    std::string v;
    required(e, specifier, message, v);
    // Only trailing blanks are dropped, so "yes  " counts as "yes", while " yes" or "Yes" is
    // reported as wrong input.
    while (!v.empty() && v.back() == ' ')
        v.pop_back();
    if (v == "yes") return true;
    if (v != "no") {
        msg::asterisks();
        out::print({"wrong input for :"});
        msg::place(keyword, specifier, e.line());
        out::print({"input should be either 'yes' or 'no' !"});
    }
    return false;
}

// Compares the length of a list with the count given separately in the input: a count of 2 with
// three values stops the run. A count of 0 accepts only an empty list, and a negative count
// matches no list.
template <class T>
void check_count(entries& e, const std::vector<T>& v, int count, std::string_view count_name,
                 std::string_view specifier) {
    if (static_cast<int>(v.size()) == count) return;
    msg::asterisks();
    out::print({"number of entries must be equal to '" + std::string(count_name) + "'  "});
    msg::place(keyword, specifier, e.line());
    stop();
}

// The levels of one carrier: energies and widths in eV (widths as full
// widths at half maximum), degeneracies and occupation flags.
void read_levels(entries& e, const char* band, int count, std::vector<double>& energies,
                 std::vector<double>& widths, std::vector<int>& degeneracies, std::vector<int>& occupations) {
    // The band prefix builds the specifier names, so one routine serves both carriers: "cb" leads
    // to "cb-eigenvalues", "cb-width-eigenvalues" and so on. The four lists are parallel, with
    // entry n of each describing level n, which is why each must have exactly count values.
    const std::string b(band);
    const std::string count_name = b + "-number-of-eigenvalues";
    const double q = std::abs(mod_physical_constants::electron_charge);
    const auto ev = required_list<double>(e, b + "-eigenvalues");
    check_count(e, ev, count, count_name, b + "-eigenvalues");
    const auto w = required_list<double>(e, b + "-width-eigenvalues");
    check_count(e, w, count, count_name, b + "-width-eigenvalues");
    const auto g = required_list<int>(e, b + "-degeneracy-eigenvalues");
    check_count(e, g, count, count_name, b + "-degeneracy-eigenvalues");
    const std::vector<int>* occ_list = nullptr;
    if (!e.get(b + "-occupy-levels", occ_list))
        msg::missing(false, "missing specifier  ", keyword, b + "-occupy-levels", e.line());
    // Copied at once for the same reason as in required_list: the pointer refers to storage that
    // the entry reuses.
    const std::vector<int> occ = *occ_list;
    check_count(e, occ, count, count_name, b + "-occupy-levels");
    for (int o : occ)
        if (o < -1 || o > 1) {
            out::print({"ERROR **********************************************"});
            msg::place(keyword, b + "-occupy-levels", e.line());
            out::print({"VALUE must be -1,0,1 nothing else!"});
            out::print({"-1 means level is unoccupied"});
            out::print({"0 means level is occupied with fermi distribution"});
            out::print({"1 means level is occupied with 100%"});
            stop();
        }
    // The level is a Gaussian of this width: a width of 0 or below has none.
    for (double x : w)
        if (!(x > 0.0)) {
            // The test above is phrased as not greater than 0, so a width that is not a number is
            // turned away here too.
            msg::asterisks();
            out::print({"level width must be above 0: ", x});
            msg::place(keyword, b + "-width-eigenvalues", e.line());
            stop();
        }
    // The output vectors are touched only after all four lists have passed their checks. Energies
    // and widths are multiplied by the magnitude of the electron charge; the input values stay in
    // eV.
    energies.clear(), widths.clear();
    for (double x : ev)
        energies.push_back(x * q);
    // Stores the standard deviation, not the full width: an input of 0.02355 eV becomes about 0.01
    // eV, times the charge.
    for (double x : w)
        widths.push_back(x * q / fwhm_per_sigma);
    degeneracies = g;
    occupations = occ;
}

// Common end for a layer that names an unusable bound-state set. It names the keyword and
// specifier but no input line, because the check runs after the walk over the entries is over.
[[noreturn]] void set_error(std::string_view what, std::string_view specifier) {
    out::print({"ERROR in module 'get_special_densities_input'"});
    out::print({what});
    out::print({"keyword : '$quantum-dot-layer-density'"});
    out::print({"specifier: '" + std::string(specifier) + "'"});
    stop();
}

// A set number is valid when it lies in 1 .. num_of_sets and the set was read for the wanted
// carrier. The range must be tested first, since the number then indexes bound_states. A set whose
// carrier was left blank matches neither "el" nor "hl" and stops here.
void check_set(int set, std::string_view carrier, std::string_view specifier) {
    namespace bs = bound_states_1d;
    if (set < 1 || set > bs::num_of_sets)
        set_error("specified set of bound states does not exist!", specifier);
    if (at1(bs::bound_states, set).chargec != carrier)
        set_error("specified set of bound states has wrong charge!", specifier);
}

void get_quantum_dot_layer_dens() {
    const int count = msg::numbered_entries(keyword, "density-number");
    // Count and list are reset before the early return, so a run step without layers does not keep
    // those of an earlier one.
    sd::num_dot_layer_dens = count;
    sd::dotlayerv.clear();
    if (count == 0) return;
    sd::dotlayerv.assign(static_cast<std::size_t>(count), sd::dot_layer{});

    for (entries e(keyword); e.next();) {
        int number = 0;
        if (!e.get("density-number", number)) continue;
        // The density number, not the position in the block, selects the element, so it has to lie
        // in 1 .. count; numbered_entries is called first for that.
        sd::dot_layer& d = at1(sd::dotlayerv, number);
        required(e, "quantum-region", "missing specifier for quantum region", d.quantum_region);
        // With two quantum clusters, 1 and 2 pass while 0 and 3 stop. The cluster count must
        // therefore be known before this reader runs.
        if (d.quantum_region < 1 || d.quantum_region > gitter::num_qr_regions) {
            msg::asterisks();
            out::print({"quantum region does not exist: ", d.quantum_region});
            out::print({"number of quantum regions: ", gitter::num_qr_regions});
            msg::place(keyword, "quantum-region", e.line());
            stop();
        }
        // Sheet density and width are scaled in place right after reading, so the layer holds only
        // scaled values: a density of 5e10 is kept as 5e14.
        required(e, "sheet-density", "missing specifier for sheet_dens", d.sheet_dens);
        d.sheet_dens *= 10000.0;
        required(e, "sheet-width", "missing specifier for sheet_width", d.sheet_width);
        d.sheet_width *= mod_input_scaling::l0;
        d.model_active = yes_no(e, "model-active", "missing specifier for model-active");
        d.use_sg_states = yes_no(e, "use-bound-states", "missing specifier for use_sg_states");
        // The set numbers are only stored here; whether such sets exist is checked after the loop
        // for all layers together.
        required(e, "cb-set-number", "missing specifier for cb-band-number", d.cb_set_number);
        required(e, "cb-number-of-eigenvalues", "missing specifier for cb_num_eigenvalues",
                 d.cb_num_eigenvalues);
        // The number of levels must be read before this call, because it is what the list lengths
        // are compared with.
        read_levels(e, "cb", d.cb_num_eigenvalues, d.cb_eigenvaluesv, d.cb_widthv, d.cb_degeneracyv,
                    d.cb_occupyv);
        required(e, "vb-set-number", "missing specifier for vb-band-number", d.vb_set_number);
        required(e, "vb-number-of-eigenvalues", "missing specifier for vb_num_eigenvalues",
                 d.vb_num_eigenvalues);
        read_levels(e, "vb", d.vb_num_eigenvalues, d.vb_eigenvaluesv, d.vb_widthv, d.vb_degeneracyv,
                    d.vb_occupyv);
    }

    // Reached only when at least one layer was given, and applied even to layers with model-active
    // or use-bound-states set to "no". The bound-state block must have been read earlier, or
    // num_of_sets is still 0 and the run stops.
    if (bound_states_1d::num_of_sets == 0) {
        out::print({"ERROR in module 'get_special_densities_input'"});
        out::print({"A set of bound states has to be specified in input"});
        out::print({"using keyword '$quantum-bound-states'"});
        stop();
    }
    // Hole sets are checked before electron sets, so a layer with both wrong reports only
    // "vb-set-number".
    for (const sd::dot_layer& d : sd::dotlayerv) {
        check_set(d.vb_set_number, "hl", "vb-set-number");
        check_set(d.cb_set_number, "el", "cb-set-number");
    }
}

} // namespace

// The one entry point, as the rest sits in the unnamed namespace. Errors stop the run inside, so
// after a return each stored layer names an existing electron set and an existing hole set.
void get_special_densities_input() {
    get_quantum_dot_layer_dens();
}

} // namespace sq3::mod_get_special_densities
