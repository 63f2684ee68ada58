// The note that follows the stop of a continuity solve along x whose elimination fails: which equation,
// where, and what in its conductances (mobility times density per cell) the elimination could not hold,
// with the places in the database and the input that give those mobilities and dopings.
#include "physics/line_failure_note.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "database/database.hpp"
#include "database/material_db.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/units.hpp"
#include "physics/classical_density.hpp"
#include "physics/currents.hpp"
#include "physics/global.hpp"
#include "physics/structure.hpp"

namespace semquill {

namespace {

// A conductance as the comparisons take it: what is not a number sorts first, then 0.
bool below(double a, double b) {
    // Nothing sorts below a NaN, not even another NaN, so the first NaN cell met stays the
    // smallest, while an ordinary value replaces a NaN as the largest.
    if (std::isnan(b)) return false;
    return std::isnan(a) || a < b;
}

} // namespace

// One pass over the cells keeps the running smallest and largest and the steepest jump to the next
// cell; the text is put together afterwards. An empty line gives an empty text and leaves named
// alone.
std::string conductanceSentences(std::span<const double> G, const std::function<std::string(int)>& cell,
                                 const std::function<std::string(int)>& at, std::vector<int>& named) {
    const int cells = static_cast<int>(G.size());
    if (cells < 1) return "";
    const auto g = [&](int c) { return G[static_cast<std::size_t>(c - 1)]; };
    // The cells of the smallest and the largest conductance, and the largest ratio of two neighbours.
    int low = 1, high = 1, step = 0;
    double ratio = 1;
    for (int c = 1; c <= cells; ++c) {
        if (below(g(c), g(low))) low = c;
        if (below(g(high), g(c))) high = c;
        if (c == cells) continue;
        const double a = g(c), b = g(c + 1);
        // Two cells of 0 are alike; one of 0 beside another differs by more than any factor.
        if (!(std::max(a, b) > 0)) continue;
        // A 0 beside a positive value divides to infinity, which the text below words as its own
        // case. A NaN sets no step: as a it fails the test above, and as b beside a finite a both
        // max and min return a, so r is 1.
        const double r = std::max(a, b) / std::min(a, b);
        // A tie keeps the earlier pair: conductances 4, 1, 4 give the ratio 4 twice and step stays
        // at 1. Equal neighbours do not exceed the starting ratio of 1, so an even line leaves
        // step at 0.
        if (!(r <= ratio)) {
            ratio = r;
            step = c;
        }
    }
    std::string text =
        "\nIts smallest conductance, the mobility times the density of a cell, is that of " + cell(low) + ".";
    named.push_back(low);
    if (high != low) {
        text += "\nIts largest is that of " + cell(high) + ".";
        named.push_back(high);
    }
    // The reciprocal of the machine epsilon, 2^52 or about 4.5e15 for an IEEE double. Beyond it,
    // adding the smaller of two conductances to the larger can leave the larger unchanged.
    const double resolved = 1 / std::numeric_limits<double>::epsilon();
    if (step > 0 && !(ratio <= resolved)) {
        // Point step + 1 is the face the two cells share, as cell c runs from point c to point c +
        // 1.
        text += "\nThe conductances of cells " + std::to_string(step) + " and " + std::to_string(step + 1) +
                " (x = " + at(step + 1) + " nm) " +
                (std::isinf(ratio) ? std::string("differ by more than any factor, one of them being 0")
                                   : "differ by a factor of " + formatG(ratio)) +
                ": double precision resolves factors up to " + formatG(resolved) + ".";
        named.insert(named.end(), {step, step + 1});
    }
    return text;
}

// Works from the failure held in lineFailure_; a negative carrier there gives an empty text. The
// sentences on the conductances come before those on their sources, because they decide which
// cells the sources are looked up for.
std::string Currents::lineFailureNote(const Database& database, const Structure& structure,
                                      const Grid& grid) const {
    const LineFailure f = lineFailure_;
    if (f.carrier < 0) return "";
    const Global& g = *global;
    const int cells = g.cellLimit[0] - 1;
    if (cells < 1) return "";
    const Array<double>& G = conductance(f.carrier, grid);
    const Array<double>& mobility = f.carrier == 0 ? mobilityElectrons : mobilityHoles;
    const Array<double>& density =
        f.carrier == 0 ? classicalDensity->electronDensity : classicalDensity->holeDensity;
    const CornerTable corners(g, grid);
    const std::string carrier = f.carrier == 0 ? "electron" : "hole";
    const auto nm = [&](int point) { return formatG(g.simGrid(point, 1) / Units::nm); };

    std::vector<double> line(static_cast<std::size_t>(cells));
    for (int c = 1; c <= cells; ++c)
        line[static_cast<std::size_t>(c - 1)] = G(c, 1, 1);
    const auto cell = [&](int c) {
        const int material = structure.materialIndex(c, 1, 1);
        // Mobility is divided by its unit, and density, an inverse volume, is multiplied by cm^3
        // to leave internal units. Their product, cm^2/Vs times cm^-3, is cm^-1 V^-1 s^-1, hence
        // the factor s / cm on G.
        const double mu = mobility(c, 1, 1) / (Units::cm2 / Units::s);
        const double n = cornerMean(density, c, 1, 1, corners) * Units::cm3;
        return "cell " + std::to_string(c) + " (x = " + nm(c) + " to " + nm(c + 1) + " nm, material '" +
               database.materials[std::size_t(material)]->getName() + "'): mobility " + formatG(mu) +
               " cm^2/Vs times density " + formatG(n) + " cm^-3 (minimum_density " +
               formatG(minimumDensity * Units::cm3) + ") gives " +
               formatG(G(c, 1, 1) * Units::s / Units::cm) + " cm^-1 V^-1 s^-1";
    };
    std::string text =
        "The " + carrier + " continuity equation along x has no solution in double precision: ";
    text += f.row > 0 ? "its elimination meets a pivot of 0 at grid point " + std::to_string(f.row) +
                            " (x = " + nm(f.row) + " nm)."
                      : "its operator keeps no coupling between neighbouring points.";
    std::vector<int> named;
    text += conductanceSentences(line, cell, nm, named);

    // Where the mobilities and the dopings of the cells named come from, each place once with its cells.
    const auto places = [&](const std::string& what, auto&& place) {
        std::vector<std::pair<std::string, std::string>> seen; // place, cells
        for (int c : named) {
            const std::string p = place(c);
            std::size_t k = 0;
            while (k < seen.size() && seen[k].first != p)
                ++k;
            // The separators on both sides keep a number from matching part of another: ", 1," is
            // not found in ", 12,". A cell named twice, as the smallest and again beside the jump,
            // is thus listed once.
            const std::string number = std::to_string(c);
            if (k == seen.size())
                seen.emplace_back(p, number);
            else if ((", " + seen[k].second + ",").find(", " + number + ",") == std::string::npos)
                seen[k].second += ", " + number;
        }
        for (const auto& [p, cells] : seen)
            text += "\nThe " + what + " of cell" + (cells.find(',') == std::string::npos ? " " : "s ") +
                    cells + (p.empty() ? ": no doping profile covers it." : " comes from " + p + ".");
    };
    places(carrier + " mobility", [&](int c) {
        const MaterialDb& m = *database.materials[std::size_t(structure.materialIndex(c, 1, 1))];
        return m.mobilityItemsLocation(mobilityModel, f.carrier, structure.alloy(1, c, 1, 1),
                                       structure.alloy(2, c, 1, 1), structure.alloy(3, c, 1, 1));
    });
    // A region index that is negative or past the end of the location list yields an empty place,
    // which the sentence above words as a missing doping profile.
    places("doping", [&](int c) {
        const int region = structure.dopingRegionIndex(c, 1, 1);
        return region >= 0 && std::size_t(region) < structure.regionDopingLocation.size()
                   ? structure.regionDopingLocation[std::size_t(region)]
                   : std::string();
    });
    return text;
}

} // namespace semquill
