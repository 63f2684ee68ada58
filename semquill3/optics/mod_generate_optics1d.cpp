/*
 * Prepares the optics of a one-dimensional structure: it validates the request, optionally reads
 * the headers of stored k.p state files, and gathers the quantities the spectra need. The results
 * live in the variables of optics1d, which the routines share with one another and with
 * control_optics. checkoptics reads the headers, which replace the cluster number and the state
 * window of the input; generate_optics1d then takes the k sampling from the state store and
 * derives material averages, Fermi levels, polarisation and the photon energy grid. When states
 * come from files, it finally sizes the store with the state counts from the headers, so the
 * headers have to be read first. Invalid input ends in a printed message and a stop.
 */
#include "optics/mod_generate_optics1d.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_optics.hpp"
#include "electronic_structure/brillouin_zone_integration/mod_get_dim_2d_bz.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "optics/opticalmatrixelements.hpp"
#include "optics/state_file_reader.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace sq3::optics1d {

int numberofthreadsforoutput = 0;
std::string kind_kp_opticsc;
int num_k_points1d = 0;
double k_max_optics = 0.0;
int max_num_el1d = 0;
int max_num_hl1d = 0;
int num_quantumregion1d = 0;
// Points per side of the k-parallel mesh, not counting the centre: the full mesh has 2 n + 1
// points per direction, so 10 means 21 x 21.
int num_kx1d = 0, num_ky1d = 0;
double delta_k1d = 0.0;
array1<k_parallel_entry> k_parallel_tablev;
double e_min_states1d = 0.0, e_max_states1d = 0.0;
double e_p = 0.0;
double refractive_index = 0.0;
double fermilevel_el = 0.0, fermilevel_hl = 0.0;
double device_thickness = 0.0;
int num_e_gridpoints = 0;
array1<double> e_gridv;
double e_step1d = 0.0;
// The complex vector is the normalised superposition of the two directions below, which are kept
// as real unit vectors in the calculation system.
std::array<std::complex<double>, 3> polarization_cmplxv{};
std::array<double, 3> pol_vec_1_calcv{}, pol_vec_2_calcv{};

// Returns the variables above to their initial values. A variable added to this state needs a line
// here too, or its value would survive a reset.
void reset() {
    numberofthreadsforoutput = 0;
    kind_kp_opticsc.clear();
    num_k_points1d = 0;
    k_max_optics = 0.0;
    max_num_el1d = max_num_hl1d = 0;
    num_quantumregion1d = 0;
    num_kx1d = num_ky1d = 0;
    delta_k1d = 0.0;
    k_parallel_tablev = {};
    e_min_states1d = e_max_states1d = 0.0;
    e_p = refractive_index = 0.0;
    fermilevel_el = fermilevel_hl = 0.0;
    device_thickness = 0.0;
    num_e_gridpoints = 0;
    e_gridv = {};
    e_step1d = 0.0;
    polarization_cmplxv = {};
    pol_vec_1_calcv = pol_vec_2_calcv = {};
}

namespace {
// This object exists for its constructor, which receives reset; nothing in the file refers to it
// again.
const run_state::registrar registered{reset};
}

} // namespace sq3::optics1d

namespace sq3::mod_generate_optics1d {

namespace co = control_optics;
namespace o1 = optics1d;

namespace {

// The cluster number of a file must name a cluster of the state store.
void check_cluster(optics_state_file::record_reader& r, int num_qc) {
    // The larger of the two carrier lists sets the limit, because a run may hold k.p states for
    // one carrier only. Whether the carrier needed has the cluster is tested later in kp_states.
    const auto& el = quantum_solutions::kpchargev[0].qcv;
    const auto& hl = quantum_solutions::kpchargev[1].qcv;
    const int n = static_cast<int>(std::max(el.size(), hl.size()));
    if (num_qc < 1 || num_qc > n)
        r.fail("quantum cluster number (clusters with k.p states: " + std::to_string(n) + ")",
               std::to_string(num_qc));
}

// Records 1 to 7 of an open header file.
void readindata(optics_state_file::record_reader& r) {
    // The order of these calls is the record order of the file, so they cannot be rearranged. The
    // cluster number is tested as soon as it is read, and the energy window replaces the one in
    // the control data.
    o1::numberofthreadsforoutput = r.integer("number of spinor files");
    co::num_quantum_cluster = r.integer("quantum cluster number");
    check_cluster(r, co::num_quantum_cluster);
    o1::kind_kp_opticsc = r.text("k.p model");
    o1::num_k_points1d = r.integer("number of k-parallel points");
    o1::k_max_optics = r.real("largest k-parallel");
    co::e_min_state = r.real("lower end of the state energy window");
    co::e_max_state = r.real("upper end of the state energy window");
}

// Lets one-dimensional runs pass; the other branches differ in their message and share the stop at
// the end.
void check_dimension() {
    const int d = module_common_masks::domain_dimension;
    if (d == 1) return;
    if (d == 2)
        out::print({"Error CheckOptics: Optics for 2D still under construction."});
    else if (d == 3)
        out::print({"Error CheckOptics: Optics for 3D still under construction."});
    else
        out::print({"Error CheckOptics: domain_dimension ill-defined."});
    stop();
}

// The directory name without trailing blanks, followed by the file name.
std::string in_directory(std::string_view directory, std::string_view name) {
    // No separator is inserted, so the directory must end with one: "optics/  " and "a.raw" give
    // "optics/a.raw".
    return std::string(fortran_text::trim(directory)) + std::string(name);
}

// Number of quantum grid points of the cluster; a cluster without any has
// no average.
int cluster_points(int num_qc, std::string_view routine) {
    // A cluster number outside the table counts as zero points and so ends in the same error as an
    // empty cluster. Callers can therefore divide by the returned count.
    const int n =
        num_qc >= 1 && num_qc <= static_cast<int>(gitter::dim_qrv.size()) ? gitter::dim_qrv(num_qc) : 0;
    if (n <= 0) {
        out::print({"Error " + std::string(routine) + ": quantum cluster without grid points."});
        out::print({"quantum cluster number: ", num_qc});
        stop();
    }
    return n;
}

// Carrier 1 stands for electrons and 2 for holes. The result refers into the store itself, so it
// must not be held across a resize of the cluster list, such as the one in allocate_kp_optics_1d.
const quantum_solutions::kp_solution& kp_states(int carrier, int num_qc) {
    const auto& qcv = quantum_solutions::kpchargev[static_cast<std::size_t>(carrier - 1)].qcv;
    if (num_qc < 1 || num_qc > static_cast<int>(qcv.size())) {
        out::print({"Error generate_optics1D: the optics cluster holds no k.p states of the ",
                    std::string(carrier == 1 ? "electrons." : "holes.")});
        out::print({"quantum cluster number: ", num_qc});
        stop();
    }
    return at1(qcv, num_qc);
}

// The k-parallel sampling of the optics from the cluster's k.p states.
void take_k_sampling(int num_qc) {
    const std::string& kind = co::kindabsorptionc;
    // Transitions within one band group need the states of one carrier, so its sampling is taken
    // as it is and the other carrier need not have any.
    if (kind == "in_cb" || kind == "in_vb") {
        const auto& s = kp_states(kind == "in_cb" ? 1 : 2, num_qc);
        o1::num_k_points1d = s.num_kpar;
        o1::num_kx1d = s.num_kpar_side1;
        o1::num_ky1d = s.num_kpar_side2;
        return;
    }
    if (kind != "inter") {
        out::print({"Error generate_optics1D: KindAbsorptionC ill-defined."});
        stop();
    }
    const auto& el = kp_states(1, num_qc);
    const auto& hl = kp_states(2, num_qc);
    // Interband transitions pair electron and hole states at the same k point, so both carriers
    // must have been solved on the same sampling. The totals are compared first, then the sides.
    if (el.num_kpar != hl.num_kpar) {
        out::print({"Error generate_optics1D: 'num-kp-parallel' for electrons is not equal to"});
        out::print({"'num-kp-parallel' for holes."});
        out::print({"electrons: num-kp-parallel = ", el.num_kpar});
        out::print({"holes:     num-kp-parallel = ", hl.num_kpar});
        stop();
    }
    // Here the mesh must also be square. Once this test has passed, the four side counts are equal
    // and a single one can serve for both directions.
    if (el.num_kpar_side1 != hl.num_kpar_side1 || el.num_kpar_side2 != hl.num_kpar_side2 ||
        el.num_kpar_side1 != el.num_kpar_side2) {
        out::print({"Error generate_optics1D: 'num_kx_el' for electrons is not equal to"});
        out::print({"'num_kx_hl' for holes. num_kx_el = num_ky_el must also hold."});
        out::print({"electrons: num_kx_el = ", el.num_kpar_side1});
        out::print({"holes:     num_kx_hl = ", hl.num_kpar_side1});
        out::print({"electrons: num_ky_el = ", el.num_kpar_side2});
        out::print({"holes:     num_ky_hl = ", hl.num_kpar_side2});
        stop();
    }
    o1::num_k_points1d = el.num_kpar;
    o1::num_kx1d = o1::num_ky1d = el.num_kpar_side1;
}

// Plain matrix times column vector, w(i) = sum over j of r(i, j) v(j).
std::array<double, 3> rotated(const matrix3& r, const std::array<double, 3>& v) {
    std::array<double, 3> w{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            w[static_cast<std::size_t>(i)] +=
                r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * v[static_cast<std::size_t>(j)];
    return w;
}

} // namespace

// Forms mag a + exp(i pi phase) b from the unit vectors of a and b and normalises the sum; phase
// is thus counted in units of pi. With a along x, b along y and mag = 1, phase 0 gives (1, 1,
// 0)/sqrt(2), linear light at 45 degrees, and phase 0.5 gives (1, i, 0)/sqrt(2), circular light.
// The arguments are copies, so the caller's vectors keep their length.
std::array<std::complex<double>, 3> complex_polarization(std::array<double, 3> a, std::array<double, 3> b,
                                                         double mag, double phase) {
    // With both directions at unit length first, mag is the true amplitude ratio, whatever the
    // lengths given in the input.
    generalmath::normalizevector_r(a);
    generalmath::normalizevector_r(b);
    const std::complex<double> turn = std::polar(1.0, 3.141592653589793 * phase);
    std::array<std::complex<double>, 3> e{};
    for (std::size_t k = 0; k < 3; ++k)
        e[k] = mag * a[k] + turn * b[k];
    generalmath::normalizevector_c(e);
    return e;
}

// Averages the stored level of one carrier over the quantum grid points of the cluster. The points
// carry equal weight, so on a non-uniform grid finely spaced parts count for more.
double get_fermi_level(int num_qc, std::string_view chargeC) {
    if (chargeC != "el" && chargeC != "hl") {
        out::print({"Error get_Fermi_level: chargeC ill-defined."});
        stop();
    }
    const int n = cluster_points(num_qc, "get_Fermi_level");
    const auto& level = chargeC == "el" ? fermi_level::fermi_nv : fermi_level::fermi_pv;
    double sum = 0.0;
    for (int j = 1; j <= n; ++j)
        sum += level(gitter::inv_quantumreg_numm(num_qc, j, 1));
    // Dividing by the magnitude of the elementary charge turns the stored energy into eV; the
    // absolute value keeps the sign of the level.
    return sum / n / std::abs(mod_physical_constants::electron_charge);
}

double getaveragerefractiveindex(int num_qc) {
    const int n = cluster_points(num_qc, "GetAverageRefractiveIndex");
    double sum = 0.0;
    for (int j = 1; j <= n; ++j)
        sum += physical_data::epsilonv(gitter::inv_quantumreg_numm(num_qc, j, 1));
    // The dielectric constant is averaged and the root taken afterwards, so the square of the
    // result is the mean dielectric constant that generate_optics1d prints. Values 9 and 16 give
    // sqrt(12.5) = 3.54, not the mean 3.5 of the two roots.
    return std::sqrt(sum / n);
}

// Unlike the other averages, this one runs over the material grid points of the cluster, with a
// range test and an empty test of its own.
double getaveragelatticeconstant(int num_qc) {
    if (num_qc < 1 || num_qc > gitter::num_qr_regions)
        stop("Error GetAverageLatticeConstant: num_qc out of range.");
    const auto& points = gitter::map_qr_halvardv(num_qc);
    if (points.number_of_points <= 0) {
        out::print({"Error GetAverageLatticeConstant: quantum cluster without material grid points."});
        out::print({"quantum cluster number: ", num_qc});
        stop();
    }
    double sum = 0.0;
    for (int i = 1; i <= points.number_of_points; ++i) {
        // Material and composition are looked up point by point, so a cluster of several layers is
        // averaged by its number of points in each. The first lattice constant of the material
        // enters the sum.
        const auto m =
            material_point::locate_content("GetAverageLatticeConstant", points.halvard_grid_points(i));
        sum += lattice_co3(m.material, m.x)[0];
    }
    return 10.0 * sum / points.number_of_points;
}

// The extent along the first axis, in internal length units; the caller divides by l0 to print it
// in nm.
double get_device_length() {
    return gitter::simulationlengthv[0];
}

// Sizes the state store of the optics cluster for states that come from files. num_quantumregion1d
// must already hold the cluster number, since it selects the entry that is replaced.
void allocate_kp_optics_1d(int num_k, int n_el, int n_hl, int n_points) {
    out::print({"Allocate k.p states."});
    for (int c = 1; c <= 2; ++c) {
        const int d = c == 1 ? n_el : n_hl;
        out::print({std::string(c == 1 ? "max_num_el = " : "max_num_hl = "), d});
        auto& qcv = quantum_solutions::kpchargev[static_cast<std::size_t>(c - 1)].qcv;
        // The list is enlarged but not cut, so entries of other clusters stay as they are.
        if (static_cast<int>(qcv.size()) < o1::num_quantumregion1d)
            qcv.resize(static_cast<std::size_t>(o1::num_quantumregion1d));
        auto& s = at1(qcv, o1::num_quantumregion1d);
        // Eigenvalues have room for num_k points, whereas the spinor array has no such extent and
        // holds the states of one k point at a time. With 100 grid points and 20 states it has 8 x
        // 100 x 20 = 16000 entries; without this limit the size would grow with the k mesh.
        s.eigenvaluesv.allocate({d, 1, 1, num_k}, 0.0);
        s.spinorm.allocate({8, n_points, d, 1, 1, 1}, {});
        s.num_ev_kparv.allocate({num_k}, 0);
        // The store records the number of eigenvalues with the arrays that
        // hold them, so no solve before the optics writes past them.
        updatequantumsolutions::updatenumberofmaxeigenvalue(c == 1 ? "el" : "hl", o1::num_quantumregion1d, d);
    }
}

void deallocate_kp_optics_1d() {
    out::print({"Deallocate k.p states."});
    o1::k_parallel_tablev = {};
    // The range test makes the call harmless before a cluster is set, when the number is 0, and
    // for a carrier whose list does not reach the cluster. The eigenvalue and spinor arrays stay
    // in the store.
    for (auto& charge : quantum_solutions::kpchargev)
        if (o1::num_quantumregion1d >= 1 && o1::num_quantumregion1d <= static_cast<int>(charge.qcv.size()))
            at1(charge.qcv, o1::num_quantumregion1d).num_ev_kparv = {};
}

void generate_optics1d() {
    // Set before anything else, because the allocation and deallocation routines read the cluster
    // from this variable instead of taking it as an argument.
    o1::num_quantumregion1d = co::num_quantum_cluster;
    const int qc = o1::num_quantumregion1d;
    // This replaces the number of k points that a header file may have supplied by the one in the
    // state store.
    take_k_sampling(qc);

    out::print(
        {"number of k points in x and directions = ", 2 * o1::num_kx1d + 1, " x ", 2 * o1::num_ky1d + 1});
    out::print({"==> number of k parallel points to be calculated = ", o1::num_k_points1d});
    out::print({"==> number of k parallel points (total)          = ",
                mod_get_dim_2d_bz::gettotalnumber_kpoints(o1::num_kx1d, o1::num_ky1d)});
    // A side count of zero would leave a mesh of 1 x 1 points. The counts have been printed by
    // now, so the output shows them before the stop.
    if (o1::num_kx1d == 0 || o1::num_ky1d == 0) {
        out::print({"Error generate_optics1D: Either Num_kx1D or Num_ky1D is zero."});
        out::print({"Num_kx1D = ", o1::num_kx1d});
        out::print({"Num_ky1D = ", o1::num_ky1d});
        stop();
    }

    double ep_1 = 0.0, ep_2 = 0.0;
    std::string lattice;
    opticalmatrixelements::getaveragekanematrixelemente_p(qc, ep_1, ep_2, lattice);
    // Mean over three directions, with the second value standing for two of them: 20 and 17 eV
    // give (20 + 34)/3 = 18 eV. Equal values are returned unchanged.
    o1::e_p = (ep_1 + 2.0 * ep_2) / 3.0;
    o1::refractive_index = getaveragerefractiveindex(qc);
    out::write("(A,F14.6,A)",
               {" refractive index           (average): n   =       ", o1::refractive_index, " []"});
    out::write("(A,F14.6,A)", {" static dielectric constant (average): eps = n^2 = ",
                               o1::refractive_index * o1::refractive_index, " []"});
    out::write("(A,F14.6,A)", {" Kane's matrix element      (average): E_p =       ", o1::e_p, " [eV]"});

    // A level given in the input takes precedence, and the average over the cluster is then not
    // computed. The choice is made separately for electrons and holes.
    o1::fermilevel_el = co::getfermielectronsl ? co::fermi_in_el : get_fermi_level(qc, "el");
    o1::fermilevel_hl = co::getfermiholesl ? co::fermi_in_hl : get_fermi_level(qc, "hl");
    out::write("(A,EN16.6,A)", {" Fermi level for electrons: E_F,n = ", o1::fermilevel_el, " [eV]"});
    out::write("(A,EN16.6,A)", {" Fermi level for holes:     E_F,p = ", o1::fermilevel_hl, " [eV]"});

    if (co::getdevicethicknessl) {
        out::line(" Thickness of device taken from input file ('device_thickness_in = ...').");
        o1::device_thickness = co::device_thickness_in;
    } else {
        out::line(" Thickness of device calculated internally.");
        o1::device_thickness = get_device_length();
    }
    out::write("(A,EN16.6,A)",
               {" thickness of device = ", o1::device_thickness / mod_input_scaling::l0, " [nm]"});

    o1::num_e_gridpoints = co::num_energy_gridpoints;
    // If state files were read, this window is the one from their headers and no longer that of
    // the input.
    o1::e_min_states1d = co::e_min_state;
    o1::e_max_states1d = co::e_max_state;

    // The polarisation vectors are given in the simulation system and are rotated into the
    // calculation system before they are combined.
    const matrix3 r = rotations::rotate_sim2calculation_new();
    o1::pol_vec_1_calcv = rotated(r, co::pol_vec_1v);
    o1::pol_vec_2_calcv = rotated(r, co::pol_vec_2v);
    o1::polarization_cmplxv =
        complex_polarization(o1::pol_vec_1_calcv, o1::pol_vec_2_calcv, co::mag_relation, co::phase);
    // The stored vectors still have their input lengths here, since complex_polarization
    // normalised its own copies.
    generalmath::normalizevector_r(o1::pol_vec_1_calcv);
    generalmath::normalizevector_r(o1::pol_vec_2_calcv);

    // A negative count is taken as zero for the allocation. The next call fills the array between
    // the two photon energies and sets the step.
    o1::e_gridv.allocate({std::max(o1::num_e_gridpoints, 0)}, 0.0);
    generalmath::setupgridarray(co::e_min_photon, co::e_max_photon, o1::num_e_gridpoints, o1::e_step1d,
                                std::span<double>(o1::e_gridv.data(), o1::e_gridv.size()));

    // States solved in this run are already in the store, and allocating would replace them with
    // zeros; hence the condition. The k count comes from take_k_sampling and the state counts from
    // the headers.
    if (co::readindataforopticsl)
        allocate_kp_optics_1d(o1::num_k_points1d, o1::max_num_el1d, o1::max_num_hl1d, gitter::dim_qrv(qc));
}

std::string spinor_file_name(std::string_view carrier, int thread) {
    return "optics_out_spinor_" + std::string(carrier) + "1D_thread_id" +
           zero_padded_integer::int_to_char999(thread) + ".raw";
}

// Both headers start with the same seven records and differ in the eighth, the state count of
// their carrier. The hole file is read second, so its values of the shared records are the ones
// that remain.
void read_specifications1d(std::string_view directory) {
    const std::string el_name = in_directory(directory, eigenvalues_el_file);
    const std::string hl_name = in_directory(directory, eigenvalues_hl_file);
    {
        optics_state_file::record_reader r(el_name, "read_specifications1D");
        readindata(r);
        o1::max_num_el1d = r.integer("number of electron eigenvalues per k point");
    }
    {
        optics_state_file::record_reader r(hl_name, "read_specifications1D");
        readindata(r);
        o1::max_num_hl1d = r.integer("number of hole eigenvalues per k point");
    }
    const std::string stars(49, '*');
    out::print({stars});
    out::print({"Specifications of optics data files:"});
    out::print({el_name});
    out::print({hl_name});
    out::print({"NumberOfThreadsForOutput = ", o1::numberofthreadsforoutput});
    out::print({"NUM_QUANTUM_CLUSTER      = ", co::num_quantum_cluster});
    out::print({"kind_kp_OpticsC          = ", o1::kind_kp_opticsc});
    out::print({"NUM_K_POINTS             = ", o1::num_k_points1d});
    out::print({"K_MAX                    = ", o1::k_max_optics});
    out::print({"E_MIN_STATE              = ", co::e_min_state});
    out::print({"E_MAX_STATE              = ", co::e_max_state});
    out::print({"MAX_NUM_EL               = ", o1::max_num_el1d});
    out::print({"MAX_NUM_HL               = ", o1::max_num_hl1d});
    out::print({stars});
}

// Does nothing unless optics was requested. Otherwise it tests the files if states are to be read,
// then the dimension, the quantum model and the kind of absorption.
void checkoptics() {
    if (!co::calculateopticsl) return;

    if (co::readindataforopticsl) {
        // Tested here so that an unsupported dimension is reported before a file is looked for;
        // the call further down serves runs that read no files.
        check_dimension();
        namespace dfe = directoryfileexist;
        dfe::directoryfileexistread(co::opticsdirectoryc, eigenvalues_hl_file);
        dfe::directoryfileexistread(co::opticsdirectoryc, eigenvalues_el_file);
        read_specifications1d(co::opticsdirectoryc);
        // Thread numbers start at 0, so a header count of 4 asks for the files 0 to 3. The 6x6
        // model describes holes alone and has no electron spinor files.
        for (int t = 0; t < o1::numberofthreadsforoutput; ++t) {
            if (o1::kind_kp_opticsc == "8x8")
                dfe::directoryfileexistread(co::opticsdirectoryc, spinor_file_name("el", t));
            if (o1::kind_kp_opticsc == "6x6" || o1::kind_kp_opticsc == "8x8")
                dfe::directoryfileexistread(co::opticsdirectoryc, spinor_file_name("hl", t));
        }
    }
    check_dimension();

    int kp_flag = 0;
    std::string kp_size, carrier;
    mod_setup_kp_parameters::get_which_kp(co::num_quantum_cluster, kp_flag, kp_size, carrier);
    // The model of the current input now replaces the text from the file header. Three characters
    // are kept, enough for the comparisons with "6x6" and "8x8".
    o1::kind_kp_opticsc = kp_size.substr(0, 3);

    if (kp_flag != 1) {
        out::print({"******************* ERROR ********************"});
        out::print({"Optical calculations can only be performed if "});
        out::print({"correct quantum model is specified."});
        out::print({"Please use quantum model '6x6kp' (hl) or '8x8kp' (el/hl) for "});
        out::print({"quantum cluster number: ", co::num_quantum_cluster});
        stop();
    }
    // A 6x6 model has no conduction band states, which leaves transitions within the valence bands
    // as the one possible kind. An 8x8 model passes with whatever kind is set.
    if (o1::kind_kp_opticsc == "6x6" && co::kindabsorptionc != "in_vb") {
        out::print({"**************** ERROR ***************************"});
        out::print({" kind-of-kp = '6x6' only possible for "});
        out::print({" kind-of-absorption = 'intra-vb-only'."});
        stop();
    }
}

} // namespace sq3::mod_generate_optics1d
