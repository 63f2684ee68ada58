/*
 * Carries a tight-binding run from the input files to the band files: it reads structure and
 * couplings, fixes the band numbering, checks the requested analysis, allocates, opens the outputs
 * and walks through the k vectors. The steps share one superlattice_run holding the model, star
 * table, matrices, energies and open files, so a step relies on fields that earlier ones filled.
 * The k loop begins with an additional pass at Gamma that sets the zero of energy for the listed
 * vectors. The input, echo, header and file-name helpers stand outside the unnamed namespaces
 * because the bulk driver calls them too.
 */
#include "electronic_structure/TightBinding/Cinchel/main_cinchel.hpp"

#include "common/result_stream.hpp"
#include "electronic_structure/TightBinding/Cinchel/hamilton_output.hpp"
#include "electronic_structure/TightBinding/Cinchel/superlattice_run.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"
#include "electronic_structure/TightBinding/tight_binding_files.hpp"

#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/getcontrols.hpp"
#include "numerical_library/dos/gendos_2d.hpp"

#include <algorithm>
#include <array>
#include <new>

namespace sq3::cinchel {

namespace {

// Sum of the counts returned by the ZHEEVX solves of k_loop. It lives at file scope because the
// superlattice_run is gone once cinchel returns, while unconverged_eigenvectors can still be asked
// afterwards.
int unconverged = 0;

void reset() {
    unconverged = 0;
}
// Constructed during static initialisation, which hands reset to run_state before any run starts.
const run_state::registrar registered{reset};

// Gives exactly six characters so that the echoed settings line up: "full" becomes "full" plus two
// blanks, and a longer text is cut. first6 applies the same cut but trims, which makes its result
// fit for comparisons.
std::string padded6(const std::string& s) {
    std::string t = s.substr(0, std::min<std::size_t>(6, s.size()));
    t.resize(6, ' ');
    return t;
}

// Reports an array before it is allocated and stops with the numbered
// message when the allocation fails.
template <class A, class Extents>
void allocate(A& array, const Extents& extents, std::int64_t elements, const char* type, const char* label,
              int number) {
    // Printed ahead of the attempt, so the log shows the requested size even when the allocation
    // then fails.
    if (label) memorymanagement::printrequiredmemory(elements, type, label);
    try {
        array.allocate(extents);
    } catch (const std::bad_alloc&) {
        out::print({"Error cinchel: Allocation failed. (" + std::to_string(number) + ")"});
        stop();
    }
}

} // namespace

// Both drivers use this echo; other_label and other_value carry the one setting that differs
// between them. The array files must hold state file, input file, k-vector file, Hamiltonian,
// first and second derivative in this order, since the table below pairs its texts with them by
// index.
void echo_settings(const superlattice_run& r, const std::string files[6], const std::string& other_label,
                   int other_value) {
    const cinchel_arguments& a = r.args;
    out::text("input file...");
    out::text("A) FLAGS");
    out::write("(3x,a,a,26x,i2)", {"stdio (2=detailed,", "1=reduced,0=none)...", a.debug});
    out::write("(3x,a,14x,i2)", {"lattice only (1) or lattice+TB-Hamiltonian (0) ...", a.lattice_only});
    out::write("(3x,a,a,2x,a)",
               {"Hamiltonian matrix written to file", " ( none , full , lower ) ..", padded6(a.hamiltonian)});
    out::write("(3x,a,21x,i2)", {"Eigenvalues are computed (1) or not (0) ...", a.option});
    out::write("(3x,a,a,1x,a)", {"dnH(k)/dkn computed and written to file", "( none , first , all )..",
                                 padded6(a.derivatives)});
    out::text("B) FILES");
    const std::array<std::pair<const char*, int>, 6> lines{
        {{"noneditable file with states and coupls ..", 5},
         {"parsefile with structure and TB data ..", 8},
         {"input k-vectors (->k=0, if nonexistent) ..", 5},
         {"Hamiltonian matrix is written to ..", 12},
         {"dH(k)/dk (spin-up part only) is written to..", 3},
         {"d2H(k)/dk2 (spin-up part only) is written to..", 1}}};
    // The second entry of a table row is the number of blanks between text and file name; for the
    // first row the format becomes (3x,a,5x,a40).
    for (std::size_t i = 0; i < lines.size(); ++i)
        out::write("(3x,a," + std::to_string(lines[i].second) + "x,a40)", {lines[i].first, files[i]});
    out::text("C) OTHER");
    out::write("(3x,a,i6)", {other_label, other_value});
    out::text("structure file...");
    out::line("");
}

void read_input(superlattice_run& r) {
    cinchel_model& m = r.m;
    const cinchel_arguments& a = r.args;
    // Set before anything else is read, because lengths are compared within eps when the stars are
    // sorted out further down.
    m.lattice.eps = mod_gen2ddos::macheps();
    get_subject(a.inputfile, a.debug);
    get_lattice(a.inputfile, a.debug, m);
    // Needs the primitive vectors that get_lattice has just stored, and supplies the b1, b2, b3
    // with which the k loops turn k into Cartesian form.
    comp_prim_rec_lat(m.lattice, a.debug);
    get_states_and_couplings(a.statefile, a.inputfile, a.debug, m);
    get_tb_onsite_elements(a.inputfile, a.debug, m);
    if (m.relativistic) get_spin_orbit(a.inputfile, a.debug, m);
    swap_basis_pair_couplings(m);
    get_tb_coupling(a.inputfile, a.debug, m);
    if (m.lattice.fuzzyequal) get_distance_dependence(a.inputfile, a.debug, m);
    get_derivative(a.derivatives, m);
    // The range has to be known before all_stars can search. The resulting table stays in r.stars
    // for the whole run, and the Hamiltonian is later constructed from it.
    r.range = maxstar_lattice(m);
    if (a.debug > 1)
        out::write("(1x,'max. star requested in input,max. latt vect..',               i4,3x,'(',3i4,')')",
                   {r.range.maxstar, r.range.n1max, r.range.n2max, r.range.n3max});
    r.stars = all_stars(m, r.range);
    lattice_output(m, r.stars, a.debug);
    if (a.debug > 0 && m.lattice.fuzzyequal) fuzzytb_output(m, r.stars);
}

const char* hamiltonian_file_header(bool full) {
    return full ? "(1x,'nr k-vectors//cart. k-vec,actual dim/full matrix ',      'column-wise - only nonzero "
                  "elmts.. row col Re H Im H'/1x,i8)"
                : "(1x,'nr k-vectors//cart. k-vec,actual dim/lower triangle ',  'row-wise - only nonzero "
                  "elmts.. "
                  "row col Re H Im H'/1x,i8)";
}

namespace {

// Fermi band, dimension and band window.
void fix_bands(superlattice_run& r) {
    // Example with the Scholz model, 8 atoms and 10 states: nsu = 80, n = 160, nfermi = 32, and
    // the window runs from 17 to 43, which is 27 bands. nfermi is the one-based number of the
    // highest valence band.
    const cinchel_model& m = r.m;
    r.nsu = m.nbasis * m.nstates;
    if (m.relativistic) {
        const std::string model(fortran_text::trim(r.args.model));
        // Zero marks an unknown model. The comparison is exact, so a different spelling stops the
        // run instead of continuing with a wrong band count. A spin-free input never looks at the
        // model.
        int factor = 0;
        if (model == "Sarma") factor = 9;
        if (model == "Scholz") factor = 4;
        if (factor == 0) {
            out::print({"Error cinchel: TightBindingModelC ill-defined."});
            out::print({"               TightBindingModelC = ", model});
            stop();
        }
        r.nfermi = m.nbasis * factor;
        out::print({" Using ", model, " model:"});
        out::write("(A,I8)", {" number_of_band_fermienergy = ", r.nfermi});
        r.n = 2 * r.nsu;
    } else {
        // A spin-free band stands for both spin directions, hence two bands per atom here against
        // four in the spin-resolved Scholz count.
        r.nfermi = 2 * m.nbasis;
        r.n = r.nsu;
    }
    // The window is clipped to the bands that exist: with nfermi = 8 the lower end would be -7 and
    // becomes 1.
    r.upper = std::min(r.nfermi + 11, r.n);
    r.lower = std::max(r.nfermi - 15, 1);
    // If nfermi lies more than 15 above n the window is empty and its length negative; the outer
    // max keeps that from turning into a huge unsigned size.
    r.e_window_shift.assign(static_cast<std::size_t>(std::max(r.upper - r.lower + 1, 0)), 0.0);
}

// The analyses at Gamma need eigenvectors the run actually computes and an
// input they can address; a run that would write what its rows do not hold
// stops here, before the k loop, naming the cause.
void check_analyses(const superlattice_run& r) {
    const cinchel_arguments& a = r.args;
    auto fail = [](const std::string& cause) {
        out::print({"Error cinchel: " + cause});
        stop();
    };
    // With ZHEEVX the bands outside the window are not solved, so the window is the limit there;
    // the other solver yields 1 to n.
    const auto in_solved = [&](int b) {
        return r.zheevx ? b >= r.lower && b <= r.upper : b >= 1 && b <= r.n;
    };
    const std::string range_text = r.zheevx ? "the band window " + std::to_string(r.lower) + " .. " +
                                                  std::to_string(r.upper) + " that LAPACK-ZHEEVX solves"
                                            : "1 .. " + std::to_string(r.n);
    if (a.option == 2) {
        static const int ten[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // The four-iterator form of std::equal also compares the lengths, so a state_index of
        // another size is rejected too.
        const bool ten_states =
            r.m.nstates == 10 &&
            std::equal(std::begin(ten), std::end(ten), r.m.state_index.begin(), r.m.state_index.end());
        if (!ten_states)
            fail("the layer densities (cinchel-option = eigenvectors-and-density) need the ten states "
                 "s, px, py, pz, s*, dxy, dyz, dzx, dx2y2, dz2r2 in this order.");
        if (!r.m.relativistic)
            fail("the layer densities (cinchel-option = eigenvectors-and-density) need a spin-resolved "
                 "(relativistic) input.");
        // bands_to_plot counts pairs, hence the factor 2. With nfermi = 32, band_for_psi = 1 and
        // bands_to_plot = 4 the bands are 33 to 40. Testing both ends is enough because the solved
        // bands are contiguous; a count of zero or less selects nothing and passes.
        const int first = r.nfermi + a.band_for_psi;
        const int last = first + 2 * a.bands_to_plot - 1;
        if (a.bands_to_plot > 0 && (!in_solved(first) || !in_solved(last)))
            fail("the bands selected for the layer densities, " + std::to_string(first) + " .. " +
                 std::to_string(last) + " (number-of-band-for-psi = " + std::to_string(a.band_for_psi) +
                 ", number-of-bands-to-plot = " + std::to_string(a.bands_to_plot) + "), lie outside " +
                 range_text + ".");
    }
    if (a.option == 3) {
        if (r.m.first_derivative != 1)
            fail("the g-tensor (cinchel-option = eigenvectors-and-g-factor) needs the first k-derivatives "
                 "(calculate-k-derivatives = first or all).");
        if (!r.m.relativistic)
            fail("the g-tensor (cinchel-option = eigenvectors-and-g-factor) needs a spin-resolved "
                 "(relativistic) input.");
        if (r.zheevx)
            fail("the g-tensor (cinchel-option = eigenvectors-and-g-factor) sums over all bands, but "
                 "LAPACK-ZHEEVX solves only the band window; use LAPACK-ZHEEV.");
        // The doublet is this band and the next, for example 33 and 34 with nfermi = 32 and
        // band_for_psi = 1. The limit is n, since the window solver was turned away just above.
        const int b0 = r.nfermi + a.band_for_psi;
        if (b0 < 1 || b0 + 1 > r.n)
            fail("the doublet of the g-tensor, bands " + std::to_string(b0) + " and " +
                 std::to_string(b0 + 1) + " (number-of-band-for-psi = " + std::to_string(a.band_for_psi) +
                 "), lies outside " + range_text + ".");
    }
}

void allocate_arrays(superlattice_run& r) {
    // The element counts are formed in 64 bits: n = 30000 already gives 3 n n = 2.7e9, which a
    // 32-bit int cannot hold.
    const std::int64_t n = r.n, nsu = r.nsu;
    allocate(r.zham, std::array<int, 2>{r.n, r.n}, n * n, "COMPLEX", "Allocate zham Hamiltonian:", 1);
    if (r.args.option == 3)
        allocate(r.zmomentum_matrix, std::array<int, 3>{3, r.n, r.n}, 3 * n * n, "COMPLEX",
                 "Allocate zmomentum_matrix:", 2);
    // The derivative arrays cover the spin-free block nsu x nsu and not n x n. The last index is
    // the direction: three first derivatives, or six second ones in the order xx, yx, yy, zx, zy,
    // zz.
    if (r.m.first_derivative == 1)
        allocate(r.zderiv1, std::array<int, 3>{r.nsu, r.nsu, 3}, 3 * nsu * nsu, "COMPLEX",
                 "Allocate zderiv1 (dH/dk):", 3);
    if (r.m.second_derivative == 1)
        allocate(r.zderiv2, std::array<int, 3>{r.nsu, r.nsu, 6}, 6 * nsu * nsu, "COMPLEX",
                 "Allocate zderiv2:", 4);
    r.e.assign(static_cast<std::size_t>(r.n), 0.0);
}

result_stream open_file(const superlattice_run& r, const std::string& name) {
    return tightbinding::files::open_output("cinchel", r.args.directory, name);
}

void open_matrix_files(superlattice_run& r, int nk) {
    // The derivative files take their full or lower form from the
    // Hamiltonian mode too.
    struct matrix_file {
        bool on;
        result_stream* unit;
        const char* name;
        const char* full;
        const char* lower;
    };
    const matrix_file files[] = {
        {r.ham_mode != "none", &r.u12, "hamcinchelout.dat", hamiltonian_file_header(true),
         hamiltonian_file_header(false)},
        {r.m.first_derivative == 1, &r.u14, "derivative1.dat",
         "(1x,'nr k-vectors//cart. k-vec,actual dim/full spin-up ',   'matrices Re (d/dk_i)H(k), Im "
         "(d/dk_i)H(k), i=x,y,z/ column-wise', ' - only nonzero elmts'/1x,i8)",
         "(1x,'nr k-vectors//cart. k-vec,actual dim/lower spin-up',    ' triangles Re (d/dk_i)H(k), Im "
         "(d/dk_i)H(k), i=x,y,z/ ',         'row-wise - only nonzero elmts'/1x,i8)"},
        {r.m.second_derivative == 1, &r.u16, "derivative2.dat",
         "(1x,'nr k-vectors//cart. k-vec,actual dim/full spin-up ',   'matrices Re (d2/dkikj)H(k), Im "
         "(d2/dkikj)H(k), ',                'i=xx,yx,yy,zx,zy,zz/ column-wise -  only nonzero elmts'/1x,i8)",
         "(1x,'nr k-vectors//cart. k-vec,actual dim/lower spin-up '   ,'triangles Re (d2/dkikj)H(k), Im "
         "(d2/dkikj)H(k), ',               'i=xx,yx,yy,zx,zy,zz/ row-wise - only nonzero elmts'/1x,i8)"},
    };
    for (const matrix_file& f : files) {
        // A file that is not wanted keeps its stream closed; k_loop relies on this when it asks
        // whether u12 is open.
        if (!f.on) continue;
        *f.unit = open_file(r, f.name);
        for (const std::string& rec : fortran_format::render(r.ham_mode == "full" ? f.full : f.lower, {nk}))
            *f.unit << rec << '\n';
    }
}

void open_band_files(superlattice_run& r) {
    const std::string type(fortran_text::trim(mod_cinchel_control::k_vectors_sampletypec));
    // Determined ahead of the early return, so the flag is valid at every debug level and not just
    // when band files are written.
    r.signed_length = type == "k_parallel_100-Gamma-k_superlattice" ||
                      type == "k_parallel_110-Gamma-k_superlattice" || type == "xyz";
    if (r.args.debug <= 0) return;
    out::print({"band structure output to out_ek_cinchel"});
    r.u22 = open_file(r, "out_ek_cinchel.dat");
    r.u23 = open_file(r, "out_ek_cinchel_new.dat");
    r.u21 = open_file(r, "out_ek_cinchel_new_bandedges.dat");
    std::string labels;
    // The columns cover the window lower to upper and not all n bands, whichever solver is used.
    for (int b = r.lower; b <= r.upper; ++b)
        labels += '\t' + fortran_format::format_i(r.label(b), 15);
    const std::string head = std::string(r.signed_length ? "|k|[1/Angstrom] " : "#    ") + labels;
    r.u21 << head << '\n';
    r.u23 << head << '\n';
    r.u22 << "|k|  \tkx\tky\tkz" << labels << '\n';
}

// The spin-free derivative blocks made Hermitian from their lower triangles.
void complete_hermitian(farray<complex, 3>& d, int nsu) {
    // Runs over i <= j and therefore includes the diagonal, where conjugation changes nothing as
    // long as the elements are real.
    for (int q = 1; q <= d.extent(3); ++q)
        for (int j = 1; j <= nsu; ++j)
            for (int i = 1; i <= j; ++i)
                d(i, j, q) = std::conj(d(j, i, q));
}

void write_matrices(superlattice_run& r, result_stream& unit, farray<complex, 3>& d, int nsu,
                    const vec3& kc) {
    std::vector<matrix_view<complex>> views;
    const std::size_t block = static_cast<std::size_t>(nsu) * static_cast<std::size_t>(nsu);
    // Each direction q is a contiguous nsu x nsu block because q is the last, slowest index: with
    // nsu = 80 the view for q = 2 starts 6400 elements in. The views own nothing and point into d.
    for (int q = 1; q <= d.extent(3); ++q)
        views.emplace_back(d.data() + static_cast<std::size_t>(q - 1) * block, nsu, nsu);
    matrix_file_output(r.ham_mode, unit, views, nsu, r.m.lattice.eps, kc[0], kc[1], kc[2]);
}

void k_loop(superlattice_run& r) {
    const cinchel_model& m = r.m;
    const int nk = static_cast<int>(m.k_vectors.size());
    const lattice_record& L = m.lattice;
    eigen_solver solver(r.n);
    // Pass 0 is Gamma, whatever the file lists, and yields the reference energy; passes 1 to nk
    // are the vectors of the file. Pass 0 writes no matrix or band files.
    for (int mk = 0; mk <= nk; ++mk) {
        out::print({" k vector = ", mk, " of ", nk});
        const vec3 k = mk == 0 ? vec3{0, 0, 0} : at1(m.k_vectors, mk);
        const bool d1 = m.first_derivative == 1, d2 = m.second_derivative == 1;
        r.ham->build(k, m.relativistic, r.zham, d1 ? &r.zderiv1 : nullptr, d2 ? &r.zderiv2 : nullptr);
        if (mk > 0 && r.args.debug > 2) {
            out::write(
                "(/1x,'k-vector in units prim. latt. vector...',3f12.6/1x,       'real part of Hamiltonian "
                "matrix..')",
                {k[0], k[1], k[2]});
            // Only the lower triangle is H; the upper one still holds what
            // the last solve left there.
            for (int c = 1; c <= r.n; ++c)
                for (int i = 1; i < c; ++i)
                    r.zham(i, c) = std::conj(r.zham(c, i));
            hamilton_std_output(r.n, matrix_view<const complex>(r.zham.data(), r.n, r.n));
        }
        // k is given in units of b1, b2, b3. These contain the factor 2 pi, so kc is in
        // 1/Angstrom.
        vec3 kc{};
        for (int i = 0; i < 3; ++i)
            kc[static_cast<std::size_t>(i)] = k[0] * L.b1[static_cast<std::size_t>(i)] +
                                              k[1] * L.b2[static_cast<std::size_t>(i)] +
                                              k[2] * L.b3[static_cast<std::size_t>(i)];
        // Must come before the solve, because the eigensolver overwrites zham.
        if (mk > 0 && r.u12.is_open()) {
            const matrix_view<complex> h(r.zham.data(), r.n, r.n);
            matrix_file_output(r.ham_mode, r.u12, std::span<const matrix_view<complex>>(&h, 1), r.n, L.eps,
                               kc[0], kc[1], kc[2]);
        }
        if (d1) {
            complete_hermitian(r.zderiv1, r.nsu);
            if (mk > 0) write_matrices(r, r.u14, r.zderiv1, r.nsu, kc);
        }
        if (d2) {
            complete_hermitian(r.zderiv2, r.nsu);
            if (mk > 0) write_matrices(r, r.u16, r.zderiv2, r.nsu, kc);
        }
        // With option 0 the loop merely builds and writes matrices; no reference energy is set and
        // no band output follows.
        if (r.args.option <= 0) continue;
        if (mk == 0) out::print({"dimension of Hamiltonian: N = ", r.n});
        // An exact comparison: a listed vector of 1e-12 does not count as Gamma and gets neither
        // eigenvectors nor an analysis.
        const bool gamma = kc[0] == 0.0 && kc[1] == 0.0 && kc[2] == 0.0;
        const char jobz = (r.args.option == 2 || r.args.option == 3) && gamma ? 'V' : 'N';
        out::print({jobz == 'N' ? "start eigenproblem (energies only)... "
                                : "start eigenproblem (energies+eigenvectors)... ",
                    r.solver});
        if (r.zheevx)
            unconverged += solver.zheevx(jobz, r.lower, r.upper, r.zham, r.e);
        else
            solver.zheev(jobz, r.zham, r.e);
        if (mk == 0) {
            // nfermi is used as a one-based index just below, so a value under 1 has to stop here.
            if (r.nfermi < 1) {
                out::print({"ERROR main number_of_band_fermienergy must be >0"});
                stop();
            }
            // If the input has fewer than nfermi bands there is no such eigenvalue, and the
            // energies stay unshifted.
            r.eref = r.n >= r.nfermi ? at1(r.e, r.nfermi) : 0.0;
            out::print({"reference energy at Gamma point: E_ref = ", r.eref, "[eV]"});
            out::print({"This corresponds to eigenvalue no. ", r.nfermi, "."});
            out::print({"Shift eigenvalue spectrum by             ", -r.eref, "[eV]"});
            continue;
        }
        // From here on r.eref is set by pass 0. The analyses run at those listed vectors that are
        // exactly Gamma, so a file without Gamma produces none.
        band_outputs(r, mk, k, kc);
        if (gamma && r.args.option == 2) wave_functions_at_gamma(r);
        if (gamma && r.args.option == 3) g_tensor_at_gamma(r);
    }
}

} // namespace

void print_matrix_file_names(const std::string files[6]) {
    out::print(
        {" ham_output_file = ", files[3], "  (if necessary, this name should be specified in input file.)"});
    out::print({" ham_1deriv_output_file = ", files[4],
                "  (if necessary, this name should be specified in input file.)"});
    out::print({" ham_2deriv_output_file = ", files[5],
                "  (if necessary, this name should be specified in input file.)"});
}

// Cuts before trimming, so a text such as "full" followed by blanks and a remark from the seventh
// character on still gives "full".
std::string first6(const std::string& s) {
    return std::string(fortran_text::trim(s.substr(0, std::min<std::size_t>(6, s.size()))));
}

int unconverged_eigenvectors() {
    return unconverged;
}

void cinchel(const cinchel_arguments& a) {
    superlattice_run r;
    r.args = a;
    r.ham_mode = first6(a.hamiltonian);
    const std::string dir(fortran_text::trim(a.directory));
    const std::string files[6] = {a.statefile,
                                  a.inputfile,
                                  a.kvectorfile,
                                  directoryfileexist::join_path(dir, "hamcinchelout.dat"),
                                  directoryfileexist::join_path(dir, "derivative1.dat"),
                                  directoryfileexist::join_path(dir, "derivative2.dat")};
    print_matrix_file_names(files);
    if (a.debug > 1)
        echo_settings(r, files, "first band number for calculated psis at Gamma..", a.band_for_psi);
    read_input(r);
    // Ends ahead of the k-vector file, so a lattice-only run does not need one.
    if (a.lattice_only == 1) return;

    get_kvectors(a.kvectorfile, a.debug, r.m);
    const int nk = static_cast<int>(r.m.k_vectors.size());
    out::print({" Reading file: ", std::string(fortran_text::trim(a.kvectorfile))});
    if (r.m.k_path.size() != r.m.k_vectors.size()) {
        // Without a readable file the reader takes Gamma alone, but the
        // band files need each vector's path coordinate.
        out::print({"Error cinchel: cannot read the path coordinates of the k-vector file " + a.kvectorfile});
        stop();
    }
    r.solver = std::string(fortran_text::trim(getcontrols::getkpeigenvaluesolver(1)));
    // Exactly this name selects the window solver; any other name ends up at zheev. The flag must
    // be set before check_analyses, which derives the solved bands from it.
    r.zheevx = r.solver == "LAPACK-ZHEEVX";
    fix_bands(r);
    // Follows fix_bands, whose nfermi, n and window it tests, and precedes the allocation, so an
    // impossible request stops before large arrays are claimed and output files are opened.
    check_analyses(r);
    allocate_arrays(r);
    r.ham = std::make_unique<tb_hamiltonian>(r.m, r.stars);
    open_matrix_files(r, nk);
    open_band_files(r);
    if (a.option == 2) open_wave_function_files(r);
    k_loop(r);
}

} // namespace sq3::cinchel
