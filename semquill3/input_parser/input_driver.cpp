#include "input_parser/input_driver.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "bio/read_ion_info.hpp"
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_optics.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/get_control_numeric.hpp"
#include "electronic_structure/TightBinding/lacewright/read_tight_binding_params.hpp"
#include "electronic_structure/TightBinding/read_layer_info.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/get_domain_info.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/contacts/module_get_poisson_clusters.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/current_cluster/mod_get_current_clusters.hpp"
#include "input_parser/current_cluster/mod_get_current_models.hpp"
#include "input_parser/current_cluster/mod_quant_recombination.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/doping/impurity_parameters.hpp"
#include "input_parser/doping/read_doping_info.hpp"
#include "input_parser/global_settings.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/grid/module_get_grid_info.hpp"
#include "input_parser/interfaces/read_mat_interfaces.hpp"
#include "input_parser/material_models/allocate_material_models.hpp"
#include "input_parser/material_models/default_material_models.hpp"
#include "input_parser/material_models/read_wz_binary_models.hpp"
#include "input_parser/material_models/read_wz_ternary_models.hpp"
#include "input_parser/material_models/read_zb_binary_models.hpp"
#include "input_parser/material_models/read_zb_ternary_models.hpp"
#include "input_parser/material_models/record_ranges.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/mod_labels.hpp"
#include "input_parser/orientation/material_orientation.hpp"
#include "input_parser/orientation/normalize_principal_axes.hpp"
#include "input_parser/quantum_cluster/mod_get_quantum_clusters.hpp"
#include "input_parser/quantum_cluster/mod_get_quantum_models.hpp"
#include "input_parser/read_and_analyze_input.hpp"
#include "input_parser/read_profile_parameters/read_alloy_info.hpp"
#include "input_parser/region_cluster/get_material_info.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"
#include "output/get_control_output.hpp"
#include "spintronics/common_spin.hpp"

namespace sq3::input_driver_module {

namespace {

// The progress line of a step, printed above debug level 2.
void done(std::string_view step) {
    if (system_specific_module::debuglevel > 2) out::print({"done " + std::string(step)});
}

} // namespace

void input_driver(const std::string& inputfilenamec, bool inputfilenamegivenl,
                  const std::string& databasefilenamec, bool databasefilenamegivenl) {
    // Parse the input file; the keyword definitions are read first.
    read_and_analyze_input(inputfilenamec, inputfilenamegivenl, false);
    // Parse the material database against its own definitions.
    d_read_and_analyze_input(databasefilenamec, databasefilenamegivenl);

    const std::string rule = " " + std::string(78, '-');
    out::line("");
    out::line(rule);
    out::line(" Processing input file.");
    out::line(rule);

    read_global_settings();
    directoryfileexist::directoryexist(directoryfileexist::getglobaldirectoryname(""));
    warnings_on_off(mod_labels::warningflagl);
    read_constants_and_scaling();
    read_global_parameters();

    // The simulation domain, its regions, the geometry grid and the region
    // clusters; the domain borders and the region data pass between them.
    domain_boundaries_type domain_boundaries;
    get_domain_info(domain_boundaries);
    int number_of_regions = 0;
    std::vector<int> region_numbers, region_priorities;
    std::vector<region_planes_type> region_planes;
    mod_check_regions::check_regions(domain_boundaries, number_of_regions, region_numbers, region_priorities,
                                     region_planes);
    module_get_grid_info::get_grid_info(domain_boundaries, region_planes);
    module_common_grid_conversion::init_common_grid_conversion();
    std::vector<int> cluster_numbers;
    mod_cluster_regions::cluster_regions(domain_boundaries, region_numbers, region_priorities,
                                         cluster_numbers, mod_labels::warningflagl);
    gitter::num_region_clusters = static_cast<int>(cluster_numbers.size());

    // The materials and their parameters.
    get_material_info(gitter::num_region_clusters);
    done("get_material_info");
    // The parameter records of the materials, filled from the database.
    alloc_mat_models();
    done("alloc_mat_models");
    // The input's overrides of the zincblende and then the wurtzite records.
    read_zb_binary_models();
    done("read_zb_binary_models");
    read_zb_ternary_models();
    done("read_zb_ternary_models");
    read_wz_binary_models();
    done("read_wz_binary_models");
    read_wz_ternary_models();
    done("read_wz_ternary_models");
    // A material whose type neither the database nor an override describes
    // stops the run before anything reads its record.
    material_models::require_filled_records();
    // The database's band masses are held to the sign of the overrides' ranges.
    material_models::check_band_masses();
    // Then the principal axes of the band minima become unit vectors.
    mod_normalize_principal_axes::normalize_principal_axes();
    done("normalize_principal_axes");

    // The alloy profiles of the materials, before the doping input.
    module_read_alloy_info::read_alloy_info();
    done("read_alloy_info");

    // The doping functions and the impurities they place.
    doping_input::read_doping_info();
    done("read_doping_info");
    impurity_input::read_impurity_info();
    done("read_impurity_info");

    // The dimension and the controls.
    get_flow_control::set_dimension();
    done("set_dimension");
    get_flow_control::get_flow_control_input();
    done("get_flow_control_input");
    get_control_numeric::get_numeric_control();
    done("get_numeric_control");
    get_control_magnetic::get_control_magnetic_field();
    done("get_control_magnetic_field");
    get_control_electricfield::get_control_electric_field();
    done("get_control_electric_field");
    // The spin NEGF controls, read whether or not the section is there.
    get_control_negf::get_control_negf_spin();
    done("get_control_NEGF_spin");
    // The Monte Carlo controls, read whether or not the block is there.
    mod_control_montecarlo::get_control_montecarlo();
    done("get_control_MonteCarlo");
    // Then the crystal of every material is oriented on its substrate.
    mod_material_orientation::material_orientation();
    done("material_orientation");

    // The contacts, first of the cluster readers.
    module_get_poisson_clusters::get_poisson_clusters();
    done("get_poisson_clusters");

    // The quantum regions and clusters, then the quantum models.
    mod_get_quantum_clusters::get_quantum_clusters(domain_boundaries);
    done("get_quantum_clusters");
    mod_get_quantum_models::get_quantum_models();
    done("get_quantum_models");

    // The current regions and clusters, then the current models; the
    // current models are read on every run.
    const int current_clusters = mod_get_current_clusters::get_current_clusters(domain_boundaries);
    done("get_current_clusters");
    get_control_numeric::check_coupled_current_solver(current_clusters);
    mod_get_current_models::get_current_models();
    done("get_current_models");
    // The quantum-state recombination rates refer to the quantum clusters.
    mod_get_quant_recombination::get_quant_recombination_input();
    done("get_quant_recombination_input");
    // The material interfaces and their states refer to the material numbers.
    mod_read_mat_interfaces::read_mat_interfaces();
    done("read_mat_interfaces");
    // The electrolytes with their buffers, inside the domain.
    mod_readelectrolyteinfo::readelectrolyteinfo(domain_boundaries);
    done("read_electrolyte_info");
    // The ions take the buffer ions and the region of electrolyte 1.
    mod_read_ion_info::read_ion_info(domain_boundaries);
    done("read_ion_info");
    // The atomic layers of the tight-binding input.
    mod_read_layer_info::read_layer_info();
    done("read_layer_info");

    // After the quantum- and current-cluster readers and the other
    // region-based readers: the material grid, the last geometry step.
    define_geometry::match_geo_to_fid();

    // The voltage sweeps refer to the contacts by their numbers.
    voltage_sweep::get_voltage_sweep();
    done("get_voltage_sweep");

    // The output and special controls, after the voltage sweeps; the
    // tight-binding controls come between the output and the optics controls.
    get_control_output::get_control_out();
    done("get_control_out");
    mod_get_control_cinchel::get_control_cinchel();
    done("get_control_cinchel");
    mod_control_tight_binding::get_control_tight_binding();
    done("get_control_tight_binding");
    get_control_optics::get_control_optics();

    out::line(" Processing of input file finished.");
    out::line("");
}

} // namespace sq3::input_driver_module
