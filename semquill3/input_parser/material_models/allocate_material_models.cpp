/*
 * Gives each material a place among the materials of its model kind and one parameter record
 * there. alloc_mat_models finds the largest listed model number, walks the materials once to
 * number them, sizes the four record vectors from the resulting counts and then runs the four
 * default readers, which find their records through that numbering. Numbering and allocation have
 * to come before the readers, since these fill only records that exist.
 */
#include "input_parser/material_models/allocate_material_models.hpp"

#include "input_parser/block_entries.hpp"
#include "input_parser/material_models/default_material_models.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include <algorithm>

namespace sq3::material_models {

void allocate_zb_binary_models(int count) {
    allocate_records(binary_zb_dflt, count);
}
void allocate_wz_binary_models(int count) {
    allocate_records(binary_wz_dflt, count);
}
void allocate_zb_ternary_models(int count) {
    allocate_records(ternary_zb_dflt, count);
}
void allocate_wz_ternary_models(int count) {
    allocate_records(ternary_wz_dflt, count);
}

void alloc_mat_models() {
    // The largest model number the database lists.
    int largest = 0;
    for (block_entries::entries e("$default-material-models", block_entries::source::database); e.next();) {
        int k = 0;
        if (e.get("material-model-number", k)) largest = std::max(largest, k);
    }

    auto& info = module_type_material_info::material_info;
    std::vector<int> model_counter(static_cast<std::size_t>(largest), 0);
    // 0 stays for a material whose kind is not listed.
    material_to_nth_model.assign(info.size(), 0);
    for (std::size_t n = 0; n < info.size(); ++n) {
        const int k = info[n].material_model_number;
        // get_material_info takes every model number from the same list.
        if (k < 1 || k > largest) continue;
        // The running count doubles as the 1-based place: model numbers 1, 2, 1 give the places 1,
        // 1, 2, and kind 1 ends with a count of 2.
        const int nth = ++model_counter[static_cast<std::size_t>(k - 1)];
        material_to_nth_model[n] = nth;
        info[n].nth_model = nth;
    }

    // The loop below does not visit kinds above the largest listed number, so records of an
    // earlier call are dropped here.
    binary_zb_dflt.clear();
    ternary_zb_dflt.clear();
    binary_wz_dflt.clear();
    ternary_wz_dflt.clear();
    for (int k = 1; k <= largest; ++k) {
        const int count = model_counter[static_cast<std::size_t>(k - 1)];
        switch (k) {
        case 1:
            allocate_zb_binary_models(count);
            break;
        case 2:
            allocate_zb_ternary_models(count);
            break;
        case 3:
            allocate_wz_binary_models(count);
            break;
        case 4:
            allocate_wz_ternary_models(count);
            break;
        default:
            break; // a listed kind without records of its own
        }
    }

    default_zb_binary_models(material_to_nth_model);
    default_zb_ternary_models(material_to_nth_model);
    default_wz_binary_models(material_to_nth_model);
    default_wz_ternary_models(material_to_nth_model);
}

} // namespace sq3::material_models
