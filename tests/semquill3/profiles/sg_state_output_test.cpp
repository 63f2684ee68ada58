// The single-band state output of one band: the eigenvalue lists, the 1D
// state tables with their headers, the inverse-mass tensor and the sweep
// eigenvalue file, on the well of sg_state_fixture.hpp.
#include "CBR/cbr_data.hpp"
#include "common/fortran_format.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/superlattice.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "poisson_block/poisson_control.hpp"
#include "profiles/dispersion_superlattice.hpp"
#include "profiles/exponent_fields.hpp"
#include "profiles/mod_output.hpp"
#include "profiles/prepare_for_output.hpp"
#include "profiles/sg_bands.hpp"
#include "profiles/sg_state_output.hpp"
#include "profiles/sg_state_tables.hpp"

#include "profile_text.hpp"
#include "sg_state_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>

namespace ro = sq3::out_routines;
namespace co = sq3::control_output;
using namespace sg_output_test;
using profile_test::numbers_of;
using profile_test::words_of;
using test_support::contains;
using test_support::tail;

namespace {

std::vector<std::string> cells(std::initializer_list<const char*> l) {
    return {l.begin(), l.end()};
}

// Integral over the position column of column c (trapezoid over the lines).
double integral(const std::vector<std::string>& table, std::size_t c) {
    double sum = 0;
    for (std::size_t l = 2; l < table.size(); ++l) {
        const auto a = numbers_of(table[l - 1]), b = numbers_of(table[l]);
        sum += 0.5 * (a[c] + b[c]) * (b[0] - a[0]);
    }
    return sum;
}

const std::string ev_file = "out/ev1D_cb001_qc001_sg001_deg001_dir.dat";
const std::string table_base = "out/cb001_qc001_sg001_deg001_dir";

} // namespace

TEST(SgHeaders, CellsOfBothForms) {
    struct row {
        bool ev, dens, edge;
        int min_ev, max_ev;
        bool cmplx;
        std::vector<std::string> cells;
    };
    const std::vector<row> rows = {
        {true, true, true, 3, 4, false,
         cells({"position[nm]", "ev_(003)[eV]", "ev_(004)[eV]", "psi^2_(003)", "psi^2_(004)", "E_edge[eV]"})},
        {true, true, true, 3, 4, true,
         cells({"position[nm]", "ev_(003)[eV]", "ev_(004)[eV]", "psi_re(003)", "psi_im(003)", "psi_re(004)",
                "psi_im(004)", "E_edge[eV]"})},
        {true, true, true, 4, 3, false, cells({"position[nm]", "E_edge[eV]"})},
        {true, true, true, 4, 3, true, cells({"position[nm]", "E_edge[eV]"})},
        {false, true, false, 1, 2, false, cells({"position[nm]", "psi^2_(001)", "psi^2_(002)"})},
    };
    for (const auto& r : rows) {
        std::vector<std::string> header(10, "untouched");
        const int filled =
            r.cmplx
                ? ro::generate_header_cmplx("position[nm]", r.ev, r.dens, r.edge, r.min_ev, r.max_ev, header)
                : ro::generate_header("position[nm]", r.ev, r.dens, r.edge, r.min_ev, r.max_ev, header);
        ASSERT_EQ(filled, static_cast<int>(r.cells.size()));
        for (std::size_t c = 0; c < r.cells.size(); ++c) {
            std::string expected = r.cells[c];
            expected.resize(13, ' ');
            EXPECT_EQ(header[c], expected) << c;
        }
        // Cells that the flags leave out keep what they held.
        for (std::size_t c = r.cells.size(); c < header.size(); ++c)
            EXPECT_EQ(header[c], "untouched");
    }
    // A text longer than the cell is cut.
    std::vector<std::string> h(1);
    ro::generate_header("a-very-long-first-cell", false, false, false, 1, 0, h, 5);
    EXPECT_EQ(h[0], "a-ver");
}

TEST(SgTableNumbers, FastLayoutMatchesTheFormatLayer) {
    // Values near rounding ties, powers of ten, the ends of the fast path's
    // range and many random ones over thirty decades, of both signs; in a
    // width of 13 a negative value takes the place of the leading zero.
    std::vector<double> values = {1.0,      10.0,   0.1,     9.999995,    9.9999949999, 0.1234565,
                                  999999.5, 1e-22,  1e-23,   1e22,        1e23,         1e-300,
                                  1.7e308,  5e-324, 123.456, 0.000999999, 2.5e-7,       1.0000005};
    std::mt19937_64 gen(42);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> decade(-15, 15);
    for (int i = 0; i < 200000; ++i)
        values.push_back(mantissa(gen) * std::pow(10.0, decade(gen)));
    char out[16];
    for (const double v : values)
        for (const double x : {v, -v})
            for (const int width : {13, 14, 16}) {
                sq3::exponent_fields::put_e(x, width, out);
                ASSERT_EQ(std::string(out, static_cast<std::size_t>(width)),
                          sq3::fortran_format::format_e(x, width, 6, 3))
                    << x;
            }
}

TEST_F(SgStateOutputTest, EigenvalueListLayout) {
    const std::vector<double> values = {0.03084, -1.5, 1234.5};
    ro::writeeigenvaluestofile("ev.dat", 1, 3, values);
    EXPECT_EQ(lines("ev.dat"), cells({"num_ev   eigenvalue[eV]", "    1   30.840000000000E-03",
                                      "    2   -1.500000000000E+00", "    3    1.234500000000E+03"}));
    ro::writeeigenvaluestofile("none.dat", 3, 2, values);
    EXPECT_EQ(lines("none.dat"), cells({"num_ev   eigenvalue[eV]"}));
    // More numbers asked for than given: a message, no file.
    const auto r = run([&] { ro::writeeigenvaluestofile("short.dat", 2, 4, values); });
    EXPECT_EQ(r.message, "Error writeeigenvaluestofile: eigenvalues 2 to 4 asked for, 3 given.");
    EXPECT_FALSE(exists("short.dat"));
}

TEST_F(SgStateOutputTest, OneBandWritesEigenvaluesAndTables) {
    co::shiftwavefunctionbyeigenvalue_sgl = true;
    const auto r = run([] { ro::ev_and_ef_out_sg("el", 1, 1, 3, "out", 1.0); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(
        test_support::has_line(r.out, " Output of el eigenvalues and wavefunctions done: band = Gamma"))
        << r.out;

    const auto ev = lines(ev_file);
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0], "num_ev   eigenvalue[eV]");
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(ev[static_cast<std::size_t>(n)],
                  sq3::fortran_format::format_i(n, 5) + sq3::fortran_format::format_en(energy(n), 22, 12));

    // Eleven nodes, the interface node twice.
    const auto dens = lines(table_base + ".dat");
    ASSERT_EQ(dens.size(), 13u);
    EXPECT_EQ(words_of(dens[0]), cells({"position[nm]", "psi^2_(001)", "psi^2_(002)", "psi^2_(003)"}));
    EXPECT_EQ(dens[0], " position[nm]  psi^2_(001)   psi^2_(002)   psi^2_(003)  ");
    // Normalised states: every density integrates to 1 over the position in nm.
    for (std::size_t c = 1; c <= 3; ++c)
        EXPECT_NEAR(integral(dens, c), 1.0, 1e-3) << c;
    const auto at2nm = numbers_of(dens[3]);
    ASSERT_EQ(at2nm.size(), 4u);
    EXPECT_NEAR(at2nm[0], 2.0, 1e-9);
    EXPECT_NEAR(at2nm[2], 10 * psi(2, 3) * psi(2, 3), 1e-6);
    EXPECT_EQ(dens[3].substr(0, 18), "    0.200000E+001 ");

    const auto shifted = lines(table_base + "_shift.dat");
    ASSERT_EQ(shifted.size(), 13u);
    EXPECT_EQ(words_of(shifted[0]), cells({"position[nm]", "ev_(001)[eV]", "ev_(002)[eV]", "ev_(003)[eV]",
                                           "psi^2_(001)", "psi^2_(002)", "psi^2_(003)", "E_edge[eV]"}));
    const auto s = numbers_of(shifted[3]);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_NEAR(s[1], energy(1), 1e-7);
    EXPECT_NEAR(s[4], 10 * psi(1, 3) * psi(1, 3) + energy(1), 1e-6);
    EXPECT_NEAR(s[7], edge_ev, 1e-9);
    // Complex tables only with their switch.
    EXPECT_FALSE(exists(table_base + "_cmplx.dat"));

    // A step index goes after the band; a blank directory writes here.
    run([] { ro::ev_and_ef_out_sg("el", 1, 1, 3, "", 1.0, 7); });
    EXPECT_TRUE(exists("ev1D_cb001_ind007_qc001_sg001_deg001_dir.dat"));
    EXPECT_TRUE(exists("cb001_ind007_qc001_sg001_deg001_dir.dat"));
}

TEST_F(SgStateOutputTest, RangeIsLimitedToTheComputedStates) {
    states() = well_states(6);
    const auto r = run([] { ro::ev_and_ef_out_sg("el", 1, 3, 10, "out", 1.0); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out,
                         " More eigenvalues specified for output than actually computed in el band: Gamma\n"
                         " Taking number of computed eigenvalues for output:        6\n"))
        << r.out;
    const auto ev = lines(ev_file);
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[1].substr(0, 5), "    3");
    EXPECT_EQ(ev[4].substr(0, 5), "    6");
    EXPECT_EQ(words_of(lines(table_base + ".dat")[0]),
              cells({"position[nm]", "psi^2_(003)", "psi^2_(004)", "psi^2_(005)", "psi^2_(006)"}));

    const auto w = run([] { ro::ev_and_ef_out_sg("el", 1, 5, 2, "out", 1.0); });
    EXPECT_TRUE(contains(w.out, " Incorrect min_ev for: Gamma\n")) << w.out;
    const auto ev2 = lines(ev_file);
    ASSERT_EQ(ev2.size(), 3u);
    EXPECT_EQ(ev2[1].substr(0, 5), "    1");
    EXPECT_EQ(ev2[2].substr(0, 5), "    2");
}

TEST_F(SgStateOutputTest, InterfaceLinesSignsAndImaginaryParts) {
    co::sg_complex_wavefunctions_outl = true;
    const auto table = [](bool box) {
        sq3::control_numeric::boxintegrationl = box;
        ro::multi_sg_1b_1d("el", 1, 1, 1, 1, 2, 1, table_base, 2.0, false, true);
        return std::pair{lines(table_base + ".dat"), lines(table_base + "_cmplx.dat")};
    };
    const auto [dens, fd] = table(false);
    // The shift switch off: the density and the wave-function table only.
    EXPECT_FALSE(exists(table_base + "_shift.dat"));
    EXPECT_FALSE(exists(table_base + "_cmplx_shift.dat"));
    EXPECT_EQ(words_of(fd[0]),
              cells({"position[nm]", "psi_re(001)", "psi_im(001)", "psi_re(002)", "psi_im(002)"}));
    ASSERT_EQ(fd.size(), 13u);
    // Node 6 at 5 nm lies on the interface: lines 6 and 7 (after the header).
    for (const auto* t : {&dens, &fd}) {
        const auto left = numbers_of((*t)[6]), right = numbers_of((*t)[7]);
        EXPECT_NEAR(right[0] - left[0], 0.002, 1e-9);
        EXPECT_NEAR(left[0], 4.999, 1e-9);
        for (std::size_t c = 1; c < left.size(); ++c)
            EXPECT_EQ(left[c], right[c]) << c;
    }
    const auto [dens_box, box] = table(true);
    EXPECT_EQ(dens, dens_box); // the densities do not depend on the scheme
    for (int node = 1; node <= nodes; ++node) {
        const auto line = static_cast<std::size_t>(node <= 6 ? node : node + 1);
        const auto f = numbers_of(fd[line]), b = numbers_of(box[line]);
        for (int n = 1; n <= 2; ++n) {
            const auto re = static_cast<std::size_t>(2 * n - 1);
            EXPECT_NEAR(f[re], -2.0 * std::sqrt(10.0) * psi(n, node), 1e-6) << node;
            EXPECT_NEAR(b[re], 2.0 * std::sqrt(10.0) * psi(n, node), 1e-6) << node;
            EXPECT_EQ(f[re + 1], 0.0);
            EXPECT_EQ(b[re + 1], 0.0);
        }
        EXPECT_NEAR(numbers_of(dens[line])[1], 2.0 * 10 * psi(1, node) * psi(1, node), 1e-6);
    }
}

TEST_F(SgStateOutputTest, TablesWithoutWaveFunctions) {
    co::sg_complex_wavefunctions_outl = true;
    const auto check_eigenvalue_columns = [](const std::string& file) {
        const auto t = lines(file);
        ASSERT_EQ(t.size(), 13u) << file;
        // Every printed header cell names a column of the data lines.
        EXPECT_EQ(words_of(t[0]), cells({"position[nm]", "ev_(001)[eV]", "ev_(002)[eV]", "E_edge[eV]"}));
        const auto v = numbers_of(t[5]);
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[1], energy(1), 1e-7);
        EXPECT_NEAR(v[2], energy(2), 1e-7);
        EXPECT_NEAR(v[3], edge_ev, 1e-9);
    };
    // Eigenvalues only: the density table carries the eigenvalues and the
    // edge, the shifted tables their header alone.
    ro::multi_sg_1b_1d("el", 1, 1, 1, 1, 2, 1, table_base, 1.0, true, false);
    check_eigenvalue_columns(table_base + ".dat");
    EXPECT_EQ(lines(table_base + "_shift.dat"),
              cells({" position[nm]  ev_(001)[eV]  ev_(002)[eV]  E_edge[eV]   "}));
    EXPECT_EQ(lines(table_base + "_cmplx.dat"), cells({" position[nm] "}));
    EXPECT_EQ(lines(table_base + "_cmplx_shift.dat").size(), 1u);

    // Wave functions kept for the first K vector only: the second writes its
    // eigenvalue columns alone, the first its states.
    states() = well_states(2, 2, true, 1);
    ro::multi_sg_1b_1d("el", 1, 1, 1, 1, 2, 2, table_base, 1.0, false, true);
    check_eigenvalue_columns(table_base + ".dat");
    ro::multi_sg_1b_1d("el", 1, 1, 1, 1, 2, 1, table_base, 1.0, false, true);
    EXPECT_EQ(words_of(lines(table_base + ".dat")[0]), cells({"position[nm]", "psi^2_(001)", "psi^2_(002)"}));

    // Outside the stored data: nothing at all.
    std::filesystem::remove_all("out");
    std::filesystem::create_directories("out");
    for (const auto& [qc, sg, deg, max_ev, k] : {std::tuple{2, 1, 1, 2, 1},
                                                 {1, 2, 1, 2, 1},
                                                 {1, 1, 2, 2, 1},
                                                 {1, 1, 1, 3, 1},
                                                 {1, 1, 1, 0, 1},
                                                 {1, 1, 1, 2, 3}})
        ro::multi_sg_1b_1d("el", qc, sg, deg, 1, max_ev, k, table_base, 1.0, true, true);
    EXPECT_TRUE(std::filesystem::is_empty("out"));
    const auto r = run([] { ro::multi_sg_1b_1d("xx", 1, 1, 1, 1, 2, 1, table_base, 1.0, true, true); });
    EXPECT_TRUE(contains(r.message, "Error multi_sg_1b_1D: chargeC ill-defined."));
}

TEST_F(SgStateOutputTest, EquationsOfABand) {
    // Conduction band 1 is made of strain-split bands 1 and 2, band 2 of 3.
    nbs::old_mat_band_struc->material = {bands_of({{1, 2}, {3}}), bands_of({{1, 2}, {3}})};
    model().treat_elc.allocate({2, 3}, "sg_1b");
    model().sg_chargeV[0].num_sg = 4;
    model().sg_chargeV[0].sg = {equation({2, 2}), equation({3, 3}), equation({1, 1}), equation({3, 1})};
    const auto ask = [](int b, const char* carrier) {
        int count = -1;
        std::optional<std::vector<int>> sgv;
        bool okl = false;
        const auto r =
            test_support::run_captured([&] { ro::get_sg_for_band(b, carrier, 1, count, sgv, okl); });
        return std::tuple{okl, count, sgv, r.out};
    };
    using list = std::optional<std::vector<int>>;
    EXPECT_EQ(ask(1, "el"), std::tuple(true, 3, list{{1, 3, 4}}, std::string()));
    EXPECT_EQ(ask(2, "el"), std::tuple(true, 2, list{{2, 4}}, std::string()));
    EXPECT_EQ(ask(3, "el"), std::tuple(true, 0, list{std::vector<int>{}}, std::string()));
    EXPECT_EQ(ask(1, "xx"), std::tuple(true, 0, list{}, std::string()));

    // Holes: the highest equation that solves the band, or the entry 0.
    model().sg_chargeV[1].num_sg = 3;
    model().sg_chargeV[1].sg = {equation({1, 1}), equation({2, 2}), equation({3, 1})};
    EXPECT_EQ(ask(1, "hl"), std::tuple(true, 1, list{{3}}, std::string()));
    EXPECT_EQ(ask(2, "hl"), std::tuple(true, 1, list{{2}}, std::string()));
    model().sg_chargeV[1].sg = {equation({1, 1})};
    model().sg_chargeV[1].num_sg = 1;
    EXPECT_EQ(ask(3, "hl"), std::tuple(true, 1, list{{0}}, std::string()));

    // The second material treats the band by k.p: a warning from debug level 1 on.
    model().treat_hlc(2, 1) = "kp_6b";
    model().treat_elc(2, 2) = "kp_8b";
    EXPECT_EQ(ask(1, "hl"), std::tuple(false, 0, list{}, std::string()));
    sq3::system_specific_module::debuglevel = 1;
    EXPECT_EQ(ask(1, "hl"),
              std::tuple(
                  false, 0, list{},
                  std::string(" Warning get_sg_for_band: Valence band   1 not treated as 1-band Schroedinger "
                              "in quantum cluster   1.\n")));
    EXPECT_EQ(ask(1, "el"),
              std::tuple(false, 0, list{},
                         std::string(" Warning get_sg_for_band: Conduction band   1 not treated as 1-band "
                                     "Schroedinger in quantum cluster   1.\n")));
    EXPECT_EQ(std::get<0>(ask(2, "el")), true);

    sq3::quantum_models::def_quantum_modelsm.clear();
    EXPECT_EQ(ask(1, "el"), std::tuple(false, 0, list{}, std::string()));
}

TEST_F(SgStateOutputTest, BandsWithoutStatesWriteNothing) {
    // A band outside 1 .. 3 stops with its number; so does a bad carrier.
    auto r = run([] { ro::ev_and_ef_out_sg("el", 4, 1, 3, "out", 1.0); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.out, "band out of range (1 <= band <= 3). band =            4")) << r.out;
    r = run([] { ro::ev_and_ef_out_sg("xx", 1, 1, 3, "out", 1.0); });
    EXPECT_TRUE(contains(r.out, "chargeC ill-defined. chargeC = xx")) << r.out;

    // One hole equation for the heavy holes; the light holes have none: a
    // note, no file, no equation 0 read.
    model().sg_chargeV[1].num_sg = 1;
    model().sg_chargeV[1].sg = {equation({1, 1})};
    qs::sgchargev[1].qcv = {qs::sg_diff_energy{{well_states(2)}}};
    r = run([] { ro::ev_and_ef_out_sg("hl", 2, 1, 3, "out", 1.0); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out,
                         " Note ev_and_ef_out_sg: no 1-band Schroedinger equation solves the light hole "
                         "band in quantum cluster   1; nothing is written for it.\n"))
        << r.out;
    EXPECT_TRUE(std::filesystem::is_empty("out"));

    // A band treated by k.p: the output of the band ends without a closing line.
    model().treat_hlc(2, 1) = "kp_6b";
    r = run([] { ro::ev_and_ef_out_sg("hl", 1, 1, 3, "out", 1.0); });
    EXPECT_FALSE(contains(r.out, "Output of hl eigenvalues")) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty("out"));

    // No quantum-model store: nothing at all.
    sq3::quantum_models::def_quantum_modelsm.clear();
    r = run([] { ro::ev_and_ef_out_sg("el", 1, 1, 3, "out", 1.0); });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::filesystem::is_empty("out"));
}

TEST_F(SgStateOutputTest, MassTensorOfTheClusterPoints) {
    // Element (r, c) at cluster point i: i + r / 10 + c / 100.
    auto& t = model().sg_chargeV[0].sg[0].imass_tensorm;
    t.allocate({1, 10, 3, 3}, 0.0);
    for (int i = 1; i <= 10; ++i)
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                t(1, i, r, c) = i + r / 10.0 + c / 100.0;
    co::effective_mass_tensor_outl = true;
    const auto r = run([] { ro::ev_and_ef_out_sg("el", 1, 1, 2, "out", 1.0); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    const auto m = lines("out/mass_tensor1D_cb001_qc001_sg001_deg001.dat");
    ASSERT_EQ(m.size(), 11u);
    EXPECT_EQ(m[0],
              "  position           (1/m)_xx         (1/m)_yy         (1/m)_zz         (1/m)_xy         "
              "(1/m)_xz         (1/m)_yz");
    for (int i = 1; i <= 10; ++i) {
        const auto v = numbers_of(m[static_cast<std::size_t>(i)]);
        ASSERT_EQ(v.size(), 7u);
        EXPECT_NEAR(v[0], i - 0.5, 1e-9); // the cell centre
        const double expected[] = {i + 0.11, i + 0.22, i + 0.33, i + 0.12, i + 0.13, i + 0.23};
        for (std::size_t c = 0; c < 6; ++c)
            EXPECT_NEAR(v[c + 1], expected[c], 1e-5) << i << " " << c;
    }
    EXPECT_EQ(m[1].size(), 7u * 17);
    const auto w = run([] { ro::mass_tensor_out("xx", 1, 1, 1, 1, "out"); });
    EXPECT_TRUE(contains(w.message, "Error mass_tensor_out: chargeC ill-defined."));
}

TEST_F(SgStateOutputTest, SweepEigenvalueFileCollectsTheSteps) {
    namespace gp = sq3::mod_global_parameters;
    gp::temperaturesweepl = true;
    const std::string sweep = "out/temperature_ev1D_cb001_qc001_sg001_deg001_dir.dat";
    for (int step = 0; step <= 2; ++step) {
        gp::lattice_temp = 300.0 + 10 * step;
        const auto r = run([=] { ro::ev_and_ef_out_sg("el", 1, 2, 3, "out", 1.0, step); });
        ASSERT_FALSE(r.stopped()) << r.message << r.out;
    }
    const auto l = lines(sweep);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "  0.300000E+003  0.150000E+000  0.337500E+000");
    EXPECT_EQ(numbers_of(l[2])[0], 320.0);
    // A later run starting again at step 0 replaces it.
    run([] { ro::ev_and_ef_out_sg("el", 1, 2, 3, "out", 1.0, 0); });
    EXPECT_EQ(lines(sweep).size(), 1u);
    // Without a step index there is no sweep line.
    std::filesystem::remove(sweep);
    run([] { ro::ev_and_ef_out_sg("el", 1, 2, 3, "out", 1.0); });
    EXPECT_FALSE(exists(sweep));
}

TEST_F(FieldFilesTest, SgStatesOfATwoDimensionalCluster) {
    // Four 1 nm cells in a square, all in quantum cluster 1, one material.
    grid_test::mesh({{grid_test::even_planes(2), grid_test::even_planes(2)}, {}, {1, 1, 1, 1}});
    ASSERT_FALSE(
        grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
    nbs::old_mat_band_struc = std::make_unique<nbs::old_material_band_struc>();
    nbs::old_mat_band_struc->material = {bands_of({{1}})};
    auto& rec = qm::def_quantum_modelsm.emplace_back();
    rec.num_mat_qc = 1;
    rec.treat_elc.allocate({1, 1}, "sg_1b");
    rec.treat_hlc.allocate({1, 3}, "sg_1b");
    rec.sg_chargeV[0].num_sg = 1;
    auto eq = equation({1});
    eq.boundary_codes = {{"dir"}, {"neu"}};
    // Element (r, c) at cluster point i: i + r / 10 + c / 100.
    eq.imass_tensorm.allocate({1, 4, 3, 3}, 0.0);
    for (int i = 1; i <= 4; ++i)
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                eq.imass_tensorm(1, i, r, c) = i + r / 10.0 + c / 100.0;
    rec.sg_chargeV[0].sg = {eq};
    qs::sg_solution st;
    st.num_ev = 2;
    st.num_deg = 1;
    st.eigenvaluesv.allocate({2, 1, 1}, 0.0);
    st.eigenvaluesv(1, 1, 1) = 0.1;
    st.eigenvaluesv(2, 1, 1) = 0.2;
    st.psi_realm.allocate({sq3::gitter::dim_qrv(1), 2, 1, 1}, 0.5);
    qs::sgchargev[0].qcv = {qs::sg_diff_energy{{st}}};
    std::filesystem::create_directories("out");

    // Eigenvalues only: the list and no wave-function field; the mass tensor
    // as six fields on the material grid.
    co::sg_ev_onlyl = true;
    co::effective_mass_tensor_outl = true;
    auto r = run([] { ro::ev_and_ef_out_sg("el", 1, 1, 2, "out", 1.0); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_EQ(lines("out/ev2D_cb001_qc001_sg001_deg001_dirneu.dat").size(), 3u);
    for (const char* c : {"xx", "yy", "zz", "xy", "xz", "yz"})
        EXPECT_TRUE(exists(std::string("out/mass_tensor2D_cb001_qc001_sg001_deg001_im_") + c + ".fld")) << c;
    const auto xy = lines("out/mass_tensor2D_cb001_qc001_sg001_deg001_im_xy.dat");
    ASSERT_FALSE(xy.empty());
    EXPECT_TRUE(contains(bytes("out/mass_tensor2D_cb001_qc001_sg001_deg001_im_xy.dat"), "0.412000E+001"))
        << xy[0];
    // With wave functions each state gets its density field, labelled by
    // the codes of both axes; the wave functions only when asked for.
    co::sg_ev_onlyl = false;
    co::sg_complex_wavefunctions_outl = false;
    r = run([] { ro::ev_and_ef_out_sg("el", 1, 1, 2, "out", 1.0, 3); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    for (const char* n : {"1", "2"}) {
        EXPECT_TRUE(exists(std::string("out/2Dcb001_ind003_qc001_sg001_deg001_dirneu_ev00") + n + ".fld"))
            << n;
        EXPECT_FALSE(
            exists(std::string("out/2Dcb001_ind003_qc001_sg001_deg001_dirneu_cmplx_ev00") + n + ".fld"));
    }
    // A "mix" code writes every file twice, with "dir" and with "neu" in
    // its place; equal codes give the one code; the real wave function and
    // the shifted copies when asked for.
    auto& codes = qm::def_quantum_modelsm[0].sg_chargeV[0].sg[0].boundary_codes;
    const std::vector<std::pair<std::vector<std::vector<std::string>>, std::vector<std::string>>> cases = {
        {{{"mix"}, {"neu"}}, {"dirneu", "neuneu"}}, {{{"neu"}, {"neu"}}, {"neu"}}};
    co::sg_complex_wavefunctions_outl = true;
    co::shiftwavefunctionbyeigenvalue_sgl = true;
    for (const auto& [given, labels] : cases) {
        codes = given;
        std::filesystem::remove_all("out");
        std::filesystem::create_directories("out");
        r = run([] { ro::ev_and_ef_out_sg("el", 1, 2, 2, "out", 1.0); });
        ASSERT_FALSE(r.stopped()) << r.message << r.out;
        for (const auto& l : labels)
            for (const char* tail : {"_ev002", "_ev002_shift", "_cmplx_ev002", "_cmplx_ev002_shift"})
                EXPECT_TRUE(exists("out/2Dcb001_qc001_sg001_deg001_" + l + tail + ".fld")) << l << tail;
        EXPECT_FALSE(exists("out/2Dcb001_qc001_sg001_deg001_" + labels[0] + "_ev001.fld"));
    }
    co::shiftwavefunctionbyeigenvalue_sgl = false;
}

TEST_F(SgStateOutputTest, LongRecordsContinueAfterAThousandFields) {
    // 500 states: the shifted density table has 1002 fields per point.
    states() = well_states(500);
    ro::multi_sg_1b_1d("el", 1, 1, 1, 1, 500, 1, table_base, 1.0, true, true);
    const auto t = lines(table_base + "_shift.dat");
    // Header and each of the twelve point records on two lines.
    ASSERT_EQ(t.size(), 26u);
    EXPECT_EQ(words_of(t[0]).size(), 1000u);
    EXPECT_EQ(words_of(t[1]), cells({"psi^2_(500)", "E_edge[eV]"}));
    EXPECT_EQ(t[0].size(), 1000u * 14);
    EXPECT_EQ(numbers_of(t[2]).size(), 1000u);
    const auto rest = numbers_of(t[3]);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_NEAR(rest[1], edge_ev, 1e-9);
    EXPECT_EQ(lines(table_base + ".dat").size(), 13u); // 501 fields fit on one line
}

TEST_F(SgStateOutputTest, DensityOfStatesServicesAreCalledOnlyWhenAsked) {
    namespace gp = sq3::mod_global_parameters;
    gp::temperaturesweepl = true;
    // Switched off: the post-processing twin writes and calls nothing.
    auto r = run([] { ro::ev_and_ef_out_pp("el", 1, 1, 3, "out", 1.0, 1); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::filesystem::is_empty("out"));
    // Asked for: the twin reads the sweep eigenvalue file back, which no step
    // has written here.
    co::kp_dos_outl = true;
    r = run([] { ro::ev_and_ef_out_pp("el", 1, 1, 3, "out", 1.0, 1); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.out, "Error OutputDOS_Sweep: cannot open the sweep file "
                                "'out/temperature_ev1D_cb001_qc001_sg001_deg001_dir.dat'."))
        << r.out;
}

TEST_F(SgStateOutputTest, SuperlatticeKVectorsWithoutStatesWriteNothing) {
    // Three K vectors along x; with "100-only" the one at negative kx is not
    // computed and gets no file.
    sq3::superlattice::superlattice1dl = true;
    sq3::control_numeric::superlatticeoptionc = "100-only";
    states() = well_states(2, 3);
    states().k_sl_xV = sq3::array1<double>({3}, 0.0);
    states().k_sl_xV(2) = -0.05;
    states().k_sl_xV(3) = 0.05;
    states().k_sl_yV = sq3::array1<double>({3}, 0.0);
    states().k_sl_zV = sq3::array1<double>({3}, 0.0);
    states().num_K_x = 3;
    states().num_k_sl = 3;
    states().k_sl_iM = sq3::array3<int>({3, 1, 1}, 0);
    for (int k = 1; k <= 3; ++k)
        states().k_sl_iM(k, 1, 1) = k;
    const auto r = run([] { ro::ev_and_ef_out_sg("el", 1, 1, 2, "out", 1.0); });
    for (const char* k : {"0001", "0003"}) {
        EXPECT_TRUE(exists(std::string("out/ev1D_cb001_qc001_sg001_deg001_dir_kSL") + k + ".dat")) << k;
        EXPECT_TRUE(exists(std::string("out/cb001_qc001_sg001_deg001_dir_kSL") + k + ".dat")) << k;
    }
    EXPECT_FALSE(exists("out/ev1D_cb001_qc001_sg001_deg001_dir_kSL0002.dat"));
    ASSERT_FALSE(r.stopped()) << r.out;
    // The dispersion of the degeneracy index: grid points 3, 1, 3 of the zone
    // (-3 mirrors 3), the rejected vector 2 in neither file.
    std::ifstream disp("out/sg_dispSL1D_el_qc001_sg001_deg001_evmin001_evmax002.dat");
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(disp, line))
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 4u) << r.out;
    EXPECT_EQ(rows[0], " k_z[pi/L]         k_z[1/AA]                    1                2");
    EXPECT_EQ(rows[1].substr(17, 17), "   -0.500000E-001");
    EXPECT_EQ(rows[3].substr(17, 17), "    0.500000E-001");
    EXPECT_EQ(rows[1].substr(34), rows[3].substr(34));
    std::ifstream info("out/sg_dispSL1D_el_qc001_info.dat");
    rows.clear();
    while (std::getline(info, line))
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].substr(0, 10), "         1");
    EXPECT_EQ(rows[2].substr(0, 10), "         3");
    // A range with its highest below its lowest is reported and writes nothing.
    std::filesystem::remove_all("out");
    std::filesystem::create_directory("out");
    const auto bad = run([] { sq3::out_routines::write_dispersion_sl(1, "el", "sg", 2, 1, 1, 1, 1, "out"); });
    ASSERT_FALSE(bad.stopped());
    EXPECT_TRUE(contains(bad.out,
                         " Error write_dispersion_SL: Internal inconsistency. (num_ev_min > num_ev_max)\n"
                         " num_ev_min =            2\n num_ev_max =            1\n"))
        << bad.out;
    EXPECT_TRUE(std::filesystem::is_empty("out"));
}

TEST_F(SgStateOutputTest, OutputStepWritesTheListedBands) {
    sq3::poisson_control::classl = false;
    co::sg_directory_out = "out/";
    co::sg_cb_numbers_out = std::vector<int>{1};
    co::sg_cb_min_ev_out = 1;
    co::sg_cb_max_ev_out = 2;
    co::sg_vb_numbers_out = std::vector<int>{1}; // no hole equation: nothing
    const auto r = run([] { sq3::mod_output::output(4); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out, " Writing out quantum mechanics... (single-band)\n"
                                " Output of el eigenvalues and wavefunctions done: band = Gamma\n"
                                " Output of hl eigenvalues and wavefunctions done: band = heavy hole\n"))
        << r.out;
    EXPECT_EQ(lines("out/ev1D_cb001_ind004_qc001_sg001_deg001_dir.dat").size(), 3u);
    EXPECT_EQ(lines("out/cb001_ind004_qc001_sg001_deg001_dir.dat").size(), 13u);
}

TEST_F(SgStateOutputTest, OutputStepStopsAtEachRequestItCannotServe) {
    // Each row asks the step for one more result; what the run has nothing
    // for is skipped by the same test its writer makes, anything else stops
    // under the writer's name after what comes before it was written.
    struct row {
        const char* what;
        std::function<void()> ask;
        std::optional<int> index;
        std::string stop; // the writer that stops; empty: the step ends normally
    };
    const auto kp_holes = [] { model().treat_hlc(1, 1) = "kp_6b"; };
    const row rows[] = {
        {"k.p states without k.p cluster", [] {}, 4, ""},
        {"k.p states, none stored", kp_holes, 4, ""},
        {"k.p dispersion without k.p cluster", [] { co::kp_par_dispersion_outl = true; }, 4, ""},
        {"k.p dispersion, none stored",
         [&] {
             kp_holes();
             co::kp_par_dispersion_outl = true;
         },
         4, ""},
        {"k.p densities of states, none stored",
         [&] {
             kp_holes();
             co::kp_dos_outl = true;
             co::sg_cb_numbers_out.reset();
             sq3::type_material_info zincblende;
             zincblende.material_model_number = 1;
             sq3::module_type_material_info::material_info = {zincblende, zincblende};
             sq3::module_cluster_to_material::cluster_to_material = {1, 2};
             sq3::mod_belongs_to_cluster::belongs_to_cluster = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
         },
         4, ""},
        {"k.p interband matrix elements of 6-band holes, none stored",
         [] {
             model().treat_hlc.allocate({2, 3}, "kp_6b");
             co::kp_inter_matrix_outl = true;
         },
         4, ""},
        {"optical matrix elements in a sweep", [] { co::opticalmatrixelementoutputc = "yes"; }, 4, ""},
        {"optical matrix elements without k.p cluster", [] { co::opticalmatrixelementoutputc = "complex"; },
         std::nullopt, ""},
        {"optical matrix elements, none stored",
         [&] {
             kp_holes();
             co::opticalmatrixelementoutputc = "complex";
             co::dipoletransitiontypec = "hl-hl";
         },
         std::nullopt, ""},
        // No CBR step ran, so there is no energy grid and no transmission to write.
        {"transport states without a CBR step", [] { sq3::control_cbr::calculatecbr_l = true; }, 4, ""},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        model().treat_hlc.allocate({2, 3}, "sg_1b");
        co::kp_par_dispersion_outl = co::kp_dos_outl = co::kp_inter_matrix_outl = false;
        co::opticalmatrixelementoutputc = "no";
        co::dipoletransitiontypec = "-----";
        sq3::control_cbr::calculatecbr_l = false;
        sq3::poisson_control::classl = false;
        co::sg_directory_out = "out/";
        co::sg_cb_numbers_out = std::vector<int>{1};
        co::sg_cb_min_ev_out = 1;
        co::sg_cb_max_ev_out = 2;
        c.ask();
        const auto r = run([&] { sq3::mod_output::output(c.index); });
        EXPECT_TRUE(contains(r.out, " Writing out quantum mechanics... (k.p)\n")) << r.out;
        if (c.stop.empty()) {
            EXPECT_FALSE(r.stopped()) << r.out;
            EXPECT_TRUE(contains(r.out, "    (==> This is the CPU    time for the whole quantum output.)\n"));
        } else {
            EXPECT_TRUE(r.stopped());
            sq3::mod_prepare_for_output::restore_potentials(); // the run would end here
            EXPECT_EQ(tail(r.out, 1),
                      std::vector<std::string>{" Error " + c.stop + ": not available in this build."});
        }
    }
}

TEST_F(SgStateOutputTest, ExcitonStatesTakeTheStepPlusHundred) {
    sq3::poisson_control::classl = false;
    sq3::control_numeric::coulombmatrixelementl = sq3::control_numeric::calculateexcitonl = true;
    co::sg_directory_out = "out/";
    co::sg_vb_numbers_out = std::vector<int>{1};
    for (const auto& [index, name] :
         {std::pair<std::optional<int>, const char*>{12, "ind112"}, {std::nullopt, "ind001"}}) {
        const auto r = run([&] { sq3::mod_output::output(index); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(lines("out/ev1D_cb001_" + std::string(name) + "_qc001_sg001_deg001_dir.dat").size(), 2u)
            << name;
    }
}
