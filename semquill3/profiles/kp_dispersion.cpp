/*
 * Writes the energies of k.p states against the in-plane k vector, as paths through the k plane or
 * as whole maps. kp_dispersion drives the work: it collects the clusters that have states, solves
 * a record again if another k range or point count is wanted, and then calls the one-state writer
 * for a 1D or 2D device. Each writer produces its own files and returns its points, which the
 * driver joins into tables with one column per state. All of them work on the records in the
 * quantum state store, so a new solve changes what later users of that store read.
 */
#include "profiles/kp_dispersion.hpp"

#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "densities/auxiliaries/kp_densities.hpp"
#include "electronic_structure/brillouin_zone_integration/mod_get_dim_2d_bz.hpp"
#include "electronic_structure/calc_new_kp_states/mod_update_kp.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "profiles/device_profiles.hpp"
#include "profiles/kp_state_output.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

namespace sq3::out_routines {

namespace {

namespace co = control_output;
namespace qs = quantum_solutions;
namespace zp = zero_padded_integer;
namespace ff = fortran_format;

// A path holds at most 999 points (the exchange arrays of 1000 entries).
constexpr std::size_t path_capacity = 1000;

std::string trimmed(std::string_view s) {
    return std::string(fortran_text::trim(s));
}

// Without a step the name part is empty; step 7 gives "_ind007".
std::string step_part(std::optional<int> step) {
    return step ? "_ind" + zp::int_to_char999(*step) : std::string();
}

// The record of cluster iqc for carrier index c, or null.
qs::kp_solution* record_of(int iqc, int c) {
    // The pointer leads into the store itself, so changes made through it, as by the
    // recalculation, alter the stored record.
    auto& qcv = at1(qs::kpchargev, c).qcv;
    if (iqc < 1 || static_cast<std::size_t>(iqc) > qcv.size()) return nullptr;
    return &at1(qcv, iqc);
}

// Whether the record holds state n at K vector s and boundary variant v.
bool holds(const qs::kp_solution& r, int n, int s, int v) {
    // The allocation test comes first because the extents are read after it. The fourth index, the
    // k point, is not covered here; the writers limit it themselves.
    return r.eigenvaluesv.allocated() && n >= 1 && n <= r.num_max_ev && n <= r.eigenvaluesv.extent(1) &&
           s >= 1 && s <= r.num_k_sl_points && s <= r.eigenvaluesv.extent(3) && v >= 1 &&
           v <= r.num_bc_sets && v <= r.eigenvaluesv.extent(2);
}

// One row of the detailed path files: abscissa, energy, kx, ky, point.
void path_row(field_text::text_file& f, double a, double e, double kx, double ky, int i) {
    for (double x : {a, e, kx, ky}) {
        f.put(ff::format_e(x, 16, 6, 3));
        f.put("  ");
    }
    f.line(ff::format_i(i, 10));
}

// Abscissa and energy grow together, so equal indices in the two vectors belong to the same point.
void append(kpar_path& p, double a, double e) {
    p.abscissa.push_back(a);
    p.energy.push_back(e);
}

void check_capacity(const kpar_paths& p, bool axis) {
    // The test runs after appending, so reaching 1000 entries stops the run and 999 is the largest
    // length that passes. The axis path is tested only in the second loop, as the first one does
    // not fill it.
    if (axis && p.p00_10.energy.size() >= path_capacity)
        stop("Error write_kp_disp_Kpar1D:  'counter_00_10'    must be < SIZE(ev_00_10V).");
    if (p.p01_00_11.energy.size() >= path_capacity)
        stop("Error write_kp_disp_Kpar1D:  'counter_01_00_11' must be < SIZE(ev_01_00_11V).");
    if (p.p01_00_10.energy.size() >= path_capacity)
        stop("Error write_kp_disp_Kpar1D:  'counter_01_00_10' must be < SIZE(ev_01_00_10V).");
}

// The energy and the k-resolved densities of state n (and, for the first
// state, of all states) over the whole k grid, with the raw energy file.
void plot_whole_k_parallel_dispersion(int iqc, std::string_view c, int n, int s, int v,
                                      const qs::kp_solution& r, std::string_view directory, bool first_ev,
                                      const std::string& disp_base, const std::string& dens_base,
                                      const std::string& dens_all_base) {
    const int nx = r.num_kpar_side1, ny = r.num_kpar_side2;
    // The grid runs from -nx to nx and from -ny to ny with the origin in the middle: nx = 2 gives
    // 5 columns.
    const int mx = 2 * nx + 1, my = 2 * ny + 1;
    std::vector<double> dispersion(static_cast<std::size_t>(mx * my), 0.0), density(dispersion.size(), 0.0),
        density_all(first_ev ? dispersion.size() : 0, 0.0);
    std::vector<double> x(static_cast<std::size_t>(mx)), y(static_cast<std::size_t>(my));
    for (int i = -nx; i <= nx; ++i)
        x[static_cast<std::size_t>(i + nx)] = i * r.delta_k;
    for (int j = -ny; j <= ny; ++j)
        y[static_cast<std::size_t>(j + ny)] = j * r.delta_k;
    // The cluster's unknowns with their local points and volumes, those of a
    // periodic cluster scaled to the measure its states are normalised with.
    std::vector<std::pair<int, double>> unknowns;
    // An empty list of scales means that the volumes are used as they are, with factor 1.
    const std::vector<double> scales = state_measures::kp_node_scales(iqc, c == "hl" ? 2 : 1);
    for (int q = 1; q <= gitter::lengvecv; ++q) {
        // An address counts only if it belongs to cluster iqc and has a local number of at least
        // 1; that number is what kp_dens expects.
        const auto [qc, p] = structure_functions::get_numqc_iqc_from_adr(q);
        if (qc == iqc && p >= 1)
            unknowns.emplace_back(p, gitter::multiplepointsgridvolumev(q) *
                                         (scales.empty() ? 1.0 : at1(scales, p)));
    }
    const double to_density = 1e-20 / std::abs(mod_physical_constants::electron_charge);
    for (int i = -nx; i <= nx; ++i)
        for (int j = -ny; j <= ny; ++j) {
            // The index map can be smaller than the grid drawn here; points beyond it keep their
            // zeros.
            if (i + nx + 1 > r.k_xy_im.extent(1) || j + ny + 1 > r.k_xy_im.extent(2)) continue;
            const int m = r.k_xy_im(i + nx + 1, j + ny + 1);
            // An entry below 1 marks a grid position without a k point, such as the -1 that fills
            // a newly allocated map.
            if (m < 1) continue;
            // The first direction runs fastest, as the view over these vectors expects. With nx =
            // ny = 1, the point i = 0, j = 1 lands at 1 + 3 * 2 = 7.
            const std::size_t at = static_cast<std::size_t>((i + nx) + mx * (j + ny));
            dispersion[at] = r.eigenvaluesv(n, v, s, m);
            // The sums integrate the density over the cluster: each node adds its density times
            // its volume. State number 0 stands for all states together and is evaluated only
            // along with the first state, so that this costly sum is done once.
            double sum1 = 0, sum2 = 0;
            for (const auto& [p, volume] : unknowns) {
                sum1 += volume * kp_densities::kp_dens(c, iqc, n, p, 0.0, "BothSpin", 0, m).density;
                if (first_ev)
                    sum2 += volume * kp_densities::kp_dens(c, iqc, 0, p, 0.0, "BothSpin", 0, m).density;
            }
            // Dividing by the integration weight leaves a value for the k point itself,
            // independent of how the k plane is sampled. A weight of zero gives 0 instead of a
            // division by zero.
            const double w = r.weightv(m);
            density[at] = w == 0 ? 0.0 : sum1 / w * to_density;
            if (first_ev) density_all[at] = w == 0 ? 0.0 : sum2 / w * to_density;
        }
    const auto view = [&](const std::vector<double>& d) {
        return matrix_view<const double>(d.data(), mx, my);
    };
    out_avs::write2dmatrixavs_r(x, y, view(dispersion), "kp_dispersion2D[eV]", disp_base, directory);
    out_avs::write2dmatrixavs_r(x, y, view(density), "kp_density2D_ev[]", dens_base, directory);
    if (first_ev)
        out_avs::write2dmatrixavs_r(x, y, view(density_all), "kp_density2D[]     ", dens_all_base, directory);
    // The raw file has three records: the two grid sizes as 4-byte integers, then the energies as
    // 8-byte reals. Each begin must announce the exact number of bytes that follows; a 5 by 5 grid
    // announces 200.
    if (co::raw_kp_out) {
        raw_records::record_writer f(trimmed(co::raw_directory_out) + disp_base + ".raw",
                                     "write_kp_disp_Kpar1D");
        f.begin(4);
        f.put_int(mx);
        f.end();
        f.begin(4);
        f.put_int(my);
        f.end();
        f.begin(8 * dispersion.size());
        f.put_reals(dispersion);
        f.end();
    }
}

// The rows of a path file: the abscissa and the energies of every state.
void table_row(field_text::text_file& f, double abscissa, const std::vector<double>& energies) {
    f.put(' ');
    f.put(ff::format_e(abscissa, 16, 6, 3));
    for (double e : energies) {
        f.put(' ');
        f.put(ff::format_e(e, 16, 6, 3));
    }
    f.end_line();
}

// Recomputes the states of the record on a new k range or number of points.
void recalc_kp_fordifferentrange(int iqc, std::string_view c, qs::kp_solution& r, int nb, double R, int K) {
    const int dim = grid_sources::dim();
    bool again = false;
    // A range of 0 means "keep the present one", and an equal range needs no new solve.
    if (R != 0.0 && R != r.range_k) {
        out::print({"Calculating k-par dispersion with new k-range: ", R});
        again = true;
    }
    int N = r.num_kpar;
    if (K != 0) {
        // For a 1D device the k points fill a plane, so K is a request from which the sampling
        // routine derives the points per side and the final number N. For other dimensions K is
        // the number itself.
        if (dim == 1) {
            // The method is passed as a separate string and stored back, so the record holds
            // whatever the call leaves in it.
            std::string kind = trimmed(r.int_methodc);
            const auto info = mod_get_dim_2d_bz::get_dim_2d_bz_info(iqc, K, kind);
            r.num_kpar_side1 = info.num_kp_par_x;
            r.num_kpar_side2 = info.num_kp_par_y;
            r.bz_symmetry_case = info.BrillouinZoneSymmetry;
            r.int_methodc = kind;
            N = info.max_num_kp_par;
        } else {
            N = K;
        }
    }
    if (N != 0 && N != r.num_kpar) {
        out::print({"Calculating k-par dispersion with new number of num-kp-parallel: ", N});
        again = true;
    }
    // Nothing has been reallocated at this point, so the existing states remain valid and are
    // written as they are.
    if (!again) {
        if (system_specific_module::debuglevel > 2) {
            out::line("There is no need to calculate k_parallel dispersion again.");
            out::line("Either k-par-disp-k-range = 0d0 or k-par-disp-num-k-par = 0.");
            out::print({"       k-par-disp-k-range    = ", R});
            out::print({"       k-par-disp-num-k-par  = ", K});
        }
        return;
    }
    out::line("Calculating k_parallel dispersion again...");
    if (R != 0.0) r.range_k = R;
    r.num_kpar = N;
    // These extents must be read before the allocations below replace the arrays. The spinors may
    // be stored for fewer K vectors than the energies, so their own extent is kept separately.
    const int sets = r.num_bc_sets, numK = r.eigenvaluesv.extent(3);
    const int numK_store = r.spinorm.allocated() ? r.spinorm.extent(5) : numK;
    // From here until update_kp has run, the record holds no usable states: the energies are zero
    // and the old spinors are gone.
    r.eigenvaluesv.allocate({r.num_max_ev, sets, numK, N}, 0.0);
    r.spinorm.allocate({nb, gitter::dim_qrv(iqc), r.num_max_ev, sets, numK_store, N});
    r.weightv.allocate({N}, 0.0);
    r.k_zv.allocate({N}, 0.0);
    // Only a 1D device has a second k direction, and with it the map from grid position to point
    // number. The map starts at -1, meaning no k point; its sides have 2 * side + 1 entries so
    // that negative k fits.
    if (dim == 1) {
        r.k_yv.allocate({N}, 0.0);
        r.k_xy_im.allocate({2 * r.num_kpar_side1 + 1, 2 * r.num_kpar_side2 + 1}, -1);
        if (control_numeric::fullbanddensityl) {
            out::line("WARNING Recalc_kp_ForDifferentRange:");
            out::line("WARNING: This subroutine has to be adjusted for full-band-density = yes");
            out::line("WARNING: if min_ev /= 1.");
        }
    }
    // The update takes the k range from the record's method; a new range
    // is given to it as the input range for this one solve.
    const std::string method = r.k_range_det_method;
    const double k_max = r.k_max;
    // Without a new range the record's own method and limit are left to determine it.
    if (R != 0.0) {
        r.k_range_det_method = "k-max-input";
        r.k_max = R;
    }
    mod_update_kp::update_kp(iqc, potentials::phiv.flat(), c);
    // The method and the limit return to their former values for later solves, whereas the new
    // point count and the new states stay in the record.
    r.k_range_det_method = method;
    r.k_max = k_max;
}

} // namespace

// Sorts the k points of one state into three paths: the axis, [01] to the diagonal, and [01] to
// the axis. The paths are returned even when no detailed files are wanted. An unknown model, a
// missing record or an index outside the record gives three empty paths and no file.
kpar_paths write_kp_disp_kpar1d(int iqc, std::string_view c, int n, int s, int v, std::string_view directory,
                                bool first_ev, std::optional<int> step) {
    kpar_paths paths;
    const int ci = kp_carrier_index(c, "write_kp_disp_Kpar1D");
    const std::string K = kp_model_for(iqc, c);
    const qs::kp_solution* rp = record_of(iqc, ci);
    if (K.empty() || rp == nullptr || !holds(*rp, n, s, v)) return paths;
    const qs::kp_solution& r = *rp;
    const std::string D = trimmed(directory), cs(c), SL = trimmed(profiles::get_k_superlatticec(s)),
                      ST = step_part(step), nn = zp::int_to_char999(n), q = zp::int_to_char999(iqc);
    const std::string tail = cs + "_" + K + "kp_ev" + nn + SL + ST + ".dat";
    const bool detailed = co::kp_detailedoutputl;
    // The four files are opened only for detailed output, so every use below depends on the same
    // flag.
    std::optional<field_text::text_file> simple, f11, f10, f0;
    if (detailed) {
        simple.emplace(D + "kpar1D_disp_simple_" + tail, "write_kp_disp_Kpar1D");
        f11.emplace(D + "kpar1D_disp_01_00_11_" + tail, "write_kp_disp_Kpar1D");
        f10.emplace(D + "kpar1D_disp_01_00_10_" + tail, "write_kp_disp_Kpar1D");
        f0.emplace(D + "kpar1D_disp_00_10" + tail, "write_kp_disp_Kpar1D");
        simple->line("num_kpar   kx             ky             eigenvalue[eV]");
        for (auto* f : {&*f11, &*f10, &*f0})
            f->line("abscissa      eigenvalue     kx             ky              num_kpar");
    }
    // A sample along a single line has its points on kx, so the [01] branch is taken from that
    // axis instead of from ky.
    const bool line_sample = trimmed(r.int_methodc) == "1D";
    // The smallest of all extents bounds the loops, so none of the arrays is read beyond its end.
    const int points = std::min({r.num_kpar, r.k_yv.extent(1), r.k_zv.extent(1), r.eigenvaluesv.extent(4)});
    // [01] branch, by falling point number, at negative abscissa.
    for (int i = points; i >= 1; --i) {
        // The store names the in-plane components y and z; here k_yv serves as kx and k_zv as ky.
        const double kx = r.k_yv(i), ky = r.k_zv(i), E = r.eigenvaluesv(n, v, s, i);
        const bool branch01 = line_sample ? ky == 0 && kx > 0 : kx == 0 && ky > 0;
        if (!branch01) continue;
        // The branch is drawn to the left of the origin: kx = 0 and ky = 0.03 gives -0.03. Taking
        // falling point numbers puts the far points first when the numbers grow with distance.
        // Both combined paths start with this branch, so each point goes into both.
        const double a = -std::hypot(kx, ky);
        append(paths.p01_00_11, a, E);
        append(paths.p01_00_10, a, E);
        if (detailed) {
            path_row(*f11, a, E, kx, ky, i);
            path_row(*f10, a, E, kx, ky, i);
        }
        check_capacity(paths, false);
    }
    // The axis and the diagonal branch, by rising point number.
    const int bz = r.bz_symmetry_case;
    // For these three symmetry cases the axis path uses the points with kx = 0; for the others it
    // uses those with ky = 0.
    const bool axis_along_y = bz == 2 || bz == 5 || bz == 8;
    for (int i = 1; i <= points; ++i) {
        const double kx = r.k_yv(i), ky = r.k_zv(i), E = r.eigenvaluesv(n, v, s, i);
        if (detailed) {
            simple->put(ff::format_i(i, 10));
            for (double x : {kx, ky, E}) {
                simple->put("  ");
                simple->put(ff::format_e(x, 16, 6, 3));
            }
            simple->end_line();
        }
        const double a = std::hypot(kx, ky);
        // The origin meets this condition and the diagonal one, so it enters all three paths. The
        // loop above demands a k greater than zero, so neither combined path receives the origin
        // twice.
        if (axis_along_y ? kx == 0 && ky >= 0 : ky == 0 && kx >= 0) {
            if (detailed) {
                path_row(*f0, a, E, kx, ky, i);
                path_row(*f10, a, E, kx, ky, i);
            }
            append(paths.p00_10, a, E);
            append(paths.p01_00_10, a, E);
        }
        // The diagonal needs exactly equal components; kx = ky = 0.02 gives an abscissa of about
        // 0.0283.
        if (kx == ky && ky >= 0) {
            if (detailed) path_row(*f11, a, E, kx, ky, i);
            append(paths.p01_00_11, a, E);
        }
        check_capacity(paths, true);
    }
    if (detailed)
        for (auto* f : {&*simple, &*f11, &*f10, &*f0})
            f->close();
    // A map needs more than one k point. It is written per state, with first_ev adding the density
    // of all states once.
    if (trimmed(co::kp_par_dispersionc) == "whole" && r.num_kpar > 1) {
        const std::string mid = cs + "_" + K + "kp" + ST + "_qc" + q;
        plot_whole_k_parallel_dispersion(
            iqc, c, n, s, v, r, directory, first_ev, "kpar1D_disp_" + mid + "_ev" + nn + SL + "_2Dplot",
            "kpar1D_density_" + mid + "_ev" + nn + SL + "_2Dplot", "kpar1D_density_" + mid + SL + "_2Dplot");
    }
    return paths;
}

void write_kp_disp_kpar2d(int iqc, std::string_view c, int n, int s, int v, std::string_view directory,
                          std::vector<double>& k, std::vector<double>& e, std::optional<int> step) {
    // Clearing comes before all checks, so an empty e tells the caller that the state had no data,
    // and values of the previous state cannot remain.
    k.clear();
    e.clear();
    if (iqc < 1 || iqc > gitter::num_qr_regions) return;
    const int ci = kp_carrier_index(c, "write_kp_disp_Kpar2D");
    const std::string K = kp_model_for(iqc, c);
    const qs::kp_solution* rp = record_of(iqc, ci);
    if (K.empty() || rp == nullptr || !holds(*rp, n, s, v)) return;
    const qs::kp_solution& r = *rp;
    // The superlattice part keeps the files of the K vectors apart.
    const std::string name = trimmed(directory) + "kpar2D_disp" + std::string(c) + K + "kp_ev" +
                             zp::int_to_char999(n) + trimmed(profiles::get_k_superlatticec(s)) +
                             step_part(step) + ".dat";
    field_text::text_file f(name, "write_kp_disp_Kpar2D");
    const int points = std::min({r.num_kpar, r.k_zv.extent(1), r.eigenvaluesv.extent(4)});
    // Seventeen significant digits let a double be read back unchanged. Two such numbers take at
    // most 24 characters each, which with the blanks fits into 64.
    char buffer[64];
    for (int i = 1; i <= points; ++i) {
        std::snprintf(buffer, sizeof buffer, " %.17g %.17g", r.k_zv(i), r.eigenvaluesv(n, v, s, i));
        f.line(buffer);
        k.push_back(r.k_zv(i));
        e.push_back(r.eigenvaluesv(n, v, s, i));
    }
    f.close();
}

void kp_dispersion(std::string_view directory, int ev_min, int ev_max, double k_range, int num_k,
                   std::optional<int> step) {
    const int dim = grid_sources::dim();
    // There is nothing to write without quantum regions, and a 3D device has no free k direction
    // left.
    if (gitter::num_qr_regions < 1 || dim == 3) return;
    const std::string D = trimmed(directory), dimc(grid_sources::dimensionc());
    const std::string selector = trimmed(co::kp_par_dispersionc);

    // The clusters that write, with their model and state range; more than
    // one of a carrier with the same model and range get the cluster number
    // into their names, so that none replaces another's files.
    struct job {
        // One cluster and carrier index, with the model name and the state range after clipping.
        int iqc, ci;
        std::string kind;
        int first, last;
    };
    std::vector<job> jobs;
    std::map<std::tuple<int, std::string, int, int>, int> count;
    // The list is completed before any file is written, because the choice of names needs the
    // final counts.
    for (int iqc = 1; iqc <= gitter::num_qr_regions; ++iqc)
        for (int ci = 1; ci <= 2; ++ci) {
            qs::kp_solution* r = record_of(iqc, ci);
            const std::string kind = kp_model_for(iqc, ci == 1 ? "el" : "hl");
            if (r == nullptr || kind.empty() || r->num_max_ev < 1) continue;
            const int last = std::min(ev_max, r->num_max_ev);
            // The range is clipped to the states that exist: with ev_min = 5, ev_max = 10 and 3
            // states, both first and last become 3.
            jobs.push_back({iqc, ci, kind, std::min(ev_min, last), last});
            ++count[{ci, kind, jobs.back().first, last}];
        }
    {
        for (const job& j : jobs) {
            const int ci = j.ci;
            const std::string c = ci == 1 ? "el" : "hl";
            qs::kp_solution& r = *record_of(j.iqc, ci);
            // The number of spinor components per grid point: 8 for electrons, and 8, 6 or 4 for
            // holes depending on the model.
            const int nb = ci == 1 ? 8 : j.kind == "8x8" ? 8 : j.kind == "6x6" ? 6 : 4;
            // This has to precede every read of the record below, since it can change the number
            // of k points and replace the energies.
            recalc_kp_fordifferentrange(j.iqc, c, r, nb, k_range, num_k);
            // The calls below ask for boundary variant 1 only, and the file names have no part
            // that could tell variants apart.
            if (r.num_bc_sets > 1) stop("Error kp_dispersion: Modify filenameC to include 'dim_bound'.");
            const std::string qc_part =
                count[{ci, j.kind, j.first, j.last}] > 1 ? "_qc" + zp::int_to_char999(j.iqc) : std::string();
            const int numK = std::max(r.num_k_sl_points, 1);
            for (int s = 1; s <= numK; ++s) {
                const std::string tail = c + "_" + j.kind + "kp" + qc_part + "_ev_min" +
                                         zp::int_to_char999(j.first) + "_ev_max" +
                                         zp::int_to_char999(j.last) +
                                         trimmed(profiles::get_k_superlatticec(s)) + step_part(step) + ".dat";
                const auto header = [&](field_text::text_file& f) {
                    f.put(" k[1/Angstrom]  ");
                    for (int n = j.first; n <= j.last; ++n) {
                        f.put(' ');
                        f.put(ff::format_i(n, 12));
                    }
                    f.end_line();
                };
                const std::size_t columns = static_cast<std::size_t>(j.last - j.first + 1);
                if (dim == 2) {
                    // The table is sized after the recalculation. A state without data leaves its
                    // column at zero, so the later columns keep their places under the header.
                    std::vector<double> abscissa(static_cast<std::size_t>(r.num_kpar), 0.0), k, e;
                    std::vector<std::vector<double>> rows(abscissa.size(), std::vector<double>(columns, 0.0));
                    for (int n = j.first; n <= j.last; ++n) {
                        write_kp_disp_kpar2d(j.iqc, c, n, s, 1, directory, k, e, step);
                        if (e.empty()) continue;
                        // The states of a record share their k points, so the abscissa of any
                        // state with data serves the whole table.
                        abscissa = k;
                        for (std::size_t p = 0; p < e.size() && p < rows.size(); ++p)
                            rows[p][static_cast<std::size_t>(n - j.first)] = e[p];
                    }
                    field_text::text_file a(D + "kpar" + dimc + "_disp_00_10_" + tail, "kp_dispersion");
                    header(a);
                    for (std::size_t p = 0; p < rows.size(); ++p)
                        table_row(a, p < abscissa.size() ? abscissa[p] : 0.0, rows[p]);
                    a.close();
                    continue;
                }
                // 1D: the three paths of every state.
                std::vector<kpar_paths> per_state;
                // The abscissas come from the last state, while the path lengths come from the
                // first state that has any points.
                kpar_paths last_paths, lengths;
                bool have_lengths = false;
                for (int n = j.first; n <= j.last; ++n) {
                    // The last flag but one is true for the first state alone, which limits the
                    // density of all states to one file per K vector.
                    per_state.push_back(
                        write_kp_disp_kpar1d(j.iqc, c, n, s, 1, directory, n == j.first, step));
                    last_paths = per_state.back();
                    if (!have_lengths &&
                        (!last_paths.p00_10.energy.empty() || !last_paths.p01_00_11.energy.empty() ||
                         !last_paths.p01_00_10.energy.empty())) {
                        lengths = last_paths;
                        have_lengths = true;
                    }
                }
                const std::size_t N11 = lengths.p01_00_11.energy.size(),
                                  N10 = lengths.p01_00_10.energy.size(), N00 = lengths.p00_10.energy.size();
                // Energies of point i of a path for every state (0 for a
                // state without data).
                const auto energies = [&](kpar_path kpar_paths::*path, std::size_t i) {
                    // The vector has one entry per column, so each row stays complete when a state
                    // has fewer points than the path.
                    std::vector<double> v(columns, 0.0);
                    for (std::size_t n = 0; n < per_state.size(); ++n) {
                        const kpar_path& p = per_state[n].*path;
                        if (i < p.energy.size()) v[n] = p.energy[i];
                    }
                    return v;
                };
                const auto abscissa = [&](kpar_path kpar_paths::*path, std::size_t i) {
                    const kpar_path& p = last_paths.*path;
                    return i < p.abscissa.size() ? p.abscissa[i] : 0.0;
                };
                field_text::text_file a(D + "kpar" + dimc + "_disp_00_10_" + tail, "kp_dispersion");
                header(a);
                std::optional<field_text::text_file> b, cfile;
                // The selector "01-00" needs only the first file; the other choices also get the
                // two combined paths.
                if (selector != "01-00") {
                    b.emplace(D + "kpar" + dimc + "_disp_01_00_11_" + tail, "kp_dispersion");
                    cfile.emplace(D + "kpar" + dimc + "_disp_01_00_10_" + tail, "kp_dispersion");
                    header(*b);
                    header(*cfile);
                }
                for (std::size_t i = 0; i < N11; ++i) {
                    if (selector == "01-00") {
                        // Here the combined path is cut at abscissa zero: the [01] branch goes
                        // into the first file, ahead of the axis rows added below, and the
                        // diagonal points with positive abscissa are left out.
                        if (abscissa(&kpar_paths::p01_00_11, i) <= 0)
                            table_row(a, abscissa(&kpar_paths::p01_00_11, i),
                                      energies(&kpar_paths::p01_00_11, i));
                    } else if (selector == "01-10" || selector == "01-11" || selector == "whole") {
                        table_row(*b, abscissa(&kpar_paths::p01_00_11, i),
                                  energies(&kpar_paths::p01_00_11, i));
                        if (i < N10)
                            table_row(*cfile, abscissa(&kpar_paths::p01_00_10, i),
                                      energies(&kpar_paths::p01_00_10, i));
                    } else {
                        stop("Error kp_dispersion: KP_PAR_DISPERSIONC ill-defined.");
                    }
                }
                // The axis path goes into the first file for every selector.
                for (std::size_t i = 0; i < N00; ++i)
                    table_row(a, abscissa(&kpar_paths::p00_10, i), energies(&kpar_paths::p00_10, i));
                a.close();
                // Both optional files are opened together, so testing one of them covers the
                // other.
                if (b) {
                    b->close();
                    cfile->close();
                }
            }
        }
    }
}

} // namespace sq3::out_routines
