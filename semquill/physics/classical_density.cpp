/*
 * Computes a device's charge at each grid point from the potential and the two Fermi levels, with
 * its derivative by the potential and the intrinsic density of the cells. setup comes first, then
 * calcDeviceVolume and markQuantumRegions, whose results the sums read. The sums are formed either
 * by walking the cells around a point (forCellTerms) or, between freezeTerms and releaseTerms,
 * from flat lists of the same terms. A kept record of the last residual lets computeDensities and
 * computeChargeDerivative reuse its values at unchanged arguments. Bands claimed by quantum
 * solvers are left out here and added by separate calls.
 */
#include "physics/classical_density.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "driver/timer.hpp"
#include "input/classical_in.hpp"
#include "input/impurities_in.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/exponentials.hpp"
#include "numerics/fermi_dirac.hpp"
#include "numerics/units.hpp"
#include "numerics/wide_kernels.hpp"
#include "output/field_output.hpp"
#include "physics/band_edges.hpp"
#include "physics/contacts.hpp"
#include "physics/global.hpp"
#include "physics/quantum.hpp"
#include "physics/structure.hpp"
#include "physics/temperature_range.hpp"

namespace semquill {

// Evaluates 1 / (1 + g exp(u)); u = 0 with g = 2 gives 1/3. exp(-37) is about 8.5e-17, which for g
// = 1 no longer changes 1.0 when added to it, so the shortcut gives the rounded result without an
// exponential. The cap of 650 keeps exp near 1e282, below the overflow that starts near u = 709.
double ionizedFraction(double u, double g) {
    if (u <= -37) return 1.0;
    return 1.0 / (1.0 + g * std::exp(std::min(u, 650.0)));
}

namespace {

// g / (g exp(h) + exp(-h))^2 with h = u / 2 clamped: g exp(u) / (1 + g exp(u))^2 without overflow.
double slopeExponent(double u) {
    // Half of u is used because the caller squares its sum: exp(325) is about 1e141 and its square
    // about 1e282, still finite.
    return std::clamp(u / 2, -325.0, 325.0);
}

} // namespace

// This is the size of the derivative of ionizedFraction by u, whose true sign is negative;
// computeChargeDerivative applies the sign to its whole sum. For u = 0 and g = 2, S is 3 and the
// result 2/9.
double ionizedFractionSlope(double u, double g) {
    const double h = slopeExponent(u);
    const double S = g * std::exp(h) + std::exp(-h);
    return g / (S * S);
}

namespace {

// The reduced energies of a donor level, an acceptor level and a band edge: the cell walk and the gathered
// terms both take them from here or from the kernels below, which do the same operations, so that they agree
// bit for bit.
double donorArgument(double efn, double ec, double energy, double kT) {
    // The donor level lies energy below ec, so this is the Fermi level's height above it. A Fermi
    // level far below gives a large negative value and an ionized fraction of 1. The difference is
    // taken before energy is added; dopantArguments keeps that order.
    return (efn - ec + energy) / kT;
}

// The mirror image of donorArgument: the level lies energy above ev, and the value falls as efp
// rises, so a high hole Fermi level ionizes the acceptor.
double acceptorArgument(double ev, double energy, double efp, double kT) {
    return (ev + energy - efp) / kT;
}

// Carrier 0 means electrons and any other value holes. The sign is chosen so that a larger result
// means more carriers for both kinds.
double bandArgument(int carrier, double efn, double efp, double E, double kT) {
    return carrier == 0 ? (efn - E) / kT : (E - efp) / kT;
}

// The loops below are built twice (numerics/wide_kernels.hpp) and give the one-element functions' values
// bit for bit.

// The reduced energies of n band values at the potential phi and the levels en and ep: value i belongs to
// point point[i], is an electron band where electron[i] is not 0, and has the edge edge[i] without the
// potential energy. bandArgument's operations, both differences formed and the carrier's one taken.
SQ_WIDE_KERNEL(bandArguments,
               (const double* __restrict edge, const int* __restrict point, const int* __restrict electron,
                const double* __restrict phi, const double* __restrict en, const double* __restrict ep,
                double kT, double* __restrict eta, std::size_t n),
               {
                   for (std::size_t i = 0; i < n; ++i) {
                       const int k = point[i];
                       const double U = -Units::e * phi[k];
                       const double E = edge[i] + U;
                       // Forming both differences leaves only a selection in the loop and no
                       // branch, which suits vector instructions.
                       const double dn = en[k] - E, dp = E - ep[k];
                       eta[i] = (electron[i] != 0 ? dn : dp) / kT;
                   }
               })

// Likewise the reduced energies of n dopant levels (a donor's where donor[i] is not 0, else an
// acceptor's), with the level energies energy[i]: donorArgument's and acceptorArgument's operations.
SQ_WIDE_KERNEL(dopantArguments,
               (const double* __restrict edge, const double* __restrict energy, const int* __restrict point,
                const int* __restrict donor, const double* __restrict phi, const double* __restrict en,
                const double* __restrict ep, double kT, double* __restrict u, std::size_t n),
               {
                   for (std::size_t i = 0; i < n; ++i) {
                       const int k = point[i];
                       const double U = -Units::e * phi[k];
                       const double E = edge[i] + U;
                       // The grouping matters: (en - E) + energy for donors and (E + energy) - ep
                       // for acceptors. Another order could round differently and break the
                       // bitwise agreement with the one-element functions.
                       const double dd = en[k] - E + energy[i], da = E + energy[i] - ep[k];
                       u[i] = (donor[i] != 0 ? dd : da) / kT;
                   }
               })

// ionizedFraction(u[i], g[i]) from e[i] = exp(min(u[i], 650)); where u[i] <= -37 the fraction is 1 and e[i]
// is any finite value (so that the quotient, formed for every element, stays finite).
SQ_WIDE_KERNEL(fractionsFromExps,
               (const double* __restrict u, const double* __restrict g, const double* __restrict e,
                double* __restrict out, std::size_t n),
               {
                   for (std::size_t i = 0; i < n; ++i)
                       out[i] = 1.0 / (1.0 + g[i] * e[i]);
                   for (std::size_t i = 0; i < n; ++i)
                       out[i] = u[i] <= -37 ? 1.0 : out[i];
               })

// ionizedFractionSlope(u[i], g[i]) from ep[i] = exp(h) and em[i] = exp(-h), h = u[i] / 2 clamped.
SQ_WIDE_KERNEL(slopesFromExps,
               (const double* __restrict g, const double* __restrict ep, const double* __restrict em,
                double* __restrict out, std::size_t n),
               {
                   for (std::size_t i = 0; i < n; ++i) {
                       const double S = g[i] * ep[i] + em[i];
                       out[i] = g[i] / (S * S);
                   }
               })

// The values of a function of one or two arguments at the last few arguments it was given. The cells
// around a point mostly hold one material, so their terms ask for the same value again, bit for bit: it
// is computed once per point instead of once per cell.
class RecentValues {
  public:
    // Looks the pair up by its bit patterns, so 0.0 and -0.0 are different keys and a NaN finds
    // itself again. f runs only on a miss and must depend on nothing but a and b, since its result
    // is handed out for every later match. One object must therefore serve one function only.
    template <class F> double operator()(double a, double b, F&& f) {
        const std::uint64_t ka = std::bit_cast<std::uint64_t>(a), kb = std::bit_cast<std::uint64_t>(b);
        for (int i = 0; i < used_; ++i)
            if (keys_[i][0] == ka && keys_[i][1] == kb) return values_[i];
        const double v = f();
        keys_[next_][0] = ka;
        keys_[next_][1] = kb;
        values_[next_] = v;
        // The entries form a ring: the ninth distinct pair since the last clear overwrites the
        // first. used_ stops at 8, so the search never reads a slot that has not been written.
        next_ = (next_ + 1) % size;
        used_ = std::min(used_ + 1, size);
        return v;
    }
    // Resetting the two counters is enough, because the search looks no further than used_.
    void clear() { used_ = next_ = 0; }

  private:
    static constexpr int size = 8;
    std::uint64_t keys_[size][2];
    double values_[size];
    int used_ = 0, next_ = 0;
};

void zero(Array<double>& a) {
    std::fill(a.data(), a.data() + a.size(), 0.0);
}

// The target must already be allocated with room for from.size() values; nothing is resized here.
void copyInto(const Array<double>& from, Array<double>& to) {
    std::copy(from.data(), from.data() + from.size(), to.data());
}

} // namespace

// The four objects are only pointed to and are not deleted by the destructor, so they must outlive
// the calls made on this one. regions may be null, which the quantum methods take as no quantum
// regions.
ClassicalDensity::ClassicalDensity(Global* g, Contacts* contacts, BandEdges* edges,
                                   const QuantumRegionList* regions)
    : global(g), deviceContacts(contacts), bandEdges(edges), quantumRegions(regions) {}

// The hasData tests are needed because several arrays are filled only on demand: the donor arrays
// stay empty without donor types, the kept arrays until a residual is kept, and intrinsicDensity
// until it is computed. noexcept(false) lets an exception raised during the release leave the
// destructor instead of ending the program.
ClassicalDensity::~ClassicalDensity() noexcept(false) {
    for (Array<double>* a :
         {&donorDensity, &acceptorDensity, &donorDegeneracy, &acceptorDegeneracy, &donorEnergy,
          &acceptorEnergy, &fixedCharge, &polarizationCharge, &deviceVolume, &electronDensity, &holeDensity,
          &ionizedDonors, &ionizedAcceptors, &intrinsicDensity})
        if (a->hasData()) a->undefine();
    for (Array<double>* a : {&kept.phi, &kept.EFn, &kept.EFp})
        if (a->hasData()) a->undefine();
    // This array holds bit masks rather than doubles, so it cannot join the lists above.
    if (quantumBands.hasData()) quantumBands.undefine();
}

// Allocates the result arrays with zeros and attaches the structure's doping and fixed charge.
// polarization may be null or empty; polarizationCharge then stays without data, and the later
// code tests hasData to leave the term out. deviceVolume is zero until calcDeviceVolume runs,
// which would cancel the polarization term in the grid sums.
void ClassicalDensity::setup(const ClassicalIn& section, const ImpuritiesIn& impurities, Structure& structure,
                             Array<double>* polarization) {
    carrierOutput.assign(section.output_carrier_densities);
    dopantOutput.assign(section.output_ionized_dopant_densities);
    intrinsicOutput.assign(section.output_intrinsic_density);
    const ArrayDefinition& points = global->pointRange;
    for (Array<double>* a :
         {&ionizedDonors, &ionizedAcceptors, &electronDensity, &holeDensity, &deviceVolume}) {
        a->allocate(points);
        zero(*a);
    }
    quantumBands.allocate(points);
    std::fill(quantumBands.data(), quantumBands.data() + quantumBands.size(), 0);
    nDonorTypes = int(impurities.donors.size());
    nAcceptorTypes = int(impurities.acceptors.size());
    // The lists count from 0 and the arrays from 1, so type t takes its level from list[t - 1].
    // The same t is the first index of the density arrays, which ties each density to its level.
    auto levels = [](const auto& list, Array<double>& degeneracy, Array<double>& energy) {
        degeneracy.allocate(1, int(list.size()));
        energy.allocate(1, int(list.size()));
        for (int i = 1; i <= int(list.size()); ++i) {
            energy(i) = list[i - 1]->energy;
            degeneracy(i) = double(list[i - 1]->degeneracy);
        }
    };
    // Without donor types the arrays stay empty. That is harmless because the loops over types run
    // from 1 to nDonorTypes and so never index them; the acceptors are handled alike.
    if (nDonorTypes > 0) {
        donorDensity.pointsTo(structure.donors);
        levels(impurities.donors, donorDegeneracy, donorEnergy);
    }
    if (nAcceptorTypes > 0) {
        acceptorDensity.pointsTo(structure.acceptors);
        levels(impurities.acceptors, acceptorDegeneracy, acceptorEnergy);
    }
    fixedCharge.pointsTo(structure.fixedCharge);
    if (polarization && polarization->hasData()) polarizationCharge.pointsTo(*polarization);
}

// Decides which cells carry charge: those of nonzero volume that belong to neither a
// fixed-potential nor an ohmic contact. calcDeviceVolume and forCellTerms share this test, so the
// volume used for polarization matches the cells whose terms are summed.
bool ClassicalDensity::counts(int x, int y, int z) const {
    return global->gridVol(x, y, z) != 0 &&
           (deviceContacts->contactKind(x, y, z) & (FixedPotential | Ohmic)) == 0;
}

// Sums, for each point, the volume of the surrounding cells that count. Times invBoxVol this gives
// the share of the box that scales the polarization charge: if half of a box lies in an ohmic
// contact, the share is 0.5. Run it before the terms are frozen, because freezeTerms stores the
// scaled charge.
void ClassicalDensity::calcDeviceVolume() {
    const Global& g = *global;
    forPoints(g, [&](int x, int y, int z) {
        double v = 0;
        for (int b = 1; b <= g.nCenterNeighbors; ++b) {
            const int cx = x + g.centerNeighbors(1, b), cy = y + g.centerNeighbors(2, b),
                      cz = z + g.centerNeighbors(3, b);
            if (counts(cx, cy, cz)) v += g.gridVol(cx, cy, cz);
        }
        deviceVolume(x, y, z) = v;
    });
}

// Sets at each point the bits of the bands that a quantum solver supplies there. Clearing first
// makes the call repeatable, and the bits are combined with OR so that overlapping regions add
// their claims. freezeTerms reads the marks, so a change made after it has no effect on the frozen
// lists.
void ClassicalDensity::markQuantumRegions() {
    std::fill(quantumBands.data(), quantumBands.data() + quantumBands.size(), 0);
    if (!quantumRegions) return;
    for (const auto& region : *quantumRegions) {
        // calcQuantumDensities skips the same regions. A region that adds no density must claim no
        // bands either, or their carriers would be missing from both sums.
        if (!region->contributesDensity()) continue;
        const int bits = region->solverBands();
        // The subgrid counts from 1 within itself, and its offsets shift that to the device grid:
        // with an offset of 10, local x = 1 is grid x = 11.
        const Subgrid& s = region->subgrid;
        for (int z = 1; z <= s.gridSize[2]; ++z)
            for (int y = 1; y <= s.gridSize[1]; ++y)
                for (int x = 1; x <= s.gridSize[0]; ++x)
                    quantumBands(x + s.offsets[0], y + s.offsets[1], z + s.offsets[2]) |= bits;
    }
}

// The one place that decides which terms a point has and in which order: cell by cell, donors,
// acceptors, bands, then the cell itself. The direct sums, freezeTerms and the temperature check
// all go through it, so a change to the selection reaches them together. U is the potential energy
// added to each edge.
template <class Donor, class Acceptor, class Band, class Cell>
void ClassicalDensity::forCellTerms(int x, int y, int z, double U, int claimed, bool valleys, Donor&& donor,
                                    Acceptor&& acceptor, Band&& band, Cell&& cell) const {
    const Global& g = *global;
    const Array<double>& Ec = bandEdges->conductionEdge;
    const Array<double>& Ev = bandEdges->valenceEdge;
    for (int b = 1; b <= g.nCenterNeighbors; ++b) {
        const int cx = x + g.centerNeighbors(1, b), cy = y + g.centerNeighbors(2, b),
                  cz = z + g.centerNeighbors(3, b);
        // A cell that does not count is skipped entirely, so its fixed charge is not reported
        // through cell either.
        if (!counts(cx, cy, cz)) continue;
        const double V = g.gridVol(cx, cy, cz);
        const double ec = Ec(cx, cy, cz) + U, ev = Ev(cx, cy, cz) + U;
        for (int t = 1; t <= nDonorTypes; ++t) {
            const double N = donorDensity(t, cx, cy, cz);
            if (N != 0) donor(t, N, V, ec);
        }
        for (int t = 1; t <= nAcceptorTypes; ++t) {
            const double N = acceptorDensity(t, cx, cy, cz);
            if (N != 0) acceptor(t, N, V, ev);
        }
        for (const auto& bandEdge : bandEdges->bands) {
            // type and claimed are bit masks; a band sharing a bit with claimed gets its density
            // from a quantum solver and would be counted twice if it were kept here.
            if (bandEdge->type & claimed) continue;
            const double w = V * bandEdge->densityOfStates(cx, cy, cz);
            // With valleys each valley is a term at its own edge; without, valley 1 stands for all
            // of them and the weight is multiplied instead. For three valleys and w = 2 that is
            // three terms of weight 2, or one term of weight 6 at the first edge.
            const int last = valleys ? bandEdge->nValleys : 1;
            const double weight = valleys ? w : w * bandEdge->nValleys;
            for (int v = 1; v <= last; ++v)
                band(bandEdge->carrier, weight, bandEdge->edge(v, cx, cy, cz) + U);
        }
        cell(V, cx, cy, cz);
    }
}

// Turns the energies of forCellTerms into the reduced arguments that the statistics functions
// take. The potential and Fermi levels are those of the grid point, while edges and densities
// belong to the cells around it, so cells of one material yield identical arguments at a point.
template <class Donor, class Acceptor, class Band, class Cell>
void ClassicalDensity::forReducedTerms(int x, int y, int z, const Array<double>& phi,
                                       const Array<double>& EFn, const Array<double>& EFp, bool quantum,
                                       bool valleys, Donor&& donor, Acceptor&& acceptor, Band&& band,
                                       Cell&& cell) const {
    const double kT = Units::kB * global->temperature;
    const double U = -Units::e * phi(x, y, z);
    const double efn = EFn(x, y, z), efp = EFp(x, y, z);
    // With quantum false nothing is claimed and every band is summed classically, even inside a
    // quantum region.
    const int claimed = quantum ? quantumBands(x, y, z) : 0;
    forCellTerms(
        x, y, z, U, claimed, valleys,
        [&](int t, double N, double V, double ec) {
            donor(donorArgument(efn, ec, donorEnergy(t), kT), donorDegeneracy(t), N, V);
        },
        [&](int t, double N, double V, double ev) {
            acceptor(acceptorArgument(ev, acceptorEnergy(t), efp, kT), acceptorDegeneracy(t), N, V);
        },
        [&](int carrier, double weight, double E) {
            band(carrier, bandArgument(carrier, efn, efp, E, kT), weight);
        },
        cell);
}

namespace {

// The sums of C terms per point for the given number of points into out, each term value times a times b
// for a dopant sum, a times value for a band sum, added in order from zero. The terms stand by position:
// term t of point k at t * points + k, so that the sums of neighbouring points are formed side by side.
// With Fixed not 0 the count is Fixed, known to the compiler.
template <bool dopant, int Fixed>
[[gnu::always_inline]] inline void termSumsBody(int C, const double* __restrict a, const double* __restrict b,
                                                const int* __restrict value, const double* __restrict v,
                                                int points, double* __restrict out) {
    // A count known at compile time lets the compiler unroll the loop over terms; Fixed = 0 falls
    // back to the count passed in C.
    const int terms = Fixed > 0 ? Fixed : C;
    const std::size_t P = std::size_t(points);
    // The factors are multiplied in the order of the direct walk, value * N * V for dopants and
    // weight * value for bands, because regrouping a product can change its last bit.
    const auto term = [&](std::size_t i) { return dopant ? v[value[i]] * a[i] * b[i] : a[i] * v[value[i]]; };
    constexpr std::size_t lanes = 8;
    std::size_t k = 0;
    // Works on eight points at a time, yet each point still adds its own terms in the order of t,
    // so blocking does not alter the rounding. With 19 points, two blocks cover 0 to 15 and the
    // loop below handles 16 to 18.
    for (; k + lanes <= P; k += lanes) {
        double s[lanes] = {};
        for (int t = 0; t < terms; ++t)
            for (std::size_t l = 0; l < lanes; ++l)
                s[l] += term(std::size_t(t) * P + k + l);
        for (std::size_t l = 0; l < lanes; ++l)
            out[k + l] = s[l];
    }
    for (; k < P; ++k) {
        double s = 0;
        for (int t = 0; t < terms; ++t)
            s += term(std::size_t(t) * P + k);
        out[k] = s;
    }
}

template <bool dopant, int Fixed>
void termSums(int C, const double* a, const double* b, const int* value, const double* v, int points,
              double* out) {
    termSumsBody<dopant, Fixed>(C, a, b, value, v, points, out);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The shared body must be inlined here, since only code inside this function is built for AVX2.
// The target does not itself turn on fused multiply-add, which would round differently from
// termSums. Call it only where wideVectors() has said yes.
template <bool dopant, int Fixed>
[[gnu::target("avx2")]] void wideTermSums(int C, const double* a, const double* b, const int* value,
                                          const double* v, int points, double* out) {
    termSumsBody<dopant, Fixed>(C, a, b, value, v, points, out);
}
#endif

// The counts of terms with loops of their own: the cells and bands of one- to three-dimensional boxes.
constexpr int fixedCount(int count) {
    // Any other count maps to 0, the variable loop: 8 terms get a loop of fixed length, 3 terms do
    // not.
    return count == 1 || count == 2 || count == 4 || count == 8 || count == 16 ? count : 0;
}

using TermSums = void (*)(int, const double*, const double*, const int*, const double*, int, double*);

// Picks the summing function from a table indexed by the number of terms, so counts must not be
// negative. pointSums asks for entries 0 to 16; a larger count takes the variable loop. A count of
// 0 also takes it, runs no term and writes zero sums.
template <bool dopant, int... counts> TermSums termSumsFor(int count, std::integer_sequence<int, counts...>) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (wideVectors()) {
        static constexpr TermSums wide[] = {wideTermSums<dopant, fixedCount(counts)>...};
        return count < int(sizeof...(counts)) ? wide[count] : wideTermSums<dopant, 0>;
    }
#endif
    static constexpr TermSums kernels[] = {termSums<dopant, fixedCount(counts)>...};
    return count < int(sizeof...(counts)) ? kernels[count] : termSums<dopant, 0>;
}

// Puts the terms of every run of a sum by position (see termSumsBody), through the scratch vectors.
template <class Sum> void byPosition(Sum& sum, std::vector<double>& scratch, std::vector<int>& scratchIndex) {
    // Transposes each run from point order to term order. Two terms at three points, stored a0 a1
    // b0 b1 c0 c1, become a0 b0 c0 a1 b1 c1.
    const auto reorder = [&](auto& list, auto& to) {
        // Only the dopant sums fill b, so for the band and derivative sums this list is empty and
        // is left alone.
        if (list.empty()) return;
        to.resize(list.size());
        std::size_t start = 0;
        for (const auto& [count, points] : sum.runs) {
            const std::size_t C = std::size_t(count), P = std::size_t(points);
            for (std::size_t k = 0; k < P; ++k)
                for (std::size_t t = 0; t < C; ++t)
                    to[start + t * P + k] = list[start + k * C + t];
            start += C * P;
        }
        // The swap leaves the old storage in the scratch vector, where the next list can reuse it
        // without a new allocation.
        list.swap(to);
    };
    reorder(sum.a, scratch);
    reorder(sum.b, scratch);
    reorder(sum.value, scratchIndex);
}

// Walks the runs in order and moves the pointers past each one. freezeTerms gives each point a
// place in the runs of every sum, even with no terms, so out receives exactly one value per point.
// The lists must already be in the order made by byPosition.
template <bool dopant, class Sum> void pointSums(const Sum& sum, const double* v, double* out) {
    const double* a = sum.a.data();
    const double* b = dopant ? sum.b.data() : nullptr;
    const int* value = sum.value.data();
    for (const auto& [count, points] : sum.runs) {
        termSumsFor<dopant>(count, std::make_integer_sequence<int, 17>())(count, a, b, value, v, points, out);
        const std::size_t terms = std::size_t(count) * std::size_t(points);
        a += terms;
        value += terms;
        // b is null for band sums, so it is moved only for dopants.
        if (dopant) b += terms;
        out += points;
    }
}

} // namespace

// v is indexed by the numbers stored in the terms: the shared band values first, then the dopant
// values. The sink gets each point's sums with its flat index k, which is also used on the raw
// data of the arrays; the walk order of forPoints and the storage order must therefore agree.
template <class Sink> void ClassicalDensity::gatheredSums(const double* v, Sink&& sink) {
    FrozenTerms& f = frozen;
    const std::size_t P = f.fixed.size();
    f.sums.resize(4 * P);
    // One buffer is cut into four stretches of P values, one for each sum.
    double *ND = f.sums.data(), *NA = ND + P, *n = NA + P, *p = n + P;
    pointSums<true>(f.donors, v, ND);
    pointSums<true>(f.acceptors, v, NA);
    pointSums<false>(f.electrons, v, n);
    pointSums<false>(f.holes, v, p);
    for (std::size_t k = 0; k < P; ++k)
        sink(int(k), n[k], p[k], ND[k], NA[k], f.fixed[k]);
}

// Forms the four densities from whatever frozen.value holds, so the caller must know that these
// values belong to the wanted arguments: computeCharge has just filled them, and computeDensities
// asks keptAt first. Previous densities are overwritten.
void ClassicalDensity::gatheredDensities() {
    double *nk = electronDensity.data(), *pk = holeDensity.data(), *dk = ionizedDonors.data(),
           *ak = ionizedAcceptors.data();
    gatheredSums(frozen.value.data(), [=](int k, double n, double p, double ND, double NA, double) {
        nk[k] = n;
        pk[k] = p;
        dk[k] = ND;
        ak[k] = NA;
    });
}

// True only if frozen.value still holds the values for exactly these arguments, flags and
// temperature. The cheap tests come first, and keptLevelsOf can spare the comparison of the two
// Fermi level arrays.
bool ClassicalDensity::keptAt(const Array<double>& phi, const Array<double>& EFn, const Array<double>& EFp,
                              bool quantum, bool valleys) const {
    const KeptDensities& kd = kept;
    return kd.valid && frozenFor(quantum, valleys) && kd.quantum == quantum && kd.valleys == valleys &&
           kd.temperature == global->temperature && sameBits(phi, kd.phi) &&
           (keptLevelsOf(EFn, EFp) || (sameBits(EFn, kd.EFn) && sameBits(EFp, kd.EFp)));
}

// R selects the result: if it has data it receives the right-hand side, otherwise the four density
// arrays are filled. Either way old contents are overwritten, so quantum contributions have to be
// added afterwards. keepDensities matters only with frozen terms and an R, as the direct walk
// keeps nothing.
void ClassicalDensity::computeCharge(const Array<double>& phi, const Array<double>& EFn,
                                     const Array<double>& EFp, Array<double>& R, bool quantum, bool valleys,
                                     bool keepDensities) {
    const Global& g = *global;
    const bool rhs = R.hasData();
    KeptDensities& kd = kept;
    // The shared values are about to be overwritten, so the earlier record must be dropped before
    // anything else happens. It becomes valid again only at the end of a kept evaluation.
    kd.valid = false;
    if (frozenFor(quantum, valleys)) {
        // The shared values of all points, then the sums of every point from them.
        FrozenTerms& f = frozen;
        const bool keep = keepDensities && rhs;
        gatheredArguments(phi, EFn, EFp);
        // The exponentials of the bands are stored only when the result is kept;
        // computeChargeDerivative can then form its own values from them instead of computing them
        // again.
        fermiDiracHalf(f.bandArgument.data(), f.value.data(), f.bands.size(),
                       keep ? f.bandExp.data() : nullptr);
        // ionizedFraction of every dopant: the exponentials first, then the rest of the formula at once.
        const std::size_t D = f.dopants.size();
        const double* u = f.dopantArgument.data();
        double *e = f.dopantExp.data(), *a = f.dopantExpArgument.data();
        // Where u is at most -37 the exponent is replaced by 0. For u = -50 this gives e = 1, a
        // finite value that fractionsFromExps discards in favour of a fraction of 1.
        for (std::size_t s = 0; s < D; ++s)
            a[s] = u[s] <= -37 ? 0.0 : std::min(u[s], 650.0);
        exponentials(a, e, D);
        // The fractions go behind the band values, at the offset that freezeTerms has written into
        // the dopant terms.
        SQ_WIDE_CALL(fractionsFromExps, u, f.dopantDegeneracy.data(), e, f.value.data() + f.bands.size(), D);
        if (rhs) {
            double* r = R.data();
            gatheredSums(f.value.data(), [r](int k, double n, double p, double ND, double NA, double fixed) {
                // Holes and ionized donors count as positive, electrons and ionized acceptors as
                // negative. fixed is already a number of charges, so one factor converts the whole
                // sum.
                r[k] = (p - n + ND - NA + fixed) * Units::e_eps0;
            });
        } else {
            gatheredDensities();
        }
        // The values of a right-hand side's walk stay for computeDensities at the same arguments.
        if (keep) {
            // The copies are allocated on the first kept residual and reused after that.
            for (Array<double>* a : {&kd.phi, &kd.EFn, &kd.EFp})
                if (!a->hasData()) a->allocate(g.pointRange);
            copyInto(phi, kd.phi);
            // Potentials are copied each time, but Fermi levels only when keptLevelsOf does not
            // recognise them. The addresses and the scope are recorded together with the copies,
            // so the record describes one consistent pair.
            if (!keptLevelsOf(EFn, EFp)) {
                copyInto(EFn, kd.EFn);
                copyInto(EFp, kd.EFp);
                kd.electronSource = &EFn;
                kd.holeSource = &EFp;
                kd.scope = levelsScope_;
            }
            kd.quantum = quantum;
            kd.valleys = valleys;
            kd.temperature = g.temperature;
            // Set only after the copies are complete, so an exception on the way leaves the record
            // invalid.
            kd.valid = true;
            // A separate flag from kept.valid: that one vouches for f.value, this one for the
            // arguments and band exponentials. A derivative at other arguments overwrites the
            // latter but leaves f.value alone, so the densities can still be reused.
            f.keptArguments = true;
        }
        return;
    }
    const bool polarization = rhs && polarizationCharge.hasData();
    // Donors and acceptors can share one cache because both use ionizedFraction, keyed by its two
    // arguments. The Fermi integral needs only one key, and the second is held at 0.
    RecentValues fermi, ionized;
    forPoints(g, [&](int x, int y, int z) {
        double n = 0, p = 0, ND = 0, NA = 0;
        // Clearing at each point is for speed, not correctness: the values depend only on their
        // keys, but neighbouring points rarely repeat an argument and the search should stay
        // short.
        fermi.clear();
        ionized.clear();
        // The polarization charge is divided by e to become a number and scaled by the share of
        // the box that counts. Below, the fixed charge of each counting cell is added, weighted by
        // its volume.
        double fixed = polarization ? polarizationCharge(x, y, z) / Units::e * deviceVolume(x, y, z) *
                                          g.invBoxVol(x, y, z)
                                    : 0.0;
        forReducedTerms(
            x, y, z, phi, EFn, EFp, quantum, valleys,
            [&](double u, double gd, double N, double V) {
                ND += ionized(u, gd, [&] { return ionizedFraction(u, gd); }) * N * V;
            },
            [&](double u, double ga, double N, double V) {
                NA += ionized(u, ga, [&] { return ionizedFraction(u, ga); }) * N * V;
            },
            [&](int carrier, double eta, double weight) {
                const double fd = fermi(eta, 0.0, [&] { return fermiDiracHalf(eta); });
                if (carrier == 0)
                    n += weight * fd;
                else
                    p += weight * fd;
            },
            [&](double V, int cx, int cy, int cz) { fixed += V * fixedCharge(cx, cy, cz); });
        if (rhs) {
            R(x, y, z) = (p - n + ND - NA + fixed) * Units::e_eps0;
        } else {
            electronDensity(x, y, z) = n;
            holeDensity(x, y, z) = p;
            ionizedDonors(x, y, z) = ND;
            ionizedAcceptors(x, y, z) = NA;
        }
    });
}

void ClassicalDensity::computeDensities(const Array<double>& phi, const Array<double>& EFn,
                                        const Array<double>& EFp, bool quantum, bool valleys) {
    // After a kept residual at the same arguments the Fermi integrals and fractions are still in
    // frozen.value, so only the sums have to be formed.
    if (keptAt(phi, EFn, EFp, quantum, valleys)) {
        gatheredDensities();
        return;
    }
    // An array without data makes computeCharge fill the density members instead of a right-hand
    // side.
    Array<double> none;
    computeCharge(phi, EFn, EFp, none, quantum, valleys);
}

// Raising the potential adds electrons and ionized acceptors and removes holes and ionized donors,
// so each term lowers the net charge. That is why one sum of positive slopes with a single minus
// sign is enough. Fixed charge does not depend on the potential and drops out. D is overwritten.
void ClassicalDensity::computeChargeDerivative(const Array<double>& phi, const Array<double>& EFn,
                                               const Array<double>& EFp, Array<double>& D, bool quantum,
                                               bool valleys) {
    const Global& g = *global;
    const double kT = Units::kB * g.temperature;
    // One factor e / eps0 comes from the right-hand side and the other, e / kT, from
    // differentiating the reduced energies by the potential.
    const double factor = Units::e * Units::e / (kT * Units::eps0);
    if (frozenFor(quantum, valleys)) {
        FrozenTerms& f = frozen;
        // The derivative at the kept residual's arguments (the Newton direction after a step the line
        // search took as it was tried last) takes its arguments and exponentials.
        if (f.keptArguments && keptAt(phi, EFn, EFp, quantum, valleys)) {
            fermiDiracMinusHalfFromExps(f.bandArgument.data(), f.bandExp.data(), f.slope.data(),
                                        f.bands.size());
        } else {
            // At new arguments the reduced energies are computed afresh, which also ends the reuse
            // of the kept ones. The slopes go to f.slope and never to f.value, where the last
            // residual's values must survive.
            gatheredArguments(phi, EFn, EFp);
            fermiDiracMinusHalf(f.bandArgument.data(), f.slope.data(), f.bands.size());
        }
        // ionizedFractionSlope of every dopant, likewise in two passes.
        const std::size_t dopants = f.dopants.size();
        double *ep = f.dopantExp.data(), *em = f.dopantExpMinus.data(), *a = f.dopantExpArgument.data();
        for (std::size_t s = 0; s < dopants; ++s)
            a[s] = slopeExponent(f.dopantArgument[s]);
        exponentials(a, ep, dopants);
        // The exponent buffer is negated in place and used again, so ep must be finished before
        // this loop. exp(-h) is computed by its own call, as in ionizedFractionSlope, and not as a
        // reciprocal.
        for (std::size_t s = 0; s < dopants; ++s)
            a[s] = -a[s];
        exponentials(a, em, dopants);
        SQ_WIDE_CALL(slopesFromExps, f.dopantDegeneracy.data(), ep, em, f.slope.data() + f.bands.size(),
                     dopants);
        // The walk's terms in its order; a dopant's coefficient is its density times its volume.
        const std::size_t P = f.fixed.size();
        // The buffer is sized for four sums as in gatheredSums, though only its first P values are
        // used here.
        f.sums.resize(4 * P);
        pointSums<false>(f.slopes, f.slope.data(), f.sums.data());
        double* d = D.data();
        for (std::size_t k = 0; k < P; ++k)
            d[k] = -factor * f.sums[k];
        return;
    }
    RecentValues fermi, ionized;
    forPoints(g, [&](int x, int y, int z) {
        double sum = 0;
        fermi.clear();
        ionized.clear();
        // One function serves donors and acceptors, since their slopes enter the sum with the same
        // sign.
        const auto dopant = [&](double u, double gdeg, double N, double V) {
            sum += N * V * ionized(u, gdeg, [&] { return ionizedFractionSlope(u, gdeg); });
        };
        forReducedTerms(
            x, y, z, phi, EFn, EFp, quantum, valleys, dopant, dopant,
            [&](int, double eta, double weight) {
                sum += weight * fermi(eta, 0.0, [&] { return fermiDiracMinusHalf(eta); });
            },
            [](double, int, int, int) {});
        D(x, y, z) = -factor * sum;
    });
}

// Needs the lists of freezeTerms. The lists hold edges without the potential energy, so a new
// potential or new Fermi levels only require this pass and not another walk over the cells.
void ClassicalDensity::gatheredArguments(const Array<double>& phi, const Array<double>& EFn,
                                         const Array<double>& EFp) {
    const Global& g = *global;
    const double kT = Units::kB * g.temperature;
    FrozenTerms& f = frozen;
    // The buffers are about to hold other arguments than those of the kept residual.
    f.keptArguments = false;
    const double *ph = phi.data(), *en = EFn.data(), *ep = EFp.data();
    SQ_WIDE_CALL(bandArguments, f.bandEdge.data(), f.bandPoint.data(), f.bandElectron.data(), ph, en, ep, kT,
                 f.bandArgument.data(), f.bands.size());
    SQ_WIDE_CALL(dopantArguments, f.dopantEdge.data(), f.dopantEnergy.data(), f.dopantPoint.data(),
                 f.dopantDonor.data(), ph, en, ep, kT, f.dopantArgument.data(), f.dopants.size());
}

// Records the terms of the cell walk as flat lists, so that later evaluations need no cell loops.
// Potential and Fermi levels may change afterwards; edges, densities of states, dopants, volumes,
// contacts, polarization and quantum marks are fixed at their present values, and a change to them
// needs a new call. The lists apply only to the given quantum and valleys flags.
void ClassicalDensity::freezeTerms(bool quantum, bool valleys) {
    const Global& g = *global;
    kept.valid = false;
    // The lists keep their storage from one solve to the next: the bias steps of a sweep allocate nothing.
    FrozenTerms& f = frozen;
    // The lists are unusable while they are rebuilt, so ready is false until the last statement.
    f.ready = false;
    // The positions in this array are the sum numbers used below: 0 donors, 1 acceptors, 2
    // electrons, 3 holes, 4 slopes.
    FrozenTerms::Sum* sums[] = {&f.donors, &f.acceptors, &f.electrons, &f.holes, &f.slopes};
    for (FrozenTerms::Sum* sum : sums) {
        sum->a.clear();
        sum->b.clear();
        sum->value.clear();
        sum->runs.clear();
    }
    f.fixed.clear();
    f.bands.clear();
    f.dopants.clear();
    f.dopantEnergy.clear();
    f.dopantDegeneracy.clear();
    // These lists hold running offsets: the values of point k are those from firstBand[k] up to
    // but not including firstBand[k + 1]. The leading 0 is the start of the first point.
    f.firstBand.assign(1, 0);
    f.firstDopant.assign(1, 0);
    // The index of the value that a term of the current point shares, a new one if no earlier term of
    // the point has the same kind, type or carrier and edge.
    const auto share = [](std::vector<SharedValue>& list, int from, TermKind kind, int index, double edge) {
        const std::uint64_t key = std::bit_cast<std::uint64_t>(edge);
        // The search begins at the current point's first value. Sharing across points would be
        // wrong, because potential and Fermi levels differ from point to point even where the edge
        // is the same.
        for (int s = from; s < int(list.size()); ++s)
            if (list[s].kind == kind && list[s].index == index &&
                std::bit_cast<std::uint64_t>(list[s].edge) == key)
                return s;
        list.push_back({kind, index, edge});
        return int(list.size()) - 1;
    };
    // A term of sum l of the current point whose value an earlier term of the point in that sum has (the
    // point's cells that hold one material) joins that term, its coefficient added to the other's. The
    // band sums and the derivative's take their terms so; the dopants' sums of the charge keep a term per
    // cell.
    int counted[5] = {};
    // counted[l] is where the current point's terms begin in sum l. Two cells of one material with
    // weights 0.5 and 0.25 end as a single term of 0.75.
    const auto add = [&](int l, double a, int value) {
        FrozenTerms::Sum& sum = *sums[l];
        for (std::size_t j = std::size_t(counted[l]); j < sum.value.size(); ++j)
            if (sum.value[j] == value) {
                sum.a[j] += a;
                return;
            }
        sum.a.push_back(a);
        sum.value.push_back(value);
    };
    const bool polarization = polarizationCharge.hasData();
    const std::size_t points = std::size_t(g.gridSize[0]) * g.gridSize[1] * g.gridSize[2];
    f.fixed.reserve(points);
    // The dopants' values follow the bands', whose count is known at the end: until then a dopant term
    // holds -1 - its dopant value.
    const auto dopant = [&](int l, TermKind kind, int t, double N, double V, double E) {
        // A grown list shows that share made a new value. Only then are energy and degeneracy
        // appended, which keeps the three lists aligned by index.
        const std::size_t before = f.dopants.size();
        const int s = share(f.dopants, f.firstDopant.back(), kind, t, E);
        if (f.dopants.size() > before) {
            const bool donor = kind == TermKind::donor;
            f.dopantEnergy.push_back(donor ? donorEnergy(t) : acceptorEnergy(t));
            f.dopantDegeneracy.push_back(donor ? donorDegeneracy(t) : acceptorDegeneracy(t));
        }
        FrozenTerms::Sum& sum = *sums[l];
        sum.a.push_back(N);
        sum.b.push_back(V);
        // Negative numbers mark dopant values and cannot collide with band values, which start at
        // 0: dopant value 0 is stored as -1 and dopant value 2 as -3.
        sum.value.push_back(-1 - s);
        // For the derivative density and volume are merged into one coefficient, so cells sharing
        // a dopant value can be combined; the charge sum keeps them as two factors.
        add(4, N * V, -1 - s);
    };
    // The walk of forCellTerms at zero potential energy: its edges are the stored ones.
    forPoints(g, [&](int x, int y, int z) {
        double fixed = polarization ? polarizationCharge(x, y, z) / Units::e * deviceVolume(x, y, z) *
                                          g.invBoxVol(x, y, z)
                                    : 0.0;
        const int claimed = quantum ? quantumBands(x, y, z) : 0;
        forCellTerms(
            x, y, z, 0.0, claimed, valleys,
            [&](int t, double N, double V, double ec) { dopant(0, TermKind::donor, t, N, V, ec); },
            [&](int t, double N, double V, double ev) { dopant(1, TermKind::acceptor, t, N, V, ev); },
            [&](int carrier, double weight, double E) {
                // Sharing is by carrier and edge, not by band, so two bands of one carrier with
                // the same edge use one Fermi integral.
                const int s = share(f.bands, f.firstBand.back(), TermKind::band, carrier, E);
                add(carrier == 0 ? 2 : 3, weight, s);
                add(4, weight, s);
            },
            [&](double V, int cx, int cy, int cz) { fixed += V * fixedCharge(cx, cy, cz); });
        // The point's count of terms extends the last run or starts a new one.
        for (int l = 0; l < 5; ++l) {
            FrozenTerms::Sum& sum = *sums[l];
            // Each run holds a count of terms and a number of consecutive points with that count.
            // Points with 4, 4, 4 and 2 terms give the runs {4, 3} and {2, 1}. A point without
            // terms is recorded too, with a count of 0, so that the points stay in step.
            const int count = int(sum.value.size()) - counted[l];
            counted[l] = int(sum.value.size());
            if (!sum.runs.empty() && sum.runs.back()[0] == count)
                ++sum.runs.back()[1];
            else
                sum.runs.push_back({count, 1});
        }
        f.fixed.push_back(fixed);
        f.firstBand.push_back(int(f.bands.size()));
        f.firstDopant.push_back(int(f.dopants.size()));
    });
    const int bands = int(f.bands.size());
    for (FrozenTerms::Sum* sum : sums) {
        // Resolves the marks now that the number of bands is known: with 5 band values, -3 becomes
        // 5 - 1 + 3 = 7, the place of dopant value 2 behind the bands.
        for (int& v : sum->value)
            if (v < 0) v = bands - 1 - v;
        // Reordering has to wait until the walk is over, because add and the run counts rely on
        // each point's terms being adjacent.
        byPosition(*sum, f.scratch, f.scratchIndex);
    }
    // The shared values as flat lists, for the arguments' loops.
    for (std::vector<int>* v : {&f.bandPoint, &f.bandElectron, &f.dopantPoint, &f.dopantDonor})
        v->clear();
    f.bandEdge.clear();
    f.dopantEdge.clear();
    // firstBand has one entry more than there are points, hence the bound k + 1. The flat lists
    // follow the order of f.bands and f.dopants, so position s means the same value in all of
    // them.
    for (int k = 0; k + 1 < int(f.firstBand.size()); ++k) {
        for (int s = f.firstBand[k]; s < f.firstBand[k + 1]; ++s) {
            f.bandEdge.push_back(f.bands[s].edge);
            f.bandPoint.push_back(k);
            f.bandElectron.push_back(f.bands[s].index == 0 ? 1 : 0);
        }
        for (int s = f.firstDopant[k]; s < f.firstDopant[k + 1]; ++s) {
            f.dopantEdge.push_back(f.dopants[s].edge);
            f.dopantPoint.push_back(k);
            f.dopantDonor.push_back(f.dopants[s].kind == TermKind::donor ? 1 : 0);
        }
    }
    // The work arrays are sized here once, and the evaluations write into them without checking
    // their length.
    f.bandArgument.resize(f.bands.size());
    f.bandExp.resize(f.bands.size());
    f.keptArguments = false;
    f.dopantArgument.resize(f.dopants.size());
    f.dopantExp.resize(f.dopants.size());
    f.dopantExpMinus.resize(f.dopants.size());
    f.dopantExpArgument.resize(f.dopants.size());
    f.value.resize(f.bands.size() + f.dopants.size());
    f.slope.resize(f.bands.size() + f.dopants.size());
    f.quantum = quantum;
    f.valleys = valleys;
    f.ready = true;
}

// Ends the use of the lists but keeps their storage for the next freezeTerms. Later evaluations go
// back to the cell walk, and nothing kept from the frozen terms is reused.
void ClassicalDensity::releaseTerms() {
    frozen.ready = false;
    kept.valid = false;
}

// Adds the solvers' densities on top of what the arrays already hold; nothing is cleared here. The
// targets are used only if both have data, otherwise the contributions go to the density members.
void ClassicalDensity::calcQuantumDensities(const Array<double>& EFn, const Array<double>& EFp,
                                            Array<double>& electronTarget, Array<double>& holeTarget,
                                            bool densityMode, double weight) {
    if (!quantumRegions) return;
    const bool targets = electronTarget.hasData() && holeTarget.hasData();
    Array<double>& electrons = targets ? electronTarget : electronDensity;
    Array<double>& holes = targets ? holeTarget : holeDensity;
    for (const auto& region : *quantumRegions) {
        if (!region->contributesDensity()) continue;
        for (const auto& solver : region->solvers) {
            // The offsets and the probability function are settings of the solver, so they are
            // made before each addDensity rather than relied on from an earlier call.
            solver->setEnergyOffsets(region->conductionMinimum, region->valenceMaximum);
            solver->setProbabilityFunction(densityMode ? 0 : 1);
            solver->addDensity(EFn, EFp, electrons, holes, targets, weight);
        }
    }
}

// Adds to electronDensity and holeDensity, so computeDensities has to run first with quantum set;
// it overwrites the arrays and leaves out the claimed bands. A second call without it would count
// the quantum carriers twice.
void ClassicalDensity::updateQuantumDensities(const Array<double>& EFn, const Array<double>& EFp) {
    Array<double> none;
    calcQuantumDensities(EFn, EFp, none, none, true, 1.0);
}

// Both arrays must have data: if either is empty, the density members are changed instead.
// Existing contents are added to, so the caller sets the starting values.
void ClassicalDensity::quantumDensitiesInto(const Array<double>& EFn, const Array<double>& EFp,
                                            Array<double>& electrons, Array<double>& holes) {
    calcQuantumDensities(EFn, EFp, electrons, holes, false, 1.0);
}

// Adds to result without clearing it, so it follows computeChargeDerivative, which overwrites its
// output. The potential is not used; it enters only through the state the solvers already have.
void ClassicalDensity::addQuantumDerivatives(const Array<double>&, const Array<double>& EFn,
                                             const Array<double>& EFp, Array<double>& result) {
    if (!quantumRegions) return;
    for (const auto& region : *quantumRegions) {
        if (!region->contributesDensity()) continue;
        for (const auto& solver : region->solvers) {
            solver->setEnergyOffsets(region->conductionMinimum, region->valenceMaximum);
            solver->setProbabilityFunction(0);
            solver->addDensityDerivative(EFn, EFp, result);
        }
    }
}

namespace {

struct DensityField {
    const char* file;
    const char* title;
    const char* label;
};

// One density field on the grid points, per volume, in 1e18 cm^-3.
void writeDensity(Global& g, const Grid& grid, const DensityField& spec, const Array<double>& integral) {
    Array<double> density;
    density.allocate(g.pointRange);
    // The members hold charges integrated over each point's box, and dividing by the box volume
    // turns them into densities. The flat index k runs over both arrays in the same storage order.
    for (int k = 0; k < density.size(); ++k)
        density[k] = integral[k] * g.invBoxVol[k];
    OutputSettings& settings = g.output;
    FieldOutput field(settings.createPath(), spec.file, settings.silent);
    field.describe(spec.title, spec.label, settings);
    // Matches the unit named in the labels, so a density of 2e18 per cubic centimetre is meant to
    // appear as 2.
    field.unit = 1e18 / Units::cm3;
    field.setGridCoordinates(grid, grid, grid, 0);
    field.appendComponents(density, 1, 1);
    field.plotAll(settings.sections, true);
    density.undefine();
}

} // namespace

void ClassicalDensity::output(const Grid& grid) {
    Global& g = *global;
    if (carrierOutput.enabled) {
        writeDensity(g, grid, {"density_electron", "Electron Density", "Electron Density (1e18 cm^-3)"},
                     electronDensity);
        writeDensity(g, grid, {"density_hole", "Hole Density", "Hole Density (1e18 cm^-3)"}, holeDensity);
    }
    if (dopantOutput.enabled) {
        writeDensity(g, grid,
                     {"density_donor_ionized", "Ionized Donor Density", "Ionized Donor Density (1e18 cm^-3)"},
                     ionizedDonors);
        writeDensity(
            g, grid,
            {"density_acceptor_ionized", "Ionized Acceptor Density", "Ionized Acceptor Density (1e18 cm^-3)"},
            ionizedAcceptors);
    }
    // The totals are written once if either group of densities is wanted, and they contain both
    // groups.
    if (carrierOutput.enabled || dopantOutput.enabled) writeTotalCharges(g.output.createPath());
}

// The density arrays already hold integrals over the boxes, so plain sums give totals for the
// device. Electrons and acceptors get a minus sign and the total is a simple addition: 3
// electrons, 1 hole and 2 ionized donors add up to 0.
void ClassicalDensity::writeTotalCharges(const std::string& folder) const {
    const Global& g = *global;
    auto sum = [](const Array<double>& a) {
        double s = 0;
        for (int k = 0; k < a.size(); ++k)
            s += a[k];
        return s;
    };
    const double electrons = -sum(electronDensity), holes = sum(holeDensity), donors = sum(ionizedDonors),
                 acceptors = -sum(ionizedAcceptors);
    double fixed = 0;
    forPoints(g, [&](int x, int y, int z) {
        for (int b = 1; b <= g.nCenterNeighbors; ++b) {
            const int cx = x + g.centerNeighbors(1, b), cy = y + g.centerNeighbors(2, b),
                      cz = z + g.centerNeighbors(3, b);
            fixed += fixedCharge(cx, cy, cz) * g.gridVol(cx, cy, cz);
        }
    });
    const double total = holes + electrons + donors + acceptors + fixed;
    const std::string name = QualifiedName(folder, "total_charges.dat").str();
    // As the field writers do: a file that cannot be created or written stops naming it.
    std::ofstream file;
    // If the name is rejected the file is never opened, so the next test stops the program in both
    // cases.
    if (!namesNothingHere(name)) file.open(nativeFileName(name));
    if (!file.is_open()) fatalStop("\nERROR: Could not open file '" + name + "'!\n");
    const std::pair<const char*, double> lines[] = {{"electron: ", electrons}, {"hole:     ", holes},
                                                    {"donor:    ", donors},    {"acceptor: ", acceptors},
                                                    {"fixed:    ", fixed},     {"total:    ", total}};
    file.precision(6);
    for (const auto& [label, value] : lines)
        file << label << value << std::endl;
    // Closing writes out what is still buffered, and the stream remembers earlier errors, so one
    // test after it covers every write above.
    file.close();
    if (file.fail()) fatalStop("\nERROR: Could not write file '" + name + "'!\n");
}

// Called back by the bisection, which varies x for one cell at a time; index holds the cell's
// three numbers, starting at 1.
double ClassicalDensity::value(double x, const Array<int>& index) {
    return intrinsicResidual(x, index(1), index(2), index(3));
}

// Tells the bisection which cells to leave out. In each direction the cells 1 to cellLimit - 1 are
// solved, and at least cell 1: a limit of 5 gives 1 to 4, and a limit of 1 still gives 1.
bool ClassicalDensity::skip(const Array<int>& index) {
    for (int d = 0; d < 3; ++d) {
        const int last = std::max(global->cellLimit[d] - 1, 1);
        if (index(d + 1) < 1 || index(d + 1) > last) return true;
    }
    return false;
}

// Takes x as the common Fermi level of electrons and holes at zero potential and returns p - n.
// Raising x increases n and lowers p, so the residual falls steadily and has one sign change to
// bisect. Here each valley counts with its own edge.
double ClassicalDensity::intrinsicResidual(double x, int i, int j, int k) {
    const double kT = Units::kB * global->temperature;
    double n = 0, p = 0;
    for (const auto& band : bandEdges->bands) {
        const double N = band->densityOfStates(i, j, k);
        for (int v = 1; v <= band->nValleys; ++v) {
            const double E = band->edge(v, i, j, k);
            if (band->carrier == 0)
                n += N * fermiDiracHalf((x - E) / kT);
            else
                p += N * fermiDiracHalf((E - x) / kT);
        }
    }
    // Stored on each evaluation, so the value that remains is the one from the last x tried for
    // the cell. At the root n equals p and the square root equals both.
    intrinsicDensity(i, j, k) = std::sqrt(n * p);
    return p - n;
}

// Finds for each inner cell the Fermi level at which electrons and holes balance, starting from
// the middle of the gap. The densities are not returned by the solver but left behind in
// intrinsicDensity by intrinsicResidual.
void ClassicalDensity::computeIntrinsicDensity() {
    AutoTimer timer("Intrinsic charge time: ");
    const Global& g = *global;
    if (!intrinsicDensity.hasData()) intrinsicDensity.allocate(g.cellRange);
    std::fill(intrinsicDensity.data(), intrinsicDensity.data() + intrinsicDensity.size(), 0.0);
    Array<double> start;
    start.allocate(g.cellRange);
    std::fill(start.data(), start.data() + start.size(), 0.0);
    double halfWidth = 0;
    forInnerCells(g, [&](int x, int y, int z) {
        const double ec = bandEdges->conductionEdge(x, y, z), ev = bandEdges->valenceEdge(x, y, z);
        start(x, y, z) = (ec + ev) / 2;
        // One width serves every cell, so it is the largest gap found. Edges of 1.0 and -0.4 give
        // a start of 0.3 and a width of at least 1.4, which reaches beyond both edges.
        halfWidth = std::max(halfWidth, std::abs(ec - ev));
    });
    int failures = 0;
    {
        // The inner block ends the bisection object before start, which it was given, is released.
        Bisection bisection(this, start);
        failures = bisection.solve(30, halfWidth, 1e10 / Units::cm3);
    }
    // Failures are reported but do not stop the run; the affected cells keep the density of their
    // last evaluation.
    if (failures > 0) {
        out::line("");
        out::stream() << "Number of bisection failures during intrinsic charge density: " << failures;
        out::line("");
        out::line("");
    }
    // Has to follow the solve, because the skipped cells are still at zero and the inner values
    // are only now final.
    setBoundaryPoints(intrinsicDensity, g.boundary, g.nDim, g.gridSize);
    start.undefine();
}

// Does nothing if the output is off or computeIntrinsicDensity has not run. Unlike the carrier
// densities this field belongs to cells and is already a density, so no box volume enters.
void ClassicalDensity::outputIntrinsic(const Grid& grid) {
    if (!intrinsicOutput.enabled || !intrinsicDensity.hasData()) return;
    OutputSettings& settings = global->output;
    FieldOutput field(settings.createPath(), "density_intrinsic", settings.silent);
    field.describe("Intrinsic Density", "Intrinsic Density (cm^-3)", settings);
    field.unit = 1 / Units::cm3;
    field.boxes = intrinsicOutput.boxes;
    field.setGrid(grid);
    field.appendComponents(intrinsicDensity, 1, 1);
    field.plotAll(settings.sections, !intrinsicOutput.boxes);
}

// Condenses the box around a point into mean edges and summed dopants and band weights, so that
// chargeAtPoint can be evaluated repeatedly without visiting the cells. This replaces the separate
// terms of each cell by one mean edge, which is exact only where the edges are equal across the
// box.
void ClassicalDensity::boxTerms(BoxTerms& box, int i, int j, int k) const {
    const Global& g = *global;
    box.inverseVolume = g.invBoxVol(i, j, k);
    const double inv = box.inverseVolume;
    // The polarization charge is already an integral over the box and is added without a volume,
    // whereas fixedCharge is a density and needs one.
    double m = polarizationCharge.hasData() ? polarizationCharge(i, j, k) / Units::e : 0.0;
    double Sc = 0, Sv = 0;
    for (int b = 1; b <= g.nCenterNeighbors; ++b) {
        const int cx = i + g.centerNeighbors(1, b), cy = j + g.centerNeighbors(2, b),
                  cz = k + g.centerNeighbors(3, b);
        const double V = g.gridVol(cx, cy, cz);
        if (V == 0) continue;
        Sc += V * bandEdges->conductionEdge(cx, cy, cz);
        Sv += V * bandEdges->valenceEdge(cx, cy, cz);
        m += V * fixedCharge(cx, cy, cz);
    }
    box.fixed = m;
    // The edges are means weighted by volume: cells of volume 1 and 3 with edges 1.0 and 2.0 give
    // (1 + 6) * 0.25 = 1.75.
    box.conductionEdge = Sc * inv;
    box.valenceEdge = Sv * inv;
    // The dopants and the band weights summed over the box.
    auto boxSum = [&](auto&& cellValue) {
        double s = 0;
        for (int b = 1; b <= g.nCenterNeighbors; ++b) {
            const int cx = i + g.centerNeighbors(1, b), cy = j + g.centerNeighbors(2, b),
                      cz = k + g.centerNeighbors(3, b);
            const double V = g.gridVol(cx, cy, cz);
            if (V != 0) s += V * cellValue(cx, cy, cz);
        }
        return s;
    };
    box.donors.resize(std::size_t(nDonorTypes));
    for (int t = 1; t <= nDonorTypes; ++t)
        box.donors[std::size_t(t - 1)] =
            boxSum([&](int x, int y, int z) { return donorDensity(t, x, y, z); });
    box.acceptors.resize(std::size_t(nAcceptorTypes));
    for (int t = 1; t <= nAcceptorTypes; ++t)
        box.acceptors[std::size_t(t - 1)] =
            boxSum([&](int x, int y, int z) { return acceptorDensity(t, x, y, z); });
    // The two band lists are filled in the order of bandEdges->bands, and chargeAtPoint reads them
    // back by position. Clearing them first lets a box be filled again for another point.
    box.bandEdges.clear();
    box.bandWeights.clear();
    for (const auto& band : bandEdges->bands) {
        // Valley 1 stands for the whole band, and the number of valleys goes into the weight
        // below, as forCellTerms does without valleys.
        box.bandEdges.push_back(boxSum([&](int x, int y, int z) { return band->edge(1, x, y, z); }) * inv);
        box.bandWeights.push_back(
            band->nValleys * boxSum([&](int x, int y, int z) { return band->densityOfStates(x, y, z); }));
    }
}

// Returns the net number of charges per volume for one potential and one pair of Fermi levels,
// without the factor e / eps0 of computeCharge. The box must come from boxTerms for the wanted
// point.
double ClassicalDensity::chargeAtPoint(double phi, double EFn, double EFp, const BoxTerms& box) const {
    const double kT = Units::kB * global->temperature;
    const double U = -Units::e * phi;
    double m = box.fixed;
    const double ec = box.conductionEdge + U, ev = box.valenceEdge + U;
    for (int t = 1; t <= nDonorTypes; ++t) {
        const double N = box.donors[std::size_t(t - 1)];
        if (N != 0) m += ionizedFraction(donorArgument(EFn, ec, donorEnergy(t), kT), donorDegeneracy(t)) * N;
    }
    for (int t = 1; t <= nAcceptorTypes; ++t) {
        const double N = box.acceptors[std::size_t(t - 1)];
        if (N != 0)
            m -= ionizedFraction(acceptorArgument(ev, acceptorEnergy(t), EFp, kT), acceptorDegeneracy(t)) * N;
    }
    // Bands of one carrier with the same mean edge (the heavy and light holes, say) take one value.
    std::size_t b = 0;
    // Starting from -1 makes the first band compute its value rather than take the initial fd of
    // 0.
    int lastCarrier = -1;
    double lastEta = 0, fd = 0;
    for (const auto& band : bandEdges->bands) {
        const double E = box.bandEdges[b] + U;
        const double w = box.bandWeights[b++];
        const double eta = band->carrier == 0 ? (EFn - E) / kT : (E - EFp) / kT;
        // Only the band just before is remembered, so equal bands save work when they are
        // neighbours in the list; in any other order the value is computed again with the same
        // result.
        if (band->carrier != lastCarrier ||
            std::bit_cast<std::uint64_t>(eta) != std::bit_cast<std::uint64_t>(lastEta))
            fd = fermiDiracHalf(eta);
        lastCarrier = band->carrier;
        lastEta = eta;
        if (band->carrier == 0)
            m -= w * fd;
        else
            m += w * fd;
    }
    // The sums are integrals over the box, and the inverse volume turns them into a density.
    return m * box.inverseVolume;
}

// Goes through the same terms as the charge sums but hands each one to a TemperatureRange instead
// of adding it, naming the grid point. It walks the cells directly and does not need frozen terms.
// A text is built for each point, which makes it much slower than an evaluation.
void ClassicalDensity::refuseTemperatureOfNonFiniteTerms(const Array<double>& phi, const Array<double>& EFn,
                                                         const Array<double>& EFp, bool quantum,
                                                         bool valleys) const {
    const Global& g = *global;
    const double kT = Units::kB * g.temperature;
    TemperatureRange range(g.temperature);
    forPoints(g, [&](int x, int y, int z) {
        const double U = -Units::e * phi(x, y, z);
        const double efn = EFn(x, y, z), efp = EFp(x, y, z);
        const int claimed = quantum ? quantumBands(x, y, z) : 0;
        const std::string where =
            "at grid point (" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + ")";
        forCellTerms(
            x, y, z, U, claimed, valleys,
            [&](int t, double N, double V, double ec) {
                range.dopant("donors", donorArgument(efn, ec, donorEnergy(t), kT), donorDegeneracy(t), N * V,
                             true, where);
            },
            [&](int t, double N, double V, double ev) {
                range.dopant("acceptors", acceptorArgument(ev, acceptorEnergy(t), efp, kT),
                             acceptorDegeneracy(t), N * V, true, where);
            },
            [&](int carrier, double weight, double E) {
                // Bands pass the plain energy difference, not divided by kT, while dopants pass
                // the reduced argument.
                range.band(carrier, weight, carrier == 0 ? efn - E : E - efp, true, where);
            },
            [](double, int, int, int) {});
    });
    // Called once after the walk, when the terms of all points have been seen.
    range.refuse(g.temperatureLocation, "ClassicalDensity::refuseTemperatureOfNonFiniteTerms");
}

// The counterpart for chargeAtPoint: it checks the averaged terms of a single box, with the same
// edges, arguments and weights that the evaluation uses, so both must be changed together.
void ClassicalDensity::refuseTemperatureAtPoint(double phi, double EFn, double EFp, const BoxTerms& box,
                                                int i, int j, int k) const {
    const double kT = Units::kB * global->temperature;
    const double U = -Units::e * phi;
    const double ec = box.conductionEdge + U, ev = box.valenceEdge + U;
    TemperatureRange range(global->temperature);
    const std::string where =
        "at grid point (" + std::to_string(i) + ", " + std::to_string(j) + ", " + std::to_string(k) + ")";
    for (int t = 1; t <= nDonorTypes; ++t)
        if (const double N = box.donors[std::size_t(t - 1)]; N != 0)
            range.dopant("donors", donorArgument(EFn, ec, donorEnergy(t), kT), donorDegeneracy(t), N, false,
                         where);
    for (int t = 1; t <= nAcceptorTypes; ++t)
        if (const double N = box.acceptors[std::size_t(t - 1)]; N != 0)
            range.dopant("acceptors", acceptorArgument(ev, acceptorEnergy(t), EFp, kT), acceptorDegeneracy(t),
                         N, false, where);
    std::size_t b = 0;
    for (const auto& band : bandEdges->bands) {
        const double E = box.bandEdges[b] + U;
        const double w = box.bandWeights[b++];
        range.band(band->carrier, w, band->carrier == 0 ? EFn - E : E - EFp, false, where);
    }
    range.refuse(global->temperatureLocation, "ClassicalDensity::chargeAtPoint");
}

// Gathers the box terms anew on each call. For many evaluations at one point, call boxTerms once
// and use the overload that takes the box.
double ClassicalDensity::chargeAtPoint(double phi, double EFn, double EFp, int i, int j, int k) const {
    BoxTerms box;
    boxTerms(box, i, j, k);
    return chargeAtPoint(phi, EFn, EFp, box);
}

} // namespace semquill
