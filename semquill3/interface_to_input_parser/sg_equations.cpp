/*
 * Turns the quantum models of a cluster and the band structure of its materials into data for the
 * single-band Schroedinger equations and the k.p solver. scan_cluster numbers the equations and
 * groups equivalent minima into entries; getdegeneracyschroedinger reports the entry counts, and
 * get_sg_data wants the same counts back before it fills masses and boundary words per grid point.
 * Band data are read through the replaceable functions in `access`, which reset() restores.
 * scan_cluster and get_kp_data also switch on global superlattice flags, and scan_cluster reads
 * such flags when it fixes the numbers of K values.
 */
#include "interface_to_input_parser/sg_equations.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/getcontrols.hpp"
#include "control_routines/superlattice.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "model_solid_theory/vb_mass_tensor.hpp"
#include "numerical_library/routines_for_eigensolver/lapack.hpp"

#include <algorithm>
#include <cmath>

namespace sq3::sg_equations {

namespace {

// Absolute tolerance, applied to masses in one dimension and to components of the inverse mass
// tensor in two and three.
constexpr double mass_tolerance = 1.0e-6;
constexpr std::size_t max_pairs = 30; // minima of one degeneracy entry
// The position is the boundary code of the models. Code 2 is split into a pair with codes 0 and 1
// before an equation's words are looked up, and code 3 marks a superlattice axis.
const std::array<const char*, 4> boundary_words{"neu", "dir", "mix", "per"};

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// Connects each function to the program's own tables. Material, band and minimum numbers are
// 1-based throughout.
sg_band_access defaults() {
    sg_band_access a;
    // The spelled-out return type is needed: deduction would give a copy, not a reference into
    // old_mat_band_struc.
    a.band_structure = [](int m) -> const mod_new_band_struc::old_band_struc& {
        const auto& s = mod_new_band_struc::old_mat_band_struc;
        if (!s || m < 1 || u(m) > s->material.size())
            stop("Error get_models: no conduction-band structure of the material (strain-split bands not "
                 "built).");
        return s->material[u(m - 1)];
    };
    a.num_vbands = [](int m) { return sq3::num_vbands(m); };
    a.vb_degeneracy = [](int m, int b) { return sq3::vb_degeneracy(m, b); };
    a.cb_imxyz = [](int m, int b, int s, double x) { return sq3::cb_imxyz(m, b, s, {x}); };
    a.vb_imxyz = [](int m, int b, double x, int p) {
        return sq3::vb_imxyz_gridpoint_dependent(m, b, 1, {x}, p);
    };
    a.cb_masses = [](int m, int b, double x) {
        const auto v = sq3::cb_masses(m, b, {x});
        // Components that cb_masses does not deliver stay 1.
        std::array<double, 3> r{1, 1, 1};
        for (std::size_t i = 0; i < 3 && i < v.size(); ++i)
            r[i] = v[i];
        return r;
    };
    // at() throws for a point outside the grid, point 0 included, since 0 - 1 becomes a huge
    // unsigned index.
    a.material_of_point = [](int p) { return define_geometry::material_gridv.at(u(p - 1)); };
    a.alloy_content = [](int p, int m) { return mod_new_band_struc::alloy_at_point(p, m); };
    return a;
}

sg_band_access access = defaults();

// The result, 1 or 2, is compared with the carrier number of the models.
int carrier_of(std::string_view routine, std::string_view chargeC) {
    if (chargeC == "el") return 1;
    if (chargeC == "hl") return 2;
    stop("Error " + std::string(routine) + ": chargeC ill-defined.");
}

const char* word_of(int carrier) {
    return carrier == 2 ? "hl" : "el";
}

// A model band outside the bands of the cluster would index past the
// per-band tables: stop naming cluster, carrier and band.
void check_band(std::string_view routine, int num_qc, int carrier, int b, int nb) {
    if (b >= 1 && b <= nb) return;
    out::print(
        {"Error " + std::string(routine) + ": quantum cluster = ", num_qc, " carrier = ", word_of(carrier)});
    out::print({"band number = ", b, " lies outside the bands 1 ..", nb, " of the cluster."});
    stop();
}

// An unknown model type gets the same word as a band without a model.
const char* kind_word(int kind) {
    switch (kind) {
    case 1:
        return "sg_1b";
    case 2:
        return "kp_8b";
    case 3:
        return "kp_6b";
    case 4:
        return "kp_4b";
    default:
        return "class";
    }
}

// w is an inverse mass tensor, so the mass along q is 1 / (q w q). For w = diag(5, 5, 1), q = (0,
// 0, 1) gives 1 and q = (1, 0, 0) gives 0.2. q is not normalized here and has to be a unit axis.
double quantized_mass(const matrix3x3& w, const std::array<int, 3>& q) {
    double s = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s += q[u(i)] * w[u(i)][u(j)] * q[u(j)];
    return 1.0 / s;
}

// The combined conduction-band structure of the cluster's materials.
mod_new_band_struc::old_band_struc cluster_structure(std::span<const int> matv) {
    // matv must hold at least one material. The others are folded in one after the other, in the
    // order of matv.
    mod_new_band_struc::old_band_struc s = access.band_structure(matv[0]);
    for (std::size_t i = 1; i < matv.size(); ++i)
        s = mod_new_band_struc::check_consistency(s, access.band_structure(matv[i]));
    return s;
}

// Whether minima i and j of bulk band b of material m agree (1-based n x n, row-major).
std::vector<char> equal_minima(const sg_cluster_scan& s, int m, int b, int n) {
    // All pairs start as unequal, the diagonal included.
    std::vector<char> eq(u(n * n), 0);
    const int dim = module_common_masks::domain_dimension;
    if (dim == 1) {
        const auto& q = s.direction[u(b - 1)];
        const auto& pts = gitter::map_qr_halvardv(s.num_qc);
        // Without grid points even the diagonal stays 0, and group_electron_minima then makes no
        // entry for the band.
        if (pts.number_of_points < 1) return eq;
        std::fill(eq.begin(), eq.end(), 1);
        std::vector<double> mq(u(n)), mp(u(n));
        // NaN differs from every number, so the first point is certain to compute its tensors.
        double last_x = std::nan("");
        for (int p = 1; p <= pts.number_of_points; ++p) {
            const int point = pts.halvard_grid_points(p);
            // The content is that of the point's own material, while the tensors below are those
            // of material m, for all points of the cluster.
            const double x = access.alloy_content(point, access.material_of_point(point));
            if (x != last_x) { // the tensors depend on the point only through the content
                for (int k = 1; k <= n; ++k) {
                    const auto w = access.cb_imxyz(m, b, k, x);
                    mq[u(k - 1)] = quantized_mass(w, q);
                    mp[u(k - 1)] = mass_parallel(w, q);
                }
                last_x = x;
            }
            // One mismatch at one point separates a pair for good. With q along x, the inverse
            // tensors diag(1,5,5), diag(5,1,5) and diag(5,5,1) give quantized masses 1, 0.2, 0.2
            // and parallel masses 0.2, 0.447, 0.447, so minima 2 and 3 agree and minimum 1 stands
            // alone.
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    if (std::abs(mq[u(i)] - mq[u(j)]) > mass_tolerance ||
                        std::abs(mp[u(i)] - mp[u(j)]) > mass_tolerance)
                        eq[u(i * n + j)] = 0;
        }
    } else if (dim == 2 || dim == 3) {
        // In two and three dimensions the whole tensors are compared, at the one content 0.5, and
        // the grid points play no part.
        std::vector<matrix3x3> w(u(n));
        for (int k = 1; k <= n; ++k)
            w[u(k - 1)] = access.cb_imxyz(m, b, k, 0.5);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                bool same = true;
                for (int a = 0; a < 3; ++a)
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(w[u(i)][u(a)][u(c)] - w[u(j)][u(a)][u(c)]) > mass_tolerance)
                            same = false;
                eq[u(i * n + j)] = same ? 1 : 0;
            }
    }
    return eq;
}

// Partitions the minima of each quantized band into entries and files every entry under the
// equation of its strain-split band. It needs the multiplicity and the equation numbers, so
// scan_cluster must have set both before.
void group_electron_minima(sg_cluster_scan& s) {
    s.entries.assign(u(s.num_sg()), {});
    for (int b = 1; b <= s.nb; ++b) {
        if (!s.quantize[u(b - 1)]) continue;
        const auto& band = s.structure.old_band[u(b - 1)];
        const int n = band.num_minima;
        // Starts as "all equal" and is combined by AND, so two minima stay together only if they
        // agree in every material of the cluster.
        std::vector<char> final_eq(u(n * n), 1);
        for (int m : s.matv) {
            const auto eq = equal_minima(s, m, b, n);
            for (std::size_t k = 0; k < final_eq.size(); ++k)
                final_eq[k] = static_cast<char>(final_eq[k] && eq[k]);
        }
        const int mult = s.multiplicity[u(b - 1)];
        for (int i = 1; i <= n; ++i) {
            // A cleared diagonal marks a minimum that an earlier group has taken, or one that
            // equal_minima left unequal to itself.
            if (!final_eq[u((i - 1) * n + i - 1)]) continue;
            const int sub = band.minima[u(i - 1)].new_band_no;
            // The band is quantized, so scan_cluster has given its split bands an equation number
            // of at least 1.
            const int e = s.num_schroedv[u(sub - 1)];
            sg_entry entry;
            entry.spin_degeneracy = band.spin_degeneracy;
            for (int t = i; t <= n; ++t) {
                // Equal masses are not enough: minima that strain has moved into different split
                // bands have different edges and belong to different equations. Three minima in
                // one split band, of which 2 and 3 agree, give the entries {1} and {2, 3}.
                if (!final_eq[u((i - 1) * n + t - 1)] || band.minima[u(t - 1)].new_band_no != sub) continue;
                // Tested before the insertion, so a group of exactly max_pairs minima still
                // passes.
                if (entry.pairs.size() == max_pairs) {
                    out::print({"Error get_sg_el_data: quantum cluster = ", s.num_qc, " band = ", b});
                    out::print(
                        {"A degeneracy group holds more than", static_cast<int>(max_pairs), "minima."});
                    stop();
                }
                entry.pairs.push_back({b, t});
                // Clearing the column of t, its diagonal included, keeps t out of all later
                // groups.
                for (int r = 1; r <= n; ++r)
                    final_eq[u((r - 1) * n + t - 1)] = 0;
            }
            entry.num_minima = static_cast<int>(entry.pairs.size());
            entry.codes = s.boundary[u(b - 1)];
            auto& list = s.entries[u(e - 1)];
            // A mixed boundary becomes two equations of weight 0.5, one with code 0 and one with
            // code 1 on the mixed axes. Codes {2, 3, 0} give {0, 3, 0} and {1, 3, 0}; with two
            // mixed axes both change together, so there are still two entries, not four.
            if (mult == 2) {
                entry.weight = 0.5;
                sg_entry dirichlet = entry;
                for (int d = 0; d < 3; ++d)
                    if (entry.codes[u(d)] == 2) {
                        entry.codes[u(d)] = 0;
                        dirichlet.codes[u(d)] = 1;
                    }
                list.push_back(entry);
                list.push_back(dirichlet);
            } else {
                list.push_back(entry);
            }
        }
    }
}

// A hole equation is one valence band, so there is nothing to group: it gets one entry, or two for
// a mixed boundary. pairs stays empty, and get_sg_data therefore finds the hole band through
// num_schroed_old.
void hole_entries(sg_cluster_scan& s) {
    s.entries.assign(u(s.num_sg()), {});
    for (int e = 1; e <= s.num_sg(); ++e) {
        const int b = s.num_schroed_old[u(e - 1)];
        sg_entry entry;
        entry.codes = s.boundary[u(b - 1)];
        if (s.multiplicity[u(b - 1)] == 2) {
            entry.weight = 0.5;
            sg_entry dirichlet = entry;
            for (int d = 0; d < 3; ++d)
                if (entry.codes[u(d)] == 2) {
                    entry.codes[u(d)] = 0;
                    dirichlet.codes[u(d)] = 1;
                }
            s.entries[u(e - 1)] = {entry, dirichlet};
        } else {
            s.entries[u(e - 1)] = {entry};
        }
    }
}

} // namespace

// The reference is writable, so a caller can replace single functions; the replacement lasts until
// reset().
sg_band_access& band_access() {
    return access;
}

// Takes the 2 x 2 block of the inverse mass tensor perpendicular to the direction and returns the
// geometric mean of its two eigenvalues. diag(1, 4, 9) with direction x gives sqrt(4 * 9) = 6.
double get_imass_parallel(const matrix3x3& m, const std::array<int, 3>& direction) {
    if (module_common_masks::domain_dimension != 1)
        stop("Error mass_par: Function only makes sense for 1D simulations.");
    int a = 0, c = 0;
    // a and c become the two axes other than the quantized one.
    if (direction[0] == 1) {
        a = 1, c = 2;
    } else if (direction[1] == 1) {
        a = 0, c = 2;
    } else if (direction[2] == 1) {
        a = 0, c = 1;
    } else {
        stop("Error mass_par: Something went wrong!");
    }
    const double o = m[u(a)][u(c)];
    // The eigenvalue formula below uses a single off-diagonal element, which is valid only for a
    // symmetric block.
    if (std::abs(o - m[u(c)][u(a)]) >= 1.0e-9) {
        out::print({"matrixM(1,2) - matrixM(2,1) = ", o - m[u(c)][u(a)]});
        out::print({o, "/=", m[u(c)][u(a)]});
        stop("Error mass_par: Mass tensor not symmetric!");
    }
    const double d = m[u(a)][u(a)], e = m[u(c)][u(c)];
    // g is the difference of the eigenvalues (d + e + g) / 2 and (d + e - g) / 2. For d = 5, e =
    // 2, o = 2 it is 5, the eigenvalues are 6 and 1, and the result is sqrt(6).
    const double g = std::sqrt((d - e) * (d - e) + 4 * o * o);
    return std::sqrt(((d + e + g) / 2) * ((d + e - g) / 2));
}

double mass_parallel(const matrix3x3& m, const std::array<int, 3>& direction) {
    return 1.0 / get_imass_parallel(m, direction);
}

// Fills the band counts per material and the treatment word of every band. The models name bulk
// bands, so for electrons the word of a bulk band is passed on to the split bands its minima
// belong to.
void get_models(int num_qc, int num_mat_qc, std::span<const int> matv, int max_cond, int max_valence,
                array1<int>& num_condv, array1<int>& num_valv, array2<std::string>& treat_elc,
                array2<std::string>& treat_hlc) {
    num_condv.allocate({num_mat_qc}, 0);
    num_valv.allocate({num_mat_qc}, 0);
    // An array that already has the right shape is not refilled; entries the loops below do not
    // reach keep their words.
    if (!treat_elc.allocated() || treat_elc.extent(1) != num_mat_qc || treat_elc.extent(2) != max_cond)
        treat_elc.allocate({num_mat_qc, max_cond}, "class");
    if (!treat_hlc.allocated() || treat_hlc.extent(1) != num_mat_qc || treat_hlc.extent(2) != max_valence)
        treat_hlc.allocate({num_mat_qc, max_valence}, "class");
    for (int i = 1; i <= num_mat_qc; ++i) {
        const auto& st = access.band_structure(matv[u(i - 1)]);
        int sub = 0;
        // Counts the bands after strain splitting, not the bulk bands.
        for (const auto& b : st.old_band)
            sub += b.num_new_bands;
        num_condv(i) = sub;
        num_valv(i) = access.num_vbands(matv[u(i - 1)]);
    }
    // Bands in the models are numbered after the first material of the cluster, which sizes both
    // word tables.
    const int nb = access.band_structure(matv[0]).num_old_bands;
    const int nvb = num_valv(1);
    std::vector<std::string> model_cband(u(nb)), model_vband(u(nvb));
    for (const auto& q : mod_qm_models::qm_models) {
        if (q.cluster_number != num_qc || (q.carrier != 1 && q.carrier != 2)) continue;
        auto& words = q.carrier == 1 ? model_cband : model_vband;
        // A reference, so the words go straight into the table of the carrier. If two models name
        // the same band, the later one wins.
        for (int b : q.bands) {
            check_band("get_models", num_qc, q.carrier, b, static_cast<int>(words.size()));
            words[u(b - 1)] = kind_word(q.model_type);
        }
    }
    for (int i = 1; i <= num_mat_qc; ++i) {
        const auto& st = access.band_structure(matv[u(i - 1)]);
        // Only the bulk bands the material has; a material with fewer bands
        // than the first is stopped by get_number_schroedinger.
        for (int w = 1; w <= std::min(nb, st.num_old_bands); ++w)
            for (const auto& mn : st.old_band[u(w - 1)].minima) {
                // A bulk band with minima in split bands 2 and 3 writes its word to both columns.
                const int s = mn.new_band_no;
                if (s < 1 || s > max_cond) continue;
                const auto& word = model_cband[u(w - 1)];
                treat_elc(i, s) = word.empty() ? "class" : word;
            }
        for (int l = 1; l <= std::min(num_valv(i), max_valence); ++l) {
            // A valence band that the first material does not have gets "class".
            const std::string word = l <= nvb ? model_vband[u(l - 1)] : std::string();
            treat_hlc(i, l) = word.empty() ? "class" : word;
        }
    }
}

// First makes sure that all materials have the same bulk bands and minima, then counts one
// electron equation per split band and one hole equation per valence band of the single-band
// models.
void get_number_schroedinger(int num_qc, int num_mat_qc, std::span<const int> matv, int& num_sg_el,
                             int& num_sg_hl) {
    const auto& first = access.band_structure(matv[0]);
    const int nb1 = first.num_old_bands;
    for (int i = 1; i <= num_mat_qc; ++i) {
        const auto& st = access.band_structure(matv[u(i - 1)]);
        // Bands are matched across materials by their number, which has no meaning if the counts
        // differ.
        if (st.num_old_bands != nb1) {
            out::print({"Error get_number_schroedinger: Number of bulk bands inconsistent for"});
            out::print({"different materials in quantum cluster = ", num_qc});
            out::print({"I don't know how to treat such a system."});
            stop();
        }
        for (int j = 1; j <= nb1; ++j) {
            // The same holds for the minima, which are matched by position within their band.
            const int n1 = first.old_band[u(j - 1)].num_minima, ni = st.old_band[u(j - 1)].num_minima;
            if (n1 == ni) continue;
            // Padding or cutting to 30 characters lines up the two output lines; a number outside
            // the material list gives blanks.
            const auto name = [](int m) {
                const auto& info = module_type_material_info::material_info;
                std::string s = m >= 1 && u(m) <= info.size() ? info[u(m - 1)].material_name : std::string();
                s.resize(30, ' ');
                return s;
            };
            out::print({"Error get_number_schroedinger: Number of bulk conduction band minima"});
            out::print({"is inconsistent for different materials in quantum cluster = ", num_qc});
            out::print({"j = ", j, ",    i = ", i});
            out::print({"matV(1) = ", matv[0]});
            out::print({"matV(i) = ", matv[u(i - 1)]});
            out::write("(A,A,A,I3)", {" material = ", name(matv[0]), ": number of bands = ", n1});
            out::write("(A,A,A,I3)", {" material = ", name(matv[u(i - 1)]), ": number of bands = ", ni});
            out::print({"I don't know how to treat such a system."});
            stop();
        }
    }
    // Merged only after the checks above have passed for every material.
    const auto s = cluster_structure(matv);
    // Flags rather than a running count: a band named by two models counts once here. scan_cluster
    // is stricter and stops for such a band.
    std::vector<char> cq(u(s.num_old_bands), 0);
    const int nvb = access.num_vbands(matv[0]);
    std::vector<char> vq(u(nvb), 0);
    for (const auto& q : mod_qm_models::qm_models) {
        if (q.cluster_number != num_qc || q.model_type != 1) continue;
        if (q.carrier == 1)
            for (int b : q.bands) {
                check_band("get_number_schroedinger", num_qc, 1, b, s.num_old_bands);
                cq[u(b - 1)] = 1;
            }
        if (q.carrier == 2)
            for (int b : q.bands) {
                check_band("get_number_schroedinger", num_qc, 2, b, nvb);
                vq[u(b - 1)] = 1;
            }
    }
    num_sg_el = 0;
    // A quantized bulk band that strain splits into three contributes three equations.
    for (int b = 1; b <= s.num_old_bands; ++b)
        if (cq[u(b - 1)]) num_sg_el += s.old_band[u(b - 1)].num_new_bands;
    num_sg_hl = static_cast<int>(std::count(vq.begin(), vq.end(), 1));
}

// Collects the single-band models of one carrier into tables per band, then numbers the equations
// and forms their entries. The order matters: the numbering needs the quantized flags, and the
// entries need both the numbering and the multiplicity.
sg_cluster_scan scan_cluster(std::string_view routine, std::string_view chargeC, int num_qc,
                             std::span<const int> matv) {
    sg_cluster_scan s;
    s.carrier = carrier_of(routine, chargeC);
    s.num_qc = num_qc;
    s.matv.assign(matv.begin(), matv.end());
    const int dim = module_common_masks::domain_dimension;
    // Errors about the models name the data routine of the carrier, whoever asked for the scan;
    // `routine` serves the chargeC message.
    const std::string data_routine = s.carrier == 1 ? "get_sg_el_data" : "get_sg_hl_data";
    if (s.carrier == 1) {
        // Electrons use the merged structure of all materials, holes the valence bands of the
        // first one.
        s.structure = cluster_structure(matv);
        s.nb = s.structure.num_old_bands;
    } else {
        s.nb = access.num_vbands(matv[0]);
    }
    const auto nb = u(s.nb);
    s.quantize.assign(nb, 0);
    s.direction.assign(nb, {});
    s.boundary.assign(nb, {});
    s.multiplicity.assign(nb, 1);
    s.eigenvalues.assign(nb, 0);
    s.energy_max.assign(nb, 0);
    s.occupancy_max.assign(nb, -1);
    s.occupancy_min.assign(nb, -1);
    s.separation.assign(nb, "");
    s.num_k.assign(nb, {1, 1, 1});
    namespace sl = superlattice;
    for (const auto& q : mod_qm_models::qm_models) {
        if (q.cluster_number != num_qc || q.carrier != s.carrier || q.model_type != 1 || q.bands.empty())
            continue;
        for (int b : q.bands) {
            check_band(data_routine, num_qc, s.carrier, b, s.nb);
            const auto k = u(b - 1);
            // Each band has one slot for its settings, so a second model would overwrite the
            // first.
            if (s.quantize[k]) {
                out::print({"Error " + data_routine + ":"});
                out::print({"band number,", b});
                out::print({"in quantum cluster:", num_qc});
                out::print({"double assigned for single band quantization!"});
                stop();
            }
            s.quantize[k] = 1;
            const auto& f = q.dirs;
            const auto& c = q.bcon;
            // In one dimension the boundary goes to slot 0 whichever axis is quantized: directions
            // {0, 0, 1} with boundary codes {0, 0, 3} store 3 in slot 0 and switch on
            // superlattice1dl.
            if (dim == 1) {
                for (int a = 0; a < 3; ++a)
                    if (f[u(a)] == 1) {
                        s.boundary[k][0] = c[u(a)];
                        if (c[u(a)] == 3) sl::superlattice1dl = true;
                        break;
                    }
            } else if (dim == 2) {
                // In two dimensions the lower axis takes slot 0 and the higher one slot 1, so
                // directions {1, 0, 1} store x and then z.
                const std::array<std::array<int, 2>, 3> pairs{{{0, 1}, {0, 2}, {1, 2}}};
                for (const auto& p : pairs)
                    if (f[u(p[0])] == 1 && f[u(p[1])] == 1) {
                        s.boundary[k][0] = c[u(p[0])];
                        s.boundary[k][1] = c[u(p[1])];
                        if (c[u(p[0])] == 3) sl::superlattice2dlv[0] = true;
                        if (c[u(p[1])] == 3) sl::superlattice2dlv[1] = true;
                        break;
                    }
            } else {
                // In three dimensions slot and axis coincide.
                for (int a = 0; a < 3; ++a)
                    if (f[u(a)] == 1) s.boundary[k][u(a)] = c[u(a)];
            }
            s.direction[k] = f;
            s.eigenvalues[k] = q.eigv;
            s.energy_max[k] = q.emax;
            s.occupancy_max[k] = q.occupancy_max;
            s.occupancy_min[k] = q.occupancy_min;
            s.separation[k] = q.sep_mod;
            // counts gathers the K numbers of the quantized axes in ascending order, the same
            // order as the boundary slots.
            int ones = 0;
            bool binary = true;
            std::vector<int> counts;
            for (int a = 0; a < 3; ++a) {
                if (f[u(a)] != 0 && f[u(a)] != 1) binary = false;
                if (f[u(a)] == 1) {
                    ++ones;
                    counts.push_back(q.num_ks[u(a)]);
                }
            }
            // Passing this test also means that counts holds exactly dim elements, which the loop
            // below relies on.
            if (!binary || ones != dim) {
                out::print({"Number of quantization directions not equal to " + std::to_string(dim) + " in " +
                            std::to_string(dim) + "D!"});
                stop();
            }
            auto& nk = s.num_k[k];
            // At least one K value is kept, even if the input gives 0.
            for (int d = 0; d < dim; ++d)
                nk[u(d)] = std::max(counts[u(d)], 1);
            // More than one K value makes sense only along a superlattice axis. With directions
            // {1, 0, 1}, K numbers {5, 1, 7} and only the second flag set, counts is {5, 7} and nk
            // becomes {1, 7}. The three-dimensional flags are read here but not set.
            if (dim == 2) {
                if (!sl::superlattice2dlv[0]) nk[0] = 1;
                if (!sl::superlattice2dlv[1]) nk[1] = 1;
            } else if (dim == 3) {
                for (int d = 0; d < 3; ++d)
                    if (!sl::superlattice3dlv[u(d)]) nk[u(d)] = 1;
            }
        }
    }
    // One mixed axis is enough to double the entries of a band.
    for (std::size_t b = 0; b < nb; ++b)
        for (int d = 0; d < dim; ++d)
            if (s.boundary[b][u(d)] == 2) s.multiplicity[b] = 2;
    if (s.carrier == 1) {
        int subbands = 0;
        for (const auto& band : s.structure.old_band)
            subbands += band.num_new_bands;
        s.num_schroedv.assign(u(subbands), 0);
        // Equations are numbered by bulk band and then by split band. The push comes first, so
        // num_sg() already is the 1-based number of the new equation. If band 1 is not quantized
        // and band 2 splits into 2 and 3, num_schroed_old is {2, 2} and num_schroedv is {0, 1, 2},
        // where 0 means no equation.
        for (int b = 1; b <= s.nb; ++b)
            for (int sub : s.structure.old_band[u(b - 1)].new_bands)
                if (s.quantize[u(b - 1)]) {
                    s.num_schroed_old.push_back(b);
                    s.num_schroedv[u(sub - 1)] = s.num_sg();
                }
        group_electron_minima(s);
    } else {
        s.num_schroedv.assign(nb, 0);
        // For holes band and equation map one to one, apart from the bands skipped as not
        // quantized.
        for (int b = 1; b <= s.nb; ++b)
            if (s.quantize[u(b - 1)]) {
                s.num_schroed_old.push_back(b);
                s.num_schroedv[u(b - 1)] = s.num_sg();
            }
        hole_entries(s);
    }
    return s;
}

// Gives for every equation the number of entries to solve and, per material, the band number that
// belongs to it; 0 stays where a material has no such band.
void getdegeneracyschroedinger(const sg_cluster_scan& s, int num_sg, array1<int>& num_deg,
                               array2<int>& bandnumv) {
    const int nm = static_cast<int>(s.matv.size());
    if (num_sg != s.num_sg()) {
        out::print(
            {"Error GetDegeneracySchroedinger: quantum cluster = ", s.num_qc, " (", word_of(s.carrier), ")"});
        out::print({"num_sg = ", num_sg, " differs from the equations of the models: ", s.num_sg()});
        stop();
    }
    num_deg.allocate({num_sg}, 0);
    bandnumv.allocate({nm, num_sg}, 0);
    for (int e = 1; e <= num_sg; ++e)
        num_deg(e) = static_cast<int>(s.entries[u(e - 1)].size());
    if (s.carrier == 2) {
        for (int l = 1; l <= nm; ++l) {
            // A material with fewer valence bands than the first leaves zeros for those it lacks.
            const int nvb = std::min(access.num_vbands(s.matv[u(l - 1)]), s.nb);
            for (int b = 1; b <= nvb; ++b)
                if (s.quantize[u(b - 1)]) bandnumv(l, s.num_schroedv[u(b - 1)]) = b;
        }
    } else {
        for (int l = 1; l <= nm; ++l) {
            const auto& own = access.band_structure(s.matv[u(l - 1)]);
            for (int b = 1; b <= std::min(s.nb, own.num_old_bands); ++b) {
                const auto& band = s.structure.old_band[u(b - 1)];
                const auto& own_band = own.old_band[u(b - 1)];
                for (int k = 1; k <= std::min(band.num_minima, own_band.num_minima); ++k) {
                    // The minimum links two numberings: its split band in the merged structure
                    // gives the equation, its split band in the material's own structure gives the
                    // value to store. If minimum 2 lies in merged band 3 with equation 1 and in
                    // band 2 of the material, bandnumv(l, 1) becomes 2.
                    const int e = s.num_schroedv[u(band.minima[u(k - 1)].new_band_no - 1)];
                    if (e != 0) bandnumv(l, e) = own_band.minima[u(k - 1)].new_band_no;
                }
            }
        }
        out::line(" No. of 1-band Schroedinger equations (for electrons) which");
        out::write("(A,I2)",
                   {" have different conduction band edges (due to strain):     num_sg = ", num_sg});
        out::write("(A,I2)",
                   {" No. of these equations to calculate:                               ", s.num_sg()});
    }
    int total = 0;
    // Both halves of a mixed boundary count, since each is an entry of its own.
    for (int e = 1; e <= num_sg; ++e)
        total += num_deg(e);
    out::write("(A,A,A,I2,A)", {" No. of 1-band Schroedinger equations (", word_of(s.carrier),
                                ") to calculate: ", total, " (total, incl. effective mass tensor)"});
}

void getdegeneracyschroedinger(std::string_view chargeC, int num_qc, int num_sg, array1<int>& num_deg,
                               int num_mat_qc, std::span<const int> matv, array2<int>& bandnumv) {
    const int c = carrier_of("GetDegeneracySchroedinger", chargeC);
    // matv must hold at least num_mat_qc materials; further ones are ignored. The scan is made
    // anew here, so a caller that already has one can use the other overload.
    const auto s = scan_cluster("GetDegeneracySchroedinger", chargeC, num_qc, matv.first(u(num_mat_qc)));
    (void)c;
    getdegeneracyschroedinger(s, num_sg, num_deg, bandnumv);
}

// Fills r for one equation: the settings of its band, the weight, boundary words and degeneracy of
// each entry, and the masses at each point of auxiliaryv, which lists 1-based grid points. The
// first index of the arrays is the entry.
void get_sg_data(const sg_cluster_scan& s, int equation, std::span<const int> counts,
                 std::span<const int> auxiliaryv, sg_equation_data& r) {
    const std::string routine = s.carrier == 1 ? "get_sg_el_data" : "get_sg_hl_data";
    if (equation < 1 || equation > s.num_sg()) {
        out::print({"Error " + routine + ": equation ", equation, " outside 1 ..", s.num_sg()});
        stop();
    }
    const auto& entries = s.entries[u(equation - 1)];
    const int nd = static_cast<int>(entries.size());
    // The counts come from the same grouping; a count that differs would
    // size the arrays of an entry list it does not describe.
    bool same = true;
    // Electrons hand in the counts of all equations, and all of them are compared.
    if (s.carrier == 1) {
        same = static_cast<int>(counts.size()) == s.num_sg();
        for (int e = 1; same && e <= s.num_sg(); ++e)
            same = counts[u(e - 1)] == static_cast<int>(s.entries[u(e - 1)].size());
    } else {
        // Holes hand in just the count of the equation asked for.
        same = counts.size() == 1 && counts[0] == nd;
    }
    if (!same) {
        out::print({"Error " + routine + ": quantum cluster = ", s.num_qc, " equation = ", equation});
        out::print({"The degeneracy entries handed in differ from the grouping of the minima: ", nd});
        stop();
    }
    const int dim = module_common_masks::domain_dimension;
    const int nm = static_cast<int>(s.matv.size());
    const int npts = static_cast<int>(auxiliaryv.size());
    // All entries of an equation come from one bulk band, so they share its settings.
    const int b = s.num_schroed_old[u(equation - 1)];
    const auto k = u(b - 1);
    r.num_eigenvalues = s.eigenvalues[k];
    r.energy_max = s.energy_max[k];
    r.occupancy_max = s.occupancy_max[k];
    r.occupancy_min = s.occupancy_min[k];
    r.separation = s.separation[k];
    r.num_K_x = s.num_k[k][0];
    r.num_K_y = dim >= 2 ? s.num_k[k][1] : 1;
    r.num_K_z = dim >= 3 ? s.num_k[k][2] : 1;
    // Not every array is filled in every dimension. One dimension fills mass_quantizedm and
    // m_parv; two fill mvold, m_parv and, if anisotropic, mv; three fill mv. The rest stays 0,
    // while imm is set throughout.
    r.scalev.allocate({nd}, 0.0);
    r.minimumv.allocate({nd}, 0);
    r.boundaryc.assign(u(dim), std::vector<std::string>(u(nd)));
    r.degeneracy.allocate({nd, nm}, 0.0);
    r.mv.allocate({nd, npts, 3}, 0.0);
    r.imm.allocate({nd, npts, 3, 3}, 0.0);
    r.mvold.allocate({nd, npts, 2}, 0.0);
    r.m_parv.allocate({nd, npts}, 0.0);
    r.mass_quantizedm.allocate({nd, npts}, 0.0);
    for (int v = 1; v <= nd; ++v) {
        const auto& en = entries[u(v - 1)];
        r.scalev(v) = en.weight;
        // The first minimum stands for its whole group; for holes the number stays 0.
        if (s.carrier == 1) r.minimumv(v) = en.pairs[0][1];
        // Code 2 has been split by now, so "mix" does not occur here.
        for (int d = 0; d < dim; ++d)
            r.boundaryc[u(d)][u(v - 1)] = boundary_words[u(en.codes[u(d)])];
        for (int i = 1; i <= nm; ++i) {
            if (s.carrier == 1) {
                // Two grouped minima with spin degeneracy 2 give 4, the same value for every
                // material.
                r.degeneracy(v, i) = static_cast<double>(en.num_minima * en.spin_degeneracy);
            } else {
                const int m = s.matv[u(i - 1)];
                // A material without valence band b contributes no states.
                r.degeneracy(v, i) = b <= access.num_vbands(m) ? access.vb_degeneracy(m, b) : 0.0;
            }
        }
    }
    // In one dimension the control is not asked, and the loop below moves on before the flag
    // matters.
    const bool aniso = dim == 1 || getcontrols::getschroedmassanisotropicl(dim);
    const auto& q = s.direction[k];
    for (int v = 1; v <= nd; ++v) {
        const auto& en = entries[u(v - 1)];
        // The cached tensor belongs to one entry, so the memory starts afresh for each. Material 0
        // and NaN match no real point.
        int last_m = 0;
        double last_x = std::nan("");
        matrix3x3 w{};
        std::array<double, 3> masses{};
        for (int p = 1; p <= npts; ++p) {
            const int point = auxiliaryv[u(p - 1)];
            const int m = access.material_of_point(point);
            const double x = access.alloy_content(point, m);
            // The hole tensor takes the grid point itself as an argument, so equal material and
            // content do not allow reuse.
            if (s.carrier == 2) {
                w = access.vb_imxyz(m, b, x, point);
            } else if (m != last_m || x != last_x) { // electron tensors depend on material and content only
                w = access.cb_imxyz(m, en.pairs[0][0], en.pairs[0][1], x);
                if (aniso && dim >= 2) masses = access.cb_masses(m, en.pairs[0][0], x);
                last_m = m;
                last_x = x;
            }
            for (int a = 1; a <= 3; ++a)
                for (int c = 1; c <= 3; ++c)
                    r.imm(v, p, a, c) = w[u(a - 1)][u(c - 1)];
            // One dimension needs just the mass along the quantized axis and the one in the plane
            // across it.
            if (dim == 1) {
                r.mass_quantizedm(v, p) = quantized_mass(w, q);
                r.m_parv(v, p) = mass_parallel(w, q);
                continue;
            }
            if (aniso) {
                // Hole masses are the inverse eigenvalues of the inverse mass tensor: eigenvalues
                // 2, 4 and 5 give 0.5, 0.25 and 0.2. Electron masses were already fetched with the
                // tensor above.
                if (s.carrier == 2) {
                    std::array<double, 3> ev{};
                    lapack::matrix3 z{};
                    lapack::diag_matrix(w, ev, z);
                    masses = {1 / ev[0], 1 / ev[1], 1 / ev[2]};
                }
                for (int d = 1; d <= 3; ++d)
                    r.mv(v, p, d) = masses[u(d - 1)];
            } else if (dim == 3) {
                // Without the anisotropic treatment the diagonal elements alone give the masses
                // along the axes.
                for (int d = 1; d <= 3; ++d)
                    r.mv(v, p, d) = 1 / w[u(d - 1)][u(d - 1)];
            }
            // The quantized axes fill the two slots in ascending order and the free axis gives the
            // parallel mass. Directions {1, 0, 1} put x and z into mvold and y into m_parv, with
            // or without anisotropy.
            if (dim == 2) {
                int slot = 1;
                for (int d = 1; d <= 3; ++d) {
                    if (q[u(d - 1)] >= 1) {
                        if (slot <= 2) r.mvold(v, p, slot) = 1 / w[u(d - 1)][u(d - 1)];
                        ++slot;
                    } else {
                        r.m_parv(v, p) = 1 / w[u(d - 1)][u(d - 1)];
                    }
                }
            }
        }
    }
}

// Scans the cluster again on each call. Here counts holds one number per equation, and num_sg must
// agree with the scan.
void get_sg_el_data(int num_qc, int equation, std::span<const int> counts, std::span<const int> matv,
                    int num_sg, std::span<const int> auxiliaryv, sg_equation_data& out) {
    const auto s = scan_cluster("get_sg_el_data", "el", num_qc, matv);
    if (num_sg != s.num_sg()) {
        out::print({"Error get_sg_el_data: num_sg = ", num_sg,
                    " differs from the equations of the models: ", s.num_sg()});
        stop();
    }
    get_sg_data(s, equation, counts, auxiliaryv, out);
}

void get_sg_hl_data(int num_qc, int equation, int nd, std::span<const int> matv,
                    std::span<const int> auxiliaryv, sg_equation_data& out) {
    const auto s = scan_cluster("get_sg_hl_data", "hl", num_qc, matv);
    // get_sg_data expects the count of a hole equation as a span of length one.
    const int one[] = {nd};
    get_sg_data(s, equation, one, auxiliaryv, out);
}

// Copies the k.p settings of the matching models into d and checks them against the dimension. If
// several k.p models match, later ones overwrite the earlier.
void get_kp_data(int num_qc, std::string_view chargeC, kp_model_data& d) {
    // Only these fields are preset. The others keep what the caller put there if no k.p model
    // matches, and kpL tells the two cases apart.
    d.num_kpar = d.num_K_x = d.num_K_y = d.num_K_z = 1;
    d.num_kpar_line = 0;
    d.k_range = 0;
    d.kpL = false;
    const auto& models = mod_qm_models::qm_models;
    if (models.empty()) return;
    const int dim = module_common_masks::domain_dimension;
    const std::array<const char*, 4> bz1{"--", "1D", "2D", "DO"};
    const std::array<const char*, 3> krange{"--", "bulk-dispersion-analysis", "k-max-input"};
    for (const auto& q : models) {
        const int c = carrier_of("get_kp_data", chargeC);
        if (q.carrier != c || q.cluster_number != num_qc) continue;
        switch (q.model_type) {
        case 4:
            if (c == 1) {
                out::line(" Error get_kp_data: 4x4 k.p not possible for conduction band.");
                stop();
            }
            d.kind_kp1C = "4x4";
            break;
        case 3:
            if (c == 1) {
                out::line(" Error get_kp_data: 6x6 k.p not possible for conduction band.");
                stop();
            }
            d.kind_kp1C = "6x6";
            break;
        case 2:
            // Only the first band of the list is tested, and it has to be band 1.
            if (c == 1 && (q.bands.empty() || q.bands.front() != 1))
                stop("Error get_kp_data: For electrons, 8x8 k.p only works for the Gamma band, so the number "
                     "of  "
                     "quantized bands can only be '1'.");
            d.kind_kp1C = "8x8";
            break;
        default:
            // Goes on to the next model, so single-band models leave kpL and the settings
            // untouched.
            continue;
        }
        d.kpL = true;
        const auto& f = q.dirs;
        // In three dimensions no free k direction is left, so the parallel grid keeps its presets.
        if (dim <= 2) {
            d.num_kpar = std::max(q.num_kpar, 1);
            d.num_kpar_line = q.num_kpar_line;
            d.num_eigenvals = q.eigv;
            d.kp_energy_max = q.emax;
            d.SeparationModelC = q.sep_mod;
        }
        const auto wrong_flags = [&] {
            out::print({"Number of quantization directions not equal to " + std::to_string(dim) + " in " +
                        std::to_string(dim) + "D!"});
            stop();
        };
        // A code outside 0 to 3 gives a placeholder instead of an index beyond the table.
        const auto word = [](int code) { return code >= 0 && code <= 3 ? boundary_words[u(code)] : "---"; };
        if (dim == 1) {
            const int ones = (f[0] == 1) + (f[1] == 1) + (f[2] == 1);
            // Counting zeros as well rejects flags other than 0 and 1: {1, 2, 0} has one 1 but
            // only one 0.
            const int zeros = (f[0] == 0) + (f[1] == 0) + (f[2] == 0);
            if (ones != 1 || zeros != 2) wrong_flags();
            // The last choice needs no test, since exactly one flag is 1 here.
            const int a = f[0] == 1 ? 0 : f[1] == 1 ? 1 : 2;
            d.num_K_x = q.num_ks[u(a)];
            d.boundary_kpc[0] = word(q.bcon[u(a)]);
            // A periodic axis with a single K value does not switch the flag on, unlike in
            // scan_cluster, where boundary code 3 alone does.
            if (d.num_K_x >= 2 && d.boundary_kpc[0] == "per") superlattice::superlattice1dl = true;
        } else if (dim == 2) {
            // The exact comparison settles the values as well as the number of flags; ax lists the
            // quantized axes in ascending order.
            std::array<int, 2> ax{};
            if (f == std::array<int, 3>{1, 1, 0}) {
                ax = {0, 1};
            } else if (f == std::array<int, 3>{1, 0, 1}) {
                ax = {0, 2};
            } else if (f == std::array<int, 3>{0, 1, 1}) {
                ax = {1, 2};
            } else {
                wrong_flags();
            }
            d.num_K_x = q.num_ks[u(ax[0])];
            d.num_K_y = q.num_ks[u(ax[1])];
            d.boundary_kpc[0] = word(q.bcon[u(ax[0])]);
            d.boundary_kpc[1] = word(q.bcon[u(ax[1])]);
            d.num_K_z = 1;
            // As in one dimension: a periodic axis with more than one K is
            // a superlattice axis, whose K values the states take.
            if (d.num_K_x >= 2 && d.boundary_kpc[0] == "per") superlattice::superlattice2dlv[0] = true;
            if (d.num_K_y >= 2 && d.boundary_kpc[1] == "per") superlattice::superlattice2dlv[1] = true;
            // Method 2 integrates over a k plane, but with two quantized axes just one k direction
            // is free.
            if (q.int_meth == 2) {
                out::line(" 2D integration not possible in 2D k.p (2D + 2D = 4D)!");
                out::line(" Perform a 1D integration along a line: E(k_z). Change your");
                out::line(" method of Brillouin zone integration to 'gen-dos' or 'special-axis'.");
                stop();
            }
        } else {
            d.num_eigenvals = q.eigv;
            d.kp_energy_max = q.emax;
            d.SeparationModelC = q.sep_mod;
            d.num_K_x = q.num_ks[0];
            d.num_K_y = q.num_ks[1];
            d.num_K_z = q.num_ks[2];
            if (f != std::array<int, 3>{1, 1, 1}) wrong_flags();
            for (int a = 0; a < 3; ++a)
                d.boundary_kpc[u(a)] = word(q.bcon[u(a)]);
        }
        // In two dimensions method 3 is reported as "1D", in one dimension as "DO". For a number
        // outside 1 to 3 int_methodC stays as it was.
        if (dim <= 2) {
            // An integration method without a code is left to the caller, which rejects it.
            if (q.int_meth >= 1 && q.int_meth <= 3)
                d.int_methodC = dim == 2 && q.int_meth == 3 ? "1D" : bz1[u(q.int_meth)];
            // Any other method number clears both the name and the range, so no value of an
            // earlier model survives.
            if (q.k_range_meth >= 1 && q.k_range_meth <= 2) {
                d.k_range_det_method = krange[u(q.k_range_meth)];
                d.k_range = q.k_range;
            } else {
                d.k_range_det_method = "--";
                d.k_range = 0;
            }
        } else {
            d.int_methodC = "--";
            d.k_range_det_method = "--";
            d.k_range = 0;
        }
    }
}

// The same with separate arguments, copied into a record and back. The fields that can stay
// untouched are copied in first, so the caller's values survive when no k.p model matches.
void get_kp_data(int num_qc, std::string_view chargeC, std::string& kind_kp1C, int& num_kpar, int& num_K_x,
                 int& num_K_y, int& num_K_z, std::string& int_methodC, std::string& k_range_det_method,
                 double& k_range, bool& kpL, std::span<std::string> boundary_kpc, int& num_eigenvals,
                 double& kp_energy_max, std::string& SeparationModelC) {
    kp_model_data d;
    d.kind_kp1C = kind_kp1C;
    d.int_methodC = int_methodC;
    d.k_range_det_method = k_range_det_method;
    // boundary_kpc may be shorter than three; only the elements it has are copied, here and on the
    // way back.
    for (std::size_t i = 0; i < 3 && i < boundary_kpc.size(); ++i)
        d.boundary_kpc[i] = boundary_kpc[i];
    d.num_eigenvals = num_eigenvals;
    d.kp_energy_max = kp_energy_max;
    d.SeparationModelC = SeparationModelC;
    get_kp_data(num_qc, chargeC, d);
    kind_kp1C = d.kind_kp1C;
    num_kpar = d.num_kpar;
    num_K_x = d.num_K_x;
    num_K_y = d.num_K_y;
    num_K_z = d.num_K_z;
    int_methodC = d.int_methodC;
    // The caller's field keeps its length; the name is blank-padded into it.
    if (!k_range_det_method.empty() && d.k_range_det_method.size() < k_range_det_method.size())
        d.k_range_det_method.resize(k_range_det_method.size(), ' ');
    k_range_det_method = d.k_range_det_method;
    k_range = d.k_range;
    kpL = d.kpL;
    for (std::size_t i = 0; i < 3 && i < boundary_kpc.size(); ++i)
        boundary_kpc[i] = d.boundary_kpc[i];
    num_eigenvals = d.num_eigenvals;
    kp_energy_max = d.kp_energy_max;
    SeparationModelC = d.SeparationModelC;
}

// Discards every replacement made through band_access(); the registrar below hands this function
// to run_state.
void reset() {
    access = defaults();
}

const run_state::registrar registered{reset};

} // namespace sq3::sg_equations
