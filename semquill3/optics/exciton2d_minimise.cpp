// The quantum-wire exciton: the report file, the Nelder-Mead minimisation
// of the energy over the exciton length and the mixing coefficients, the
// result block and the oscillator strengths of the mixed envelopes; and a
// truncated-Newton minimisation of the ground-state energy over the length.
#include "optics/exciton2d.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/minimization/nelder_mead.hpp"
#include "numerical_library/minimization/truncated_newton.hpp"
#include "output/field_text.hpp"

#include <cmath>
#include <fstream>
#include <vector>

namespace sq3::exciton2d {

namespace {

namespace pc = mod_physical_constants;
namespace ff = fortran_format;

// The finite-difference step of the truncated-Newton gradient (a_H).
constexpr double accrcy = 20.0;

// Coefficients of both carriers from the parameter vector: state 1 of each
// carrier is the reference 1 + 0i, p(2k-2) + i p(2k-1) the electron state k,
// p(2 n_el + 2k - 4) + i p(2 n_el + 2k - 3) the hole state k.
void coefficients(std::span<const double> p, std::vector<cplx>& c_el, std::vector<cplx>& c_hl) {
    // Worked example with ne = 2 and nh = 3: p(1) is the length, p(2) and p(3) give electron state
    // 2, p(4) and p(5) hole state 2, p(6) and p(7) hole state 3, seven parameters in all.
    const int ne = data.num_el_states, nh = data.num_hl_states;
    c_el.assign(static_cast<std::size_t>(ne), cplx{});
    c_hl.assign(static_cast<std::size_t>(nh), cplx{});
    // The mixture is normalised later, so a common factor of one carrier's coefficients carries no
    // information. Fixing state 1 at 1 removes that freedom from the search; the price is that a
    // mixture without state 1 cannot be expressed.
    at1(c_el, 1) = 1.0;
    at1(c_hl, 1) = 1.0;
    for (int k = 2; k <= ne; ++k)
        at1(c_el, k) = {at1(p, 2 * k - 2), at1(p, 2 * k - 1)};
    for (int k = 2; k <= nh; ++k)
        at1(c_hl, k) = {at1(p, 2 * ne + 2 * k - 4), at1(p, 2 * ne + 2 * k - 3)};
}

} // namespace

// Objective of the Nelder-Mead search, in meV. Besides returning f, an evaluation rewrites the
// mixed envelopes and energy terms in the module data, so after a search these belong to the last
// point tried.
void objfun(std::span<const double> p, double& f) {
    const int n = static_cast<int>(p.size());
    // One length plus two reals for each state above the first gives n = 2 ne + 2 nh - 3. The test
    // stands before coefficients(), which indexes p by the state counts without looking at its
    // size.
    if (2 * data.num_hl_states + 2 * data.num_el_states != n + 3)
        stop("Error objfun: Number of parameters is insufficient.");
    std::vector<cplx> c_el, c_hl;
    coefficients(p, c_el, c_hl);
    f = exciton_energy_hl_excited(at1(p, 1), c_el, c_hl) * pc::hartree_ev * 1000;
    out::print({"objfun: function value = ", f, " [meV]"});
}

// Runs the simplex search in place: p holds the start on entry and the result on return, f_min the
// energy there. A positive fault gives a warning and the run goes on; a negative one prints
// nothing here.
void tminim(std::span<double> p, std::span<double> step, int n, double& f_min) {
    std::vector<double> var(static_cast<std::size_t>(n));
    int fault = 0;
    nelder_mead::minim(
        p, step, n, f_min, 250, 10, 0.01, 2 * n, 0, 0.01, var,
        [](std::span<const double> x, double& value) { objfun(x, value); }, fault);
    if (fault == 0) {
        out::print({"tminim: Minimum is equal to ", f_min, " [meV]"});
        out::print({"at the point"});
        list_line<double>("", p.first(static_cast<std::size_t>(n)));
    } else if (fault > 0) {
        out::print({"Warning tminim: Minimization error = ", fault});
        if (fault == 1) out::print({"Warning tminim: Maximum number of function evaluations exceeded."});
    }
}

void overlap_exciton2d(const std::string& directory, const std::string& report,
                       std::optional<int> sweep_index) {
    // This comes first because the state counts that size the parameter vector are read from the
    // module data it fills.
    initialize_problem(sweep_index);
    const int ne = data.num_el_states, nh = data.num_hl_states;
    const int n = 2 * ne + 2 * nh - 3;
    // The search starts from the unmixed pair: zero coefficients leave just state 1 of both
    // carriers. The length starts at 300 Bohr radii, about 15.9 nm, and needs its own step of 30
    // because the coefficients are of order one and use 0.05.
    std::vector<double> p(static_cast<std::size_t>(n), 0.0), step(p.size(), 0.05);
    at1(p, 1) = 300.0;
    at1(step, 1) = 30.0;
    data.kineticenergyout = data.coulombenergyout = data.electronenergiesout = data.holeenergiesout = 0.0;
    double f_min = 0.0;
    tminim(p, step, n, f_min);

    // The result block, on standard output between empty lines and in the
    // report file without them.
    std::vector<std::string> block;
    const std::string rule(60, '-');
    block.push_back(ff::free_format({rule}));
    block.push_back(ff::free_format({"2D exciton binding energy = ", f_min, " [meV]"}));
    block.push_back(ff::free_format({rule}));
    block.push_back(ff::free_format(
        {"a = ", at1(p, 1) * pc::bohr_radius * 1e9, " [nm]  exciton radius (variational parameter)"}));
    block.push_back(ff::free_format({"a = ", at1(p, 1), " [a_B] exciton radius (variational parameter)"}));
    {
        std::vector<ff::item> items{"C = "};
        // The list gives real and imaginary parts in turn, electron states first, then hole
        // states. The fixed coefficients of the two reference states are not among them, and with
        // one state per carrier the list is empty.
        for (int k = 2; k <= n; ++k)
            items.emplace_back(at1(p, k));
        block.push_back(ff::free_format(items));
    }
    block.push_back(ff::free_format({""}));
    block.push_back(ff::free_format({"E_ex   = E_el + E_hl + E_Coul + E_kin"}));
    block.push_back(ff::free_format({"E_el   = ", data.electronenergiesout * 1000, " [meV]"}));
    block.push_back(ff::free_format({"E_hl   = ", data.holeenergiesout * 1000, " [meV]"}));
    block.push_back(ff::free_format({"E_Coul = ", data.coulombenergyout * 1000, " [meV]"}));
    block.push_back(ff::free_format({"E_kin  = ", data.kineticenergyout * 1000, " [meV]"}));
    out::line(ff::free_format({""}));
    for (const auto& l : block)
        out::line(l);
    out::line(ff::free_format({""}));
    {
        directoryfileexist::fileexistwrite(report);
        // Appending keeps the title that calculateexciton2d has already written to the same file.
        result_stream f(directoryfileexist::native_path(report), std::ios::app);
        for (const auto& l : block)
            f << l << '\n';
        // Flushing before the test brings buffered write errors to light here, while the run can
        // still stop with the file name.
        if (!f.flush()) stop("Error overlap_exciton2d: cannot write the file '" + report + "'.");
    }

    // The envelopes are mixed again from the returned p, since the search leaves those of its last
    // trial point in the module data. The overlap below needs the mixture that belongs to the
    // result.
    std::vector<cplx> c_el, c_hl;
    coefficients(p, c_el, c_hl);
    mix_states(data.vec_hl_sbm, c_hl, data.vec_hlm);
    mix_states(data.vec_el_sbm, c_el, data.vec_elm);
    // std::norm is the squared magnitude, so an overlap of 0.6 + 0.3i gives 0.45. The old value
    // pairs the first electron and hole states before mixing; it is printed for comparison, while
    // the file receives the new value.
    const double old_strength =
        std::norm(scalar_product(state_of(data.vec_el_sbm, 1), state_of(data.vec_hl_sbm, 1)));
    const double new_strength = std::norm(scalar_product(data.vec_hlm, data.vec_elm));
    out::print({"old oscillator strength = ", old_strength});
    out::print({"new oscillator strength = ", new_strength});
    const std::string strength_file = directoryfileexist::join_path(
        std::string(fortran_text::trim(directory)), "oscillator_strength_exciton2D.dat");
    directoryfileexist::fileexistwrite(strength_file);
    field_text::text_file f(strength_file, "overlap_exciton2d");
    f.line(ff::free_format({new_strength}));
    f.close();
}

// Checks the model name before touching a file, starts the report with its title, then hands over
// to overlap_exciton2d. The title file is closed first because the result block is appended
// through a second stream.
void calculateexciton2d(std::string_view kp_or_single_band, const std::string& directory,
                        std::optional<int> sweep_index) {
    if (kp_or_single_band == "kp") stop("Error CalculateExciton2D: k.p not implemented yet.");
    if (kp_or_single_band != "sg") stop("Error exciton2D: kp_or_SingleBandC ill-defined.");
    const std::string name =
        directoryfileexist::join_path(std::string(fortran_text::trim(directory)), "exciton_energy2D_sg.txt");
    directoryfileexist::fileexistwrite(name);
    const std::string title = "Exciton correction for 2D quantum wires (type-I structures)";
    out::print({title});
    {
        field_text::text_file f(name, "CalculateExciton2D");
        f.line(ff::free_format({title}));
        f.line(std::string(59, '='));
        f.close();
    }
    overlap_exciton2d(directory, name, sweep_index);
}

// Depends on x(1) alone and takes the envelopes and the reduced inverse mass as they stand in the
// module data, so these must be filled before the minimisation starts.
void getf(double& f, std::span<const double> x) {
    f = exciton_energy_ground(at1(x, 1)) * pc::hartree_ev * 1000;
    out::print({"f =", f});
}

// Returns the energy and its forward-difference gradient in meV per Bohr radius, at a cost of n +
// 1 evaluations. At a = 300 the slope is (f(320) - f(300)) / 20.
void sfun(int n, std::span<const double> x, double& f, std::span<double> g) {
    std::vector<double> y(x.begin(), x.begin() + n);
    getf(f, y);
    for (int i = 1; i <= n; ++i) {
        const double keep = at1(y, i);
        at1(y, i) = keep + accrcy;
        double fi = 0.0;
        getf(fi, y);
        at1(g, i) = (fi - f) / accrcy;
        // The component is put back so that the next difference again shifts a single coordinate.
        at1(y, i) = keep;
    }
}

// Minimises in place: x is the start and then the solution. A nonzero error code is printed
// without stopping, and the current x is listed in either case.
void minimize_cnb(std::span<double> x, double& f) {
    const int n = static_cast<int>(x.size());
    std::vector<double> g(x.size());
    int ierror = 0;
    truncated_newton::lmqn(ierror, n, x, f, g, sfun, 1, n / 2 + 1, 150 * n, 0.1, 1000.0, accrcy, 0.001);
    if (ierror != 0) out::write("(//' ERROR CODE =', i3,/)", {ierror});
    out::write("(10X,'CURRENT SOLUTION IS '/14X,'I',11X,'X(I)')", {});
    for (int i = 1; i <= n; ++i)
        out::write("(10X,I5,'  ',G22.15)", {i, at1(x, i)});
}

} // namespace sq3::exciton2d
