/*
 * Estimates the energy of an exciton on a two-dimensional cross-section with a variational model:
 * electron and hole envelopes in x and y, and a Gaussian of length a in their relative z
 * coordinate. initialize_problem loads the envelopes, state energies and inverse masses from
 * output files and keeps them, in Bohr and Hartree, in one shared data object. The energy
 * functions then combine kinetic, screened Coulomb and state energies of the current envelopes and
 * leave the separate terms in that object. The grid helpers read it too, so initialization has to
 * come first. Integrals over x and y use interior nodes only.
 */
#include "optics/exciton2d.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "numerical_library/quadrature/gauss_laguerre.hpp"
#include "output/control_output.hpp"
#include "output/out_avs.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace sq3::exciton2d {

// Besides the input, this object holds the working state: vec_elm, vec_hlm and imu keep what the
// latest mixing or energy call left there. A result can therefore depend on the calls before it,
// and two evaluations must not run side by side.
module_data data;

void reset() {
    data = module_data{};
}

namespace {

const run_state::registrar registered{reset};

namespace pc = mod_physical_constants;

int nx() {
    return static_cast<int>(data.xv.size());
}
int ny() {
    return static_cast<int>(data.yv.size());
}
// The cell width is half the distance between the two neighbours, which also fits an uneven grid:
// nodes at 0, 1 and 3 give (3 - 0) / 2 = 1.5 for the middle one. Both neighbours are read, so i
// must lie within 2 .. nx() - 1; that is why the integrals leave out the border nodes.
double dx(int i) {
    return (at1(data.xv, i + 1) - at1(data.xv, i - 1)) / 2;
}
double dy(int j) {
    return (at1(data.yv, j + 1) - at1(data.yv, j - 1)) / 2;
}

// |psi|^2 dA on the interior points, (nx - 2) x (ny - 2), x fastest.
std::vector<double> interior_density(const array2<cplx>& psi) {
    // The loop order fixes the layout that pair_sum indexes by hand: node (i, j) lands at (j - 2)
    // * (nx - 2) + (i - 2). On a grid 5 nodes wide, node (3, 3) is entry 1 * 3 + 1 = 4. The cell
    // area is already included, so users of the result must not multiply by it again.
    std::vector<double> rho;
    rho.reserve(static_cast<std::size_t>(std::max(0, (nx() - 2) * (ny() - 2))));
    for (int j = 2; j <= ny() - 1; ++j)
        for (int i = 2; i <= nx() - 1; ++i)
            rho.push_back(std::norm(psi(i, j)) * dx(i) * dy(j));
    return rho;
}

// The spacing of the interior coordinates when they lie on a regular lattice
// within the precision of coordinates read from text (seven digits), else 0.
double uniform_spacing(const std::vector<double>& v) {
    const int n = static_cast<int>(v.size()) - 2; // interior points 2..size-1
    // The value only ever multiplies an offset of 0, so any positive number serves; returning 0
    // would switch pair_sum to its slower direct sum.
    if (n < 2) return 1.0;                        // a single interior line: no offsets but 0
    // The border nodes take no part: coordinates 0, 1, 2, 3, 4 give n = 3 and h = (3 - 1) / 2 = 1.
    // The negated test below turns away descending and coinciding coordinates as well as NaN.
    const double h = (at1(v, n + 1) - at1(v, 2)) / (n - 1);
    if (!(h > 0)) return 0.0;
    // Each point is compared with its lattice position counted from the first interior point, not
    // with its neighbour, so small errors in the steps cannot add up unnoticed.
    for (int i = 2; i <= n + 1; ++i)
        if (std::abs(at1(v, i) - at1(v, 2) - (i - 2) * h) > 1e-4 * h) return 0.0;
    return h;
}

// Only the joined text goes into the file name; the three separate codes are passed because the
// call takes them and are not used afterwards.
std::string bc_tag(std::string_view charge) {
    std::vector<std::string> codes(3, std::string(3, ' '));
    std::string text(9, ' ');
    getboundarycondschroed::getboundarycondition_sg(charge, 1, 1, 1, codes, &text);
    return directoryfileexist::file_label(std::string(fortran_text::trim(text)));
}

// The part of a state file name that the output of a sweep step puts
// after the band: "_ind" and the step, nothing outside a sweep.
std::string step_part(std::optional<int> sweep_index) {
    return sweep_index ? "_ind" + zero_padded_integer::int_to_char999(*sweep_index) : std::string();
}

std::string in_directory(const std::string& name) {
    return directoryfileexist::join_path(std::string(fortran_text::trim(control_output::sg_directory_out)),
                                         name);
}

void print_axis(std::string_view name, const std::vector<double>& v, std::string_view pad) {
    const int n = static_cast<int>(v.size());
    // Grids with fewer than three points print 0 for the missing entries instead of being indexed
    // out of range.
    const auto value = [&](int i) { return i >= 1 && i <= n ? at1(v, i) : 0.0; };
    out::print({std::string(name) + "(1:3)" + std::string(pad), value(1), value(2), value(3)});
    out::print({std::string(name) + "(max)" + std::string(pad), value(n - 1), value(n)});
}

// Reads the complex envelopes of one carrier, each normalised.
void read_states(const std::vector<std::string>& files, int nxv, int nyv, std::vector<array2<cplx>>& states) {
    states.assign(files.size(), array2<cplx>({nxv, nyv}));
    for (std::size_t k = 0; k < files.size(); ++k) {
        out_avs::read_avs_complex(files[k], 2, matrix_view<cplx>(states[k].flat().data(), nxv, nyv));
        // A state that vanishes on the interior would make normalize1 divide by zero and spread
        // NaN through all later sums. The negated comparison stops on a NaN norm too.
        if (!(std::abs(scalar_product(states[k], states[k]).real()) > 0))
            stop("Error initialize_problem: the wave function of the file '" + files[k] +
                 "' is zero on the interior points.");
        normalize1(states[k]);
    }
}

// Energies of one carrier relative to its first state, Hartree, from the
// eigenvalue table of its band, with the messages of the reading.
std::vector<double> carrier_energies(std::string_view head, std::string_view band, const std::string& step,
                                     const std::string& bc, int count, std::string_view label) {
    out::print({std::string(head)});
    out::print({" Probably the file name has to be adjusted."});
    const std::string file =
        in_directory("ev2D_" + std::string(band) + "001" + step + "_qc001_sg001_deg001_" + bc + ".dat");
    out::print({file});
    std::vector<double> e(static_cast<std::size_t>(count));
    get_energies(file, e);
    for (double& v : e)
        v /= pc::hartree_ev;
    // The copy is needed: the loop sets the first element to 0 at once, so subtracting e.front()
    // directly would leave the others unshifted. Energies of 1.50 and 1.56 eV thus become 0 and
    // 0.06 eV, here already in Hartree.
    const double first = e.empty() ? 0.0 : e.front();
    for (double& v : e)
        v -= first;
    list_line<double>(label, e);
    return e;
}

} // namespace

template <class T> void list_line(std::string_view text, std::span<const T> values) {
    std::vector<fortran_format::item> items;
    if (!text.empty()) items.emplace_back(std::string(text));
    for (const T& v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}
// The template is defined in this source file, so other translation units can link only against
// the element types instantiated here; a further type needs its own line.
template void list_line<double>(std::string_view, std::span<const double>);
template void list_line<cplx>(std::string_view, std::span<const cplx>);

// Sums c(k) times state k over the grid of out, which must already have its size because the loop
// bounds come from it; c may not be longer than the number of stored states. The sum is then
// normalised, so a common factor in c does not change the density. The returned factor f lets the
// caller turn c into the coefficients of the normalised state. Coefficients that cancel to a zero
// sum have no finite f.
double mix_states(const array3<cplx>& states, std::span<const cplx> c, array2<cplx>& out) {
    for (int j = 1; j <= out.extent(2); ++j)
        for (int i = 1; i <= out.extent(1); ++i) {
            cplx s{};
            for (int k = 1; k <= static_cast<int>(c.size()); ++k)
                s += at1(c, k) * states(i, j, k);
            out(i, j) = s;
        }
    double f = 0.0;
    normalize2(out, f);
    return f;
}

array2<cplx> state_of(const array3<cplx>& states, int k) {
    array2<cplx> s({states.extent(1), states.extent(2)});
    for (int j = 1; j <= s.extent(2); ++j)
        for (int i = 1; i <= s.extent(1); ++i)
            s(i, j) = states(i, j, k);
    return s;
}

// This is a true mean only if psi is normalised, since the sum is not divided by the norm. The
// inverse mass is averaged, not the mass, because the kinetic energy is linear in 1/m.
double imass_average(const array2<cplx>& psi, const array2<double>& im) {
    double s = 0.0;
    for (int j = 2; j <= ny() - 1; ++j)
        for (int i = 2; i <= nx() - 1; ++i)
            s += std::norm(psi(i, j)) * im(i, j) * dx(i) * dy(j);
    return s;
}

cplx scalar_product(const array2<cplx>& a, const array2<cplx>& b) {
    cplx s{};
    for (int j = 2; j <= ny() - 1; ++j)
        for (int i = 2; i <= nx() - 1; ++i)
            s += std::conj(a(i, j)) * b(i, j) * (dx(i) * dy(j));
    return s;
}

// The norm is taken over interior nodes, but the factor scales the border values too, so the whole
// array stays consistent. An envelope that is zero on the interior gives an infinite f;
// read_states checks for this before it normalises.
void normalize2(array2<cplx>& psi, double& f) {
    f = 1.0 / std::sqrt(std::abs(scalar_product(psi, psi).real()));
    for (cplx& v : psi.flat())
        v *= f;
}

void normalize1(array2<cplx>& psi) {
    double f = 0.0;
    normalize2(psi, f);
}

// Squared norm of the two-particle function c1 a(r) b(r') + c2 c(r) d(r'). The cross term of the
// two products keeps it from splitting into single-grid integrals in general, so all node pairs
// are visited and the cost grows with the square of the number of interior nodes.
double norm(const array2<cplx>& a, const array2<cplx>& b, const array2<cplx>& c, const array2<cplx>& d,
            cplx c1, cplx c2) {
    double s = 0.0;
    for (int j = 2; j <= ny() - 1; ++j)
        for (int i = 2; i <= nx() - 1; ++i) {
            const double da = dx(i) * dy(j);
            for (int l = 2; l <= ny() - 1; ++l)
                for (int k = 2; k <= nx() - 1; ++k)
                    s += std::norm(c1 * a(i, j) * b(k, l) + c2 * c(i, j) * d(k, l)) * da * dx(k) * dy(l);
        }
    return s;
}

void mat2sim(int nxmat, int nymat, const array2<double>& m, int nxv, int nyv, array2<double>& s) {
    if (nxv != nxmat - 1) {
        out::print({"Error mat2sim: nx /= nxmat-1. nx = ", nxv});
        out::print({"                     nxmat-1     = ", nxmat - 1});
        stop();
    }
    if (nyv != nymat - 1) {
        out::print({"Error mat2sim: ny /= nymat-1. ny = ", nyv});
        out::print({"                     nymat-1     = ", nymat - 1});
        stop();
    }
    s.allocate({nxv, nyv});
    // The borders repeat the first material row and column; an interior node
    // takes the mean of the four cells around it.
    for (int j = 1; j <= nyv; ++j)
        s(1, j) = m(1, j);
    for (int i = 1; i <= nxv; ++i)
        s(i, 1) = m(i, 1);
    for (int j = 1; j <= nyv; ++j)
        if (nxv >= 2) s(2, j) = m(1, j);
    for (int i = 1; i <= nxv; ++i)
        if (nyv >= 2) s(i, 2) = m(i, 1);
    // The start at 3 keeps i - 2 and j - 2 at 1 or above: s(3, 3) is the mean of m(1, 1), m(2, 1),
    // m(1, 2) and m(2, 2). Rows and columns 1 and 2 were filled above for this reason.
    for (int j = 3; j <= nyv; ++j)
        for (int i = 3; i <= nxv; ++i)
            s(i, j) = 0.25 * (m(i - 2, j - 2) + m(i - 1, j - 2) + m(i - 2, j - 1) + m(i - 1, j - 1));
}

void get_energies(const std::string& file_name, std::span<double> e) {
    directoryfileexist::fileexistread(file_name);
    std::ifstream f(directoryfileexist::native_path(file_name));
    std::string line;
    if (!std::getline(f, line)) stop("Error get_energies: the file '" + file_name + "' is empty.");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out::print({std::string(fortran_text::trim(line))});
    for (std::size_t k = 0; k < e.size(); ++k) {
        const int number = static_cast<int>(k) + 2;
        if (!std::getline(f, line))
            stop("Error get_energies: the file '" + file_name + "' ends at line " +
                 std::to_string(number - 1) + "; " + std::to_string(e.size()) + " energies are needed.");
        const char* b = line.c_str();
        char* end = nullptr;
        const long index = std::strtol(b, &end, 10);
        const char* after_index = end;
        const double value = std::strtod(after_index, &end);
        // strtol and strtod leave the end pointer at their start when they read no number, so the
        // two comparisons detect a missing index and a missing value. A line "3 0.125" gives index
        // 3 and value 0.125. The index is only printed; the place in e follows from the order of
        // the lines, and lines beyond e.size() are not read.
        if (after_index == b || end == after_index)
            stop("Error get_energies: the file '" + file_name + "', line " + std::to_string(number) +
                 ", holds no state number and energy: '" + std::string(fortran_text::trim(line)) + "'.");
        e[k] = value;
        out::print({static_cast<int>(index), value});
    }
}

// Compares the requested number of states per carrier with what the run solves and writes, and
// stops with the input line concerned. Counts below 1 pass here and are rejected by
// initialize_problem.
void check_state_counts() {
    namespace cn = control_numeric;
    namespace co = control_output;
    if (!cn::calculateexcitonl || module_common_masks::domain_dimension != 2) return;
    struct carrier {
        int code; // of the quantum models: 1 electrons, 2 holes
        int count, line;
        std::string_view specifier, window_min, window_max;
        int min_out, max_out;
    };
    const carrier carriers[] = {
        {1, cn::totalnumelstatesexciton, cn::totalnumelstatesexciton_line,
         "number-of-electron-states-for-exciton", "cb-min-ev", "cb-max-ev", co::sg_cb_min_ev_out,
         co::sg_cb_max_ev_out},
        {2, cn::totalnumhlstatesexciton, cn::totalnumhlstatesexciton_line,
         "number-of-hole-states-for-exciton", "vb-min-ev", "vb-max-ev", co::sg_vb_min_ev_out,
         co::sg_vb_max_ev_out},
    };
    for (const carrier& c : carriers) {
        // The states of band 1 of quantum cluster 1 that the run solves.
        int solved = 0;
        for (const type_qm_model& m : mod_qm_models::qm_models)
            if (m.carrier == c.code && m.model_type == 1 && m.cluster_number == 1 && !m.bands.empty() &&
                m.bands.front() == 1)
                solved = m.eigv;
        // The exciton reads states 1 .. count without gaps, so an output window that starts above
        // state 1 counts as nothing written. With 10 states solved and a window of 1 .. 6, written
        // is 6: a count of 6 passes and 8 stops the run.
        const int written = c.min_out > 1 ? 0 : std::min(solved, c.max_out);
        if (c.count <= written) continue;
        const auto n = [](int v) { return std::to_string(v); };
        out::print({"Error check_state_counts: " + std::string(c.specifier) + " = " + n(c.count) +
                    " asks for the wave functions of states 1 .. " + n(c.count) +
                    " of band 1 of quantum cluster 1,"});
        out::print({"but the run solves " + n(solved) +
                    " of them (number-of-eigenvalues-per-band) and writes the "
                    "states " +
                    n(c.min_out) + " .. " + n(c.max_out) + " (" + std::string(c.window_min) + ", " +
                    std::string(c.window_max) + " of $output-1-band-schroedinger)."});
        // A count from 1 up to what is written; where nothing is, no count is possible.
        if (written > 0)
            out::print({"The count must lie within 1 .. " + n(written) + "."});
        else if (solved == 0)
            out::print({"No count is possible: no state of band 1 of quantum cluster 1 is solved."});
        else
            out::print({"No count is possible: the states written start at state " + n(c.min_out) +
                        ", not at state 1."});
        block_entries::place_lines(c.line, "$numeric-control", c.specifier, block_entries::labels::compact);
        stop();
    }
}

// Rebuilds data from nothing, so results of an earlier step do not survive. The order matters: the
// counts must be at least 1 before the first file name is used, the grid must be known before the
// envelopes are read, and the envelopes must be normalised before the mass averages.
void initialize_problem(std::optional<int> sweep_index) {
    namespace cn = control_numeric;
    // This is the length of one Bohr radius in nm, so coordinates are divided by it: 10 nm become
    // about 189 Bohr.
    const double nm_to_bohr = pc::bohr_radius * 1e9;
    data = module_data{};

    data.epsilon = physical_data::epsilonv(1);
    out::write("(A,F16.6)", {" 2D exciton: static dielectric constant = ", data.epsilon});
    data.num_hl_states = cn::totalnumhlstatesexciton;
    data.num_el_states = cn::totalnumelstatesexciton;
    if (data.num_el_states < 1 || data.num_hl_states < 1)
        stop("Error initialize_problem: number-of-electron-states-for-exciton = " +
             std::to_string(data.num_el_states) + " and number-of-hole-states-for-exciton = " +
             std::to_string(data.num_hl_states) + " must be at least 1.");
    const std::string bc_e = bc_tag("el"), bc_h = bc_tag("hl");
    const std::string step = step_part(sweep_index);

    const auto wave_files = [&](std::string_view band, const std::string& bc, int count,
                                std::string_view what) {
        std::vector<std::string> files;
        for (int k = 1; k <= count; ++k) {
            files.push_back(in_directory("2D" + std::string(band) + "001" + step + "_qc001_sg001_deg001_" +
                                         bc + "_cmplx_ev" + zero_padded_integer::int_to_char999(k)));
            out::write("(A,A)", {what, files.back()});
        }
        return files;
    };
    const auto el_files = wave_files("cb", bc_e, data.num_el_states, " Reading electron wavefunction file: ");
    const auto hl_files = wave_files("vb", bc_h, data.num_hl_states, " Reading hole     wavefunction file: ");

    const auto grid = out_avs::get_size_coordinates_avs(el_files.front(), 2);
    const int nxv = grid.dim1, nyv = grid.dim2;
    out::write("(A,I12,A,I12,A)", {" nx * ny = ", nxv, " * ", nyv, "    (wavefunction grid)"});
    // Three nodes per direction are the least that leave one interior node with two neighbours for
    // dx and dy.
    if (nxv < 3 || nyv < 3)
        stop("Error initialize_problem: the wave-function grid of '" + el_files.front() + "' has " +
             std::to_string(nxv) + " x " + std::to_string(nyv) + " points; at least 3 x 3 are needed.");
    data.xv.assign(static_cast<std::size_t>(nxv), 0.0);
    data.yv.assign(static_cast<std::size_t>(nyv), 0.0);
    std::vector<double> zv(1);
    out_avs::read_coordinates_avs(el_files.front(), 2, nxv, nyv, 1, data.xv, data.yv, zv);
    for (auto* v : {&data.xv, &data.yv})
        for (double& c : *v)
            c /= nm_to_bohr;
    out::line(" Simulation grid");
    print_axis("xV", data.xv, "");
    print_axis("yV", data.yv, "");

    std::vector<array2<cplx>> el, hl;
    out::line(" Electron wave functions are read in...");
    read_states(el_files, nxv, nyv, el);
    out::line(" Hole     wave functions are read in...");
    read_states(hl_files, nxv, nyv, hl);
    data.vec_el_sbm.allocate({nxv, nyv, data.num_el_states});
    data.vec_hl_sbm.allocate({nxv, nyv, data.num_hl_states});
    // Writing the states one after another into the flat storage puts state k into the slab (i, j,
    // k), which relies on the last index varying slowest.
    for (auto [states, target] : {std::pair{&el, &data.vec_el_sbm}, std::pair{&hl, &data.vec_hl_sbm}}) {
        auto flat = target->flat();
        std::size_t at = 0;
        for (const auto& s : *states)
            for (const cplx& v : s.flat())
                flat[at++] = v;
    }
    // These are only given their size here; mix_states fills them later and takes its loop bounds
    // from them.
    data.vec_elm.allocate({nxv, nyv});
    data.vec_hlm.allocate({nxv, nyv});

    data.el_env = carrier_energies("Get energies of excited electron states.", "cb", step, bc_e,
                                   data.num_el_states, "Excited electron energies = ");
    data.hole_env = carrier_energies(" Get energies of excited hole states.", "vb", step, bc_h,
                                     data.num_hl_states, "Excited hole     energies = ");

    out::line(" Calculation of the reduced inverse effective mass.");
    const std::string el_mass = in_directory("mass_tensor2D_cb001_qc001_sg001_deg001_im_zz");
    const std::string hl_mass = in_directory("mass_tensor2D_vb001_qc001_sg001_deg001_im_zz");
    // The size of the hole file is used for both carriers, so the electron mass file must lie on
    // the same material grid.
    const auto mat = out_avs::get_size_coordinates_avs(hl_mass, 2);
    const int nxmat = mat.dim1, nymat = mat.dim2;
    out::write("(A,I12,A,I12,A)",
               {" Material grid size: nxmat * nymat = ", nxmat, " * ", nymat, "    (material grid)"});
    std::vector<double> xmat(static_cast<std::size_t>(nxmat)), ymat(static_cast<std::size_t>(nymat)), zmat(1);
    out_avs::read_coordinates_avs(hl_mass, 2, nxmat, nymat, 1, xmat, ymat, zmat);
    for (auto* v : {&xmat, &ymat})
        for (double& c : *v)
            c /= nm_to_bohr;
    out::line(" Material grid");
    for (const auto& entry : {std::pair{"x", &xmat}, std::pair{"y", &ymat}}) {
        const char* name = entry.first;
        const std::vector<double>& coords = *entry.second;
        const int n = static_cast<int>(coords.size());
        const auto value = [&](int i) { return i >= 1 && i <= n ? at1(coords, i) : 0.0; };
        out::print({std::string(name) + "matV(1:3) = ", value(1), value(2), value(3)});
        out::print({std::string(name) + "matV(max) = ", value(n - 1), value(n)});
        out::print({"      max  = ", n - 1, n});
    }
    array2<double> im_el({nxmat, nymat}), im_hl({nxmat, nymat});
    out_avs::read_avs_real(el_mass, 2, matrix_view<double>(im_el.flat().data(), nxmat, nymat));
    out_avs::read_avs_real(hl_mass, 2, matrix_view<double>(im_hl.flat().data(), nxmat, nymat));
    out::print({"SIZE(im_hl_zz_simM) = ", nxv, " * ", nyv});
    out::print({"iiii", nxv, nyv});
    mat2sim(nxmat, nymat, im_el, nxv, nyv, data.im_el_zz_simm);
    mat2sim(nxmat, nymat, im_hl, nxv, nyv, data.im_hl_zz_simm);

    const double me = imass_average(state_of(data.vec_el_sbm, 1), data.im_el_zz_simm);
    out::print({"electron 1/m_zz ", me});
    const double mh = imass_average(state_of(data.vec_hl_sbm, 1), data.im_hl_zz_simm);
    out::print({"hole     1/m_zz ", mh});
    // Inverse masses add up to the inverse reduced mass: 15 and 2 give 17, or a reduced mass of
    // about 0.059. This value belongs to the first state of each carrier;
    // exciton_energy_hl_excited replaces it by that of its mixed envelopes.
    data.imu = me + mh;
    out::print({"Reduced mass: 1/mu = 1/m_e + 1/m_h"});
    out::print({"1/mu{zz} = ", data.imu, " [1/m0]"});
    out::print({"  mu{zz} = ", 1.0 / data.imu, "   [m0]"});
}

namespace {

// The pair sum F(z) = sum over interior electron and hole points of
// rho_e rho_h / sqrt(dx^2 + dy^2 + z^2) of the current envelopes. On a
// regular interior grid the kernel depends on a pair only through its
// offsets |i - i'| and |j - j'|: the density products are summed per offset
// once, and every height z then costs one term per offset.
class pair_sum {
  public:
    // The densities are copied from vec_elm and vec_hlm on construction, so an object must be
    // built after the envelopes are mixed and does not follow later changes. Building the offset
    // table visits every pair once; if it is not requested or an axis is uneven, q_ stays empty
    // and the direct sum is used.
    explicit pair_sum(bool by_offset)
        : mx_(nx() - 2), my_(ny() - 2), re_(interior_density(data.vec_elm)),
          rh_(interior_density(data.vec_hlm)) {
        hx_ = uniform_spacing(data.xv);
        hy_ = uniform_spacing(data.yv);
        offset_ = by_offset && hx_ > 0 && hy_ > 0;
        if (!offset_) return;
        q_.assign(static_cast<std::size_t>(mx_ * my_), 0.0);
        for (int j = 0; j < my_; ++j)
            for (int jj = 0; jj < my_; ++jj) {
                double* row = q_.data() + static_cast<std::size_t>(std::abs(j - jj) * mx_);
                const double* e = re_.data() + static_cast<std::size_t>(j * mx_);
                const double* h = rh_.data() + static_cast<std::size_t>(jj * mx_);
                for (int i = 0; i < mx_; ++i) {
                    if (e[i] == 0.0) continue;
                    // Two loops take the place of an absolute value: for three points in x, the
                    // pairs (2, 0) and (0, 2) both add to row[2].
                    for (int ii = 0; ii <= i; ++ii)
                        row[i - ii] += e[i] * h[ii];
                    for (int ii = i + 1; ii < mx_; ++ii)
                        row[ii - i] += e[i] * h[ii];
                }
            }
    }

    // z must not be 0: an electron and a hole on the same node then have distance 0 and the term
    // divides by zero. Only z squared enters, so the result is even in z.
    double operator()(double z) const {
        const double z2 = z * z;
        double s = 0.0;
        if (offset_) {
            for (int b = 0; b < my_; ++b) {
                const double yb = b * hy_;
                const double* row = q_.data() + static_cast<std::size_t>(b * mx_);
                for (int a = 0; a < mx_; ++a) {
                    const double xa = a * hx_;
                    s += row[a] / std::sqrt(xa * xa + yb * yb + z2);
                }
            }
            return s;
        }
        for (int i = 0; i < mx_; ++i)
            for (int j = 0; j < my_; ++j) {
                const double e = re_[static_cast<std::size_t>(j * mx_ + i)];
                if (e == 0.0) continue;
                for (int ii = 0; ii < mx_; ++ii) {
                    // Loop index 0 stands for grid node 2, the first interior one, hence the shift
                    // by 2. The direct sum reads the coordinates from data at call time, while its
                    // densities are those from construction.
                    const double ddx = at1(data.xv, i + 2) - at1(data.xv, ii + 2);
                    for (int jj = 0; jj < my_; ++jj) {
                        const double ddy = at1(data.yv, j + 2) - at1(data.yv, jj + 2);
                        s += e * rh_[static_cast<std::size_t>(jj * mx_ + ii)] /
                             std::sqrt(ddx * ddx + ddy * ddy + z2);
                    }
                }
            }
        return s;
    }

  private:
    int mx_, my_;
    std::vector<double> re_, rh_, q_;
    double hx_ = 0.0, hy_ = 0.0;
    bool offset_ = false;
};

} // namespace

// f must have room for at least z.size() values. With by_offset false the direct sum is forced,
// which gives a way to compare both paths.
void coulomb_pair_sums(std::span<const double> z, std::span<double> f, bool by_offset) {
    const pair_sum sum(by_offset);
    for (std::size_t k = 0; k < z.size(); ++k)
        f[k] = sum(z[k]);
}

// Integrates F(z) exp(-alpha z^2) from z0 to infinity with n Gauss-Laguerre points, after the
// substitution x = sqrt(alpha) (z - z0), and multiplies by sqrt(alpha / pi) / eps. alpha must be
// positive. For z0 = 0 the heights still stay above 0, because Laguerre nodes are positive, and F
// remains finite.
double coulomb_integration_infinity(double alpha, double eps, double z0, int n) {
    std::vector<double> x(static_cast<std::size_t>(std::max(n, 0))), w(x.size());
    gausslaguerre::gaulag(n, 0.0, x, w);
    const double root = std::sqrt(alpha);
    const pair_sum sum(true);
    double s = 0.0;
    for (int k = 1; k <= n; ++k) {
        const double zk = at1(x, k) / root + z0;
        const double vk = z0 * root + at1(x, k);
        // Laguerre weights already contain exp(-x), which the factor exp(x) takes out again,
        // leaving the Gaussian as the integrand. With alpha = 4, z0 = 0 and x = 1, zk is 0.5 and
        // vk is 1, so the two exponentials cancel and g is F(0.5) times the weight.
        const double g = sum(zk) * std::exp(-vk * vk) * std::exp(at1(x, k)) * at1(w, k);
        // The terms are taken as finished at the first one that is not above the limit, and the
        // rest are dropped. The negated form also ends the sum on NaN without adding it.
        if (!(g > 1e-14)) {
            out::print({"Coulomb energy converged after ", k - 1, " points."});
            break;
        }
        s += g;
        out::print({"k = ", k, " int = ", s});
    }
    // The last division by root belongs to dz = dx / root; it cancels the sqrt(alpha) of the
    // normalised Gaussian.
    return std::sqrt(alpha / 3.141592653589793) * s / eps / root;
}

// Expectation value of -(1 / (2 mu)) d^2/dz^2 for a normalised Gaussian exp(-alpha z^2 / 2), which
// is alpha / (4 mu). For a = 2, alpha is 0.5 and the result is 0.125 times imu.
double kinetic_energy(double alpha) {
    return alpha * 0.25 * data.imu;
}

namespace {

void print_coefficients(std::string_view text, std::span<const cplx> c, double f) {
    std::vector<cplx> scaled(c.begin(), c.end());
    for (cplx& v : scaled)
        v *= f;
    list_line<cplx>(text, scaled);
}

void print_length(double a) {
    out::print({"a     = ", a * pc::bohr_radius * 1e9, " [nm]  exciton radius (variational parameter)"});
    out::print({"a     = ", a, " [a_B] exciton radius (variational parameter)"});
}

// E_kin - 2 C of the current envelopes (Hartree), with the messages and the
// module copies of both terms.
double kinetic_and_coulomb(double a, double excited) {
    const double alpha = 2 / (a * a);
    out::print({"alpha = ", alpha, " (Note: alpha = 2 / a^2)"});
    const double ekin = kinetic_energy(alpha);
    out::print({"E_kin = ", ekin * pc::hartree_ev * 1000, " [meV]"});
    data.kineticenergyout = ekin * pc::hartree_ev;
    if (!std::isnan(excited))
        out::print({"E of excited states = ", excited * pc::hartree_ev * 1000, " [meV]"});
    const double c = coulomb_integration_infinity(alpha, data.epsilon, 0.0, 20);
    out::print({"E_pot = ", -2 * c * pc::hartree_ev * 1000, " [meV]"});
    data.coulombenergyout = -2 * c * pc::hartree_ev;
    // c covers the half line z > 0 only; the integrand is even in z, so the factor 2 gives the
    // whole line, and the minus sign makes it an attraction.
    return ekin - 2 * c;
}

} // namespace

// Mixes both carriers, refreshes the reduced mass and returns the full energy. The order is
// binding: the mass average needs the new envelopes, and the kinetic and Coulomb terms need both.
// The calls replace vec_hlm, vec_elm and imu for whatever runs next.
double exciton_energy_hl_excited(double a, std::span<const cplx> c_el, std::span<const cplx> c_hl) {
    const double fh = mix_states(data.vec_hl_sbm, c_hl, data.vec_hlm);
    double es = 0.0;
    // The weights |f c(k)|^2 sum to 1 for orthonormal states: c = (1, 1) gives 0.5 each. Hole
    // energies enter with a minus sign, so a hole state below the first one on the electron energy
    // scale raises the exciton energy.
    for (int k = 1; k <= static_cast<int>(c_hl.size()); ++k)
        es -= std::norm(fh * at1(c_hl, k)) * at1(data.hole_env, k);
    print_coefficients("Hole     coefficients: ", c_hl, fh);
    out::print({"E_holes     = ", es * pc::hartree_ev * 1000, " [meV]"});
    data.holeenergiesout = es * pc::hartree_ev;

    const double fe = mix_states(data.vec_el_sbm, c_el, data.vec_elm);
    // es keeps running from the hole part, so the electron share is recovered below by subtracting
    // the stored hole energy.
    for (int k = 1; k <= static_cast<int>(c_el.size()); ++k)
        es += std::norm(fe * at1(c_el, k)) * at1(data.el_env, k);
    print_coefficients("Electron coefficients: ", c_el, fe);
    out::print({"E_electrons = ", es * pc::hartree_ev * 1000 - data.holeenergiesout * 1000, " [meV]"});
    data.electronenergiesout = es * pc::hartree_ev - data.holeenergiesout;

    data.imu =
        imass_average(data.vec_elm, data.im_el_zz_simm) + imass_average(data.vec_hlm, data.im_hl_zz_simm);
    out::print({"Reduced mass: 1/mu = 1/m_e + 1/m_h"});
    out::print({"1/mu{zz} = ", data.imu, " [1/m0]"});
    out::print({"  mu{zz} = ", 1.0 / data.imu, "   [m0]"});
    print_length(a);
    return kinetic_and_coulomb(a, es) + es;
}

// Uses vec_elm, vec_hlm and imu as they stand. initialize_problem sets imu but does not fill the
// two envelopes, so they must have been mixed before this call.
double exciton_energy_ground(double a) {
    print_length(a);
    return kinetic_and_coulomb(a, std::nan(""));
}

} // namespace sq3::exciton2d
