// The named dense and banded drivers on shipped examples against the
// whole-problem solves that the drivers made before their states came from
// the band or a window: the levels and what the runs write per level (the
// band shares and the densities summed over each level's copies) as golden
// copies of those solves' files, which the tests rebuild from the runs'
// files. A state inside a degenerate level is any vector of that level's
// space, whichever basis the solve (or the driver under another BLAS
// kernel) takes, so no copy's own file is compared. The processor time of
// each run is bounded at ten times what it takes here (in the sanitized
// build ten times that): the whole-problem solves took 5 to 27 times the
// time of the band and window solves.
//  - qw_gaas_algaas_kp_1d.in, "LAPACK-ZHEEVX" (8-band electrons and holes,
//    25 k points each): the levels of the eigenvalue tables within 1.5e-9 eV
//    (printed to 1e-9), those of the dispersion files within their printed
//    digits, the summed densities of each level at the first k point
//    within 1e-6 (per nm; printed to 6 digits).
//  - wire_gaas_algaas_kp6_2d.in, "lapack" for the 6-band holes and "laband"
//    for the single-band electrons: the same, the electrons' second level,
//    whose two copies the count of two states cuts, without its density
//    (the run says so).
//  - cbr_channel_2d.in with "laband" (200 of the 1640 states of the closed
//    device): the transmission at its 251 energies within 1e-8.
// The golden copies come from the runs of the tree before the band and
// window solves came back (SEMQUILL_UPDATE_GOLDEN=1 with that build's
// program).
#include "sanitizer.hpp"
#include "sq3_golden.hpp"
#include "sq3_level_files.hpp"
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace test_support::level_files;

// The files of the states of each level (file(s) names state s) summed row
// by row and column by column; the first `keep` columns of a row (the
// position) are kept, not summed. The levels of `skip` energies are left
// out.
std::string summed_densities(const carrier_levels& c, const std::string& name,
                             const std::function<fs::path(int)>& file, std::size_t keep,
                             const std::vector<double>& skip = {}) {
    std::string text;
    for (std::size_t l = 0; l < c.levels.size(); ++l) {
        const double e = c.energies[static_cast<std::size_t>(c.levels[l].front() - 1)];
        if (std::any_of(skip.begin(), skip.end(), [&](double x) { return std::abs(x - e) < 1e-6; })) continue;
        std::vector<std::vector<double>> sum;
        for (const int s : c.levels[l]) {
            const auto rows = rows_of(file(s));
            EXPECT_FALSE(rows.empty()) << file(s);
            if (sum.empty()) {
                sum = rows;
                continue;
            }
            for (std::size_t i = 0; i < std::min(sum.size(), rows.size()); ++i)
                for (std::size_t k = keep; k < std::min(sum[i].size(), rows[i].size()); ++k)
                    sum[i][k] += rows[i][k];
        }
        text += name + " level " + std::to_string(l + 1) + "\n";
        for (const auto& r : sum) {
            for (std::size_t k = 0; k < r.size(); ++k)
                text += (k ? " " : "") + number(r[k]);
            text += "\n";
        }
    }
    return text;
}

// The energies of the levels that a run says its count of states cuts.
std::vector<double> cut_levels(const std::string& out) {
    std::vector<double> cut;
    const std::string said = "cut the degenerate level at";
    for (auto at = out.find(said); at != std::string::npos; at = out.find(said, at + 1))
        cut.push_back(std::stod(out.substr(at + said.size())));
    return cut;
}

class DenseDriverLevels : public sq3_run_fixture {
  protected:
    DenseDriverLevels() : sq3_run_fixture("e2e_dense_levels_") {}

    static fs::path golden(const std::string& name) {
        return fs::path(SEMQUILL_TEST_DATA_DIR) / "semquill3" / "e2e_quantum" / name;
    }
    // The run of `input` killed past `cpu_seconds` of processor time (ten
    // times that in the sanitized build, which runs ten times slower).
    test_support::run_result run_limited(const std::string& input, double cpu_seconds) {
        test_support::write_file(dir / "run.in", input);
        test_support::run_options opt;
        opt.cwd = dir;
        opt.env["OPENBLAS_NUM_THREADS"] = "1";
        opt.timeout_seconds = test_support::sanitized_build ? 10 * cpu_seconds : cpu_seconds;
        ran_in = dir;
        return test_support::run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
    }
    static std::string example(const std::string& name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }
};

} // namespace

TEST_F(DenseDriverLevels, EightBandWellHasTheLevelsAndSummedDensitiesOfTheWholeSolve) {
    const auto r = run_limited(example("qw_gaas_algaas_kp_1d.in"), 12);
    ASSERT_FALSE(r.stopped) << "past its limit of processor time";
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    const fs::path kp = dir / "output" / "kp";
    std::string levels, densities;
    for (const std::string carrier : {"el", "hl"}) {
        const carrier_levels c =
            table_levels(kp / ("kp_8x8eigenvalues_qc001_" + carrier + "_1D_dir.dat"), carrier);
        levels += c.text;
        densities += summed_densities(
            c, carrier,
            [&](int s) {
                char name[80];
                std::snprintf(name, sizeof name, "kp_8x8_%s1D_qc001_psi_squared%03d_kpar0001_dir.dat",
                              carrier.c_str(), s);
                return kp / name;
            },
            1);
    }
    EXPECT_TRUE(test_support::matches_golden(levels, golden("dense_levels_kp8_well_levels.golden"),
                                             {.relative = 0, .absolute = 1.5e-9}));
    EXPECT_TRUE(test_support::matches_golden(densities, golden("dense_levels_kp8_well_densities.golden"),
                                             {.relative = 0, .absolute = 1e-6}));
    std::vector<std::string> dispersion;
    for (const auto& f : fs::directory_iterator(kp))
        if (f.path().filename().string().rfind("kpar1D_disp_", 0) == 0)
            dispersion.push_back(f.path().filename());
    std::sort(dispersion.begin(), dispersion.end());
    ASSERT_EQ(dispersion.size(), 6u);
    EXPECT_TRUE(test_support::matches_golden(files_text(kp, dispersion),
                                             golden("dense_levels_kp8_well_dispersion.golden"),
                                             {.relative = 1.5e-6, .absolute = 1e-12}));
}

TEST_F(DenseDriverLevels, SixBandWireHasTheLevelsAndSummedDensitiesOfTheWholeSolve) {
    const auto r = run_limited(example("wire_gaas_algaas_kp6_2d.in"), 2);
    ASSERT_FALSE(r.stopped) << "past its limit of processor time";
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    // The count of two single-band states cuts the twofold second level.
    const std::vector<double> cut = cut_levels(r.out);
    ASSERT_EQ(cut.size(), 1u) << r.out;
    EXPECT_NEAR(cut.front(), 0.8454155833, 1e-9);
    const fs::path out = dir / "output";
    const carrier_levels el =
        table_levels(out / "Schroedinger_1band" / "ev2D_cb001_qc001_sg001_deg001_dir.dat", "el");
    const carrier_levels hl = table_levels(out / "kp" / "kp_6x6eigenvalues_qc001_hl_2D_dir.dat", "hl");
    const std::string densities =
        summed_densities(
            el, "el",
            [&](int s) {
                return out / "Schroedinger_1band" /
                       ("2Dcb001_qc001_sg001_deg001_dir_ev00" + std::to_string(s) + ".dat");
            },
            0, cut) +
        summed_densities(
            hl, "hl",
            [&](int s) { return out / "kp" / ("2Dkp6x6_wave_hl_qc001_ev00" + std::to_string(s) + ".dat"); },
            0);
    EXPECT_TRUE(test_support::matches_golden(el.text + hl.text, golden("dense_levels_kp6_wire_levels.golden"),
                                             {.relative = 0, .absolute = 1.5e-9}));
    EXPECT_TRUE(test_support::matches_golden(densities, golden("dense_levels_kp6_wire_densities.golden"),
                                             {.relative = 0, .absolute = 1e-6}));
}

TEST_F(DenseDriverLevels, BandedChannelHasTheTransmissionOfTheWholeSolve) {
    const std::string input = test_support::replaced(
        example("cbr_channel_2d.in"), " schroedinger-1band-ev-solv      = arpack",
        " schroedinger-1band-ev-solv      = laband\n schroedinger-masses-anisotropic = box");
    const auto r = run_limited(input, 7);
    ASSERT_FALSE(r.stopped) << "past its limit of processor time";
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    EXPECT_TRUE(test_support::matches_golden(
        files_text(dir / "output" / "CBR", {"transmission2D_cb_sg001_CBR.dat"}),
        golden("dense_levels_cbr_channel_transmission.golden"), {.relative = 0, .absolute = 1e-8}));
}
