// The binary array file: a bit-exact round trip with the index space, and every kind of file that is refused.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "numerics/array.hpp"
#include "run_program.hpp"
#include "stop_capture.hpp"

using semquill::Array;

namespace {

// Saves arrays to binary files, loads them back and checks that damaged files and bad calls stop
// with the right message. The fixture provides a scratch folder per test and access to raw bytes.
// In a one-dimensional file 7 leading bytes are followed by 4-byte integers for size, dimensions,
// lower, upper, base and stride, then by the doubles. The refusal test alters a good file at these
// offsets, so a change of format touches it as well as the layout test. Calls expected to fail run
// inside stopText(), which returns what was printed.
class ArrayFile : public testing::Test {
  protected:
    void SetUp() override {
        // The name of the running test is part of the folder name, so tests do not meet each
        // other's files.
        dir = test_support::fresh_dir(std::string("array_file_") +
                                      testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { test_support::remove_scratch_dir(dir); }
    // The result is a temporary string; keep it in a variable for as long as a pointer from
    // c_str() is in use.
    std::string path(const char* name) const { return (dir / name).string(); }

    std::vector<char> bytes(const std::string& name) const {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& name, const std::vector<char>& content) const {
        std::ofstream(name, std::ios::binary).write(content.data(), std::streamsize(content.size()));
    }

    std::filesystem::path dir;
};

} // namespace

TEST_F(ArrayFile, RoundTripRestoresIndexSpaceAndValuesBitForBit) {
    // Indices 0 to 2 and -1 to 1 make nine values. Neither lower bound is 1, so a load that
    // assumed 1 would be noticed.
    Array<double> a(0, 2, -1, 1);
    const double values[9] = {0.1, -2.5e-300, 1e308, 3.0, -0.0, 1.0 / 3, 42, 7e-17, -9.75};
    for (int k = 0; k < 9; ++k)
        a[k] = values[k];
    const std::string name = path("raw_potential.dat");
    a.saveBinary(name.c_str());
    // 19 bytes do not depend on the shape: 7 leading bytes and the integers for size, dimensions
    // and base. Each dimension adds lower, upper and stride, 12 bytes. Here 19 + 24 + 72 = 115.
    EXPECT_EQ(std::filesystem::file_size(name), 19u + 12 * 2 + 8 * 9);

    Array<double> b;
    b.loadBinary(name.c_str());
    // b had no storage, so the load must have allocated it, and b has to own it.
    EXPECT_TRUE(b.ownsStorage());
    EXPECT_EQ(b.dimensions(), 2);
    for (int d = 1; d <= 2; ++d) {
        EXPECT_EQ(b.lower(d), a.lower(d));
        EXPECT_EQ(b.upper(d), a.upper(d));
        EXPECT_EQ(b.stride(d), a.stride(d));
    }
    EXPECT_EQ(b.baseOffset(), a.baseOffset());
    // Comparing bytes tells -0.0 from 0.0, which == treats as equal.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), 9 * sizeof(double)), 0);
    EXPECT_EQ(b(2, 1), a(2, 1));

    // An owner of the same size takes the file's index space.
    Array<double> c(1, 9);
    c.loadBinary(name.c_str());
    EXPECT_EQ(c.lower(2), -1);
    EXPECT_EQ(c(1, 0), a(1, 0));

    // A view of one column writes only that column.
    Array<double> column;
    // The view fixes the second index at 1 and shares the storage of a. Its file therefore has one
    // dimension, and d(2) below equals a(2, 1).
    column.pointsTo(a, 1);
    const std::string columnName = path("column.dat");
    column.saveBinary(columnName.c_str());
    Array<double> d;
    d.loadBinary(columnName.c_str());
    EXPECT_EQ(d.dimensions(), 1);
    EXPECT_EQ(d(2), a(2, 1));
    // The view is given up first, while the storage of a that it points to still exists.
    column.undefine();
    for (auto* x : {&a, &b, &c, &d})
        x->undefine();
}

TEST_F(ArrayFile, LayoutOfAOneDimensionalFile) {
    Array<double> a(1, 3);
    for (int k = 0; k < 3; ++k)
        a[k] = k;
    const std::string name = path("one.dat");
    a.saveBinary(name.c_str());
    const std::vector<char> file = bytes(name);
    // 19 + 12 for one dimension + 3 * 8 for the values = 55.
    ASSERT_EQ(file.size(), 55u);
    EXPECT_EQ(std::vector<char>(file.begin(), file.begin() + 7),
              (std::vector<char>{4, 4, 8, '@', 'S', 'Q', 0}));
    std::int32_t fields[6];
    // The integers start at byte 7, which is not aligned for a 4-byte type, so they are copied out
    // instead of being read through a cast pointer.
    std::memcpy(fields, file.data() + 7, sizeof fields);
    // size, dimensions, lower, upper, base, stride
    EXPECT_EQ(std::vector<int>(fields, fields + 6), (std::vector<int>{3, 1, 1, 3, -1, 1}));
    a.undefine();
}

TEST_F(ArrayFile, RefusedFiles) {
    Array<double> a(1, 3);
    for (int k = 0; k < 3; ++k)
        a[k] = k;
    const std::string good = path("good.dat");
    a.saveBinary(good.c_str());
    const std::vector<char> file = bytes(good);
    a.undefine();

    // change works on a fresh copy of the good file, so a variant differs from it in one respect
    // and a refusal can be traced to that.
    auto variant = [&](const char* name, auto change) {
        std::vector<char> content = file;
        change(content);
        write(path(name), content);
        return path(name);
    };
    // Offsets count from the start of the file: 7 size, 11 dimensions, 15 lower, 19 upper, 23
    // base, 27 stride.
    auto setInt = [](std::vector<char>& content, int offset, std::int32_t value) {
        std::memcpy(content.data() + offset, &value, sizeof value);
    };
    const std::string wrongByte = variant("byte.dat", [](auto& c) { c[0] = 5; });
    const std::string wrongTag = variant("tag.dat", [](auto& c) { c[4] = 'X'; });
    // Cuts the last double in half. The header stays valid, so this file fails while its values
    // are read and not as an invalid definition.
    const std::string truncated = variant("short.dat", [](auto& c) { c.resize(c.size() - 4); });
    const std::string eightDims = variant("eight.dat", [&](auto& c) { setInt(c, 11, 8); });
    // The bounds 1 to 3 make 3 elements, so a stored size of 4 contradicts them. In the same way
    // the bounds demand base -1 and stride 1, which the next two variants break.
    const std::string badSize = variant("size.dat", [&](auto& c) { setInt(c, 7, 4); });
    const std::string badBase = variant("base.dat", [&](auto& c) { setInt(c, 23, 0); });
    const std::string badStride = variant("stride.dat", [&](auto& c) { setInt(c, 27, 2); });
    // Nine bytes hold the 7 leading ones and half of the size field.
    const std::string headerOnly = variant("header.dat", [](auto& c) { c.resize(9); });

    auto invalid = [](const std::string& f) {
        return "Array::loadBinary(): Invalid array definition in file '" + f + "' !!";
    };
    const struct {
        std::string file;
        int ownerSize; // 0: load into an empty array
        std::string message;
    } cases[] = {
        {wrongByte, 0, "Array::loadBinary(): Incompatible file type !!"},
        {wrongTag, 0, "Array::loadBinary(): Incompatible file type !!"},
        {good, 4, "Array::loadBinary(): Incompatible file size !!"},
        {truncated, 0, "Array::loadBinary(): File '" + truncated + "' ends before all values are read !!"},
        {eightDims, 0, invalid(eightDims)},
        {badSize, 0, invalid(badSize)},
        {badBase, 0, invalid(badBase)},
        {badStride, 0, invalid(badStride)},
        {headerOnly, 0, invalid(headerOnly)},
        {path("missing.dat"), 0,
         "Array::loadBinary(): Could not open file !!\nNote: - The file is '" + path("missing.dat") +
             "' (No such file or directory)."},
        {"", 0, "Array::loadBinary(): Empty filename !!"},
    };
    for (const auto& c : cases) {
        Array<double> target;
        // An owner of 4 elements is not resized to the 3 values of the good file; the load is
        // refused.
        if (c.ownerSize > 0) target.allocate(1, c.ownerSize);
        const std::string printed = stopText([&] { target.loadBinary(c.file.c_str()); });
        EXPECT_TRUE(contains(printed, "\n" + c.message + "\n")) << c.message << ": " << printed;
        target.undefine();
    }

    Array<double> owner(1, 3), view;
    view.pointsTo(owner);
    EXPECT_TRUE(contains(stopText([&] { view.loadBinary(good.c_str()); }),
                         "Array::loadBinary(): Load into pointer not allowed !!"));
    // The view is reported although the name is null too, so the check for a view comes before the
    // check of the name.
    EXPECT_TRUE(contains(stopText([&] { view.loadBinary(nullptr); }),
                         "Array::loadBinary(): Load into pointer not allowed !!"));
    view.undefine();
    EXPECT_TRUE(
        contains(stopText([&] { owner.loadBinary(nullptr); }), "Array::loadBinary(): Undefined filename !!"));
    owner.undefine();
}

TEST_F(ArrayFile, FailedWriteStopsAndLeavesNoFile) {
    Array<double> big(1, 100);
    for (int k = 0; k < 100; ++k)
        big[k] = k;
    const std::string name = path("raw_efermi.dat");

    // A file size limit below the file's length makes the write fail as a full disk would.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The file would take 19 + 12 + 800 = 831 bytes, so the write runs into the limit of 200. The
    // hard limit stays as it was, which is what allows the old soft limit to be set again.
    small.rlim_cur = 200;
    // By default SIGXFSZ ends the process. Once it is ignored the write returns an error instead,
    // so this must come before the limit is lowered.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string printed = stopText([&] { big.saveBinary(name.c_str()); });
    // The limit holds for the whole process, so it is lifted before the checks, which may have
    // output of their own to write.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(contains(printed, "Array::saveBinary(): Could not write file '" + name + "'")) << printed;
    // The bytes written before the failure must be gone too, so that no later load meets a cut
    // file.
    EXPECT_FALSE(std::filesystem::exists(name));

    Array<double> empty;
    const struct {
        const Array<double>* array;
        const char* file;
        const char* message;
    } cases[] = {
        {&big, nullptr, "Array::saveBinary(): Undefined filename !!"},
        {&big, "", "Array::saveBinary(): Empty filename !!"},
        {&big, "/nonexistent-folder/x.dat",
         "Array::saveBinary(): Could not open file !!\nNote: - The file is '/nonexistent-folder/x.dat' (No "
         "such "
         "file or directory)."},
        {&empty, "undefined.dat", "ArrayDefinition::writeBinary(): Undefined ArrayDefinition."},
    };
    for (const auto& c : cases) {
        // A plain name is moved into the scratch folder. Null, the empty name and the absolute
        // path leave file empty and reach saveBinary() unchanged through arg. file must outlive
        // arg, which may point into it.
        const std::string file =
            c.file != nullptr && c.file[0] != '\0' && c.file[0] != '/' ? path(c.file) : "";
        const char* arg = c.file == nullptr ? nullptr : (file.empty() ? c.file : file.c_str());
        EXPECT_TRUE(contains(stopText([&] { c.array->saveBinary(arg); }), c.message)) << c.message;
    }
    // An undefined array must stop the save without leaving a file behind.
    EXPECT_FALSE(std::filesystem::exists(path("undefined.dat")));
    big.undefine();
}
