// Voltage sweeps ("$voltage-sweep"): up to four nested sweeps, each moving
// the voltages of a set of contacts together, by a constant step per contact
// or along a table of voltages per step. The program driver's four loops
// (sweep 1 outermost) hand their step indices to increasevoltage; the
// voltages go into the contact records through set_voltage_sweep.
//
// Step 0 of a sweep is the contacts' own voltage at the start of the outer
// step; steps 1 .. numberofsteps follow from the step size or the table.
// Voltages in V.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <vector>

namespace sq3 {

struct type_voltagesforstep {
    std::vector<double> voltagesv; // one voltage per swept contact
};

struct type_of_voltagesweep {
    bool sweepactivel = false;
    std::vector<double> stepsizev; // one per swept contact; empty without "step-size"
    int stepsizeline = 0;          // input line of "step-size"; 0 when not given
    int numberofsteps = 0;
    int dataouteverynthstep = 1;
    std::vector<double> actualvoltagev;                 // present voltage of each swept contact
    std::vector<double> poissonclusternumberv;          // swept Poisson cluster numbers, whole-valued
    std::vector<double> tableofvoltagesv;               // as given; empty without a table
    std::vector<type_voltagesforstep> voltagesforstepv; // the table split by step
    bool stepsizepresentl = false;
    bool tableofvoltagespresentl = false;
};

} // namespace sq3

namespace sq3::voltage_sweep {

// The driver has four sweep loops, so at most four sweeps are read.
inline constexpr int max_voltage_sweeps = 4;

extern std::vector<type_of_voltagesweep> voltagesweepv; // element s - 1: sweep s
extern int numberofvoltagesweeps;
extern bool firstcalll; // true from reading until the first set_voltage_sweep
extern bool anyvoltagesweepactivel;

// Reads "$voltage-sweep" (after the contacts); bad input ends the run.
void get_voltage_sweep();

// The first call takes every swept contact's voltage from its record and
// keeps it as the sweep's start. A call after increasevoltage writes the
// present voltages into the records; any other call (the start of a further
// outer step) puts the start voltages back, into the present voltages and
// into the records.
void set_voltage_sweep();

// Sets the present voltages for the step indices of the four loops (entry
// s - 1 for sweep s): index 0 gives the start voltage of sweepvoltagestartm
// (row = sweep, column = position of the contact in the sweep), a positive
// index the start plus index times the step, or the table's row.
void increasevoltage(const array2<double>& sweepvoltagestartm, std::span<const int> loop_indices);

double getactualvoltage(int sweep, int position);
void setactualvoltage(int sweep, int position, double value);

// The largest number of swept contacts of a sweep, at least 1.
int maxsizepoissonclusterssweep();

void reset();

} // namespace sq3::voltage_sweep
