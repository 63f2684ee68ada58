/*
 * Finds the density that each quantum state contributes on its own, with its integral over the
 * cluster, and writes both to files. subbanddensity walks the clusters: single-band equations go
 * through sg_state_rows for all states at once, k.p states through subbanddensityforeigenvalue one
 * by one. Local densities arrive as charge densities and leave in units of n3d0, while integrals
 * leave as plain carriers per m^d. Single-band integrals are built from the wave functions, k.p
 * integrals from the local density. States, Fermi levels and potentials come from shared stores
 * that must be filled beforehand.
 */
#include "densities/subband_density.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "densities/densities.hpp"
#include "densities/density_dispatch.hpp"
#include "densities/poisson_cluster_routines.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/control_output.hpp"
#include "output/get_control_output.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace sq3::densities {

namespace {

// Used in two ways: it scales stored eigenvalues to the energies the density laws take, and it
// divides charge back into a number of carriers.
double abs_q() {
    return std::abs(mod_physical_constants::electron_charge);
}

[[noreturn]] void too_many() {
    out::print({"Error SubbandDensityForEigenvalue: 'n_ev' is larger than the maximum number of calculated "
                "eigenvalues."});
    stop();
}

// Carriers per m^d of the single-band states first_ev .. last_ev into
// integrated[ev - first_ev]: the state density at every cluster node weighted
// with the node's box, counted only on the quantum side of the separation
// energy. What belongs to a node alone (its place, material, degeneracy
// and, for a local mass, its mass) is found once for all states.
void sg_integrated_states(int charge, std::string_view chargec, int num_qc, int num_sg, int num_deg,
                          int first_ev, int last_ev, int num_k, std::span<double> integrated) {
    const auto& s = at1(at1(at1(quantum_solutions::sgchargev, charge).qcv, num_qc).sgv, num_sg);
    // Checked before any state is touched, because last_ev indexes the eigenvalues and wave
    // functions below.
    if (last_ev > s.num_ev) too_many();
    const auto& eq = at1(at1(quantum_models::def_quantum_modelsm, num_qc).sg_chargeV, charge).sg;
    const auto& degeneracy = at1(eq, num_sg).degeneracy;
    const auto& fermi = at1(at1(at1(fermi_level::fermi_sgchargev, charge).qcv, num_qc).sgv, num_sg).fermim;
    // The measure the states are normalised with.
    const std::vector<double> weight = state_measures::single_band(num_qc, charge, num_sg, num_deg);
    const int dim = module_common_masks::domain_dimension;
    const double q = abs_q();
    const double e_cut = q * s.energy_max;
    // Decides where the mass comes from: with it set each node has its own mass in the table,
    // otherwise one averaged mass per state serves all nodes. In 3D neither is looked up, as the
    // 3D law takes no mass.
    const bool local_mass = control_numeric::discontinouschargedens1bandl;
    namespace pd = physical_data;
    struct node_data {
        double g, m;
    };
    const int nodes = gitter::dim_qrv(num_qc);
    std::vector<node_data> table;
    // The node table is made when the first state on the quantum side needs it.
    const auto fill_table = [&] {
        // A negative node count must not reach the conversion to an unsigned size.
        table.resize(static_cast<std::size_t>(std::max(nodes, 0)));
        for (int i = 1; i <= nodes; ++i) {
            const structure_functions::int3 node =
                structure_functions::getphysicalgridpoint_from_iqr(num_qc, i);
            // The material is looked up by grid address, so the cluster node is first turned into
            // grid indices and then into an address.
            const int a = gitter::addressm(node[0], node[1], node[2]);
            const int mat = structure_functions::get_qc_material_from_adr(num_qc, a);
            node_data& t = at1(table, i);
            t.g = degeneracy(num_deg, mat);
            t.m = dim != 3 && local_mass ? quantum_models::getparallelmass(chargec, num_qc, num_sg, num_deg,
                                                                           node[0], node[1], node[2])
                                         : 0.0;
        }
    };
    for (int ev = first_ev; ev <= last_ev; ++ev) {
        // Results are placed relative to first_ev: for states 4 .. 6, state 4 goes to element 1
        // and state 6 to element 3. The span needs last_ev - first_ev + 1 elements.
        double& sum = at1(integrated, ev - first_ev + 1);
        // Set before the tests below, so a state that is skipped reports 0 and not an old value.
        sum = 0.0;
        const double e = q * s.eigenvaluesv(ev, num_deg, num_k);
        // Hole energies count downwards, so the comparison is reversed for them. With the cut at
        // 0.3 eV an electron state at 0.35 eV gives 0, one at 0.3 eV still counts.
        const bool quantum_side = charge == 2 ? e >= e_cut : e <= e_cut;
        if (!quantum_side || nodes <= 0) continue;
        if (table.empty()) fill_table();
        const double m_state =
            dim != 3 && !local_mass
                ? sg_densities::get_mass_par_averaged(num_qc, charge, num_sg, num_deg, ev, num_k)
                : 0.0;
        // Depends on the state alone, so it is found once here and not at every node; the 1D and
        // 2D laws do not take it.
        const auto factor =
            dim == 3 ? sg_densities::checkspecialfermifactor(ev, s.qm_occupancy_max, s.qm_occupancy_min)
                     : std::nullopt;
        sg_densities::subband1d_at_cut law_1d(chargec, pd::betav, e_cut, 0);
        for (int i = 1; i <= nodes; ++i) {
            double psi2 = 0.0;
            // Complex states may be stored with a single superlattice slot; then slot 1 is read
            // whatever num_k is. The real states are indexed with num_k directly.
            if (s.psi_complexm.allocated())
                psi2 = std::norm(s.psi_complexm(i, ev, num_deg, s.psi_complexm.extent(4) == 1 ? 1 : num_k));
            else
                psi2 = s.psi_realm(i, ev, num_deg, num_k) * s.psi_realm(i, ev, num_deg, num_k);
            const node_data& t = at1(table, i);
            const double m = local_mass ? t.m : m_state;
            // The Fermi level is stored for each degeneracy, state and node, so it cannot go into
            // the node table, which is shared by all states.
            const double e_f = fermi(num_deg, ev, i);
            double d = 0.0;
            if (dim == 1)
                d = law_1d(m, psi2, e, e_f, t.g);
            else if (dim == 2)
                d = sg_densities::dens_subband2d(chargec, m, psi2, e, pd::betav, pd::beta_ev_v, e_f, t.g, 0,
                                                 e_cut);
            else
                d = sg_densities::dens_subband3d(chargec, psi2, e, pd::betav, pd::beta_ev_v, e_f, t.g, 0,
                                                 factor);
            // The weights must be those of the normalisation; with other boxes the squared wave
            // function would not sum to one and the carrier number would be off.
            sum += d * at1(weight, i);
        }
    }
}

// What subbanddensityforeigenvalue gives for the single-band states 1 ..
// num_ev of one equation: rows(ev, adr) the density of state ev for the
// states 1 .. row_states (the rows of later states stay as they are) and
// integrated[ev - 1] the carriers of every state. The states are taken
// node by node, all requests of a node through one memo, so that a node's
// state sums are found once for all its states.
void sg_state_rows(std::string_view chargec, int num_qc, int num_sg, int num_deg, int num_ev, int num_k,
                   int row_states, matrix<double>& rows, std::vector<double>& integrated) {
    const int charge = chargec == "hl" ? 2 : 1;
    // Covers all num_ev states even when fewer rows are asked for, because the integrated table
    // lists every state.
    sg_integrated_states(charge, chargec, num_qc, num_sg, num_deg, 1, num_ev, num_k, integrated);
    const int n = gitter::lengvecv;
    const double scale = abs_q() * mod_input_scaling::n3d0;
    // Keeps the request within the states that exist: 10 rows asked of 6 states gives 6, a
    // negative request gives none.
    const int count = std::clamp(row_states, 0, std::max(num_ev, 0));
    // Declared outside the node loop and passed to every request of this call.
    density_dispatch::node_memo memo;
    std::vector<int> states(static_cast<std::size_t>(count));
    std::vector<double> values(states.size());
    for (int ev = 1; ev <= count; ++ev)
        at1(states, ev) = ev;
    for (int adr = 1; adr <= n; ++adr) {
        const double phi = potentials::phiv(adr);
        const bool cluster = gitter::poissonclusterpointsv(adr) != 0;
        // Asks for all wanted states of this node in one call; values comes back in the order of
        // states, so element ev belongs to state ev.
        density_of_states(memo, adr, phi, 0.0, chargec, num_sg, states, "BothSpin", "qm_pt", values);
        // Points of a Poisson cluster are set to zero here, as subbanddensityforeigenvalue does at
        // its end, so both ways give the same kind of row. The sign of the charge is dropped.
        for (int ev = 1; ev <= count; ++ev)
            rows(ev, adr) = cluster ? 0.0 : std::abs(at1(values, ev)) / scale;
    }
}

// Text longer than w is kept whole, so no column title loses its unit.
std::string padded(std::string s, std::size_t w) {
    if (s.size() < w) s.append(w - s.size(), ' ');
    return s;
}

} // namespace

// Here num_ev is the number of one state, not a count. For "sg" the integral is taken from the
// wave functions before the node loop; for "kp" it is gathered inside the loop from the same
// values that go into densv. densv needs an element for every grid address, and
// fullband_integrated may be null.
void subbanddensityforeigenvalue(std::string_view chargec, int num_qc, int num_sg, int num_deg, int num_ev,
                                 int num_k, std::string_view kindc, std::span<double> densv,
                                 double& integrated, double* fullband_integrated) {
    std::fill(densv.begin(), densv.end(), 0.0);
    integrated = 0.0;
    // Stays 0 for single-band states, as only the k.p branch adds to it.
    if (fullband_integrated) *fullband_integrated = 0.0;
    const int charge = chargec == "hl" ? 2 : 1;
    const bool kp = kindc == "kp";
    if (kp) {
        if (num_ev > at1(at1(quantum_solutions::kpchargev, charge).qcv, num_qc).num_max_ev) too_many();
        if (num_sg != 0) {
            out::print({"Error SubbandDensityForEigenvalue: 'n_sg' must be zero for k.p."});
            stop();
        }
    } else if (kindc == "sg") {
        // First and last state are the same, so exactly one result is written and the caller's
        // double can stand in as a span of length one.
        sg_integrated_states(charge, chargec, num_qc, num_sg, num_deg, num_ev, num_ev, num_k,
                             std::span<double>(&integrated, 1));
    } else {
        out::print({"Error SubbandDensityForEigenvalue: kindC ill-defined."});
        stop();
    }
    const int n = gitter::lengvecv;
    // The k.p states of a periodic cluster are normalised over their own
    // measure, whose boxes at the ends of a periodic axis hold the cell that
    // closes the period: the volume each unknown of a node of the cluster
    // holds is scaled to that measure of its node.
    const std::vector<double> scale_to_measure =
        kp ? state_measures::kp_node_scales(num_qc, charge) : std::vector<double>();
    for (int adr = 1; adr <= n; ++adr) {
        double v = density(adr, potentials::phiv(adr), 0.0, chargec, num_sg, num_ev, "BothSpin", "qm_pt");
        if (kp) {
            // In a full-band run the sign is kept, so a negative value lowers the integral and
            // enters densv as it is.
            if (!control_numeric::fullbanddensityl) v = std::abs(v);
            double volume = gitter::multiplepointsgridvolumev(adr);
            // An empty scale list means the grid volumes are used unchanged.
            if (!scale_to_measure.empty()) {
                const auto [q, node] = structure_functions::get_numqc_iqc_from_adr(adr);
                // Addresses of other clusters, or outside any, keep their grid volume; the scale
                // list is numbered by the nodes of num_qc alone and must not be indexed with
                // theirs.
                if (q == num_qc && node >= 1) volume *= at1(scale_to_measure, node);
            }
            // v is still a charge density here. Scaling it inside this loop would change the
            // integral, which is why densv is divided only afterwards.
            integrated += v * volume;
            if (fullband_integrated)
                *fullband_integrated += (v - fullbandbackgrounddensity_multiple(adr, num_ev)) * volume;
        } else {
            v = std::abs(v);
        }
        at1(densv, adr) = v;
    }
    if (kp) {
        // Turns summed charge into carriers. The single-band integral already is a carrier number,
        // so dividing it as well would be wrong.
        integrated /= abs_q();
        if (fullband_integrated) *fullband_integrated /= abs_q();
    }
    const double scale = abs_q() * mod_input_scaling::n3d0;
    for (double& v : densv)
        v /= scale;
    // Comes after the integration, so the k.p integral has already taken in whatever density gave
    // at these points; only densv is cleared there.
    poisson_cluster_routines::set_vec_poissonclstr_to_zero(densv);
}

void subbanddensity(std::string_view chargec, std::string_view directory, std::optional<int> step) {
    // Nothing is written, and the carrier name is not checked, when there is no quantum cluster or
    // the run is classical.
    if (gitter::num_qr_regions == 0 || poisson_control::classl) return;
    namespace co = control_output;
    std::string word;
    int sg_min = 0, sg_max = 0, kp_min = 0, kp_max = 0;
    if (chargec == "el") {
        word = "electrons";
        sg_min = co::sg_cb_min_ev_out, sg_max = co::sg_cb_max_ev_out;
        kp_min = co::kp_cb_min_ev_out, kp_max = co::kp_cb_max_ev_out;
    } else if (chargec == "hl") {
        word = "holes";
        sg_min = co::sg_vb_min_ev_out, sg_max = co::sg_vb_max_ev_out;
        kp_min = co::kp_vb_min_ev_out, kp_max = co::kp_vb_max_ev_out;
    } else {
        out::print({"Error SubbandDensity: chargeC ill-defined."});
        stop();
    }
    const int charge = chargec == "hl" ? 2 : 1;
    const int dim = module_common_masks::domain_dimension;
    const std::string dimc(grid_sources::dimensionc());
    // Converts carriers per m^d to the centimetre units of the header: in 1D 1e15 m^-2 is printed
    // as 1e11 /cm^2, in 2D 1e8 per m as 1e6 /cm. In 3D the integral is a pure number.
    const double table_scale = dim == 1 ? 1e-4 : dim == 2 ? 0.01 : 1.0;
    const std::string quantity = dim == 3 ? "IntegratedSublevelDensity" : "IntegratedSubbandDensity";
    const std::string unit = dim == 1 ? "/cm^2" : dim == 2 ? "/cm" : "";
    const std::string dir(fortran_text::trim(directory));
    // Keeps the files of different steps apart; without a step the names carry no index.
    const std::string ind = step ? "_ind" + zero_padded_integer::int_to_char999(*step) : "";
    const std::string c(chargec);
    const int n = gitter::lengvecv;
    int resolution = 0;
    get_control_output::getresolution(dimc, resolution);

    // One buffer serves every state. write_field reads it by reference, so it must hold the wanted
    // state before each call.
    std::vector<double> densv(static_cast<std::size_t>(n));
    // The integrated table of every state and, in 1D, the column file of
    // states lo .. hi; rows(ev, adr) holds the density of state ev.
    const auto write_output = [&](const std::string& stem, int lo, int hi, std::vector<double>& integrated,
                                  std::vector<double>* fullband, const matrix<double>& rows) {
        // An empty range stops the run before any file of this stem is opened.
        if (hi < lo) {
            out::print({"Error WriteOutput: min_ev > max_ev."});
            out::print({"min_ev = ", lo, ", max_ev = ", hi});
            stop();
        }
        const std::string file = stem + "_integrated.dat";
        directoryfileexist::fileexistwrite(file);
        result_stream f(directoryfileexist::native_path(file));
        std::string header = "num_ev   " + quantity + "[" + word + unit + "]";
        if (fullband) header += "  " + quantity + "_fullband[" + word + unit + "]";
        f << header << '\n';
        // Lists every state, not just lo .. hi; that range limits only the column file.
        for (std::size_t i = 0; i < integrated.size(); ++i) {
            const int ev = static_cast<int>(i) + 1;
            if (fullband)
                f << out::sformat("(I6,EN22.12,EN22.12)",
                                  {ev, integrated[i] * table_scale, (*fullband)[i] * table_scale})
                  << '\n';
            else
                f << out::sformat("(I6,EN22.12)", {ev, integrated[i] * table_scale}) << '\n';
        }
        f.close();
        // Tested after the close, so that besides a failed opening an error while the last
        // buffered text is written out is noticed too.
        if (!f) {
            out::print({"Error WriteOutput: Unable to write file: ", file});
            stop();
        }
        if (dim != 1) return;
        // The position column comes first, then one title per state in the order of the rows in
        // the view below. Titles are padded to one width so that they line up.
        std::vector<std::string> headercv{padded("position[nm]", 17)};
        for (int ev = lo; ev <= hi; ++ev)
            headercv.push_back(padded("ev" +
                                          (hi > 1000 ? zero_padded_integer::int_to_char9999(ev)
                                                     : zero_padded_integer::int_to_char999(ev)) +
                                          "[1e18/cm3]",
                                      17));
        // Passes a window of rows without copying: it starts at state lo, and the step rows.rows()
        // from one grid point to the next jumps over the states left out. For lo 2 and hi 4 the
        // view has 3 rows.
        write_data1d::write_vectors(
            stem + ".dat", matrix_view<const double>(&rows(lo, 1), hi - lo + 1, n, 1, rows.rows()), headercv);
    };
    // Does nothing in other dimensions, so the 1D run can call it for each state at no cost.
    const auto write_field = [&](const std::string& name) {
        if (dimc != "2D" && dimc != "3D") return;
        out_avs::write_vector_avs(densv, resolution != 0,
                                  dimc == "2D" ? "subband_density" : "sublevel_density", name, dir);
    };

    for (int qc = 1; qc <= gitter::num_qr_regions; ++qc) {
        const std::string qcs = "_qc" + zero_padded_integer::int_to_char999(qc);
        const auto& model = at1(quantum_models::def_quantum_modelsm, qc);
        const int num_sg = at1(model.sg_chargeV, charge).num_sg;
        for (int sg = 1; sg <= num_sg; ++sg) {
            const auto& s = at1(at1(at1(quantum_solutions::sgchargev, charge).qcv, qc).sgv, sg);
            const int num_ev = s.num_ev;
            sg_min = std::min(sg_min, num_ev), sg_max = std::min(sg_max, num_ev);
            // A 1D run writes the rows sg_min .. sg_max alone (when they make
            // a range); 2D and 3D runs write every state's field.
            const int row_states = dim == 1 && sg_min >= 1 && sg_max >= sg_min ? sg_max : num_ev;
            // Made once per equation and filled anew for each degeneracy. At least one row is
            // kept, so that the matrix is not empty when there are no states.
            matrix<double> rows(std::max(num_ev, 1), n);
            std::vector<double> integrated(static_cast<std::size_t>(num_ev));
            // Neither file name carries the superlattice vector: the files of
            // the last vector would replace those of the earlier ones, so
            // only that vector is evaluated.
            const int num_k = std::max(1, s.eigenvaluesv.extent(3));
            for (int deg = 1; deg <= s.num_deg; ++deg) {
                const std::string base = "subband" + dimc + "_" + c + ind + qcs + "_sg" +
                                         zero_padded_integer::int_to_char999(sg) + "_deg" +
                                         zero_padded_integer::int_to_char999(deg);
                // In 1D the rows after row_states are not refreshed, and nothing shows them:
                // write_field returns at once there and the columns end at sg_max.
                sg_state_rows(chargec, qc, sg, deg, num_ev, num_k, row_states, rows, integrated);
                for (int ev = 1; ev <= num_ev; ++ev) {
                    // The values of one state lie spread through the matrix, so they are gathered
                    // into the contiguous buffer that write_field passes on.
                    for (int a = 1; a <= n; ++a)
                        at1(densv, a) = rows(ev, a);
                    write_field(base + "_ev" + zero_padded_integer::int_to_char999(ev));
                }
                write_output(dir + base, sg_min, sg_max, integrated, nullptr, rows);
            }
        }
        int kp_flag = 0;
        std::string kp_size, kp_carrier;
        mod_setup_kp_parameters::get_which_kp(qc, kp_flag, kp_size, kp_carrier);
        // A cluster marked "bo" is written in the "el" call and again in the "hl" call; one marked
        // with a single carrier appears only in the matching call.
        if (kp_flag != 1 || (kp_carrier != chargec && kp_carrier != "bo")) continue;
        const int num_ev = at1(at1(quantum_solutions::kpchargev, charge).qcv, qc).num_max_ev;
        kp_min = std::min(kp_min, num_ev), kp_max = std::min(kp_max, num_ev);
        matrix<double> rows(std::max(num_ev, 1), n);
        std::vector<double> integrated(static_cast<std::size_t>(num_ev)), fullband(integrated.size());
        const std::string base = "subband" + dimc + "_" + c + kp_size + "kp" + ind + qcs;
        for (int ev = 1; ev <= num_ev; ++ev) {
            // The 0 for the equation is required, as any other value stops a k.p request. The
            // full-band integral is gathered for every state, whether or not it is printed.
            subbanddensityforeigenvalue(chargec, qc, 0, 0, ev, 1, "kp", densv, at1(integrated, ev),
                                        &at1(fullband, ev));
            // Copied before the next state overwrites densv, because the column file is written
            // only once all states are known.
            for (int a = 1; a <= n; ++a)
                rows(ev, a) = at1(densv, a);
            write_field(base + "_ev" + zero_padded_integer::int_to_char999(ev));
        }
        // A null pointer drops the full-band column and its title from the integrated table.
        write_output(dir + base, kp_min, kp_max, integrated,
                     control_numeric::fullbanddensityl ? &fullband : nullptr, rows);
    }
}

} // namespace sq3::densities
