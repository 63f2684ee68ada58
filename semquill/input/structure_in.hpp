// The section "structure": the device as an ordered list of regions (input/region_g.hpp). A region's
// position in the list is its region index. setup, run once after the material database is loaded, turns
// the names the regions use into numbers: materials, contacts and impurity species.
#pragma once

#include <memory>
#include <vector>

#include "input/group.hpp"
#include "input/region_g.hpp"
#include "input/solver_settings.hpp"

namespace semquill {

class StructureIn : public Group {
  public:
    StructureIn();
    ~StructureIn() override;

    void setup(const MaterialList& materials, const ImpuritiesIn& impurities, const ContactsIn& contacts);
    void print() const;

    OutputOptionsIn output_region_index;
    OutputOptionsIn output_material_index;
    OutputOptionsIn output_contact_index;
    OutputOptionsIn output_alloy_composition;
    OutputOptionsIn output_impurities;
    // Species numbers of the impurities section, in its list orders; filled by setup.
    std::vector<int> donorNumbers, acceptorNumbers, chargeNumbers;
    std::vector<std::unique_ptr<RegionG>> regions;
};

} // namespace semquill
