// The services the voltage sweep of the NEGF mode calls at each bias point:
// the set-up pass and mass of the grids, the Green's-function solve, the
// density, self-energies and current, the Poisson solve, the contact
// models, the checkpoint and the outputs. The sweep calls them only through
// this table, so that one can stand in for another (the in-process tests
// follow the sweep's counters and files with stand-ins). The table starts
// with the program's own routines; a routine this build does not contain
// stops the run under its own name.
#pragma once

#include <optional>

namespace sq3::mod_scattered_green {

struct loop_services {
    void (*get_intmass)();
    void (*initialisation)(int step, double voltage);
    // `inner_conv` absent: no convergence flag is asked for.
    void (*get_green)(int step, bool* inner_conv);
    // `outer` the outer-loop switch (1) or absent; `conv` the flag or absent.
    void (*get_density)(int step, std::optional<int> outer, bool* conv);
    void (*getselfenergies)();
    void (*first_order_born)();
    void (*get_current)(int step, double bias);
    void (*scattering_rate)();
    void (*correlation)();
    void (*outputquasifermilevel)();
    void (*spectralfunction_ldos)(int step);
    // `voltage` is overwritten by a restore.
    void (*progress_continue2)(double& voltage, bool& restored);
    void (*progress_saver2)(double voltage);
    void (*poissolve)(double voltage, int step);
    // `model` the routine of the contact type ("get_direct_bulk_contacts", ...).
    void (*contacts)(const char* model, double voltage);
    void (*furtheroutput)();
    void (*gettransmission)(int step, double voltage);
    void (*calculateandoutputgain)(int step);
    void (*clean_up)();
};

// The table in force; reset_all() puts the program's own routines back.
loop_services& services();

} // namespace sq3::mod_scattered_green
