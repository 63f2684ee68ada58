/*
 * Runs the environment report with chosen environment variables and checks its text, its exit
 * status and the system conventions it leaves in the shared module variables. The variables belong
 * to the whole process, so they are changed through a guard that puts them back when the fixture
 * is destroyed.
 */
#include "common/environmentandsystem.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

namespace ssm = sq3::system_specific_module;
using sq3::environmentandsystem::getenvironmentinformation;
using test_support::contains;

namespace {

// Sets environment variables for one test and restores them afterwards.
class scoped_env {
  public:
    // A null value removes the variable. The old value is saved only on the first change of a
    // name, so setting HOME twice in a test still restores what was there before the test.
    void set(const std::string& name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            // Copied into a string at once, because the pointer from getenv may no longer be valid
            // after setenv or unsetenv.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
    ~scoped_env() {
        for (const auto& [name, value] : saved_) {
            // An empty optional means the variable didn't exist, so it is removed again rather
            // than set to an empty text.
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// What the report printed; status -1 when it returned.
test_support::captured run(const char* system) {
    return test_support::run_captured([&] { getenvironmentinformation(system); });
}

class Environment : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }
    scoped_env env;
};

} // namespace

TEST_F(Environment, LinuxConventionsReport) {
    env.set("HOME", "/home/user");
    env.set("OS", "Debian");
    env.set("OMP_NUM_THREADS", "8");
    const auto r = run("linux");
    EXPECT_EQ(r.status, -1);
    const std::string rule = " " + std::string(78, '-');
    const std::string expected = "\n" + rule + "\n Environment / System information\n" + rule +
                                 "\n Your operating system is 64-bit.\n"
                                 " Environment variable 'HOME' = /home/user\n"
                                 " directory = /home/\n"
                                 " Your working directory is:\n" +
                                 std::filesystem::current_path().string() +
                                 "\n Environment variable 'OS' = Debian\n";
    // Only the beginning is compared exactly, since later lines hold values that depend on the
    // machine. The directory line is HOME cut after its last separator: "/home/user" gives
    // "/home/".
    EXPECT_EQ(r.out.substr(0, expected.size()), expected);
    EXPECT_FALSE(contains(r.out, "OMP_NUM_THREADS")); // only above debug level 0
    EXPECT_TRUE(contains(r.out, " Environment variable 'PROCESSOR_IDENTIFIER' = "));
    EXPECT_EQ(ssm::currentsystem.dirseparatorc, '/');
    EXPECT_TRUE(ssm::operatingsystem64bitl);

    ssm::debuglevel = 1;
    const auto debug = run("linux");
    EXPECT_TRUE(contains(debug.out, " Environment variable 'OMP_NUM_THREADS' = 8\n"
                                    " Environment variable 'OMP_STACKSIZE' = \n"));
}

TEST_F(Environment, WordSelectsTheConventions) {
    env.set("HOME", "/home/user");
    EXPECT_EQ(run("mac").status, -1);
    EXPECT_EQ(ssm::currentsystem.pwdcommandc, "pwd");
    EXPECT_EQ(run("unix").status, -1);

    // The word is case-sensitive: "windows" is accepted, "Windows" stops with status 1.
    const auto bad = run("Windows");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(
        bad.out,
        " Error GetEnvironmentInformation: OperatingSystemC ill-defined.\n OperatingSystemC = Windows\n");
}

TEST_F(Environment, WindowsConventions) {
    env.set("HOMEPATH", "\\Users\\me");
    // Under the Windows conventions this variable decides the reported word size: 32-bit while it
    // is unset, 64-bit once it has a value.
    env.set("ProgramFiles(x86)", nullptr);
    auto r = run("windows");
    EXPECT_EQ(r.status, -1);
    EXPECT_TRUE(contains(r.out, " Your operating system is 32-bit.\n"));
    EXPECT_TRUE(contains(r.out, " directory = \\Users\\\n"));
    EXPECT_EQ(ssm::currentsystem.dirseparatorc, '\\');
    EXPECT_EQ(ssm::currentsystem.mkdircommandc, "mkdir");
    env.set("ProgramFiles(x86)", "C:\\Program Files (x86)");
    r = run("windows");
    EXPECT_TRUE(contains(r.out, " Your operating system is 64-bit.\n"));
}

TEST_F(Environment, HomeVariableMissingOrWithoutDirectory) {
    env.set("HOME", nullptr);
    auto r = run("linux");
    EXPECT_EQ(r.status, -1);
    EXPECT_TRUE(contains(r.out, " Your operating system is 64-bit.\n"
                                " Error GetEnvironmentInformation:\n"
                                " Environment variable 'HOME' is not known.\n"
                                " Environment variable 'OS' = "));
    // A missing HOME is reported but isn't fatal; the working directory part is skipped and the
    // report goes on with OS.
    EXPECT_FALSE(contains(r.out, "working directory"));

    // "user" contains no separator, so no directory can be cut from it, and this case does stop.
    env.set("HOME", "user");
    r = run("linux");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, " Environment variable 'HOME' = user\n No directory.\n"));
}
