#include "physics/classical_density.hpp"

#include <algorithm>
#include <cmath>

#include "driver/output.hpp"
#include "driver/timer.hpp"
#include "numerics/fermi_dirac.hpp"
#include "numerics/small_helpers.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/global.hpp"

namespace semquill {

ClassicalDensity::ClassicalDensity(Global* g, BandEdges* edges) : global(g), bandEdges(edges) {}

ClassicalDensity::~ClassicalDensity() noexcept(false) {
    if (intrinsicDensity.hasData()) intrinsicDensity.undefine();
}

double ClassicalDensity::value(double x, const Array<int>& index) {
    return intrinsicResidual(x, index(1), index(2), index(3));
}

bool ClassicalDensity::skip(const Array<int>& index) {
    for (int d = 0; d < 3; ++d) {
        const int last = std::max(global->cellLimit[d] - 1, 1);
        if (index(d + 1) < 1 || index(d + 1) > last) return true;
    }
    return false;
}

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
    intrinsicDensity(i, j, k) = std::sqrt(n * p);
    return p - n;
}

void ClassicalDensity::computeIntrinsicDensity() {
    AutoTimer timer("Intrinsic charge time: ");
    const Global& g = *global;
    if (!intrinsicDensity.hasData()) intrinsicDensity.allocate(g.cellRange);
    std::fill(intrinsicDensity.data(), intrinsicDensity.data() + intrinsicDensity.size(), 0.0);
    Array<double> start;
    start.allocate(g.cellRange);
    std::fill(start.data(), start.data() + start.size(), 0.0);
    double halfWidth = 0;
    for (int z = 1; z <= std::max(g.cellLimit[2] - 1, 1); ++z)
        for (int y = 1; y <= std::max(g.cellLimit[1] - 1, 1); ++y)
            for (int x = 1; x <= g.cellLimit[0] - 1; ++x) {
                const double ec = bandEdges->conductionEdge(x, y, z), ev = bandEdges->valenceEdge(x, y, z);
                start(x, y, z) = (ec + ev) / 2;
                halfWidth = std::max(halfWidth, std::abs(ec - ev));
            }
    int failures = 0;
    {
        Bisection bisection(this, start);
        failures = bisection.solve(30, halfWidth, 1e10 / Units::cm3);
    }
    if (failures > 0) {
        out::line("");
        out::stream() << "Number of bisection failures during intrinsic charge density: " << failures;
        out::line("");
        out::line("");
    }
    setBoundaryPoints(intrinsicDensity, g.boundary, g.nDim, g.gridSize);
    start.undefine();
}

} // namespace semquill
