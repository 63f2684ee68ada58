// The section "contacts": the electrical contacts of the device in input order, whatever their kind. The
// kind codes are bit sets read by the contacts solver: 16 on every kind, 1 for Schottky and charge-neutral,
// 2 for ohmic, 8 for Schottky.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "input/group.hpp"

namespace semquill {

// The most bias steps a sweep may have: the product over the contacts of their bias points.
inline constexpr long long maxBiasSteps = 1000000;

class ContactIn : public NamedGroup {
  public:
    ContactIn();
    void print() const;
    // The bias points of the contact's sweep: steps + 1 between two different ends, else one.
    long long biasPoints() const;

    int index = -1; // list position, set by ContactsIn::doPrepare
    int steps = 1;
    int biasGiven = 0;
    double barrier = 0;               // eV
    std::array<double, 2> bias{0, 0}; // first and last bias of the sweep, V
    int kind = 0;
    // Where the structure's regions name the contact ("group 'structure/region/contact' in device.in, line
    // 53"), added as the regions are set up; for messages about the cells the contact owns.
    mutable std::vector<std::string> namedAt;
};

// A contact made by the list key of one kind.
template <int Kind> class ContactOfKind : public ContactIn {
  public:
    ContactOfKind() { kind = Kind; }
};

inline constexpr int SchottkyContact = 25;
inline constexpr int OhmicContact = 18;
inline constexpr int ChargeNeutralContact = 17;
inline constexpr int FermiContact = 16;

class ContactsIn : public Group {
  public:
    ContactsIn();
    void print() const;

    std::vector<std::unique_ptr<ContactIn>> contacts;

  protected:
    // Unique names, the list indices, and a sweep of at most maxBiasSteps steps.
    void doPrepare() override;
};

} // namespace semquill
