/*
 * Runs the strain step as one fixed sequence: Voigt map, strain source, elastic energy, then the
 * requested files. The flow-control flags are tested in order and the first one set decides the
 * source, so an import wins over every model. The strain itself passes between the steps through
 * shared module data, not through arguments or return values. A file-local flag, restored by the
 * registered reset, separates the first call of a run from the later sweep steps.
 */
#include "strain/strain_control.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "in_out_unformatted/save_data.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "output/control_output.hpp"
#include "output/mod_import_data.hpp"
#include "profiles/displacements.hpp"
#include "profiles/strain_output.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/strain_services.hpp"
#include "strain/voigt.hpp"

namespace sq3::mod_set_strain {

namespace {

// True until set_strain has run once; reset sets it back, so the next call counts as a first one
// again.
bool first_call = true;

void reset() {
    first_call = true;
}
const run_state::registrar registered{reset};

// After the stop of the strain minimization of a 1D run without the new
// strain routine: the model's line, and the routine's switch where the
// input gives it.
void place_minimization_in_1d() {
    std::string value;
    // Stays at -1 unless the lookup finds the keyword; the tests below take only a positive number
    // as a place in the input.
    int line = -1;
    block_entries::count_given("$numeric-control", block_entries::source::input_file, "new-strain-routine",
                               value, line);
    // This message has to be built before the next lookup, which reuses value for the strain
    // model's text.
    out::line(" strain-calculation = strain-minimization in 1D takes 'new-strain-routine = yes' in "
              "$numeric-control; " +
              (line > 0 ? "the input gives new-strain-routine = " + value + "."
                        : std::string("the input gives none.")));
    int model_line = -1;
    block_entries::count_given("$simulation-flow-control", block_entries::source::input_file,
                               "strain-calculation", value, model_line);
    if (model_line > 0) {
        out::line(" The model stands at:");
        block_entries::place_lines(model_line, "$simulation-flow-control", "strain-calculation",
                                   block_entries::labels::compact);
    }
    if (line > 0) {
        out::line(" The switch stands at:");
        block_entries::place_lines(line, "$numeric-control", "new-strain-routine",
                                   block_entries::labels::compact);
    }
}

} // namespace

void set_strain(std::optional<int> step) {
    namespace fc = flow_control;
    namespace co = control_output;
    voigt::initializevoigtnotation(strain_data::map_tensor_to_voigtm);
    if (first_call) {
        // Only the first call drops um; in a sweep, steps 2, 3 and so on leave whatever it holds
        // in place.
        strain_data::um.deallocate();
        first_call = false;
    }
    const bool layers = module_common_masks::domain_dimension == 1;
    const std::string raw_in(fortran_text::trim(fc::raw_directory_in));

    if (mod_import_data::import_strain_datal) {
        out::line("  strain-calculation  = $import-data-on-material-grid (import-strain)");
    } else if (fc::no_strain_l) {
        out::line("  strain-calculation  = zero-strain-amorphous");
        // No strain is computed in this branch; the flag alone records that the strain tensor is
        // zero.
        strain_data::straintensorzerol = true;
    } else if (fc::homogeneous_strain) {
        out::line("  strain-calculation  = homogeneous-strain");
        if (!layers) {
            out::line("  WARNING: 'homogeneous-strain' only works for layers (e.g. in 1D) ");
            out::line("  where the strain is homogeneous in 2 directions.");
            out::line("  Make sure that this is appropriate for your 2D/3D geometry.");
        }
    } else if (fc::strain_minimization) {
        out::line("  strain-calculation  = strain-minimization");
        out::line("  Now calculate strain.");
        // With domain dimension 1 and the switch off the run stops here; dimension 2 or 3 goes on
        // whatever the switch says.
        if (layers && !control_numeric::newstrainroutinel) {
            out::line(
                "Error set_strain: Numerical strain in 1D is possible only if 'new-strain-routine = yes'.");
            place_minimization_in_1d();
            stop();
        }
        strain_services::calculate_strain();
        out::line("  Calculation of strain finished.");
    } else if (fc::raw_strain_inl) {
        out::line("  strain-calculation  = raw-strain-in");
        out::write("(A,A)", {"  Now read in strain from: ", raw_in});
        // The reader gets the directory as stored; the trimmed copy serves only the message above.
        read_in_unformatted::read_strain(fc::raw_directory_in, fc::raw_strain_inl, step);
        out::line("  Reading in of raw-strain finished.");
    } else if (fc::hydrostatic_strain) {
        out::line("  strain-calculation  = hydrostatic-strain");
        if (!layers) {
            out::line("  WARNING 'hydrostatic-strain':");
            out::line("  Make sure that this is appropriate for your 2D/3D geometry.");
        }
    }

    // Runs for every model, even when no branch above matched, and must follow them because it
    // works on the strain they leave behind.
    strain_services::calculateelasticenergy();
    if (co::strain_out) {
        profiles::output_strain(co::strain_directory_out, step);
        out::line("  Output of strain finished.");
    }
    // The strain output writes and releases the energy densities; when it is
    // not asked for they are released here, so that the next outer-sweep step
    // can make them again.
    strain_data::elasticenergydensityv.deallocate();
    if (co::displacements_out) profiles::displ_strain_out(co::strain_directory_out, step);
    // Strain that was itself read from raw files is not written out again, even if raw output is
    // requested.
    if (co::raw_strain_out && !fc::raw_strain_inl) {
        save_data_unformatted::save_strain(co::raw_directory_out, step);
        out::line("  Output of raw-strain finished.");
    }
}

} // namespace sq3::mod_set_strain
