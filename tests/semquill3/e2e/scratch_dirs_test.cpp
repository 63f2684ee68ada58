// The tests' scratch folders: a test program removes them when it ends,
// also after a failed test, unless SEMQUILL_KEEP_TEST_DIRS asks to keep them.
// Before, every test run under ctest (a process per test) left its folder in
// the temporary directory, up to 108 MB each.
#include "run_program.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Run only by the test below, in a child: makes a scratch folder and fails.
TEST(ScratchDirs, DISABLED_FailingTestWithAFolder) {
    const fs::path dir = test_support::fresh_dir("scratch_probe");
    test_support::write_file(dir / "result.dat", "1 2 3\n");
    ADD_FAILURE() << "failing on purpose";
}

TEST(ScratchDirs, RemovedWhenTheProgramEndsUnlessKept) {
    const fs::path tmp = test_support::fresh_dir("scratch_tmp");
    const fs::path self = fs::read_symlink("/proc/self/exe");
    for (const bool keep : {false, true}) {
        test_support::run_options opt;
        opt.env["TMPDIR"] = tmp.string();
        if (keep)
            opt.env["SEMQUILL_KEEP_TEST_DIRS"] = "1";
        else
            opt.unset_env = {"SEMQUILL_KEEP_TEST_DIRS"};
        const auto r = test_support::run_program(
            self.string(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=ScratchDirs.DISABLED_FailingTestWithAFolder"},
            opt);
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_TRUE(r.out.find("failing on purpose") != std::string::npos) << r.out;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(tmp))
            left.push_back(e.path().filename().string());
        if (!keep) {
            EXPECT_TRUE(left.empty()) << left.front();
        } else {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left[0].rfind("semquill_test_scratch_probe_", 0), 0u) << left[0];
            EXPECT_TRUE(fs::exists(tmp / left[0] / "result.dat"));
        }
    }
}

} // namespace
