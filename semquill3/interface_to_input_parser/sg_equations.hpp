// The single-band Schroedinger equations of a quantum cluster, built from the
// quantum models of the input and the band structures of the cluster's
// materials: which model treats each band (get_models), how many equations
// each carrier needs (get_number_schroedinger), how each equation splits into
// degeneracy entries (getdegeneracyschroedinger) and the data of one
// equation (get_sg_el_data, get_sg_hl_data); also the k.p model data of a
// cluster (get_kp_data).
//
// Vocabulary. A bulk conduction band has minima (valleys); strain splits it
// into sub-bands, numbered consecutively over the bulk bands. An electron
// equation stands for one sub-band of a bulk band named by a single-band
// model; its degeneracy entries are the groups of its minima whose masses
// agree, each doubled into a Neumann and a Dirichlet copy of weight 0.5 when
// a quantized axis has the mixed boundary condition (Neumann copy first). A
// hole equation stands for one valence band: one entry, or two copies.
// Boundary codes: 0 "neu", 1 "dir", 2 "mix", 3 "per".
//
// One scan of a cluster and carrier (sg_cluster_scan) decides the band
// flags, the equation numbering and the entries; the entry counts and the
// equation data both come from it, so they cannot disagree.
//
// Index base: bands, minima, equations, entries, materials and points are
// 1-based, as in the arrays of the quantum-state store.
#pragma once

#include "input_parser/material_parameters/cb_vb_masses/cb_vb_trans_matrix_mass.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "numerical_library/farray.hpp"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::sg_equations {

// What the single-band set-up reads of the band parameters of a material.
// The defaults call the band-structure accessors; a test may replace them.
struct sg_band_access {
    // The conduction-band structure of a material before strain splitting,
    // with the sub-band of every minimum.
    std::function<const mod_new_band_struc::old_band_struc&(int material)> band_structure;
    std::function<int(int material)> num_vbands;
    std::function<int(int material, int band)> vb_degeneracy;
    std::function<matrix3x3(int material, int band, int minimum, double x)> cb_imxyz;
    // Inverse hole-mass tensor of a valence band at a material grid point.
    std::function<matrix3x3(int material, int band, double x, int point)> vb_imxyz;
    std::function<std::array<double, 3>(int material, int band, double x)> cb_masses;
    // Material number of a material grid point and its alloy content there.
    std::function<int(int point)> material_of_point;
    std::function<double(int point, int material)> alloy_content;
};
sg_band_access& band_access();

// In-plane inverse mass of a 1D structure quantized along `direction`
// (three 0/1 flags): the geometric mean of the eigenvalues of the in-plane
// block of the inverse-mass tensor m; mass_parallel is its inverse.
double get_imass_parallel(const matrix3x3& m, const std::array<int, 3>& direction);
double mass_parallel(const matrix3x3& m, const std::array<int, 3>& direction);

// Model word of every band of every cluster-local material: "sg_1b",
// "kp_8b", "kp_6b", "kp_4b" or "class". treat_elc(i, s) for the strain-split
// conduction bands s of material i, treat_hlc(i, l) for its valence bands.
void get_models(int num_qc, int num_mat_qc, std::span<const int> matv, int max_cond, int max_valence,
                array1<int>& num_condv, array1<int>& num_valv, array2<std::string>& treat_elc,
                array2<std::string>& treat_hlc);

// Checks that the materials of the cluster have the same bulk conduction
// bands and minima, and counts the single-band equations of each carrier.
void get_number_schroedinger(int num_qc, int num_mat_qc, std::span<const int> matv, int& num_sg_el,
                             int& num_sg_hl);

// One degeneracy entry of an equation.
struct sg_entry {
    int num_minima = 0;
    int spin_degeneracy = 0;
    std::array<int, 3> codes{}; // boundary code per quantized axis (0 or 1 for a split copy)
    double weight = 1.0;
    std::vector<std::array<int, 2>> pairs; // (bulk band, minimum); the first is the representative
};

// The scan of one cluster and carrier: band flags and model data per band,
// the equation numbering and the entries of every equation.
struct sg_cluster_scan {
    int carrier = 1; // 1 electrons, 2 holes
    int num_qc = 0;
    std::vector<int> matv;
    int nb = 0;                                   // bulk bands of the carrier
    mod_new_band_struc::old_band_struc structure; // electrons: the cluster's combined structure
    std::vector<int> quantize;                    // (nb), 1 when a single-band model names the band
    std::vector<std::array<int, 3>> direction;    // quantization flags per band
    std::vector<std::array<int, 3>> boundary;     // codes of the 1st .. dim-th quantized axis
    std::vector<int> multiplicity;                // 2 when a code of the band is mixed
    std::vector<int> eigenvalues;
    std::vector<double> energy_max, occupancy_max, occupancy_min;
    std::vector<std::string> separation;
    std::vector<std::array<int, 3>> num_k;
    std::vector<int> num_schroedv;              // sub-band (electrons) or band (holes) -> equation, 0 none
    std::vector<int> num_schroed_old;           // equation -> bulk band
    std::vector<std::vector<sg_entry>> entries; // per equation
    int num_sg() const { return static_cast<int>(num_schroed_old.size()); }
};
// "el" or "hl"; any other word stops with `routine` in the message.
sg_cluster_scan scan_cluster(std::string_view routine, std::string_view chargeC, int num_qc,
                             std::span<const int> matv);

// Entry counts and the band of every material for every equation of the
// carrier, with the printed equation counts. num_sg must be the count of
// get_number_schroedinger.
void getdegeneracyschroedinger(std::string_view chargeC, int num_qc, int num_sg, array1<int>& num_deg,
                               int num_mat_qc, std::span<const int> matv, array2<int>& bandnumv);
void getdegeneracyschroedinger(const sg_cluster_scan& scan, int num_sg, array1<int>& num_deg,
                               array2<int>& bandnumv);

// The data of one equation, nd = its entry count and npts the cluster's
// material points (auxiliaryv, in halvard_grid_points order).
struct sg_equation_data {
    array1<double> scalev;                           // (nd)
    array1<int> minimumv;                            // (nd) electrons: the minimum of each entry's first pair
    std::vector<std::vector<std::string>> boundaryc; // [direction][entry]
    array2<double> degeneracy;                       // (nd, num_mat)
    array3<double> mv;                               // (nd, npts, 3)
    array4<double> imm;                              // (nd, npts, 3, 3)
    int num_eigenvalues = 0;
    double energy_max = 0, occupancy_max = -1, occupancy_min = -1;
    std::string separation;
    int num_K_x = 1, num_K_y = 1, num_K_z = 1;
    array3<double> mvold;           // (nd, npts, 2)
    array2<double> m_parv;          // (nd, npts)
    array2<double> mass_quantizedm; // (nd, npts)
};
// Electrons: counts holds the entry count of every equation, as
// getdegeneracyschroedinger gave them; a count that differs from the scan stops.
void get_sg_el_data(int num_qc, int equation, std::span<const int> counts, std::span<const int> matv,
                    int num_sg, std::span<const int> auxiliaryv, sg_equation_data& out);
// Holes: nd is the entry count of the requested equation.
void get_sg_hl_data(int num_qc, int equation, int nd, std::span<const int> matv,
                    std::span<const int> auxiliaryv, sg_equation_data& out);
// The same from a scan already made.
void get_sg_data(const sg_cluster_scan& scan, int equation, std::span<const int> counts,
                 std::span<const int> auxiliaryv, sg_equation_data& out);

// The k.p model of the cluster and carrier. Outputs not set from a k.p model
// keep the caller's values; the counts start at 1, k_range at 0, kpL false.
struct kp_model_data {
    std::string kind_kp1C; // "8x8", "6x6" or "4x4"
    int num_kpar = 1, num_K_x = 1, num_K_y = 1, num_K_z = 1;
    int num_kpar_line = 0;          // input line of num_kpar; 0 when the default
    std::string int_methodC;        // "1D", "2D", "DO" or "--"
    std::string k_range_det_method; // "bulk-dispersion-analysis", "k-max-input" or "--"
    double k_range = 0;
    bool kpL = false;
    std::array<std::string, 3> boundary_kpc;
    int num_eigenvals = 0;
    double kp_energy_max = 0;
    std::string SeparationModelC;
};
void get_kp_data(int num_qc, std::string_view chargeC, std::string& kind_kp1C, int& num_kpar, int& num_K_x,
                 int& num_K_y, int& num_K_z, std::string& int_methodC, std::string& k_range_det_method,
                 double& k_range, bool& kpL, std::span<std::string> boundary_kpc, int& num_eigenvals,
                 double& kp_energy_max, std::string& SeparationModelC);
void get_kp_data(int num_qc, std::string_view chargeC, kp_model_data& d);

void reset();

} // namespace sq3::sg_equations
