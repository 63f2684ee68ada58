// The internal unit system of semquill and the physical constants expressed in it.
//
// Every quantity inside the program is a double in these units: lengths in nanometres, masses in free
// electron masses m0, charges in elementary charges e, energies in electron volts, potentials in volts (1 V =
// 1 eV / e = 1), temperatures in kelvin. Time is derived: sqrt(m0 nm^2 / eV), about 2.38e-15 s. A value given
// in a unit X becomes internal by multiplying it by X; an internal value divided by X is its value in X (a
// density in cm^-3 is divided by cm3 on input, an output length in nm is the internal value divided by nm).
//
// Four SI numbers define the system (the metre through 1/1e-9, the kilogram, the joule and the CODATA 2002
// constants); every other constant follows from those before it, evaluated in exactly this order, so the
// rounding is part of the value: nm is 0.9999999999999999, not 1. The constants are internal to each
// translation unit that includes this header and are identical everywhere; they are read-only.
#pragma once

#include <cmath>

namespace semquill::Units {

// Lengths, areas and volumes.
const double m = 1 / 1e-9;
const double cm = m * 0.01;
const double um = m * 1e-6;
const double nm = m * 1e-9;
const double Angstrom = m * 1e-10;
const double m2 = m * m;
const double m3 = m * m * m;
const double cm2 = cm * cm;
const double cm3 = cm * cm * cm;

// Mass, energy and time.
const double kg = 1 / 9.1093826e-31;
const double J = 1 / 1.60217653e-19;
const double eV = J * 1.60217653e-19;
const double s = std::sqrt(m2 * kg / J);
const double ns = s * 1e-9;
const double ps = s * 1e-12;
const double fs = s * 1e-15;
const double Hz = 1 / s;
const double MHz = Hz * 1e6;
const double GHz = Hz * 1e9;
const double THz = Hz * 1e12;

// Pressure and the electrical units (the volt is 1, so C = J, W = A, F = C).
const double Pa = J / m3;
const double GPa = Pa * 1e9;
const double C = J;
const double A = C / s;
const double mA = A * 1e-3;
const double uA = A * 1e-6;
const double pA = A * 1e-12;
const double Ohm = 1 / A;
const double S = 1 / Ohm;
const double W = A;
const double T = s / m2;
const double F = C;

// Physical constants (CODATA 2002) in internal units.
const double m0 = kg * 9.1093826e-31;
const double e = C * 1.60217653e-19;
const double kB = J * 1.3806505e-23;
const double eps0 = C * 8.854187817e-12 / m;
const double hbar = J * 1.05457168e-34 * s;
const double c = m * 299792458 / s;
const double Ry = J * (13.6056923 * 1.60217653e-19);
const double Ha = Ry * 2;
const double a0 = m * 5.291772108e-11;
const double muB = hbar * e / (m0 * 2);
const double hbar2_2m0 = hbar * hbar / (m0 * 2);
const double e_eps0 = e / eps0;
const double pm = nm * 0.001;

} // namespace semquill::Units
