// The Slater-Koster two-centre table: the 10 x 10 hopping energies between
// the orbitals of a bond's first atom (rows) and its second atom (columns)
// for a bond with direction cosines (l, m, n).
//
// Orbitals: 1 s, 2 px, 3 py, 4 pz, 5 s*, 6 dxy, 7 dyz, 8 dzx, 9 dx2-y2,
// 10 d3z2-r2. Parameter slots (eV), first letter group the row orbital:
// 1 sss, 2 sps, 3 pss, 4 pps, 5 ppp, 6 s*s*s, 7 s*ss, 8 ss*s, 9 s*ps,
// 10 ps*s, 11 sds, 12 dss, 13 pds, 14 dps, 15 pdp, 16 dpp, 17 s*ds, 18 ds*s,
// 19 dds, 20 ddp, 21 ddd. An element whose row orbital comes second in the
// usual table takes the parameter named from the row side and the sign
// (-1)^(l_row + l_column) of the exchanged element.
#pragma once

#include <array>

namespace sq3::lacewright {

using sk_parameters = std::array<double, 21>;
using sk_table = std::array<std::array<double, 10>, 10>; // [row - 1][column - 1]

// The table for the cosines as given (a zero vector gives V1, V6, V7, V8 and
// V5 on the p-p diagonal). With `with_d` false only orbitals 1..5 are
// formed; the d rows and columns are zero.
void two_centre_table(double l, double m, double n, const sk_parameters& v, bool with_d, sk_table& e);

// The lacewright engine's form: all 100 entries for the cosines as given.
void koster_slater(const std::array<double, 3>& cosines, const sk_parameters& v, sk_table& e);

} // namespace sq3::lacewright
