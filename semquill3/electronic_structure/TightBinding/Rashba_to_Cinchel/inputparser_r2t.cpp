/*
 * Copies the control settings and the device's layers into the shared state general_input and
 * lattice_mod and checks them on the way. For a layered structure, inputparser checks the layer
 * count, sizes the tables, copies settings and ions, turns ion names into atom numbers and at last
 * checks the stacking, which needs the full table. For bulk, inputparser_bulk takes the material
 * and strain of one grid point instead and shares just the k setting. Input that fails a check
 * ends the run.
 */
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/inputparser_r2t.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/layer_inquiry_funcs.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "strain/strain_tensor_access.hpp"

#include <cmath>

namespace sq3::general_input {

// inputparser sets all of these; inputparser_bulk sets the sampling type and kx0, ky0, kz0 and
// leaves the rest as they were.
std::string ktypeC;
double kx0 = 0.0, ky0 = 0.0, kz0 = 0.0;
char eigvec_flag = 'N';
double eta = 0.0;
std::array<int, 2> lay_potv{};
std::array<double, 2> pot_nodev{};

// Restores the initial values above; a variable added there has to be added here too, or it keeps
// its value past a reset.
void reset() {
    ktypeC.clear();
    kx0 = ky0 = kz0 = eta = 0.0;
    eigvec_flag = 'N';
    lay_potv = {};
    pot_nodev = {};
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::general_input

namespace sq3::lattice_mod {

double a_lateral = 0.0;
// First index 1 or 2 for the ion, second index the layer from 1; layconcm has the same shape.
farray<int, 2> layatomm;
farray<double, 2> layconcm;

void reset() {
    a_lateral = 0.0;
    layatomm.deallocate();
    layconcm.deallocate();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::lattice_mod

namespace sq3::mod_inputparser {

namespace {

namespace cc = mod_cinchel_control;
namespace gi = general_input;
namespace lm = lattice_mod;
namespace li = mod_layer_inquiry_funcs;

// With ten states per layer this allows 400 layers, so 404 layers stop the run.
constexpr int max_ham_dim = 4000;
constexpr std::size_t ion_name_width = 20;

// The k setting, shared by both structure inputs.
void k_setting() {
    gi::ktypeC = cc::k_vectors_sampletypec.substr(0, cc::sample_type_width);
    out::print({"k-vectors-sample-type = ", std::string(fortran_text::trim(gi::ktypeC)), " (ktypeC)"});
    gi::kx0 = cc::k_vectorv[0];
    gi::ky0 = cc::k_vectorv[1];
    gi::kz0 = cc::k_vectorv[2];
    out::print({"k vector: "});
    out::print({"kx0 = ", gi::kx0, " [2pi/a]"});
    out::print({"ky0 = ", gi::ky0, " [2pi/a]"});
    out::print({"kz0 = ", gi::kz0, " [2pi/a]"});
}

void check_layer_count(int n) {
    // Tested before the remainder because 0 is a multiple of 4 and would pass the second test.
    if (n < 4) {
        out::line(" Error cinchel: number of layers must be >= 4. It must be integer multiple of 4, e.g. 4, "
                  "8, 12, ...");
        stop();
    }
    if (n % 4 != 0) {
        out::line(" Error cinchel: number of layers must be multiple of 4, e.g. 4, 8, 12, ...");
        stop();
    }
    if (n > max_ham_dim / 10) stop("ERROR - max dimension of H set in module exceeded");
}

// Number of the atom whose name is the first two characters of `name`, or 0.
int atom_number(const std::string& name, const mod_materialinput::atom_table& atomv) {
    // GaAs is cut to Ga and a one-letter name such as N is padded to two characters, since the
    // comparison is exact, including case.
    std::string two = name.substr(0, 2);
    two.resize(2, ' ');
    for (int i = 1; i <= tb_params::nr_atoms; ++i)
        if (at1(atomv, i) == two) return i;
    return 0;
}

// Negative for a cation, positive for an anion, 0 for the blank entry.
int kind(int s, int l) {
    return lm::layatomm(s, l) - 10;
}

void check_stacking(int n) {
    if (lm::layatomm(1, 1) > 9) stop("ERROR first layer must be cation-layer presently");
    if (lm::layatomm(2, 1) > 10) stop("ERROR in first layer appear mixed anions cations");
    for (int l = 1; l <= n - 1; ++l) {
        // A blank second ion has kind 0, so the product is 0 and a pure layer passes. Atom 3 mixed
        // with atom 12 gives -7 * 2 = -14 and stops; atom 3 followed by atom 5 in the next layer
        // gives -7 * -5 = 35 and stops as well.
        if (kind(1, l) * kind(2, l) < 0) stop("ERROR in one layer appear mixed anions cations");
        if (kind(1, l) * kind(1, l + 1) > 0)
            stop(" ERROR input sequence does not alternate cation and anion layers");
    }
    // The loop looks at layer l + 1 and so ends at n - 1, which leaves this test for the last
    // layer.
    if (kind(1, n) * kind(2, n) < 0) stop("ERROR in last layer appear mixed anions cations");
}

} // namespace

stack_size inputparser(const mod_materialinput::atom_table& atomv) {
    stack_size r;
    const int n = li::number_of_all_layers();
    out::write("(A,I10)", {" number of layers: nr_layers = ", n});
    // The count has to pass before it sizes the tables and the Hamiltonian dimension, which is 80
    // for 8 layers.
    check_layer_count(n);
    r.nr_layers = n;
    r.ham_dim = 10 * n;
    lm::layatomm.allocate({2, n}, 0);
    lm::layconcm.allocate({2, n}, 0.0);

    k_setting();
    const std::string_view eigenvectors = fortran_text::trim(cc::calculateeigenvectorsc);
    if (eigenvectors == "no") {
        gi::eigvec_flag = 'N';
    } else if (eigenvectors == "yes") {
        gi::eigvec_flag = 'V';
    } else {
        std::string setting = cc::calculateeigenvectorsc.substr(0, 20);
        setting.resize(20, ' ');
        out::line(" Error cinchel: CalculateEigenvectorsC ill-defined. CalculateEigenvectorsC = " + setting);
        stop();
    }
    out::print({"eigvec_flag = ", std::string(1, gi::eigvec_flag)});

    // The in-plane lattice constant: that of the substrate of material 1 (nm).
    lm::a_lateral = at1(module_type_material_info::material_info, 1).substrate_lattice_constants[0];
    // Printed in nm first, then turned into Angstrom for the later steps: 0.565 nm becomes 5.65.
    out::print({"lateral lattice constant: a_lateral = ", lm::a_lateral, " [nm]"});
    lm::a_lateral *= 10.0;

    gi::eta = cc::powerofdistancedependence;
    out::print({"power-of-distance-dependence = ", gi::eta});

    gi::pot_nodev = {cc::potentialenergyleft, cc::potentialenergyright};
    out::print({"potential energy added to first layer = ", gi::pot_nodev[0], " [eV]"});
    out::print({"potential energy added to last  layer = ", gi::pot_nodev[1], " [eV]"});
    out::print({"Values in between are interpolated."});
    gi::lay_potv = {1, n};

    cc::ionv.assign(static_cast<std::size_t>(n), {});
    for (int m = 1; m <= n; ++m) {
        cc::type_ion_record& ion = at1(cc::ionv, m);
        ion.name1 = li::name_of_ion(m, 1).substr(0, ion_name_width);
        ion.concentration1 = li::concentration_of_ion(m, 1);
        ion.name2 = li::name_of_ion(m, 2).substr(0, ion_name_width);
        ion.concentration2 = li::concentration_of_ion(m, 2);
        out::print({"layer ", m, ":"});
        out::print({std::string(fortran_text::trim(ion.name1)), ion.concentration1});
        out::print({std::string(fortran_text::trim(ion.name2)), ion.concentration2});
    }

    for (int l = 1; l <= n; ++l) {
        const cc::type_ion_record& ion = at1(cc::ionv, l);
        // Shares of 0.3 and 0.695 sum to 0.995 and pass; they are stored as given, not rescaled to
        // 1.
        if (std::abs(ion.concentration1 + ion.concentration2 - 1.0) > 0.01)
            stop("ERROR concentrations do not add to 1.0 in each layer");
        const int a1 = atom_number(ion.name1, atomv);
        const int a2 = atom_number(ion.name2, atomv);
        // Both names must be in the table, so a pure layer also needs a second name that matches
        // an entry.
        if (a1 == 0 || a2 == 0) stop("ERROR - invalid material in input");
        lm::layatomm(1, l) = a1;
        lm::layconcm(1, l) = ion.concentration1;
        lm::layatomm(2, l) = a2;
        lm::layconcm(2, l) = ion.concentration2;
    }
    check_stacking(n);
    return r;
}

bulk_input inputparser_bulk(std::size_t width) {
    bulk_input r;
    const int point = 1;
    const int material = at1(module_cluster_to_material::cluster_to_material,
                             at1(mod_belongs_to_cluster::belongs_to_cluster, point));
    // Cut or padded to exactly width characters: with width 6, GaAs gets two trailing blanks.
    r.material_name = at1(module_type_material_info::material_info, material).material_name.substr(0, width);
    r.material_name.resize(width, ' ');

    const matrix3 t = getstraintensor_cxyz(point);
    // The xx component stands for the biaxial strain; the other components are printed but not
    // returned.
    r.strain = t[0][0];
    out::print({"strain tensor with respect to crystal coordinate system"});
    for (const auto& row : t) {
        std::string line = " (";
        for (double x : row)
            line += out::sformat("(1x,F14.9)", {x});
        out::line(line + " )");
    }
    out::write("(A,I7,A)",
               {" for material grid point = ", point, "   (The grid point used could be generalized.)"});
    out::print({"I assume that growth-direction is along z."});
    out::write(
        "(A,F14.9)",
        {" biaxial strain that is used for further tight-binding calculations:  eps_|| = eps_xx = eps_yy = ",
         r.strain});
    k_setting();
    return r;
}

} // namespace sq3::mod_inputparser
