// The checks of "$CBR-current" against the quantum regions, models and
// states of the device (see get_control_cbr.hpp).
#include "CBR/cbr_data.hpp"
#include "CBR/get_control_cbr.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace sq3::mod_get_control_cbr {

namespace {

namespace cc = control_cbr;
namespace qm = quantum_models;
namespace qs = quantum_solutions;
using fortran_format::item;

const std::string stars(79, '*');

// Turns a position into the unsigned index the vectors take. Callers that count from 1 subtract 1
// first, and a negative argument would wrap to a huge index.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// Regions count from 1 here, so the number must already have been checked against 1 ..
// num_qr_regions. check_somethings does that before check_geometry gets here.
const qm::quantum_reg_info& model(int region) {
    return at1(qm::def_quantum_modelsm, region);
}
// Carrier 1 stands for electrons and 2 for holes throughout these checks. The vector behind it
// counts from 0, hence carrier - 1.
int equations(int region, int carrier) {
    return model(region).sg_chargeV[u(carrier - 1)].num_sg;
}
// Eigenvalues kept for equation s of the carrier in the region.
int eigenvalues(int region, int carrier, int s) {
    // Read from the solution store and not from the model, so the store must already hold an entry
    // for equation s of this region and carrier.
    return at1(at1(qs::sgchargev[u(carrier - 1)].qcv, region).sgv, s).num_ev;
}
// The smallest number of eigenvalues of the carrier's equations in the region
// (a large number when it has none).
int fewest_eigenvalues(int region, int carrier) {
    // Starting from the largest int lets the first equation replace it: counts 12 and 8 give 8.
    // Without equations the start value is returned, so a test such as fewest < modes(1) fails and
    // nothing gets lowered.
    int fewest = std::numeric_limits<int>::max();
    for (int s = 1; s <= equations(region, carrier); ++s)
        fewest = std::min(fewest, eigenvalues(region, carrier, s));
    return fewest;
}

// Region numbers in the order of the lead table. The whole table is taken, whatever num_leads
// says, so the checks in check_somethings cover each entry.
std::vector<int> lead_regions() {
    std::vector<int> v;
    for (const auto& l : cbr_mod::cbr_leadv)
        v.push_back(l.lead_qr_num);
    return v;
}

// A free-format line: label, the numbers, and a closing text.
void list_line(std::string_view label, const std::vector<int>& values, std::string_view tail = {}) {
    // The label is the first item, the numbers follow in order, and an empty tail adds no item to
    // the line.
    std::vector<item> items{label};
    for (int v : values)
        items.emplace_back(v);
    if (!tail.empty()) items.emplace_back(tail);
    out::line(fortran_format::free_format(items));
}

// The two lines that name the lead region of an error of check_geometry.
void lead_place(int region, int lead) {
    // Used for errors in where the region lies or what it contains. model_place is its counterpart
    // for errors that are mended in the quantum model.
    out::print({"Please correct the definition of quantum region: ", region});
    out::print({"Corresponding to lead number: ", lead});
}
void model_place(int region, int lead) {
    out::print({"Please correct the definition of quantum model for quantum region: ", region});
    out::print({"Corresponding to lead number: ", lead});
}

// Where the boundary conditions of the carrier's model of quantum cluster
// `region`, the region of a lead that propagates along `direction`, stand:
// the lead needs Neumann along its direction and Dirichlet along the others.
void place_boundary_conditions(int region, int carrier, int direction, int dim) {
    // Indexed by axis - 1, so "100" belongs to x, "010" to y and "001" to z. The direction must
    // therefore lie in 1 .. 3.
    static constexpr const char* specifiers[] = {"boundary-condition-100", "boundary-condition-010",
                                                 "boundary-condition-001"};
    const std::string_view keyword = carrier == 1 ? "$quantum-model-electrons" : "$quantum-model-holes";
    static constexpr const char* axes[] = {"x;", "y;", "z;"};
    out::line(fortran_format::free_format({"The lead propagates along " + std::string(axes[direction - 1]) +
                                           " quantum cluster " + std::to_string(region) +
                                           " takes the boundary conditions of its model in " +
                                           std::string(keyword) + ":"}));
    // One entry of the keyword can serve several clusters, so an entry counts when its
    // cluster-numbers contain the region. Entries without that list are passed over.
    block_entries::entries e(keyword);
    while (e.next()) {
        const std::vector<int>* clusters = nullptr;
        if (!e.get("cluster-numbers", clusters) || !clusters ||
            std::find(clusters->begin(), clusters->end(), region) == clusters->end())
            continue;
        // Axes beyond the dimension of the domain are not looked at, which matches the range of
        // the test in check_lead_model.
        for (int o = 1; o <= dim; ++o) {
            std::string value;
            // A specifier missing from the entry has no input line to point at, so it is skipped.
            if (!e.get(specifiers[o - 1], value)) continue;
            // Printed for each axis that was given, including those already correct, so that the
            // reader sees the whole set beside what the lead needs.
            out::line(fortran_format::free_format({std::string(specifiers[o - 1]) + " = " + value +
                                                   ", where the lead needs " +
                                                   (o == direction ? "Neumann:" : "Dirichlet:")}));
            block_entries::place_lines(e.line(), keyword, specifiers[o - 1], block_entries::labels::compact);
        }
    }
}

void four_values(int main_min, int main_max, int lead_min, int lead_max) {
    out::print({"main_min = ", main_min, " , main_max = ", main_max});
    out::print({"lead_min = ", lead_min, " , lead_max = ", lead_max});
}

// After a stop on the position of a lead: where the lead's quantum cluster
// and the main one stand.
[[noreturn]] void stop_at_lead_and_main(int region) {
    block_entries::place_quantum_cluster(region);
    // When the lead region is the main region itself, its place is printed once instead of twice.
    if (cc::main_qr_num != region) block_entries::place_quantum_cluster(cc::main_qr_num);
    stop();
}

// Joins the bands of one material with single blanks for the error text. The blank is put before
// each word but the first, so none trails.
std::string words(const array2<std::string>& treat, int material) {
    std::string s;
    for (int b = 1; b <= treat.extent(2); ++b)
        s += (b > 1 ? " " : "") + treat(material, b);
    return s;
}

// Entry b of the bands of a material; bands beyond the list are classical.
std::string band_word(const array2<std::string>& treat, int material, int b) {
    // Padding with "class" lets two tables of different width be compared band by band, without
    // reading past the shorter one.
    return b <= treat.extent(2) ? treat(material, b) : std::string("class");
}

// Compares up to the wider table. With widths 2 and 3, the third word must be "class" for the
// materials to match, because the narrower table supplies "class" there.
bool same_bands(const array2<std::string>& a, int j, const array2<std::string>& b, int k) {
    const int n = std::max(a.extent(2), b.extent(2));
    for (int i = 1; i <= n; ++i)
        if (band_word(a, j, i) != band_word(b, k, i)) return false;
    return true;
}

// Steps 3.6 to 3.8 of one lead: its bands, equations, modes and boundaries.
void check_lead_model(int lead, int region, int direction, int dim, int n_el, int n_hl) {
    const auto& lm = model(region);
    const auto& mm = model(cc::main_qr_num);
    // Every material of the lead is held against every material of the main region, for both
    // carriers. One differing pair stops the run, so passing means that a carrier's bands agree
    // across all these materials.
    for (int carrier = 1; carrier <= 2; ++carrier)
        for (int j = 1; j <= lm.num_mat_qc; ++j)
            for (int k = 1; k <= mm.num_mat_qc; ++k) {
                // Both branches are members of the same type, so these references bind to the
                // tables themselves and no copy is made inside the triple loop.
                const auto& lt = carrier == 1 ? lm.treat_elc : lm.treat_hlc;
                const auto& mt = carrier == 1 ? mm.treat_elc : mm.treat_hlc;
                if (same_bands(lt, j, mt, k)) continue;
                const std::string name = carrier == 1 ? "treat_elC" : "treat_hlC";
                out::print({stars});
                out::print({"Error get_control_CBR: Same bands must be quantized in"});
                out::print({"main quantum region and lead quantum regions."});
                lead_place(region, lead);
                out::print({" lead:   material  = ", j});
                out::print({" device: material  = ", k});
                out::print({" lead:   " + name + " = ", words(lt, j)});
                out::print({" device: " + name + " = ", words(mt, k)});
                stop();
            }
    // Both carriers must match, also the one with no equations: a lead with hole equations beside
    // a main region without them stops here.
    if (equations(region, 1) != n_el || equations(region, 2) != n_hl) {
        out::print({stars});
        out::print({"ERROR in CBR-control: number of Schroedinger equations in"});
        out::print({"main and lead regions must be equal!"});
        model_place(region, lead);
        stop();
    }
    // A reference into the lead table, so lowering the modes below changes what the later steps
    // read.
    auto& modes = cbr_mod::lead(lead).num_modes_used;
    for (int carrier = 1; carrier <= 2; ++carrier) {
        const int n = equations(region, carrier);
        // A carrier without equations has neither eigenvalues nor boundary codes to test.
        if (n < 1) continue;
        const int fewest = fewest_eigenvalues(region, carrier);
        // Too many modes is a warning and not a stop: the number is lowered and the run goes on.
        // The lowered value also holds for the next carrier. With 20 modes asked for and 15
        // electron eigenvalues, a hole model would be tested against 15.
        if (fewest < modes(1)) {
            out::write("(A)", {" " + stars});
            out::write("(A)", {" Error get_control_CBR: Maximum number of modes must be less"});
            out::write("(A)", {" or equal to number of eigenvalues calculated."});
            out::write("(A,I5)",
                       {" Please correct the definition of quantum model for quantum cluster: ", region});
            out::write("(A,I5)", {" Corresponding to lead number: ", lead});
            out::write("(A,I5)", {" num-modes-per-lead = ", modes(1)});
            // Lists the eigenvalue count of each equation, so that the one that set the limit can
            // be found.
            for (int s = 1; s <= n; ++s)
                out::write("(A,I5,A,I5)", {" n = ", s, ": number-of-eigenvalues-per-band = ",
                                           eigenvalues(region, carrier, s)});
            out::write("(A,I5)", {" electrons ('1') or holes ('2'): ", carrier});
            // Fills the whole array although the test read its first entry, which keeps the
            // entries equal.
            modes.fill(fewest);
            out::write("(A,I5,A,I3,A)",
                       {" ==>   Using num-modes-per-lead = ", fewest, " for lead #", lead, "."});
        }
        // The boundary codes are kept per equation and per axis, so each equation is tested by
        // itself, and the first wrong one ends the run.
        for (int s = 1; s <= n; ++s) {
            const auto& codes = model(region).sg_chargeV[u(carrier - 1)].sg[u(s - 1)].boundary_codes;
            bool right = true;
            for (int o = 1; o <= dim; ++o) {
                const std::string expected = o == direction ? "neu" : "dir";
                // An equation with codes for fewer axes than the domain has counts as wrong. The
                // test also keeps the index below inside the vector.
                if (u(o) > codes.size()) {
                    right = false;
                    continue;
                }
                // The first three letters decide, so "neu" and "neumann" are taken alike. Once
                // right is false, no later word can turn it back.
                for (const std::string& w : codes[u(o - 1)])
                    right = right && w.substr(0, 3) == expected;
            }
            if (right) continue;
            out::print({stars});
            out::print({"ERROR in CBR-control: Neumann boundary conditions"});
            out::print({"have to be applied in propagation directon! And Dirichlet boundary"});
            out::print({"conditions for the remaining directions!"});
            model_place(region, lead);
            // Must come before the stop, since it prints the input lines the user has to change.
            place_boundary_conditions(region, carrier, direction, dim);
            stop();
        }
    }
}

// Step 3 of one lead: its thickness, its side of the device and its cross-section.
void check_lead_position(int lead, int dim) {
    // Not const, because the side of the device found below is stored in the lead record.
    auto& l = cbr_mod::lead(lead);
    const int r = l.lead_qr_num, d = l.propagation_direction;
    const std::string& c = l.propagation_directionc;
    // Tested before the grid is asked for its extent along d, so a two-dimensional run does not
    // look up a z axis.
    if (dim == 2 && d > 2) {
        out::print({stars});
        out::print({"ERROR in CBR-control: In two dimensions direction can be only 1 ('x') or 2 ('y') "});
        model_place(r, lead);
        out::print({"propagation-direction = ", d, " (", c, ")"});
        stop();
    }
    const auto [lead_min, lead_max] = structure_functions::getquclusterminmaxgridpoints(r, d);
    out::write("(A,I3,A,A1,A,I6,A,I6)", {" lead no. ", lead, ": minimum and maximum grid points along ", c,
                                         " direction: ", lead_min, ", ", lead_max});
    // Minimum and maximum are both inside the region, so two points differ by 1: points 10 and 11
    // pass, 10 to 12 give 2 and stop.
    if (std::abs(lead_max - lead_min) != 1) {
        out::print({stars});
        out::print({"ERROR in CBR-control: Size of lead quantum region wrong."});
        out::print({"The size of the lead quantum region in propagation direction"});
        out::print({"must be exactly 2 grid points. (This is currently the minimum size."});
        lead_place(r, lead);
        out::print({"minimum grid point along propagation direction: ", lead_min});
        out::print({"maximum grid point along propagation direction: ", lead_max});
        stop_at_lead_and_main(r);
    }
    const auto [main_min, main_max] = structure_functions::getquclusterminmaxgridpoints(cc::main_qr_num, d);
    out::write("(A,A1,A,I6,A,I6)", {"       device: minimum and maximum grid points along ", c,
                                    " direction: ", main_min, ", ", main_max});
    std::string side;
    // The lead ends one grid spacing before the device starts. For a lead on 10 .. 11 and a device
    // on 12 .. 40 the difference is 1, and the lead lies below.
    if (std::abs(main_min - lead_max) == 1) {
        l.lead_below_device_l = true;
        // The flag depends on the position alone. The axis just picks the wording, left for x and
        // below for the others.
        side = c == "x" ? " is left  of 'device'." : " is below    'device'.";
    } else if (std::abs(main_max - lead_min) == 1) {
        l.lead_below_device_l = false;
        side = c == "x" ? " is right  of 'device'." : " is above     'device'.";
    } else {
        out::print({stars});
        out::print({"ERROR in CBR-control: Position of lead quantum region wrong!"});
        out::print({"Gap between main quantum region and lead quantum region"});
        out::print({"in propagation direction must be equal to one grid spacing"});
        lead_place(r, lead);
        four_values(main_min, main_max, lead_min, lead_max);
        stop_at_lead_and_main(r);
    }
    out::write("(A,I3,A)", {" lead no. ", lead, side});
    // The remaining axes span the cross-section. The propagation axis is left out because the lead
    // has to lie outside the device there.
    for (int i = 1; i <= dim; ++i) {
        if (i == d) continue;
        const auto [lo, hi] = structure_functions::getquclusterminmaxgridpoints(r, i);
        const auto [mlo, mhi] = structure_functions::getquclusterminmaxgridpoints(cc::main_qr_num, i);
        // The bounds are inclusive, so a lead as wide as the device passes. With the device on 5
        // .. 20, a lead on 4 .. 20 stops.
        if (mlo <= lo && hi <= mhi) continue;
        out::print({stars});
        out::print({"ERROR in CBR-control: Position of lead quantum region wrong!"});
        out::print({"lead cross section must be within main cross section!"});
        lead_place(r, lead);
        four_values(mlo, mhi, lo, hi);
        stop_at_lead_and_main(r);
    }
}

} // namespace

// Runs the checks from the cheapest to those that depend on them: region numbers first, then the
// energy range, and check_geometry last. The order matters because check_geometry uses the region
// numbers as indices.
void check_somethings() {
    const int dim = module_common_masks::domain_dimension;
    const int nq = gitter::num_qr_regions;
    const auto leads = lead_regions();
    const auto outside = [nq](int r) { return r < 1 || r > nq; };
    // Ends the run itself, so the code after a call to it is not reached.
    const auto advice = [] {
        out::print({"Please check if you defined all relevant quantum regions"});
        out::print({"for the main region as well as for the lead quantum regions"});
        stop();
    };
    // The main region is looked up in every dimension: a number outside the
    // regions would read past their tables.
    if (outside(cc::main_qr_num)) {
        out::print({stars});
        out::print({"ERROR in CBR control: quantum region sepcified in"});
        out::print({"'main-qr-num' : ", cc::main_qr_num, " does not exist!"});
        advice();
    }
    // In one dimension the lead regions are not used by check_geometry, which skips its position
    // and model checks there, so their numbers are not tested either.
    if (dim > 1) {
        if (std::any_of(leads.begin(), leads.end(), outside)) {
            out::print({stars});
            out::print({"ERROR in CBR control: A quantum region specified in"});
            list_line("'lead-qr-numbers' : ", leads, " does not exist!");
            advice();
        }
        if (std::find(leads.begin(), leads.end(), cc::main_qr_num) != leads.end()) {
            out::print({stars});
            out::print({"ERROR in CBR control: A quantum region specified in"});
            list_line("'lead-qr-numbers'               : ", leads);
            out::print({" is identical to  'main-qr-num' : ", cc::main_qr_num});
            advice();
        }
        // Sorted in a copy, so the message still lists the leads as they were entered. Sorting
        // brings equal numbers together: 3, 5, 3 becomes 3, 3, 5 and the pair is found.
        auto sorted = leads;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            out::print({stars});
            out::print({"ERROR IN CBR control: quantum regions for leads must be all different!"});
            list_line("", leads);
            stop();
        }
    }
    // An empty or reversed energy range has no energy to compute at.
    if (!(cc::e_min < cc::e_max)) {
        out::print({stars});
        out::print({"ERROR in CBR control: E-min must be less than E-max."});
        stop();
    }
    // Two points are the least that enclose one energy step.
    if (cc::num_energy_gridpoints < 2) {
        out::print({stars});
        out::print({"ERROR in CBR control: num-energy-steps must be greater than 0."});
        stop();
    }
    check_geometry();
}

// Checks the leads against the device, then settles the values the calculation reads: carrier,
// number of equations, degeneracies, modes per lead, eigenvectors used and matrix size. It expects
// region numbers already checked by check_somethings, and later steps use the results of earlier
// ones.
void check_geometry() {
    const int dim = module_common_masks::domain_dimension;
    const int main = cc::main_qr_num;
    // Set before the leads are looked at. The allocation of the device arrays takes its node count
    // from here.
    cbr_mod::devicegridpoints = gitter::dim_qrv(main);
    out::write("(A,I2,A,I8)", {" number of (quantum) grid points in (main) quantum cluster no. ", main, ": ",
                               cbr_mod::devicegridpoints});
    // Counted once for the main region. They serve both as the numbers each lead must match and as
    // the choice of carrier below.
    const int n_el = equations(main, 1), n_hl = equations(main, 2);
    if (dim > 1)
        for (int lead = 1; lead <= cc::num_leads; ++lead) {
            const auto& l = cbr_mod::lead(lead);
            // Position comes first because it refuses a direction outside a two-dimensional
            // domain. The boundary test that follows would find no axis matching such a direction.
            check_lead_position(lead, dim);
            check_lead_model(lead, l.lead_qr_num, l.propagation_direction, dim, n_el, n_hl);
        }

    int carrier = 0;
    // Exactly one carrier may have equations. Counts of 1 and 0 select electrons, 0 and 2 select
    // holes, while 1 and 1 or 0 and 0 stop the run.
    if (n_hl == 0 && n_el >= 1) {
        carrier = 1;
        cc::cbr_chargec = "el";
        cc::num_sg_cbr = n_el;
    } else if (n_el == 0 && n_hl >= 1) {
        carrier = 2;
        cc::cbr_chargec = "hl";
        cc::num_sg_cbr = n_hl;
    } else {
        out::print({stars});
        out::print({"ERROR in CBR-control: Only one band allowed in CBR so far."});
        if (dim > 1 && cc::num_leads >= 1)
            out::print({"Please correct the definition of quantum model for quantum region: ",
                        cbr_mod::lead(cc::num_leads).lead_qr_num});
        stop();
    }

    // Sized by the equations of the chosen carrier, so num_sg_cbr has to be set first.
    cc::num_deg_v.allocate({cc::num_sg_cbr}, 0);
    for (int k = 1; k <= cc::num_sg_cbr; ++k)
        cc::num_deg_v(k) = at1(at1(qs::sgchargev[u(carrier - 1)].qcv, main).sgv, k).num_deg;

    for (int lead = 1; lead <= cc::num_leads; ++lead) {
        auto& modes = cbr_mod::lead(lead).num_modes_used;
        // A one-dimensional lead has a single mode. Otherwise the smallest requested number and
        // the eigenvalues of the lead region decide: 10 requested and 8 calculated give 8. The
        // mode array must hold at least one entry, because its minimum is read.
        int m = 1;
        if (dim > 1)
            m = std::min(*std::min_element(modes.begin(), modes.end()),
                         fewest_eigenvalues(cbr_mod::lead(lead).lead_qr_num, carrier));
        // Afterwards the entries are equal, so setsizeofcbrcontactmatrix can read the first one
        // for the lead.
        modes.fill(m);
        out::write("(A,I5,A,I3,A)", {" ==>   Using num-modes-per-lead = ", m, " for lead #", lead, "."});
    }

    auto& used = cc::num_eigenvectors_used;
    const int fewest = fewest_eigenvalues(main, carrier);
    // As with the modes, too large a number is lowered with a warning. The first entry is compared
    // and then the whole array is filled.
    if (fewest < used(1)) {
        // Captures by reference, so the first call lists the numbers as entered and the second,
        // after the fill, the ones in use.
        const auto entries = [&] { return std::vector<int>(used.begin(), used.end()); };
        out::print({"Warning $CBR-current:  Maximum number of eigenvectors used must be less"});
        out::print({"                       or equal to number of eigenvalues calculated."});
        list_line("     your input file:  num-eigenvectors-used = ", entries());
        used.fill(fewest);
        list_line("     ==>  I will use:  num-eigenvectors-used = ", entries());
    }

    // Has to follow the mode loop, whose final numbers it adds up. Two leads with 8 modes each
    // give a matrix of size 16.
    cc::dim_mat = setsizeofcbrcontactmatrix(cc::num_leads, "sg", 1);
}

// Gives the size of the contact matrix as a sum over the leads. A kind other than "kp" or "sg", or
// a band count that does not suit the kind, stops the run.
int setsizeofcbrcontactmatrix(int num_leads, std::string_view cbr_kindc, int num_bands) {
    // Trimmed first, so a kind padded with blanks still compares equal.
    const std::string kind(fortran_text::trim(cbr_kindc));
    const auto fail = [&](std::initializer_list<item> message) {
        out::print({"Error SetSizeofCBRContactMatrix: CBR_kindC = ", kind});
        out::print(message);
        stop();
    };
    if (kind == "kp") {
        if (num_bands != 1 && num_bands != 2 && num_bands != 4 && num_bands != 6 && num_bands != 8)
            fail({"number of bands must equal '1', '2', '4', '6' or '8' for k.p. num_bands = ", num_bands});
    } else if (kind == "sg") {
        if (num_bands != 1) fail({"number of bands must equal '1' for single-band. num_bands = ", num_bands});
    } else {
        fail({"CBR_kindC ill-defined."});
    }
    // Without leads the size is 0, and the lead table need not be filled.
    if (num_leads <= 0) return 0;
    // Guards the loop below, which would otherwise read past the end of the table.
    if (num_leads > static_cast<int>(cbr_mod::cbr_leadv.size()))
        fail({"the lead table holds ", static_cast<int>(cbr_mod::cbr_leadv.size()),
              " leads, num_leads = ", num_leads});
    int size = 0;
    for (int l = 1; l <= num_leads; ++l) {
        const auto& lead = cbr_mod::lead(l);
        // For "kp" a lead counts its contact points times the bands: 25 points and 8 bands add
        // 200. For "sg" it counts its modes, and a lead whose mode array is not allocated adds 0.
        size += kind == "kp" ? lead.num_contact_points * num_bands
                             : (lead.num_modes_used.allocated() ? lead.num_modes_used(1) : 0);
    }
    return size;
}

} // namespace sq3::mod_get_control_cbr
