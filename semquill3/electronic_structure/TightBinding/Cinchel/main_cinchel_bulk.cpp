/*
 * Computes bulk bands along a list of k vectors, taking the zero of energy from the first one, and
 * adds orbital weights or an analysis of the spin-orbit part on request. It fills the shared
 * superlattice_run and reuses read_input and the file helpers of the superlattice driver, while
 * bulk_run adds the data of the spin-free Hamiltonian H0. With option 3 or higher, each k point
 * builds H0 and H, takes their difference, solves H0, and diagonalises H in the basis of the H0
 * states. Splittings and matrix elements are scaled by the distance to the reference point of the
 * k-vector file.
 */
#include "electronic_structure/TightBinding/Cinchel/main_cinchel_bulk.hpp"

#include "common/result_stream.hpp"
#include "electronic_structure/TightBinding/Cinchel/hamilton_output.hpp"
#include "electronic_structure/TightBinding/Cinchel/superlattice_run.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"
#include "electronic_structure/TightBinding/tight_binding_files.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace sq3::cinchel {

namespace {

using fortran_format::format_e;
using fortran_format::format_f;
using fortran_format::item;

// The order matches the columns of U: state j is number 2j-1 with spin up and 2j with spin down,
// so entry 3 is "2-up" and entry 10 is "5-dn".
const char* const so_labels[10] = {"1-up", "1-dn", "2-up", "2-dn", "3-up",
                                   "3-dn", "4-up", "4-dn", "5-up", "5-dn"};

// A null unit sends the records to the program's normal output instead of a file, so both targets
// share the same formats.
void write_items(std::ostream* unit, std::string_view format, const std::vector<item>& items) {
    for (const std::string& rec : fortran_format::render(format, std::span<const item>(items))) {
        if (unit)
            *unit << rec << '\n';
        else
            out::line(rec);
    }
}

[[noreturn]] void setup_stop(const std::string& cause) {
    out::print({"Error cinchel_bulk: " + cause});
    stop();
}

// Everything the bulk run holds beyond the shared set-up: the spin-free
// Hamiltonian and its eigen data (option 3), the spin-orbit part, the basis
// of H0 states and H in that basis, the reference energies and point.
struct bulk_run {
    superlattice_run r;
    cinchel_bulk_arguments a;
    int n0 = 0;
    // These stay unallocated below option 3; u_copy in addition needs a Hamiltonian file to be
    // written.
    farray<complex, 2> zhamnonrel, zvso, u, u_copy, h_in_h0;
    std::vector<double> e0;
    // Energy of the fourth H0 state at the first k point; h0_basis_output subtracts it from the
    // spin-free energies.
    double e0_ref = 0.0;
    // Cartesian, since it is subtracted from kc without conversion.
    vec3 k0{};
    std::vector<double> s2; // splittings at the second k point
    bool have_s2 = false;
    bool xyz = false; // abscissa of the band lines: the signed |kc|
    result_stream u24, u26;
};

// Upper triangle and diagonal from the lower triangle of the leading n x n.
void complete_hermitian(farray<complex, 2>& h, int n) {
    // build delivers the lower triangle. The printout and spin_orbit_part read every element, so
    // the upper one has to be filled first.
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= j; ++i)
            h(i, j) = std::conj(h(j, i));
}

void set_up_checks(const bulk_run& b) {
    const cinchel_model& m = b.r.m;
    // fermi_band becomes a one-based index into the energies, so zero and negative numbers are
    // refused.
    if (b.a.fermi_band < 1) {
        out::print({"ERROR main number_of_band_fermienergy must be >0"});
        stop();
    }
    if (b.a.option >= 3) {
        if (!m.relativistic)
            setup_stop("cinchel-option = " + std::to_string(b.a.option) +
                       " expresses H(k) in the basis of the states without spin-orbit coupling taken with "
                       "both spins; it needs a spin-resolved (relativistic) input.");
        // h0_basis_output reads rows and columns up to 10, which is state 5 with spin down, and
        // the fourth H0 energy. Five states are therefore the least that keeps these accesses in
        // range.
        if (b.n0 < 5)
            setup_stop("cinchel-option = " + std::to_string(b.a.option) +
                       " writes the states 2 to 5 without spin-orbit coupling, but the input has only " +
                       std::to_string(b.n0) + " (atoms times states).");
    }
    if (b.a.option == 2) {
        // orbital_characters finds s, p and d by position: 1 is s, 2 to 4 are p, 5 is s* and 6 to
        // 10 are d. A different order would give wrong weights without any message.
        static const int ten[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        if (m.nstates != 10 ||
            !std::equal(std::begin(ten), std::end(ten), m.state_index.begin(), m.state_index.end()))
            setup_stop(
                "the orbital characters (cinchel-option = 2) need the ten states s, px, py, pz, s*, dxy, "
                "dyz, dzx, dx2y2, dz2r2 in this order.");
    }
}

void open_files(bulk_run& b, int nk) {
    superlattice_run& r = b.r;
    if (r.ham_mode != "none") {
        r.u12 = tightbinding::files::open_output("cinchel_bulk", r.args.directory, "hamcinchelout_bulk.dat");
        write_items(&r.u12, hamiltonian_file_header(r.ham_mode == "full"), {nk});
    }
    out::print({" Reading file: ", std::string(fortran_text::trim(r.args.kvectorfile))});
    out::print({"band structure output to out_ek_cinchel"});
    r.u22 = tightbinding::files::open_output("cinchel_bulk", r.args.directory, "out_ek_cinchel_bulk.dat");
    r.u23 = tightbinding::files::open_output("cinchel_bulk", r.args.directory, "out_ek_cinchel_bulk_new.dat");
    r.u21 = tightbinding::files::open_output("cinchel_bulk", r.args.directory,
                                             "out_ek_cinchel_bulk_new_noshift.dat");
    std::string head;
    for (int l = 0; l <= 40; ++l) {
        // Column 0 names the abscissa and column 7, for instance, reads "band07[eV]". Padding to
        // 17 characters plus the leading blank makes every column 18 wide.
        std::string label = l == 0 ? "k_loop_index" : "band" + fortran_format::format_i(l, 2, 2) + "[eV]";
        label.resize(17, ' ');
        head += ' ' + label;
    }
    r.u23 << head << '\n';
    r.u21 << head << '\n';
    if (b.a.option == 2) {
        b.u24 = tightbinding::files::open_output("cinchel_bulk", r.args.directory, "out_wave.dat");
        b.u24 << "nr k-vector nr-atom 1.band-s 1.band-pxy 1.band-pz  1.band-d 2.band-s,....12.-band-d\n";
    }
    if (b.a.option >= 3) {
        // Opened under its bare name rather than through open_output, so success is tested here.
        b.u26.open("out_hamperturb.txt");
        if (!b.u26) setup_stop("cannot open file out_hamperturb.txt");
        std::vector<item> labels;
        for (int i = 3; i <= 10; ++i)
            labels.emplace_back(at1(so_labels, i));
        write_items(&b.u26, "(1x,'nr k-vector'/25x,10(a4,30x) )", labels);
    }
}

// V = H - H0 (+) H0, the spin-orbit part (option 3), from the complete H
// and H0 before H0 is solved.
void spin_orbit_part(bulk_run& b) {
    const int n = b.r.n, n0 = b.n0;
    for (int m = 1; m <= n; ++m)
        for (int l = 1; l <= n; ++l) {
            // Indices up to n0 are spin up, the rest spin down. With n0 = 20, element (25, 23)
            // subtracts H0(5, 3), while (25, 3) couples different spins and keeps the full value
            // of H. Both matrices must still be unsolved here, because the solver replaces their
            // contents.
            const bool same_spin = (l <= n0) == (m <= n0);
            const complex h0 = same_spin ? b.zhamnonrel(l > n0 ? l - n0 : l, m > n0 ? m - n0 : m) : complex{};
            b.zvso(l, m) = b.r.zham(l, m) - h0;
        }
}

// Option 3: U of the H0 states with both spins, H in that basis (kept for
// the output) and its eigenvalues.
void solve_in_h0_basis(bulk_run& b, eigen_solver& s0, eigen_solver& s, const vec3& kc) {
    superlattice_run& r = b.r;
    const int n = r.n, n0 = b.n0;
    // Afterwards column j of zhamnonrel is the eigenvector of the H0 energy e0(j), in ascending
    // order.
    s0.zheev('V', b.zhamnonrel, b.e0, "WARNING, zheev1 failed with ...");
    // The loop below sets just the elements where row and column have the same spin; the remaining
    // half of U must be zero.
    std::fill(b.u.data(), b.u.data() + static_cast<std::size_t>(n) * n, complex{});
    for (int j = 1; j <= n0; ++j)
        for (int i = 1; i <= n0; ++i) {
            // Every H0 state appears twice in a row: state 3 fills column 5 with its coefficients
            // in the spin-up rows and column 6 with the same coefficients in the spin-down rows
            // n0+1 to 2 n0.
            b.u(i, 2 * j - 1) = b.zhamnonrel(i, j);
            b.u(n0 + i, 2 * j) = b.zhamnonrel(i, j);
        }
    // What goes into the file for these options is U and not H. The copy protects U, which the
    // products below still need.
    if (r.u12.is_open()) {
        // The "full" writer completes its matrix from the lower triangle.
        std::copy(b.u.data(), b.u.data() + static_cast<std::size_t>(n) * n, b.u_copy.data());
        const matrix_view<complex> v(b.u_copy.data(), n, n);
        matrix_file_output(r.ham_mode, r.u12, std::span<const matrix_view<complex>>(&v, 1), n,
                           r.m.lattice.eps, kc[0], kc[1], kc[2]);
    }
    const complex one{1.0, 0.0}, zero{};
    // zham = V U, then U^H (V U); plus the H0 energies on the diagonal.
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, &one, b.zvso.data(), n, b.u.data(), n,
                &zero, r.zham.data(), n);
    // H0 is diagonal in its own eigenvectors, so U^H H U equals U^H V U plus the H0 energies, and
    // only V has to be transformed. zham serves as scratch space for V U, its original content
    // being used up in zvso by now.
    cblas_zgemm(CblasColMajor, CblasConjTrans, CblasNoTrans, n, n, n, &one, b.u.data(), n, r.zham.data(), n,
                &zero, b.h_in_h0.data(), n);
    for (int m = 1; m <= n0; ++m) {
        // Both spin partners get the same H0 energy: state 3 adds e0(3) to the diagonal elements 5
        // and 6.
        b.h_in_h0(2 * m - 1, 2 * m - 1) += at1(b.e0, m);
        b.h_in_h0(2 * m, 2 * m) += at1(b.e0, m);
    }
    // The solver overwrites its matrix, but h0_basis_output still reads h_in_h0, so a copy is
    // diagonalised. As U is unitary, the eigenvalues are those of the original H.
    std::copy(b.h_in_h0.data(), b.h_in_h0.data() + static_cast<std::size_t>(n) * n, r.zham.data());
    s.zheev('V', r.zham, r.e, "WARNING, lapack failed with ...");
}

// Band values of one k point after `head`, each as `sep` and its field; a
// line holds at most 121 of them.
template <class F> void band_line(std::ostream& u, const std::string& head, int n, char sep, F&& field) {
    u << head;
    for (int b = 1; b <= n; ++b) {
        // Band 122 is the first to start a continuation line, which carries no abscissa.
        if (b > 1 && (b - 1) % 121 == 0) u << '\n';
        u << sep << field(b);
    }
    u << '\n';
}

void band_outputs(bulk_run& b, int ik, int nk, const vec3& k, const vec3& kc) {
    superlattice_run& r = b.r;
    const int n = r.n;
    const double eref = r.eref;
    const auto& e = r.e;
    if (r.args.debug > 0) {
        double x = at1(r.m.k_path, ik);
        if (b.xyz) {
            // In this mode the path coordinate is replaced by the length of kc, counted negative
            // as soon as one component is negative: (-0.1, 0, 0) is plotted at -0.1.
            x = generalmath::getlength_ofvector_r(kc);
            if (kc[0] < 0.0 || kc[1] < 0.0 || kc[2] < 0.0) x = -x;
        }
        const std::string abscissa = format_f(x, 12, 7);
        // Two files with the same abscissa: u23 holds energies relative to eref, u21 the unshifted
        // eigenvalues.
        band_line(r.u23, abscissa, n, ' ', [&](int j) { return format_f(at1(e, j) - eref, 15, 10); });
        band_line(r.u21, abscissa, n, ' ', [&](int j) { return format_f(at1(e, j), 15, 10); });
        std::string head = " ";
        for (double c : k)
            head += format_f(c, 12, 7) + '\t';
        head += format_f(at1(r.m.k_path, ik), 10, 4);
        band_line(r.u22, head, n, '\t', [&](int j) { return format_e(at1(e, j) - eref, 19, 9); });
    }

    std::vector<item> items{k[0], k[1], k[2]};
    // A list of two points gets this short table at any debug level and leaves before the
    // splittings are evaluated.
    if (nk == 2) {
        for (int j = 1; j <= n; ++j) {
            items.emplace_back(r.label(j));
            items.emplace_back(at1(e, j) - eref);
        }
        write_items(
            nullptr,
            "(/'kx,ky,kz in prim rec. latt. and energies in eV...'/        1x,3e19.9/(5x,i3,2x,e19.9))",
            items);
        return;
    }
    // The items must follow the order of the format: k in primitive units, already in the list,
    // then kc, eref, and a label with its energy for each band. The debug level and the first
    // point only choose the layout.
    if (r.args.debug > 0) {
        for (double c : kc)
            items.emplace_back(c);
        items.emplace_back(eref);
        for (int j = 1; j <= n; ++j) {
            items.emplace_back(r.label(j));
            items.emplace_back(at1(e, j) - eref);
        }
        const char* head = "(/1x,'k-vector in rec prim vect..',3e19.9/1x,'cart. kx,ky,kz in AA^-1..',3e19.9/";
        if (r.args.debug > 1)
            write_items(nullptr,
                        std::string(head) +
                            "1x,'Top val. band energy..',f20.10/1x,'band (0=HOMO), Energy in eV..'/"
                            "10(1x,'(',i3,2x,e19.9,')') )",
                        items);
        else if (ik == 1)
            write_items(nullptr,
                        std::string(head) +
                            "1x,'Top val. band energy..',f20.10/1x,'band (0=HOMO), Energy in eV..'/"
                            "('E0',i9,2x,e19.9) )",
                        items);
        else
            write_items(nullptr,
                        std::string(head) +
                            "1x,'New top val. band energy..',f20.10/1x,'band (0=HOMO), Energy in "
                            "eV..'/(1x,i10,2x,e19.9) )",
                        items);
    }

    // The distance from the reference point enters as half its cube.
    const vec3 d{kc[0] - b.k0[0], kc[1] - b.k0[1], kc[2] - b.k0[2]};
    const double dist = generalmath::getlength_ofvector_r(d);
    const double q = 0.5 * dist * dist * dist;
    const int pairs = n / 2;
    // Half the distance between neighbouring eigenvalues over q. The two halves cancel, leaving
    // the energy difference over dist cubed: 0.001 eV at dist = 0.1 gives 1. Eigenvalues are
    // paired as 1-2, 3-4 and so on; with an odd n the last one is left out.
    auto splitting = [&](int i) { return (at1(e, 2 * i) - at1(e, 2 * i - 1)) * 0.5 / q; };
    // Near the reference point the quotient loses its meaning; 1e-10 corresponds to a distance of
    // about 5.8e-4. Lists longer than 40 points skip this printout.
    if (q > 1e-10 && nk <= 40) {
        std::vector<item> lines{q};
        for (int i = 1; i <= pairs; ++i) {
            lines.emplace_back(i);
            lines.emplace_back(splitting(i));
        }
        write_items(nullptr,
                    "(/1x,'Linear SO-splittings in eVAA for |k-k0|=',e19.9/(5x,'dE(',i2,')/2dk..',e19.9))",
                    lines);
    }
    // The combination below takes exactly three points: the second and third supply one splitting
    // each, so splittings are kept from ik = 2 to ik = 3. A zero q would divide by zero.
    if (nk != 3 || q == 0.0) return;
    if (ik == 2) {
        b.s2.resize(static_cast<std::size_t>(pairs));
        for (int i = 1; i <= pairs; ++i)
            at1(b.s2, i) = splitting(i);
        b.have_s2 = true;
    }
    // Without the second point's splittings there is nothing to combine.
    if (ik != 3 || !b.have_s2) return;
    std::vector<item> rows;
    for (int i = 1; i <= pairs; ++i) {
        const double s3 = splitting(i);
        rows.emplace_back(i);
        // Half sum and half difference of the two directions: splittings of 3 at the second point
        // and 5 at the third give 4 and 1.
        rows.emplace_back((s3 + at1(b.s2, i)) / 2);
        rows.emplace_back((s3 - at1(b.s2, i)) / 2);
    }
    write_items(
        nullptr,
        "(/1x,'Rashba-BIA coupling from 110 and -110 in eVA'/3x,' nonrel. band',2x,'|B+R|+|B-R|/2',2x,"
        "'|B+R|-|B-R|/2'/5x,20x,'|B|',10x,'|R|',5x,'if signB=signR'/5x,20x,'|B|',9x,'-|R|',5x,"
        "'if signB/=signR,|B|>|R|'/5x,20x,'|R|',9x,'-|B|',5x,'if signB/=signR,|R|>|B|'/"
        "(8x,'(',i2,')',8x,f12.7,2x,f12.7))",
        rows);
}

// Option 2: s, pxy, pz and d weights of each eigenvector on each atom, both
// spins summed (s* enters none); bands above n have no eigenvector and are
// not written.
void orbital_characters(bulk_run& b, int ik) {
    const superlattice_run& r = b.r;
    const int ns = r.m.nstates, bands = std::min(40, r.n);
    const bool spin = r.m.relativistic;
    for (int a = 1; a <= r.m.nbasis; ++a) {
        std::string row =
            ' ' + fortran_format::format_i(ik, 4) + '\t' + fortran_format::format_i(a, 4) + "  ";
        for (int band = 1; band <= bands; ++band) {
            auto w = [&](int o) {
                // Row of orbital o on atom a: with ten states, orbital 4 of atom 2 is row 14, and
                // its spin-down partner is n0 rows further down. The columns of zham are
                // eigenvectors here, as option 2 solves with 'V'.
                const int up = (a - 1) * ns + o;
                double x = std::norm(r.zham(up, band));
                if (spin) x += std::norm(r.zham(b.n0 + up, band));
                return x;
            };
            double d = 0.0;
            for (int o = 6; o <= 10; ++o)
                d += w(o);
            // Four columns per band. Because s* is left out, the weights of a band summed over all
            // atoms can stay below 1.
            for (double x : {w(1), w(2) + w(3), w(4), d})
                row += '\t' + format_f(x, 10, 7);
        }
        b.u24 << row << '\n';
    }
}

// Option 3: H in the H0 basis, states 2 to 5 with both spins, scaled by
// sqrt(2) over q away from the reference point.
void h0_basis_output(bulk_run& b, int ik, const vec3& kc) {
    write_items(&b.u26, "(/1x,i3,3x,3f14.7)", {ik, kc[0], kc[1], kc[2]});
    const vec3 d{kc[0] - b.k0[0], kc[1] - b.k0[1], kc[2] - b.k0[2]};
    const double dist = generalmath::getlength_ofvector_r(d);
    const double q = 0.5 * dist * dist * dist;
    double g = 1.0;
    // At the reference point itself the scale would divide by zero, so the elements are written as
    // they are (g = 1) and the spin-free energies are printed instead.
    if (q > 1e-10)
        g = 1.4142135623730951 / q;
    else
        out::write("(1x,'nonrelativistic energies..'/4f14.5)",
                   {at1(b.e0, 1) - b.e0_ref, at1(b.e0, 2) - b.e0_ref, at1(b.e0, 3) - b.e0_ref,
                    at1(b.e0, 4) - b.e0_ref});
    // Rows and columns 3 to 10 are the states 2 to 5 with both spins; the lowest H0 state, at 1
    // and 2, is not written.
    for (int i = 3; i <= 10; ++i) {
        std::vector<item> row{at1(so_labels, i)};
        for (int j = 3; j <= 10; ++j) {
            const complex m = g * b.h_in_h0(i, j);
            row.emplace_back(m.real());
            row.emplace_back(m.imag());
        }
        write_items(&b.u26, "(1x,a4,8(2x,'(',f14.5,2x,f14.5,')'))", row);
    }
}

void allocate_arrays(bulk_run& b) {
    superlattice_run& r = b.r;
    const int n = r.n, n0 = b.n0;
    r.zham.allocate({n, n});
    r.e.assign(static_cast<std::size_t>(n), 0.0);
    if (r.m.first_derivative == 1) r.zderiv1.allocate({n0, n0, 3});
    if (r.m.second_derivative == 1) r.zderiv2.allocate({n0, n0, 6});
    if (b.a.option >= 3) {
        b.zhamnonrel.allocate({n0, n0});
        b.zvso.allocate({n, n});
        b.u.allocate({n, n});
        if (r.ham_mode != "none") b.u_copy.allocate({n, n});
        b.h_in_h0.allocate({n, n});
        b.e0.assign(static_cast<std::size_t>(n0), 0.0);
    }
}

void k_loop(bulk_run& b) {
    superlattice_run& r = b.r;
    const cinchel_model& m = r.m;
    const lattice_record& L = m.lattice;
    const int nk = static_cast<int>(m.k_vectors.size());
    const bool d1 = m.first_derivative == 1, d2 = m.second_derivative == 1;
    std::unique_ptr<eigen_solver> s, s0;
    // Option 0 creates no solver, and s0 has the smaller dimension n0 because H0 carries no spin.
    // The calls below test the same option limits, so neither pointer is used while null.
    if (b.a.option >= 1) s = std::make_unique<eigen_solver>(r.n);
    if (b.a.option >= 3) s0 = std::make_unique<eigen_solver>(b.n0);
    for (int ik = 1; ik <= nk; ++ik) {
        const vec3 k = at1(m.k_vectors, ik);
        // The spin-free H0 is needed only where H is taken apart.
        if (b.a.option >= 3) {
            // Passing false gives the n0 x n0 matrix without spin, even though the model itself is
            // relativistic.
            r.ham->build(k, false, b.zhamnonrel, nullptr, nullptr);
            complete_hermitian(b.zhamnonrel, b.n0);
        }
        r.ham->build(k, m.relativistic, r.zham, d1 ? &r.zderiv1 : nullptr, d2 ? &r.zderiv2 : nullptr);
        complete_hermitian(r.zham, r.n);
        if (r.args.debug > 2) {
            out::write("(/1x,'k-vector in units prim. latt. vector...',3f12.6/1x,'real part of Hamiltonian "
                       "matrix..')",
                       {k[0], k[1], k[2]});
            hamilton_std_output(r.n, matrix_view<const complex>(r.zham.data(), r.n, r.n));
        }
        // Has to run between the build and the solve, while zham and zhamnonrel still hold the
        // Hamiltonians.
        if (b.a.option >= 3) spin_orbit_part(b);
        vec3 kc{};
        for (std::size_t i = 0; i < 3; ++i)
            kc[i] = k[0] * L.b1[i] + k[1] * L.b2[i] + k[2] * L.b3[i];
        if (b.a.option == 1) s->zheev('N', r.zham, r.e);
        if (b.a.option == 2) s->zheev('V', r.zham, r.e, "WARNING, zheev1 failed with ...");
        if (b.a.option >= 3) solve_in_h0_basis(b, *s0, *s, kc);
        // There is no separate Gamma pass here: band nfermi of the first listed vector becomes the
        // zero for all points, so the order of the k-vector file matters. Reading e0(4) is covered
        // by the minimum of five states.
        if (ik == 1) {
            r.eref = r.n >= r.nfermi ? at1(r.e, r.nfermi) : 0.0;
            if (b.a.option >= 3) b.e0_ref = at1(b.e0, 4);
        }
        // Without an eigenproblem there are no energies to write.
        if (b.a.option <= 0) continue;
        band_outputs(b, ik, nk, k, kc);
        if (b.a.option == 2) orbital_characters(b, ik);
        if (b.a.option >= 3) h0_basis_output(b, ik, kc);
    }
}

} // namespace

void cinchel_bulk(const cinchel_bulk_arguments& a) {
    bulk_run b;
    b.a = a;
    superlattice_run& r = b.r;
    // The shared routines read their settings from r.args, so the bulk arguments are copied there
    // field by field; the Fermi band goes to r.nfermi directly, as no model name determines it
    // here.
    r.args.directory = a.directory;
    r.args.statefile = a.statefile;
    r.args.inputfile = a.inputfile;
    r.args.kvectorfile = a.kvectorfile;
    r.args.debug = a.debug;
    r.args.lattice_only = a.lattice_only;
    r.args.hamiltonian = a.hamiltonian;
    r.args.derivatives = a.derivatives;
    r.args.option = a.option;
    r.ham_mode = first6(a.hamiltonian);
    r.nfermi = a.fermi_band;
    const std::string dir(fortran_text::trim(a.directory));
    const std::string files[6] = {a.statefile,
                                  a.inputfile,
                                  a.kvectorfile,
                                  directoryfileexist::join_path(dir, "hamcinchelout_bulk.dat"),
                                  directoryfileexist::join_path(dir, "derivative1.dat"),
                                  directoryfileexist::join_path(dir, "derivative2.dat")};
    print_matrix_file_names(files);
    if (a.debug > 1)
        echo_settings(r, files, "band (1.k-vector) that is taken as zero of energy..", a.fermi_band);
    read_input(r);
    if (a.lattice_only == 1) return;

    get_kvectors(a.kvectorfile, a.debug, r.m);
    const int nk = static_cast<int>(r.m.k_vectors.size());
    // The reference point is required as well, because the splittings and the scaling of the H0
    // basis output are measured from it.
    if (r.m.k_path.size() != r.m.k_vectors.size() || !r.m.k_reference_read) {
        out::print({"Error cinchel_bulk: the k-vector file " +
                    std::string(fortran_text::trim(a.kvectorfile)) +
                    " needs the count and the reference point (three reals) in its first line and the path "
                    "coordinate in front of each k vector."});
        stop();
    }
    b.k0 = r.m.k_reference;
    b.n0 = r.m.nbasis * r.m.nstates;
    r.nsu = b.n0;
    // Spin doubles the dimension, while nsu and n0 remain the size of one spin block: 2 atoms with
    // 10 states give n0 = 20 and n = 40.
    r.n = r.m.relativistic ? 2 * b.n0 : b.n0;
    // Needs n0 from just above and comes before the arrays and files, so a refused input leaves no
    // new output behind.
    set_up_checks(b);
    b.xyz = fortran_text::trim(mod_cinchel_control::k_vectors_sampletypec) == "xyz";
    allocate_arrays(b);
    r.ham = std::make_unique<tb_hamiltonian>(r.m, r.stars);
    open_files(b, nk);
    k_loop(b);
}

} // namespace sq3::cinchel
