// The k.p parameter sets of the material points of every k.p quantum cluster.
#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "electronic_structure/setup_and_storage_of_data/kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/write_kp_parameters.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "interface_to_input_parser/input_deformation_pot.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "output/out_in.hpp"
#include "strain/strain_tensor_access.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_setup_kp_parameters {

namespace kpp = input_kp_parameters;

namespace {

[[noreturn]] void allocation_failed() {
    stop("Error setup_kp_parameters: Allocation failed.");
}

// The hydrostatic shift of the conduction-band edge at point i.
double strained_e_c(double e_c, int i, bool wurtzite) {
    const auto a_c = get_deformation_pot_vb(i).a_c;
    const auto eps = strain_access::getstraintensor_cxyz(i);
    // Wurtzite weights the strain along the third axis with a_c[2] and the two in-plane strains
    // with a_c[0]; zincblende applies a_c[0] to the whole trace. With a_c[0] = -5 eV and a trace
    // of 0.01 the zincblende edge moves by -0.05 eV.
    if (wurtzite) return e_c + a_c[2] * eps[2][2] + a_c[0] * (eps[0][0] + eps[1][1]);
    return e_c + a_c[0] * (eps[0][0] + eps[1][1] + eps[2][2]);
}

// The kind of the sets of cluster num_qc, or "" for a cluster without k.p;
// kp_size gets the k.p size of the cluster.
std::string cluster_kind(int num_qc, std::string& kp_size) {
    int flag = 0;
    std::string carrier;
    get_which_kp(num_qc, flag, kp_size, carrier);
    std::string electrons = "-----", holes = "-----";
    // A 4x4 cluster stores 6-band sets as well: its kind starts with "6x6_" while kp_size still
    // says "4x4". These sizes arise from hole bands alone, so any other carrier is a
    // contradiction.
    if (kp_size == "4x4" || kp_size == "6x6") {
        if (carrier != "hl") stop("Error setup_kp_parameters: k.p inconsistency.");
        holes = "kp_6b";
    } else if (kp_size == "8x8") {
        if (carrier == "bo")
            electrons = holes = "kp_8b";
        else if (carrier == "el")
            electrons = "kp_8b";
        else if (carrier == "hl")
            holes = "kp_8b";
        else
            stop("Error setup_kp_parameters: k.p inconsistency.");
    }
    if (electrons == "kp_8b" && holes == "kp_6b")
        stop("Error setup_kp_parameters: Inconsistency with k.p models.");
    const std::string lattice = kpp::get_kp_lattice_type(num_qc);
    const bool eight = electrons == "kp_8b" || holes == "kp_8b";
    // Returning before the lattice test lets a cluster without k.p pass whatever its lattice type
    // is.
    if (!eight && holes != "kp_6b") return "";
    if (lattice != "zb" && lattice != "wz")
        stop("Error setup_kp_parameters: latticeC in quantum cluster wrong.");
    return (eight ? "8x8_" : "6x6_") + lattice;
}

// The electron parameter S of the 8-band sets (S1 and S2 in wurtzite): a
// negative S bends the conduction band of the bulk Hamiltonian down at large
// k, through the gap, so the envelope equations admit spurious solutions at
// energies in the gap. The most negative S of each material of a cluster is
// kept and named once.
class spurious_check {
  public:
    void add(std::string_view kind, int i, const kp_work_vector& w) {
        if (kind != "8x8_zb" && kind != "8x8_wz") return;
        const bool zb = kind == "8x8_zb";
        // Indices count from 0 here: w[8] is S in the zincblende layout, w[14] and w[15] are S1
        // and S2 in wurtzite. The smaller of the two decides, since one negative value is enough.
        const double s = zb ? w[8] : std::min(w[14], w[15]);
        if (s >= 0) return;
        const int material = material_point::material_of_point("setup_kp_parameters", i);
        // One entry per material keeps a cluster with many points from repeating the warning.
        // Values -0.5, -0.2, -0.9 from points of one material leave the entry of -0.9, with its
        // point and its whole set.
        auto it = std::find_if(worst_.begin(), worst_.end(),
                               [&](const entry& e) { return e.material == material; });
        if (it == worst_.end()) {
            worst_.push_back({material, i, s, zb, w});
        } else if (s < it->s) {
            *it = {material, i, s, zb, w};
        }
    }
    void report(int num_qc) const {
        for (const entry& e : worst_) {
            const std::string name = material_point::locate("setup_kp_parameters", e.point).name;
            out::print({"Warning setup_kp_parameters: The 8-band k.p parameters of material " + name +
                        " (quantum cluster " + std::to_string(num_qc) + ") admit spurious solutions:"});
            if (e.zb) {
                // S = 1/m_c - E_P (E_g + 2 Delta/3) / (E_g (E_g + Delta)) >= 0 bounds E_P.
                const double e_p = kpp::get_e_p(e.w[6]), delta = e.w[4];
                // Uses the strained conduction edge w[9], so the gap and the bound on E_P printed
                // below belong to the strained point that was kept.
                const double e_g = kpp::get_band_gap_zb(e.w[9], e.w[5], delta);
                const double f = (e_g + 2.0 * delta / 3.0) / (e_g * (e_g + delta));
                // S falls by f for each eV of E_P, so e_p + s / f is the E_P at which S reaches 0
                // with the gap and delta held fixed. With E_g = 1 and delta = 0.5, f is 0.889; S =
                // -2 and E_P = 25 then give a limit of 22.75 eV.
                out::print({"  S = " + out::sformat("(F10.4)", {e.s}) +
                            " < 0 (E_P = " + out::sformat("(F8.3)", {e_p}) +
                            " eV; S >= 0 needs E_P <= " + out::sformat("(F8.3)", {e_p + e.s / f}) + " eV)."});
            } else {
                out::print({"  S1 = " + out::sformat("(F10.4)", {e.w[14]}) +
                            ", S2 = " + out::sformat("(F10.4)", {e.w[15]}) + " (both must be >= 0)."});
            }
            out::print({"  Rescale S with '8x8kp-params-rescale-S-to' in $numeric-control, or lower E_P."});
        }
    }

  private:
    struct entry {
        int material = 0, point = 0;
        double s = 0;
        bool zb = true;
        kp_work_vector w{};
    };
    std::vector<entry> worst_;
};

} // namespace

// Needs the cluster point lists, the quantum models and the strain to be ready, since every set is
// computed from them here. For each k.p cluster it fixes the kind, sizes the flat array, fills it
// point by point and then prints the warnings.
void setup_kp_parameters(std::optional<int> step) {
    const int nqc = gitter::num_qr_regions;
    if (nqc <= 0) return;
    const bool reporting = grid_sources::dimensionc() == "1D" || system_specific_module::debuglevel > 99;
    try {
        kp_parameters::kp_parametersv.allocate({nqc});
    } catch (const std::bad_alloc&) {
        allocation_failed();
    }
    const std::string material_dir(fortran_text::trim(mod_materialparameters::materialdirectory_out_c));
    const std::string directory =
        step ? directoryfileexist::getdirectoryname_int_to_char999(material_dir, "ind", *step) : material_dir;

    for (int q = 1; q <= nqc; ++q) {
        std::string kp_size;
        const std::string kind = cluster_kind(q, kp_size);
        // Skipped clusters keep their place in the store, so entry q always belongs to cluster q.
        if (kind.empty()) continue;
        std::optional<write_kp_parameters::kp_report> report;
        // Constructed only when reporting, so otherwise a null pointer goes to
        // get_kp_paramsformatpoint and no report lines are written.
        if (reporting) report.emplace(directory, kind, kp_size, q);

        auto& c = kp_parameters::kp_parametersv(q);
        const auto& points = gitter::map_qr_halvardv(q);
        c.kind_kpc = kind;
        // c.set below computes its offset from length and checks n against number_of_sets, so both
        // must be set, and values sized, before the point loop.
        c.length = kp_parameters::kind_length(kind);
        c.number_of_sets = points.number_of_points;
        try {
            // The factors are widened before multiplying, so the product is not formed in int. An
            // "8x8_zb" cluster with 50 points gets 500 values.
            c.values.assign(static_cast<std::size_t>(c.number_of_sets) * static_cast<std::size_t>(c.length),
                            0.0);
        } catch (const std::bad_alloc&) {
            allocation_failed();
        }
        // Created anew for each cluster, so a material present in two clusters is judged and named
        // in both.
        spurious_check spurious;
        for (int n = 1; n <= c.number_of_sets; ++n) {
            // n is the position in the cluster's list and i the material grid point found there.
            // Parameters are computed by i but stored by n, and check_kp depends on that order.
            const int i = points.halvard_grid_points(n);
            const kp_work_vector work = get_kp_paramsformatpoint(kind, i, report ? &*report : nullptr);
            const auto set = c.set(n);
            // Copies only as many values as the kind has, for example 10 of the 21 for "8x8_zb";
            // the zero padding stays out of the store.
            std::copy_n(work.begin(), set.size(), set.begin());
            spurious.add(kind, i, work);
        }
        if (report) report->close();
        spurious.report(q);
    }
}

// Answers from the stored sets and ends at the first negative S. Before the store is built, for a
// cluster number outside it, and for 6-band or non-k.p clusters the answer is false.
bool admits_spurious_solutions(int num_qc) {
    const auto& store = kp_parameters::kp_parametersv;
    if (!store.allocated() || num_qc < 1 || num_qc > store.extent(1)) return false;
    const auto& c = store(num_qc);
    const bool zb = c.kind_kpc == "8x8_zb";
    if (!zb && c.kind_kpc != "8x8_wz") return false;
    for (int n = 1; n <= c.number_of_sets; ++n) {
        const auto set = c.set(n);
        // at1 counts from 1, so positions 9, 15 and 16 are the values that spurious_check reads as
        // w[8], w[14] and w[15].
        if (zb ? at1(set, 9) < 0 : std::min(at1(set, 15), at1(set, 16)) < 0) return true;
    }
    return false;
}

// The order of each list below is the storage layout that readers index by position, so a value
// moved here must move in every reader, such as spurious_check and admits_spurious_solutions.
// Entries beyond the list become zero.
kp_work_vector get_kp_paramsformatpoint(std::string_view kind, int i,
                                        write_kp_parameters::kp_report* report) {
    kp_work_vector w{};
    if (kind == "6x6_zb") {
        auto p = kpp::get_6x6_kp_zb_parameters(i);
        double n = 0;
        // Runs before the set is filled, so w receives p.nplus and p.nminus as they stand after
        // the call; n itself is not used further. The other kinds follow the same order, wurtzite
        // with one call for each of its two pairs.
        kpp::symmetrizedvvhamiltonian(p.nplus, p.nminus, n);
        w = {p.l, p.m, p.nplus, p.nminus, p.delta_so, p.e_v, p.p};
    } else if (kind == "8x8_zb") {
        auto p = kpp::get_8x8_kp_zb_parameters(i);
        double n = 0;
        kpp::symmetrizedvvhamiltonian(p.nplus, p.nminus, n);
        // Of these values only the conduction edge gets a strain shift in this function; e_v is
        // stored as delivered.
        w = {p.l, p.m, p.nplus, p.nminus, p.delta_so, p.e_v, p.p, p.b, p.s, strained_e_c(p.e_c, i, false)};
    } else if (kind == "6x6_wz") {
        auto p = kpp::get_6x6_kp_wz_parameters(i);
        double n1 = 0, n2 = 0;
        kpp::symmetrizedvvhamiltonian(p.n1plus, p.n1minus, n1);
        kpp::symmetrizedvvhamiltonian(p.n2plus, p.n2minus, n2);
        w = {p.l1,      p.l2,  p.m1,     p.m2,     p.m3,     p.n1plus, p.n2plus, p.n1minus,
             p.n2minus, p.e_v, p.delta1, p.delta2, p.delta3, p.p1,     p.p2};
    } else if (kind == "8x8_wz") {
        auto p = kpp::get_8x8_kp_wz_parameters(i);
        double n1 = 0, n2 = 0;
        kpp::symmetrizedvvhamiltonian(p.n1plus, p.n1minus, n1);
        kpp::symmetrizedvvhamiltonian(p.n2plus, p.n2minus, n2);
        w = {p.l1,
             p.l2,
             p.m1,
             p.m2,
             p.m3,
             p.n1plus,
             p.n2plus,
             p.n1minus,
             p.n2minus,
             p.b1,
             p.b2,
             p.b3,
             p.p1,
             p.p2,
             p.s1,
             p.s2,
             strained_e_c(p.e_c, i, true),
             p.e_v,
             p.delta1,
             p.delta2,
             p.delta3};
    } else {
        out::print({"Error setup_kp_parameters: kind_kpC ill-defined."});
        out::print({"kind_kpC = ", kind});
        stop();
    }
    // The span ends at the length of the kind, so the report does not see the padding. Here
    // kind_length cannot be 0, because an unknown kind has stopped the run above.
    if (report) report->write_point(i, std::span<const double>(w.data(), kp_parameters::kind_length(kind)));
    return w;
}

// Goes from the grid point to its cluster, then to the cluster's k.p flag, the point's position in
// the cluster list and the kind in the store. Each early return leaves the later fields at their
// defaults, so index and kind mean something only when kp_flag is 1.
kp_lookup check_kp(int i) {
    const int n = grid_sources::n_material_points();
    if (i < 1 || i > n) {
        out::print({"Error check_kp: material grid point 'i_material' out of range."});
        out::print({"'i_material' must be larger than 1, and must not be larger than 'n_material_points'."});
        out::print({" i_material        = ", i});
        out::print({" n_material_points = ", n});
        out::print({" If 'i_material = 0' or 'i_material - 1 = n_material_points',"});
        out::print({" you could decrease the size of your quantum cluster by one grid point."});
        stop();
    }
    kp_lookup r;
    if (!grid_sources::quantum_clusters_known()) {
        // No quantum cluster: the point is in none, so the cluster is 0.
        out::print({"error check_kp: no quantum cluster defined"});
        return r;
    }
    r.num_qc = grid_sources::quantum_cluster_of(i);
    if (r.num_qc < 1) return r;
    r.kp_flag = check_if_any_kp(r.num_qc);
    // A point in a cluster without k.p returns its cluster number, but index 0 and kind "------".
    if (r.kp_flag == 0) return r;

    const auto inconsistent = [] { stop("Error check_kp: Inconsistency."); };
    // An unallocated map gives index 0, which the checks below turn into a stop.
    r.index = gitter::number_halv_whole_to_qrv.allocated() ? gitter::number_halv_whole_to_qrv(i) : 0;
    if (grid_sources::dim() == 1) {
        // The list holds the cluster's points in ascending order, so the point
        // must stand at its position and not beside it as well.
        const auto& list = gitter::map_qr_halvardv(r.num_qc);
        const int m = list.number_of_points;
        // Positions outside the list read as 0, which no valid i equals, so the neighbour tests
        // also work at both ends. For the list 5, 6, 7 and i = 5 at index 1 the neighbours read 0
        // and 6, and the point passes.
        const auto entry = [&](int s) { return s >= 1 && s <= m ? list.halvard_grid_points(s) : 0; };
        if (m < 1 || entry(r.index) != i || entry(r.index - 1) == i || entry(r.index + 1) == i)
            inconsistent();
    }
    const auto& store = kp_parameters::kp_parametersv;
    // The order matters: the store is known to be allocated and to hold this cluster before its
    // entry is read. A look-up made before setup_kp_parameters has run therefore stops here.
    if (!store.allocated() || r.num_qc > store.extent(1) || r.index < 1 ||
        r.index > store(r.num_qc).number_of_sets)
        inconsistent();
    r.kind = store(r.num_qc).kind_kpc;
    return r;
}

} // namespace sq3::mod_setup_kp_parameters
