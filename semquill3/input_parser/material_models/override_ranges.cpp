#include "input_parser/material_models/override_ranges.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <cmath>
#include <initializer_list>
#include <span>
#include <string>

namespace sq3::material_models::overrides {

namespace {

// One range: above low (open) or from low (closed), up to high.
struct range {
    double low;
    bool open;
    double high;
    std::string_view name = {}; // the value's name in a fixed list
    std::string_view unit = {}; // its unit, when not the list's
};

struct pattern {
    std::string_view specifier;
    std::string_view unit;
    std::initializer_list<range> ranges; // taken in turn by the values
};

constexpr double big = 1e6;
constexpr range positive{0.0, true, big};
constexpr range any{-big, false, big};

constexpr range named(range r, std::string_view name, std::string_view unit = {}) {
    r.name = name;
    r.unit = unit;
    return r;
}

// The lists of both crystals; a specifier missing here is checked as finite.
const pattern common_patterns[] = {
    {"conduction-band-masses", "[m0]", {positive}},
    {"valence-band-masses", "[m0]", {positive}},
    // A negative nonparabolicity bends the band back: E (1 + alpha E) has no
    // root above the energy 1 / (4 |alpha|).
    {"conduction-band-nonparabolicities", "[1/eV]", {{0.0, false, big}}},
    {"valence-band-nonparabolicities", "[1/eV]", {{0.0, false, big}}},
    {"conduction-band-energies", "[eV]", {{-1e3, false, 1e3}}},
    {"valence-band-energies", "[eV]", {{-1e3, false, 1e3}}},
    // alpha of bands 1 to 3 (either sign: some gaps widen with the
    // temperature), then beta, which keeps T + beta above 0.
    {"varshni-parameters",
     "[eV/K]",
     {named({-1.0, false, 1.0}, "alpha"), named({-1.0, false, 1.0}, "alpha"),
      named({-1.0, false, 1.0}, "alpha"), named({0.0, false, big}, "beta", "[K]"),
      named({0.0, false, big}, "beta", "[K]"), named({0.0, false, big}, "beta", "[K]")}},
    {"static-dielectric-constants", "[]", {positive}},
    {"optical-dielectric-constant", "[]", {positive}},
    {"LO-phonon-energy", "[eV]", {{0.0, true, 1.0}}},
    {"lattice-constants", "[nm]", {{0.0, true, 10.0}}},
    {"lattice-constants-temp-coeff", "[nm/K]", {{-1.0, false, 1.0}}},
    {"absolute-deformation-potentials-cbs", "[eV]", {{-1e3, false, 1e3}}},
    {"uniax-vb-deformation-potentials", "[eV]", {{-1e3, false, 1e3}}},
    {"uniax-cb-deformation-potentials", "[eV]", {{-1e3, false, 1e3}}},
    {"piezo-electric-constants", "[C/m^2]", {{-1e3, false, 1e3}}},
    {"pyro-polarization", "[C/m^2]", {{-1e3, false, 1e3}}},
    {"band-shift", "[eV]", {{-1e3, false, 1e3}}},
    {"absolute-deformation-potential-vb", "[eV]", {{-1e3, false, 1e3}}},
    {"Luttinger-parameters",
     "[]",
     {named(positive, "gamma1"), named(any, "gamma2"), named(any, "gamma3"), named(any, "kappa"),
      named(any, "q")}},
};

// E_P (the square of the momentum matrix element P) below 0 has no P, and a
// modulus of 0 or below no stable crystal. A spin-orbit splitting and the
// wurtzite crystal field may take either sign and any size (some crystals put
// the split-off band on top): where one leaves a material no band gap, the
// gap check refuses the run naming the splitting's line.
const pattern zincblende_patterns[] = {
    {"elastic-constants", "[GPa]", {named(positive, "c11"), named(any, "c12"), named(positive, "c44")}},
    {"6x6kp-parameters",
     "[hbar^2/2m0]",
     {named(any, "L"), named(any, "M"), named(any, "N"), named(any, "Delta_so", "[eV]")}},
    {"8x8kp-parameters",
     "[hbar^2/2m0]",
     {named(any, "L'"), named(any, "M'"), named(any, "N'"), named(any, "B"),
      named({0.0, false, 1e3}, "E_P", "[eV]"), named(any, "S", "[]")}},
};

const pattern wurtzite_patterns[] = {
    {"elastic-constants",
     "[GPa]",
     {named(positive, "c11"), named(any, "c12"), named(any, "c13"), named(positive, "c33"),
      named(positive, "c44")}},
    {"6x6kp-parameters",
     "[hbar^2/2m0]",
     {named(any, "A1"), named(any, "A2"), named(any, "A3"), named(any, "A4"), named(any, "A5"),
      named(any, "A6"), named(any, "Delta_1", "[eV]"), named(any, "Delta_2", "[eV]"),
      named(any, "Delta_3", "[eV]")}},
    {"8x8kp-parameters",
     "[hbar^2/2m0]",
     {named(any, "A1'"), named(any, "A2'"), named(any, "A3'"), named(any, "A4'"), named(any, "A5'"),
      named(any, "A6'"), named(any, "B1"), named(any, "B2"), named(any, "B3"),
      named({0.0, false, 1e3}, "E_P1", "[eV]"), named({0.0, false, 1e3}, "E_P2", "[eV]"),
      named(any, "S1", "[]"), named(any, "S2", "[]")}},
};

// Bowing parameters and every other real: finite, of either sign.
const pattern finite{"", "", {any}};

const pattern& pattern_of(std::string_view specifier, bool wurtzite) {
    for (const pattern& p : wurtzite ? std::span<const pattern>(wurtzite_patterns)
                                     : std::span<const pattern>(zincblende_patterns))
        if (p.specifier == specifier) return p;
    for (const pattern& p : common_patterns)
        if (p.specifier == specifier) return p;
    return finite;
}

bool inside(const range& r, double v) {
    return std::isfinite(v) && (r.open ? v > r.low : v >= r.low) && v <= r.high;
}

// A bound as it reads best: an integer below 1e4, a power of ten as "1eN".
std::string number(double v) {
    if (v == std::round(v) && std::abs(v) < 1e4) return std::to_string(static_cast<long long>(v));
    const double exponent = std::log10(std::abs(v));
    if (exponent == std::round(exponent)) {
        std::string text = v < 0 ? "-1e" : "1e";
        text += std::to_string(static_cast<long long>(exponent));
        return text;
    }
    return out::sformat("(G0)", {v});
}

std::string range_text(const range& r) {
    if (r.open && r.low == 0.0) return "positive and at most " + number(r.high);
    return "within " + number(r.low) + " .. " + number(r.high);
}

} // namespace

void check_range(const block_entries::entries& e, std::string_view specifier,
                 const std::vector<double>& values, bool wurtzite) {
    const pattern& p = pattern_of(specifier, wurtzite);
    const auto count = p.ranges.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const range& r = *(p.ranges.begin() + i % count);
        if (inside(r, values[i])) continue;
        // Appended part after part (the compiler warns of overlapping copies in a chain of sums).
        std::string what = "Error " + e.keyword() + ": ";
        if (count == 1) {
            what += specifier.ends_with("masses") ? "every mass of '" : "every value of '";
        } else {
            what += "value " + std::to_string(i + 1) + " (";
            what += r.name;
            what += ") of '";
        }
        what += specifier;
        what += "' must be ";
        what += range_text(r);
        const std::string_view unit = r.unit.empty() ? p.unit : r.unit;
        if (!unit.empty()) {
            what += ' ';
            what += unit;
        }
        what += '.';
        out::print({what});
        out::print({"Input file: ", std::string(block_entries::input_file())});
        block_entries::place_lines(e, block_entries::labels::compact);
        block_entries::values_line(std::string(specifier) + " =", values);
        stop();
    }
}

} // namespace sq3::material_models::overrides
