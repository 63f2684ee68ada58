// The leads of the spin NEGF device continue its four edges. Across a lead
// the edge potential and the hopping form an open tight-binding chain; its
// eigenstates are the lead's transverse modes. Along the lead each mode k
// is a chain with the dispersion E = eps_k + 2t(1 - cos theta), so a
// propagating mode contributes -t chi_k(m) chi_k(l) exp(i theta)/(a b) to the
// lead's retarded self-energy between its edge sites m and l.
#include "spintronics/subroutines_spin.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/negf_files.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/spin_files.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sq3::subroutines_spin {

namespace {

namespace gv = global_variables_spin;
namespace nc = numerical_constants_spin;
namespace pc = physical_constants_spin;

struct lead_modes {
    const char* name;
    int n;         // edge points
    double t;      // hopping across the lead
    bool along_y;  // the edge runs along y (left and right leads)
    int fixed;     // its column (left, right) or row (down, up)
    double offset; // added to every level
    double split;  // half the spin splitting of the levels
    negf_array<double, 1>* levels;
    negf_array<double, 2>* vectors;
    double edge_potential(int i) const {
        return along_y ? gv::potentialm(fixed, i) : gv::potentialm(i, fixed);
    }
};

std::vector<lead_modes> all_leads() {
    return {{"down", nc::nx, pc::kinetic_x, false, 1, pc::potential_down, pc::b_field_down, &gv::eigen_downv,
             &gv::down_vectorm},
            {"up", nc::nx, pc::kinetic_x, false, nc::ny, pc::potential_up, pc::b_field_up, &gv::eigen_upv,
             &gv::up_vectorm},
            {"left", nc::ny, pc::kinetic_y, true, 1, pc::potential_left, pc::b_field_left, &gv::eigen_leftv,
             &gv::left_vectorm},
            {"right", nc::ny, pc::kinetic_y, true, nc::nx, pc::potential_right, pc::b_field_right,
             &gv::eigen_rightv, &gv::right_vectorm}};
}

// The optimal work-space length of the symmetric eigensolver for order n.
int eigensolver_work(int n) {
    double query = 0.0, a = 0.0, w = 0.0;
    const lapack_int info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', n, &a, n, &w, &query, -1);
    if (info != 0) {
        out::print({"error in schroedinger!"});
        out::print({"info was", static_cast<int>(info)});
        stop();
    }
    return std::max(static_cast<int>(query), std::max(1, 3 * n - 1));
}

void write_files(const lead_modes& lead) {
    const std::string dir = spin_files::mode_path(std::string("contact/") + lead.name + "/");
    result_stream potential = negf_files::replace_file(dir + "potential.dat", "solve_schroedinger");
    result_stream levels = negf_files::replace_file(dir + "eigenvalues.dat", "solve_schroedinger");
    const int rows = lead.vectors->extent(1);
    std::vector<fortran_format::item> column;
    for (int j = 1; j <= lead.n; ++j) {
        negf_files::write_row(potential, {lead.edge_potential(j)});
        negf_files::write_row(levels, {(*lead.levels)(j)});
        column.clear();
        for (int i = 1; i <= rows; ++i)
            column.emplace_back((*lead.vectors)(i, j));
        result_stream vector = negf_files::replace_file(
            dir + "Evector_" + zero_padded_integer::int_to_char999(j) + ".dat", "solve_schroedinger");
        negf_files::write_row(vector, column);
    }
}

} // namespace

void solve_schroedinger() {
    const bool spin = gv::include_spinl;
    std::vector<lead_modes> leads = all_leads();
    // The mode files are numbered with three digits: refuse a lead they
    // cannot number before anything is written.
    for (const lead_modes& lead : leads)
        if (lead.n < 1 || lead.n > 999) {
            out::write("(A,A,A,I0,A)", {"Error solve_schroedinger: the ", lead.name, " lead has ", lead.n,
                                        " points; its mode files are numbered from 001 to 999."});
            stop();
        }
    const int work = std::max(eigensolver_work(nc::nx), eigensolver_work(nc::ny));
    if (!gv::workv.allocated() || static_cast<int>(gv::workv.size()) < work) {
        gv::workv.deallocate();
        spin_arrays::ensure(gv::workv, {work}, "schroed");
    }
    gv::dim_work = static_cast<int>(gv::workv.size());

    std::vector<double> h;
    for (const lead_modes& lead : leads) {
        const int n = lead.n, size = spin ? 2 * n : n;
        spin_arrays::ensure(*lead.levels, {size}, "schroed");
        spin_arrays::ensure(*lead.vectors, {size, size}, "schroed");

        // The open chain across the lead: hard walls at both ends.
        h.assign(static_cast<std::size_t>(n) * n, 0.0);
        matrix_view<double> hm(h.data(), n, n);
        for (int i = 1; i <= n; ++i) {
            hm(i, i) = 2.0 * lead.t + lead.edge_potential(i);
            if (i < n) hm(i, i + 1) = hm(i + 1, i) = -lead.t;
        }
        gv::workv.fill(0.0);
        const lapack_int info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', n, h.data(), n,
                                                   lead.levels->data(), gv::workv.data(), gv::dim_work);
        if (info != 0) {
            out::print({"error in schroedinger!"});
            out::print({"info was", static_cast<int>(info)});
            stop();
        }
        negf_array<double, 2>& v = *lead.vectors;
        negf_array<double, 1>& e = *lead.levels;
        v.fill(0.0);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                v(i, j) = hm(i, j);
        for (int j = 1; j <= n; ++j)
            e(j) += lead.offset;
        if (spin) {
            for (int j = 1; j <= n; ++j) {
                e(n + j) = e(j) + lead.split;
                e(j) -= lead.split;
            }
            for (int j = 1; j <= n; ++j)
                for (int i = 1; i <= n; ++i)
                    v(n + i, n + j) = hm(i, j);
        }
        write_files(lead);
    }
}

namespace {

// The modes of one lead as its self-energy sees them: hopping t and spacing
// a along the lead, spacing b across it.
struct lead_channel {
    negf_array<complex8, 2>* self;
    int n;
    double t, a, b;
    const negf_array<double, 1>* levels;
    const negf_array<double, 2>* vectors;
};

lead_channel channel(const char* name) {
    const std::string_view lead(name);
    if (lead == "up")
        return {&gv::up_contact_selfm, nc::nx,         pc::kinetic_y,  nc::delta_y,
                nc::delta_x,           &gv::eigen_upv, &gv::up_vectorm};
    if (lead == "down")
        return {&gv::down_contact_selfm, nc::nx,           pc::kinetic_y, nc::delta_y, nc::delta_x,
                &gv::eigen_downv,        &gv::down_vectorm};
    if (lead == "left")
        return {&gv::left_contact_selfm, nc::ny,           pc::kinetic_x, nc::delta_x, nc::delta_y,
                &gv::eigen_leftv,        &gv::left_vectorm};
    return {&gv::right_contact_selfm, nc::ny, pc::kinetic_x, nc::delta_x, nc::delta_y, &gv::eigen_rightv,
            &gv::right_vectorm};
}

// Whether a mode with level eps propagates at the energy (from its band
// bottom, excluded, to its top), and then its phase per lattice step.
bool propagating(double energy, double eps, double t, double& theta) {
    const double kinetic = energy - eps;
    if (!(kinetic > 0.0 && kinetic <= 4.0 * t)) return false;
    theta = std::acos(1.0 - kinetic / (2.0 * t));
    return true;
}

// Subtracts the terms of every propagating mode (levels from entry
// `level_offset` + k) from the block of the lead matrix that starts at
// (offset + 1, offset + 1).
void subtract_modes(const lead_channel& c, double energy, int level_offset, int offset) {
    const double scale = c.t / (c.a * c.b);
    for (int k = 1; k <= c.n; ++k) {
        double theta = 0.0;
        if (!propagating(energy, (*c.levels)(level_offset + k), c.t, theta)) continue;
        const complex8 phase = std::exp(complex8(0.0, theta));
        for (int l = 1; l <= c.n; ++l)
            for (int m = 1; m <= c.n; ++m)
                (*c.self)(offset + m, offset + l) -=
                    scale * ((*c.vectors)(m, k) * (*c.vectors)(l, k)) * phase;
    }
}

} // namespace

void get_contacts(double energy) {
    const bool spin = gv::include_spinl;
    for (const char* name : {"up", "down", "left", "right"}) {
        const lead_channel c = channel(name);
        spin_arrays::ensure(*c.self,
                            spin ? std::array<int, 2>{2 * c.n, 2 * c.n} : std::array<int, 2>{c.n, c.n},
                            "get_contacts");
        c.self->fill(complex8(0.0));
        subtract_modes(c, energy, 0, 0);
        // The second spin copy of the levels for the spin-down block; the
        // spin blocks stay uncoupled.
        if (spin) subtract_modes(c, energy, c.n, c.n);
    }
}

void get_contacts2(double energy) {
    if (!gv::include_spinl) {
        out::print({"Error get_contacts2: the spin-split lead self-energies need the spin-resolved device "
                    "(include-spin = yes)."});
        stop();
    }
    const double s = 0.5 * pc::magnetic_y / (pc::kinetic_y * nc::delta_y * nc::delta_y);
    for (const char* name : {"up", "down"}) {
        const lead_channel c = channel(name);
        const int n = c.n;
        spin_arrays::ensure(*c.self, {2 * n, 2 * n}, "get_contacts2");
        c.self->fill(complex8(0.0));
        const double scale = c.t / (c.a * c.b);
        for (int k = 1; k <= n; ++k) {
            double theta = 0.0;
            if (!propagating(energy, (*c.levels)(k), c.t, theta)) continue;
            // The symmetric and antisymmetric spin combinations see the wave
            // numbers kappa + s and kappa - s.
            const complex8 plus = std::exp(complex8(0.0, theta + s * c.a));
            const complex8 minus = std::exp(complex8(0.0, theta - s * c.a));
            for (int l = 1; l <= n; ++l)
                for (int m = 1; m <= n; ++m) {
                    const double amplitude = scale * ((*c.vectors)(m, k) * (*c.vectors)(l, k));
                    const complex8 f = amplitude * plus, g = amplitude * minus;
                    const complex8 p = (f + g) / 2.0, q = (f - g) / 2.0;
                    (*c.self)(m, l) -= p;
                    (*c.self)(n + m, n + l) -= p;
                    (*c.self)(m, n + l) -= q;
                    (*c.self)(n + m, l) -= q;
                }
        }
    }
}

} // namespace sq3::subroutines_spin
