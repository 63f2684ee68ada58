#include "input/cbr_in.hpp"

#include <ostream>

#include "driver/output.hpp"
#include "numerics/units.hpp"

namespace semquill {

CbrIn::CbrIn() {
    using Units::eV;
    addGroupList<NamedGroup>("lead", leads);
    addReal("rel_min_energy", rel_min_energy).setDefault(-0.01);
    addReal("rel_max_energy", rel_max_energy).setDefault(1.01);
    addReal("abs_min_energy", abs_min_energy, eV, &absMinGiven).setOptional();
    addReal("abs_max_energy", abs_max_energy, eV, &absMaxGiven).setOptional();
    addReal("delta_energy", delta_energy, eV).setDefault(1e-4 * eV);
    addYesNo("ildos", ildos).setDefault(false);
    addRealList("options", options).setDefault({});
}

void CbrIn::print() const {
    std::ostream& os = out::stream();
    os << "-----" << std::endl << " Cbr " << std::endl << "-----" << std::endl;
    os << "Name: " << getName() << std::endl;
    os << "rel_min_energy = " << rel_min_energy << std::endl;
    os << "rel_max_energy = " << rel_max_energy << std::endl;
    os << "abs_min_energy = " << abs_min_energy << std::endl;
    os << "abs_max_energy = " << abs_max_energy << std::endl;
    os << "delta_energy   = " << delta_energy << std::endl;
    os << "ildos          = " << ildos << std::endl;
}

} // namespace semquill
