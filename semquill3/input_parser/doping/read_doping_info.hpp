// The reader of "$doping-function": the doping functions of the input,
// checked against the base functions that the database's
// "$known-doping-functions" lists. Fills mod_para_doping_func and
// mod_doping_file (doping_data.hpp); every error stops the run with its
// framed message. Needs the domain (dimension, orientation) and the
// materials to be read.
#pragma once

#include <string>
#include <vector>

namespace sq3::doping_input {

// Reads and checks the whole doping-function input. Without a
// "$doping-function" block there are no doping functions and the database
// block is not read.
void read_doping_info();

// Reads every entry into the records that read_doping_info created; `names`
// holds the known base-function names, element b - 1 for database number b.
void read_doping_data(const std::vector<std::string>& names);

} // namespace sq3::doping_input
