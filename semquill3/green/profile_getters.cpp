/*
 * Copies one-dimensional device profiles into the caller's arrays, fills a band profile for one to
 * three dimensions and looks up masses in the single-band equations. The one-dimensional getters
 * check the dimension and the grid size before their loops, because NEGF points are mapped to the
 * main grid by plain index arithmetic and not by position. Material data are then read by point
 * index, nodal data through the address of a node. The functions hold no state, so a result
 * reflects what the grid, material and potential stores contain at the moment of the call.
 */
#include "green/profile_getters.hpp"

#include "MonteCarlo/mobilitydeltadoped2deg.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "densities/dopant_density.hpp"
#include "densities/mod_get_alloy_concentration.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/input_block_2.hpp"
#include "model_solid_theory/strain_split_bands.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <string>

namespace sq3::functions {

namespace {

using gitter::addressm;
using gitter::n_1;
using gitter::n_1_matgrid;

// The magnitude is taken so that dividing by it converts J to eV without flipping the sign of a
// band energy, whatever sign the stored charge has.
double abs_charge() {
    return std::fabs(mod_physical_constants::electron_charge);
}

// The node getters reach their data through address(), which fixes the second and third grid index
// at 1. On a two- or three-dimensional grid they would read a single grid line without notice, so
// the run stops here instead.
void one_dimension(const char* name) {
    if (module_common_masks::domain_dimension != 1)
        stop("Error " + std::string(name) + ": This subroutine is only valid for 1D.");
}

// The node getters use the nodes 2..n_1 - 1 (n = n_1 - 1 values, the last
// one at node n_1 for the band edge).
void node_count(const char* name, int n) {
    // Just n = n_1 - 1 gets through. With n_1 = 101, n = 101 takes the first branch, n = 99 the
    // second, and n = 100 returns. The two failing branches fall through to the shared size report
    // and the stop below.
    const std::string error = "Error " + std::string(name) + ": ";
    if (n >= n_1) {
        out::print({error + "The number of the grid points of the Green's function code"});
        out::print({"cannot be larger than the number of the semquill grid points - 1,"});
    } else if (n < n_1 - 1) {
        out::print({error + "So far it is assumed that the number of the grid points"});
        out::print({"of the Green's function code equals the number of the semquill grid points - 1,"});
        out::print({"i.e. the two boundary points of the semquill grid are excluded."});
    } else {
        return;
    }
    out::print({"semquill grid: ", n_1});
    out::print({"NEGF grid:     ", n});
    out::print({"Please adjust your grids so that it holds:"});
    out::print({"semquill_grid_points - 1 = green_grid_points"});
    stop();
}

// The material-grid getters read material grid point i for NEGF point i.
void material_count(const char* name, int n) {
    // Equality is needed because the callers use one index for both grids: a larger n would ask
    // for material points past n_1_matgrid, and a smaller one would leave out the end of the
    // device.
    if (n == n_1_matgrid) return;
    out::print({"Error " + std::string(name) + ": So far it is assumed that the number of the grid points"});
    out::print({"of the Green's function code equals the number of the semquill material grid points."});
    out::print({"               n_1_MatGrid      = ", n_1_matgrid, " (material grid)"});
    out::print({"NEGF grid:     GridPoints_green = ", n});
    out::print({"Please adjust your grids so that it holds:"});
    out::print({"green_grid_points = n_1_MatGrid ( = semquill_grid_points - 1)"});
    out::print({"Note: The two boundary points of the semquill grid are excluded."});
    stop();
}

// The first address of node i.
int address(int i) {
    return addressm(i, 1, 1);
}

} // namespace

void gettotaldopingprofile(int n, std::span<double> doping) {
    one_dimension("GetDopingProfile");
    if (n != n_1_matgrid) {
        out::print({"Error GetTotalDopingProfile: So far it is assumed that the number of the grid points"});
        out::print({"of the Green's function code equals the number of the semquill material grid points."});
        out::print({"               n_1_MatGrid       = ", n_1_matgrid, " (material grid)"});
        out::print({"NEGF grid:     GridPoints_green  = ", n});
        out::print({"Please adjust your grids so that it holds:"});
        out::print({"green_grid_points = n_1_MatGrid ( = semquill_grid_points - 1)"});
        stop();
    }
    // The span is passed on whole, without n, so its own length has to match the material grid as
    // well. The element-wise getters rely on n alone.
    if (static_cast<int>(doping.size()) != n_1_matgrid) {
        out::write(
            "(A)",
            {" Error GetTotalDopingProfile: Size of 'new_doping_profileV' is not equal to n_1_MatGrid."});
        out::print({"SIZE(new_doping_profileV) = ", static_cast<int>(doping.size())});
        out::print({"n_1_MatGrid               = ", n_1_matgrid});
        stop();
    }
    material_data_block_three::gettotaldopingformaterialgrid(doping);
    // The values are rescaled in place after the call has filled them: 1e24 m^-3 becomes 1e-6 per
    // cubic Angstrom.
    for (double& d : doping)
        d *= 1e-30;
    out::print({"Note GetDopingProfile: If semquill3's doping profile is used for NEGF"});
    out::print({"                       then the sum of n-type and p-type doping is taken."});
    out::print({"                       So make sure that you only specified n-type doping!"});
}

void getdopingprofile(int n, std::span<double> doping) {
    one_dimension("GetDopingProfile");
    node_count("GetDopingProfile", n);
    for (int i = 1; i <= n; ++i) {
        double total = 0.0, donors = 0.0;
        // The call delivers the total through its second argument and the donor part through the
        // pointer. The total is dropped, which is how p-type doping stays out of this profile.
        mod_dopant_density::getdopingdensity(address(i + 1), total, &donors);
        at1(doping, i) = donors * 1e-30;
    }
    out::print({"Note GetDopingProfile: If semquill3's doping profile is used for Green"});
    out::print({"                       then only n-type doping is taken, p-type is ignored."});
}

void getalloyprofile(int n, std::span<double> alloy, std::span<double> alloy_potential) {
    // The alloy-disorder potential is the one of the Monte Carlo mobility.
    getalloyprofile(n, alloy, alloy_potential, mobilitydeltadoped2deg::alloydisorderscatteringpotential);
}

// Taking the potential as a function pointer lets a caller replace its source while the checks and
// the alloy content stay the same. The pointer is called once per point, with the material grid
// index, and must not be null.
void getalloyprofile(int n, std::span<double> alloy, std::span<double> alloy_potential,
                     alloy_potential_service potential) {
    one_dimension("GetAlloyProfile");
    material_count("GetAlloyProfile", n);
    for (int i = 1; i <= n; ++i) {
        at1(alloy, i) = mod_get_alloy_concentration::getalloyconcentration(i);
        at1(alloy_potential, i) = potential(i, "Gamma");
    }
}

void getdielectricprofile(int n, std::span<double> eps_static, std::span<double> eps_optic) {
    one_dimension("GetDielectricProfile");
    material_count("GetDielectricProfile", n);
    for (int i = 1; i <= n; ++i) {
        at1(eps_static, i) = input_block_two::epsilon_material(i);
        at1(eps_optic, i) = input_block_two::dielectric_epsilon_optic(i);
    }
}

void getnonparabolicityprofile(int n, std::span<double> nonparabolicity) {
    one_dimension("GetNonParabolicityProfile");
    material_count("GetNonParabolicityProfile", n);
    for (int i = 1; i <= n; ++i)
        at1(nonparabolicity, i) = cb_new_nonpar(i, 1);
}

void geteffmassprofile(int n, std::span<double> mass) {
    one_dimension("GetEffMassProfile");
    node_count("GetEffMassProfile", n);
    // A run without a quantum region has no points under the device.
    const int points = gitter::map_qr_halvardv.size() > 0 ? gitter::map_qr_halvardv(1).number_of_points : 0;
    out::print({"map_qr_halvardV(num_qr)%number_of_points =", points});
    // Together with node_count this fixes the size of the quantum region: for n_1 = 101, n must be
    // 100 and the region must have 98 points. Without this check the index p below could run past
    // the mass table or miss part of it.
    if (n != points + 2) {
        out::print({"Error GetEffMassProfile: Inconsistent number of grid points."});
        out::print({"map_qr_halvardV(num_qr)%number_of_points: ", points});
        out::print({"NEGF grid:                                 ", n});
        out::print({"Please adjust your grids so that it holds:"});
        out::print({"map_qr_halvardV(num_qr)%number_of_points + 2 = green_grid_points"});
        stop();
    }
    // The quantum points 1..P lie under the NEGF points 2..n-1; the end
    // points repeat their neighbour.
    for (int i = 1; i <= n; ++i) {
        // For n = 100, points 1 and 2 both read p = 1, point 98 reads p = 97, and points 99 and
        // 100 both read p = 98.
        const int p = i == 1 ? 1 : (i == n ? n - 2 : i - 1);
        at1(mass, i) = get_m_cross("el", 1, 1, 1, p);
    }
}

void getpotential_phiv(int n, std::span<double> potential) {
    one_dimension("GetPotential_phiV");
    node_count("GetPotential_phiV", n);
    auto phi = [](int node) { return potentials::phiv(address(node)); };
    // Interior points take the mean of two neighbouring nodes, while the two end points take a
    // single nodal value. For n = 100, point 1 is phi(2), point 2 the mean of phi(2) and phi(3),
    // point 99 the mean of phi(99) and phi(100), and point 100 is phi(100).
    at1(potential, 1) = phi(2);
    for (int i = 2; i < n; ++i)
        at1(potential, i) = 0.5 * (phi(i) + phi(i + 1));
    at1(potential, n) = phi(n);
}

void getcbprofile(int n, std::span<double> cb) {
    one_dimension("GetCBProfile");
    node_count("GetCBProfile", n);
    // The shift by one skips the first boundary node: with n_1 = 101, point 1 reads node 2 and
    // point 100 reads node 101.
    for (int i = 1; i <= n; ++i)
        at1(cb, i) = physical_data::e_cm(1, address(i + 1));
    const double e = abs_charge();
    for (double& v : cb)
        v /= e;
}

void getbandprofile(array3<double>& band) {
    using gitter::n_2;
    using gitter::n_3;
    // The loops below index the band array with physical grid indices, so its extents must agree
    // in all three directions before anything is written.
    if (band.extent(1) != n_1 || band.extent(2) != n_2 || band.extent(3) != n_3)
        stop("Error GetBandProfile: The band array does not have the extents of the physical grid.");
    const double e = abs_charge();
    // Both terms are in J here, since the potential in V is multiplied by the charge; the common
    // division by e at the end turns the result into eV.
    auto v = [e](int a) { return physical_data::e_cm(1, a) - e * potentials::phiv(a); };
    const int dim = module_common_masks::domain_dimension;
    for (int z = 1; z <= n_3; ++z)
        for (int y = 1; y <= n_2; ++y)
            for (int x = 1; x <= n_1; ++x) {
                const int c = addressm(x, y, z);
                const int record = gitter::pointinfom(x, y, z);
                // A zero record marks a node whose value is read from its one address c. For other
                // nodes the values lie at consecutive addresses from c on, and the node type
                // decides which of them are used.
                if (record == 0) {
                    band(x, y, z) = v(c);
                    continue;
                }
                const char kind = gitter::punktartcv(record);
                if (dim == 1) {
                    band(x, y, z) = 0.5 * (v(c) + v(c + 1));
                } else if (dim == 2) {
                    // In two dimensions one address is picked and no mean is formed. An 'a' node
                    // at x = 5, y = 2 takes c + 1 when n_1 = 20, but at x = 19, y = 2 it takes c.
                    const bool second = (kind == '|' && x == 2) || (kind == '-' && y == 2) ||
                                        (kind == 'a' && x == 2) || (kind == 'a' && y == 2 && x != n_1 - 1);
                    band(x, y, z) = second ? v(c + 1) : v(c);
                } else if (dim == 3) {
                    // In three dimensions the line-type nodes average two addresses, and an 'a'
                    // node averages the eight addresses c to c + 7.
                    if (kind == '-' || kind == '|' || kind == '/') {
                        band(x, y, z) = 0.5 * (v(c) + v(c + 1));
                    } else if (kind == 'a') {
                        double sum = 0.0;
                        for (int o = 0; o < 8; ++o)
                            sum += v(c + o);
                        band(x, y, z) = sum / 8.0;
                    }
                }
            }
    for (double& b : band)
        b /= e;
}

// The name "hl" selects the second charge slot and any other name the first. The range tests run
// from left to right, so the cluster is looked up only once qc is known to be valid. The indices c
// and p go straight to the mass table, and the caller must keep them within its extents.
double get_m_cross(std::string_view carrier, int qc, int eq, int c, int p) {
    const auto& models = quantum_models::def_quantum_modelsm;
    const std::size_t charge = carrier == "hl" ? 1 : 0;
    if (qc < 1 || qc > static_cast<int>(models.size()) || eq < 1 ||
        eq > at1(models, qc).sg_chargeV[charge].num_sg)
        stop("Error get_m_cross: Quantum cluster " + std::to_string(qc) + " has no single-band equation " +
             std::to_string(eq) + " for '" + std::string(carrier) + "'.");
    return at1(at1(models, qc).sg_chargeV[charge].sg, eq).mass_quantizedm(c, p);
}

} // namespace sq3::functions
