// The files of a CBR calculation after a bias step: the transmission between every pair of different leads
// over the energy grid, and with ILDOS one field per particle and lead over the device region.
#include <cmath>
#include <string>
#include <vector>

#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"
#include "output/field_output.hpp"
#include "output/output.hpp"
#include "physics/cbr.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

namespace {

// Writes what the solvers hold in memory to the step's output folder and calculates no
// transmission or density itself. CbrList::output passes each solver the name of its calculation,
// and the solver builds its file names from that name, its band and its valley index. Running
// counters then select the columns of transmission and ildosDensity, so the nesting of the loops
// has to match the column order of those arrays. The energy loop must have run before, and a
// solver without energies or transmission writes nothing.
const char* const ILDOS_UNITS[3] = {"(1e6 cm^-1)", "(1e12 cm^-2)", "(1e18 cm^-3)"};

} // namespace

void CbrSolver::output(OutputSettings& settings, const std::string& name) {
    if (!energies.hasData() || !transmission.hasData()) return;
    const std::string base =
        formatString("%s_%s%i", name.c_str(), bandTypeName(solver->bandType).c_str(), solver->valleyIndex);
    // The two-particle model doubles channelCount, so this division gives back the number of
    // leads: 4 channels with P = 2 are 2 leads.
    const int P = particleCount, L = P > 0 ? channelCount / P : 0;
    {
        Output file(settings.createPath(), "transmission_" + base);
        std::vector<double> x(std::size_t(energies.size()));
        for (int i = 1; i <= energies.extent(1); ++i)
            x[std::size_t(i - 1)] = energies(i);
        file.setCoordinates(x);
        file.setUnits(Units::eV, 1, 1);
        file.setTitle("Transmission probabilities");
        file.setLabels("Energy (eV)", "Transmission", "", "");
        file.setLegend(true);
        int i = 0;
        for (int j = 0; j < P; ++j)
            for (int k = 1; k <= L; ++k)
                for (int l = 0; l < P; ++l)
                    for (int m = k; m <= L; ++m, ++i) {
                        // A pair on the same lead is not plotted, even between different two-level
                        // states, but it still occupies a column, so i advances past it. With P =
                        // 1 and 2 leads the pairs 1-1, 1-2 and 2-2 have i = 0, 1 and 2, and only i
                        // = 1 is written.
                        if (k == m) continue;
                        const std::string label = P == 1 ? formatString("%i -> %i", k, m)
                                                         : formatString("%i(%i) -> %i(%i)", k, j, m, l);
                        file.append(transmission, i, 1, label);
                    }
        file.plot(0);
    }
    if (!ildos || !ildosDensity.hasData()) return;
    const int d = global->nDim;
    // One factor per dimension, so that the values fit the label ILDOS_UNITS[d - 1].
    const double unit = std::pow(1e6 / Units::cm, d);
    int H = 1;
    for (int j = 0; j < P; ++j)
        for (int k = 1; k <= L; ++k, ++H) {
            const std::string fileName = P == 1 ? formatString("ildos_%i_%s", k, base.c_str())
                                                : formatString("ildos_%i_%i_%s", k, j, base.c_str());
            const std::string title =
                P == 1 ? formatString("CBR ILDOS %i", H) : formatString("CBR ILDOS %i_%i", k, j);
            FieldOutput field(settings.createPath(), fileName, settings.silent);
            field.describe(title, std::string("ILDOS ") + ILDOS_UNITS[d - 1], settings);
            field.unit = unit;
            field.setGridCoordinates(solver->subgrid->grid, solver->subgrid->grid, solver->subgrid->grid, 0);
            Array<double> column;
            column.pointsTo(ildosDensity, H);
            // The plot stops on a file it cannot write: the solver's densities stay releasable while the
            // stop unwinds.
            const ViewScope viewEnds(column);
            field.appendComponents(column, 1, 1);
            field.plotAll(settings.sections, true);
        }
}

void CbrList::output(OutputSettings& settings) {
    for (const std::unique_ptr<Cbr>& cbr : list)
        for (const std::unique_ptr<CbrSolver>& s : cbr->solvers)
            s->output(settings, cbr->name);
}

} // namespace semquill
