// Field files: coordinates of per-cell fields, the AVS header and its component offsets, the fallback of
// 1D plots to column files, sections named after the input, the output folders, and the reader that takes
// back what the writer wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/file_names.hpp"
#include "output/field_output.hpp"
#include "output/import_avs.hpp"
#include "output/output.hpp"
#include "output/output_settings.hpp"
#include "physics/grid_direction.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using test_support::run_stopping;

namespace {

// Each test writes into its own folder and judges the result from the files: as raw text, as
// columns of numbers, or by loading them again with ImportAvs. Folder names are passed with a
// trailing slash, as the file names in the expected messages follow them directly. Calls that may
// end the program or print a warning go through run_stopping, which hands back the printed text
// and whether the program stopped. Files of the same name are often written several times within a
// test, so each check has to come before the next plot.
std::string folderOf(const std::filesystem::path& dir) {
    return dir.string() + "/";
}

// Binary mode keeps the bytes as they are, so exact comparisons also cover line ends. A file that
// is missing gives an empty string, which makes a search for expected text fail without an
// exception.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One row per line, with the numbers up to the first word that is not a number. An empty line
// gives an empty row, so the number of rows is the number of lines.
std::vector<std::vector<double>> columns(const std::filesystem::path& file) {
    std::vector<std::vector<double>> rows;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::vector<double> row;
        double v;
        while (s >> v)
            row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// A 2D field on 3 x 4 points with two values per point that no short format reproduces.
void fill2D(Array<double>& a) {
    // The first index, 0 or 1, selects the value; the other two are the point in x and y, counted
    // from 1.
    a.allocate(0, 1, 1, 3, 1, 4);
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 3; ++i) {
            a(0, i, j) = std::sqrt(2.0) * i + std::exp(0.1 * j) / 3;
            // With i below 7 the sum i + 7j is different at every point, so a swapped or shifted
            // index shows up as a wrong value.
            a(1, i, j) = -1.0 / (i + 7 * j);
        }
}

} // namespace

TEST(FieldOutput, PerCellFieldAsBoxesOnSplitPoints) {
    const auto dir = test_support::fresh_dir("output_boxes");
    Grid grid;
    // Only x gets grid lines; y and z stay unused, which is why their cell ranges below are 0..1.
    grid[0].setLines({0, 1, 2});
    Array<double> cells(0, 3, 0, 1, 0, 1); // the cell range of three points: 0..3, and 0..1 when unused
    // Filling by storage position makes each written value tell which cell it came from: 113 is
    // position 13.
    for (int i = 0; i < cells.size(); ++i)
        cells[i] = 100 + i;
    FieldOutput field(folderOf(dir), "cells", true);
    // With boxes on, each cell is drawn as a flat step. The inner grid point 1 is split into 0.999
    // and 1.001 so that the jump from 113 to 114 has two separate positions.
    field.boxes = true;
    field.write(grid, cells, {});
    const auto rows = columns(dir / "cells.dat");
    // This has to stop the test on failure, because the loop below indexes four rows.
    ASSERT_EQ(rows.size(), 4u);
    // Cells 1 and 2 of x at cell 1 of y and z (storage positions 13 and 14), each on both of its edges.
    const double x[4] = {0, 0.999, 1.001, 2}, v[4] = {113, 113, 114, 114};
    for (int r = 0; r < 4; ++r) {
        ASSERT_EQ(rows[r].size(), 2u);
        EXPECT_NEAR(rows[r][0], x[r], 1e-12);
        EXPECT_EQ(rows[r][1], v[r]);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "cells.plt"));
    cells.undefine();
}

TEST(Output, AvsHeaderLabelsAndComponentOffsets) {
    const auto dir = test_support::fresh_dir("output_avs");
    Array<double> a;
    fill2D(a);
    // Both passes write the same file names, so the ascii pass also shows that the files of the
    // binary pass are replaced.
    for (bool binary : {true, false}) {
        Output out(folderOf(dir), "potential");
        // The numbers of coordinates, 3 and 4, must match the point ranges of the field, or append
        // stops with a size mismatch.
        out.setCoordinates({0, 1, 2}, {0, 1, 2, 3});
        // An empty label is replaced by the file name and the component's number, here
        // potential_1, while the second component keeps the label it is given.
        out.append(a, 0, 1.0, "");
        out.append(a, 1, 1.0, "second");
        out.plot(binary ? 2 : 1);
        const std::string header = readText(dir / "potential.fld");
        // The veclen entry counts the appended components, not the dimensions; both happen to be 2
        // here.
        EXPECT_TRUE(has(header, "ndim = 2\ndim1 = 3\ndim2 = 4\nnspace = 2\nveclen = 2\n")) << header;
        EXPECT_TRUE(has(header, "label = potential_1\nlabel = second\n")) << header;
        const std::string type = binary ? "binary" : "ascii";
        const std::string second = binary ? "96" : "12"; // 8 N bytes or N lines, N = 12
        EXPECT_TRUE(
            has(header, "variable 1 file=potential.dat filetype=" + type + " skip=0 offset=0 stride=1\n"));
        EXPECT_TRUE(has(header, "variable 2 file=potential.dat filetype=" + type + " skip=" + second +
                                    " offset=0 stride=1\n"))
            << header;
        // All coordinates share one file with one value per line, so the y values start after the
        // three x values: skip=3.
        EXPECT_TRUE(has(header, "coord 2 file=potential.coord filetype=ascii skip=3 offset=0 stride=1\n"));
        EXPECT_EQ(std::filesystem::file_size(dir / "potential.dat") > 0, true);
        // The script holds two backslashes in the path, since the backslash is an escape sign
        // there too; the literal doubles them once more for C++.
        EXPECT_TRUE(has(readText(dir / "potential.v"), "filename = \".\\\\potential.fld\";"));
    }
    // A crop to x in [1, 2] keeps two of the three columns; one that keeps a single column plots nothing.
    {
        Output out(folderOf(dir), "cropped");
        out.setCoordinates({0, 1, 2}, {0, 1, 2, 3});
        out.append(a, 0, 1.0, "");
        // The limits need not be grid points: from 0.5 to 2 the points 1 and 2 remain, and y is
        // left whole.
        out.crop(0, 0.5, 2);
        out.plot(1);
        EXPECT_TRUE(has(readText(dir / "cropped.fld"), "dim1 = 2\ndim2 = 4\n"));
        // The coordinate file is cropped along with the data: two x values followed by the four y
        // values.
        EXPECT_EQ(readText(dir / "cropped.coord"), "1\n2\n0\n1\n2\n3\n");
        out.setPlot();
        // Between 0.5 and 1.5 only x = 1 is left, too few for an axis, so the plot is refused with
        // a warning and not an error.
        out.crop(0, 0.5, 1.5);
        out.setFileName(folderOf(dir), "single");
        // The warning is part of the check, so the output must not be silent here.
        out.setSilent(false);
        EXPECT_EQ(run_stopping([&] { out.plot(1); }).out,
                  "WARNING: Invalid crop, nothing to plot (Output::plot)!\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "single.fld"));
    }
    // A unit of zero is refused already in append, before any file is written.
    const auto unit = run_stopping([&] {
        Output out(folderOf(dir), "u");
        out.setCoordinates({0, 1, 2}, {0, 1, 2, 3});
        out.append(a, 0, 0.0, "");
    });
    EXPECT_EQ(unit.out, "\nERROR: Unit must be positive (Output::append)!\n");
    // The field has components 0 and 1, so 2 is the first index that must be refused.
    const auto range = run_stopping([&] {
        Output out(folderOf(dir), "u");
        out.setCoordinates({0, 1, 2}, {0, 1, 2, 3});
        out.append(a, 2, 1.0, "");
    });
    EXPECT_TRUE(has(range.out, "ERROR: Index out of subdimension range (Output::append)!"));
    a.undefine();
}

TEST(Output, CurvesGoToColumnFilesWhateverTheCode) {
    const auto dir = test_support::fresh_dir("output_curve");
    // A plain 1D array has no component dimension; it is appended as component 0.
    Array<double> a(1, 3);
    a(1) = 1;
    a(2) = 4;
    a(3) = 9;
    Output out(folderOf(dir), "curve");
    out.setSilent(false);
    out.setCoordinates({0, 1, 2});
    out.append(a, 0, 1.0, "y");
    // Code 0 asks for column files and code 2 for binary AVS. Both must end in the same files, and
    // the exact text below allows just one warning, from the second call.
    const auto r = run_stopping([&] {
        out.plot(0, 2, 2);
        out.plot(2, 2, 2);
    });
    // The switch of format is a warning only; the program carries on and writes the curve.
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.out, "WARNING: Selected output format (AvsBinary) not available in 1D. Switching to Origin "
                     "(Output::plot)!\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "curve.fld"));
    EXPECT_TRUE(has(readText(dir / "curve.plt"), "plot2d\ncurve.dat\n"));
    // Position and value are separated by a tab, one point per line, with no header line.
    EXPECT_EQ(readText(dir / "curve.dat"), "0\t1\n1\t4\n2\t9\n");
    a.undefine();
}

// A complex component writes the number its selector takes of real and imaginary part (the real part unless
// another is set) and is checked like a real one.
TEST(Output, ComplexComponentsThroughTheirSelector) {
    const auto dir = test_support::fresh_dir("output_complex");
    // The first index selects the component and the second the point, both counted from 1.
    Array<complex8> a(1, 2, 1, 3);
    for (int i = 1; i <= 3; ++i) {
        a(1, i) = complex8(i, -10 * i);
        a(2, i) = complex8(100 * i, 0.5 * i);
    }
    // A null selector leaves the default in place, and a null expected text means that the numbers
    // are compared one by one instead.
    const struct {
        double (*selector)(double, double);
        const char* expected;
    } cases[] = {{nullptr, "0\t200\n1\t400\n2\t600\n"},
                 {[](double, double im) { return im; }, "0\t1\n1\t2\n2\t3\n"},
                 {[](double re, double im) { return std::hypot(re, im); }, nullptr}};
    for (const auto& c : cases) {
        // A new object for each case keeps a selector from carrying over into the next one.
        FieldOutput field(folderOf(dir), "amplitude", true);
        // Values are divided by the unit: the real part 100 is written as 200 and the imaginary
        // part 0.5 as 1.
        field.unit = 0.5;
        field.output.setCoordinates({0, 1, 2});
        if (c.selector) field.output.setComplexSelector(c.selector);
        // Both bounds are 2, so only the second component is written and the file has a single
        // value column.
        field.appendComponents(a, 2, 2);
        field.output.plot(0);
        if (c.expected) {
            EXPECT_EQ(readText(dir / "amplitude.dat"), c.expected);
        } else {
            // Moduli are not round numbers, so the text is parsed and compared with a relative
            // bound. The factor 2 is the division by the unit 0.5.
            const auto rows = columns(dir / "amplitude.dat");
            for (int i = 1; i <= 3; ++i)
                EXPECT_NEAR(rows[std::size_t(i - 1)][1], 2 * std::abs(a(2, i)),
                            1e-12 * 2 * std::abs(a(2, i)));
        }
    }
    const auto size = run_stopping([&] {
        Output out(folderOf(dir), "u");
        // Five coordinates against three points per component: the mismatch is found when the
        // field is appended, not when it is plotted.
        out.setCoordinates({0, 1, 2, 3, 4});
        out.append(a, 0, 1.0, "");
    });
    EXPECT_TRUE(has(size.out, "ERROR: Size mismatch (Output::append)!"));
    const auto range = run_stopping([&] {
        Output out(folderOf(dir), "u");
        out.setCoordinates({0, 1, 2});
        // Here append counts components from 0 whatever the lower bound of the array. The two
        // components are 0 and 1, so 2 is refused although a(2, i) exists.
        out.append(a, 2, 1.0, "");
    });
    EXPECT_TRUE(has(range.out, "ERROR: Index out of subdimension range (Output::append)!"));
    a.undefine();
}

TEST(FieldOutput, SectionsAreNamedAfterTheInput) {
    const auto dir = test_support::fresh_dir("output_sections");
    Grid grid;
    // The three axes get the same four lines, matching the 4 x 4 x 4 points of the field below.
    for (auto& g : grid)
        g.setLines({0, 1, 2, 3});
    Array<double> points(1, 4, 1, 4, 1, 4);
    for (int i = 0; i < points.size(); ++i)
        points[i] = i;
    OutputSection plane;
    plane.name = "center";
    plane.dimension = 2;
    // Directions count from 0, so 2 is z and the plane keeps x and y.
    plane.direction = 2;
    plane.firstPosition = 1.5;
    OutputSection box;
    // The box has the same name as the plane on purpose: the file names stay apart because only
    // the plane's carries the dimension, as _2d_.
    box.name = "center";
    box.dimension = 3;
    FieldOutput field(folderOf(dir), "potential", true);
    field.setGridCoordinates(grid, grid, grid, 0);
    field.appendComponents(points, 1, 1);
    // One call writes the whole field and both sections, each as a separate set of files.
    field.plotAll({plane, box}, true);
    for (const char* name : {"potential.fld", "potential_2d_center.fld", "potential_center.fld"})
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    const std::string header = readText(dir / "potential_2d_center.fld");
    EXPECT_TRUE(has(header, "ndim = 2\ndim1 = 4\ndim2 = 4\n")) << header;
    // The plane at z = 1.5 lies halfway between the data planes 2 and 3: values interpolate.
    ImportAvs back(folderOf(dir), "potential_2d_center.fld");
    // A plane is read back with a third index of 1. Its value must be the mean of the two
    // neighbouring data planes; taking the nearest plane would give one of the two and fail.
    EXPECT_DOUBLE_EQ(back.data(1, 1, 1), (points(1, 1, 2) + points(1, 1, 3)) / 2);
    points.undefine();
}

TEST(ImportAvs, ReadsBackWhatTheWriterWrote) {
    const auto dir = test_support::fresh_dir("output_import");
    Array<double> a;
    fill2D(a);
    for (int code : {2, 1}) {
        Output out(folderOf(dir), "field");
        // The spacing is uneven on purpose in y, and x does not start at 0, so coordinates rebuilt
        // from a count and a step would not pass.
        out.setCoordinates({0.5, 1.25, 2}, {0, 1, 2, 3.5});
        out.append(a, 0, 1.0, "");
        out.plot(code);
        // The reader takes one variable: the header is trimmed to the first component.
        ImportAvs back(folderOf(dir), "field.fld");
        EXPECT_EQ(back.ndim, 2);
        // The reader always offers three dimensions: the one that a 2D file lacks has length 1 and
        // the single coordinate 0.
        EXPECT_EQ(back.dims, (std::vector<int>{3, 4, 1}));
        EXPECT_EQ(back.coordinates[2](1), 0.0);
        EXPECT_EQ(back.coordinates[0](2), 1.25);
        EXPECT_EQ(back.coordinates[1](4), 3.5);
        for (int j = 1; j <= 4; ++j)
            for (int i = 1; i <= 3; ++i) {
                if (code == 2) {
                    // Binary data must come back bit for bit, while text may lose the last digits
                    // and gets a relative bound of 1e-13.
                    EXPECT_EQ(std::memcmp(&back.data(i, j, 1), &a(0, i, j), sizeof(double)), 0) << i << j;
                } else
                    EXPECT_NEAR(back.data(i, j, 1), a(0, i, j), 1e-13 * std::fabs(a(0, i, j))) << i << j;
            }
    }
    a.undefine();
}

TEST(ImportAvs, FaultyFilesStopNamingTheFile) {
    const auto dir = test_support::fresh_dir("output_import_faults");
    // The coordinate file is valid in itself, so the stops expected below come from the header or
    // from the data files.
    test_support::write_file(dir / "c.coord", "0\n1\n2\n");
    test_support::write_file(dir / "short.dat", "1\n2\n");
    // The second entry is not a number; the message has to quote the word itself.
    test_support::write_file(dir / "word.dat", "1\nzwei\n3\n");
    test_support::write_file(dir / "good.dat", "1\n2\n3\n");
    const std::string coord = "coord 1 file=c.coord filetype=ascii skip=0 offset=0 stride=1\n";
    // Builds a header around the three parts that the cases vary: the dimension line, the variable
    // line, and an extra line after the coordinates. Everything else stays valid, so each case has
    // one fault.
    auto header = [&](const std::string& dim, const std::string& variable, const std::string& extra = "") {
        return "# AVS/Express field file\nndim = 1\n" + dim +
               "nspace = 1\nveclen = 1\ndata = double\n"
               "field = rectilinear\n" +
               variable + coord + extra;
    };
    const std::string good = "variable 1 file=good.dat filetype=ascii skip=0 offset=0 stride=1\n";
    // Each message is only a piece of the full text, because the full text contains the folder. An
    // entry line splits into twelve words at blanks and equal signs; the line that ends at skip=0
    // has eight. The file type is matched with its case, so 'Binary' is unknown.
    const struct {
        std::string text, message;
    } cases[] = {
        {header("dim1 = 1048577\n", good),
         "ERROR: Dimensions smaller than 1 and larger than 2^20 not supported"},
        {header("dim1 = 3\n", "variable 1 file=good.dat filetype=Binary skip=0 offset=0 stride=1\n"),
         "ERROR: Unknown file type 'Binary' (ImportAvs::AvsDataFile::load)!"},
        {header("dim1 = 3\n", "variable 1 file=short.dat filetype=ascii skip=0 offset=0 stride=1\n"),
         "short.dat' holds fewer than 3 values"},
        {header("dim1 = 3\n", "variable 1 file=word.dat filetype=ascii skip=0 offset=0 stride=1\n"),
         "'zwei' in '"},
        // A data file that is not there stops with one text, whether it is read as text or as binary.
        {header("dim1 = 3\n", "variable 1 file=lost.dat filetype=ascii skip=0 offset=0 stride=1\n"),
         "lost.dat' (ImportAvs::AvsDataFile::loadAscii)!"},
        {header("dim1 = 3\n", "variable 1 file=lost.dat filetype=binary skip=0 offset=0 stride=1\n"),
         "lost.dat' (ImportAvs::AvsDataFile::loadAscii)!"},
        {header("dim1 = 3\n", "variable 1 file=good.dat filetype=ascii skip=0\n"), "needs twelve entries"},
        {header("dim1 = 3\n", "variable 0 file=good.dat filetype=ascii skip=0 offset=0 stride=1\n"),
         "Invalid entry number '0' of 'variable'"},
        {header("dim1 = 3\n", good, "dim = 4\n"), "Invalid entry number '' of 'dim'"},
    };
    for (const auto& c : cases) {
        // The same header file is overwritten for each case, so the reader always sees only the
        // current fault.
        test_support::write_file(dir / "f.fld", c.text);
        const auto r = run_stopping([&] { ImportAvs avs(folderOf(dir), "f.fld"); });
        EXPECT_TRUE(r.stopped) << c.message;
        EXPECT_TRUE(has(r.out, c.message)) << r.out;
    }
    // 1048576 is 2^20, the largest dimension accepted, next to the 1048577 refused above.
    test_support::write_file(dir / "f.fld", header("dim1 = 1048576\n", good));
    const auto big = run_stopping([&] { ImportAvs avs(folderOf(dir), "f.fld"); });
    EXPECT_FALSE(has(big.out, "Dimensions smaller")) << big.out; // accepted; stops later at the short file
}

TEST(Output, FileThatCannotBeWrittenStops) {
    const auto dir = test_support::fresh_dir("output_full");
    // On Linux /dev/full can be opened but every write to it fails for lack of space. The link
    // therefore tests the check after writing, not the one at opening.
    std::filesystem::create_symlink("/dev/full", dir / "full.plt");
    Array<double> a(1, 2);
    a(1) = 1;
    a(2) = 2;
    Output out(folderOf(dir), "full");
    out.setCoordinates({0, 1});
    out.append(a, 0, 1.0, "");
    const auto r = run_stopping([&] { out.plot(0); });
    EXPECT_EQ(r.out, "\nERROR: Could not write file '" + folderOf(dir) + "full.plt'!\n");
    // Here the folder does not exist, so opening fails and the message differs from the one for a
    // failed write.
    Output missing(folderOf(dir / "no" / "such"), "f");
    missing.setCoordinates({0, 1});
    missing.append(a, 0, 1.0, "");
    EXPECT_TRUE(has(run_stopping([&] { missing.plot(0); }).out, "ERROR: Could not open file '"));
    a.undefine();
}

TEST(OutputSettings, FoldersBelowTheInput) {
    // The step a/.. cancels out, while leading .. steps have nothing before them to cancel and are
    // kept. A slash is added at the end.
    EXPECT_EQ(Path(Path(""), "../a/../../b").normalized(), "../../b/");
    EXPECT_EQ(Path("/work/run/../out").normalized(), "/work/out/");
    const auto dir = test_support::fresh_dir("output_folders");
    OutputSettings settings;
    // Joining with an empty second part must leave the folder unchanged, with one trailing slash
    // and not two.
    settings.rootFolder = Path(Path(folderOf(dir)), "").normalized();
    EXPECT_EQ(settings.rootFolder, folderOf(dir));
    settings.setSweepFolder("sweep_001");
    // The call both creates the folder and returns its path, so the check of the folder has to
    // come after it.
    EXPECT_EQ(settings.createPath(), folderOf(dir) + "sweep_001/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sweep_001"));
    // A folder that cannot be made says why: a file of its name is in the way, or the system's reason.
    test_support::write_file(dir / "plain", "x");
    settings.setSweepFolder("plain");
    EXPECT_EQ(run_stopping([&] { settings.createPath(); }).out,
              "ERROR: Could not create path '" + folderOf(dir) +
                  "plain/': a file of that name is in the way.\n");
    // The parent of this folder is the plain file, so the system itself refuses, and its own
    // reason is quoted in the message.
    settings.setSweepFolder("plain/sweep_002");
    EXPECT_EQ(run_stopping([&] { settings.createPath(); }).out,
              "ERROR: Could not create path '" + folderOf(dir) +
                  "plain/sweep_002/'. The system says: Not a "
                  "directory.\n");
    // Neither failed attempt may remove or replace the file that was in the way.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "plain"));
}

// The plot settings reach the scripts: the contour levels and the logarithmic axes of an Origin 3D plot, the
// 2D style of the AVS network (surface or contour) and its 3D module; levels outside 0..999 stop.
TEST(Output, PlotSettingsReachTheScripts) {
    const auto dir = test_support::fresh_dir("output_settings");
    Array<double> a;
    fill2D(a);
    {
        Output out(folderOf(dir), "origin");
        out.setCoordinates({0, 1, 2}, {0, 1, 2, 3});
        out.append(a, 0, 1.0, "");
        out.setLevels(25);
        // x linear, y logarithmic; the value axis of 2D data takes the third flag: logarithmic.
        out.setLinear(1, 0, 0, 1);
        // Style 1 is the contour plot, and it is what makes the number of levels appear in the
        // script.
        out.setStyle2D(1);
        out.plot(0);
        EXPECT_TRUE(has(readText(dir / "origin.plt"), "contour\n25\nnoxlog\nylog\nzlog\n"))
            << readText(dir / "origin.plt");
    }
    struct Case {
        // The meaning of a style number depends on the dimension: 1 is a solid contour in 2D and
        // an isosurface in 3D.
        int dimension, style;
        const char* module;
    };
    const Case cases[] = {{2, 0, "MODS.surf_plot output"}, {2, 1, "MODS.solid_contour output"},
                          {3, 0, "MODS.crop output"},      {3, 1, "MODS.isosurface output"},
                          {3, 2, "MODS.isovolume output"}, {3, 4, "MODS.orthoslice orthoslice"}};
    // The leading range 0..0 is a component dimension of length one, in front of two points on
    // each axis.
    Array<double> cube(0, 0, 1, 2, 1, 2, 1, 2);
    for (int k = 0; k < cube.size(); ++k)
        cube[k] = 1.0 + k;
    for (const Case& c : cases) {
        Output out(folderOf(dir), "network");
        if (c.dimension == 2) {
            out.setCoordinates({0, 1, 2}, {0, 1, 2, 3});
            out.append(a, 0, 1.0, "");
            out.setStyle2D(c.style);
        } else {
            out.setCoordinates({0, 1}, {0, 1}, {0, 1});
            out.append(cube, 0, 1.0, "");
            out.setStyle3D(c.style);
        }
        // Code 1 writes the AVS files, among them the network script in which the module is looked
        // up.
        out.plot(1);
        EXPECT_TRUE(has(readText(dir / "network.v"), c.module)) << c.dimension << " " << c.style;
    }
    // 1000 is the first value above the allowed range, and it must stop in setLevels itself,
    // before anything is plotted.
    const auto r = run_stopping([&] {
        Output out(folderOf(dir), "levels");
        out.setLevels(1000);
    });
    EXPECT_TRUE(r.stopped);
    // The printed output and the separate text are searched together, so the check holds whichever
    // of them carries the message.
    EXPECT_TRUE(has(r.out + r.text, "0 <= levels < 1000 required (Output::setLevels)")) << r.out << r.text;
    a.undefine();
    cube.undefine();
}
