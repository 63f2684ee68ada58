/*
 * Runs the rate generator and copies its results into the driver's call record. One result object
 * lives in saved, created on first use by saved_tables() and dropped by reset(), so a reference to
 * it must not be held across a reset. tables() fills that object, copies it with a leading index
 * of 1, and derives the windowed upper bound last, since that needs the finished energy grid and
 * total rates.
 */
#include "MonteCarlo/montecarlotables.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"

#include <algorithm>
#include <memory>

namespace sq3::montecarlotables {

namespace {

namespace ts = montecarlotablessilicon;

// The generator's result arrays, kept from call to call.
std::unique_ptr<ts::silicon_tables> saved;

void reset() {
    saved.reset();
}
const run_state::registrar registered{reset};

constexpr double window = 0.2; // eV

} // namespace

const ts::silicon_tables& saved_tables() {
    if (!saved) saved = std::make_unique<ts::silicon_tables>();
    return *saved;
}

// Both searches stop at their first hit, which relies on the energies of a slot rising with the
// bin. With energies 0.1, 0.2, 0.35 and 0.6 eV, bin 2 takes the maximum over bins 1 to 4: bin 4 is
// the first one 0.2 eV above, and no bin lies that far below, so lower stays 1.
void windowed_maximum(const array2<double>& energystep, const array2<double>& total,
                      array2<double>& supremum) {
    const int bands = energystep.extent(1), bins = energystep.extent(2);
    for (int i = 1; i <= bands; ++i)
        for (int k = 1; k <= bins; ++k) {
            const double e = energystep(i, k);
            int upper = bins;
            for (int n = k + 1; n <= bins; ++n)
                if (energystep(i, n) - e >= window) {
                    upper = n;
                    break;
                }
            int lower = 1;
            for (int n = k - 1; n >= 1; --n)
                if (e - energystep(i, n) >= window) {
                    lower = n;
                    break;
                }
            double largest = total(lower, i);
            for (int n = lower + 1; n <= upper; ++n)
                largest = std::max(largest, total(n, i));
            supremum(k, i) = largest;
        }
}

void tables(mod_montecarlo::montecarlo_call& c) {
    out::print({"tables:"});
    // Called for its side effect: saved must exist before it is dereferenced.
    saved_tables();
    ts::silicon_tables& t = *saved;
    // Sized on each call, because the end of this function frees it after the copy.
    t.relativ_probability.allocate({ts::num_bands_max, ts::num_energy_steps, ts::num_scattering_mechanism});
    out::print({"Call tables_silicon..."});
    ts::tables_silicon(c, t);

    const int bands = ts::num_bands_max, bins = ts::num_energy_steps, columns = ts::num_scattering_mechanism;
    c.band_edge_offsetv.allocate({bands});
    c.energystep.allocate({1, bands, bins});
    c.total_probabilitym.allocate({1, bins, bands});
    c.supremum_probabilitym.allocate({1, bins, bands});
    for (int m = 1; m <= bands; ++m) {
        c.band_edge_offsetv(m) = t.band_edge_energyv(1) - t.band_edge_energyv(m);
        for (int k = 1; k <= bins; ++k)
            c.energystep(1, m, k) = t.energystep(m, k);
        for (int j = 1; j <= bands; ++j) {
            // These arrays, the relative rates and the energy mask are not sized here and must
            // arrive allocated.
            c.lo_phonon_energy(1, m, j) = t.lo_phonon_energy(m, j);
            c.to_phonon_energy(1, m, j) = t.to_phonon_energy(m, j);
            c.la_phonon_energy(1, m, j) = t.la_phonon_energy(m, j);
            c.ta_phonon_energy(1, m, j) = t.ta_phonon_energy(m, j);
        }
    }
    for (int i = 1; i <= bands; ++i)
        for (int k = 1; k <= bins; ++k) {
            c.total_probabilitym(1, k, i) = t.total_probability(k, i);
            for (int col = 1; col <= columns; ++col)
                c.relativ_probabilitym(1, i, k, col) = t.relativ_probability(i, k, col);
        }
    for (int n = 1; n <= c.energy_maskv.extent(1); ++n)
        c.energy_maskv(n) = t.energy_maskv(n);

    array2<double> supremum({bins, bands});
    windowed_maximum(t.energystep, t.total_probability, supremum);
    for (int i = 1; i <= bands; ++i)
        for (int k = 1; k <= bins; ++k)
            c.supremum_probabilitym(1, k, i) = supremum(k, i);
    t.relativ_probability.deallocate();
}

} // namespace sq3::montecarlotables
