// The recombination models give 0 where n p lies below its equilibrium value, so they hold no generation
// and a reverse current lacks the generation current of its depletion region. A run says so once, in the
// first step whose levels ask for a generation; a run whose steps ask for none (forward bias, and the
// unbiased step, where the levels differ by rounding alone and n p of a doped region lies below n_i^2 by its
// Fermi-Dirac degeneracy) does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gaas_diode.hpp"
#include "run_program.hpp"
#include "text_edit.hpp"

using test_support::read_file;
using test_support::replaced;

namespace {

const std::string note = "NOTE: The recombination models hold no generation";

std::string diode() {
    return read_file(std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill" / "diode.in");
}

// The GaAs pn diode: 10 um of acceptors and 10 um of donors at 1e17 cm^-3, contacts on the first and the
// last 100 nm, 50 nm cells refined to 1 nm at the junction, SRH recombination; the p contact at `bias`.
std::string gaasDiode(const std::string& bias) {
    return test_support::gaas_diode(diode(), {"10000", "50", "1", "100"}, bias);
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
        ++n;
    return n;
}

} // namespace

TEST(GenerationNote, ReverseBiasSaysOnceThatTheModelsHoldNoGeneration) {
    const struct {
        const char* name;
        std::string input;
        std::size_t notes;
        const char* first; // the step the note names
    } cases[] = {
        {"gaas_reverse", gaasDiode("bias = [0, -0.1] steps = 1"), 1, "(first in bias step 1 (sweep_001))"},
        {"silicon_to_minus_half_volt",
         replaced(diode(), "bias = [0, 0.5] steps = 20", "bias = [0, -0.5] steps = 20"), 1,
         "(first in bias step 1 (sweep_001))"},
        {"gaas_forward", gaasDiode("bias = [0, 0.5] steps = 5"), 0, ""},
        {"silicon_forward", diode(), 0, ""},
        {"silicon_unbiased", replaced(diode(), "bias = [0, 0.5] steps = 20", "bias = 0"), 0, ""},
    };
    for (const auto& c : cases) {
        const auto dir = test_support::fresh_dir(std::string("generation_note_") + c.name);
        test_support::write_file(dir / "diode.in", c.input);
        test_support::run_options o;
        o.cwd = dir;
        o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
        o.timeout_seconds = 300;
        const auto r = test_support::run_program(SEMQUILL_EXE, {"diode.in"}, o);
        EXPECT_EQ(count(r.out, note), c.notes) << c.name << "\n" << r.out.substr(0, 4000);
        if (c.notes > 0) {
            EXPECT_NE(r.out.find(note), std::string::npos) << c.name;
        }
        if (*c.first) {
            const auto at = r.out.find(note);
            ASSERT_NE(at, std::string::npos) << c.name;
            EXPECT_NE(r.out.substr(at, r.out.find('\n', at) - at).find(c.first), std::string::npos)
                << c.name << ": " << r.out.substr(at, 300);
        }
    }
}
