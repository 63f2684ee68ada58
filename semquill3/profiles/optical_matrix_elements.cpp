/*
 * Fills and writes the optical matrix elements, one quantum cluster at a time. For a k.p cluster,
 * kind_of turns the transition type and the cluster's carrier into a way of computing, and the
 * band ranges are cut to the states in the quantum_solutions records. The replaceable entries of
 * optics_services are then called for each k-parallel point and polarisation, and their elements
 * are gathered in cluster_tables. Only after that are files written: text and k-plane files for
 * each state pair, then two tables for the cluster. The entries must have been set by reset()
 * before the first call, which static initialisation sees to.
 */
#include "profiles/optical_matrix_elements.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "numerical_library/matrix_view.hpp"
#include "optics/optics.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace sq3::optics_services {

// Both entries are defined ahead of the static objects below, because objects of one source file
// are initialised in order of definition. Were reset() to run first, the later construction of
// these two could wipe what it had stored.
std::function<void(int, std::string_view, int, int, std::string_view, int, int, const std::array<double, 3>&,
                   int, array2<double>&, array2<double>&, array2<std::complex<double>>&)>
    oscillator_strength_kp;
std::function<void(int, int, int, int, int, const std::array<double, 3>&, int, array2<double>&,
                   array2<double>&, array3<std::complex<double>>&)>
    oscillator_strength_sb_kp;

void reset() {
    oscillator_strength_kp = optics::oscillator_strength_kp;
    oscillator_strength_sb_kp = optics::oscillator_strength_sb_kp;
}

namespace {
// Hands reset to run_state, so that resetting the run state also restores the entries.
const run_state::registrar registered{reset};
// Runs reset() once during static initialisation through the comma expression. Without it both
// entries would start empty, and calling an empty std::function throws std::bad_function_call.
const bool initialised = (reset(), true);
} // namespace

} // namespace sq3::optics_services

namespace sq3::out_routines {

namespace {

namespace co = control_output;
namespace qs = quantum_solutions;
namespace ff = fortran_format;
namespace zp = zero_padded_integer;
using cplx = std::complex<double>;

constexpr const char* routine = "Output_OpticalMatrixElements";

// The six polarisations in simulation axes: x, y, z, xy, xz, yz.
constexpr std::array<std::array<double, 3>, 6> polarisations = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}}};

// The titles kx, ky and kz stand 18 characters apart, which is the 16-wide number plus two blanks
// that put_e writes. A change of that format needs the same change in these hand-spaced texts.
const char* const intensity_header = "  kx                ky                kz                I_x[eV]        "
                                     "   I_y[eV]           I_z[eV]      "
                                     "     I_xy[eV]          I_xz[eV]          I_yz[eV]";
const char* const intensity_header_sb = "  kx                ky                kz                el_spin     "
                                        "    I_x[eV]           I_y[eV]        "
                                        "   I_z[eV]           I_xy[eV]          I_xz[eV]          I_yz[eV]";
const char* const element_header =
    "  kx                ky                kz                Re(Mx)[sqrt(2eV/m0)] Im(Mx)[sqrt(2eV/m0)]   "
    "Re(My)            Im(My)            Re(Mz)            Im(Mz)          Re(Mxy)           Im(Mxy)         "
    "  "
    "Re(Mxz)           Im(Mxz)         Re(Myz)           Im(Myz)";
const char* const element_header_sb =
    "  kx                ky                kz                el_spin         Re(Mx)[sqrt(2eV/m0)] "
    "Im(Mx)[sqrt(2eV/m0)]   Re(My)            Im(My)            Re(Mz)            Im(Mz)          Re(Mxy)    "
    "       Im(Mxy)           Re(Mxz)           Im(Mxz)         Re(Myz)           Im(Myz)";

// How the states of a pair are computed.
enum class transition { skip, kp_kp, sb_to_kp, kp_to_sb };

// A default-made value means skip, which is what kind_of returns for a pair it has no rule for.
struct transition_kind {
    transition how = transition::skip;
    std::string initial, final_c; // charge texts
    std::string type;             // the type text of the file names
};

// Matches the requested type with the carrier of the cluster's k.p model: "el", "hl" or "bo" for
// both. A side that the k.p model does not cover is taken from the single-band electrons, and this
// is done for electrons only. So "el-hl" in an "el" cluster is skipped, as is "hl-hl" there.
transition_kind kind_of(std::string_view type, std::string_view carrier) {
    const bool el = carrier == "el", hl = carrier == "hl", bo = carrier == "bo";
    const std::string t(type);
    if (type == "el-el" && (el || bo)) return {transition::kp_kp, "el", "el", t};
    if (type == "hl-hl" && (hl || bo)) return {transition::kp_kp, "hl", "hl", t};
    // The "sg" in the type text marks the single-band side in the file names: "sgel-hl" when the
    // electron is the initial state, "hl-elsg" when it is the final one.
    if (type == "el-hl" && hl) return {transition::sb_to_kp, "el", "hl", "sg" + t};
    if (type == "el-hl" && bo) return {transition::kp_kp, "el", "hl", t};
    if (type == "hl-el" && hl) return {transition::kp_to_sb, "hl", "el", t + "sg"};
    if (type == "hl-el" && bo) return {transition::kp_kp, "hl", "el", t};
    return {};
}

// The k.p record of cluster q for carrier "el" or "hl", or null.
const qs::kp_solution* kp_record(int q, std::string_view charge) {
    // Entry 1 holds the electron records and entry 2 the hole records; a charge text other than
    // "el" selects the holes.
    const auto& qcv = at1(qs::kpchargev, charge == "el" ? 1 : 2).qcv;
    // The test for q < 1 must come first, since a negative q cast to size_t would become a huge
    // number. The pointer returned refers into the shared store and owns nothing.
    if (q < 1 || static_cast<std::size_t>(q) > qcv.size()) return nullptr;
    return &at1(qcv, q);
}

int kp_states(int q, std::string_view charge) {
    // A missing record counts as zero states, which later makes the state range empty and the
    // cluster is passed over.
    const qs::kp_solution* r = kp_record(q, charge);
    return r ? r->num_max_ev : 0;
}

// States of the first single-band electron equation of cluster q.
int sg_electron_states(int q) {
    const auto& qcv = at1(qs::sgchargev, 1).qcv;
    // A cluster without a record or without equations gives 0, so the access to the first equation
    // below is reached only when there is one.
    if (q < 1 || static_cast<std::size_t>(q) > qcv.size() || at1(qcv, q).sgv.empty()) return 0;
    return at1(at1(qcv, q).sgv, 1).num_ev;
}

// Brings the label to exactly 30 characters: shorter text is filled with blanks, longer text is
// cut.
std::string padded_label(std::string_view l) {
    std::string s(l);
    s.resize(30, ' ');
    return s;
}

// Writes 18 characters per number: width 16, six decimals and a three-digit exponent, then two
// blanks. 0.5 becomes 0.500000E+000, set to the right of its field.
void put_e(field_text::text_file& f, double v) {
    f.put(ff::format_e(v, 16, 6, 3));
    f.put("  ");
}

// The matrix elements of one cluster: m(k, p, a, b, s) in the order the
// computation delivers them (a, b the two ranges it was given).
struct cluster_tables {
    // The last index is the spin of the single-band state, 1 for up and 2 for down; between two
    // k.p states it has extent 1. For holes to single-band electrons, a counts final and b initial
    // states.
    farray<cplx, 5> m;
    array2<double> strengths, energies;
};

} // namespace

// Checks the output control first, then runs through the clusters: choose the kind, cut the
// ranges, allocate, compute all points, write. A cluster that does not fit the type is left with
// continue, so the others are still handled.
void output_opticalmatrixelements(std::string_view directory, int initialbandmin, int initialbandmax,
                                  int finalbandmin, int finalbandmax,
                                  std::string_view dipoletransitiontypec) {
    if (gitter::num_qr_regions < 1) return;
    const std::string mode(fortran_text::trim(co::opticalmatrixelementoutputc));
    if (mode == "no") return;
    if (mode != "yes" && mode != "complex") {
        out::print({"Error Output_OpticalMatrixElements: OpticalMatrixElementOutputC ill-defined: " + mode});
        stop();
    }
    const bool complex_out = mode == "complex";
    const std::string dir(fortran_text::trim(directory));
    const auto path = [&](const std::string& name) { return directoryfileexist::join_path(dir, name); };

    out::print({std::string(48, '-')});
    out::print({"Matrix elements of the dipole optical transition"});
    out::print({std::string(48, '-')});

    const int dim = grid_sources::dim();
    // Two rotations are needed because the polarisations are given in simulation axes but the
    // optics entries want calculation axes, while the stored k vectors go the other way before
    // they are printed.
    const matrix3 to_calc = rotations::rotate_sim2calculation_new();
    const matrix3 to_sim = rotations::rotate_calculation2sim_new();
    const std::string type(fortran_text::trim(dipoletransitiontypec));

    for (int q = 1; q <= gitter::num_qr_regions; ++q) {
        int kp_flag = 0;
        std::string kp_size, carrier;
        mod_setup_kp_parameters::get_which_kp(q, kp_flag, kp_size, carrier);
        if (kp_flag != 1) continue;
        if (type != "el-el" && type != "el-hl" && type != "hl-el" && type != "hl-hl" && type != "no") {
            out::print({"Error Output_OpticalMatrixElements: Wrong transition type."});
            out::print({"type_of_transition_inC = " + type});
            stop();
        }
        // The type "no" passes the check above and ends here as skip, for kind_of has no rule for
        // it.
        const transition_kind kind = kind_of(type, carrier);
        if (kind.how == transition::skip) continue;
        const bool with_sb = kind.how != transition::kp_kp;

        // The state ranges, each cut to the states computed.
        const int n_initial =
            kind.how == transition::sb_to_kp ? sg_electron_states(q) : kp_states(q, kind.initial);
        const int n_final =
            kind.how == transition::kp_to_sb ? sg_electron_states(q) : kp_states(q, kind.final_c);
        // The upper ends are cut to the states available and the counts are held at zero or more.
        // With bands 1 to 10 asked for and 6 computed, i_max is 6 and ni is 6; with 8 to 10 asked
        // for, 6 - 8 + 1 = -1 becomes 0.
        const int i_max = std::min(initialbandmax, n_initial), f_max = std::min(finalbandmax, n_final);
        const int ni = std::max(0, i_max - initialbandmin + 1), nf = std::max(0, f_max - finalbandmin + 1);

        // The k-parallel points and their vectors come from the electron
        // record of an electron cluster, else from the hole record.
        const qs::kp_solution* kr = kp_record(q, carrier == "el" ? "el" : "hl");
        // A 3D cluster has the single point k = 0 and needs no record for it. In 1D and 2D a
        // missing record gives nk = 0, so the loops over k do not run and kr is not dereferenced
        // there.
        const int nk = dim == 3 ? 1 : (kr ? kr->num_kpar : 0);

        // Holes to single-band electrons are computed as (single-band, k.p).
        const bool swapped = kind.how == transition::kp_to_sb;
        // na and nb are the extents in the order of the entry's arguments, not initial and final.
        // For four hole states going to two single-band electron states, ni = 4 and nf = 2, but na
        // = 2 and nb = 4.
        const int na = swapped ? nf : ni, nb = swapped ? ni : nf;
        cluster_tables t;
        array2<cplx> el_kp;
        array3<cplx> el_sb;
        // The entries expect arrays that already have their extents, so everything is sized here,
        // before the first call. Only the element buffer that fits the kind is allocated.
        try {
            t.m.allocate({nk, 6, na, nb, with_sb ? 2 : 1});
            t.strengths.allocate({na, nb});
            t.energies.allocate({na, nb});
            if (with_sb)
                el_sb.allocate({na, nb, 2});
            else
                el_kp.allocate({na, nb});
        } catch (const std::bad_alloc&) {
            out::print({"Error Output_OpticalMatrixElements: Allocation failed."});
            stop();
        }

        out::print({" Quantum cluster # ", q});
        out::print({" Calculation...."});
        // Without a pair there is nothing to compute or write.
        if (ni == 0 || nf == 0) continue;

        for (int k = 1; k <= nk; ++k) {
            out::print({"k_parallel = ", k});
            for (int p = 1; p <= 6; ++p) {
                // Matrix times vector, summed into a zeroed d. For p = 4, the direction (1, 1, 0),
                // d is the sum of the first two columns of to_calc; its length stays sqrt(2), as
                // nothing here normalises it.
                std::array<double, 3> d{};
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        d[static_cast<std::size_t>(r)] +=
                            to_calc[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] *
                            at1(polarisations, p)[static_cast<std::size_t>(c)];
                if (kind.how == transition::kp_kp) {
                    optics_services::oscillator_strength_kp(q, kind.initial, initialbandmin, i_max,
                                                            kind.final_c, finalbandmin, f_max, d, k,
                                                            t.strengths, t.energies, el_kp);
                    // el_kp is handed to the entry again for the next polarisation, so its values
                    // are copied out now. The spin index is 1, the only one in this case.
                    for (int b = 1; b <= nb; ++b)
                        for (int a = 1; a <= na; ++a)
                            t.m(k, p, a, b, 1) = el_kp(a, b);
                } else {
                    // The entry takes the single-band range first and the k.p range second. For
                    // kp_to_sb the single-band states are the final ones, hence the exchanged
                    // arguments.
                    if (swapped)
                        optics_services::oscillator_strength_sb_kp(q, finalbandmin, f_max, initialbandmin,
                                                                   i_max, d, k, t.strengths, t.energies,
                                                                   el_sb);
                    else
                        optics_services::oscillator_strength_sb_kp(q, initialbandmin, i_max, finalbandmin,
                                                                   f_max, d, k, t.strengths, t.energies,
                                                                   el_sb);
                    // Both spins are kept apart in the table, as the text files give each one its
                    // own line.
                    for (int s = 1; s <= 2; ++s)
                        for (int b = 1; b <= nb; ++b)
                            for (int a = 1; a <= na; ++a)
                                t.m(k, p, a, b, s) = el_sb(a, b, s);
                }
            }
        }
        out::print({"Calculation of oscillator strength is done. Output..."});

        const bool wurtzite = input_kp_parameters::get_kp_lattice_type(q) == "wz";
        // The extension tells the lattice: ".dat" for wurtzite, ".txt" for any other type.
        const std::string ext = wurtzite ? ".dat" : ".txt";
        // Element of initial state i, final state f (positions in the ranges).
        const auto element = [&](int k, int p, int i, int f, int s) -> cplx {
            // Undoes the exchange of kp_to_sb, so the writing code below can ask by initial and
            // final state in each case.
            return swapped ? t.m(k, p, f, i, s) : t.m(k, p, i, f, s);
        };
        // The k vector of point k in simulation axes.
        const auto k_vector = [&](int k) {
            // The k vector is first built in calculation axes: y and z components for 1D, z alone
            // for 2D, and zero for 3D. Then it is rotated to simulation axes.
            std::array<double, 3> c{};
            if (dim == 1) c = {0.0, kr->k_yv(k), kr->k_zv(k)};
            if (dim == 2) c = {0.0, 0.0, kr->k_zv(k)};
            std::array<double, 3> s{};
            for (std::size_t r = 0; r < 3; ++r)
                for (std::size_t j = 0; j < 3; ++j)
                    s[r] += to_sim[r][j] * c[j];
            return s;
        };

        for (int i = initialbandmin; i <= i_max; ++i)
            for (int f = finalbandmin; f <= f_max; ++f) {
                out::write("(\" Matrix element from band #\",(I3),\" \",(A),\" to \",(I3),\" \",(A))",
                           {i, kind.initial, f, kind.final_c});
                // Band numbers become positions counted from 1 within the ranges: with
                // initialbandmin = 2, band 3 is position 2. File names keep the band numbers.
                const int ai = i - initialbandmin + 1, af = f - finalbandmin + 1;
                // For cluster 1, single-band electron 2 and hole 5 this gives
                // "qc001_sgel-hl_002_to_005"; each file of the pair contains it.
                const std::string core = "qc" + zp::int_to_char999(q) + "_" + kind.type + "_" +
                                         zp::int_to_char999(i) + "_to_" + zp::int_to_char999(f);
                {
                    // The block around this file ends its lifetime before the next file of the
                    // pair is opened.
                    field_text::text_file intensity(path("opt_Intensity_info_" + core + ext), routine);
                    intensity.line(with_sb ? intensity_header_sb : intensity_header);
                    for (int k = 1; k <= nk; ++k) {
                        const auto kv = k_vector(k);
                        for (int s = 1; s <= (with_sb ? 2 : 1); ++s) {
                            for (double x : kv)
                                put_e(intensity, x);
                            if (with_sb) {
                                // The el_spin column shows 1 for s = 1 and -1 for s = 2, so each k
                                // point fills two lines when a single-band state takes part.
                                intensity.put(ff::format_i(s == 1 ? 1 : -1, 2, 0));
                                intensity.put("   ");
                            }
                            // std::norm gives the squared magnitude, not the magnitude: an element
                            // 3 + 4i is written as 25.
                            for (int p = 1; p <= 6; ++p)
                                put_e(intensity, std::norm(element(k, p, ai, af, s)));
                            intensity.end_line();
                        }
                    }
                }
                // Real and imaginary parts are written only in the "complex" mode; "yes" gives the
                // intensities alone.
                if (complex_out) {
                    field_text::text_file elements(path("opt_MatrixElement_info_" + core + ext), routine);
                    elements.line(with_sb ? element_header_sb : element_header);
                    for (int k = 1; k <= nk; ++k) {
                        const auto kv = k_vector(k);
                        for (int s = 1; s <= (with_sb ? 2 : 1); ++s) {
                            for (double x : kv)
                                put_e(elements, x);
                            if (with_sb) {
                                elements.put(ff::format_i(s == 1 ? 1 : -1, 2, 0));
                                // The spin-down line has one blank less.
                                elements.put(s == 1 ? "   " : "  ");
                            }
                            for (int p = 1; p <= 6; ++p) {
                                put_e(elements, element(k, p, ai, af, s).real());
                                put_e(elements, element(k, p, ai, af, s).imag());
                            }
                            elements.end_line();
                        }
                    }
                }
                if (dim == 1 && kr) {
                    // The k plane: grid positions ix dk, iy dk; zero where
                    // the sampling has no point (spin up with a single-band state).
                    const int nx = kr->num_kpar_side1, ny = kr->num_kpar_side2;
                    const double dk = kr->delta_k;
                    // The axes run from -nx dk to nx dk, with zero in the middle. For nx = 2 and
                    // dk = 0.01, x has 5 values from -0.02 to 0.02, and ix = -2 goes to index 1,
                    // ix = 0 to index 3.
                    std::vector<double> x(static_cast<std::size_t>(2 * nx + 1)),
                        y(static_cast<std::size_t>(2 * ny + 1)), z(1, 0.0);
                    for (int ix = -nx; ix <= nx; ++ix)
                        at1(x, ix + nx + 1) = ix * dk;
                    for (int iy = -ny; iy <= ny; ++iy)
                        at1(y, iy + ny + 1) = iy * dk;
                    // The zero fill matters: grid positions that the map does not assign to a k
                    // point are skipped below and keep this value.
                    array4<double> re({6, 2 * nx + 1, 2 * ny + 1, 1}, 0.0),
                        im({6, 2 * nx + 1, 2 * ny + 1, 1}, 0.0);
                    const auto& map = kr->k_xy_im;
                    // The map is read only if its extents match the plane; otherwise the loop is
                    // not entered and the fields are written as zeros.
                    const bool mapped =
                        map.allocated() && map.extent(1) == 2 * nx + 1 && map.extent(2) == 2 * ny + 1;
                    for (int jy = 1; jy <= 2 * ny + 1 && mapped; ++jy)
                        for (int jx = 1; jx <= 2 * nx + 1; ++jx) {
                            const int k = map(jx, jy);
                            // A map entry outside 1..nk means that no k point was computed at this
                            // position.
                            if (k < 1 || k > nk) continue;
                            for (int p = 1; p <= 6; ++p) {
                                const cplx v = element(k, p, ai, af, 1);
                                re(p, jx, jy, 1) = v.real();
                                im(p, jx, jy, 1) = v.imag();
                            }
                        }
                    // These two files must be written before the next step, which overwrites the
                    // real parts.
                    if (complex_out) {
                        out_avs::writevectorfieldmatrixavs(2, x, y, z, im, 6, padded_label("P"),
                                                           "opt_MatrixElement_" + core + "_imag", dir);
                        out_avs::writevectorfieldmatrixavs(2, x, y, z, re, 6, padded_label("P"),
                                                           "opt_MatrixElement_" + core + "_real", dir);
                    }
                    // The intensity is formed in place in re to save a third field: real part 3
                    // and imaginary part 4 become 25. From here on re no longer holds real parts.
                    auto& intensity = re;
                    for (std::size_t n = 0; n < intensity.flat().size(); ++n)
                        intensity.flat()[n] =
                            intensity.flat()[n] * intensity.flat()[n] + im.flat()[n] * im.flat()[n];
                    out_avs::writevectorfieldmatrixavs(2, x, y, z, intensity, 6, padded_label("I"),
                                                       "opt_Intensity_" + core, dir);
                }
            }

        // Rows are initial states, columns final states.
        array2<double> strengths({ni, nf}), energies({ni, nf});
        // Copies the two tables into initial-by-final order. The same arrays were passed to each
        // call above, so they hold what the calls left after the last k point and polarisation.
        for (int f = 1; f <= nf; ++f)
            for (int i = 1; i <= ni; ++i) {
                strengths(i, f) = swapped ? t.strengths(f, i) : t.strengths(i, f);
                energies(i, f) = swapped ? t.energies(f, i) : t.energies(i, f);
            }
        const std::string tail = "_qc" + zp::int_to_char999(q) + "_" + kind.type;
        // The axes carry the band numbers asked for, cut at the top, while the view covers the ni
        // by nf values from position 1.
        out_avs::write2dtableavs_r(initialbandmin, i_max, finalbandmin, f_max,
                                   matrix_view<const double>(strengths.data(), ni, nf),
                                   "OscillatorStrength" + tail, dir);
        out_avs::write2dtableavs_r(initialbandmin, i_max, finalbandmin, f_max,
                                   matrix_view<const double>(energies.data(), ni, nf),
                                   "EnergyTransitions" + tail, dir);
    }
}

} // namespace sq3::out_routines
