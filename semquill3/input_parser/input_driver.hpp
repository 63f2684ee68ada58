// How the code of semquill3 is shaped, written here once for every folder:
// - A Fortran module becomes a namespace below sq3 named after the module
//   (sq3::mod_global_parameters). Its variables are the run state: objects
//   at namespace scope, defined in the module's .cpp file, with a reset()
//   where a test or a later run needs them fresh.
// - A procedure becomes a free function, in the namespace of the module that
//   holds it, or in sq3 itself when no module holds it. No class wraps a
//   procedure or hides run state.
//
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
