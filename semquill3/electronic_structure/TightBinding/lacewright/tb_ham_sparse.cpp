// The supercell Hamiltonian at one k vector: on-site energies, two-centre
// bonds with their Bloch phases, on-site spin-orbit coupling and one
// hydrogen orbital per dangling bond, streamed row by row into the stored
// one-triangle (or full) form.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "electronic_structure/TightBinding/lacewright/errors.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"
#include "electronic_structure/TightBinding/lacewright/latt_fun.hpp"
#include "electronic_structure/TightBinding/lacewright/lists.hpp"
#include "electronic_structure/TightBinding/lacewright/mod_states_and_couplings.hpp"
#include "electronic_structure/TightBinding/lacewright/neighbors.hpp"
#include "electronic_structure/TightBinding/lacewright/parameter.hpp"
#include "electronic_structure/TightBinding/lacewright/tb_ham.hpp"

#include <cmath>
#include <numbers>

namespace sq3::lacewright {

namespace {

using cplx = std::complex<double>;

// A coupling block of one neighbour atom, stored by columns.
struct block {
    int rows = 0;
    int cols = 0;
    int atom = 0;
    bool used = false;
    std::vector<cplx> mat;
    // assign resets each entry to zero, which add_bond relies on because it accumulates, and it
    // lets a block be reused for another atom with other dimensions.
    void open(int r, int c, int b) {
        rows = r;
        cols = c;
        atom = b;
        used = true;
        mat.assign(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), cplx{});
    }
    // i and j count from 1. With rows = 4, entry (2, 3) sits at offset 2 * 4 + 1 = 9.
    cplx& at(int i, int j) {
        return mat[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(rows) +
                   static_cast<std::size_t>(i - 1)];
    }
};

enum class storage { full, lower, upper, bad };

// An unknown format is not reported here; it becomes storage::bad, which row_writer::element
// reports when the first element arrives.
storage storage_of(std::string_view format) {
    if (format == "full") return storage::full;
    if (format == "lower") return storage::lower;
    if (format == "upper") return storage::upper;
    return storage::bad;
}

// The stream of one assembly and its filters.
class row_writer {
  public:
    explicit row_writer(storage f) : format_(f) {}
    void open_row(int r) {
        row_ = r;
        // A row starts with its negated number in the index stream. Rows and columns count from 1,
        // so the sign alone tells a row marker from a column index, and a row without stored
        // elements still leaves its marker.
        store_ind(ind_, -r);
    }
    // Keeps the element when the storage format and the zero filter let it through.
    void element(int c, cplx v) {
        if (format_ == storage::bad) read_errors("bad type", parameter.parse_file.trimmed(), "sparse format");
        if (format_ == storage::lower && c > row_) return;
        if (format_ == storage::upper && c < row_) return;
        // Both the real and the imaginary part must pass as zero before an element is dropped, so
        // a purely imaginary spin-orbit term is kept.
        const double zero = 100.0 * parameter.emach;
        if (equiv_val(zero, v.real(), 0.0) && equiv_val(zero, v.imag(), 0.0)) return;
        unfiltered(c, v);
    }
    // Index and value are stored together, which keeps the n-th positive index paired with the
    // n-th value.
    void unfiltered(int c, cplx v) {
        store_ind(ind_, c);
        store_val(val_, v);
    }
    sparse_stream<int>& indices() { return ind_; }
    sparse_stream<cplx>& values() { return val_; }

  private:
    storage format_;
    int row_ = 0;
    sparse_stream<int> ind_;
    sparse_stream<cplx> val_;
};

// The orbital numbers of an atom's states.
const std::vector<int>& orbitals_of(int atom) {
    const table_position p = check_ion(atom);
    return at1(at1(parameter.ion_data, p.object).ion, p.position).ind_ref;
}

// The slot numbers of a pair record used with its atoms exchanged, read
// once per record.
class swapped_slots {
  public:
    // The result refers to an entry inside cache_, and growing that object's list would move it,
    // so use it before calling again, as sparse_ham does within one neighbour entry.
    const std::vector<int>& of(const table_position& p) {
        if (cache_.size() < parameter.pair_data.size()) cache_.resize(parameter.pair_data.size());
        auto& object = at1(cache_, p.object);
        const auto& pairs = at1(parameter.pair_data, p.object).pair;
        if (object.size() < pairs.size()) object.resize(pairs.size());
        auto& slot = at1(object, p.position);
        if (!slot) slot = swap_atoms(at1(pairs, p.position));
        return *slot;
    }

  private:
    std::vector<std::vector<std::optional<std::vector<int>>>> cache_;
};

// Adds the bond of entry j (neighbour b) with parameters P to block M.
void add_bond(const nearest_neighbour& node, int j, int a, int b, const sk_parameters& P,
              const std::vector<int>& a_ref, const std::vector<int>& b_ref, block& M, sk_table& T) {
    const std::array<int, 3>& t = at1(*node.vec, j);
    // The translation t is in whole cell vectors and veck in the matching reciprocal units, so the
    // phase is 2 pi t.k. With t = (1, 0, 0) and veck = (0.5, 0, 0) it is pi and the factor is -1.
    const double phi = 2.0 * std::numbers::pi *
                       (at1(t, 1) * at1(parameter.veck, 1) + at1(t, 2) * at1(parameter.veck, 2) +
                        at1(t, 3) * at1(parameter.veck, 3));
    const cplx e = std::polar(1.0, phi);
    vec3<double> r = d_basis(b, a);
    // Adds the same translation in Cartesian components, so the cosines belong to the periodic
    // image actually bonded and not to the atom in the home cell.
    for (int x = 1; x <= 3; ++x)
        for (int k = 1; k <= 3; ++k)
            at1(r, x) += at1(at1(parameter.prim, k), x) * at1(t, k);
    koster_slater(cosine(r), P, T);
    const int na = static_cast<int>(a_ref.size());
    const int nb = static_cast<int>(b_ref.size());
    // Bonds from a to several images of the same atom b share one block, so each adds its
    // contribution with its own phase. The reference lists pick only the orbitals these atoms have
    // from the full table.
    for (int jj = 1; jj <= nb; ++jj)
        for (int i = 1; i <= na; ++i)
            M.at(i, jj) +=
                T[static_cast<std::size_t>(at1(a_ref, i) - 1)][static_cast<std::size_t>(at1(b_ref, jj) - 1)] *
                e;
}

// Entry (i, j) of a spin-orbit table, 0 outside its ten states.
cplx so_entry(const so_table& t, int i, int j) {
    if (i > 10 || j > 10) return cplx{};
    return t[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
}

} // namespace

void store_ind(sparse_stream<int>& s, int value) {
    s.buffer[static_cast<std::size_t>(s.fill)] = value;
    // Flushing as soon as the buffer is full resets fill to 0, so the write position is within the
    // buffer on each call.
    if (++s.fill == record_length) s.flush();
}

void store_val(sparse_stream<cplx>& s, cplx value) {
    s.buffer[static_cast<std::size_t>(s.fill)] = value;
    if (++s.fill == record_length) s.flush();
}

void hydrogen_coupling(sk_parameters& p) {
    // With the s orbital as the column, the table reads slots 1, 3, 7 and 12; slots 2, 8 and 11
    // are the same couplings with s as the row.
    for (int slot = 1; slot <= 21; ++slot) {
        const bool s_like =
            slot == 1 || slot == 2 || slot == 3 || slot == 7 || slot == 8 || slot == 11 || slot == 12;
        if (!s_like) at1(p, slot) = 0.0;
    }
}

void spin_sparse(int s, const std::array<double, 2>& energies, so_table& S, so_table& F) {
    for (auto& row : S)
        row.fill(cplx{});
    for (auto& row : F)
        row.fill(cplx{});
    if (s != 1 && s != 2) return;
    const double lp = at1(energies, 1);
    const double ld = at1(energies, 2);
    const cplx i1{0.0, 1.0};
    const double r3 = std::sqrt(3.0);
    // Orbital numbers: 2 px, 3 py, 4 pz, 6 dxy, 7 dyz, 8 dzx, 9 dx2y2, 10 dz2r2.
    auto pair = [](so_table& t, int r, int c, cplx v) {
        // Writes v and -v across the diagonal. For the imaginary entries of S this makes the block
        // Hermitian; F is antisymmetric instead, and its Hermitian partner is the block built for
        // spin 2.
        t[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = v;
        t[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r - 1)] = -v;
    };
    pair(S, 3, 2, i1 * lp);
    pair(S, 7, 8, i1 * ld);
    pair(S, 6, 9, 2.0 * i1 * ld);
    pair(F, 2, 4, -lp);
    pair(F, 3, 4, i1 * lp);
    pair(F, 6, 7, -ld);
    pair(F, 6, 8, i1 * ld);
    pair(F, 7, 9, i1 * ld);
    pair(F, 8, 9, ld);
    pair(F, 7, 10, i1 * r3 * ld);
    pair(F, 8, 10, -r3 * ld);
    if (s == 2) {
        // Spin 2 gets the conjugate of S and the conjugate transpose of F, so the two-spin matrix
        // is Hermitian. The copy is needed because transposing in place would read entries already
        // overwritten. For spin 1 F(2, 4) is -lp and F(4, 2) is lp, so for spin 2 F(2, 4) becomes
        // lp.
        so_table Ft = F;
        for (std::size_t r = 0; r < 10; ++r)
            for (std::size_t c = 0; c < 10; ++c) {
                S[r][c] = std::conj(S[r][c]);
                F[r][c] = std::conj(Ft[c][r]);
            }
    }
}

void sparse_ham() {
    row_writer w(storage_of(parameter.sparse_format.trimmed()));
    swapped_slots swapped;
    const int n_spin = parameter.n_spin;
    const bool relat = parameter.relat;
    std::vector<block> cpl;
    std::vector<block> hydro;
    sk_table T{};
    so_table S{}, F{};
    // start(c): basis functions before atom c.
    std::vector<int> start(static_cast<std::size_t>(std::max(parameter.n_basis, 0)), 0);
    // An atom owns n_spin * (n_st + n_dg) consecutive rows: its states spin by spin, then its
    // hydrogens spin by spin. With n_spin = 2, 10 states and 2 dangling bonds that is 24 rows, the
    // hydrogens being the last 4.
    for (int c = 2; c <= parameter.n_basis; ++c)
        at1(start, c) =
            at1(start, c - 1) + n_spin * (at1(parameter.n_st, c - 1) + at1(parameter.n_dg, c - 1));
    int R = 0;
    // The neighbour list is walked in step with atom a, so it must hold one node per atom in atom
    // order.
    parameter.current_near = parameter.start_near.get();
    for (int a = 1; a <= parameter.n_basis; ++a) {
        if (a % 1000 == 0) out::print({"atom a = ", a});
        const nearest_neighbour& node = *parameter.current_near;
        const table_position ion_at = check_ion(a);
        const ion_orbit& ion = at1(at1(parameter.ion_data, ion_at.object).ion, ion_at.position);
        const std::vector<int>& a_ref = ion.ind_ref;
        const int na = at1(parameter.n_st, a);
        const int ndg = at1(parameter.n_dg, a);
        const double pot = parameter.potential_flag ? at1(parameter.pot_data, a) : 0.0;
        std::array<double, 2> lambda_so{0.0, 0.0};
        if (relat && ion.so_energy) {
            // A missing second entry leaves lambda_d at 0.
            const auto& so = *ion.so_energy;
            if (!so.empty()) at1(lambda_so, 1) = at1(so, 1);
            if (so.size() > 1) at1(lambda_so, 2) = at1(so, 2);
        }
        const int n_coupled = node.n_coupled;
        // The blocks only grow in number and are reused from atom to atom; clearing the used flags
        // below keeps the previous atom's couplings out of this one's rows.
        if (static_cast<int>(cpl.size()) < n_coupled) cpl.resize(static_cast<std::size_t>(n_coupled));
        if (static_cast<int>(hydro.size()) < ndg) hydro.resize(static_cast<std::size_t>(ndg));
        for (int k = 1; k <= n_coupled; ++k)
            at1(cpl, k).used = false;
        const int entries = node.ind ? static_cast<int>(node.ind->size()) : 0;
        int k = 1;
        int previous = 0;
        int m = 0;
        for (int j = 1; j <= entries; ++j) {
            const int b = at1(*node.ind, j);
            if (b != previous) {
                // Moves on only when the current block has been filled, because dangling bonds
                // open none here. For atoms 5, 9 (dangling), 7 with n_coupled = 2, atom 9 moves k
                // to 2 and atom 7 stays there. Entries of one atom must be adjacent to share a
                // block.
                if (n_coupled > 0 && at1(cpl, k).used && k < n_coupled) ++k;
                previous = b;
            }
            const int order = at1(*node.order, j);
            const std::vector<int>& b_ref = orbitals_of(b);
            const int nb = at1(parameter.n_st, b);
            sk_parameters coupling{}, exponent{};
            double d0 = 0.0;
            if (order != 0) {
                const table_position pp = check_pair(a, b);
                const pair_coupling& rec = at1(at1(parameter.pair_data, pp.object).pair, pp.position);
                const bool exchanged = at1(rec.ions, 1) == at1(parameter.basis.name, b) &&
                                       at1(rec.ions, 2) == at1(parameter.basis.name, a);
                const std::vector<int>& ab_ref = exchanged ? swapped.of(pp) : rec.ind_ref;
                const int nc = static_cast<int>(ab_ref.size());
                // ab_ref turns the position in the pair record into a slot number; slots the
                // record does not list keep coupling 0.
                for (int i = 1; i <= nc; ++i) {
                    at1(coupling, at1(ab_ref, i)) = at1(*rec.energy, i);
                    at1(exponent, at1(ab_ref, i)) = at1(*rec.dist, i);
                }
                d0 = rec.ref_dist;
            }
            if (!is_dg_bond(j)) {
                if (n_coupled < 1) continue;
                block& M = at1(cpl, k);
                if (!M.used) M.open(na, nb, b);
                if (order == 0) {
                    // The diagonal is assigned, not added, so the on-site entry has to come before
                    // any bond of a to its own image, whose diagonal part it would otherwise
                    // erase.
                    for (int i = 1; i <= na; ++i)
                        M.at(i, i) = cplx{at1(ion.energy.value(), i) + pot, 0.0};
                } else {
                    sk_parameters P = coupling;
                    // Scales each coupling by (d0 / d) to its own exponent: with d0 = 2, d = 2.5
                    // and exponent 2 the factor is 0.64.
                    if (parameter.fuzzy)
                        for (int s = 1; s <= 21; ++s)
                            at1(P, s) =
                                at1(coupling, s) * std::pow(d0 / at1(*node.dist, j), at1(exponent, s));
                    add_bond(node, j, a, b, P, a_ref, b_ref, M, T);
                }
            } else {
                // Dangling bonds are numbered in list order, and this number fixes the hydrogen's
                // row and column below, so there must be no more than n_dg of them.
                ++m;
                block& H = at1(hydro, m);
                H.open(na, nb, b);
                sk_parameters P{};
                // The coupling is divided by d_h squared, so d_h = 0.5 makes it four times as
                // strong; the fuzzy distance scaling is not applied here.
                for (int s = 1; s <= 21; ++s)
                    at1(P, s) = at1(coupling, s) / (parameter.d_h * parameter.d_h);
                hydrogen_coupling(P);
                add_bond(node, j, a, b, P, a_ref, b_ref, H, T);
            }
        }
        // B(a): the first basis function of this atom.
        const int base = R;
        for (int s = 1; s <= n_spin; ++s) {
            if (relat) spin_sparse(s, lambda_so, S, F);
            for (int i = 1; i <= na; ++i) {
                const int r = R + i;
                w.open_row(r);
                // Columns are written in neighbour-list order, so they need not ascend within a
                // row.
                for (int kk = 1; kk <= n_coupled; ++kk) {
                    block& M = at1(cpl, kk);
                    if (!M.used) continue;
                    const int c = M.atom;
                    if (c == a) {
                        for (int s2 = 1; s2 <= n_spin; ++s2)
                            for (int jj = 1; jj <= na; ++jj) {
                                // The on-site block and bonds to a's own images act within one
                                // spin; the other spin is reached only through F.
                                cplx v = s2 == s ? M.at(i, jj) : cplx{};
                                if (relat) v += s2 == s ? so_entry(S, i, jj) : so_entry(F, i, jj);
                                w.element(base + (s2 - 1) * na + jj, v);
                            }
                        // Hydrogen couplings are written along with a's own block, so they depend
                        // on that block having been opened.
                        for (int mm = 1; mm <= ndg; ++mm)
                            w.element(base + n_spin * na + (s - 1) * ndg + mm, at1(hydro, mm).at(i, 1));
                    } else {
                        // Bonds to other atoms conserve spin, so only the columns of spin s are
                        // written.
                        const int bc = at1(start, c);
                        const int nc = at1(parameter.n_st, c);
                        for (int jj = 1; jj <= nc; ++jj)
                            w.element(bc + (s - 1) * nc + jj, M.at(i, jj));
                    }
                }
            }
            R += na;
        }
        for (int s = 1; s <= n_spin; ++s)
            for (int mm = 1; mm <= ndg; ++mm) {
                ++R;
                w.open_row(R);
                // These are the conjugates of the couplings in the atom's rows. The atom's states
                // come before its hydrogens, so "upper" drops these elements, "lower" drops those
                // in the atom's rows, and "full" admits both.
                for (int jj = 1; jj <= na; ++jj)
                    w.element(base + (s - 1) * na + jj, std::conj(at1(hydro, mm).at(jj, 1)));
                // The diagonal bypasses the zero filter, so a hydrogen row has its diagonal
                // element even when e_h is 0.
                w.unfiltered(R, cplx{parameter.e_h, 0.0});
            }
        parameter.current_near = parameter.current_near->next.get();
    }
    parameter.current_near = nullptr;
    sparse_stream<int>& ind = w.indices();
    sparse_stream<cplx>& val = w.values();
    // The last, partly filled buffers must become records before the totals are read, since total
    // counts only written entries.
    ind.flush();
    val.flush();
    // n_sparse counts row markers plus columns, n_value only the elements: 3 rows with 5 elements
    // give 8 and 5.
    parameter.n_sparse = ind.total;
    parameter.a = std::move(ind.records);
    parameter.n_value = val.total;
    parameter.ab = std::move(val.records);
    out::line("");
    out::line("***");
    out::write(write_int("=> Number of atoms in the supercell :", parameter.n_basis), {parameter.n_basis});
    out::write(write_int("=> Number of lines in full Hamiltonian :", parameter.n_ham), {parameter.n_ham});
    out::write(write_int("=> Number of sparse Hamiltonian elements :", parameter.n_value),
               {parameter.n_value});
    out::line("");
    out::line("***");
    if (parameter.ioutput_flag > 1) {
        int v = 0;
        // v advances only on column entries, which keeps it aligned with ab; the listing shows
        // just the real part of each element.
        for (const int e : parameter.a) {
            if (e < 0) {
                out::line("");
                out::print({"row", -e});
            } else {
                out::print({"col", e, at1(parameter.ab, ++v).real()});
            }
        }
    }
}

} // namespace sq3::lacewright
