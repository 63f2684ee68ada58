/*
 * Computes the band edges, densities of states and inverse masses of each band per grid cell, and
 * averages them to grid points on demand. BandEdges::setup sorts the bands, checks the gaps and
 * fills the unstrained values; applyStrain then adds its shifts in place, and compute reduces the
 * bands to one conduction and one valence edge per cell. That order matters, because compute does
 * not follow later changes of the bands. The electrostatic potential is not part of the stored
 * edges: output and averageOnSubgrid subtract it when they go from cells to points. Loops that
 * fill inner cells are followed by wrap, so that neighbour lookups across the boundary find
 * values.
 */
#include "physics/band_edges.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

#include "database/database.hpp"
#include "database/material_db.hpp"
#include "driver/fatal.hpp"
#include "input/classical_in.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"
#include "output/field_output.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/structure.hpp"

namespace semquill {

namespace {

void wrap(Array<double>& a, const Global& g) {
    setBoundaryPoints(a, g.boundary, g.nDim, g.gridSize);
}

// The mass item of band type index / 2 of a record, along (index even) or across the valley.
MaterialDb::StoredValue massItem(const MaterialDb& record, int index) {
    // The index packs type and direction as 2 * type + k: index 5 is band 2 (5 / 2) across the
    // valley (5 % 2 = 1). A single given mass answers for both directions. Band::setup builds its
    // index the same way, so the two must change together.
    const BandG& b = record.band(index / 2);
    if (b.mass_given == 1) return {&b, "mass", b.mass, true};
    if (index % 2 == 0) return {&b, "mass_l", b.mass_l, b.mass_l_given == 1};
    return {&b, "mass_t", b.mass_t, b.mass_t_given == 1};
}

// The conduction-band gaps of the device at its temperature, each to the highest valence band: the heavy and
// light holes, or the split-off band where a negative spin-orbit splitting puts it -delta_SO above them.
// Where such a gap is not positive, stops naming of all such bands and materials the one that closes its gap
// at the lowest temperature: a gap that is open at 0 K at the temperature's item, with that temperature
// rounded down to six digits so that the stated temperature keeps every gap open; a split-off band that lies
// at or above the conduction band at 0 K already first, at the items of the splitting. A material whose
// Varshni gap, to the heavy and light holes on top, is not positive at 0 K does not close it by warming and
// is passed over. Each material, alloy content and band is taken once.
void checkGapsAtTemperature(const Global& g, const Database& database, const Structure& structure,
                            const std::vector<int>& types) {
    const double T = g.temperature;
    // One band of one material that has no positive gap at the device temperature. open is the
    // highest temperature the bisection found with the gap still positive, or 0 if there is none;
    // rise is how far the split-off band lies above the heavy and light holes.
    struct Closing {
        const MaterialDb* material;
        int type;
        double a, b, c, rise, gap, open;
    };
    // The bands that close their gap, each material, alloy content and band once (material index, type,
    // alloy contents): the bisection is done once for each.
    std::set<std::array<double, 5>> done;
    std::optional<Closing> first;
    forInnerCells(g, [&](int x, int y, int z) {
        const int index = structure.materialIndex(x, y, z);
        const MaterialDb& m = *database.materials[index];
        const double a = structure.alloy(1, x, y, z), b = structure.alloy(2, x, y, z),
                     c = structure.alloy(3, x, y, z);
        const double rise = m.splitOffRise(a, b, c);
        for (const int type : types) {
            const auto gapAt = [&](double t) { return m.varshniGapAt(type, t, a, b, c) - rise; };
            const double gap = gapAt(T);
            // The negated comparison also catches a gap at 0 K that is not a number. With a
            // positive rise the band is kept even if its gap is closed at 0 K, since the splitting
            // may then be what closes it.
            if (gap > 0 || (rise == 0 && !(m.varshniGapAt(type, 0, a, b, c) > 0))) continue;
            // insert reports false for a key already present, so further cells of the same
            // material and alloy skip the bisection. Open gaps never reach the set.
            if (!done.insert({double(index), double(type), a, b, c}).second) continue;
            // If the gap is not positive at 0 K either, the loop is skipped and open stays 0,
            // which selects the first of the three messages below.
            double open = 0, closed = T;
            if (gapAt(0) > 0)
                for (int i = 0; i < 2000; ++i) {
                    // The gap is positive at open and not positive at closed throughout. With T =
                    // 300 and a gap closing at 200 K, mid = 150 moves open up, 225 moves closed
                    // down, and 187.5 moves open again. The search ends when no double lies
                    // strictly between the two; 2000 steps are only an upper bound.
                    const double mid = (open + closed) / 2;
                    if (!(mid > open && mid < closed)) break;
                    (gapAt(mid) > 0 ? open : closed) = mid;
                }
            // The lowest closing temperature wins; on a tie the more negative gap does. On a full
            // tie the cell visited first stays, which keeps the message reproducible.
            if (!first || open < first->open || (open == first->open && gap < first->gap))
                first = Closing{&m, type, a, b, c, rise, gap, open};
        }
    });
    if (!first) return;
    const MaterialDb& m = *first->material;
    const std::string band = bandTypeName(first->type), alloy = m.alloyText(first->a, first->b, first->c);
    const std::string gap = formatG(first->gap / Units::eV);
    const std::string splitting = "a negative spin-orbit splitting puts the split-off band -delta_SO above "
                                  "the heavy and light holes: " +
                                  m.splitOffItemsLocation(first->a, first->b, first->c);
    // A rise of 0 cannot arrive here with open at 0: such bands were passed over above, or the
    // bisection moved open off 0.
    if (first->open == 0 && first->rise > 0) {
        const double atZero = (m.varshniGapAt(first->type, 0, first->a, first->b, first->c) - first->rise);
        fatalError("ERROR: The split-off band of material '" + m.getName() + "'" + alloy +
                   " lies at or above its " + band + " band: at " + g.temperatureLocation +
                   " the gap to it, bandgap - bandgap_alpha T^2 / (T + bandgap_beta) + delta_SO, is " + gap +
                   " eV (" + formatG(atZero / Units::eV) + " eV at 0 K); " + splitting +
                   " (BandEdges::setup)!");
    }
    const double stated = roundedToPrinted(first->open, false);
    const std::string below = "; it is positive below " + formatG(stated) +
                              " K, the lowest temperature at which a material of the device closes its gap";
    if (first->rise > 0)
        fatalError(
            "ERROR: The temperature closes the gap of a material of the device: at " + g.temperatureLocation +
            " the gap of the " + band + " band of material '" + m.getName() + "'" + alloy +
            " to its split-off band, bandgap - bandgap_alpha T^2 / (T + bandgap_beta) + delta_SO, is " + gap +
            " eV" + below + "; " + splitting + " (BandEdges::setup)!");
    fatalError("ERROR: The temperature closes the gap of a material of the device: at " +
               g.temperatureLocation + " the Varshni gap of the " + band + " band of material '" +
               m.getName() + "'" + alloy + ", bandgap - bandgap_alpha T^2 / (T + bandgap_beta), is " + gap +
               " eV" + below + " (BandEdges::setup)!");
}

} // namespace

// The valley is the first index of edge and counts from 1, while valleyDirection and valleyAxes
// count from 0. The mass array is left to setup, because releaseBandArrays may free it in between.
Band::Band(Global* global_, const BandIn& group)
    : global(global_), carrier(group.carrier), type(group.type), degeneracy(group.degeneracy),
      nValleys(int(group.valleys.size())) {
    for (const ValleyIn& v : group.valleys) {
        valleyDirection.push_back(v.direction);
        valleyAxes.push_back(v.axes);
    }
    edge.allocate(1, nValleys, global->cellRange);
    densityOfStates.allocate(global->cellRange);
}

// Destructors are noexcept by default; noexcept(false) lets an exception from undefine leave this
// one instead of ending the program.
Band::~Band() noexcept(false) {
    edge.undefine();
    densityOfStates.undefine();
    inverseMass.undefine();
}

void Band::setup(const Database& database, const Structure& structure) {
    using namespace Units;
    const double T = global->temperature;
    // The density of states for masses of m0 in the three directions; the cell's own masses enter
    // further down.
    const double N0 = degeneracy * std::pow(m0 * kB * T / (2 * std::numbers::pi * hbar * hbar), 1.5);
    if (!inverseMass.hasData()) inverseMass.allocate(1, 3, global->cellRange);
    // forInnerCells does not visit the boundary cells, so they start from 0 until wrap sets them.
    std::fill(densityOfStates.data(), densityOfStates.data() + densityOfStates.size(), 0.0);
    std::fill(edge.data(), edge.data() + edge.size(), 0.0);
    forInnerCells(*global, [&](int x, int y, int z) {
        const MaterialDb& material = *database.materials[structure.materialIndex(x, y, z)];
        const double a = structure.alloy(1, x, y, z), b = structure.alloy(2, x, y, z),
                     c = structure.alloy(3, x, y, z);
        const auto inv = material.inverseMassTensor(type, a, b, c);
        // A mass of 0 or below makes the densities and the states not a number or wrong. A band whose mass
        // the database does not give keeps its mass of 0 and holds no carriers, as before.
        for (int k = 0; k < 2; ++k)
            if (!(1 / inv[std::size_t(k)] > 0) && material.givesValue(massItem, 2 * type + k))
                material.refuseNonPositive("The mass " + std::string(k == 0 ? "along" : "across") +
                                               " the axis of the " + bandTypeName(type) + " band",
                                           1 / inv[std::size_t(k)], a, b, c, massItem, 2 * type + k,
                                           "Band::setup");
        for (int k = 0; k < 3; ++k)
            inverseMass(k + 1, x, y, z) = inv[k];
        // Dividing by the root of the inverse masses multiplies by the root of the masses: inverse
        // masses 4, 4 and 1 (masses 0.25, 0.25 and 1) give N0 / 4.
        densityOfStates(x, y, z) = N0 / std::sqrt(inv[0] * inv[1] * inv[2]);
        const double offset = material.bandOffset(type, T, a, b, c);
        // The valleys of a band start out equal; applyStrain is what separates them.
        for (int v = 1; v <= nValleys; ++v)
            edge(v, x, y, z) = offset;
    });
    wrap(inverseMass, *global);
    wrap(densityOfStates, *global);
    wrap(edge, *global);
}

// Writes the band edge with the potential included, in one of two forms. Averaged output has one
// value per grid point, weighted by the volumes of the adjoining cells. Otherwise the points are
// split, and each cell writes its own value on its side of the point, so that a jump between two
// materials stays sharp.
void Band::output(const Array<double>& potential, const ContactCells& contacts, const Grid& grid,
                  const OutputOptions& options) {
    Grid shown;
    copyGrid(shown, grid);
    if (!options.averaged) gridSplitPoints(shown, grid);
    // As many values per direction as the writer takes: in a periodic direction the last line closes the
    // period and is no point of its own.
    const int n[3] = {std::max(shown[0].pointCount(), 1), std::max(shown[1].pointCount(), 1),
                      std::max(shown[2].pointCount(), 1)};
    // The writers take the components of a point consecutively: valley first.
    Array<double> data(1, nValleys, 1, n[0], 1, n[1], 1, n[2]);
    std::fill(data.data(), data.data() + data.size(), 0.0);
    const Global& g = *global;
    const std::string name = bandTypeName(type);
    OutputSettings& settings = global->output;
    FieldOutput field(settings.createPath(), "bandedge_" + name, settings.silent);
    field.describe("Band Edge, " + name + " Band", "Band Edge (eV)", settings);
    field.setGridCoordinates(shown, shown, shown, 0);
    field.output.setLegend(nValleys > 1);
    for (int v = 1; v <= nValleys; ++v) {
        for (int k = 1; k <= g.gridSize[2]; ++k)
            for (int j = 1; j <= g.gridSize[1]; ++j)
                for (int i = 1; i <= g.gridSize[0]; ++i) {
                    const double energy = Units::e * potential(i, j, k) / Units::eV;
                    double sum = 0;
                    for (int b = 1; b <= g.nCenterNeighbors; ++b) {
                        const int o[3] = {g.centerNeighbors(1, b), g.centerNeighbors(2, b),
                                          g.centerNeighbors(3, b)};
                        const int c[3] = {i + o[0], j + o[1], k + o[2]};
                        const double volume = g.gridVol(c[0], c[1], c[2]);
                        if (volume == 0) continue;
                        // In a contact cell with a pinned bias the value is -e times that bias in
                        // eV, without the material's edge or the local potential.
                        const double* bias = contacts.pinnedBias(c[0], c[1], c[2]);
                        const double value =
                            bias ? -Units::e * *bias / Units::eV : edge(v, c[0], c[1], c[2]) - energy;
                        // The split grid gives cell c the two slots 2c - 1 and 2c in a direction.
                        // For i = 2, offset -1 reaches cell 1 and slot 2, and offset 0 reaches
                        // cell 2 and slot 3. A cell index of 0 would land on slot 0, outside the
                        // array, and is left out.
                        if (options.averaged)
                            sum += value * volume;
                        else if (c[0] != 0 && c[1] != 0 && c[2] != 0)
                            data(v, 2 * i - 1 + o[0], 2 * j - 1 + o[1], 2 * k - 1 + o[2]) = value;
                    }
                    // Cells of volume 3 and 1 with values 1 and 2 eV sum to 5; an inverse box
                    // volume of 1/4 makes that 1.25 eV.
                    if (options.averaged) data(v, i, j, k) = g.invBoxVol(i, j, k) * sum;
                }
        field.output.append(data, v - 1, 1.0, nValleys > 1 ? formatString("Valley_%i", v) : std::string());
    }
    // The writer keeps reading the appended array, which holds all valleys, so data may be
    // released only after this call.
    field.plotAll(settings.sections, true);
    data.undefine();
}

BandEdges::BandEdges(Global* global_) : global(global_) {}

BandEdges::~BandEdges() noexcept(false) {
    conductionEdge.undefine();
    valenceEdge.undefine();
    splitOffEdge.undefine();
    bands.clear();
}

void BandEdges::setup(const ClassicalIn& section, const Database& database, const Structure& structure) {
    outputBandEdges.assign(section.output_bandedges);
    // Table order: Gamma, X, Delta (type 2 with the larger degeneracy), L, HH, LH, SO.
    std::vector<const BandIn*> groups;
    for (const auto& group : section.bands)
        groups.push_back(group.get());
    // Doubling the type leaves an odd rank free after each one: type 2 ranks 4, or 5 with
    // degeneracy 4, and type 1 ranks 2. Equal ranks keep their input order through the stable
    // sort.
    auto rank = [](const BandIn* b) { return 2 * b->type + (b->type == 2 && b->degeneracy == 4 ? 1 : 0); };
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const BandIn* a, const BandIn* b) { return rank(a) < rank(b); });
    for (const BandIn* group : groups) {
        // Bands are appended to what is there, so setup is meant to run once per object. gammaBand
        // points to the Band itself, which stays in place when the vector grows, and is valid as
        // long as bands holds it.
        bands.push_back(std::make_unique<Band>(global, *group));
        if (group->type == 1) gammaBand = bands.back().get();
    }
    std::vector<int> conductionTypes;
    for (const BandIn* group : groups)
        if (group->carrier == 0) conductionTypes.push_back(group->type);
    // Checked before the band arrays are filled, so that a closed gap is reported as such. A type
    // listed twice does no harm, as the check takes each combination once.
    checkGapsAtTemperature(*global, database, structure, conductionTypes);
    for (auto& band : bands)
        band->setup(database, structure);
    // Kept apart from the bands, so the split-off edge is available even when the input has no
    // such band.
    if (!splitOffEdge.hasData()) splitOffEdge.allocate(global->cellRange);
    std::fill(splitOffEdge.data(), splitOffEdge.data() + splitOffEdge.size(), 0.0);
    const double T = global->temperature;
    forInnerCells(*global, [&](int x, int y, int z) {
        const MaterialDb& material = *database.materials[structure.materialIndex(x, y, z)];
        splitOffEdge(x, y, z) = material.bandOffset(BandSO, T, structure.alloy(1, x, y, z),
                                                    structure.alloy(2, x, y, z), structure.alloy(3, x, y, z));
    });
    wrap(splitOffEdge, *global);
}

// The shifts are added to the stored edges, so a second call would add them on top of the first.
// Edges have to be reset by Band::setup before another strain is applied.
void BandEdges::applyStrain(const Array<Matrix3>& strain, const Array<double>& hh, const Array<double>& lh,
                            const Array<double>& so, const Database& database, const Structure& structure) {
    forInnerCells(*global, [&](int x, int y, int z) {
        const MaterialDb& material = *database.materials[structure.materialIndex(x, y, z)];
        const double a = structure.alloy(1, x, y, z), b = structure.alloy(2, x, y, z),
                     c = structure.alloy(3, x, y, z);
        const Matrix3& e = strain(x, y, z);
        const double trace = e(0, 0) + e(1, 1) + e(2, 2);
        for (auto& band : bands) {
            if (band->carrier == 0) {
                const auto D = material.deformationPotentialsCb(band->type, a, b, c);
                for (int v = 1; v <= band->nValleys; ++v) {
                    const auto& d = band->valleyDirection[v - 1];
                    double shift = 0;
                    if (global->crystal == 0) {
                        double ded = 0;
                        for (int i = 0; i < 3; ++i)
                            for (int j = 0; j < 3; ++j)
                                ded += d[i] * e(i, j) * d[j];
                        // For a unit direction d, D[1] weighs the strain along the valley and D[0]
                        // is the mean shift per trace. With D = {2, 9} and a strain of 0.01 along
                        // z only, the z valley moves by 0.09 - 0.01 = 0.08 and the x and y valleys
                        // by -0.01; their mean is 0.02 = D[0] * trace.
                        shift = D[1] * ded + (D[0] - D[1] / 3) * trace;
                    } else if (global->crystal == 1) {
                        // The valley direction does not enter here, so the valleys of a band move
                        // together. For a crystal value other than 0 or 1 the shift stays 0.
                        shift = D[0] * (e(0, 0) + e(1, 1)) + D[1] * e(2, 2);
                    }
                    band->edge(v, x, y, z) += shift;
                }
            } else {
                // Valence shifts come in ready-made per cell. A valence band of another type keeps
                // its edge.
                const Array<double>* shifts = band->type == 8    ? &hh
                                              : band->type == 16 ? &lh
                                              : band->type == 32 ? &so
                                                                 : nullptr;
                if (!shifts) continue;
                for (int v = 1; v <= band->nValleys; ++v)
                    band->edge(v, x, y, z) += (*shifts)(x, y, z);
            }
        }
    });
    for (auto& band : bands)
        wrap(band->edge, *global);
    // splitOffEdge is a separate array, so it needs the same shift that the type 32 band received
    // above.
    if (so.hasData()) {
        forInnerCells(*global, [&](int x, int y, int z) { splitOffEdge(x, y, z) += so(x, y, z); });
        wrap(splitOffEdge, *global);
    }
}

void BandEdges::compute() {
    if (!conductionEdge.hasData()) conductionEdge.allocate(global->cellRange);
    if (!valenceEdge.hasData()) valenceEdge.allocate(global->cellRange);
    const double largest = std::numeric_limits<double>::max();
    forInnerCells(*global, [&](int x, int y, int z) {
        // The starting values lose against any ordinary edge. If the input has no band of one
        // kind, that kind's edge stays at plus or minus the largest double.
        double cb = largest, vb = -largest;
        for (const auto& band : bands)
            for (int v = 1; v <= band->nValleys; ++v) {
                const double value = band->edge(v, x, y, z);
                if (band->carrier == 0)
                    cb = std::min(cb, value);
                else
                    vb = std::max(vb, value);
            }
        conductionEdge(x, y, z) = cb;
        valenceEdge(x, y, z) = vb;
    });
    wrap(conductionEdge, *global);
    wrap(valenceEdge, *global);
}

void BandEdges::output(const Array<double>& potential, const ContactCells& contacts, const Grid& grid) {
    if (!outputBandEdges.enabled) return;
    for (auto& band : bands)
        band->output(potential, contacts, grid, outputBandEdges);
}

// Averages the edges from compute to the points of a subgrid, minus the potential energy,
// weighting by cell volume. The caller provides the result arrays; a null splitOff skips the
// split-off band.
void BandEdges::averageOnSubgrid(const Subgrid& subgrid, const Array<double>& potential,
                                 Array<double>& conduction, Array<double>& valence,
                                 Array<double>* splitOff) const {
    const Global& g = *global;
    int local[3];
    for (local[2] = 1; local[2] <= subgrid.gridSize[2]; ++local[2])
        for (local[1] = 1; local[1] <= subgrid.gridSize[1]; ++local[1])
            for (local[0] = 1; local[0] <= subgrid.gridSize[0]; ++local[0]) {
                int p[3] = {1, 1, 1}, r[3] = {1, 1, 1};
                for (int k = 0; k < 3; ++k) {
                    // p is the point in the device, r the same point counted within the subgrid,
                    // both in device axis order. With axisMap[0] = 2, offsets[0] = 4 and local[0]
                    // = 3, p[2] is 7 and r[2] is 3.
                    p[subgrid.axisMap[k]] = local[k] + subgrid.offsets[k];
                    r[subgrid.axisMap[k]] = local[k];
                }
                const double energy = Units::e * potential(p[0], p[1], p[2]) / Units::eV;
                double cb = 0, vb = 0, so = 0;
                for (int b = 1; b <= g.nCenterNeighbors; ++b) {
                    const int c[3] = {p[0] + g.centerNeighbors(1, b), p[1] + g.centerNeighbors(2, b),
                                      p[2] + g.centerNeighbors(3, b)};
                    const double volume = g.gridVol(c[0], c[1], c[2]);
                    if (volume == 0) continue;
                    cb += (conductionEdge(c[0], c[1], c[2]) - energy) * volume;
                    vb += (valenceEdge(c[0], c[1], c[2]) - energy) * volume;
                    if (splitOff) so += (splitOffEdge(c[0], c[1], c[2]) - energy) * volume;
                }
                conduction(r[0], r[1], r[2]) = g.invBoxVol(p[0], p[1], p[2]) * cb;
                valence(r[0], r[1], r[2]) = g.invBoxVol(p[0], p[1], p[2]) * vb;
                if (splitOff) (*splitOff)(r[0], r[1], r[2]) = g.invBoxVol(p[0], p[1], p[2]) * so;
            }
}

// Frees just the inverse masses; edges and densities of states stay usable. Band::setup allocates
// the masses again when it finds them gone.
void BandEdges::releaseBandArrays() {
    for (auto& band : bands)
        band->inverseMass.undefine();
}

} // namespace semquill
