/*
 * Turns the energies of quantum states into densities of states over one energy window and writes
 * them. For k.p clusters of a 1D run the dispersion is fetched on a k grid, handed to the DOS
 * integration and then to the writer, through three replaceable function objects whose defaults
 * convert between flat tables and Fortran-style arrays. For discrete states each eigenvalue adds
 * its degeneracy weight to the energy bin it falls in, either as one curve, resolved over the
 * quantum grid points, or over the steps of a sweep read back from its eigenvalue file. The
 * discrete routines share the energy grid and the bin search.
 */
#include "profiles/densities_of_states.hpp"

#include "common/directoryfileexist.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/sweeps.hpp"
#include "electronic_structure/brillouin_zone_integration/mod_gendos_driver.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "numerical_library/farray.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::dos_services {

// The last argument receives the energies as a flat table (state, kx, ky) with the state fastest.
// A replacement must keep that layout, because the same vector goes on to gendos_driver.
std::function<void(std::string_view, int, int, int, int, std::string_view, int, std::vector<double>&)>
    getenergydispersion;
// The energies hold num_bands * nkx1 * nky values and the velocities dim_k times as many. The two
// views at the end receive the results.
std::function<void(int, int, int, int, int, int, std::string_view, double, std::span<const double>,
                   std::span<double>, double, double, int, matrix_view<double>, matrix_view<double>)>
    gendos_driver;
std::function<void(std::string_view, int, matrix_view<const double>, matrix_view<const double>, int, double,
                   std::string_view, std::optional<int>)>
    write_dos;

namespace {

// The flat tables of the entries in the arrays of the dispersion and DOS
// routines (first index fastest in both).
template <class A> void copy_into(A& a, std::span<const double> v) {
    // Copies as many elements as the shorter side has, so a size mismatch cannot run past either
    // one; elements of a left over keep their earlier value.
    const auto f = a.flat();
    std::copy_n(v.begin(), std::min(v.size(), f.size()), f.begin());
}

void table_dispersion(std::string_view chargeC, int iqc, int num_ev, int numkx, int numky,
                      std::string_view model, int from_file, std::vector<double>& energies) {
    // numkx and numky count intervals, so the array has one node more along each side: 10
    // intervals give 11 x 11 k points per state.
    array3<double> energy_km({num_ev, numkx + 1, numky + 1}, 0.0);
    mod_gendos_driver::getenergydispersion(chargeC, iqc, num_ev, numkx, numky, model, from_file != 0,
                                           energy_km);
    // assign also sets the length, so the caller's vector ends with num_ev * (numkx + 1) * (numky
    // + 1) elements whatever its size before.
    energies.assign(energy_km.flat().begin(), energy_km.flat().end());
}

// Bridges the flat tables to the arrays of the DOS driver. Energies and velocities are copied in
// and the two DOS tables copied out; the caller's velocity span is left as it was.
void table_dos(int dim_k, int num_bands, int nkx1, int nkx2, int nky, int num_bands2,
               std::string_view lattice, double delta_k, std::span<const double> energies,
               std::span<double> velocity, double emin, double emax, int points, matrix_view<double> sgdos,
               matrix_view<double> dos) {
    (void)nkx2;
    (void)num_bands2;
    array3<double> energy_km({num_bands, nkx1, nky}, 0.0);
    array4<double> velocity_km({dim_k, num_bands, nkx1, nky}, 0.0);
    copy_into(energy_km, energies);
    copy_into(velocity_km, velocity);
    array2<double> sg({sgdos.rows(), sgdos.cols()}, 0.0), per({dos.rows(), dos.cols()}, 0.0);
    // The first argument is the larger of the two k extents, so it covers both directions.
    mod_gendos_driver::gendos_driver(std::max(nkx1, nky), nkx1, nky, num_bands, lattice, delta_k, energy_km,
                                     velocity_km, emin, emax, points, sg, per);
    // Copying by index pair keeps the result independent of how the view and the array order their
    // elements in memory.
    for (int j = 1; j <= sgdos.cols(); ++j)
        for (int i = 1; i <= sgdos.rows(); ++i)
            sgdos(i, j) = sg(i, j);
    for (int j = 1; j <= dos.cols(); ++j)
        for (int i = 1; i <= dos.rows(); ++i)
            dos(i, j) = per(i, j);
}

// The writer takes owning arrays, so both views are copied first; the DOS tables of the caller are
// not changed.
void table_write(std::string_view chargeC, int points, matrix_view<const double> sgdos,
                 matrix_view<const double> dos, int num_ev, double k_par_max, std::string_view directory,
                 std::optional<int> index) {
    array2<double> sg({sgdos.rows(), sgdos.cols()}, 0.0), per({dos.rows(), dos.cols()}, 0.0);
    for (int j = 1; j <= sgdos.cols(); ++j)
        for (int i = 1; i <= sgdos.rows(); ++i)
            sg(i, j) = sgdos(i, j);
    for (int j = 1; j <= dos.cols(); ++j)
        for (int i = 1; i <= dos.rows(); ++i)
            per(i, j) = dos(i, j);
    mod_write_dos::write_dos(chargeC, points, sg, per, num_ev, k_par_max, directory, index);
}

} // namespace

// Puts the default functions back, which discards a replacement installed earlier.
void reset() {
    getenergydispersion = table_dispersion;
    gendos_driver = table_dos;
    write_dos = table_write;
}

namespace {
// Hands reset to the run state.
const run_state::registrar registered{reset};
// Fills the three functions during static initialisation, so they can be called before a first
// reset. It must stay below their definitions: objects of one source file are constructed in
// order, and a later default construction would empty them again.
const bool initialised = (reset(), true);
} // namespace

} // namespace sq3::dos_services

namespace sq3::out_routines {

namespace {

namespace co = control_output;

// A negative count or index would become a huge size here, so callers must exclude it first, as
// the sweep routine does with max(0, ...).
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// 1 for "el", 2 for "hl"; any other carrier stops under the caller's name.
int carrier_index(std::string_view chargeC, const char* routine) {
    if (chargeC == "el") return 1;
    if (chargeC == "hl") return 2;
    out::print({std::string("Error ") + routine + ": chargeC ill-defined."});
    stop();
}

// The energy grid of the DOS window.
struct energy_grid {
    // Node i is the centre of bin i; spacing is the distance between neighbouring nodes. The bin
    // search relies on the nodes being evenly spaced and ascending.
    std::vector<double> e;
    double spacing = 0;
};

energy_grid dos_grid() {
    energy_grid g;
    g.e.resize(u(co::dos_points));
    generalmath::setupgridarray(co::dos_energyminimum, co::dos_energymaximum, co::dos_points, g.spacing, g.e);
    return g;
}

// True when energy lies in bin i (1-based) of the grid.
bool in_bin(std::span<const double> e, double spacing, int i, double energy) {
    const int n = static_cast<int>(e.size());
    // The outermost bins end at the window itself. Nodes 0, 0.1 and 0.2 give bins 0 to 0.05, 0.05
    // to 0.15 and 0.15 to 0.2. Both ends are inclusive, so an energy exactly on a shared edge
    // belongs to two bins.
    const double lo = i == 1 ? at1(e, 1) : at1(e, i) - 0.5 * spacing;
    // Without the test n > 1 a grid of one point would shrink to a bin of zero width.
    const double hi = (i == n && n > 1) ? at1(e, n) : at1(e, i) + 0.5 * spacing;
    return energy >= lo && energy <= hi;
}

// Calls add(i) for every bin i holding energy: at most two neighbours, found
// from the energy's position on the grid instead of a search over all bins.
template <class F> void for_bins_of(std::span<const double> e, double spacing, double energy, F&& add) {
    const int n = static_cast<int>(e.size());
    if (n < 1) return;
    // Avoids dividing by a zero spacing; bin 1 is then the only candidate.
    if (n == 1 || spacing <= 0) {
        if (in_bin(e, spacing, 1, energy)) add(1);
        return;
    }
    // With nodes 0, 0.1, 0.2 and energy 0.12, pos is 1.2 and centre is 2. Bins 1 to 3 are tested
    // and in_bin accepts bin 2 alone.
    const double pos = (energy - at1(e, 1)) / spacing;
    // The limits also keep the rounded value small enough for the conversion to int, and energies
    // far outside the window end here.
    if (!(pos > -1.0 && pos < n)) return; // also rejects NaN
    const int centre = static_cast<int>(std::lround(pos)) + 1;
    // The neighbours are tested because an energy on a shared edge rounds to one side only, while
    // in_bin counts it on both.
    for (int i = std::max(1, centre - 1); i <= std::min(n, centre + 1); ++i)
        if (in_bin(e, spacing, i, energy)) add(i);
}

double degeneracy_factor(int c, int iqc, int isg, int ideg, int imat) {
    // Cluster and equation are bounds-checked by at(), which throws; c is not, so it has to come
    // from carrier_index.
    const auto& model = quantum_models::def_quantum_modelsm.at(u(iqc - 1)).sg_chargeV[u(c - 1)];
    return model.sg.at(u(isg - 1)).degeneracy(ideg, imat);
}

// The field and the column file of a map over x and the energy grid.
void write_map(std::span<const double> x, std::span<const double> y, const std::vector<double>& m,
               std::string_view name, std::string_view directory) {
    // x is the fast index of m, which must hold x.size() * y.size() values. The view does not
    // copy, so m has to outlive both writes.
    const matrix_view<const double> v(m.data(), static_cast<int>(x.size()), static_cast<int>(y.size()));
    out_avs::write2dmatrixavs_r(x, y, v, name, name, directory);
    out_avs::write2dmatrix_ijk(x, y, v, name, name, directory);
}

// Reads the next free-format record of `count` reals: values continue over
// further lines until the record is full, the rest of its last line is
// dropped. Stops naming the file and the record when the file ends first or
// a value is not a number.
void read_record(std::ifstream& f, const std::string& file, int record, std::span<double> values) {
    std::size_t got = 0;
    std::string line;
    while (got < values.size()) {
        if (!std::getline(f, line)) {
            out::print({"Error OutputDOS_Sweep: the file '" + file + "' ends in record " +
                        std::to_string(record) + "; it must hold a record for every sweep step written."});
            stop();
        }
        std::size_t p = 0;
        while (got < values.size()) {
            // Commas count as blanks, so "1,,2" yields two values and no empty one.
            p = line.find_first_not_of(" \t\r,", p);
            if (p == std::string::npos) break;
            std::size_t end = line.find_first_of(" \t\r,", p);
            if (end == std::string::npos) end = line.size();
            std::string_view token(line.data() + p, end - p);
            // from_chars does not accept a leading plus sign, so it is removed before parsing.
            std::string_view digits = token.front() == '+' ? token.substr(1) : token;
            double v = 0;
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            // The whole token must be consumed: "1.5e3" passes, while "1.5D3" stops at the D and
            // is reported. A value beyond the range of double is reported too.
            if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
                out::print({"Error OutputDOS_Sweep: record " + std::to_string(record) + " of the file '" +
                            file + "' holds '" + std::string(token) + "', not a number."});
                stop();
            }
            values[got++] = v;
            p = end;
        }
    }
}

// The DOS of one carrier of a k.p cluster.
void kp_carrier_dos(std::string_view chargeC, int iqc, const quantum_solutions::kp_solution& st,
                    std::string_view directory, std::optional<int> index) {
    // Without a completed k map there is no dispersion to integrate, and the carrier is passed
    // over without a message.
    if (st.k_xy_map_complete != 1) return;
    const int numkx = st.num_kpar_side1, numky = st.num_kpar_side2;
    if (numkx != numky) {
        out::print({"Error OutputDOS: numkx /= numky."});
        stop();
    }
    if (numkx < 1 || numky < 1) return;
    const int num_ev = st.num_max_ev;
    const int points = co::dos_points;
    // Sized for the nodes, one more than the intervals per side, to match the table the dispersion
    // function returns; velocity has two components per entry.
    const std::size_t grid = u(num_ev) * u(numkx + 1) * u(numky + 1);
    std::vector<double> energy(grid, 0.0), velocity(2 * grid, 0.0);
    std::vector<double> sgdos(2 * u(points), 0.0), dos(u(num_ev) * u(points), 0.0);
    dos_services::getenergydispersion(chargeC, iqc, num_ev, numkx, numky, st.kind_kpc, 0, energy);
    bool low = false, high = false;
    // One pass records whether an energy lies below or above the window. The result is a warning
    // at most: the calculation goes on with the window as set.
    for (double e : energy) {
        low = low || e < co::dos_energyminimum;
        high = high || e > co::dos_energymaximum;
    }
    if (low) {
        out::print({std::string(77, '*')});
        out::print({"Warning OutputDOS: It seems that your DOS_EnergyMinimum boundary is too high."});
        out::print({"DOS_EnergyMinimum = ", co::dos_energyminimum});
        out::print({"Please make sure that all relevant energies are included."});
    }
    if (high) {
        out::print({"Warning OutputDOS: It seems that your DOS_EnergyMaximum boundary is too low."});
        out::print({"DOS_EnergyMaximum = ", co::dos_energymaximum});
        out::print({"Please make sure that all relevant energies are included."});
    }
    // The views write straight into sgdos and dos, so these vectors must not be resized until
    // write_dos has returned.
    const matrix_view<double> sg_view(sgdos.data(), 2, points), dos_view(dos.data(), num_ev, points);
    // The lattice is fixed to "zb" because outputdos stops on "wz" before it gets here.
    dos_services::gendos_driver(2, num_ev, numkx + 1, numkx + 1, numky + 1, num_ev, "zb", st.delta_k, energy,
                                velocity, co::dos_energyminimum, co::dos_energymaximum, points, sg_view,
                                dos_view);
    dos_services::write_dos(chargeC, points, sg_view, dos_view, num_ev, st.range_k, directory, index);
}

} // namespace

void outputdos(std::string_view directory, std::optional<int> index) {
    // Other dimensions return without output or message.
    if (grid_sources::dim() != 1) return;
    for (int iqc = 1; iqc <= gitter::num_qr_regions; ++iqc) {
        int kp_el = 0, kp_hl = 0;
        mod_setup_kp_parameters::check_if_kp(iqc, kp_el, kp_hl);
        // A cluster without k.p carrier has no k.p DOS; later clusters may.
        if (kp_el == 0 && kp_hl == 0) continue;
        // Reaching such a cluster ends the whole run, not just this cluster; files of clusters
        // handled before it are already written.
        if (input_kp_parameters::get_kp_lattice_type(iqc) == "wz") {
            // The k spacing of the wurtzite tiling, from the lattice constant
            // the tiling would use.
            constexpr double lattice_constant = 5.43; // Angstrom
            out::print({"Determine Delta k..."});
            out::print({"LatticeConstant  = ", lattice_constant, " [Angstrom]"});
            out::print({"deltak           = ", 3.14159265358979323846 / (lattice_constant * 1e-10), " [m]"});
            out::print({"Error OutputDOS: Density of states (DOS) for wurtzite not implemented yet."});
            stop();
        }
        // Each carrier is handled by its own flag, so a cluster with k.p holes and other electrons
        // gets the hole DOS alone.
        for (const auto& [flag, chargeC] : {std::pair{kp_el, "el"}, std::pair{kp_hl, "hl"}}) {
            if (flag == 0) continue;
            const auto& stored = at1(quantum_solutions::kpchargev, chargeC[0] == 'e' ? 1 : 2).qcv;
            // No k.p states stored for the carrier: nothing to integrate.
            if (u(iqc) > stored.size()) continue;
            kp_carrier_dos(chargeC, iqc, at1(stored, iqc), directory, index);
        }
    }
}

void deltafunctionenergyinterval(double emin, double emax, double e, double& result) {
    // Both ends belong to the interval: with emin = 0 and emax = 1, e = 1 gives 1.0. A NaN energy
    // gives 0.0.
    result = (emin <= e && e <= emax) ? 1.0 : 0.0;
}

// Builds a weighted count of states per bin, not divided by the bin width: two eigenvalues in one
// bin with degeneracy 2 give 4. Energies outside the grid are dropped. The grid and dos must both
// hold at least n elements.
void calculatedos(std::string_view chargeC, int iqc, int isg, int ideg, int n,
                  std::span<const double> energy_grid, double spacing, std::span<const double> eigenvalues,
                  std::span<double> dos) {
    const int c = carrier_index(chargeC, "CalculateDOS");
    const auto e = energy_grid.first(u(n));
    const auto d = dos.first(u(n));
    // Starting from zero makes the result independent of earlier contents, so the sweep can reuse
    // one row for all its points.
    std::fill(d.begin(), d.end(), 0.0);
    // One weight serves all states, taken for material 1; the local DOS looks it up for the
    // material of each point instead.
    const double w = degeneracy_factor(c, iqc, isg, ideg, 1);
    for (double energy : eigenvalues)
        for_bins_of(e, spacing, energy, [&](int i) { at1(d, i) += w; });
}

void outputlocaldos(std::string_view chargeC, int iqc, int isg, int ideg, std::string_view filename,
                    std::string_view directory) {
    if (grid_sources::dim() != 1) return;
    out::print({"Output local density of states (LDOS): " + std::string(chargeC)});
    const int c = carrier_index(chargeC, "OutputLocalDOS");
    const energy_grid g = dos_grid();
    const int nbins = co::dos_points;
    array2<double> xyz_coordm;
    structure_functions::getquantumgridcoordinates(iqc, xyz_coordm);
    const int np = gitter::dim_qrv(iqc);
    std::vector<double> localdos(u(np) * u(nbins), 0.0); // (point, bin), point fastest
    const auto& st = at1(at1(quantum_solutions::sgchargev, c).qcv, iqc).sgv.at(u(isg - 1));
    const bool complex_psi = quantum_models::psi_complexl();
    // The array tested is the one the loop below reads, real or complex, and it must cover all np
    // points, or that loop would index past its end.
    const bool stored = complex_psi ? st.psi_complexm.allocated() && st.psi_complexm.extent(1) >= np
                                    : st.psi_realm.allocated() && st.psi_realm.extent(1) >= np;
    if (!stored || !st.eigenvaluesv.allocated() || ideg > st.eigenvaluesv.extent(2)) {
        out::print({"Error OutputLocalDOS: no wave functions stored for cluster ", iqc, " equation ", isg,
                    " degeneracy ", ideg});
        stop();
    }
    // Weight of each point, then each state adds its density to the one or
    // two bins its energy falls in.
    std::vector<double> w(u(np));
    for (int ip = 1; ip <= np; ++ip) {
        // The material follows from the physical grid point behind the quantum grid point, so the
        // weight can change across a layer boundary.
        const auto p = structure_functions::getphysicalgridpoint_from_iqr(iqc, ip);
        const int imat =
            structure_functions::get_qc_material_from_adr(iqc, gitter::addressm(p[0], p[1], p[2]));
        at1(w, ip) = degeneracy_factor(c, iqc, isg, ideg, imat);
    }
    for (int iev = 1; iev <= st.num_ev; ++iev)
        for_bins_of(g.e, g.spacing, st.eigenvaluesv(iev, ideg, 1), [&](int i) {
            // Bins are stored one after another with np values each: for np = 100, bin 3 starts at
            // element 200.
            double* row = localdos.data() + u(i - 1) * u(np);
            for (int ip = 1; ip <= np; ++ip) {
                // std::norm is the squared magnitude, so both branches add the probability density
                // without a further square.
                const double density = complex_psi
                                           ? std::norm(st.psi_complexm(ip, iev, ideg, 1))
                                           : st.psi_realm(ip, iev, ideg, 1) * st.psi_realm(ip, iev, ideg, 1);
                row[ip - 1] += density * at1(w, ip);
            }
        });
    for (double& v : localdos)
        v *= 10.0;
    std::vector<double> x(u(np));
    // The map has one spatial axis, so the first coordinate is enough; the routine has already
    // returned for other dimensions.
    for (int ip = 1; ip <= np; ++ip)
        at1(x, ip) = xyz_coordm(1, ip);
    write_map(x, g.e, localdos, field_text::trim(filename), directory);
}

// Rebuilds the DOS map of a sweep from its eigenvalue file. Each record holds the sweep value
// followed by the eigenvalues of that step, and the records up to the current step are read again
// on every call.
void outputdos_sweep(std::string_view directory, std::string_view name, int step, std::string_view chargeC,
                     int iqc, int isg, int ideg, int min_ev, int max_ev) {
    if (!sweeps::anysweepactivel()) return;
    std::string kind;
    double value = 0;
    int steps = 0;
    bool any = false;
    sweeps::getsweepinfo(kind, value, steps, any);
    // A sweep of 10 steps has 11 points, so step runs from 0 to 10.
    const int points = steps + 1;
    // The two limits set how many eigenvalues a record must supply, for example 3 for 1 to 3; they
    // do not select columns. Reversed limits give none, and the map stays zero.
    const int nev = std::max(0, max_ev - min_ev + 1);
    const std::string base(field_text::trim(name));
    const std::string file = directoryfileexist::join_path(directory, base + ".dat");
    // The tables below have room for exactly points records, so a step outside that range has to
    // stop before anything is read.
    if (step < 0 || step + 1 > points) {
        out::print({"Error OutputDOS_Sweep: step ", step, " outside the ", points,
                    " sweep points of '" + file + "'."});
        stop();
    }
    std::vector<double> sweepvalue(u(points), 0.0), eigenvalues(u(nev) * u(points), 0.0);
    {
        // The inner block closes the file before the maps are written.
        std::ifstream f(directoryfileexist::native_path(file));
        if (!f) {
            out::print({"Error OutputDOS_Sweep: cannot open the sweep file '" + file + "'."});
            stop();
        }
        std::vector<double> rec(u(nev) + 1);
        for (int j = 1; j <= step + 1; ++j) {
            read_record(f, file, j, rec);
            at1(sweepvalue, j) = rec[0];
            // Element 0 of the record is the sweep value; the rest goes to block j - 1 of the
            // eigenvalue table.
            std::copy(rec.begin() + 1, rec.end(),
                      eigenvalues.begin() + static_cast<std::ptrdiff_t>(u(j - 1) * u(nev)));
        }
    }
    const energy_grid g = dos_grid();
    const int n = co::dos_points;
    // dos(j, i): sweep point j fastest.
    std::vector<double> dos(u(points) * u(n), 0.0), row(u(n));
    // Points beyond the current step are not filled: their DOS and their sweep value both stay 0
    // in the map.
    for (int j = 1; j <= step + 1; ++j) {
        calculatedos(chargeC, iqc, isg, ideg, n, g.e, g.spacing,
                     std::span<const double>(eigenvalues).subspan(u(j - 1) * u(nev), u(nev)), row);
        // Spreads the row over the map, where the sweep point is the fast index. With 11 points, j
        // = 2 and i = 3 go to element 1 + 2 * 11 = 23.
        for (int i = 1; i <= n; ++i)
            dos[u(j - 1) + u(i - 1) * u(points)] = at1(row, i);
    }
    write_map(sweepvalue, g.e, dos, "DOS_" + base, directory);
}

} // namespace sq3::out_routines
