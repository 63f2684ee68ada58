/*
 * Lays a list of regions onto the grid cells and keeps the result as per-cell tables that can
 * later be written out as fields. The tables are first allocated and preset to -1 or 0, then each
 * cell centre is tested against the regions in list order, so that a later region overrides or
 * builds on what an earlier one left. After that, the layer at index 0 is copied from the upper
 * end for the tables that need it. The presets matter because the cell loop reads them back: a
 * material still at -1 stops the program, and fixed charge is summed onto its 0. Output reads the
 * finished tables and the options stored during initialization, so it must come after
 * initialization.
 */
#include "physics/structure.hpp"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "driver/timer.hpp"
#include "input/grid_in.hpp"
#include "input/impurities_in.hpp"
#include "input/material_types.hpp"
#include "input/region_g.hpp"
#include "input/region_profiles.hpp"
#include "input/structure_in.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/units.hpp"
#include "output/field_output.hpp"
#include "physics/global.hpp"

namespace semquill {

namespace {

template <class T> void fill(Array<T>& a, T value) {
    T* p = a.data();
    for (int i = 0; i < a.size(); ++i)
        p[i] = value;
}

// The layer at index 0 of each cell direction, x then y then z, takes the values of the layer at the upper
// end of the range. A leading component index (alloy, donors, acceptors) is carried along.
template <class T> void setLowerLayerFromUpper(Array<T>& a) {
    // Donor and acceptor tables stay unallocated when the input has no such impurity, and they are
    // passed here all the same.
    if (!a.hasData()) return;
    // Dimensions count from 1 and the three cell directions are the last ones: a three-dimensional
    // table gives 1, and one with a leading component index gives 2.
    const int first = a.dimensions() - 3 + 1; // dimension of x
    T* data = a.data();
    // The directions run one after another over the full table, so edges and corners are carried
    // along: (0,0,0) ends up with the value of (nx,ny,nz), passed on through (0,ny,nz) and
    // (0,0,nz). An upper layer that was never computed hands its preset value down.
    for (int d = 0; d < 3; ++d) {
        const int dim = first + d;
        const long long stride = a.stride(dim), extent = a.extent(dim);
        // With stride 5 and extent 4 a block is 20 elements and upper is 15, so elements 0 to 4
        // take the values of 15 to 19, then 20 to 24 those of 35 to 39.
        const long long block = stride * extent, upper = (extent - 1) * stride;
        // Storage is blocks of extent layers of stride elements each; layer 0 is the first of each block.
        for (long long start = 0; start < a.size(); start += block)
            for (long long i = start; i < start + stride; ++i)
                data[i] = data[i + upper];
    }
}

} // namespace

// The pointer is kept but not owned: the destructor leaves it alone, and the object behind it must
// live until the last call of output.
Structure::Structure(Global* g) : global(g) {}

// Destructors are noexcept by default; the explicit noexcept(false) lets an exception raised while
// a table is released reach the caller instead of ending the program.
Structure::~Structure() noexcept(false) {
    regionIndex.undefine();
    if (dopingRegionIndex.hasData()) dopingRegionIndex.undefine();
    materialIndex.undefine();
    alloy.undefine();
    donors.undefine();
    acceptors.undefine();
    fixedCharge.undefine();
    generation.undefine();
    contactIndex.undefine();
}

void Structure::initialize(const StructureIn& section, const ImpuritiesIn& impurities, const GridIn& grid) {
    outputRegion.assign(section.output_region_index);
    outputMaterial.assign(section.output_material_index);
    outputAlloy.assign(section.output_alloy_composition);
    outputContact.assign(section.output_contact_index);
    outputImpurities.assign(section.output_impurities);

    const ArrayDefinition& cells = global->cellRange;
    regionIndex.allocate(cells);
    dopingRegionIndex.allocate(cells);
    materialIndex.allocate(cells);
    contactIndex.allocate(cells);
    // Region indices start at 0, so 0 cannot mean "none"; -1 is what the material check in build
    // relies on.
    fill(regionIndex, -1);
    fill(dopingRegionIndex, -1);
    fill(materialIndex, -1);
    fill(contactIndex, -1);
    alloy.allocate(1, 3, cells);
    fill(alloy, 0.0);
    const int nDonors = int(impurities.donors.size()), nAcceptors = int(impurities.acceptors.size());
    // Without a species the table is not allocated at all, and later code asks hasData before
    // using it.
    if (nDonors > 0) {
        donors.allocate(1, nDonors, cells);
        fill(donors, 0.0);
    }
    if (nAcceptors > 0) {
        acceptors.allocate(1, nAcceptors, cells);
        fill(acceptors, 0.0);
    }
    fixedCharge.allocate(cells);
    generation.allocate(cells);
    fill(fixedCharge, 0.0);
    fill(generation, 0.0);

    // Must run between the presets above, which it reads and adds to, and the layer copies below,
    // which duplicate its results.
    build(section, impurities, grid);

    setLowerLayerFromUpper(regionIndex);
    setLowerLayerFromUpper(dopingRegionIndex);
    setLowerLayerFromUpper(materialIndex);
    setLowerLayerFromUpper(alloy);
    setLowerLayerFromUpper(contactIndex);
    setLowerLayerFromUpper(donors);
    setLowerLayerFromUpper(acceptors);
    setLowerLayerFromUpper(fixedCharge);
}

namespace {

// Per axis of the simulation, the grid's input line nearest a point that no region gives a material: the
// line that placed cells there (a grid that reaches beyond the structure's regions).
std::string nearestGridLines(const GridIn& grid, int nDim, const Point3& P) {
    // Positions of lines and points are compared in internal units and converted to nm just for
    // the text. On a tie the line listed first wins, because the comparison is strict; an axis
    // without lines adds nothing, so the result can be empty.
    const GridLinesIn* axes[] = {&grid.xgrid, &grid.ygrid, &grid.zgrid};
    std::string text;
    for (int d = 0; d < nDim && d < 3; ++d) {
        const GridLineIn* nearest = nullptr;
        for (const std::unique_ptr<GridLineIn>& line : axes[d]->lines)
            if (!nearest || std::abs(line->pos - P[d]) < std::abs(nearest->pos - P[d])) nearest = line.get();
        if (nearest)
            text +=
                (text.empty() ? "" : "; ") + nearest->itemLocation("pos", formatG(nearest->pos / Units::nm));
    }
    return text;
}

} // namespace

void Structure::build(const StructureIn& section, const ImpuritiesIn& impurities, const GridIn& grid) {
    AutoTimer timer("Structure initialization time: ");
    out::line("Start initializing structure.");

    const int nDonors = int(impurities.donors.size()), nAcceptors = int(impurities.acceptors.size());
    const int nCharges = int(impurities.charges.size());
    std::vector<double> signs(nCharges), chargeValues(nCharges);
    for (int c = 0; c < nCharges; ++c)
        signs[c] = impurities.charges[c]->value;
    // The number that a region's doping uses for impurity t: the section's own list has priority,
    // and beyond its end the impurity's index is used. With the list {7}, t = 0 gives 7 and t = 1
    // gives the index of the second impurity.
    auto species = [](const std::vector<int>& numbers, const auto& list, int t) {
        return t < int(numbers.size()) ? numbers[t] : list[t]->index;
    };

    // Cell centres and widths per direction; unused directions give 0.
    std::vector<double> centre[3], width[3];
    for (int d = 0; d < 3; ++d) {
        // cellLimit is exclusive, so the last cell is cellLimit - 1; entry 0 is kept as an unused
        // 0 so that cell numbers index the vectors directly.
        const int n = global->cellLimit[d] - 1;
        centre[d].assign(n + 1, 0.0);
        width[d].assign(n + 1, 0.0);
        if (d >= global->nDim) continue;
        for (int c = 1; c <= n; ++c) {
            // Cell c lies between grid points c and c + 1: points at 10 and 14 give the centre 12
            // and the width 4.
            const double a = global->simGrid(c, d + 1), b = global->simGrid(c + 1, d + 1);
            centre[d][c] = (a + b) / 2;
            width[d][c] = b - a;
        }
    }

    const auto& regions = section.regions;
    regionDopingLocation.assign(regions.size(), std::string());
    for (std::size_t r = 0; r < regions.size(); ++r)
        for (const auto& profile : regions[r]->doping.profiles) {
            // A constant profile has a single input item to point at, its concentration, shown per
            // cubic centimetre; other profiles are located by their group. Several profiles of one
            // region are joined with semicolons.
            const auto* constant = dynamic_cast<const RegionG::DopingG::ConstantG*>(profile.get());
            std::string& text = regionDopingLocation[r];
            text += (text.empty() ? "" : "; ") +
                    (constant ? constant->itemLocation("conc", formatG(constant->conc * Units::cm3))
                              : profile->groupLocation());
        }
    // Set as soon as a region contains a cell centre, even if a later region then overrides that
    // cell, so the warning at the end concerns regions that met no centre at all.
    std::vector<char> holdsCell(regions.size(), 0);
    for (int k = 1; k < global->cellLimit[2]; ++k)
        for (int j = 1; j < global->cellLimit[1]; ++j)
            for (int i = 1; i < global->cellLimit[0]; ++i) {
                const Point3 P{centre[0][i], centre[1][j], centre[2][k]};
                const Point3 W{width[0][i], width[1][j], width[2][k]};
                bool covered = false;
                // There is no early exit: the remaining regions are still tested after a hit,
                // which is what gives later ones priority.
                for (int r = 0; r < int(regions.size()); ++r) {
                    const RegionG& region = *regions[r];
                    // Filled by contains and handed on to profilePoint, so it belongs to this
                    // region and this cell and is fresh for each test.
                    Point3 image{};
                    if (!region.contains(P, image)) continue;
                    covered = true;
                    holdsCell[std::size_t(r)] = 1;
                    regionIndex(i, j, k) = r;
                    // Unlike regionIndex, this keeps the earlier region when a later one has no
                    // doping: if region 0 is doped and an undoped region 2 covers the same cell,
                    // regionIndex is 2 and dopingRegionIndex is 0.
                    if (!region.doping.profiles.empty()) dopingRegionIndex(i, j, k) = r;
                    // A region without a material leaves the material and alloy of earlier regions
                    // in place, so it can contribute just doping, generation or a contact.
                    if (region.materialType) {
                        const RegionG::MaterialTypeG& type = *region.materialType;
                        materialIndex(i, j, k) = type.materialNumber;
                        const Point3 E = region.profilePoint(2, P, image);
                        alloy(1, i, j, k) = type.alloyX(E);
                        alloy(2, i, j, k) = type.alloyY(E);
                        alloy(3, i, j, k) = type.alloyZ(E);
                    }
                    const Point3 Ed = region.profilePoint(1, P, image);
                    // The cell's present density goes in as the last argument and the result
                    // replaces it, so the order of the regions can affect the outcome. Impurities
                    // count from 0, table components from 1.
                    for (int t = 0; t < nDonors; ++t)
                        donors(t + 1, i, j, k) = region.doping.concentration(
                            Ed, W, species(section.donorNumbers, impurities.donors, t),
                            donors(t + 1, i, j, k));
                    for (int t = 0; t < nAcceptors; ++t)
                        acceptors(t + 1, i, j, k) = region.doping.concentration(
                            Ed, W, species(section.acceptorNumbers, impurities.acceptors, t),
                            acceptors(t + 1, i, j, k));
                    // Fixed charges restart at 0 in every covering region: the last one alone decides.
                    for (int c = 0; c < nCharges; ++c)
                        chargeValues[c] = region.doping.concentration(
                            Ed, W, species(section.chargeNumbers, impurities.charges, c), 0.0);
                    // As with donors and acceptors, the rate left by earlier regions is passed in.
                    generation(i, j, k) =
                        region.generation.rate(region.profilePoint(4, P, image), W, generation(i, j, k));
                    if (region.contact.isLinked()) contactIndex(i, j, k) = region.contact.contactNumber;
                }
                // Checked after the last region, since any region in the list may still supply the
                // material.
                if (materialIndex(i, j, k) < 0) {
                    std::ostringstream text;
                    text.precision(out::stream().precision());
                    text << "ERROR: No material assigned to point (" << P[0] << "," << P[1] << "," << P[2]
                         << ")!";
                    const std::string lines = nearestGridLines(grid, global->nDim, P);
                    if (!lines.empty())
                        text << "\nNo region of the structure covers the point; the grid's line nearest to "
                                "it is "
                             << lines << ".";
                    fatalStop(text.str() + "\n");
                }
                // Each concentration is weighted with its charge's value before summing: values +1
                // and -1 with concentrations 5 and 3 add 2. The buffer is then cleared so that
                // nothing reaches the next cell.
                if (covered)
                    for (int c = 0; c < nCharges; ++c) {
                        fixedCharge(i, j, k) += signs[c] * chargeValues[c];
                        chargeValues[c] = 0;
                    }
            }

    // A doped region that holds no cell centre (outside the device, between two grid lines, or of no
    // width) dopes nothing: said once for each.
    for (std::size_t r = 0; r < regions.size(); ++r)
        if (!holdsCell[r] && !regions[r]->doping.profiles.empty())
            out::line("WARNING: The region " + regions[r]->groupLocation() +
                      " holds no cell centre of the grid: it lies outside the device, between two grid lines "
                      "or has no width, so its doping (" +
                      regionDopingLocation[r] + ") dopes nothing (Structure::build)!");

    out::line("Finished initializing structure.");
}

namespace {

struct FieldSpec {
    const char* file;
    const char* title;
    const char* label;
};

// The number of components is 1 for a table without a leading index. The unit is the internal
// value of one unit of the label.
template <class T>
void writeField(Global& global, const Grid& grid, const FieldSpec& spec, const Array<T>& data, int components,
                double unit, bool boxes) {
    OutputSettings& settings = global.output;
    FieldOutput field(settings.createPath(), spec.file, settings.silent);
    field.describe(spec.title, spec.label, settings);
    field.unit = unit;
    field.boxes = boxes;
    field.firstComponent = 1;
    field.lastComponent = components;
    field.write(grid, data, settings.sections);
}

} // namespace

void Structure::output(const Grid& grid) {
    // The internal value of 1e18 per cubic centimetre: a stored density of twice this amount is 2
    // in the units of the label.
    const double density = 1e18 / Units::cm3;
    const double rate = 1e18 / (Units::cm3 * Units::s);
    if (outputRegion.enabled)
        writeField(*global, grid, {"region", "Region", "Region Index"}, regionIndex, 1, 1.0,
                   outputRegion.boxes);
    if (outputMaterial.enabled)
        writeField(*global, grid, {"material", "Material", "Material Index"}, materialIndex, 1, 1.0,
                   outputMaterial.boxes);
    if (outputAlloy.enabled)
        writeField(*global, grid, {"alloy_composition", "Alloy Composition", "Alloy Composition"}, alloy, 3,
                   1.0, outputAlloy.boxes);
    if (outputContact.enabled)
        writeField(*global, grid, {"contact", "Contact", "Contact Index"}, contactIndex, 1, 1.0,
                   outputContact.boxes);
    // Generation has no output option of its own, so it is written without a check and with boxes
    // off.
    writeField(*global, grid, {"generation", "Generation", "Generation (1e18 cm^-3 s^-1)"}, generation, 1,
               rate, false);
    if (outputImpurities.enabled) {
        // Protects the extent query as well as the write, since the table is missing when no
        // donors were given.
        if (donors.hasData())
            writeField(*global, grid, {"density_donor", "Donor Density", "Donor Density (1e18 cm^-3)"},
                       donors, donors.extent(1), density, outputImpurities.boxes);
        if (acceptors.hasData())
            writeField(*global, grid,
                       {"density_acceptor", "Acceptor Density", "Acceptor Density (1e18 cm^-3)"}, acceptors,
                       acceptors.extent(1), density, outputImpurities.boxes);
        // Needs no such check because this table is allocated even without charges; its values are
        // signed and may be negative.
        writeField(*global, grid,
                   {"density_fixed_charge", "Fixed Charge Density", "Fixed Charge Density (1e18 cm^-3)"},
                   fixedCharge, 1, density, outputImpurities.boxes);
    }
}

} // namespace semquill
