// "$contact-type": the contact model of the NEGF mode and its options (the
// occupation and potential in the leads, the averaging ranges of periodic
// contacts, the contact temperatures, the charge target, the drift vectors
// and the slope limit). The averaging ranges widen the contact blocks.
#include "common/output.hpp"
#include "green/global_variables.hpp"
#include "green/negf_input_keys.hpp"
#include "green/negf_input_sections.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"

#include <algorithm>
#include <string>

namespace sq3::input_driver_mod::sections {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
using keys::section;

constexpr const char* keyword = "$contact-type";

// The word must equal one of the listed spellings exactly, and the first matching entry sets the
// letter. A missing or unknown word is reported and falls back to direct contacts, and the read
// goes on.
void model(section& s) {
    struct kind {
        const char* spellings[4];
        char letter;
        bool entropic;
        const char* line;
    };
    // Entries with fewer than four spellings leave null pointers at the end of the array, which
    // the comparison below skips. Entropic shares the letter D with direct; only entropicl tells
    // the two apart.
    static constexpr kind kinds[] = {
        {{"direct", "DIRECT", "Direct"}, 'D', false, "Using direct contacts"},
        {{"indirect", "INDIRECT", "Indirect"}, 'I', false, "Using indirect contacts"},
        {{"entropic", "Entropic", "ENTROPIC"},
         'D',
         true,
         "Using direct contacts with drift vectors for maximal entropy in the contacts"},
        {{"laser", "LASER", "Laser"}, 'L', false, "Using laser contacts"},
        {{"real_periodic", "REAL_PERIODIC", "Real_periodic", "Real_Periodic"},
         'R',
         false,
         "Using real_periodic contacts"},
        {{"periodic", "PERIODIC", "Periodic"}, 'P', false, "Using periodic contacts"},
    };
    std::string value;
    const bool given = s.get("type", value);
    for (const kind& k : kinds) {
        if (!given || std::none_of(std::begin(k.spellings), std::end(k.spellings),
                                   [&](const char* w) { return w && value == w; }))
            continue;
        gv::contact_typec = k.letter;
        // Set only here, never cleared by the reader.
        if (k.entropic) gv::entropicl = true;
        out::print({k.line});
        // The limit is read for the two periodic models alone; for the other types
        // contact_sc_limit keeps the value it had.
        if (k.letter == 'R' || k.letter == 'P') {
            if (s.get("contact_sc_limit", gv::contact_sc_limit))
                out::print(
                    {"reducing artificial scattering in the leads with a factor of", gv::contact_sc_limit});
            else
                gv::contact_sc_limit = 0.05;
        }
        return;
    }
    gv::contact_typec = 'D';
    out::line("");
    out::print({"*********************ERROR***********************"});
    out::print({"No readable statement given for the contact type!"});
    out::print({"Setting the contact to default type: direct"});
}

// The comparison is exact, so a spelling outside this list, such as "PERIODIC", counts as no.
bool periodic_word(const std::string& v) {
    return v == "periodic" || v == "yes" || v == "YES" || v == "Yes";
}

void occupation(section& s) {
    std::string value;
    const bool given = s.get("contact_occupation", value);
    if (given && periodic_word(value)) {
        gv::contact_occl = true;
        out::print({"using quasi periodic electron distribution in the contacts"});
    } else if (given && (value == "heated" || value == "HEATED" || value == "Heated")) {
        gv::contact_occl = false;
        // heated_part is the weight of the heated electrons: with 0.25, the lesser boundary
        // self-energy of the indirect bulk contacts mixes a quarter of the Fermi function shifted
        // by the bias with three quarters of the unshifted one. Without this number the heated
        // model has no weight to use, so the plain Fermi distribution is restored.
        if (s.get("heated_part", gv::heated_part)) {
            gv::heated_leadsl = true;
            out::print({"setting the relative contribution of heated electrons to:", gv::heated_part});
        } else {
            out::print({"missing information for heated electrons in the leads!"});
            out::print({"setting contact_occupation to the default entry - Fermi distribution"});
            gv::heated_part = 0.0;
            gv::heated_leadsl = false;
        }
    } else {
        out::print({"using fermi distribution in the contacts"});
        gv::heated_leadsl = gv::contact_occl = false;
        gv::heated_part = 0.0;
    }
    const bool poisson = s.get("contact_poisson", value);
    // The presence test comes first, since value has already served for the occupation and need
    // not belong to this key.
    gv::contact_poissl = poisson && periodic_word(value);
    if (poisson) keys::other_word_as(s, value, gv::contact_poissl ? "yes" : "no", true);
    out::print({gv::contact_poissl
                    ? "using quasi periodic poisson potential in the contacts"
                    : "using flat conduction band in the contacts (except external potentials)"});
}

// A grid point of the periodicity averaging, 1 to nz.
bool averaging_point(section& s, const char* specifier, int& point) {
    // An out-of-range entry is treated like a missing one: point stays untouched and the caller
    // takes its default. Index 0 and nz + 1 are both refused.
    int v = 0;
    if (!s.get(specifier, v) || v < 1 || v > nc::nz) return false;
    point = v;
    return true;
}

// Fills periodic_boundarym in the order left start, left end, right start, right end, then makes
// the contact block wide enough for both ranges.
void averaging_ranges(section& s) {
    std::array<int, 4>& p = gv::periodic_boundarym;
    // Left: the points 1 and 2 by default; right: their mirror nz - 1 and nz.
    struct point {
        const char* specifier;
        const char* line;
        int fallback;
        bool left;
    };
    // Built on each call, because the right-hand defaults depend on the current nz, which must
    // therefore be set before this section is read.
    const point points[] = {
        {"start_left", "the start point for the periodicity averaging on the left is", 1, true},
        {"end_left", "the end point for the periodicity averaging on the left is", 2, true},
        {"start_right", "the start point for the periodicity averaging on the right is ", nc::nz - 1, false},
        {"end_right", "the end point for the periodicity averaging on the right is", nc::nz, false},
    };
    for (int k = 1; k <= 4; ++k) {
        const point& q = points[k - 1];
        int& target = at1(p, k);
        if (averaging_point(s, q.specifier, target)) {
            out::print({q.line, target});
            continue;
        }
        target = q.fallback;
        if (q.left) {
            keys::place(s);
            out::print({"taking the default value:", target});
        } else {
            out::print({"Specifier: ", s.specifier()});
            out::print({"taking the default value: ", target});
        }
    }
    // The block width only ever grows here. It must hold each averaging range, and nr_dself + 1
    // points are the fewest in which a diagonal at offset nr_dself has an element. Default ranges
    // of 2 points and nr_dself = 4 give 5, while an earlier width of 8 stays 8. A range whose end
    // lies before its start gives zero or less and loses to the other terms.
    nc::c_nz = std::max({nc::c_nz, p[1] - p[0] + 1, p[3] - p[2] + 1, nc::nr_dself + 1, 1});
}

// The defaults cascade from device to contacts to the single contact, so the order of the reads
// matters. With 77 K for the contacts, 100 K for the left one and nothing for the right, the
// result is 100 K left and 77 K right.
void temperatures(section& s) {
    namespace pc = physical_constants;
    if (s.get("contact_temperature", gv::contact_temperature)) {
        out::write("(A,F18.8,A)", {" the temperature of the electrons in the contacts is: ",
                                   gv::contact_temperature, " [K]"});
    } else {
        gv::contact_temperature = pc::temperature;
        out::write("(A,F18.8,A)", {" setting temperature in the contact to the one in the device: ",
                                   gv::contact_temperature, " [K]"});
    }
    if (s.get("left_contact_temperature", gv::left_contact_temperature)) {
        out::print(
            {"the temperature of the electrons in the left contact is:", gv::left_contact_temperature});
    } else {
        gv::left_contact_temperature = gv::contact_temperature;
        out::print({"setting temperature in the left contact to", gv::left_contact_temperature});
    }
    if (!s.get("right_contact_temperature", gv::right_contact_temperature))
        gv::right_contact_temperature = gv::contact_temperature;
    if (s.get("contact_den_diff", gv::contact_den_diff)) {
        out::print({"the difference (left-right) of the local charges near the contacts should be",
                    gv::contact_den_diff});
    } else {
        gv::contact_den_diff = 0.0;
        out::print({"charge neutral contacts as the final goal (if possible)"});
    }
}

// The drift vector of a contact (1/Angstrom); -1e-10 marks one not given.
void drift(section& s, const char* specifier, const char* line, double& target) {
    if (s.get(specifier, target))
        out::print({line, target, "[1/Angstrom]"});
    else
        target = -1e-10;
}

// Since the marker is a small negative number and not zero, an explicit zero drift stays
// distinguishable from an absent entry.
void drifts(section& s) {
    drift(s, "left_drift", "setting the drift vector in the left contact to", gv::left_drift);
    drift(s, "right_drift", "setting the drift vector in the right contact to", gv::right_drift);
}

// The limit is stored for every contact type but reported only for entropic contacts.
void slope_limit(section& s) {
    const bool given = s.get("slope_limit", gv::slope_limit);
    if (!given) gv::slope_limit = 0.01;
    if (gv::entropicl)
        out::print({given ? "slope of the poisson potential gets changed if convergency <"
                          : "default: slope of the poisson potential gets changed if convergency <",
                    gv::slope_limit});
}

} // namespace

void contact_type(int& line) {
    section s(keyword, line);
    while (s.next()) {
        // Comes before slope_limit, which looks at the entropicl flag set here.
        model(s);
        occupation(s);
        averaging_ranges(s);
        temperatures(s);
        drifts(s);
        slope_limit(s);
    }
}

// The re-read is limited to what may change during a run. With entropic contacts the drift vectors
// are left alone, because reading them again would replace the current values by those of the
// input or by the marker for an absent entry. Otherwise only the drift vectors are read, and a key
// no longer present resets its vector to that marker.
void contact_type_again(int& line) {
    section s(keyword, line);
    while (s.next()) {
        if (gv::entropicl)
            slope_limit(s);
        else
            drifts(s);
    }
}

} // namespace sq3::input_driver_mod::sections
