// The concentration that one doping function contributes at a material grid
// point: the product of its base functions along the domain directions,
// scaled to its concentration at the reference position, cut to zero outside
// its "only-region" and in its excluded materials, or the value of its doping
// file. Pure queries on the doping-function records (doping_data.hpp);
// coordinates in nm, results in 1e18 cm^-3.
#pragma once

#include <span>

namespace sq3::doping_functions {

// Number of doping functions; 0 before the input is read.
int num_doping_functions();
// Impurity number of doping function n (1 .. num_doping_functions()); 0
// before the input is read.
int doping_functions_impnum(int n);

// Value of the base function that doping function n applies along domain
// direction d, at coordinate x.
double base_doping_func(int n, int d, double x);

// Concentration of doping function n at material grid point q with
// coordinates x (one per domain direction) and material number m; 0 for an
// n outside 1 .. num_doping_functions().
double doping_concentration(int n, int q, std::span<const double> x, int m);

} // namespace sq3::doping_functions
