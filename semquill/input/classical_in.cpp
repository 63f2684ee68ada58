#include "input/classical_in.hpp"

#include <cmath>
#include <ostream>

#include "driver/output.hpp"

namespace semquill {

void BandIn::addValley(const std::array<double, 3>& direction,
                       const std::array<std::array<double, 3>, 3>& axes) {
    ValleyIn valley{direction, {}};
    for (std::size_t a = 0; a < 3; ++a) {
        const auto& v = axes[a];
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (std::size_t k = 0; k < 3; ++k)
            valley.axes[a][k] = v[k] / length;
    }
    valleys.push_back(valley);
    num_unique_valleys = static_cast<int>(valleys.size());
}

void BandIn::print() const {
    std::ostream& os = out::stream();
    os << "band type = " << type << std::endl;
    os << "carrier type = " << carrier << std::endl;
    os << "degeneracy = " << degeneracy << std::endl;
    os << "num_unique_valleys = " << num_unique_valleys << std::endl;
}

GammaBandIn::GammaBandIn() {
    type = 1;
    carrier = 0;
    degeneracy = 2;
    addValley({0, 0, 0}, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}});
}

XBandIn::XBandIn() {
    type = 2;
    carrier = 0;
    degeneracy = 2;
    zoneCentre = false;
    addValley({1, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    addValley({0, 1, 0}, {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}});
    addValley({0, 0, 1}, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}});
}

LBandIn::LBandIn() {
    type = 4;
    carrier = 0;
    degeneracy = 2;
    zoneCentre = false;
    const double s = 1.0 / std::sqrt(3.0);
    addValley({s, s, s}, {{{s, s, s}, {1, 0, -1}, {-1, 2, -1}}});
    addValley({s, -s, s}, {{{s, -s, s}, {1, 0, -1}, {1, 2, 1}}});
    addValley({s, -s, -s}, {{{s, -s, -s}, {1, 0, 1}, {-1, -2, 1}}});
    addValley({s, s, -s}, {{{s, s, -s}, {1, 0, 1}, {1, -2, -1}}});
}

HoleBandIn::HoleBandIn(int bandType) {
    type = bandType;
    carrier = 1;
    degeneracy = 2;
    addValley({0, 0, 0}, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}});
}

ClassicalIn::ClassicalIn() {
    addGroupList<GammaBandIn, BandIn>("Gamma", bands);
    addGroupList<XBandIn, BandIn>("X", bands);
    addGroupList<DeltaBandIn, BandIn>("Delta", bands);
    addGroupList<LBandIn, BandIn>("L", bands);
    addGroupList<HeavyHoleBandIn, BandIn>("HH", bands);
    addGroupList<LightHoleBandIn, BandIn>("LH", bands);
    addGroupList<SplitOffBandIn, BandIn>("SO", bands);
    addGroup("output_bandedges", output_bandedges);
    addGroup("output_carrier_densities", output_carrier_densities);
    addGroup("output_ionized_dopant_densities", output_ionized_dopant_densities);
    addGroup("output_intrinsic_density", output_intrinsic_density);
}

void ClassicalIn::print() const {
    std::ostream& os = out::stream();
    os << "-----------" << std::endl << " Classical " << std::endl << "-----------" << std::endl;
    for (const std::unique_ptr<BandIn>& band : bands) {
        const char* label = nullptr;
        switch (band->type) {
        case 1:
            label = "Gamma: ";
            break;
        case 2:
            label = "X or Delta: ";
            break;
        case 4:
            label = "L: ";
            break;
        case 8:
            label = "HH: ";
            break;
        case 16:
            label = "LH: ";
            break;
        case 32:
            label = "SO: ";
            break;
        default:
            break;
        }
        if (label) os << label << std::endl;
        band->print();
    }
}

} // namespace semquill
