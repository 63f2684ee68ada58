#include "CBR/cbr_boundary_conditions.hpp"

#include "CBR/cbr_data.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

namespace sq3::cbr_setup {

void specialboundaryconditionscbr(int num_qc, int print_flag, std::span<std::string> words) {
    const int dim = module_common_masks::domain_dimension;
    if (dim < 1 || dim > 3) stop("Error SpecialBoundaryConditionsCBR: domain_dimension ill-defined.");
    (void)print_flag;
    (void)words;
    if (!control_cbr::calculatecbr_l || num_qc != control_cbr::main_qr_num) return;
    // The lead contacts of the device are placed by the contact-block-
    // reduction set-up, which this build does not contain.
    not_available("specialboundaryconditionscbr");
}

} // namespace sq3::cbr_setup
