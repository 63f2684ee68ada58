// Runs the built program on the ballistic barrier example (0.05 V, 50 x 60
// energy grids, no doping) with each contact model computing the leads
// ("contact_scat" >= 1) instead of keeping the coherent set-up's values
// ("contact_scat = 0"). In a ballistic lead the exact surface self-energy
// is a fixed point of every model, so the transmission and the current of
// the bias point are the coherent ones to the files' six digits.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::numbers_of;
using test_support::replaced;

namespace {

// The driver's line (list-directed, so a second blank), then the banner.
struct model_case {
    const char* type;
    const char* scattering; // the lines that replace "contact_scat = 0"
    std::vector<std::string> lines;
    bool inner; // called in the inner cycle too
};

// The test names and messages show the contact type.
void PrintTo(const model_case& c, std::ostream* os) {
    *os << c.type;
}

const model_case model_cases[] = {
    {"direct",
     " contact_scat = 1\n",
     {"  Using direct contacts, or entropic contacts.", " direct contacts!"},
     true},
    {"indirect",
     " contact_scat = 1\n",
     {"  Using inirect contacts.", "  Using indirect contacts.", " indirect contacts!"},
     true},
    {"laser", " contact_scat = 1\n", {"  Using laser contacts.", " indirect laser contacts!"}, true},
    // Without the artificial broadening the periodic blocks are the ideal lead.
    {"periodic",
     " contact_scat = 1\n contact_sc_pot = 0d0\n",
     {"  Using periodic contacts.", " get_laser_contacts3: periodic contacts!"},
     true},
    {"real_periodic",
     " contact_scat = 2\n contact_sc_pot = 0d0\n",
     {"  Using real periodic contacts.", " real_periodic contacts!"},
     false},
};

class NegfContactModels : public sq3_run_fixture, public ::testing::WithParamInterface<model_case> {
  protected:
    NegfContactModels() : sq3_run_fixture("e2e_negf_contacts_") {}
    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "negf_barrier_1d.in");
    }
    // The example with the contact type and the settings of the leads.
    static std::string with_contacts(const std::string& type, const std::string& scattering) {
        return replaced(replaced(example(), " type = direct\n", " type = " + type + "\n"),
                        " contact_scat               = 0\n", scattering);
    }
    fs::path negf() const { return ran_in / "output" / "NEGF_data"; }
    // Every number of the file, in order.
    std::vector<double> numbers(const fs::path& file) const {
        std::vector<double> v;
        for (const auto& l : lines_of(read_file(file)))
            for (double x : numbers_of(l))
                v.push_back(x);
        return v;
    }
};

} // namespace

TEST_P(NegfContactModels, KeepsTheBallisticTransmissionAndCurrent) {
    const model_case& c = GetParam();
    const auto ref = run_shared(example());
    ASSERT_EQ(ref.status, 0) << test_support::ending(ref.out, 5);
    const auto transmission = numbers(negf() / "transmission_ind000.dat");
    const auto iv = numbers(negf() / "IV_characteristics1D_NEGF.dat");
    ASSERT_EQ(transmission.size(), 120u);
    ASSERT_EQ(iv.size(), 3u);
    EXPECT_NEAR(iv[1], 1.41814e5, 1.0);

    const auto r = run(with_contacts(c.type, c.scattering));
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 5);
    for (const std::string& l : c.lines)
        EXPECT_TRUE(has_line(r.out, l)) << l;
    // After each Poisson step, and in the first inner pass of each.
    const auto outer = test_support::count_of(r.out, "Start main convergence loop");
    const auto inner = test_support::count_of(r.out, " Inner cycle has finished.");
    EXPECT_EQ(test_support::count_of(r.out, c.lines.back() + "\n"), outer + (c.inner ? inner : 0));
    const auto t = numbers(negf() / "transmission_ind000.dat");
    ASSERT_EQ(t.size(), transmission.size());
    for (std::size_t k = 0; k < t.size(); ++k)
        EXPECT_NEAR(t[k], transmission[k], 1e-10 * std::abs(transmission[k])) << k;
    EXPECT_EQ(numbers(negf() / "IV_characteristics1D_NEGF.dat"), iv);
    if (std::string(c.type) == "periodic") return;
    // The contact spectrum of the left block: c_nz - 1 lines of 60 values.
    const auto spec = lines_of(read_file(negf() / "contact" / "contact_spec.mtx"));
    ASSERT_FALSE(spec.empty());
    for (const auto& l : spec)
        EXPECT_EQ(numbers_of(l).size(), 60u);
}

INSTANTIATE_TEST_SUITE_P(Models, NegfContactModels, ::testing::ValuesIn(model_cases),
                         [](const ::testing::TestParamInfo<model_case>& i) {
                             return std::string(i.param.type);
                         });
