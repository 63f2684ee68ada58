/*
 * Turns stored quantum states of 2D and 3D runs into field files, and builds the density matrix of
 * a set of real states. eigenfunctions_kp and eigenfunctions_sg check the request against the
 * store, load one state at a time into the point arrays of a field_work, have it map them to the
 * cluster's box or to all unknowns, and pass the result to the out_avs writers. Both mappings end
 * in convert_scale_shift, so units, scale and energy shift are treated alike in every file. The
 * point arrays must be filled before a mapping call, and a mapping leaves them unchanged.
 * getdensitymatrix stands apart and uses none of this.
 */
#include "profiles/state_fields.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "densities/auxiliaries/kp_densities.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "output/get_control_output.hpp"
#include "output/out_avs.hpp"
#include "profiles/device_profiles.hpp"
#include "profiles/kp_state_output.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::out_routines {

namespace {

namespace co = control_output;
namespace zp = zero_padded_integer;
using cplx = std::complex<double>;

// The argument must not be negative, because the cast would turn it into a huge size; callers test
// the lower bound of an index first.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

std::string trimmed(std::string_view s) {
    return std::string(field_text::trim(s));
}

// The unit conversion, scale and shift of both mappings over whole arrays:
// densities carry 1/nm^d, amplitudes 1/nm^(d/2); the scale is applied after
// the conversion and the shift last, to densities and real parts.
void convert_scale_shift(std::span<double> density, std::span<cplx> amplitude, double scale, double shift,
                         bool convert, std::string_view routine) {
    // In two dimensions with scale 3 and shift 0.5, a density of 0.04 becomes 0.04 * 100 * 3 + 0.5
    // = 12.5, and its amplitude 0.2 becomes 0.2 * 30 + 0.5 = 6.5. The amplitude factor is the
    // square root of the density factor, but the scale enters both linearly, so the squared
    // amplitude matches the density only for scale 1 and shift 0.
    double fd = 1.0, fa = 1.0;
    if (convert) {
        const int d = grid_sources::dim();
        // Only a converting call stops here; with convert false a 1D array is still scaled and
        // shifted.
        if (d == 1) stop("Error " + std::string(routine) + ": 1D is not implemented yet.");
        if (d == 2) {
            fd = 100.0;
            fa = 10.0;
        } else if (d == 3) {
            fd = 1000.0;
            // The square root of 1000, matching the density factor for three dimensions.
            fa = 31.622776601683793;
        }
    }
    for (double& x : density)
        x = x * fd * scale + shift;
    // Adding a real shift to a complex number moves its real part alone; the imaginary part is
    // only scaled.
    for (cplx& z : amplitude)
        z = z * (fa * scale) + shift;
}

// The node coordinates (nm) of one axis from index lo to hi; an axis the
// grid does not have gives the single coordinate 0.
std::vector<double> axis_slice(const array1<double>& grid, int lo, int hi) {
    // The single 0 lets the writers treat a missing axis as one layer of nodes. The same fallback
    // serves index ranges that leave the grid.
    if (!grid.allocated() || grid.extent(1) < hi || lo < 1) return {0.0};
    std::vector<double> v;
    v.reserve(u(hi - lo + 1));
    for (int i = lo; i <= hi; ++i)
        v.push_back(grid(i));
    return v;
}

// The index box of a cluster on the physical grid and its coordinates.
struct cluster_box {
    // Both ends belong to the box and count from 1, hence the + 1 in the extents: imin = 5 and
    // imax = 8 give nx() = 4.
    std::array<int, 6> ijk{};    // imin, imax, jmin, jmax, kmin, kmax
    std::vector<double> x, y, z; // node coordinates, nm
    // Stays at its default unless box_of was called with vectors set.
    out_avs::limits range;       // the bounding box for the vector files
    int nx() const { return ijk[1] - ijk[0] + 1; }
    int ny() const { return ijk[3] - ijk[2] + 1; }
    int nz() const { return ijk[5] - ijk[4] + 1; }
};

// The vectors argument must agree with the one given to field_work, since the vector writers need
// both the range and the arrays over the unknowns.
cluster_box box_of(int num_qc, bool vectors) {
    cluster_box b;
    b.ijk = quantumregionsetup::getquregionboundarypoints(num_qc, false);
    b.x = axis_slice(gitter::xgridv_nm, b.ijk[0], b.ijk[1]);
    b.y = axis_slice(gitter::ygridv_nm, b.ijk[2], b.ijk[3]);
    b.z = axis_slice(gitter::zgridv_nm, b.ijk[4], b.ijk[5]);
    if (vectors) {
        const auto c = quantumregionsetup::getquregionboundaries(num_qc);
        b.range = out_avs::limits{c[0], c[1], c[2], c[3], c[4], c[5]};
    }
    return b;
}

// The work arrays of one cluster, allocated once per cluster and rewritten
// for every state.
struct field_work {
    // The leading extent of 1 is the number of densities mapped at once; it makes the flat view a
    // plain list over the cluster's points, which map_to_unknowns relies on.
    array2<double> density_points; // 1 x cluster points
    std::vector<cplx> amplitude_points;
    // Spans the whole physical grid rather than the box, because the mapping writes every node
    // before the box is cut out.
    array4<double> density_nodes; // 1 x n_1 x n_2 x n_3
    array3<cplx> amplitude_nodes;
    array3<double> density_box;
    array3<cplx> amplitude_box;
    std::vector<double> density_unknowns;
    std::vector<cplx> amplitude_unknowns;

    // The arrays over the unknowns stay empty without vectors, so map_to_unknowns may only be
    // called when vectors was set.
    field_work(int points, const cluster_box& b, bool vectors)
        : density_points({1, points}), amplitude_points(u(points)),
          density_nodes({1, gitter::n_1, gitter::n_2, gitter::n_3}),
          amplitude_nodes({gitter::n_1, gitter::n_2, gitter::n_3}), density_box({b.nx(), b.ny(), b.nz()}),
          amplitude_box({b.nx(), b.ny(), b.nz()}) {
        if (vectors) {
            density_unknowns.resize(u(gitter::lengvecv));
            amplitude_unknowns.resize(u(gitter::lengvecv));
        }
    }

    // Maps the point values onto the nodes and cuts the cluster's box out.
    void map_to_box(int num_qc, double scale, double shift, const cluster_box& b) {
        // Rewrites all nodes on each call, so nothing of the previous state or shift remains. The
        // point arrays are only read, and the same state can be mapped again with another shift.
        mappsionphysgridforoutput(num_qc, scale, shift, density_points, amplitude_points, true, density_nodes,
                                  amplitude_nodes);
        for (int k = 1; k <= b.nz(); ++k)
            for (int j = 1; j <= b.ny(); ++j)
                for (int i = 1; i <= b.nx(); ++i) {
                    // Moves from the box index, which starts at 1, to the grid index: with imin =
                    // 5, box index 1 reads node 5 and box index 3 reads node 7.
                    const int gi = b.ijk[0] + i - 1, gj = b.ijk[2] + j - 1, gk = b.ijk[4] + k - 1;
                    density_box(i, j, k) = density_nodes(1, gi, gj, gk);
                    amplitude_box(i, j, k) = amplitude_nodes(gi, gj, gk);
                }
    }

    void map_to_unknowns(int num_qc, double scale, double shift) {
        mappsiongridforoutput(num_qc, scale, shift, density_points.flat(), amplitude_points, true,
                              density_unknowns, amplitude_unknowns);
    }

    // The real parts of the box, for real wave functions.
    array3<double> real_box() const {
        // The shift was added to the real part during mapping, so it is contained in the result.
        array3<double> r({amplitude_box.extent(1), amplitude_box.extent(2), amplitude_box.extent(3)});
        std::transform(amplitude_box.begin(), amplitude_box.end(), r.begin(),
                       [](cplx z) { return z.real(); });
        return r;
    }
};

} // namespace

// Visits each node, asks which cluster and point it belongs to, and copies the value if that is
// the wanted cluster. Units, scale and shift follow in one sweep over the full arrays.
void mappsionphysgridforoutput(int num_qc, double scale, double shift, const array2<double>& density_in,
                               std::span<const cplx> amplitude_in, bool convert, array4<double>& density_out,
                               array3<cplx>& amplitude_out) {
    const int m = density_in.extent(1);
    for (int k = 1; k <= gitter::n_3; ++k)
        for (int j = 1; j <= gitter::n_2; ++j)
            for (int i = 1; i <= gitter::n_1; ++i) {
                const auto [c, p] = structure_functions::get_numqc_iqc_from_ijk_phys(i, j, k);
                // A point number below 1 means the node carries no cluster point, so it must not
                // be used as an index.
                const bool in = c == num_qc && p >= 1;
                for (int q = 1; q <= m; ++q)
                    density_out(q, i, j, k) = in ? density_in(q, p) : 0.0;
                amplitude_out(i, j, k) = in ? at1(amplitude_in, p) : cplx{};
            }
    // The shift reaches nodes outside the cluster too: their 0 becomes the shift, so a density
    // drawn at its energy has a flat base at that energy instead of dropping to 0.
    convert_scale_shift(density_out.flat(), amplitude_out.flat(), scale, shift, convert,
                        "MapPsiOnPhysGridForOutput");
}

// Does for the unknowns what the node mapping does for the grid; both output spans must hold at
// least lengvecv values.
void mappsiongridforoutput(int num_qc, double scale, double shift, std::span<const double> density_in,
                           std::span<const cplx> amplitude_in, bool convert, std::span<double> density_out,
                           std::span<cplx> amplitude_out) {
    // The loop below skips unknowns that are not in the cluster, so without this clearing they
    // would keep the values of the state mapped before.
    std::fill(density_out.begin(), density_out.end(), 0.0);
    std::fill(amplitude_out.begin(), amplitude_out.end(), cplx{});
    for (int adr = 1; adr <= gitter::lengvecv; ++adr) {
        const auto [c, p] = structure_functions::get_numqc_iqc_from_adr(adr);
        if (c != num_qc || p < 1) continue;
        at1(density_out, adr) = at1(density_in, p);
        at1(amplitude_out, adr) = at1(amplitude_in, p);
    }
    convert_scale_shift(density_out, amplitude_out, scale, shift, convert, "MapPsiOnGridForOutput");
}

// Runs through clusters, k-parallel points, K vectors and states, loading and writing one state at
// a time. Upper limits are cut to what is stored, so a request that is too large gives fewer files
// and does not fail.
void eigenfunctions_kp(std::string_view chargeC, int ev_min, int ev_max, int kpar_min, int kpar_max,
                       int ksl_min, int ksl_max, std::string_view directory, double scale, bool shift,
                       bool resolution, std::optional<int> index) {
    namespace qs = quantum_solutions;
    const int c = kp_carrier_index(chargeC, "eigenfunctions");
    const auto& qcv = at1(qs::kpchargev, c).qcv;
    if (qcv.empty()) return;
    // A minimum of 0 means the first state, point or K vector.
    ev_min = std::max(ev_min, 1);
    // Clamping comes before the naming test below: a range of 0 to 1 becomes 1 to 1, and the file
    // names then carry no k-parallel part.
    kpar_min = std::max(kpar_min, 1);
    ksl_min = std::max(ksl_min, 1);
    const bool three_d = grid_sources::dim() == 3;
    const bool vectors = co::sg_wavefunctions_lengvec_outl;
    const std::string dim(grid_sources::dimensionc());
    const std::string step = index ? "_ind" + zp::int_to_char999(*index) : std::string();
    const bool kpar_named = !(kpar_min == 1 && kpar_max == 1) && !three_d;

    // Bounded by the number of regions and also by the number of stored clusters, since qc indexes
    // both.
    for (int qc = 1; qc <= gitter::num_qr_regions && u(qc) <= qcv.size(); ++qc) {
        const std::string model = kp_model_for(qc, chargeC);
        if (model.empty()) continue;
        const auto& s = at1(qcv, qc);
        // A cluster without stored spinors or eigenvalues is passed over silently, and the
        // remaining clusters are still written.
        if (!s.spinorm.allocated() || !s.eigenvaluesv.allocated()) continue;
        // Any model name other than 8x8 and 6x6 counts as one with four components.
        const int n = model == "8x8" ? 8 : model == "6x6" ? 6 : 4;
        // The spinor buffer and all component loops use n, so a store with another first extent
        // would be read wrongly; the run stops instead.
        if (s.spinorm.extent(1) != n) {
            out::line("Error eigenfunctions_kp: SIZE(spinorV) /= "
                      "SIZE(kpChargeV(charge)%qcV(num_qc)%spinorM(:,1,1,1,"
                      "1,1))");
            out::print({" SIZE(spinorV)                                            = ", n});
            out::print({" SIZE(kpChargeV(charge)%qcV(num_qc)%spinorM(:,1,1,1,1,1)) = ", s.spinorm.extent(1)});
            stop();
        }
        const int points = gitter::dim_qrv(qc);
        const cluster_box box = box_of(qc, vectors);
        field_work w(points, box, vectors);
        const std::string prefix = dim + "kp" + model;
        const int num_kpar = s.spinorm.extent(6);
        // K indexes both the spinors and the eigenvalues, so the smaller of the two extents limits
        // it.
        const int ksl_hi = std::min({ksl_max, s.spinorm.extent(5), s.eigenvaluesv.extent(3)});
        std::vector<cplx> spinor(u(n));
        // The fields of the values in the work arrays, lifted by e: the
        // density on the box (and on all unknowns), the complex values when
        // asked for.
        const auto write_set = [&](double e, const std::string& name, const std::string& label,
                                   const std::string& vector_label, const std::string& name_c,
                                   const std::string& label_c) {
            // Works on whatever the point arrays hold at the moment of the call, either the full
            // state or a single component, so they must be loaded first.
            w.map_to_box(qc, scale, e, box);
            out_avs::writematrixavs_r(box.x, box.y, box.z, w.density_box, label, name, directory);
            if (vectors) {
                w.map_to_unknowns(qc, scale, e);
                out_avs::write_vector_avs(w.density_unknowns, resolution, vector_label, name + "_lengvec",
                                          directory, box.range);
            }
            // The density files are already written here; only the complex ones depend on this
            // switch.
            if (!co::kp_complex_wavefunctions_outl) return;
            out_avs::writematrixavs_c(box.x, box.y, box.z, w.amplitude_box, label_c, name_c, directory);
            if (vectors)
                out_avs::write_vector_avs_cmplx(w.amplitude_unknowns, false, resolution, label_c,
                                                name_c + "_lengvec", directory, box.range);
        };

        for (int kp = kpar_min; kp <= kpar_max; ++kp) {
            // The first point is still written in 3D; each further one requested gives a message
            // and is skipped.
            if (three_d && kp > 1) {
                out::line("Error eigenfunctions_kp: In 3D, k_parallel doesn't make sense.");
                continue;
            }
            if (kp > num_kpar) continue;
            for (int K = ksl_min; K <= ksl_hi; ++K) {
                // Without saved wave functions only the first K vector is written.
                if (!control_numeric::sl_savewavefunctionsl && K != 1) continue;
                const std::string kpar_part =
                    kpar_named ? trimmed(profiles::get_k_parallelc(kp)) : std::string();
                const std::string sl_part = trimmed(profiles::get_k_superlatticec(K));
                for (int ev = ev_min; ev <= std::min(ev_max, s.spinorm.extent(3)); ++ev) {
                    // The cut to 100 characters applies to this part alone. The shift ending is
                    // appended afterwards, so it survives and the shifted files keep names of
                    // their own.
                    const std::string suffix = (std::string(chargeC) + step + "_qc" + zp::int_to_char999(qc) +
                                                kpar_part + sl_part + "_ev" + zp::int_to_char999(ev))
                                                   .substr(0, 100);
                    // The state: density and the sum of the components, in
                    // calculation axes.
                    const auto load_state = [&] {
                        // The amplitude is the plain sum of the components, so its square is in
                        // general not the density: components 0.6 and -0.6 sum to 0 although the
                        // state is not empty there. The density is therefore computed from the
                        // whole spinor.
                        for (int i = 1; i <= points; ++i) {
                            cplx sum{};
                            for (int q = 1; q <= n; ++q) {
                                at1(spinor, q) = s.spinorm(q, i, ev, 1, K, kp);
                                sum += at1(spinor, q);
                            }
                            at1(w.amplitude_points, i) = sum;
                            w.density_points(1, i) = kp_densities::getspinordensity(spinor);
                        }
                    };
                    for (int pass = 1; pass <= (shift ? 2 : 1); ++pass) {
                        // Pass 1 writes the values as they are, pass 2 lifts them by the
                        // eigenvalue of this state.
                        const double e = pass == 2 ? s.eigenvaluesv(ev, 1, K, kp) : 0.0;
                        const std::string tail = pass == 2 ? "_shift" : "";
                        // Must be repeated in each pass, because the component loop below
                        // overwrites the same point arrays.
                        load_state();
                        write_set(e, prefix + "_wave_" + suffix + tail, "psi_squared",
                                  "psi_squared_" + model + "kp_" + std::string(chargeC),
                                  prefix + "_wave_cmplx_" + suffix + tail, "kp_wavefunction_cmplx");
                        if (!co::kp_spinors_outl) continue;
                        for (int comp = 1; comp <= n; ++comp) {
                            // Component comp in simulation axes.
                            for (int i = 1; i <= points; ++i) {
                                // All components are loaded anew for every comp, because the
                                // rotation works in place and each rotated component can depend on
                                // all the unrotated ones.
                                for (int q = 1; q <= n; ++q)
                                    at1(spinor, q) = s.spinorm(q, i, ev, 1, K, kp);
                                rotations::rotate_spinor_calculation2sim(spinor);
                                at1(w.amplitude_points, i) = at1(spinor, comp);
                                // The squared magnitude of this one component, not of the whole
                                // spinor.
                                w.density_points(1, i) = std::norm(at1(spinor, comp));
                            }
                            const std::string cs = zp::int_to_char9(comp);
                            const std::string label =
                                "spinor" + cs + "_squared_" + model + "kp_" + std::string(chargeC);
                            write_set(e, prefix + "_spinor" + cs + "_" + suffix + tail, label, label,
                                      prefix + "_spinor" + cs + "_cmplx_" + suffix + tail, "spinor_cmplx");
                        }
                    }
                }
            }
        }
    }
}

// Checks every index against the store, works out the boundary label, then writes the state once
// per label and, with shift, once more lifted. A request outside the store returns without output.
void eigenfunctions_sg(std::string_view chargeC, int band, int num_qc, int sg, int deg, int ev, int kSL,
                       std::string_view directory, double scale, bool shift, std::optional<int> index,
                       std::optional<std::string_view> filename) {
    namespace qs = quantum_solutions;
    // A 1D run writes its states as column tables; the field mapping does
    // not serve it.
    if (grid_sources::dim() == 1)
        stop("Error eigenfunctions_sg: 1D states are written as tables, not as fields.");
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) return;
    if (!control_numeric::sl_savewavefunctionsl && kSL != 1) return;
    const int c = kp_carrier_index(chargeC, "eigenfunctions");
    const auto& clusters = at1(qs::sgchargev, c).qcv;
    // The order of the tests matters: the cluster is only indexed once its number is known to fit,
    // and sg is only cast once it is at least 1.
    if (u(num_qc) > clusters.size() || sg < 1 || u(sg) > at1(clusters, num_qc).sgv.size()) return;
    const qs::sg_solution& st = at1(at1(clusters, num_qc).sgv, sg);
    if (ev < 1 || ev > st.num_ev || deg < 1 || deg > st.num_deg) return;
    // A state is held either as complex or as real values; an allocated complex array takes
    // precedence.
    const bool complex_psi = st.psi_complexm.allocated();
    const auto& psi_c = st.psi_complexm;
    const auto& psi_r = st.psi_realm;
    // The conditional covers the whole test: the complex array is checked for its K extent only,
    // the real one also for being allocated.
    if (complex_psi ? kSL > psi_c.extent(4) : !psi_r.allocated() || kSL > psi_r.extent(4)) return;

    // The boundary label and the passes of a "mix" code.
    std::vector<std::string> codes(3, std::string(3, ' '));
    // Three entries are provided in 2D as well, but only the first two are then read.
    getboundarycondschroed::getboundarycondition_sg(chargeC, num_qc, sg, deg, codes);
    const bool three_d = grid_sources::dim() == 3;
    const int axes = three_d ? 3 : 2;
    // One axis with the code "mix" is enough for two passes, one labelled with "dir" and one with
    // "neu".
    int passes = 1;
    for (int a = 0; a < axes; ++a)
        if (codes[u(a)] == "mix") passes = 2;
    const auto all_equal = [&] {
        for (int a = 1; a < axes; ++a)
            if (codes[u(a)] != codes[0]) return false;
        return true;
    };
    // Equal codes on all axes are written once, so "dir" and "dir" give "dir", while "dir" and
    // "neu" in 2D give "dirneu".
    const std::string plain_label = all_equal() ? codes[0] : codes[0] + codes[1] + (three_d ? codes[2] : "");
    const auto label_of = [&](int pass) {
        if (passes == 1) return plain_label;
        // Each "mix" axis rebuilds the label from the unreplaced codes, so
        // the last such axis carries "dir" or "neu".
        std::string label;
        // Codes "neu" and "mix" in 2D give "neudir" in pass 1 and "neuneu" in pass 2. With "mix"
        // on both axes the second one decides, giving "mixdir" and "mixneu".
        for (int a = 0; a < axes; ++a) {
            if (codes[u(a)] != "mix") continue;
            label.clear();
            for (int b = 0; b < axes; ++b)
                label += b == a ? (pass == 1 ? "dir" : "neu") : codes[u(b)];
        }
        return label;
    };

    const bool vectors = co::sg_wavefunctions_lengvec_outl;
    const std::string dim(grid_sources::dimensionc());
    int resolution_flag = 0;
    // The resolution matters to the vector files alone, so it is not asked for without them.
    if (vectors) get_control_output::getresolution(dim, resolution_flag);
    const bool resolution = resolution_flag != 0;
    const int points = gitter::dim_qrv(num_qc);
    const cluster_box box = box_of(num_qc, vectors);
    field_work w(points, box, vectors);
    // Every carrier other than "el" gets the valence band prefix.
    const std::string prefix = dim + (chargeC == "el" ? "cb" : "vb") + zp::int_to_char999(band) +
                               (index ? "_ind" + zp::int_to_char999(*index) : std::string()) + "_qc" +
                               zp::int_to_char999(num_qc) + "_sg" + zp::int_to_char999(sg) + "_deg" +
                               zp::int_to_char999(deg) + "_";
    const std::string part_two = "_ev" + zp::int_to_char999(ev) + trimmed(profiles::get_k_superlatticec(kSL));

    for (int pass = 1; pass <= passes; ++pass) {
        const std::string one = prefix + trimmed(label_of(pass));
        // Both passes load the same stored values; the pass changes the label, not the state.
        for (int i = 1; i <= points; ++i) {
            // Real states are widened with a zero imaginary part, so one set of work arrays and
            // one mapping serve both kinds.
            const cplx a = complex_psi ? psi_c(i, ev, deg, kSL) : cplx(psi_r(i, ev, deg, kSL), 0.0);
            at1(w.amplitude_points, i) = a;
            w.density_points(1, i) = std::norm(a);
        }
        // No reload is needed for the shifted variant, since nothing between the two changes the
        // point arrays.
        for (int variant = 1; variant <= (shift ? 2 : 1); ++variant) {
            // A given filename replaces only the density name; the wave function files keep the
            // built one.
            std::string density_name = filename ? trimmed(*filename) : one + part_two;
            std::string wave_name = one + "_cmplx" + part_two;
            double e = 0.0;
            if (variant == 2) {
                density_name += "_shift";
                wave_name += "_shift";
                e = st.eigenvaluesv(ev, deg, kSL);
            }
            w.map_to_box(num_qc, scale, e, box);
            out_avs::writematrixavs_r(box.x, box.y, box.z, w.density_box, "psi_squared", density_name,
                                      directory);
            if (vectors) {
                w.map_to_unknowns(num_qc, scale, e);
                out_avs::write_vector_avs(w.density_unknowns, resolution, "psi_squared",
                                          density_name + "_lengvec", directory, box.range);
            }
            // Moves on to the shifted variant; the density files of this one are already written.
            if (!co::sg_complex_wavefunctions_outl) continue;
            if (complex_psi) {
                out_avs::writematrixavs_c(box.x, box.y, box.z, w.amplitude_box, "psi", wave_name, directory);
                if (vectors)
                    out_avs::write_vector_avs_cmplx(w.amplitude_unknowns, false, resolution, "psi",
                                                    wave_name + "_lengvec", directory, box.range);
            } else {
                // Real states go through the real writer, so no column of zero imaginary parts
                // appears, although the name still contains "_cmplx".
                out_avs::writematrixavs_r(box.x, box.y, box.z, w.real_box(), "psi", wave_name, directory);
                if (vectors) {
                    std::vector<double> re(w.amplitude_unknowns.size());
                    std::transform(w.amplitude_unknowns.begin(), w.amplitude_unknowns.end(), re.begin(),
                                   [](cplx z) { return z.real(); });
                    out_avs::write_vector_avs(re, resolution, "psi", wave_name + "_lengvec", directory,
                                              box.range);
                }
            }
        }
    }
}

// Weights each state with its occupation and sums the products of its values at a and b. If psi is
// the identity matrix, rho is diagonal with the occupations on the diagonal.
void getdensitymatrix(std::span<const double> eigenvalues, const array2<double>& psi, double ef,
                      array2<double>& rho) {
    const int n = static_cast<int>(eigenvalues.size());
    out::print({"GetDensityMatrix: dim = ", n});
    // The order fixes the number in the error message: 1 and 2 are the second and first extent of
    // rho, 3 and 4 those of psi.
    const int sizes[] = {rho.extent(2), rho.extent(1), psi.extent(2), psi.extent(1)};
    for (int k = 0; k < 4; ++k)
        if (sizes[k] != n)
            stop("Error GetDensityMatrix: Inconsistent size of arrays (" + std::to_string(k + 1) + ").");
    // The occupations are computed once, as they are the same for every element of rho. A state at
    // the Fermi level gets 1 / (1 + 1) = 0.5; for one far above, the exponential may overflow to
    // infinity and the occupation becomes 0.
    std::vector<double> f(u(n));
    for (int i = 1; i <= n; ++i)
        at1(f, i) = 1.0 / (std::exp((at1(eigenvalues, i) - ef) * physical_data::beta_ev_v) + 1.0);
    // The first index varies fastest in the inner loop. The work grows with the cube of n, and
    // every element of rho is overwritten, so its old content does not matter.
    for (int b = 1; b <= n; ++b)
        for (int a = 1; a <= n; ++a) {
            double sum = 0;
            for (int i = 1; i <= n; ++i)
                sum += psi(a, i) * at1(f, i) * psi(b, i);
            rho(a, b) = sum;
        }
}

} // namespace sq3::out_routines
