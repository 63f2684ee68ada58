#include "physics/quantum.hpp"

#include <algorithm>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/quantum_in.hpp"

namespace semquill {

Quantum::Quantum(Global* g, ClassicalDensity* density) : global(g), classicalDensity(density) {}

Quantum::~Quantum() noexcept(false) {
    if (unwindingAfterStop()) return;
    for (Array<double>* a : {&electronSpinPolarization, &holeSpinPolarization})
        if (a->hasData()) a->undefine();
    regions.clear();
    if (timer.elapsed() > 0) timer.print("Total Quantum Solution Time: ");
}

void Quantum::setup(const QuantumIn& section, const Grid& grid, Strain* strain, Contacts* contacts,
                    BandEdges* bandEdges) {
    debugLevel = section.debuglevel;
    xcModel = section.exchange_correlation.type;
    initialSpinPolarization = section.exchange_correlation.initial_spin_pol;
    spinOutput.assign(section.exchange_correlation.output_spin_polarization);
    xcOutput.assign(section.exchange_correlation.output_exchange_correlation);
    for (const auto& group : section.regions) {
        auto region = std::make_unique<QuantumRegion>(global, bandEdges);
        region->setup(*group, grid, strain, contacts, xcModel == 2);
        regions.push_back(std::move(region));
    }
}

void Quantum::computeApproxXC(const Database&, const Structure&, const Array<double>&, const Array<double>&,
                              const Array<double>&, bool) {
    if (xcModel == 0) return;
    notAvailable("Quantum::computeApproxXC");
}

void Quantum::computeExchangeCorrelation(const Database&, const Structure&, const Array<double>&,
                                         const Array<double>&) {
    if (xcModel == 0) return;
    notAvailable("Quantum::computeExchangeCorrelation");
}

void Quantum::solve(const Database& database, const Structure& structure, const Array<double>& potential,
                    bool subspace, int selection, int purpose) {
    const char* mode = selection == 2 ? " (quantum regions without density only)\n"
                       : purpose == 2 ? " (determine k-dispersion only)\n"
                                      : " (and calculate density)\n";
    out::text("\n*----  SOLVING QUANTUM MECHANICS *---");
    out::line(mode);
    timer.start();
    for (const auto& region : regions)
        region->solve(database, structure, potential, subspace, selection, debugLevel, purpose);
    timer.stop();
}

QuantumRegion* Quantum::findRegion(const std::string& name) const {
    for (const auto& region : regions)
        if (region->name == name) return region.get();
    return nullptr;
}

void SingleBandTerms::setupHamiltonTerms() {
    nParams = isotropic ? 2 : 7;
    terms.undefine();
    terms.allocate(1, nParams, 1, 16);
    std::fill(terms.data(), terms.data() + terms.size(), 0.0);
    terms(1, 1) = terms(2, 2) = 1;
    if (isotropic) {
        terms(2, 5) = terms(2, 10) = 1;
        return;
    }
    terms(3, 5) = terms(5, 10) = 1;
    terms(4, 6) = terms(4, 7) = 1;
    terms(6, 11) = terms(6, 12) = 1;
    terms(7, 13) = terms(7, 14) = 1;
}

void SingleBandTerms::setHamiltonParams(Array<double>& grid, double v, const Matrix3& M, int i, int j,
                                        int k) const {
    grid(1, i, j, k) = v;
    grid(2, i, j, k) = M(0, 0);
    if (isotropic) return;
    grid(3, i, j, k) = M(1, 1);
    grid(4, i, j, k) = M(1, 0);
    grid(5, i, j, k) = M(2, 2);
    grid(6, i, j, k) = M(2, 0);
    grid(7, i, j, k) = M(2, 1);
}

} // namespace semquill
