/*
 * Turns a crystal, carrier, band number and form into a fixed-width label by checking each
 * argument and then indexing a constant table.
 */
#include "store_data/potentials/mod_default.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

namespace sq3::bandnames {

namespace {

// Drops trailing blanks so that blank-padded arguments compare equal to the bare words; the result
// still points into the caller's characters.
std::string_view rtrim(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// [crystal zb, wz][carrier el, hl][band 1-3]: long and short form.
struct label {
    const char* long_form;
    const char* short_form;
};
// Wurtzite electron bands 2 and 3 hold dashes, so asking for them yields a placeholder label
// instead of a stop.
const label labels[2][2][3] = {
    {{{"Gamma", "Gamma"}, {"L", "L"}, {"X", "X"}},
     {{"heavy hole", "hh"}, {"light hole", "lh"}, {"split-off hole", "so"}}},
    {{{"Gamma", "Gamma"}, {"---", "---"}, {"---", "---"}},
     {{"heavy hole", "hh"}, {"light hole", "lh"}, {"crystal field split-off hole", "ch"}}}};

} // namespace

std::string getbandname(std::string_view crystalc, std::string_view chargec, int band,
                        std::string_view long_or_shortc) {
    const std::string_view crystal = rtrim(crystalc);
    if (crystal != "zb" && crystal != "wz") {
        out::print({"Error GetBandName: crystalC ill-defined. crystalC = ", crystal});
        stop();
    }
    if (band < 1 || band > 3) {
        out::print({"Error GetBandName: band out of range (1 <= band <= 3). band = ", band});
        stop();
    }
    const std::string_view charge = rtrim(chargec);
    if (charge != "el" && charge != "hl") {
        out::print({"Error GetBandName: chargeC ill-defined. chargeC = ", charge});
        stop();
    }
    const std::string_view form = rtrim(long_or_shortc);
    if (form != "long" && form != "short") {
        out::print({"Error GetBandName: long_or_shortC ill-defined. long_or_shortC = ", form});
        stop();
    }
    // The checks above must come first, since each comparison sends any other word to index 0. For
    // "wz", "hl", band 3 this reads labels[1][1][2].
    const label& l = labels[crystal == "wz"][charge == "hl"][band - 1];
    std::string r = form == "long" ? l.long_form : l.short_form;
    // The longest label has 28 characters, so this pads and does not cut; a label over 30 would be
    // truncated.
    r.resize(30, ' ');
    return r;
}

} // namespace sq3::bandnames
