/*
 * Drives the Schroedinger part of a simulation by handing each stage to a list of regions it owns.
 * setup fills that list from the input section and has to run before solve, which takes the
 * regions in list order through one shared potential and times the whole pass. Afterwards
 * takeEigenShortfalls drains the messages left in the regions' solvers, and findRegion lends a
 * pointer that is valid only while the list keeps the region.
 */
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
        // Reads xcModel, so the exchange-correlation settings have to be assigned before this
        // loop.
        region->setup(*group, grid, strain, contacts, xcModel == 2);
        regions.push_back(std::move(region));
    }
}

void Quantum::solve(const Database& database, const Structure& structure, const Array<double>& potential,
                    bool subspace, int selection, int purpose) {
    // Selection 2 takes precedence: with selection 2 and purpose 2 together the banner names the
    // selection only.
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

std::vector<std::string> Quantum::takeEigenShortfalls() {
    std::vector<std::string> texts;
    for (const auto& region : regions)
        for (const auto& solver : region->solvers) {
            // A text already collected from another solver is dropped, and first occurrences keep
            // their order. Moving is fine because the solver's list is cleared right after.
            for (std::string& text : solver->eigenShortfalls)
                if (std::find(texts.begin(), texts.end(), text) == texts.end())
                    texts.push_back(std::move(text));
            solver->eigenShortfalls.clear();
        }
    return texts;
}

QuantumRegion* Quantum::findRegion(const std::string& name) const {
    for (const auto& region : regions)
        if (region->name == name) return region.get();
    return nullptr;
}

} // namespace semquill
