// Inquiries on the contacts of the input (mod_poisson_regions): how many
// contacts of a kind there are, the region cluster and the values of the
// n-th contact of a kind, and the material grid points of a region cluster.
//
// Every function of a kind counts the contacts in increasing Poisson cluster
// number, so one n names the same contact throughout:
//
//     for (int n = 1; n <= mod_num_of_dirichlets::num_of_dirichlets(); ++n) {
//         const int c = mod_apply_dirichlet_to_cluster::apply_dirichlet_to_cluster(n);
//         for (int m : mod_dirichlet_grid_points::dirichlet_grid_points(c)) ...
//     }
//
// n counts from 1. A control argument is "voltage" or "current" (trailing
// blanks ignored). A contact that does not exist, or a control word that is
// neither, ends the run with the function's framed message. Nothing is
// stored and nothing is changed.
#pragma once

#include <span>
#include <string_view>

namespace sq3::mod_num_of_dirichlets {
int num_of_dirichlets();
}
namespace sq3::mod_num_of_neumanns {
int num_of_neumanns();
}
namespace sq3::mod_num_of_mixed {
int num_of_mixed();
}
namespace sq3::mod_num_of_fermis {
int num_of_fermis();
}
namespace sq3::mod_num_of_fermis_linear {
int num_of_fermis_linear();
}
namespace sq3::mod_num_of_ohmics {
int num_of_ohmics(std::string_view control);
}
namespace sq3::mod_num_of_schottkys {
int num_of_schottkys(std::string_view control);
}

// The region cluster of the n-th contact of the kind.
namespace sq3::mod_apply_dirichlet_to_cluster {
int apply_dirichlet_to_cluster(int n);
}
namespace sq3::mod_apply_neumann_to_cluster {
int apply_neumann_to_cluster(int n);
}
namespace sq3::mod_apply_mixed_to_cluster {
int apply_mixed_to_cluster(int n);
}
namespace sq3::mod_apply_fermi_to_cluster {
int apply_fermi_to_cluster(int n);
}
namespace sq3::modapplyfermilineartocluster {
int apply_fermilinear_to_cluster(int n);
}
namespace sq3::mod_apply_ohmic_to_cluster {
int apply_ohmic_to_cluster(int n, std::string_view control);
}
namespace sq3::mod_apply_schottky_to_cluster {
int apply_schottky_to_cluster(int n, std::string_view control);
}

// Values of the n-th contact of the kind, as the input gives them (V, V/m, eV).
namespace sq3::mod_potential_for_dirichlet {
double potential_for_dirichlet(int n);
}
namespace sq3::mod_voltage_for_dirichlet {
double voltage_for_dirichlet(int n);
}
namespace sq3::mod_field_for_neumann {
double field_for_neumann(int n);
}
namespace sq3::mod_potential_for_mixed {
double potential_for_mixed(int n);
}
namespace sq3::mod_voltage_for_mixed {
double voltage_for_mixed(int n);
}
namespace sq3::mod_field_for_mixed {
double field_for_mixed(int n);
}
namespace sq3::mod_voltage_for_fermi {
double voltage_for_fermi(int n);
}
namespace sq3::mod_voltage_for_fermi_linear {
double voltage_for_fermi_linear(int n);
}
// The four below count only the contacts of the control in their name.
namespace sq3::mod_voltage_for_ohmic {
double voltage_for_ohmic(int n);
}
namespace sq3::mod_current_for_ohmic {
double current_for_ohmic(int n);
}
namespace sq3::mod_voltage_for_schottky {
double voltage_for_schottky(int n);
}
namespace sq3::mod_current_for_schottky {
double current_for_schottky(int n);
}
namespace sq3::mod_barrier_for_schottky {
double barrier_for_schottky(int n, std::string_view control);
}

// The material grid point numbers of region cluster c (1 .. number of region
// clusters), a view of the cluster's own list. The six differ only in their
// messages.
namespace sq3::mod_dirichlet_grid_points {
std::span<const int> dirichlet_grid_points(int c);
}
namespace sq3::mod_neumann_grid_points {
std::span<const int> neumann_grid_points(int c);
}
namespace sq3::mod_mixed_grid_points {
std::span<const int> mixed_grid_points(int c);
}
namespace sq3::mod_fermi_grid_points {
std::span<const int> fermi_grid_points(int c);
}
namespace sq3::mod_ohmic_grid_points {
std::span<const int> ohmic_grid_points(int c);
}
namespace sq3::mod_schottky_grid_points {
std::span<const int> schottky_grid_points(int c);
}
