// Band edges from the material database: the bands of the "classical" section in their fixed order, the
// effective density of states against its closed form, strain shifts of electron valleys and hole bands, and
// the lowest conduction and highest valence edge per cell.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "device_fixture.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/grid_neighbors.hpp"
#include "text_edit.hpp"

using namespace semquill;
using sq_test::setupDevice;

namespace {

template <class... A> void release(A&... arrays) {
    (arrays.undefine(), ...);
}

const std::string device =
    "global { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
    "substrate { name = \"GaAs\" } }\n"
    "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } } }\n"
    "structure { region { line { x = [0, 10] } binary { name = \"GaAs\" } } }\n"
    "classical { HH {} Delta {} Gamma {} X {} }\n";

struct Bands {
    std::unique_ptr<sq_test::Device> d = setupDevice(device);
    std::unique_ptr<BandEdges> edges;
    Bands() {
        static const auto database =
            sq_test::openDatabase(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
        db = database.db.get();
        EXPECT_FALSE(d->result.stopped) << d->result.out;
        edges = std::make_unique<BandEdges>(&d->global);
        edges->setup(d->input->classical, *db, *d->structure);
    }
    ~Bands() noexcept(false) { edges.reset(); }
    const Database* db = nullptr;
};

TEST(BandEdges, BandsInTableOrderWithTheirValleys) {
    Bands b;
    const auto& bands = b.edges->bands;
    ASSERT_EQ(bands.size(), 4u);
    const int types[] = {1, 2, 2, 8}, degeneracies[] = {2, 2, 4, 2}, valleys[] = {1, 3, 3, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bands[i]->type, types[i]) << i;
        EXPECT_EQ(bands[i]->degeneracy, degeneracies[i]) << i;
        EXPECT_EQ(bands[i]->nValleys, valleys[i]) << i;
    }
    EXPECT_EQ(b.edges->gammaBand, bands[0].get());
    EXPECT_EQ(bands[3]->carrier, 1);
    // Without strain every valley of a band has the same edge.
    for (int x = 1; x < b.d->global.cellLimit[0]; ++x)
        for (int v = 2; v <= 3; ++v)
            EXPECT_EQ(bands[1]->edge(v, x, 1, 1), bands[1]->edge(1, x, 1, 1));
}

TEST(BandEdges, EffectiveDensityOfStatesMatchesClosedForm) {
    Bands b;
    const Band& gamma = *b.edges->gammaBand;
    const double invMass = gamma.inverseMass(1, 3, 1, 1);
    ASSERT_GT(invMass, 0);
    const double kT = 1.3806505e-23 * 300, m0 = 9.1093826e-31, hbar = 1.05457168e-34;
    const double perM3 =
        2 * std::pow(m0 * kT / (2 * std::numbers::pi * hbar * hbar), 1.5) / std::sqrt(std::pow(invMass, 3));
    EXPECT_NEAR(gamma.densityOfStates(3, 1, 1) * Units::m3, perM3, 1e-4 * perM3);
    // A mass of 0.067 gives 4.352e17 cm^-3.
    const double ref = 2 * std::pow(0.067 * m0 * kT / (2 * std::numbers::pi * hbar * hbar), 1.5) * 1e-6;
    EXPECT_NEAR(ref, 4.352e17, 1e-4 * 4.352e17);
    if (std::abs(1 / invMass - 0.067) < 1e-9) {
        EXPECT_NEAR(gamma.densityOfStates(3, 1, 1) * Units::cm3, 4.352e17, 1e-4 * 4.352e17);
    }
}

TEST(BandEdges, StrainShiftsAndExtremeEdges) {
    Bands b;
    const Global& g = b.d->global;
    Array<Matrix3> strain;
    Array<double> hh, lh, so;
    strain.allocate(g.cellRange);
    hh.allocate(g.cellRange);
    lh.allocate(g.cellRange);
    so.allocate(g.cellRange);
    std::fill(hh.data(), hh.data() + hh.size(), 0.0);
    std::fill(lh.data(), lh.data() + lh.size(), 0.0);
    std::fill(so.data(), so.data() + so.size(), 0.0);
    // Cells 1-4 hydrostatic s I, cells 5-9 biaxial (e11 = e22 = s, e33 = -s).
    const double s = 0.01;
    for (int x = 0; x < g.cellLimit[0] + 1 && x < strain.size(); ++x) {
        Matrix3 e{};
        e(0, 0) = e(1, 1) = s;
        e(2, 2) = x <= 4 ? s : -s;
        strain(x, 1, 1) = e;
        hh(x, 1, 1) = 0.1 * x;
    }
    std::vector<std::vector<double>> before;
    for (const auto& band : b.edges->bands) {
        before.emplace_back();
        for (int x = 1; x < g.cellLimit[0]; ++x)
            for (int v = 1; v <= band->nValleys; ++v)
                before.back().push_back(band->edge(v, x, 1, 1));
    }
    b.edges->applyStrain(strain, hh, lh, so, *b.db, *b.d->structure);
    const MaterialDb& gaas = *b.db->materials[b.d->structure->materialIndex(1, 1, 1)];
    for (std::size_t i = 0; i < b.edges->bands.size(); ++i) {
        const Band& band = *b.edges->bands[i];
        int k = 0;
        for (int x = 1; x < g.cellLimit[0]; ++x)
            for (int v = 1; v <= band.nValleys; ++v, ++k) {
                const double shift = band.edge(v, x, 1, 1) - before[i][k];
                if (band.carrier == 1) {
                    EXPECT_NEAR(shift, 0.1 * x, 1e-12);
                    continue;
                }
                const auto D = gaas.deformationPotentialsCb(band.type, 0, 0, 0);
                double expected = D[0] * 3 * s; // hydrostatic: D1 tr(e) for every valley
                if (x > 4) {
                    const double along = band.type == 1 ? 0 : (v == 3 ? -s : s);
                    expected = D[1] * along + (D[0] - D[1] / 3) * s;
                }
                EXPECT_NEAR(shift, expected, 1e-12) << band.type << " " << v << " " << x;
            }
    }
    b.edges->compute();
    for (int x = 1; x < g.cellLimit[0]; ++x) {
        double cb = 1e300, vb = -1e300;
        for (const auto& band : b.edges->bands)
            for (int v = 1; v <= band->nValleys; ++v)
                (band->carrier == 0 ? cb : vb) = band->carrier == 0 ? std::min(cb, band->edge(v, x, 1, 1))
                                                                    : std::max(vb, band->edge(v, x, 1, 1));
        EXPECT_EQ(b.edges->conductionEdge(x, 1, 1), cb);
        EXPECT_EQ(b.edges->valenceEdge(x, 1, 1), vb);
    }
    strain.undefine();
    hh.undefine();
    lh.undefine();
    so.undefine();
}

} // namespace

namespace {

struct NoContacts : ContactCells {
    const double* pinnedBias(int, int, int) const override { return nullptr; }
};

// Cells 1-2 belong to a contact at bias 0.3 V that pins the band edge.
struct LeftContact : ContactCells {
    double bias = 0.3;
    const double* pinnedBias(int x, int, int) const override { return x <= 2 ? &bias : nullptr; }
};

// The band-edge files of the device's X, Delta and Gamma bands at potential 0; with periodic the x
// direction is periodic.
std::string bandFiles(bool averaged, const ContactCells& contacts, std::vector<std::string>& names,
                      bool periodic = false) {
    std::string text =
        std::string(device.substr(0, device.find("classical"))) +
        "classical { X {} Delta {} Gamma {} output_bandedges { averaged = " + (averaged ? "yes" : "no") +
        " } }\n";
    if (periodic)
        text = test_support::replaced(text, "} } }\nstructure", "} } periodic { x = yes } }\nstructure");
    auto d = setupDevice(text);
    EXPECT_FALSE(d->result.stopped) << d->result.out;

    static const auto database = sq_test::openDatabase(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
    BandEdges edges(&d->global);
    edges.setup(d->input->classical, *database.db, *d->structure);
    Array<double> potential;
    potential.allocate(d->global.pointRange);
    std::fill(potential.data(), potential.data() + potential.size(), 0.0);
    edges.output(potential, contacts, d->grid);
    potential.undefine();
    for (const auto& entry : std::filesystem::directory_iterator(d->folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return d->folder;
}

} // namespace

std::vector<std::vector<double>> rows(const std::string& text) {
    std::vector<std::vector<double>> result;
    for (const std::string& line : test_support::lines_of(text)) {
        std::istringstream in(line);
        std::vector<double> row;
        for (double v; in >> v;)
            row.push_back(v);
        if (!row.empty()) result.push_back(row);
    }
    return result;
}

TEST(BandEdges, FilesPerBandWithValleyComponents) {
    std::vector<std::string> names;
    const std::string folder = bandFiles(false, NoContacts(), names);
    // X and Delta share "bandedge_x"; each band writes its data file and its plot file.
    EXPECT_EQ(names, (std::vector<std::string>{"bandedge_gamma.dat", "bandedge_gamma.plt", "bandedge_x.dat",
                                               "bandedge_x.plt", "device.in"}));
    // 11 grid lines, not averaged: every cell on both sides of its lines, 2 L - 2 points.
    const auto gamma = rows(test_support::read_file(folder + "bandedge_gamma.dat"));
    ASSERT_EQ(gamma.size(), 20u);
    EXPECT_EQ(gamma[0].size(), 2u);
    const auto x = rows(test_support::read_file(folder + "bandedge_x.dat"));
    ASSERT_EQ(x.size(), 20u);
    EXPECT_EQ(x[0].size(), 4u);
    const std::string xPlot = test_support::read_file(folder + "bandedge_x.plt");
    for (const char* label : {"Valley_1", "Valley_2", "Valley_3"})
        EXPECT_NE(xPlot.find(label), std::string::npos) << label << xPlot;
    EXPECT_EQ(xPlot.find("nolegend"), std::string::npos) << xPlot;
    const std::string gammaPlot = test_support::read_file(folder + "bandedge_gamma.plt");
    EXPECT_NE(gammaPlot.find("nolegend"), std::string::npos) << gammaPlot;
    EXPECT_EQ(gammaPlot.find("Valley_"), std::string::npos) << gammaPlot;
}

// In a periodic direction the last line closes the period and is no point of its own: the data hold a value
// per point (10 of the 11 lines) or per side of a line (19 split points), and the writer closes the period
// with the first value again at x = 10. Every row is the uniform GaAs edge.
TEST(BandEdges, PeriodicDirectionWritesOneValuePerPoint) {
    for (const bool averaged : {true, false}) {
        std::vector<std::string> names;
        const std::string folder = bandFiles(averaged, NoContacts(), names, true);
        const auto gamma = rows(test_support::read_file(folder + "bandedge_gamma.dat"));
        ASSERT_EQ(gamma.size(), averaged ? 11u : 20u) << averaged;
        EXPECT_GT(std::abs(gamma[0][1]), 0.1);
        for (const auto& row : gamma)
            EXPECT_NEAR(row[1], gamma[0][1], 1e-12) << averaged << " " << row[0];
        EXPECT_NEAR(gamma[gamma.size() - 2][0], averaged ? 9 : 9.001, 1e-9) << averaged;
        EXPECT_NEAR(gamma.back()[0], 10, 1e-12) << averaged;
    }
}

TEST(BandEdges, ContactCellsShowTheirBias) {
    std::vector<std::string> names;
    const std::string folder = bandFiles(true, LeftContact(), names);
    const auto gamma = rows(test_support::read_file(folder + "bandedge_gamma.dat"));
    ASSERT_EQ(gamma.size(), 11u);
    const double edge = gamma[10][1];
    EXPECT_NEAR(gamma[0][1], -0.3, 1e-12);             // cell 1 only
    EXPECT_NEAR(gamma[1][1], -0.3, 1e-12);             // cells 1 and 2
    EXPECT_NEAR(gamma[2][1], (-0.3 + edge) / 2, 1e-9); // cell 2 of the contact, cell 3 outside
    EXPECT_NEAR(gamma[3][1], edge, 1e-12);
    // Every valley column of a band with three valleys shows the contact at the same points.
    const auto x = rows(test_support::read_file(folder + "bandedge_x.dat"));
    ASSERT_EQ(x.size(), 11u);
    for (int v = 1; v <= 3; ++v) {
        const double valley = x[10][v];
        EXPECT_NEAR(x[0][v], -0.3, 1e-12) << v;
        EXPECT_NEAR(x[1][v], -0.3, 1e-12) << v;
        EXPECT_NEAR(x[2][v], (-0.3 + valley) / 2, 1e-9) << v;
        for (std::size_t r = 3; r < x.size(); ++r)
            EXPECT_NEAR(x[r][v], valley, 1e-12) << v << " " << r;
    }
}

TEST(BandEdges, AverageOnSubgridSubtractsThePotentialEnergy) {
    Bands b;
    b.edges->compute();
    const Global& g = b.d->global;
    // Conduction edge 1 in cells 1-4 and 2 in cells 5-9, valence edge -1 everywhere.
    for (int x = 1; x < g.cellLimit[0]; ++x) {
        b.edges->conductionEdge(x, 1, 1) = x <= 4 ? 1.0 : 2.0;
        b.edges->valenceEdge(x, 1, 1) = -1.0;
    }
    Array<double> potential;
    potential.allocate(g.pointRange);
    for (int i = 1; i <= g.gridSize[0]; ++i)
        potential(i, 1, 1) = 0.01 * i;
    Subgrid sub;
    const double box[3][2] = {{3, 6}, {0, 0}, {0, 0}};
    const int kinds[3] = {2, 2, 2};
    sub.setup(b.d->grid, box, kinds);
    ASSERT_EQ(sub.gridSize[0], 4);
    Array<double> cb(1, 4, 1, 1, 1, 1), vb(1, 4, 1, 1, 1, 1);
    b.edges->averageOnSubgrid(sub, potential, cb, vb);
    // Local points 1-4 are grid points 4-7 (x = 3..6 nm); point 5 (x = 4) sits between cells 4 and 5.
    const double expected[4] = {1, 1.5, 2, 2};
    for (int l = 1; l <= 4; ++l) {
        const double phi = 0.01 * (l + sub.offsets[0]);
        EXPECT_NEAR(cb(l, 1, 1), expected[l - 1] - phi, 1e-12) << l;
        EXPECT_NEAR(vb(l, 1, 1), -1 - phi, 1e-12) << l;
    }
    EXPECT_EQ(sub.offsets[0], 3);
    release(potential, cb, vb);
}
