// The reader of "$quantumstate-recombination-rates": the rates and their
// values, the input without the block, the numbering check and the message
// of every missing specifier with its place.
#include "input_parser/current_cluster/mod_quant_recombination.hpp"

#include "current_fixture.hpp"

namespace qr = sq3::mod_quant_recombination;

namespace {

// One complete entry except for its rate-number, so a test can put any number in front of it. The
// last test finds each "name = value" pair in this text by its exact spelling; a value changed
// here must be changed in that list too, or the find fails and the erase throws. The line break
// inside makes every entry two lines long, which the expected line number counts on.
const std::string full = "quantum-region = 2 vb-eigenstate = 1 cb-eigenstate = 3 netto-gen-rate = 2.5d21\n"
                         " x-left = 10d0 x-right = 30d0 threshold-frac = 0.6d0";

std::string rates(const std::string& body) {
    return "$quantumstate-recombination-rates\n" + body + "\n$end_quantumstate-recombination-rates\n";
}

class QuantumRatesInput : public CurrentTest {
  protected:
    // A test may read several times, and the device is always the same, so a block in `extra`
    // starts on the same line in every read.
    outcome read(const std::string& extra) {
        sq3::run_state::reset_all(); // every read parses its input anew
        return run_current(current_device(50, extra).text(),
                           [] { sq3::mod_get_quant_recombination::get_quant_recombination_input(); });
    }
};

TEST_F(QuantumRatesInput, RatesAndTheirValues) {
    // The second entry has a negative rate, x-left = 2 right of x-right = 1, and zeros: all of it
    // must be stored as written.
    const outcome r = read(rates(" rate-number = 1 " + full +
                                 "\n rate-number = 2 quantum-region = 1 vb-eigenstate = 0"
                                 " cb-eigenstate = 1 netto-gen-rate = -1d20 x-left = 2d0 x-right = 1d0"
                                 " threshold-frac = 0d0"));
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(qr::number_of_rates, 2);
    ASSERT_EQ(qr::quant_rec.size(), 2u);
    const auto& a = qr::quant_rec[0];
    EXPECT_EQ(a.quantum_region, 2);
    EXPECT_EQ(a.vb_eigenstate, 1);
    EXPECT_EQ(a.cb_eigenstate, 3);
    EXPECT_EQ(a.netto_gen_rate, 2.5e21);
    EXPECT_EQ(a.x_left, 10.0);
    EXPECT_EQ(a.x_right, 30.0);
    EXPECT_EQ(a.threshold_frac, 0.6);
    const auto& b = qr::quant_rec[1];
    EXPECT_EQ(b.quantum_region, 1);
    EXPECT_EQ(b.netto_gen_rate, -1e20);
    EXPECT_EQ(b.x_right, 1.0); // no value is range-checked
    // Reading fills the numbers of a record; its profile arrays stay unallocated.
    EXPECT_FALSE(a.profile_elv.allocated() || b.profile_hlv.allocated());
}

TEST_F(QuantumRatesInput, WithoutTheBlockOneRecordOfZeros) {
    // A count of 7 left standing would fail the check for 0 below.
    qr::number_of_rates = 7;
    const outcome r = read("");
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(qr::number_of_rates, 0);
    // The size is 1 although the count is 0, so loops over the rates have to go by number_of_rates
    // and not by the size of the vector.
    ASSERT_EQ(qr::quant_rec.size(), 1u);
    EXPECT_EQ(qr::quant_rec[0].quantum_region, 0);
    EXPECT_EQ(qr::quant_rec[0].netto_gen_rate, 0.0);
}

TEST_F(QuantumRatesInput, NumberingAndMissingSpecifiersStopWithTheirPlace) {
    // The device's blocks take 7 lines: the second entry starts on line 11.
    const outcome order = read(rates(" rate-number = 1 " + full + "\n rate-number = 3 " + full));
    EXPECT_TRUE(order.stopped);
    EXPECT_EQ(lines_of(order.out),
              (std::vector<std::string>{" rate numbers have to be ordered from 1 .. n",
                                        " keyword: $quantumstate-recombination-rates",
                                        " specifier: rate-number", " line in input file:          11"}))
        << order.out;

    const struct {
        std::string specifier, message;
    } missing[] = {
        {"quantum-region = 2", "missing specifier for quantum region"},
        {"vb-eigenstate = 1", "missing specifier for vb_eigenstate"},
        {"cb-eigenstate = 3", "missing specifier for cb_eigenstate"},
        {"netto-gen-rate = 2.5d21", "missing specifier for netto rates"},
        {"x-left = 10d0", "missing specifier for x-left "},
        {"x-right = 30d0", "missing specifier for x-right "},
        {"threshold-frac = 0.6d0", "missing specifier for threshold-frac "},
    };
    for (const auto& m : missing) {
        // Each round cuts one pair out of a fresh copy, so exactly one specifier is missing.
        std::string entry = full;
        entry.erase(entry.find(m.specifier), m.specifier.size());
        const outcome r = read(rates(" rate-number = 1 " + entry));
        EXPECT_TRUE(r.stopped) << m.message;
        const auto out = lines_of(r.out);
        ASSERT_EQ(out.size(), 4u) << r.out;
        EXPECT_EQ(out[0], " " + m.message);
        EXPECT_EQ(out[1], " keyword: $quantumstate-recombination-rates");
        // Up to the first blank the pair is the bare name: "x-left = 10d0" gives "x-left".
        EXPECT_EQ(out[2], " specifier: " + m.specifier.substr(0, m.specifier.find(' ')));
        // The first 20 characters are the fixed text; the line number behind them is not compared.
        EXPECT_EQ(out[3].substr(0, 20), " line in input file:");
    }
}

} // namespace
