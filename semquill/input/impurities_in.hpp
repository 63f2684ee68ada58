// The section "impurities": named donor, acceptor and fixed-charge species. Doping profiles refer to a
// species by name and keep its number: donors are numbered first, then acceptors, then charges.
#pragma once

#include <memory>
#include <vector>

#include "input/group.hpp"

namespace semquill {

class ImpurityTypeIn : public NamedGroup {
  public:
    // Sets the species number once.
    void setIndex(int value);
    virtual void print() const = 0;

    int index = -1;
    int degeneracy = 0;
    double energy = 0; // eV
    double value = 0;  // charge sign, +1 or -1
};

// Donors and acceptors: an ionisable level with a degeneracy and an ionisation energy.
class IonisableImpurityIn : public ImpurityTypeIn {
  public:
    IonisableImpurityIn();
    void print() const override;
};

// A fixed charge of the sign its "type" names.
class ChargeImpurityIn : public ImpurityTypeIn {
  public:
    ChargeImpurityIn();
    void print() const override;
};

class ImpuritiesIn : public Group {
  public:
    ImpuritiesIn();
    void print() const;

    std::vector<std::unique_ptr<ImpurityTypeIn>> donors;
    std::vector<std::unique_ptr<ImpurityTypeIn>> acceptors;
    std::vector<std::unique_ptr<ImpurityTypeIn>> charges;

  protected:
    void doPrepare() override;
};

} // namespace semquill
