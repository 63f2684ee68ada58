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
#include <complex>
#include <cstddef>
#include <vector>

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

namespace sq3::lacewright {

// The buffered stream of the stored Hamiltonian: entries go into a buffer
// of `record_length` entries, which is written as one record when it is
// full; the records stay in memory (no scratch file is left behind) and are
// joined into `a` / `ab` when the assembly ends.
inline constexpr int record_length = 100000;

template <class T> struct sparse_stream {
    std::vector<T> buffer = std::vector<T>(static_cast<std::size_t>(record_length));
    int fill = 0;                  // entries now in the buffer
    int total = 0;                 // entries already written as records
    std::vector<T> records;        // the written records, one after the other
    std::vector<int> record_sizes; // entries of each record

    // Writes the buffered entries as one record (nothing when it is empty).
    void flush() {
        if (fill == 0) return;
        records.insert(records.end(), buffer.begin(), buffer.begin() + fill);
        record_sizes.push_back(fill);
        total += fill;
        fill = 0;
    }
};

// One index / value into its stream; a full buffer becomes a record.
void store_ind(sparse_stream<int>& s, int value);
void store_val(sparse_stream<std::complex<double>>& s, std::complex<double> value);

// Keeps the seven couplings of a hydrogen orbital acting as an s orbital
// (sss, sps, pss, s*ss, ss*s, sds, dss) and sets the other slots to 0.
void hydrogen_coupling(sk_parameters& p);

// The on-site spin-orbit blocks of spin s (1 or 2) for the energies
// (lambda_p, lambda_d): S couples states of the same spin, F the state of
// spin s to the other spin. Indexed [state - 1][state - 1] in the orbital
// order above; another s leaves both zero.
using so_table = std::array<std::array<std::complex<double>, 10>, 10>;
void spin_sparse(int s, const std::array<double, 2>& energies, so_table& S, so_table& F);

// Builds the Hamiltonian of the supercell at parameter.veck into
// parameter.a / ab (n_sparse, n_value) in the stored form of the format
// parameter.sparse_format ("upper", "lower" or "full") and prints its size.
void sparse_ham();

} // namespace sq3::lacewright
