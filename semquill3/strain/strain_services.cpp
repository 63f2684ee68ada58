#include "strain/strain_services.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "output/control_output.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/elasticity_matrix.hpp"
#include "strain/strain_matrix.hpp"
#include "strain/strain_tensor_access.hpp"

#include <cmath>
#include <string>

namespace sq3::strain_services {

void calculate_strain() {
    not_available("calculate_strain");
}

voigt::voigt_vector getstrainvoigtcalcsystem(int n) {
    if (control_numeric::newstrainroutinel) {
        out::line("Error GetStrainVoigtCalcSystem: Internal error. Routine has to be generalized.");
        stop();
    }
    voigt::voigt_vector e{};
    voigt::convert_tensor_to_voigt(strain_matrix::extract_strain_for_halvard(n, false), e);
    return e;
}

namespace {

void energy_lines(double E, const std::string& ev_unit, const std::string& gj_unit) {
    const int dim = module_common_masks::domain_dimension;
    const double e = std::abs(mod_physical_constants::electron_charge);
    const double volume = gitter::simulationvolume;
    out::write("(A,EN18.8,1x,A)", {" energy density of elastic deformation (average) = ",
                                   E / volume * std::pow(mod_input_scaling::l0, dim), ev_unit});
    out::write("(A,EN18.8,1x,A)", {std::string(49, ' ') + "= ", E / volume * e / 1e9, gj_unit});
}

} // namespace

void calculateelasticenergy() {
    if (!control_output::elasticenergydensityout_l) return;
    auto& density = strain_data::elasticenergydensityv;
    const int np = define_geometry::n_material_points;
    if (density.allocated()) {
        out::line("Error CalculateElasticEnergy: Allocation failed.");
        stop();
    }
    density.allocate({np}, 0.0);
    const int dim = module_common_masks::domain_dimension;
    const bool second = !control_numeric::newstrainroutinel && dim > 1 && flow_control::strain_minimization;
    double E = 0, E2 = 0;
    for (int i = 1; i <= np; ++i) {
        const double V = gitter::materialgridvolumev(i);
        const auto e = strain_access::getstrain_voigtnotation_cxyz(i);
        const double w = mod_get_elasticity::getelasticenergydensity(i, e);
        density(i) = w;
        E += V * w;
        if (second) {
            const auto e2 = getstrainvoigtcalcsystem(i);
            double q = 0;
            for (int a = 1; a <= 6; ++a)
                for (int b = 1; b <= 6; ++b)
                    q += at1(e2, a) * strain_matrix::elasticitymatrix_materialgridm(a, b, i) * at1(e2, b);
            E2 += V * 0.5 * q;
        }
    }
    const double charge = std::abs(mod_physical_constants::electron_charge);
    E /= charge;
    E2 /= charge;
    out::write("(A,EN18.8,A)", {" energy of elastic deformation = ", E, " [eV]"});
    if (second) out::write("(A,EN18.8,A)", {" energy of elastic deformation = ", E2, " [eV]"});
    const std::string ev_unit = dim == 1 ? "[eV/nm]" : dim == 2 ? "[eV/nm^2]" : "[eV/nm^3]";
    const std::string gj_unit = dim == 1 ? "[GJ/m]" : dim == 2 ? "[GJ/m^2]" : "[GJ/m^3]";
    energy_lines(E, ev_unit, gj_unit);
    if (second) {
        energy_lines(E2, ev_unit, gj_unit);
        strain_matrix::elasticitymatrix_materialgridm.deallocate();
        out::print({"ElasticityMatrix_MaterialGridM has been deallocated."});
    }
}

} // namespace sq3::strain_services
