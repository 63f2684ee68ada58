// The input driver: reads and checks the whole input of a run in its fixed
// order, parsing the input file and the material database and then calling
// every section reader once.
#pragma once

#include <string>

namespace sq3::input_driver_module {

// The names come from the command line when their flags are set; otherwise
// the keyword-definition files name the default files.
void input_driver(const std::string& inputfilenamec, bool inputfilenamegivenl,
                  const std::string& databasefilenamec, bool databasefilenamegivenl);

} // namespace sq3::input_driver_module
