// Output files of the k.p CBR mode: the headers by lead count (the counts
// file loses the lines of earlier calls), the density-of-states file with a
// line per energy, the density scale, and a lead count without a header.
#include "CBR/cbr_data.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_files.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <fstream>
#include <string>

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace kc = sq3::cbr_kp::constants;
namespace cr = sq3::cbr_kp::common_routines;
using test_support::contains;
using test_support::run_captured;

namespace {
std::string read(const std::string& name) {
    std::ifstream f(name);
    return {std::istreambuf_iterator<char>(f), {}};
}
} // namespace

TEST(KpOutputFiles, HeadersDensityOfStatesAndScale) {
    cbr_test::scratch work;
    struct row {
        int leads;
        const char* header;
    };
    for (const row& r :
         {row{2, " Energy       T12\n"}, row{3, " Energy       T12             T13             T23\n"},
          row{4, " Energy       T12             T13             T14             T23             T24          "
                 "   T34\n"}}) {
        cc::num_leads = r.leads;
        cr::append_line("num_states_kp.dat", " 0.0 1 2 3 4");
        const auto out = run_captured([] { cr::open_output(); });
        ASSERT_FALSE(out.stopped()) << out.out;
        EXPECT_EQ(read("transmission_kp.dat"), r.header);
        EXPECT_EQ(read("num_states_kp.dat"), " energy[eV] forw_prop forw_evan backw_prop backw_evan\n");
        EXPECT_EQ(read(cr::getfilename(r.leads, "", "k_dispersion")), " energy[eV] k_out[1/Angstrom]\n");
        EXPECT_TRUE(contains(out.out, " Open group_velocity_lead1_kp.dat on unit =    21"));
    }
    cc::num_leads = 5;
    const auto bad = run_captured([] { cr::open_output(); });
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(contains(bad.out, "Error in 'open_output': Define more leads."));

    // Density of states: a line per energy, dos / 2 pi; the scale for 5 Angstrom.
    cc::num_energy_gridpoints = 3;
    cm::energygridv.allocate({3});
    for (int i = 1; i <= 3; ++i)
        cm::energygridv(i) = 0.01 * i;
    sq3::array1<double> dos({3}, 0.0);
    dos(2) = 2 * 3.141592653589793;
    cr::density_output(false, 0, dos);
    EXPECT_EQ(read("DOS_kp.dat"), " energy[eV] DOS[units?] \n   0.100000E-01   0.000000E+00\n"
                                  "   0.200000E-01   0.100000E+01\n   0.300000E-01   0.000000E+00\n");
}
