// The optics text files: their names, the histogram and table formats, and the files that cannot be opened
// or written (reported, skipped, nothing half-written left behind).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "numerics/units.hpp"
#include "physics/optics/optics_output.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using test_support::printed;

TEST(OpticsOutput, FileNames) {
    const struct {
        const char* name;
        const char* part;
        const char* file;
    } cases[] = {
        {"well", "", "out/evs_well.dat"},
        {"well", "TE", "out/evs_well_TE.dat"},
        {"well", "a/b", "out/evs_well_a_b.dat"}, // a label stays in its folder
    };
    // An empty part drops its underscore as well, so "well" alone gives evs_well.dat. The slash in
    // "a/b" becomes an underscore, while the one in the folder "out/" is kept.
    for (const auto& c : cases)
        EXPECT_EQ(OpticsOutput::fileName("out/", "evs", c.name, c.part, "dat"), c.file);
}

TEST(OpticsOutput, HistogramAndTable) {
    const auto dir = test_support::fresh_dir("optics_output");
    // The index starts at -1 because the first column is index times step: -1 * 0.25 eV gives
    // -0.25.
    Array<double> h(-1, 2);
    for (int i = -1; i <= 2; ++i)
        h(i) = 0.5 * i;
    const std::string histogram = (dir / "h.dat").string();
    // The last argument scales the values: h(-1) = -0.5 times 4 is written as -2.
    OpticsOutput::outputHistogram(histogram, 0.25 * Units::eV, h, 4.0);
    EXPECT_EQ(test_support::read_file(histogram), "-0.25\t-2\n0\t0\n0.25\t2\n0.5\t4\n");
    h.undefine();

    Array<double> A(1, 3, 0, 1);
    const double values[6] = {1.5, 1e-11, -1e-10, 2, 1234567, 0.000123456789};
    // Flat access runs through the first index fastest, so values[0..2] become the first row and
    // values[3..5] the second. 1e-11 is written as 0, while -1e-10 is still printed.
    for (int p = 0; p < 6; ++p)
        A[p] = values[p];
    const std::string table = (dir / "t.dat").string();
    OpticsOutput::outputSpectrum(table, A, "index\ts\thh");
    EXPECT_EQ(test_support::read_file(table), "index\ts\thh\n1.5\t0\t-1e-10\n2\t1.23457e+06\t0.000123457\n");
    // Without a header the table starts at its first row, and the earlier contents of the file are
    // replaced.
    OpticsOutput::outputSpectrum(table, A, "");
    EXPECT_EQ(test_support::read_file(table), "1.5\t0\t-1e-10\n2\t1.23457e+06\t0.000123457\n");
    A.undefine();
    // An array without data still replaces the old histogram, leaving an empty file.
    Array<double> empty;
    OpticsOutput::outputHistogram(histogram, 1.0, empty, 1.0);
    EXPECT_EQ(test_support::read_file(histogram), "");
}

TEST(OpticsOutput, UnwritableFilesAreReportedAndSkipped) {
    Array<double> h(0, 1);
    h(0) = h(1) = 1;
    const std::string missing = "/nonexistent-folder/h.dat";
    EXPECT_EQ(printed([&] { OpticsOutput::outputHistogram(missing, 1.0, h, 1.0); }),
              "\nOpticsOutput::outputHistogram(): Could not open file '" + missing + "'");
    EXPECT_EQ(printed([&] { OpticsOutput::outputSpectrum(missing, h, "x"); }),
              "\nOpticsOutput::outputSpectrum(): Could not open file '" + missing + "'");
    // A device that accepts the open but fails the writes: the failure is reported and nothing is left.
    if (std::filesystem::exists("/dev/full")) {
        // Opening /dev/full succeeds and writing to it fails, which reaches the second message.
        EXPECT_EQ(printed([&] { OpticsOutput::outputHistogram("/dev/full", 1.0, h, 1.0); }),
                  "\nOpticsOutput::outputHistogram(): Could not write file '/dev/full'");
        // The clean-up after a failed write must not remove a device.
        EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    }
    h.undefine();
}
