// The contact currents of a bias step and the current-voltage files that collect them over the sweep.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "numerics/units.hpp"
#include "physics/contacts.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"

namespace semquill {

namespace {

// What one cell next to the contacts knows of contact c: how it touches it (0 not, 1 by an edge, 2 by a
// face), the direction matrix M[d][w] (1-based) and the signed corner sums of both quasi-Fermi levels.
struct ContactTouch {
    // A contact that touches only by a corner keeps 0 here and is recognised by a non-zero
    // diagonal of M.
    int status = 0;
    // The sign of M[w][w] tells on which side along w the contact lies, positive for the upper
    // side; 0 drops the direction. Off the diagonal, M[d][w] picks the corners that count for w: 1
    // keeps the upper ones along d, -1 the lower ones, 0 both.
    int M[4][4] = {};
    double Fn[4] = {}, Fp[4] = {};
    // The sums of the magnitudes of the levels in Fn and Fp, for their rounding.
    double Rn[4] = {}, Rp[4] = {};
};

// The directions after w in cyclic order, restricted to the dimension: none in 1D, the other one in 2D,
// w+1 and w+2 (mod 3) in 3D.
int otherDirections(int w, int nDim, int others[2]) {
    // Returns how many entries of others are set; 1D leaves the array untouched. In 3D, w = 3
    // gives 3 % 3 + 1 = 1 and 4 % 3 + 1 = 2.
    if (nDim == 1) return 0;
    if (nDim == 2) {
        others[0] = 3 - w;
        return 1;
    }
    others[0] = w % 3 + 1;
    others[1] = (w + 1) % 3 + 1;
    return 2;
}

} // namespace

// The stencil of the cell neighbourhood, NC(r, cell) = the contact owning the cell at stencil offset r from
// a cell next to a contact (NC(0, cell) = 1 marks such a cell), the marked cells in walk order, the largest
// contact index G and a copy of the contact index the rest was made from.
struct Contacts::ContactNeighbours {
    std::vector<int> index;
    // Stays -1 when no cell belongs to a contact, and calcContactCurrents then returns early.
    int G = -1;
    Array<int> stencil;
    Array<int> NC;
    std::vector<std::array<int, 3>> cells;
    // The per-contact sums of one cell, kept for their capacity.
    std::vector<ContactTouch> touch;
    ~ContactNeighbours() noexcept(false) {
        stencil.undefine();
        NC.undefine();
    }
};

// Defined where ContactNeighbours is complete, so that code which sees only the header's forward
// declaration can still destroy neighbours_.
void Contacts::NeighboursDeleter::operator()(ContactNeighbours* k) const {
    delete k;
}

Contacts::ContactNeighbours& Contacts::contactNeighbours() {
    if (!neighbours_) neighbours_.reset(new ContactNeighbours);
    ContactNeighbours& k = *neighbours_;
    const Global& g = *global;
    // The walk below reads the cells that have a point beside them.
    if (sameCellsAsKept(contactIndex, g.nDim, g.nPoints, k.index)) return k;
    const int nDim = g.nDim;
    k.G = -1;
    for (int i = 0; i < contactIndex.size(); ++i)
        k.G = std::max(k.G, contactIndex[i]);
    // The conversion to int truncates, so the base lies a little above 3: a power that came out
    // just below 27 would become 26. The sizes are 3, 9 and 27, which makes a equal to 1, 4 and
    // 13.
    const int stencilSize = int(std::pow(3.000000000001, nDim));
    const int a = (stencilSize - 1) / 2;
    k.stencil.undefine();
    k.stencil.allocate(1, nDim, -a, a);
    GridNeighbors::setAllNeighbors(k.stencil, nDim);
    const int last[3] = {g.cellLimit[0] - 1, g.cellLimit[1] - 1, g.cellLimit[2] - 1};
    auto inner = [&](int x, int y, int z) {
        return x >= 1 && x <= last[0] && y >= 1 && y <= last[1] && z >= 1 && z <= last[2];
    };
    // The stencil has rows only for the directions in use, so the others must be answered here
    // without reading it.
    auto offset = [&](int d, int r) { return d <= nDim ? k.stencil(d, r) : 0; };
    Array<int>& NC = k.NC;
    NC.undefine();
    NC.allocate(-a, a, g.cellRange);
    std::fill(NC.data(), NC.data() + NC.size(), -1);
    k.cells.clear();
    if (k.G < 0) return k;
    for (int z = 1; z <= last[2]; ++z)
        for (int y = 1; y <= last[1]; ++y)
            for (int x = 1; x <= last[0]; ++x) {
                const int P = contactIndex(x, y, z);
                if (P < 0) continue;
                for (int r = -a; r <= a; ++r) {
                    const int lx = x + offset(1, r), ly = y + offset(2, r), lz = z + offset(3, r);
                    // For r = 0 the neighbour is the contact cell itself, which this test skips;
                    // no contact number can therefore overwrite the mark in NC(0).
                    if (!inner(lx, ly, lz) || contactIndex(lx, ly, lz) >= 0) continue;
                    NC(0, lx, ly, lz) = 1;
                    // Seen from the neighbour, the contact lies the opposite way: a contact cell
                    // at x = 5 enters its number for the cell at x = 6 under offset -1.
                    NC(-r, lx, ly, lz) = P;
                }
            }
    // A separate walk lists each marked cell once, however many contact cells marked it; a
    // repeated entry would count its current twice.
    for (int z = 1; z <= last[2]; ++z)
        for (int y = 1; y <= last[1]; ++y)
            for (int x = 1; x <= last[0]; ++x)
                if (NC(0, x, y, z) == 1) k.cells.push_back({x, y, z});
    return k;
}

void Contacts::calcContactCurrents(const Array<double>& electrons, const Array<double>& holes,
                                   const Array<double>& electronMobility, const Array<double>& holeMobility,
                                   const Array<double>& electronFermi, const Array<double>& holeFermi,
                                   double minimumDensity, const Grid& grid) {
    // Every contact gets the same two arrays. The pointers refer to the caller's arrays and are
    // used only during the call below.
    const std::vector<const Array<double>*> en(contacts.size(), &electronFermi),
        ep(contacts.size(), &holeFermi);
    calcContactCurrents(electrons, holes, electronMobility, holeMobility, en, ep, minimumDensity, grid);
}

void Contacts::calcContactCurrents(const Array<double>& electrons, const Array<double>& holes,
                                   const Array<double>& electronMobility, const Array<double>& holeMobility,
                                   const std::vector<const Array<double>*>& electronFermi,
                                   const std::vector<const Array<double>*>& holeFermi, double minimumDensity,
                                   const Grid& grid) {
    const Global& g = *global;
    const int nDim = g.nDim;
    ContactNeighbours& kept = contactNeighbours();
    const int G = kept.G;
    if (G < 0) return;
    // Both lists are indexed by contact number up to G, so each needs at least G + 1 entries.
    if (electronFermi.size() <= std::size_t(G) || holeFermi.size() <= std::size_t(G))
        fatalMessage("Contacts::calcContactCurrents(): quasi-Fermi levels missing for a contact");
    // The cell loop only adds to these sums, so those of the preceding bias step have to be
    // cleared.
    for (auto& c : contacts)
        c->electronCurrent = c->holeCurrent = c->currentRounding = 0;
    const double ulps = 4 * std::numeric_limits<double>::epsilon();

    const Array<int>& stencil = kept.stencil;
    // Diagonal offsets are sums of these: one step up in x and one down in y is 1 - 3 = -2.
    const int power[4] = {0, 1, 3, 9}; // 3^(d-1): the stencil index of one step along direction d
    auto offset = [&](int d, int r) { return d <= nDim ? stencil(d, r) : 0; };
    const Array<int>& NC = kept.NC;

    std::vector<ContactTouch>& touch = kept.touch;
    touch.resize(std::size_t(G) + 1);
    const int corners = g.nCenterNeighbors;
    // The number of corner pairs across the cell along one direction: 1 in 1D, 2 in 2D, 4 in 3D.
    const double perFace = double(corners / 2);
    int periodicPoints[3] = {0, 0, 0};
    for (int d = 0; d < nDim; ++d)
        if (grid[d].periodic) periodicPoints[d] = grid[d].lineCount() - 1;
    int others[2];
    for (const std::array<int, 3>& cell : kept.cells) {
        const int x = cell[0], y = cell[1], z = cell[2];
        const int C[4] = {0, x, y, z};
        // Unused directions keep width 1, so a face area is 1 in 1D and a length in 2D. The unit
        // in outputIV depends on this.
        double h[4] = {0, 1, 1, 1};
        for (int d = 1; d <= nDim; ++d)
            h[d] = g.simGrid(C[d] + 1, d) - g.simGrid(C[d], d);
        const double area[4] = {0, h[2] * h[3], h[3] * h[1], h[2] * h[1]};
        for (auto& t : touch)
            t = ContactTouch();
        auto nc = [&](int r) { return NC(r, x, y, z); };

        // Faces.
        for (int w = 1; w <= nDim; ++w)
            for (int t = -1; t <= 1; t += 2) {
                const int c = nc(t * power[w]);
                if (c < 0) continue;
                ContactTouch& T = touch[c];
                // The same contact on both sides adds +1 and -1, and the direction drops out.
                T.M[w][w] += t;
                const int n = otherDirections(w, nDim, others);
                for (int k = 0; k < n; ++k) {
                    // Where the contact also borders the cell along d, only the corners on that
                    // side count for w.
                    const int d = others[k];
                    const int u = nc(power[d]), v = nc(-power[d]);
                    if (u == c && v == c)
                        T.M[w][w] = 0; // the cell sits in a notch of the contact
                    else if (u == c)
                        T.M[d][w] = 1;
                    else if (v == c)
                        T.M[d][w] = -1;
                }
                // Makes the edge and corner passes skip this contact, which would otherwise change
                // the directions found from its faces.
                T.status = 2;
            }
        // Edges.
        for (int w = 1; w <= nDim && nDim >= 2; ++w)
            for (int t = -1; t <= 1; t += 2) {
                const int n = otherDirections(w, nDim, others);
                for (int k = 0; k < n; ++k) {
                    const int d = others[k];
                    for (int t2 = -1; t2 <= 1; t2 += 2) {
                        // Each diagonal is met twice, with w and d swapped, which fills both
                        // columns. A contact at offset 1 + 3 = 4 gives M[1][1] = M[2][1] = 1 and
                        // then M[2][2] = M[1][2] = 1.
                        const int c = nc(t * power[w] + t2 * power[d]);
                        if (c < 0 || touch[c].status == 2) continue;
                        touch[c].M[w][w] += t;
                        touch[c].M[d][w] += t2;
                        touch[c].status = 1;
                    }
                }
            }
        // Corners.
        if (nDim == 3)
            for (const int r : {-13, -11, -7, -5, 5, 7, 11, 13}) {
                // The eight offsets step along all three directions, for example 9 - 3 + 1 = 7.
                // status stays 0 here, so several corners held by one contact add up in M.
                const int c = nc(r);
                if (c < 0 || touch[c].status != 0) continue;
                for (int w = 1; w <= 3; ++w)
                    for (int d = 1; d <= 3; ++d)
                        touch[c].M[d][w] += offset(d, r);
            }

        // Corner sums of the quasi-Fermi levels and the mean densities.
        double nSum = 0, pSum = 0;
        for (int b = 1; b <= corners; ++b) {
            int q[4] = {0, 1, 1, 1}, bit[4] = {0, 0, 0, 0};
            for (int d = 1; d <= 3; ++d) {
                bit[d] = g.cellCorners(d, b);
                q[d] = C[d] + bit[d];
                const int N = d <= nDim ? periodicPoints[d - 1] : 0;
                // Folds an index past the last periodic point back to the start: with N = 10, 11
                // becomes 20 % 10 + 1 = 1, while 10 stays 10.
                if (N > 0) q[d] = (q[d] + N - 1) % N + 1;
            }
            const double inv = g.invBoxVol(q[1], q[2], q[3]);
            nSum += electrons(q[1], q[2], q[3]) * inv;
            pSum += holes(q[1], q[2], q[3]) * inv;
            for (int c = 0; c <= G; ++c) {
                ContactTouch& T = touch[std::size_t(c)];
                // The diagonal has to be tested besides status, or contacts that touch by a corner
                // would be passed over.
                if (T.status == 0 && T.M[1][1] == 0 && T.M[2][2] == 0 && T.M[3][3] == 0) continue;
                const double en = (*electronFermi[std::size_t(c)])(q[1], q[2], q[3]);
                const double ep = (*holeFermi[std::size_t(c)])(q[1], q[2], q[3]);
                for (int w = 1; w <= nDim; ++w) {
                    bool included = true;
                    const int n = otherDirections(w, nDim, others);
                    for (int k = 0; k < n && included; ++k) {
                        // With M = 1 the lower corner gives -1 and is rejected, while the upper
                        // gives 0. With M = -1 the lower gives 1 and the upper 2, which is
                        // rejected. M = 0 accepts both.
                        const int side = bit[others[k]] - T.M[others[k]][w];
                        included = side == 0 || side == 1;
                    }
                    if (!included) continue;
                    // Levels on the contact's side count positive and those across the cell
                    // negative, whichever side that is: in 1D, 0.5 at the contact and 0.2 opposite
                    // give 0.3.
                    const double sign = double((2 * bit[w] - 1) * T.M[w][w]);
                    T.Fn[w] += sign * en;
                    T.Fp[w] += sign * ep;
                    T.Rn[w] += std::abs(sign * en);
                    T.Rp[w] += std::abs(sign * ep);
                }
            }
        }
        // All corners enter the mean, also those left out of the level sums, and minimumDensity
        // bounds it from below.
        const double nbar = std::max(minimumDensity, nSum / corners);
        const double pbar = std::max(minimumDensity, pSum / corners);
        const double muN = electronMobility(x, y, z), muP = holeMobility(x, y, z);
        for (int c = 0; c <= G; ++c)
            for (int w = 1; w <= nDim; ++w) {
                // Mobility times density times area over spacing, shared among the corner pairs.
                // In 3D an area of 2 and a spacing of 0.5 give the factor 2 / (4 * 0.5) = 1.
                const double n = muN * area[w] * nbar / (perFace * h[w]),
                             p = muP * area[w] * pbar / (perFace * h[w]);
                const double electron = n * touch[c].Fn[w], hole = p * touch[c].Fp[w];
                contacts[c]->electronCurrent -= electron;
                contacts[c]->holeCurrent -= hole;
                // The bound takes the magnitudes and not the difference: two levels of 0.5 give Fn
                // = 0 but Rn = 1, and the rounding of such levels remains although they cancel.
                contacts[c]->currentRounding +=
                    ulps * (std::abs(n) * touch[c].Rn[w] + std::abs(p) * touch[c].Rp[w] + std::abs(electron) +
                            std::abs(hole));
            }
    }
}

void Contacts::sumPhotoCurrent(int recombinationModels, const Array<double>& recombination) {
    // Reset before the test, so that a call without the radiative bit leaves no sum from an
    // earlier step. Models 5 contain the bit (4 + 1), models 3 do not.
    photoCurrent = -1;
    if (!(recombinationModels & 4)) return;
    const Global& g = *global;
    double sum = 0;
    for (int z = 1; z <= g.nPoints[2]; ++z)
        for (int y = 1; y <= g.nPoints[1]; ++y)
            for (int x = 1; x <= g.nPoints[0]; ++x)
                sum += recombination(x, y, z, 3);
    photoCurrent = sum;
}

namespace {

// The three current-voltage files of the output root folder; photo marks the one with the photo current.
struct IvFile {
    // Refers to a stream that Contacts owns, so building the array anew in each method opens and
    // closes nothing.
    std::ofstream& stream;
    const char* name;
    bool photo;
};

std::string ivFileName(const std::string& folder, const char* name) {
    return QualifiedName(folder, name).toString();
}

std::array<IvFile, 3> ivFiles(std::ofstream& all, std::ofstream& electrons, std::ofstream& holes) {
    return {IvFile{all, "iv_characteristics.dat", true}, IvFile{electrons, "iv_electrons.dat", false},
            IvFile{holes, "iv_holes.dat", false}};
}

} // namespace

void Contacts::openIvFiles(bool photoColumn) {
    std::array<IvFile, 3> files = ivFiles(ivFile, ivElectronsFile, ivHolesFile);
    for (IvFile& f : files) {
        // An open file keeps the header it has, so photoColumn matters only at the first opening.
        // It has to agree with the later steps, or the rows and the header would differ in their
        // columns.
        if (f.stream.is_open()) continue;
        const std::string name = ivFileName(outputPath, f.name);
        // A name refused here is never opened and ends in the error below. Opening truncates a
        // file of that name that already exists.
        if (!namesNothingHere(name)) f.stream.open(nativeFileName(name), std::ios::out | std::ios::trunc);
        if (!f.stream.is_open()) fatalMessage("ERROR: Could not open file '" + name + "'!");
        for (const auto& c : contacts)
            f.stream << c->name << "_V ";
        for (const auto& c : contacts)
            f.stream << c->name << "_I ";
        if (f.photo && photoColumn) f.stream << "photo_I ";
        f.stream << '\n' << std::flush;
        // The precision stays set on the stream, so it holds for all the rows that follow.
        f.stream.precision(8);
    }
}

void Contacts::outputIV() {
    // sumPhotoCurrent has to come before the first call, since the sign of photoCurrent decides
    // whether the header gets its column.
    openIvFiles(photoCurrent >= 0);
    std::array<IvFile, 3> files = ivFiles(ivFile, ivElectronsFile, ivHolesFile);
    // The power of cm follows the dimension: currents come out in A/cm^2 in 1D, A/cm in 2D and A
    // in 3D.
    const double u = Units::A / std::pow(Units::cm, 3 - global->nDim);
    // All voltages come first and then the currents, both in the order of contacts, to match the
    // header.
    for (IvFile& f : files)
        for (const auto& c : contacts)
            f.stream << c->appliedBias() << ' ';
    for (const auto& c : contacts) {
        ivFile << (c->electronCurrent + c->holeCurrent) / u << ' ';
        ivElectronsFile << c->electronCurrent / u << ' ';
        ivHolesFile << c->holeCurrent / u << ' ';
    }
    if (photoCurrent >= 0) ivFile << photoCurrent / u << ' ';
    for (IvFile& f : files) {
        // Flushing before the test brings out errors that buffering would hide until later, and
        // leaves each finished row handed to the system if the run stops.
        f.stream << '\n' << std::flush;
        if (!f.stream) fatalMessage("ERROR: Could not write file '" + ivFileName(outputPath, f.name) + "'!");
    }
}

} // namespace semquill
