/*
 * Turns wave functions into fractions of s, heavy-hole, light-hole and split-off character, kept
 * per state and k-map point. init sizes the component arrays and fixes the axis; put then fills in
 * one state at one map point per call. finish drops the spin partners and folds the - weights into
 * the + arrays, so it has to follow the last put. write reads the k = 0 entries in either form,
 * choosing its columns by merged.
 */
#include "physics/optics/optics_dispersion_target.hpp"

#include <algorithm>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "physics/optics/optics_output.hpp"
#include "physics/optics/optics_spinors.hpp"

namespace semquill {

OpticsDispersionComponent::OpticsDispersionComponent(const OpticsKGrid& grid, int states)
    : grid(grid), states(states) {
    values.allocate(grid.k1First, grid.k1Last, grid.k2First, grid.k2Last, 1, states);
    std::fill(values.data(), values.data() + values.size(), 0.0);
}

OpticsDispersionComponent::~OpticsDispersionComponent() noexcept(false) {
    if (!unwindingAfterStop()) values.undefine();
}

void OpticsKDisperionTarget::init(const OpticsKGrid& g, int states) {
    grid = g;
    for (int d = 0; d < 3; ++d)
        axis[d] = g.reference[d];
    for (auto& c : components)
        c = std::make_unique<OpticsDispersionComponent>(g, states);
    out::stream() << "axis of quantization: (" << axis[0] << "," << axis[1] << "," << axis[2] << ")\n";
}

void OpticsKDisperionTarget::put(int n, int i, int j, const Array<complex8>& psi, const Array<double>& w) {
    const int R = psi.upper(4);
    if (R != 8 && R != 6) return;
    Array<complex8> T, phi;
    OpticsSpinor::quantizationTransform(R, axis, T);
    OpticsSpinor::transform(psi, T, phi);
    // Dividing by the norm of psi itself makes the weights fractions, so psi need not come
    // normalized.
    const double o = OpticsSpinor::norm(psi, w);
    auto W = [&](int c) { return OpticsSpinor::componentNorm(phi, c, w) / o; };
    // The weights go into Component order: with 8 components, hh- is number 6 and lands in slot 5.
    // The 6-component basis has no s part, so slots 0 and 4 get 0 and hh- is number 4.
    std::array<double, 8> weight;
    if (R == 8)
        weight = {W(1), W(3), W(4), W(7), W(2), W(6), W(5), W(8)};
    else
        weight = {0, W(1), W(2), W(5), 0, W(4), W(3), W(6)};
    T.undefine();
    phi.undefine();
    for (int c = 0; c < 8; ++c) {
        if (n > components[std::size_t(c)]->states) fatalMessage("OpticsKDisperionTarget::put(): Bad index.");
        components[std::size_t(c)]->values(i, j, n) = weight[std::size_t(c)];
    }
}

void OpticsKDisperionTarget::finish() {
    // Cropping comes before the sum below, so the + and - arrays have lost the same states and
    // still match element by element. A single state has no partner and is kept.
    for (auto& c : components)
        if (c->states > 1) {
            OpticsSpinHelper::cropSpinInPlace(c->values);
            c->states /= 2;
        }
    for (int c = S_UP; c <= SO_UP; ++c) {
        Array<double>& plus = components[std::size_t(c)]->values;
        const Array<double>& minus = components[std::size_t(c + S_DOWN)]->values;
        for (int p = 0; p < plus.size(); ++p)
            plus[p] += minus[p];
    }
    merged = true;
}

void OpticsKDisperionTarget::write(const std::string&, const std::string& tableName) {
    const int states = components[S_UP]->states;
    // The unmerged columns follow the angular-momentum basis: s+, s-, hh+, lh+, lh-, hh-, so+, so-.
    static constexpr int UNMERGED[8] = {S_UP, S_DOWN, HH_UP, LH_UP, LH_DOWN, HH_DOWN, SO_UP, SO_DOWN};
    const int columns = merged ? 5 : 9;
    Array<double> table(1, columns, 1, states);
    for (int n = 1; n <= states; ++n) {
        table(1, n) = n;
        for (int c = 2; c <= columns; ++c) {
            const int component = merged ? c - 2 : UNMERGED[c - 2];
            table(c, n) = components[std::size_t(component)]->values(0, 0, n);
        }
    }
    OpticsOutput::outputSpectrum(
        tableName, table, merged ? "index\ts\thh\tlh\tso" : "index\ts+\ts-\thh+\tlh+\tlh-\thh-\tso+\tso-");
    table.undefine();
}

} // namespace semquill
