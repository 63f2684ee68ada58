#include "MonteCarlo/montecarlo.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "MonteCarlo/form_factors.hpp"
#include "MonteCarlo/mod_random.hpp"
#include "MonteCarlo/montecarlotables.hpp"
#include "MonteCarlo/store_velocity.hpp"
#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "densities/subband_density.hpp"
#include "electronic_structure/brillouin_zone_integration/mod_gendos_driver.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace sq3::mod_montecarlovariables {
int nzpointmax = 0;
int nmax = 0;
std::string filenamemobilityc = "mobility_TemperatureSweep.dat";
} // namespace sq3::mod_montecarlovariables

namespace sq3::mod_montecarlo {

namespace {

namespace cm = control_montecarlo;
namespace mv = mod_montecarlovariables;

void reset() {
    mv::nzpointmax = 0;
    mv::nmax = 0;
    mv::filenamemobilityc = "mobility_TemperatureSweep.dat";
}
const run_state::registrar registered{reset};

// The seed of every Monte Carlo run, so that runs repeat.
constexpr int seed = 161803398;

[[noreturn]] void fail(std::string_view message) {
    out::print({message});
    stop();
}

// After a stop on the states the transport takes: the carrier and the
// dispersion of $Monte-Carlo, and the quantum models of cluster 1 whose
// states they ask for.
[[noreturn]] void fail_on_states(std::string_view message) {
    out::print({message});
    out::line(
        " The Monte Carlo transport takes the states of its carrier and dispersion in quantum cluster 1; "
        "the two items and the cluster's quantum models stand at:");
    for (const char* specifier : {"charge-carrier-type", "energy-dispersion"}) {
        std::string value;
        int line = -1;
        block_entries::count_given("$Monte-Carlo", block_entries::source::input_file, specifier, value, line);
        if (line > 0) {
            out::line(" " + std::string(specifier) + " = " + value);
            block_entries::place_lines(line, "$Monte-Carlo", specifier, block_entries::labels::compact);
        } else {
            out::line(" " + std::string(specifier) +
                      " is not given in $Monte-Carlo: the run takes its own value.");
        }
    }
    getboundarycondschroed::for_each_model_boundary(
        1, "model-name", [](const char* keyword, int line, const std::string& value) {
            out::line(" model-name = " + value);
            block_entries::place_lines(line, keyword, "model-name", block_entries::labels::compact);
        });
    stop();
}

// Runs an allocation step; an allocation failure stops with the message.
template <class F> void allocate_or_stop(std::string_view message, F&& f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        fail(message);
    }
}

// The tables that the points of quantum cluster 1 size: the Hamiltonian of
// the six-band subbands, (6 points)^2 complex values, with its eigenvalues,
// the spinors of every subband and the profiles; beside them the tables of
// fixed size that the run makes next: the energies and velocities on the
// k grid, the densities of states and the scattering tables. A grid whose
// tables the run cannot hold stops before they are made, naming the nodes
// of the grid that give the points.
double quantum_grid_bytes(double points) {
    const double n = 6.0 * points;
    const double by_points = 16.0 * n * n + 8.0 * n + 16.0 * max_subbands * n * 6.0 +
                             8.0 * (points + 2.0) * (8.0 + mod_montecarlo::num_bands);
    const double k_grid = 8.0 * 3.0 * max_subbands * max_k_nodes * static_cast<double>(max_k_nodes);
    const double dos = 8.0 * (max_subbands + 2.0) * control_output::dos_points;
    const double scattering = 8.0 * 4.0 * num_bands * num_energy_rows * static_cast<double>(num_mechanisms);
    return by_points + k_grid + dos + scattering;
}

void check_quantum_grid(int points) {
    namespace mm = memorymanagement;
    const double bytes = quantum_grid_bytes(points);
    if (mm::can_hold(bytes)) return;
    const long long low =
        mm::largest_held(points, [](long long n) { return quantum_grid_bytes(static_cast<double>(n)); });
    out::print({"Error MonteCarlo: the quantum grid is too large for the Monte Carlo tables."});
    mm::too_large_lines(
        "the number of grid points of quantum cluster 1", points,
        "the Hamiltonian of the six-band subbands, 16 bytes x (6 x points)^2, and the spinors "
        "of every subband",
        bytes, low);
    // The points come from the nodes of the grid specification.
    block_entries::place_grid_nodes("x-nodes");
    stop();
}

// The line of the k range of quantum cluster 1 in the carrier's quantum
// models; -1 when no entry of the cluster gives one.
int k_range_line(std::string_view keyword) {
    block_entries::entries e(keyword);
    int line = -1;
    while (e.next()) {
        const std::vector<int>* clusters = nullptr;
        double range = 0.0;
        if (!e.get("cluster-numbers", clusters) || !clusters) continue;
        if (std::find(clusters->begin(), clusters->end(), 1) == clusters->end()) continue;
        if (e.get("k-range", range)) line = e.line();
    }
    return line;
}

// The tables take the energy of the k.p states at k-parallel node j as the
// subband energy at j deltak, with deltak = pi / (a numky) fixed by the
// lattice constant a of the tables; the k.p nodes lie at j k_range / (numky
// - 1). Only the k range (numky - 1) deltak puts both at the same wave
// vectors: another one gives tables of other wave vectors, and a range of 0,
// below 0 or beyond the zone edge 2 pi / a a mobility without meaning (a
// negative one at 1e-3, 8e11 cm^2/Vs at 1e3). Within 1 %, the spread of the
// Monte Carlo estimate, the range is taken.
void check_k_range(double range, int carrier, int numky) {
    if (numky < 2) return; // one k.p point: the zone centre alone, range 0
    const double step = std::numbers::pi / lattice_constant / numky;
    const double needed = (numky - 1) * step, zone_edge = 2.0 * std::numbers::pi / lattice_constant;
    if (std::isfinite(range) && std::abs(range - needed) <= 0.01 * needed) return;
    const std::string_view keyword = carrier == 1 ? "$quantum-model-electrons" : "$quantum-model-holes";
    out::print({"Error MonteCarlo: the k range of the k.p states does not fit the Monte Carlo tables."});
    out::write("(A,ES12.4,A)", {" k-range = ", range, " [1/Angstrom]"});
    out::write("(A,F9.6,A,F5.2,A,I0,A)",
               {" The tables take the k.p points at steps of pi / (a numky) = ", step,
                " [1/Angstrom] (a = ", lattice_constant, " Angstrom, numky = ", numky, "),"});
    out::write("(A,F9.6,A,F9.6,A)", {" so the k range must be ", needed,
                                     " [1/Angstrom] within 1 %, positive and below the zone edge 2 pi / a = ",
                                     zone_edge, " [1/Angstrom]."});
    const int line = k_range_line(keyword);
    if (line > 0)
        block_entries::place_lines(line, keyword, "k-range", block_entries::labels::compact);
    else
        out::print(
            {"The range was determined by the run: give 'k-range-determination-method = k-max-input' and "
             "'k-range' in " +
             std::string(keyword) + "."});
    stop();
}

// The densities of states of the tables come from the k.p energies of
// neighbouring k-parallel points: a single point has no neighbour, and its
// density of states of 0 divides the scattering rates.
void check_k_points(int carrier, int numkx, int numky) {
    if (numkx > 1 && numky > 1) return;
    const std::string_view keyword = carrier == 1 ? "$quantum-model-electrons" : "$quantum-model-holes";
    int given = 0, line = 0;
    for (const type_qm_model& m : mod_qm_models::qm_models)
        if (m.carrier == carrier && m.cluster_number == 1 && m.model_type != 1) {
            given = m.num_kpar;
            line = m.num_kpar_line;
        }
    out::print(
        {"Error MonteCarlo: the k.p dispersion of the Monte Carlo tables needs at least two k.p points"});
    out::print({"along each k-parallel direction, for the density of states comes from the energies of"});
    out::print({"neighbouring points; the k.p states of quantum cluster 1 have " + std::to_string(numkx) +
                " x " + std::to_string(numky) + "."});
    out::print({"num-kp-parallel = " + std::to_string(given) + "; it must be at least 2."});
    if (line > 0)
        block_entries::place_lines(line, keyword, "num-kp-parallel", block_entries::labels::compact);
    stop();
}

const quantum_solutions::kp_solution& kp_states(int carrier) {
    const auto& clusters = at1(quantum_solutions::kpchargev, carrier).qcv;
    if (clusters.empty())
        fail_on_states("Error MonteCarlo: no k.p states of the carrier in quantum cluster 1.");
    return at1(clusters, 1);
}

const quantum_solutions::sg_diff_energy& sg_states(int carrier) {
    const auto& clusters = at1(quantum_solutions::sgchargev, carrier).qcv;
    if (clusters.empty() || at1(clusters, 1).sgv.empty())
        fail_on_states("Error MonteCarlo: no single-band states of the carrier in quantum cluster 1.");
    return at1(clusters, 1);
}

// The spinors and energies of the k.p subbands at the first k-parallel
// point, six components per grid point.
void copy_spinors(montecarlo_call& c) {
    const auto& kp = kp_states(c.carrier);
    const int components = std::min(6, kp.spinorm.extent(1));
    const int points = std::min(mv::nzpointmax, kp.spinorm.extent(2));
    for (int n = 1; n <= c.number_of_ev; ++n) {
        for (int iz = 1; iz <= points; ++iz)
            for (int s = 1; s <= components; ++s)
                c.eig_vectm(6 * (iz - 1) + s, n) = kp.spinorm(s, iz, n, 1, 1, 1);
        c.eig_valsv(n) = kp.eigenvaluesv(n, 1, 1, 1);
    }
}

void material_at_position(montecarlo_call& c) {
    c.material_point = structure_functions::getmaterialgridpointfromcoord(cm::mcgridpositionv, false);
    const material_point::point_material p = material_point::locate("MonteCarlo", c.material_point);
    c.material = p.material;
    c.material_name = p.name;
    c.alloy_x = p.x.empty() ? 0.0 : p.x.front();
    out::print({"material-name    = " + std::string(field_text::trim(c.material_name))});
    out::print({"alloy_x          = ", c.alloy_x});
    c.lattice = input_kp_parameters::get_kp_lattice_type(1);
}

// The k.p subband tables: dispersion, form factors, velocities and, on a
// grid of more than one node each way, the densities of states.
void kp_tables(montecarlo_call& c) {
    mod_gendos_driver::getenergydispersion(c.chargec, 1, c.number_of_ev, c.numkx - 1, c.numky - 1, c.kind_kpc,
                                           false, c.energy_km);
    const auto& dz = c.deltazv;
    mod_form_factors::form_factors(c.eig_vectm, std::span<const double>(dz).subspan(1), mv::nzpointmax,
                                   c.number_of_ev, c.deltaz_sumv, cm::mcdirectoryc, c.form_factorm,
                                   c.psi_h_spinorm);
}

void kp_velocity_and_dos(montecarlo_call& c) {
    c.velocity_km.allocate({2, max_subbands, max_k_nodes, max_k_nodes});
    mod_store_velocity::store_velocity(c.numkx, c.numky, c.deltak, c.number_of_ev, cm::mcdirectoryc,
                                       c.energy_km, c.velocity_km);
    if (c.numkx > 1 && c.numky > 1) {
        mod_gendos_driver::gendos_driver(max_k_nodes, c.numkx, c.numky, c.number_of_ev, c.lattice, c.deltak,
                                         c.energy_km, c.velocity_km, control_output::dos_energyminimum,
                                         control_output::dos_energymaximum, control_output::dos_points,
                                         c.sgdos_m, c.dos_m);
        mod_write_dos::write_dos(c.chargec, control_output::dos_points, c.sgdos_m, c.dos_m, c.number_of_ev,
                                 c.k_par_max, cm::mcdirectoryc);
    }
}

// The equation of the electrons that holds the ground state; the carrier
// ensemble serves a single degeneracy entry only.
int electron_equation(montecarlo_call& c) {
    const auto& eqs = at1(at1(quantum_models::def_quantum_modelsm, 1).sg_chargeV, 1);
    if (eqs.num_sg == 2 && c.num_deg != 1)
        fail("Error MonteCarlo: This special case is not implemented so far: num_deg /= 1");
    return electron_ground_state_equation();
}

} // namespace

int electron_ground_state_equation() {
    const auto& eqs = at1(at1(quantum_models::def_quantum_modelsm, 1).sg_chargeV, 1);
    if (eqs.num_sg == 1) return 1;
    if (eqs.num_sg != 2) fail("Error MonteCarlo: This special case is not implemented so far.");
    const auto& states = sg_states(1);
    const double e1 = at1(states.sgv, 1).eigenvaluesv(1, 1, 1);
    const double e2 = at1(states.sgv, 2).eigenvaluesv(1, 1, 1);
    if (e1 > e2) {
        out::print({"X band no. 2 contains the ground state (num_sg = 2)."});
        return 2;
    }
    out::print({"X band no. 1 contains the ground state (num_sg = 1)."});
    return 1;
}

double& point(std::vector<double>& v, int k) {
    return at1(v, k + 1);
}

montecarlo_call select_dispersion() {
    montecarlo_call c;
    int kp_flag = 0;
    std::string kp_size, kp_carrier;
    mod_setup_kp_parameters::get_which_kp(1, kp_flag, kp_size, kp_carrier);
    const bool kpl = kp_flag == 1;
    if (kpl && kp_carrier != cm::mcchargec && kp_carrier != "bo")
        fail_on_states("kp_chargeC must correspond to MCChargeC.");

    if (cm::mcchargec == "el") {
        c.carrier = 1;
        c.kind_kpc = "8x8";
        out::print({"Monte Carlo transport calculation is applied to electrons."});
    } else if (cm::mcchargec == "hl") {
        c.carrier = 2;
        c.kind_kpc = "6x6";
        out::print({"Monte Carlo transport calculation is applied to holes."});
    } else {
        fail("Error MonteCarlo: MCchargeC ill-defined.");
    }
    c.chargec = cm::mcchargec;

    c.kp_dispersion = cm::mcenergydispersionc == "kp_Dispersion";
    if (!c.kp_dispersion) {
        c.numkx = c.numky = 1;
        c.num_sg = c.num_deg = 1;
        c.number_of_ev = at1(sg_states(c.carrier).sgv, 1).num_ev;
    } else {
        if (!kpl) fail_on_states("Error MonteCarlo: For k.p dispersion, kpL must be set to true.");
        const auto& kp = kp_states(c.carrier);
        c.numkx = kp.num_kpar_side1 + 1;
        c.numky = kp.num_kpar_side2 + 1;
        check_k_points(c.carrier, c.numkx, c.numky);
        check_k_range(kp.range_k, c.carrier, c.numky);
        c.k_par_max = kp.range_k;
        c.number_of_ev = kp.num_max_ev;
    }
    return c;
}

void quantum_region_spacings(montecarlo_call& c) {
    const int n1 = gitter::n_1;
    int k = 0;
    for (int i = 1; i <= n1; ++i) {
        // Only the points of cluster 1, whose states the driver reads.
        if (gitter::quantum_gridm(i, 1, 1) != 1) continue;
        ++k;
        if (k > mv::nzpointmax) fail("Error MonteCarlo: quantum cluster 1 has more grid points than idimz.");
        const double h = i < n1 ? gitter::h_1v(i) : gitter::h_1v(n1 - 1);
        if (k == 1) point(c.deltazv, 0) = h;
        point(c.deltazv, k) = h;
    }
    point(c.deltaz_sumv, 0) = 0.0;
    for (int i = 1; i <= mv::nzpointmax + 1; ++i)
        point(c.deltaz_sumv, i) = point(c.deltaz_sumv, i - 1) + point(c.deltazv, i);
}

// The sheet density sums the densities of the lowest subbands: each of them
// must be a state that the run solves.
void check_sheet_subbands(int solved) {
    const int count = cm::sheetdensity2degnumsubbands;
    if (count <= solved) return;
    int given = count, line = -1;
    block_entries::count_given("$Monte-Carlo", block_entries::source::input_file,
                               "2DEG-sheet-density-number-of-subbands", given, line);
    out::print({"Error MonteCarlo: the sheet density sums the densities of the " + std::to_string(count) +
                " lowest subbands, but the run solves " + std::to_string(solved) +
                " states of the carrier in quantum cluster 1"});
    out::print(
        {"(number-of-eigenvalues-per-band of its quantum model): 2DEG-sheet-density-number-of-subbands = " +
         std::to_string(count) + " must lie within 1 .. " + std::to_string(solved) + "."});
    if (line > 0)
        block_entries::place_lines(line, "$Monte-Carlo", "2DEG-sheet-density-number-of-subbands",
                                   block_entries::labels::compact);
    stop();
}

void determine_sheet_density(montecarlo_call& c) {
    if (cm::sheetdensity2degl) {
        c.sheet_density = cm::sheetdensity2deg;
        return;
    }
    if (!c.kp_dispersion) {
        std::vector<double> subbanddensv(static_cast<std::size_t>(std::max(gitter::lengvecv, 0)));
        if (c.chargec == "el") c.num_sg = electron_equation(c);
        check_sheet_subbands(c.number_of_ev);
        double sum = 0.0;
        for (int i = 1; i <= cm::sheetdensity2degnumsubbands; ++i) {
            double integrated = 0.0;
            densities::subbanddensityforeigenvalue(c.chargec, 1, c.num_sg, c.num_deg, i, 1, "sg",
                                                   subbanddensv, integrated);
            sum += integrated;
        }
        c.sheet_density = sum;
        return;
    }
    // The k.p gas: its density from the subband densities of states is
    // written out, but the tables take the fixed density 1e12.
    mod_store_velocity::sheet_density(c.number_of_ev, control_output::dos_points, c.sgdos_m, c.dos_m, 0.0,
                                      c.energy_km(1, 1, 1), 1.0, cm::mcdirectoryc);
    c.sheet_density = 1e12;
}

void montecarlo() {
    if (module_common_masks::domain_dimension != 1 || !cm::montecarlol) return;
    out::print({"Monte Carlo transport calculation of low field mobility..."});
    if (gitter::num_qr_regions < 1) fail("Error MonteCarlo: no quantum cluster.");
    mv::nzpointmax = gitter::dim_qrv(1);
    mv::nmax = 6 * mv::nzpointmax;
    out::print({"idimz = NZPOINTMAX = ", mv::nzpointmax});
    check_quantum_grid(mv::nzpointmax);

    const auto profile = static_cast<std::size_t>(mv::nzpointmax + 2);
    std::vector<double> deltaz_sumv, deltazv, dens_ev, dens_dopv, potentialv;
    allocate_or_stop("Error MonteCarlo: Allocation failed (1).", [&] {
        for (auto* v : {&deltaz_sumv, &deltazv, &dens_ev, &dens_dopv, &potentialv})
            v->assign(profile, 0.0);
    });
    array2<std::complex<double>> eig_vectm;
    array1<double> eig_valsv;
    allocate_or_stop("Error MonteCarlo: Allocation failed (2).", [&] {
        eig_vectm.allocate({mv::nmax, mv::nmax});
        eig_valsv.allocate({mv::nmax});
    });
    array2<std::complex<double>> psi_h_spinorm;
    allocate_or_stop("Error MonteCarlo: Allocation failed (1).", [&] {
        psi_h_spinorm.allocate({max_subbands * mv::nmax, 6});
    });

    mod_random::inirand(seed);
    montecarlo_call c = select_dispersion();
    c.deltaz_sumv = std::move(deltaz_sumv);
    c.deltazv = std::move(deltazv);
    c.dens_ev = std::move(dens_ev);
    c.dens_dopv = std::move(dens_dopv);
    c.potentialv = std::move(potentialv);
    c.eig_vectm = std::move(eig_vectm);
    c.eig_valsv = std::move(eig_valsv);
    c.psi_h_spinorm = std::move(psi_h_spinorm);
    c.dens_imp = cm::mcimpbackgrounddopingconc;
    c.rhoimp = cm::mcdopingconc;
    c.temperature = physical_data::temperaturev;

    out::print({"numkx            = ", c.numkx, " (used for k.p calculations)"});
    out::print({"numky            = ", c.numky, " (used for k.p calculations)"});
    out::print({"number_of_ev     = ", c.number_of_ev, " (number of subbands)"});
    out::print({"impurity-background-doping-concentration = ..."});
    out::print({"        dens_imp = ", c.dens_imp, " [cm^-3]"});
    out::print({"doping-concentration = "});
    out::print({"          rhoimp = ", c.rhoimp, " [cm^-3]"});

    // The form factors of the parabolic subbands, which have no envelopes:
    // 1 between two subbands, 1e8 1/m within one. The k.p branch overwrites
    // them from its envelopes.
    c.form_factorm.allocate({max_subbands, max_subbands}, 1.0);
    for (int i = 1; i <= max_subbands; ++i)
        c.form_factorm(i, i) = 1e8;
    const int dos_points = control_output::dos_points;
    c.sgdos_m.allocate({2, dos_points});

    material_at_position(c);
    quantum_region_spacings(c);
    if (c.kp_dispersion) copy_spinors(c);

    c.energy_km.allocate({max_subbands, max_k_nodes, max_k_nodes});
    c.dos_m.allocate({max_subbands, dos_points});
    if (c.kp_dispersion) kp_tables(c);

    out::print({"Determine Delta k..."});
    out::print({"LatticeConstant  = ", lattice_constant, " [Angstrom]"});
    // pi / (a numky), a in Angstrom, in 1/m.
    c.deltak = std::numbers::pi / lattice_constant / c.numky * 1e10;
    out::print({"deltak           = ", c.deltak, " [m]"});
    if (c.kp_dispersion) kp_velocity_and_dos(c);

    determine_sheet_density(c);

    if (cm::mcenergydispersionc == "kp_Dispersion") {
        c.ifullband = 1;
    } else if (cm::mcenergydispersionc == "parabolicDisp") {
        c.ifullband = 0;
    } else {
        fail("Error MonteCarlo: MCEnergyDispersionC ill-defined.");
    }
    out::print({"ifullband        = ", c.ifullband, " " + cm::mcenergydispersionc});

    c.energy_maskv.allocate({energy_mask_points});
    for (auto* a : {&c.lo_phonon_energy, &c.to_phonon_energy, &c.la_phonon_energy, &c.ta_phonon_energy})
        a->allocate({1, num_bands, num_bands});
    c.relativ_probabilitym.allocate({1, num_bands, num_energy_rows, num_mechanisms});
    out::print({"Call tables..."});
    montecarlotables::tables(c);
    out::print({"Created scattering table..."});

    if (!cm::scatteringsimplel) {
        out::print({"***************************************************"});
        out::print({"WARNING: This Monte Carlo part is not working yet."});
        out::print({"         Some more work has to be invested..."});
        out::print({"***************************************************"});
        transportpart(c);
    }
}

} // namespace sq3::mod_montecarlo
