// The share of a current that the conservation checks of a current step
// allow (the planes between two contacts, the probe of the step and the sum
// of the contact currents), the current it is a share of, and their words
// in the checks' lines and warnings.
//
// The allowance is 1e-3 of the total current the check compares with.
// Under a generation the carriers flow against each other where the light
// is absorbed, and their currents at a contact can cancel to a total near
// zero (at a lit symmetric resistor at 0 V, by symmetry): what the solve
// leaves of each carrier's current then decides what the checks can
// resolve (the 2D block iteration leaves 6.4e-6 of the carriers' currents
// in its planes at any controls). Where the largest carrier current at the
// contacts exceeds ten times that total (the carrier rule acts), the
// allowance is 1e-4 of that carrier current instead: at the change of rule
// both give the same allowance (1e-4 x 10 x total = 1e-3 x total), and it
// is never looser than 1e-3 of the total. 1e-3 of the carrier current would
// pass steps further off than 1e-3 of their total wherever the carriers run
// above it (8 % above it at the contacts of the shipped solar cell at short
// circuit, where steps 1.02e-3 off their twin passed).
#pragma once

#include <string>
#include <string_view>

namespace sq3::current_functions {

// carriers: whether the carrier rule acts; scale: the current the
// allowance is a share of (the total, or the largest carrier current);
// share: 1e-3, or 1e-4 where the carrier rule acts.
struct current_share {
    bool carriers = false;
    double scale = 0.0, share = 1e-3;
    double allowance() const { return share * scale; }
};

// The rule for a check that compares with the total current `total` (>= 0),
// where `carrier_scale` is the largest current of either carrier at the
// contacts under a generation, else 0.
current_share share_of_current(double total, double carrier_scale);

// The share of each rule: 1e-4 where the carrier rule acts, else 1e-3.
double share_for(bool carriers);

// The share in the words of the messages: "1e-4" or "1e-3".
std::string_view share_text(bool carriers);

// The current a share is of in the words of the messages: "the largest
// carrier current at the contacts" where the carrier rule acts, else
// `total_words` (the total the check compares with, such as "the contact
// current").
std::string scale_text(bool carriers, std::string_view total_words);

} // namespace sq3::current_functions
