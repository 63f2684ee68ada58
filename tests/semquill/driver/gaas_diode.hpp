// The GaAs pn diode that tests make of the silicon diode of examples/semquill/diode.in: `side` nm of
// acceptors and as many of donors at 1e17 cm^-3, contacts on the first and the last `contact` nm, cells of
// `outer` nm refined to `junction` nm at the junction, the sweep `bias`. The numbers are text, so that the
// input holds them as they are written here.
#pragma once

#include <string>

#include "text_edit.hpp"

namespace test_support {

struct GaasDiodeGrid {
    const char* side;
    const char* outer;
    const char* junction;
    const char* contact;
};

inline std::string gaas_diode(const std::string& si, const GaasDiodeGrid& g, const std::string& bias) {
    const std::string side = g.side, outer = g.outer, junction = g.junction, contact = g.contact;
    std::string s = si;
    s = replaced(s, "$p_side = 4.0e6       # nm: 4 mm of p-type silicon", "$p_side = " + side);
    s = replaced(s, "$n_side = 2.5e6       # nm: 2.5 mm of n-type silicon", "$n_side = " + side);
    s = replaced(s, "substrate { name = \"Si\" }", "substrate { name = \"GaAs\" }");
    s = replaced(s, "binary { name = \"Si\" }", "binary { name = \"GaAs\" }");
    s = replaced(s, "binary { name = \"Si\" }", "binary { name = \"GaAs\" }");
    s = replaced(s, "bias = [0, 0.5] steps = 20", bias);
    s = replaced(s, "conc = 1e16", "conc = 1e17");
    s = replaced(s, "conc = 1e16", "conc = 1e17");
    std::string lines = "        line { pos = 0 spacing = ";
    lines += outer;
    lines += " }\n        line { pos = $junction spacing = ";
    lines += junction;
    lines += " }\n        line { pos = $length spacing = ";
    lines += outer;
    lines += " }\n";
    s = replaced(s,
                 "        line { pos = 0 spacing = 120000 }\n"
                 "        line { pos = $junction - 600 spacing = 20 }\n"
                 "        line { pos = $junction spacing = 10 }\n"
                 "        line { pos = $junction + 600 spacing = 20 }\n"
                 "        line { pos = $length spacing = 120000 }\n",
                 lines);
    std::string first = "x = [0, ";
    first += contact;
    first += "]";
    std::string last = "x = [$length - ";
    last += contact;
    last += ", $length]";
    s = replaced(s, "x = [0, 100000]", first);
    return replaced(s, "x = [$length - 100000, $length]", last);
}

} // namespace test_support
