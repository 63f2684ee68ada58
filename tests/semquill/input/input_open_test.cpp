// Opening an input file: the validator of the installation folder, the input, and the shipped "input.val"
// on the global settings it declares.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/file_names.hpp"
#include "input/input.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

using semquill::Input;
using semquill::Path;
using test_support::fresh_dir;
using test_support::run_stopping;
using test_support::write_file;

namespace {

// Opens input files through Input::open and compares the error text or the console output with
// what is expected. openInput runs one open under run_stopping, which turns a stop into a result
// that can be read, and its second argument chooses the folder the validator comes from. The tests
// go from a missing validator or input over a shipped example to short texts, which are written to
// a fresh folder and opened in turn.
const std::string installFolder = SEMQUILL_DATA_DIR "/semquill";

test_support::stop_result openInput(const std::string& file, const std::string& install = installFolder) {
    Input input;
    // The first test expects "syntax/input.val" directly behind the string that Path gives, so the
    // folder is handed over in that form and not as typed.
    auto r = run_stopping([&] { input.open(file, Path(install).toString()); });
    // Stands outside the captured call, so it also runs when open stops part way; r is complete by
    // then.
    input.release();
    return r;
}

} // namespace

TEST(InputOpen, ValidatorIsLookedForFirst) {
    const auto dir = fresh_dir("input_open");
    const std::string missing = (dir / "missing.in").string();
    // Neither the validator nor the input exists in this call, so the message tells which of the
    // two is looked for first.
    const auto noValidator = openInput(missing, dir.string());
    EXPECT_EQ(noValidator.text, "ERROR: Cannot find validator file '" + Path(dir.string()).toString() +
                                    "syntax/input.val' (Input::open)!\n");
    const auto noInput = openInput(missing);
    EXPECT_EQ(noInput.text, "ERROR: Cannot find input file '" + semquill::QualifiedName(missing).toString() +
                                "' (Input::open)!\n");
    EXPECT_NE(openInput("C:\\work\\device.in").text.find("name no file on this system"), std::string::npos);
}

TEST(InputOpen, ShippedExampleIsValid) {
    const auto r = openInput(SEMQUILL_EXAMPLES_DIR "/semquill/global_settings.in");
    EXPECT_FALSE(r.stopped) << r.text;
    // The two lines must follow each other, validator first; the match ends at the parenthesis,
    // which leaves open what is printed behind it.
    EXPECT_NE(r.out.find("Reading input validation file...\nReading input file ("), std::string::npos)
        << r.out;
}

TEST(InputOpen, GlobalSettingsAreChecked) {
    const auto dir = fresh_dir("input_global");
    const std::string file = (dir / "input.in").string();
    const struct {
        const char* text;
        const char* message; // empty: valid
    } cases[] = {
        {"global { simulate2D { } crystal_wz { x_hkl = [1, 0, 0] y_hkl = [-1, 2] } temperature = 77\n"
         " magnetic_field { direction = [0, 0, 1] strength = 2 } substrate { name = GaN alloy_y = -0.1 }\n"
         " database = \"my.in\" }",
         ""},
        {"global { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
         "}\nglobal { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 }",
         "Too many instances of 'global'.\nAt most 1 may be given; instance 2 stands in line 2."},
        {"global { temperature = 300 }",
         "Exactly one of the following must be present: 'simulate1D simulate2D "
         "simulate3D'."},
        {"global { simulate3D { } }", "Required object 'temperature' is missing."},
        {"global { simulate3D { } temperature = -1 }", "Item 'temperature' is out of range (0,1e+100)"},
        {"global { simulate3D { } temperature = 1 crystal_zb { x_hkl = [1, 0, 0, 1] y_hkl = 1 } }",
         "Vector 'x_hkl' has too many elements"},
        {"global { simulate3D { } temperature = 1 crystal_wz { x_hkl = 1 } }",
         "Required object 'y_hkl' is missing."},
        {"global { simulate3D { } temperature = 1 substrate { alloy_x = 0.2 } }",
         "Required object 'name' is missing."},
        {"gird { }", "Undeclared group 'gird'."},
    };
    for (const auto& c : cases) {
        // The same file is overwritten for each case, so no text can carry over into the next.
        write_file(file, c.text);
        const auto r = openInput(file);
        if (*c.message) {
            // The blank lines on both sides make the message match as a whole paragraph and not as
            // part of a longer one.
            EXPECT_NE(r.text.find(std::string("\n\n") + c.message + "\n\n"), std::string::npos)
                << c.text << r.text;
        } else
            EXPECT_FALSE(r.stopped) << c.text << r.text;
    }
}
