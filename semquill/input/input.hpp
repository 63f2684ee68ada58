// The root group of a semquill input file: one member group per section. open reads the validator
// "input.val" from the folder "syntax" of the installation folder, reads and validates the input file
// against it, binds it to the sections and prepares them, depth first in the order of the section keys,
// then runs the check across sections (doPrepare). print writes the diagnostic dump of the sections.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "input/cbr_in.hpp"
#include "input/classical_in.hpp"
#include "input/contacts_in.hpp"
#include "input/currents_in.hpp"
#include "input/execute_in.hpp"
#include "input/global_in.hpp"
#include "input/grid_in.hpp"
#include "input/group.hpp"
#include "input/impurities_in.hpp"
#include "input/optics_in.hpp"
#include "input/output_in.hpp"
#include "input/poisson_in.hpp"
#include "input/quantum_in.hpp"
#include "input/strain_in.hpp"
#include "input/structure_in.hpp"

namespace semquill {

class Input : public Group {
  public:
    Input();

    // fileName: the input file; installPath: the installation folder as text.
    void open(const std::string& fileName, const std::string& installPath);
    void print() const;

    // Members in construction order; they are destroyed in the reverse order.
    GlobalIn global;
    GridIn grid;
    StructureIn structure;
    ContactsIn contacts;
    ImpuritiesIn impurities;
    StrainIn strain;
    PoissonIn poisson;
    CurrentsIn currents;
    ClassicalIn classical;
    QuantumIn quantum;
    OpticsIn optics;
    std::vector<std::unique_ptr<CbrIn>> cbr;
    ExecuteIn run;
    OutputIn output;

  protected:
    void doPrepare() override;
};

} // namespace semquill
