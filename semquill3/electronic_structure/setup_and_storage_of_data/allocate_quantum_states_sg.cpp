/*
 * Builds the models, states and occupations of the single-band Schroedinger equations for all
 * quantum clusters, and can write the definitions to a text file. For each cluster the materials
 * are numbered locally and the bands sorted into equations. Each carrier then gets one model
 * record, one state record and one occupation record per equation, held at equal positions in
 * three separate stores. The number of equations must be known before a carrier is built, and the
 * K points must be sampled before the wave functions are sized. The text output reads the finished
 * models only, so it runs last.
 */
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states_sg.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/superlattice_k_points.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "interface_to_input_parser/sg_equations.hpp"
#include "output/control_output.hpp"
#include "store_data/potentials/mod_default.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::allocate_quantum_states {

namespace {

// Turns the one-based int counters of this code into container indices. Callers subtract 1
// themselves, and a negative argument would wrap to a huge index.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// Carriers are numbered 1 for electrons and 2 for holes here, while the stores use c - 1.
const char* word_of(int c) {
    return c == 2 ? "hl" : "el";
}

// The in-plane mass of every unknown of the cluster from the masses of the
// cells around each node: a node averages the octants inside the cluster,
// an interface multiple point gives each copy the octants of its side.
void map_parallel_mass(int num_qc, int num_deg, const array2<double>& m_parv,
                       array2<double>& mass_parallelm) {
    namespace g = gitter;
    const int dim = module_common_masks::domain_dimension;
    const int G = g::dim_qrv(num_qc);
    const int no = 1 << dim;
    const auto& pts = g::map_qr_halvardv(num_qc);
    // The masses are first collected per node and octant. The separate table of marks is needed to
    // tell an octant inside the cluster from one that was never written.
    array3<double> slots({num_deg, G, no}, 0.0);
    array2<int> marked({G, no}, 0);
    for (int p = 1; p <= pts.number_of_points; ++p) {
        const int cell = pts.halvard_grid_points(p);
        structure_functions::corner_table corners{};
        if (dim == 2) corners = structure_functions::convertmaterialgrid_to_physgrid(cell);
        for (int n = 1; n <= no; ++n) {
            // Each cell hands its mass to its corner nodes. In one dimension cell 5 touches node 5
            // with n = 1 and node 6 with n = 2.
            const int i = dim == 1 ? cell + n - 1 : corners[u(n - 1)][0];
            const int j = dim == 1 ? 1 : corners[u(n - 1)][1];
            // A corner node that belongs to another cluster, or to none, gets nothing from this
            // cell.
            if (g::quantum_gridm(i, j, 1) != num_qc) continue;
            const int iq = g::quantumreg_numm(i, j, 1);
            // The octant is counted from the node, so the order is reversed: in one dimension cell
            // 5 fills octant 2 of node 5 and octant 1 of node 6. Octant 1 of a node is thus the
            // cell before it and octant 2 the cell after it.
            const int o = no + 1 - n;
            marked(iq, o) = 1;
            for (int v = 1; v <= num_deg; ++v)
                slots(v, iq, o) = m_parv(v, p);
        }
    }
    // Translates a grid address into the number of the unknown within the cluster. The range is
    // checked first, because the number is used directly as a column of the result.
    const auto store = [&](int adr, int v, double value) {
        const int idble = g::quantumreg_num_dblev(adr);
        if (idble < 1 || idble > g::dim_qr_dblev(num_qc))
            stop("Error allocate_quantum_states_sg: Internal inconsistency.");
        mass_parallelm(v, idble) = value;
    };
    for (int iq = 1; iq <= G; ++iq) {
        bool any = false;
        for (int o = 1; o <= no; ++o)
            any = any || marked(iq, o);
        // A node of the cluster without a single cell of the cluster means that the two grid maps
        // contradict each other.
        if (!any) stop("Error setup_quantum_model: Internal inconsistency.");
        const int i = g::inv_quantumreg_numm(num_qc, iq, 1);
        if (dim == 1) {
            // An end node has a cell on one side only. Its mass is copied to the empty side, so
            // that the mean below returns it unchanged: 0.2 and a copied 0.2 give 0.2, not 0.1.
            const int from = marked(iq, 1) ? 1 : 2, to = from == 1 ? 2 : 1;
            if (!marked(iq, to))
                for (int v = 1; v <= num_deg; ++v)
                    slots(v, iq, to) = slots(v, iq, from);
            const int adr = g::addressm(i, 1, 1);
            for (int v = 1; v <= num_deg; ++v) {
                // At an interface point the two sides are separate unknowns at consecutive
                // addresses, first the cell before the node, then the cell after it. Elsewhere
                // there is one unknown with the mean of both.
                if (g::pointinfom(i, 1, 1) != 0) {
                    store(adr, v, slots(v, iq, 1));
                    store(adr + 1, v, slots(v, iq, 2));
                } else {
                    store(adr, v, (slots(v, iq, 1) + slots(v, iq, 2)) * 0.5);
                }
            }
            continue;
        }
        const int j = g::inv_quantumreg_numm(num_qc, iq, 2);
        // Each inner list holds the octants that share one unknown. The position of a list is the
        // offset of its unknown from the node's first address, so the order of the lists must
        // follow the order in which the addresses are laid out.
        std::vector<std::vector<int>> copies;
        const int mp = g::pointinfom(i, j, 1);
        if (mp == 0) {
            copies = {{1, 2, 3, 4}};
        } else {
            // The kind of multiple point says how the interface divides the node: 'a' separates
            // all four octants, '|' splits 1 and 3 from 2 and 4, '-' splits 1 and 2 from 3 and 4.
            switch (g::punktartcv(mp)) {
            case 'a':
                copies = {{1}, {2}, {3}, {4}};
                break;
            case '|':
                copies = {{1, 3}, {2, 4}};
                break;
            case '-':
                copies = {{1, 2}, {3, 4}};
                break;
            default:
                stop("Error allocate_quantum_states_sg: Multiple points ill-defined.");
            }
        }
        const int adr = g::addressm(i, j, 1);
        for (std::size_t k = 0; k < copies.size(); ++k)
            for (int v = 1; v <= num_deg; ++v) {
                double sum = 0;
                int count = 0;
                // Unmarked octants stay out of both the sum and the count. A regular node with
                // 0.2, 0.3 and 0.4 in three marked octants gets 0.9 / 3 = 0.3.
                for (int o : copies[k])
                    if (marked(iq, o)) {
                        sum += slots(v, iq, o);
                        ++count;
                    }
                if (count == 0) // a side outside the cluster: the mean of the node's known masses
                    for (int o = 1; o <= 4; ++o)
                        if (slots(v, iq, o) != 0) {
                            sum += slots(v, iq, o);
                            ++count;
                        }
                // At least one octant is marked at this point, so this is reached only when the
                // masses collected for v are all zero.
                if (count == 0) stop("Error setup_quantum_model: Internal error.");
                store(adr + static_cast<int>(k), v, sum / count);
            }
    }
}

// Called only with a maximum of zero or more. A negative minimum means that no lower count was
// given; otherwise the levels between the two counts matter, so a maximum of 5 and a minimum of 2
// leave 3.
void occupation_summary(int num_qc, int c, int s, const quantum_solutions::sg_solution& r) {
    out::print({" -------------------------------------------"});
    out::print({" number of quantum cluster       = ", num_qc, " (", word_of(c), ")"});
    out::print({" number of Schroedinger equation = ", s});
    out::print({" occupy-exactly-max-eigenvalues-per-band  = ", r.qm_occupancy_max});
    if (r.qm_occupancy_min >= 0) {
        out::print({" occupy-exactly-min-eigenvalues-per-band  = ", r.qm_occupancy_min});
        out::print({" number of relevant subbands or sublevels = ", r.qm_occupancy_max - r.qm_occupancy_min});
    } else {
        out::print({" number of relevant subbands or sublevels = ", r.qm_occupancy_max});
    }
    out::print({" -------------------------------------------"});
}

// The line of the entry of the carrier's quantum models whose largest count
// of eigenvalues per band is `n` (or else the largest); -1 when none gives one.
int eigenvalue_line(int c, int n) {
    block_entries::entries e(c == 1 ? "$quantum-model-electrons" : "$quantum-model-holes");
    int line = -1, largest = 0;
    while (e.next()) {
        const std::vector<int>* given = nullptr;
        // Entries without a count, or with an empty list, are passed over; max_element needs at
        // least one value.
        if (!e.get("number-of-eigenvalues-per-band", given) || !given || given->empty()) continue;
        const int v = *std::max_element(given->begin(), given->end());
        // The first exact match ends the search. If there is none, the entry with the largest
        // count is named: counts of 10 and 20 with n = 15 lead to the line of 20, and among equal
        // counts the earlier entry stays.
        if (v == n) return e.line();
        if (v > largest) {
            largest = v;
            line = e.line();
        }
    }
    return line;
}

// The wave functions and the occupations of an equation take G x N x nd x K
// values (K the k points kept) and nd x N x G: eigenvalues whose tables the
// run cannot hold stop before they are made, naming the count and the grid.
void check_state_tables(int num_qc, int c, int points, int eigenvalues, int degeneracies, double kept_k,
                        bool complex_psi) {
    namespace mm = memorymanagement;
    // A complex value takes 16 bytes, a real one 8, for each K point kept, plus 8 for the
    // occupation. With 1000 points, 2 degeneracies, complex functions and one K point an
    // eigenvalue costs 1000 * 2 * 24 = 48000 bytes.
    const double per_eigenvalue =
        static_cast<double>(points) * degeneracies * ((complex_psi ? 16.0 : 8.0) * kept_k + 8.0);
    const double bytes = per_eigenvalue * eigenvalues;
    if (mm::can_hold(bytes)) return;
    const long long largest =
        mm::largest_held(eigenvalues, [per_eigenvalue](long long n) { return per_eigenvalue * n; });
    out::print({"Error allocate_quantum_states_sg: the states of quantum cluster " + std::to_string(num_qc) +
                " (" + std::string(word_of(c)) + ") do not fit in the memory of this run."});
    mm::too_large_lines("number-of-eigenvalues-per-band", eigenvalues,
                        "the wave functions and occupations of each eigenvalue on the " +
                            std::to_string(points) +
                            " points of the quantum cluster (the nodes of $grid-specification give them)",
                        bytes, largest);
    // The count may have been cut to the number of grid points before, in which case it can match
    // no entry and the one with the largest count is shown.
    block_entries::place_lines(eigenvalue_line(c, eigenvalues),
                               c == 1 ? "$quantum-model-electrons" : "$quantum-model-holes",
                               "number-of-eigenvalues-per-band", block_entries::labels::compact);
    stop();
}

// Sets up all equations of carrier c (1 electrons, 2 holes) in one cluster. The caller must have
// stored num_sg in rec and created the cluster's slots in the state and occupation stores. matv
// lists the cluster's materials by local number.
void build_carrier(int num_qc, int c, const std::vector<int>& matv, quantum_models::quantum_reg_info& rec) {
    namespace qm = quantum_models;
    namespace qs = quantum_solutions;
    const int n = rec.sg_chargeV[u(c - 1)].num_sg;
    if (n < 1) return;
    const int dim = module_common_masks::domain_dimension;
    const int G = gitter::dim_qrv(num_qc);
    const auto& pts = gitter::map_qr_halvardv(num_qc);
    const int npts = pts.number_of_points;
    auto& eqs = rec.sg_chargeV[u(c - 1)].sg;
    // All three lists get their full length here and are not resized in the loop, so the
    // references taken to their elements stay valid.
    eqs.assign(u(n), {});
    auto& states = qs::sgchargev[u(c - 1)].qcv[u(num_qc - 1)].sgv;
    states.assign(u(n), {});
    auto& fermi = fermi_level::fermi_sgchargev[u(c - 1)].qcv[u(num_qc - 1)].sgv;
    fermi.assign(u(n), {});
    // The input is scanned once, and the degeneracies and the data of each equation are then drawn
    // from the same scan.
    const auto scan = sg_equations::scan_cluster("GetDegeneracySchroedinger", word_of(c), num_qc, matv);
    array1<int> counts;
    array2<int> bandnumv;
    sg_equations::getdegeneracyschroedinger(scan, n, counts, bandnumv);
    std::vector<int> aux(u(npts));
    // The cells are listed in the order of the cluster's map. The parallel masses come back with
    // one column per cell in this order, which map_parallel_mass relies on.
    for (int p = 1; p <= npts; ++p)
        aux[u(p - 1)] = pts.halvard_grid_points(p);
    std::vector<int> all_counts(u(n));
    for (int e = 1; e <= n; ++e)
        all_counts[u(e - 1)] = counts(e);
    const double to_ev = mod_input_scaling::e0 / std::abs(mod_physical_constants::electron_charge);
    for (int s = 1; s <= n; ++s) {
        auto& eq = eqs[u(s - 1)];
        const int nm = static_cast<int>(matv.size());
        eq.bandnumv.allocate({nm}, 0);
        for (int l = 1; l <= nm; ++l)
            eq.bandnumv(l) = bandnumv(l, s);
        eq.num_deg = counts(s);
        const int nd = eq.num_deg;
        sg_equations::sg_equation_data d;
        const int own[] = {nd};
        // For electrons the degeneracies of all equations are handed over, for holes that of
        // equation s alone. The spans refer to local arrays that outlive the call.
        sg_equations::get_sg_data(
            scan, s, c == 1 ? std::span<const int>(all_counts) : std::span<const int>(own), aux, d);
        // d is made anew for each equation, so its arrays can be moved out. The parallel masses
        // are left in place because they are mapped further down.
        eq.degeneracy = std::move(d.degeneracy);
        eq.scalev = std::move(d.scalev);
        eq.minimumv = std::move(d.minimumv);
        eq.boundary_codes = std::move(d.boundaryc);
        eq.imass_tensorm = std::move(d.imm);
        // Which mass arrays are filled depends on the dimension; the others stay empty and must
        // not be read. A parallel mass exists only while a direction is left free, so three
        // dimensions have none.
        if (dim >= 2) eq.mass_xyzm = std::move(d.mv);
        if (dim == 1) eq.mass_quantizedm = std::move(d.mass_quantizedm);
        if (dim == 2) eq.mass_xym = std::move(d.mvold);
        if (dim <= 2) {
            // The columns run over the unknowns, which outnumber the grid points where interface
            // points are doubled.
            eq.mass_parallelm.allocate({nd, gitter::dim_qr_dblev(num_qc)}, 0.0);
            map_parallel_mass(num_qc, nd, d.m_parv, eq.mass_parallelm);
        }
        auto& st = states[u(s - 1)];
        // Without a sample argument the call gives back just the number of K points. The three
        // ones ask for a single k-parallel point, since the single-band equation treats the free
        // directions through the parallel mass.
        const int numK = superlattice_k_points::getsuperlattice_k_points("sg", word_of(c), num_qc, 1, 1, 1,
                                                                         d.num_K_x, d.num_K_y, d.num_K_z, s);
        int N = d.num_eigenvalues;
        // An equation on G grid points has at most G states. A request for 120 on 101 points is
        // cut to 101 with a warning, unless the solver in use is FEASTd.
        if (G < N) {
            out::write("(A)", {" Warning allocate_quantum_states_sg: Too many eigenvalues requested!"});
            out::write("(A,I5,A,I5)",
                       {"         no. of eigenvalues  >  no. of quantum grid points: ", N, " > ", G});
            // The contour solver returns only the states of its energy window
            // and stops on a count it cannot reach: the count is refused at
            // its line instead of being cut to the grid.
            const std::string& solver = dim == 1   ? control_numeric::schroedinger1bandevsolv1d
                                        : dim == 2 ? control_numeric::schroedinger1bandevsolv2d
                                                   : control_numeric::schroedinger1bandevsolv3d;
            if (fortran_text::trim(solver) == "FEASTd") {
                const std::string_view keyword = c == 1 ? "$quantum-model-electrons" : "$quantum-model-holes";
                out::print(
                    {"Error allocate_quantum_states_sg: Too many eigenvalues specified for quantum cluster " +
                     std::to_string(num_qc) + "."});
                out::print({"The FEASTd solver finds at most the " + std::to_string(G) +
                            " states of the single-band equation of " + std::to_string(G) + " grid points:"});
                out::print({"number-of-eigenvalues-per-band = " + std::to_string(N) +
                            " must lie within 1 .. " + std::to_string(G) + "."});
                mod_allocate_quantum_states_kp::place_count_entry(keyword, num_qc);
                stop();
            }
            out::write("(A,I5,A,I5)",
                       {" Setting no. of eigenvalues to  no. of quantum grid points:   num_ev = ", G});
            N = G;
        }
        st.num_ev = N;
        st.num_deg = nd;
        // The working limit and the input value start out equal, both converted by the same
        // factor.
        st.energy_max = st.energy_max_input = d.energy_max * to_ev;
        st.separationmodelc = d.separation;
        st.qm_occupancy_max = d.occupancy_max;
        st.qm_occupancy_min = d.occupancy_min;
        // A negative maximum means that no exact occupation was asked for, and there is nothing to
        // summarize.
        if (st.qm_occupancy_max >= 0) occupation_summary(num_qc, c, s, st);
        const bool complex_psi = qm::psi_complexl();
        // The number of K points counted here has to agree with the allocations below: one when
        // complex functions are not saved per superlattice point, numK in the other cases. A
        // change to one must be made in both.
        check_state_tables(num_qc, c, G, N, nd,
                           complex_psi && !control_numeric::sl_savewavefunctionsl ? 1.0 : numK, complex_psi);
        // Eigenvalues and averaged masses are kept for every K point even where the wave functions
        // are kept for one.
        st.eigenvaluesv.allocate({N, nd, numK}, 0.0);
        if (qm::psi_complexl()) // after the K sampling, which may clear a superlattice flag
            st.psi_complexm.allocate({G, N, nd, control_numeric::sl_savewavefunctionsl ? numK : 1},
                                     {0.0, 0.0});
        else
            st.psi_realm.allocate({G, N, nd, numK}, 0.0);
        if (dim != 3) st.mass_par_averagedm.allocate({nd, N, numK}, 0.0);
        // The occupations carry no K index, and their order of indices differs from that of the
        // wave functions: degeneracy, eigenvalue, grid point.
        fermi[u(s - 1)].fermim.allocate({nd, N, G}, 0.0);
    }
}

} // namespace

void allocate_quantum_states_sg() {
    namespace qm = quantum_models;
    // Cleared before the return, so that a run without clusters does not keep the models of an
    // earlier build.
    qm::def_quantum_modelsm.clear();
    const int nq = gitter::num_qr_regions;
    if (nq < 1) return;
    qm::def_quantum_modelsm.assign(u(nq), {});
    for (int c = 0; c < 2; ++c) {
        quantum_solutions::sgchargev[u(c)].qcv.assign(u(nq), {});
        fermi_level::fermi_sgchargev[u(c)].qcv.assign(u(nq), {});
    }
    auto& access = sg_equations::band_access();
    for (int q = 1; q <= nq; ++q) {
        int num_mat_qc = 0;
        // The map gives the local number of a global material in cluster q, or 0 if it does not
        // occur there. Local numbers are counted from 1, so the largest is the number of
        // materials.
        for (int i = 1; i <= gitter::num_materials; ++i)
            num_mat_qc = std::max(num_mat_qc, gitter::map_qr_to_materialv(i, q));
        if (num_mat_qc < 1) stop("Error allocate_quantum_states_sg: Material inconsistency.");
        std::vector<int> matv(u(num_mat_qc), 0);
        // Inverts the map. If the global materials 1, 2 and 3 have the local numbers 0, 1 and 2,
        // matv becomes {2, 3}.
        for (int i = 1; i <= gitter::num_materials; ++i)
            if (const int m = gitter::map_qr_to_materialv(i, q); m != 0) matv[u(m - 1)] = i;
        // These are upper bounds for the tables of get_models, at least 1. One conduction band can
        // split into several new bands, so their numbers are summed for each material.
        int max_cond = 1, max_valence = 1;
        for (int m : matv) {
            int sub = 0;
            for (const auto& b : access.band_structure(m).old_band)
                sub += b.num_new_bands;
            max_cond = std::max(max_cond, sub);
            max_valence = std::max(max_valence, access.num_vbands(m));
        }
        auto& rec = qm::def_quantum_modelsm[u(q - 1)];
        rec.num_mat_qc = num_mat_qc;
        array2<std::string> el, hl;
        sg_equations::get_models(q, num_mat_qc, matv, max_cond, max_valence, rec.num_condv, rec.num_valv, el,
                                 hl);
        // The final tables are only as wide as the largest band count found among the cluster's
        // materials, which may be less than the bounds above.
        int nc = 1, nv = 1;
        for (int i = 1; i <= num_mat_qc; ++i) {
            nc = std::max(nc, rec.num_condv(i));
            nv = std::max(nv, rec.num_valv(i));
        }
        rec.treat_elc.allocate({num_mat_qc, nc}, "class");
        rec.treat_hlc.allocate({num_mat_qc, nv}, "class");
        for (int i = 1; i <= num_mat_qc; ++i) {
            for (int b = 1; b <= nc; ++b)
                rec.treat_elc(i, b) = el(i, b);
            for (int b = 1; b <= nv; ++b)
                rec.treat_hlc(i, b) = hl(i, b);
        }
        // Must come before the two build_carrier calls, which take the number of equations from
        // rec.
        sg_equations::get_number_schroedinger(q, num_mat_qc, matv, rec.sg_chargeV[0].num_sg,
                                              rec.sg_chargeV[1].num_sg);
        build_carrier(q, 1, matv, rec);
        build_carrier(q, 2, matv, rec);
    }
    // Written after the loop, because the output walks through the finished models of all
    // clusters.
    if (control_output::sg_structure_out) sg_definition(control_output::sg_directory_out);
    out::print({"main: Allocate quantum states done (single-band)."});
}

// Lists, for each cluster and each of its materials, the equations of both bands with scale,
// boundary conditions and degeneracy. It reads the stored models and changes none of them.
void sg_definition(std::string_view directory) {
    namespace qm = quantum_models;
    std::string names[2][3];
    for (int c = 0; c < 2; ++c)
        for (int b = 1; b <= 3; ++b) {
            names[c][b - 1] = getbandname("zb", word_of(c + 1), b, "long");
            // Padded to the width of the A30 field, the same width as the blanks used for an
            // unknown band, so the columns stay aligned.
            names[c][b - 1].resize(30, ' ');
        }
    const int dim = module_common_masks::domain_dimension;
    const std::string heading = dim == 1 ? "boundary" : dim == 2 ? "boundary (x,y)" : "boundary (x,y,z)";
    const std::string dir(fortran_text::trim(directory));
    // The name is appended without a separator, so the directory has to end with one.
    const std::string file = dir + "sg_definition" + dimension::dimensionc + ".txt";
    directoryfileexist::fileexistwrite(file);
    result_stream f(file, std::ios::trunc);
    if (!f) stop("Error sg_definition: Unable to open the file: " + file);
    const auto line = [&](std::initializer_list<fortran_format::item> items) {
        f << fortran_format::free_format(items) << '\n';
    };
    const auto fmt = [&](std::string_view format, std::initializer_list<fortran_format::item> items) {
        f << out::sformat(format, items) << '\n';
    };
    const std::string stars(57, '*');
    const auto& sbs = mod_new_band_struc::new_mat_band_struc;
    for (int q = 1; q <= gitter::num_qr_regions; ++q) {
        const auto& rec = qm::def_quantum_modelsm.at(u(q - 1));
        const int n = rec.num_mat_qc;
        line({stars});
        line({"Quantum cluster:    ", q});
        line({"This region contains", n, " different materials."});
        line({stars});
        f << "\n\n";
        for (int j = 1; j <= n; ++j) {
            int e = 0;
            // Searches backwards from the local number j to the global material number, which the
            // name and the band tables are indexed by. The search ends at the first match.
            for (int i = 1; i <= gitter::num_materials && e == 0; ++i)
                if (gitter::map_qr_to_materialv(i, q) == j) e = i;
            std::string name = e >= 1 && u(e) <= module_type_material_info::material_info.size()
                                   ? module_type_material_info::material_info[u(e - 1)].material_name
                                   : std::string();
            line({stars});
            line({"Material number:    ", e, "  ", name});
            line({stars});
            f << '\n';
            for (int c = 1; c <= 2; ++c) {
                const auto& sgc = rec.sg_chargeV[u(c - 1)];
                if (sgc.num_sg >= 1) {
                    line({c == 1 ? "Conduction band" : "Valence band"});
                    line({c == 1 ? "---------------" : "------------"});
                    fmt("(A,A,A)", {"                   num_deg   scale    ", heading,
                                    "            degeneracy (including spin)"});
                    f << '\n';
                    for (int s = 1; s <= sgc.num_sg; ++s) {
                        const auto& eq = sgc.sg[u(s - 1)];
                        // The stored band numbers are kept per local material, hence the index j
                        // and not e.
                        int b = eq.bandnumv(j);
                        if (c == 1) { // the bulk band of the first minimum of the strain-split band
                            int bulk = 0;
                            if (sbs && u(e) <= sbs->material.size()) {
                                const auto& nb = sbs->material[u(e - 1)];
                                if (b >= 1 && b <= nb.num_new_bands && !nb.new_band[u(b - 1)].minima.empty())
                                    bulk = nb.new_band[u(b - 1)].minima.front().old_band_no;
                            }
                            b = bulk;
                        }
                        // A band number outside 1 to 3, such as the 0 of a band that was not
                        // found, prints as blanks and does not index the names.
                        const std::string bname =
                            b >= 1 && b <= 3 ? names[c - 1][b - 1] : std::string(30, ' ');
                        fmt("(1(\" \",A),1(\" \", A30),1(\" \",A),(10(\" \", I2)))",
                            {" band =", bname, "  num_sg =", s});
                        for (int d = 1; d <= eq.num_deg; ++d) {
                            std::string words;
                            // Joins the codes of the axes in use into one word per degeneracy, in
                            // the order given by the heading.
                            for (int a = 0; a < dim; ++a)
                                words += eq.boundary_codes[u(a)][u(d - 1)];
                            const auto deg = static_cast<int>(eq.degeneracy(d, j));
                            fmt("(A,I2,F14.3,5x,A,I10)", {std::string(18, ' '), d, eq.scalev(d), words, deg});
                        }
                        line({" "});
                    }
                }
                // The separator stands between the two bands, so it follows the conduction band
                // alone, even when that one has no equations.
                if (c == 1) {
                    line({stars});
                    line({" "});
                }
            }
        }
    }
}

} // namespace sq3::allocate_quantum_states
