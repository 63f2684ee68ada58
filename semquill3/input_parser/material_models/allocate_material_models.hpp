// Numbers the materials within their model kinds, allocates one parameter
// record per material in the vector of its kind and fills the records from
// the database defaults.
#pragma once

#include <cstddef>
#include <vector>

namespace sq3::material_models {

// Replaces `records` by `count` new records (none for a count below 1).
template <class Record> void allocate_records(std::vector<Record>& records, int count) {
    records.clear();
    if (count <= 0) return;
    records.assign(static_cast<std::size_t>(count), Record{});
}

// Each allocates `count` fresh records (none for a count of 0 or less).
void allocate_zb_binary_models(int count);
void allocate_wz_binary_models(int count);
void allocate_zb_ternary_models(int count);
void allocate_wz_ternary_models(int count);

// Sets nth_model of every material and material_to_nth_model, allocates the
// records of the kinds that "$default-material-models" lists and runs the
// four default readers (zincblende binary, zincblende ternary, wurtzite
// binary, wurtzite ternary).
void alloc_mat_models();

} // namespace sq3::material_models

namespace sq3 {
using material_models::alloc_mat_models;
} // namespace sq3
