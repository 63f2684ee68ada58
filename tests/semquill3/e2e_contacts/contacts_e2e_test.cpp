// Runs the built program on the pn-diode example with contacts on both of
// its clusters and a voltage sweep: the input driver reads both blocks at
// their places, and a contact input numbered 2 and 3 ends the run with the
// reader's framed message.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class ContactsRun : public sq3_run_fixture {
  protected:
    ContactsRun() : sq3_run_fixture("e2e_contacts_") {}
    static std::string with_contacts(const std::string& first, const std::string& second) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "gaas_pn_1d.in") +
               "\n$poisson-boundary-conditions\n"
               " poisson-cluster-number = " +
               first +
               "  region-cluster-number = 1  boundary-condition-type = ohmic\n"
               "   contact-control = voltage  applied-voltage = 0d0\n"
               " poisson-cluster-number = " +
               second +
               "  region-cluster-number = 2  boundary-condition-type = Ohmic\n"
               "   contact-control = voltage  applied-voltage = 0d0\n"
               "$end_poisson-boundary-conditions\n"
               "\n$voltage-sweep\n"
               " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1\n"
               "   step-size = 0.1d0  number-of-steps = 5\n"
               "$end_voltage-sweep\n";
    }
};

} // namespace

TEST_F(ContactsRun, DriverReadsContactsAndSweeps) {
    const auto r = run(with_contacts("1", "2"));
    EXPECT_TRUE(has_line(r.out, " done get_poisson_clusters")) << r.out;
    EXPECT_TRUE(contains(r.out, " number of voltage-sweeps =     1\n done get_voltage_sweep\n")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Processing of input file finished.")) << r.out;
}

TEST_F(ContactsRun, ContactsNumberedTwoAndThreeStop) {
    const auto r = run(with_contacts("2", "3"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "! Detected ERROR in SUBROUTINE get_poisson_clusters.           !\n"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " Poisson cluster numbers either not unique or not defined")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Check   =  F T")) << r.out;
    EXPECT_FALSE(contains(r.out, "done get_poisson_clusters"));
}
