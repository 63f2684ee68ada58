// The report of one Hartree iteration of the dot exciton, and the
// six-valley transformation.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "profiles/coulomb_matrix_element.hpp"
#include "profiles/exciton_pair.hpp"

#include <cmath>
#include <vector>

namespace sq3::out_routines3d {

namespace {

namespace ep = exciton_pair;

// Reports the change of the levels and then of the potentials, each with the iteration number v.k.
void convergence_lines(const exciton_report_values& v, std::string_view kind) {
    out::print({std::string("convergence (") + std::string(kind) + " iteration, delta_el    , delta_hl): "});
    out::print({v.k, v.delta_el, v.delta_hl});
    out::print(
        {std::string("convergence (") + std::string(kind) + " iteration, delta_el_pot, delta_hl_pot): "});
    out::print({v.k, v.delta_el_pot, v.delta_hl_pot});
}

} // namespace

// Prints the matrix elements and energies, appends one record to file and returns the total energy
// and its shift, both in eV. file must already be open and stay the same stream over the
// iterations, because the title is written in the first one alone.
exciton_report_result exciton_report(const exciton_report_values& v, std::ostream& file) {
    exciton_report_result r;
    // gap uses the levels of this iteration, gap0 the one-particle levels that the binding energy
    // is measured against.
    const double gap = v.e_el - v.e_hl, gap0 = v.e_el0 - v.e_hl0;
    if (!v.biexciton) {
        convergence_lines(v, "Exciton");
        out::print({"matrix element 'mat_el' = < psi_hl | V_psi_el | psi_hl >"});
        out::print({"matrix element 'mat_hl' = < psi_el | V_psi_hl | psi_el >"});
        out::print({"matrix element 'mat_el' = ", v.mat_el});
        out::print({"matrix element 'mat_hl' = ", v.mat_hl});
        // The sign checks just print a hint; the energy is computed from the values as they are.
        if (v.mat_el > 0.0) out::print({"mat_el should be negative! mat_el = ", v.mat_el});
        if (v.mat_hl < 0.0) out::print({"mat_hl should be positive! mat_hl = ", v.mat_hl});
        if (v.mat_el - v.mat_hl > 0.0)
            out::print({"mat_el - mat_hl should be negative! 1/2 (mat_el - mat_hl) = ",
                        0.5 * (v.mat_el - v.mat_hl)});
        out::print({"E_ex = E_el - E_hl - 0.5d0 * (mat_el - mat_hl)"});
        // In a Hartree scheme both levels contain the attraction to the partner, so gap counts it
        // twice and half is put back. With gap = 1.50, mat_el = -0.02 and mat_hl = 0.02 the energy
        // is 1.50 + 0.02 = 1.52 eV.
        r.energy = gap - 0.5 * (v.mat_el - v.mat_hl);
        out::print({"The energy of the whole exciton state is given by:"});
        out::print({"  exciton energy            = ", r.energy, " eV"});
        out::print({"Additional binding energy wrt to el/hl one-particle states:"});
        // Positive when the pair lies below the separate particles: gap0 = 1.54 and an energy of
        // 1.52 give 0.02 eV, printed as 20 meV.
        r.delta_ex = gap0 - r.energy;
        // The cast shortens the printed number; r.delta_ex itself stays a double in eV.
        out::print({"  correction due to exciton = ", static_cast<float>(1000.0 * r.delta_ex), " meV"});
    } else {
        convergence_lines(v, "Biexciton");
        out::print({"matrix element 'mat_el'   =   < psi_hl | V_psi_el | psi_hl >"});
        out::print({"matrix element 'mat_hl'   =   < psi_el | V_psi_hl | psi_el >"});
        out::print({"matrix element 'mat_el'   = ", v.mat_el});
        out::print({"matrix element 'mat_hl'   = ", v.mat_hl});
        out::print({"matrix element 'mat_elel' =   < psi_el | V_psi_el | psi_el >"});
        out::print({"matrix element 'mat_hlhl' = - < psi_hl | V_psi_hl | psi_hl >"});
        out::print({"matrix element 'mat_elel' = ", v.mat_elel});
        out::print({"matrix element 'mat_hlhl' = ", v.mat_hlhl});
        if (v.mat_elel > 0.0) out::print({"mat_elel should be negative! mat_elel = ", v.mat_elel});
        if (v.mat_hlhl > 0.0) out::print({"mat_hlhl should be negative! mat_hlhl = ", v.mat_hlhl});
        // Decides the wording of the message and nothing else; exactly 0 counts as blueshifted.
        const double x = 2.0 * (v.mat_el - v.mat_hl) - v.mat_elel - v.mat_hlhl;
        out::print(
            {x >= 0.0 ? "Biexciton is very likely blueshifted." : "Biexciton is very likely redshifted."});
        out::print({"mat_elel + mat_hlhl - (mat_el - mat_hl) = ",
                    (v.mat_elel + v.mat_hlhl) - (v.mat_el - v.mat_hl)});
        out::print({"E_ex = 2d0 * (E_el - E_hl) - 4d0 * 0.5d0 * (mat_el - mat_hl) - mat_elel - mat_hlhl"});
        // Two pairs, so the gap and the attraction terms are scaled up, and the two repulsion
        // terms come in with a minus sign. With gap = 1.46, mat_el = -0.02, mat_hl = 0.02,
        // mat_elel = -0.021 and mat_hlhl = -0.022 the energy is 2.92 + 0.08 + 0.043 = 3.043 eV.
        r.energy = 2.0 * gap - 4.0 * 0.5 * (v.mat_el - v.mat_hl) - v.mat_elel - v.mat_hlhl;
        out::print({"The energy of the whole biexciton state is given by:"});
        out::print({"  biexciton energy          = ", r.energy, " eV"});
        out::print({"Additional binding energy wrt to el/hl one-particle states:"});
        // Measured against two free pairs: gap0 = 1.54 and the energy 3.043 give 3.08 - 3.043 =
        // 0.037 eV.
        r.delta_ex = 2.0 * gap0 - r.energy;
        out::print({"  correction due to biexciton = ", static_cast<float>(1000.0 * r.delta_ex), " meV"});
    }

    const std::string e_name = v.biexciton ? "E_biex" : "E_ex";
    // Iterations count from 1, so a run that starts at another number writes records without a
    // title.
    if (v.k == 1) {
        std::string title;
        if (v.single_band) {
            title = "E field [V/m], " + e_name +
                    " [eV], E_el - E_hl, E_el0 - E_hl0,   E_el,         E_hl,         Delta_Ex,   "
                    "REAL(inter_matV(1)), mat_el,  mat_hl";
            if (v.biexciton) title += ",       mat_elel,     mat_hlhl";
        } else {
            title = "E field [V/m], " + e_name +
                    " [eV], E_el - E_hl, E_el0 - E_hl0, Delta_Ex, REAL(inter_matV), REAL(SUM(inter_matV))/4";
        }
        file << ep::title_record(title) << '\n';
    }
    std::vector<double> row;
    if (v.single_band) {
        // The order must follow the title above. Single-band records have 10 columns, and a
        // biexciton adds two at the end, so the first ten keep their places.
        row = {v.field, r.energy, gap, gap0, v.e_el, v.e_hl, r.delta_ex, v.inter[0], v.mat_el, v.mat_hl};
        if (v.biexciton) {
            row.push_back(v.mat_elel);
            row.push_back(v.mat_hlhl);
        }
    } else {
        // The k.p record also has 10 columns, but others: four interband values and a quarter of
        // their sum replace the separate levels and Coulomb elements. Values 0.9, 0.1, 0.1 and 0.9
        // end in 0.5.
        double sum = 0.0;
        for (double x : v.inter)
            sum += x;
        row = {v.field,    r.energy,   gap,        gap0,       r.delta_ex,
               v.inter[0], v.inter[1], v.inter[2], v.inter[3], sum * 0.25};
    }
    file << ep::data_record(row) << '\n';
    return r;
}

// Multiplies the six components at each point by a fixed real matrix. Its rows are orthonormal, so
// the summed |component|^2 at a point is preserved. a needs six rows and at least as many columns
// as b.
void valleyorbitinteraction(const array2<std::complex<double>>& a, array2<std::complex<double>>& b) {
    // s = 1/sqrt(6), t = 1/sqrt(12), t2 = 2 t and h = 1/sqrt(2) give each row unit length; row 2,
    // for instance, has 4/12 + 2/3 = 1. Changing one entry alone breaks the norm.
    constexpr double s = 0.4082482904638631, t = 0.2886751345948129, t2 = 0.5773502691896258,
                     h = 0.7071067811865475;
    // Row 1 is the even sum of all six, rows 2 and 3 weigh the pairs (1,2), (3,4) and (5,6)
    // against each other, and rows 4 to 6 take the difference within one pair. Six equal
    // components of 1 give 6 s = 2.449 in row 1 and 0 in the others.
    static constexpr double table[6][6] = {
        {s, s, s, s, s, s},          {-t, -t, -t, -t, t2, t2},    {0.5, 0.5, -0.5, -0.5, 0.0, 0.0},
        {h, -h, 0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, h, -h, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0, h, -h}};
    // The products are accumulated, so b starts from zero. For that reason b must not be the same
    // array as a, whose values would be wiped before they are read.
    b.fill({0.0, 0.0});
    const int n = b.extent(2);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 6; ++c)
            for (int i = 1; i <= n; ++i)
                b(r, i) += at1(at1(table, r), c) * a(c, i);
}

} // namespace sq3::out_routines3d
