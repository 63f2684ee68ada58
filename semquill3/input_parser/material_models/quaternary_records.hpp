// The records of quaternary alloys: three binary records each, owned by the
// record, and the alloy's names. Nothing of the program fills or reads them
// yet: the tables stay empty in semquill3 and semquill3_x64, and
// semquill3_alt holds the routines that allocate them
// (allocate_quaternary_models.hpp).
#pragma once

#include "input_parser/material_models/material_records.hpp"

#include <string>
#include <vector>

namespace sq3 {

template <class Binary> struct quaternary_record {
    Binary binary_1;
    Binary binary_2;
    Binary binary_3;
    std::string quaternary_type; // database name of the alloy
    std::string material_name;   // the input's name
};

struct type_quaternary_zb_dflt : quaternary_record<type_binary_zb_dflt> {};
struct type_quaternary_wz_dflt : quaternary_record<type_binary_wz_dflt> {};

} // namespace sq3

namespace sq3::material_models {

// Element r - 1: record r; empty until allocated.
extern std::vector<type_quaternary_zb_dflt> quaternary_zb_dflt;
extern std::vector<type_quaternary_wz_dflt> quaternary_wz_dflt;

// Empties both tables.
void reset_quaternary();

} // namespace sq3::material_models
