// "$damping-parameters" (the four damping triples of the NEGF iteration) and
// "$scattering-mechanisms" (the incoherent processes, the acoustic-phonon
// constants, the artificial scattering in the contacts, the inner-iteration
// limits and the acceleration of the scattering integrals).
#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/negf_input_keys.hpp"
#include "green/negf_input_sections.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace sq3::input_driver_mod::sections {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using keys::hint;
using keys::section;

// One damping triple: given whole or not at all. True when given.
bool triple(section& s, const std::string& base, std::array<double, 3>& v) {
    double x = 0.0;
    // The key ending in "-1" alone decides whether the triple counts as given. Without it the
    // other two are not looked up and all three values become zero, which means no damping.
    if (!s.get(base + "-1", x)) {
        v = {};
        return false;
    }
    v[0] = x;
    // Once the first value is there, the other two are compulsory: for "Poisson-damping" the names
    // are "Poisson-damping-2" and "Poisson-damping-3", and a missing one stops the run.
    for (int k = 2; k <= 3; ++k) {
        const std::string name = base + "-" + std::to_string(k);
        if (!s.get(name, x)) {
            out::print({"missing damping information - ", name});
            out::print({"either set all 3 damping parameters or none"});
            stop();
        }
        at1(v, k) = x;
    }
    return true;
}

// One row of the table in damping_parameters: the key stem, the global array it fills and the
// lines to print. The pointer refers to the live settings, so storing through it takes effect at
// once.
struct triple_lines {
    const char* base;
    std::array<double, 3>* values;
    const char* given;
    const char* absent; // nullptr: nothing
    const char* warning;
};

// Keys of $scattering-mechanisms shared by the settings read and the re-read.
void contact_scat(section& s, bool with_hint) {
    if (s.get("contact_scat", gv::contact_scat)) {
        out::print({"maximum number of scattering events in the contacts:", gv::contact_scat});
        return;
    }
    if (with_hint) keys::hint_block(s, hint::integer);
    gv::contact_scat = 100;
    out::print({"setting the maximum number of scattering in the contacts to", gv::contact_scat});
}

// The fallback depends on which read this is: an absent key gives 1.0 eV on the settings read and
// 0.001 eV on the re-read. An absent key thus does not keep the earlier height.
void contact_sc_pot(section& s, bool settings_read) {
    if (!s.get("contact_sc_pot", gv::contact_sc_pot)) {
        out::print({"Specifier: ", s.specifier()});
        gv::contact_sc_pot = settings_read ? 1.0 : 0.001;
    }
    if (settings_read)
        out::write("(A,EN18.8,A)", {" setting the scattering potential height in the contacts to",
                                    gv::contact_sc_pot, " [eV]"});
    else
        out::print({"setting the scattering potential height in the contacts to",
                    static_cast<float>(gv::contact_sc_pot), " [eV]"});
}

// The general limit is settled first because it is the default of the three staged ones. With
// max_cycle_counter = 15 and only max_cycle_counter2 = 30 given, the stages become 15, 30 and 15.
void cycle_counters(section& s) {
    if (s.get("max_cycle_counter", nc::max_cycle_counter)) {
        out::print({"setting the maximum number of inner iterations to", nc::max_cycle_counter});
    } else {
        nc::max_cycle_counter = 20;
        out::print({"setting the maximum number of inner iterations to (default)", nc::max_cycle_counter});
    }
    static constexpr const char* lines[] = {
        "setting the maximum number of inner iterations (1) for by far not converged calculations to ",
        "setting the maximum number of inner iterations (2) for not converged calculations to ",
        "setting the maximum number of inner iterations (3) for almost converged calculations to ",
    };
    for (int k = 1; k <= 3; ++k) {
        int& element = at1(nc::max_cycle_counterv, k);
        if (s.get("max_cycle_counter" + std::to_string(k), element)) {
            out::print({lines[k - 1], element});
        } else {
            element = nc::max_cycle_counter;
            out::print({lines[k - 1], element, " (default)"});
        }
    }
}

// `note`: the word that is neither yes nor no is named (on the settings read).
void boost(section& s, bool note) {
    std::string value;
    const bool given = s.get("scattering_boost", value);
    // An absent key switches the boost off, also on the re-read. The factor and the limit below
    // are stored whether or not the boost is on.
    gv::boostl = given && keys::is_yes(value);
    if (given && note) keys::other_word(s, value, gv::boostl);
    if (gv::boostl) out::print({"using faster scattering with LO phonons and charged impurities"});
    // Read into a local first, so that a refused value never reaches sc_boost_factor. The factor
    // is the stride through the Ez intervals, so only 2 or more saves work; 1, 0 or a negative
    // entry gives the default 3.
    int factor = 0;
    if (s.get("scattering_boost_factor", factor) && factor > 1) {
        gv::sc_boost_factor = factor;
        out::print({"scattering integrals accelerated by a factor of", factor});
    } else {
        gv::sc_boost_factor = 3;
        out::print({"scattering integrals accelerated by a default factor of", 3});
    }
    if (!s.get("scattering_boost_limit", gv::sc_boost_limit)) gv::sc_boost_limit = 0.03;
    out::print({"scattering integrals accelerated up to a convergency limit of", gv::sc_boost_limit});
}

// Only a yes word switches this mechanism on; an absent key or another word switches it off.
// full_hint marks the re-read, which prints the longer hint but does not name an unrecognised
// word.
void electron_electron(section& s, bool full_hint) {
    std::string value;
    if (!s.get("electron-electron-scattering", value)) {
        if (full_hint)
            keys::hint_block(s, hint::yes_no);
        else
            out::print({"Specifier:", s.specifier()});
        out::print({"excluding the electron-electron scattering per default"});
        gv::electron_electronl = false;
        return;
    }
    gv::electron_electronl = keys::is_yes(value);
    if (!full_hint) keys::other_word(s, value, gv::electron_electronl);
    out::print({gv::electron_electronl ? "including electron-electron scattering"
                                       : "excluding electron-electron scattering"});
}

// An absent key keeps the value already in gv::pauli. Both the inelastic acoustic phonons and an
// optical-phonon entry call this, so one section can print the line twice.
void pauli_principle(section& s) {
    if (s.get("pauli_principle", gv::pauli))
        out::write("(A,F12.6,A)", {" Pauli value = ", gv::pauli, " (The correct value is 0.5d0.)"});
    else
        out::write("(A,F12.6,A)",
                   {" using the default Pauli value = ", gv::pauli, " (The correct value is 0.5d0.)"});
}

// Sets the elastic and inelastic switches together, so no branch leaves one of them from an
// earlier read. A missing key selects inelastic scattering, while an unknown word stops the run.
void acoustic_phonons(section& s) {
    constexpr const char* el_in = "including   elastic scattering with acoustic phonons";
    constexpr const char* el_ex = "excluding   elastic scattering with acoustic phonons";
    constexpr const char* inel_in = "including inelastic scattering with acoustic phonons";
    constexpr const char* inel_ex = "excluding inelastic scattering with acoustic phonons";
    constexpr const char* both = "The option 'both' is only for debugging purposes!";
    bool& elastic = gv::elastic_acoustic_phonon_scatteringl;
    bool& inelastic = gv::inelastic_acoustic_phonon_scatteringl;
    std::string value;
    if (!s.get("acoustic-phonon-scattering", value)) {
        keys::hint_block(s, hint::acoustic);
        out::print({std::string(el_ex) + " per default"});
        out::print({std::string(inel_in) + " per default"});
        elastic = false;
        inelastic = true;
    } else if (value == "elastic") {
        elastic = true;
        inelastic = false;
        out::print({el_in});
        out::print({inel_ex});
    } else if (value == "inelastic") {
        elastic = false;
        inelastic = true;
        out::print({el_ex});
        out::print({inel_in});
    } else if (keys::is_no(value)) {
        elastic = inelastic = false;
        out::print({el_ex});
        out::print({inel_ex});
    } else if (value == "both") {
        elastic = inelastic = true;
        for (const char* l : {both, el_in, inel_in, both})
            out::print({l});
    } else {
        keys::hint_block(s, hint::acoustic);
        out::print({"including elastic acoustic phonons per default"});
        stop();
    }
    // The Pauli value is read here only when inelastic scattering is on; the elastic branch does
    // not ask for it.
    if (inelastic) pauli_principle(s);
    if (s.get("artificial_acoustic", gv::artificial_acoustic)) {
        out::print({"using artificial prefactor for scattering with acoustic phonons!!!!!"});
        out::print({"artificial_acoustic: ", gv::artificial_acoustic});
    } else {
        // A prefactor of 1 leaves the scattering strength unchanged, and setting it here drops a
        // factor from an earlier read.
        gv::artificial_acoustic = 1.0;
    }
}

// The acoustic-phonon constants, given in nm, kg/m^3, m/s and eV; an absent
// one keeps its value.
void acoustic_constants(section& s) {
    // Stays null when the key is absent, so each dereference below is guarded by given.
    const std::vector<double>* lattice = nullptr;
    const bool given = s.get("lattice-constants", lattice);
    // Three entries are taken per axis and converted from nm to Angstrom: 0.565 becomes 5.65.
    if (given && lattice->size() == 3) {
        for (int k = 1; k <= 3; ++k)
            at1(pc::lattice_constv, k) = 10.0 * at1(*lattice, k);
    } else {
        if (given) {
            if (lattice->size() != 1) keys::check_count(s, *lattice, 3);
            // A single entry serves all three axes, so 0.565 stores 5.65 three times.
            pc::lattice_constv.fill(10.0 * lattice->front());
        }
        out::write("(A,F12.6,F12.6,F12.6,A)",
                   {" using ", pc::lattice_constv[0] / 10.0, pc::lattice_constv[1] / 10.0,
                    pc::lattice_constv[2] / 10.0,
                    given ? " [nm] for the lattice constants" : " [nm] for the lattice constants (default)"});
    }
    double v = 0.0;
    bool present = s.get("mass-density", v);
    // A cubic metre holds 1e30 cubic Angstrom, so 5000 kg/m^3 is stored as 5e-27 kg per cubic
    // Angstrom. The print below multiplies back, so the report stays in input units.
    if (present) pc::mass_density = v * 1e-30;
    out::print({"using ", pc::mass_density * 1e30,
                present ? " [kg/m^3] for the mass density" : " [kg/m^3] for the mass density (default)"});
    present = s.get("sound-velocity", v);
    // Stored in Angstrom per second: 5000 m/s becomes 5e13.
    if (present) pc::sound_velocity = v * 1e10;
    out::print({"using ", pc::sound_velocity / 1e10,
                present ? " [m/s] for the sound velocity" : " [m/s] for the sound velocity (default)"});
    // Already in eV, so it is read straight into the global without conversion.
    present = s.get("acoustic-deformation-potential", pc::acoustic_deformation_potential);
    out::print({"using ", pc::acoustic_deformation_potential,
                present ? " [eV] for the acoustic deformation potential"
                        : " [eV] for the acoustic deformation potential (default)"});
}

// A mechanism that every entry but no, No, NO switches on; absent it is off
// after the yes/no hint. True when the entry switched it on.
bool no_switch(section& s, const char* specifier, bool& target, const char* on, const char* off,
               const char* absent) {
    std::string value;
    if (!s.get(specifier, value)) {
        keys::hint_block(s, hint::yes_no);
        out::print({absent});
        target = false;
        return false;
    }
    target = !keys::is_no(value);
    keys::other_word(s, value, target);
    // A caller may pass a null `on` text and print its own line after a true result, as the
    // charged impurities do.
    if (target && on) out::print({on});
    if (!target) out::print({off});
    return target;
}

// Reads the mechanism switches one after another, each with its own rule for a missing key:
// optical phonons default to on, the others to off. The ballistic entry has to be read after the
// switches it clears.
void mechanisms(section& s) {
    std::string value;
    if (!s.get("optical-phonon-scattering", value)) {
        keys::hint_block(s, hint::yes_no);
        out::print({"including the polar optical phonons with Pauli principle per default"});
        // On this default path the "pauli_principle" key is not read, so the value already held
        // applies unless the acoustic phonons have read it.
        gv::pop_phononl = true;
    } else if (keys::is_no(value)) {
        gv::pop_phononl = false;
        out::print({"excluding optical phonons"});
    } else {
        gv::pop_phononl = true;
        keys::other_word(s, value, true);
        out::print({"including optical phonons"});
        pauli_principle(s);
    }
    electron_electron(s, false);
    // Plasmon scattering is switched on by yes only; it selects the plasmon
    // pair table of the set-up pass and the plasmon self-energies.
    const bool plasmon = s.get("plasmon-scattering", value);
    gv::plasmonl = plasmon && keys::is_yes(value);
    if (plasmon) keys::other_word(s, value, gv::plasmonl);
    out::print({gv::plasmonl ? "including plasmon scattering" : "excluding plasmon scattering"});
    if (no_switch(s, "charged-impurity-scattering", gv::charged_impl, nullptr, "excluding charged impurities",
                  "excluding charged impurities per default"))
        out::line(
            " including charged impurities (averaging over the charged impurity density (with respect to "
            "propagation coordinates))");
    if (no_switch(s, "interface-roughness-scattering", gv::inter_facel, "including interface roughness",
                  "excluding interface roughness", "excluding interface roughness per default")) {
        // Gaussian unless the entry asks for anything but yes.
        const bool correlation = s.get("gaussian_correlationL", value);
        // The correlation is looked up only when interface roughness is on; otherwise
        // gaussian_correlationl keeps its previous value.
        gv::gaussian_correlationl = !correlation || keys::is_yes(value);
        if (correlation) keys::other_word(s, value, gv::gaussian_correlationl);
        out::print({gv::gaussian_correlationl
                        ? "assuming Gaussian shaped in-plane roughness correlation"
                        : "assuming exponential shaped in-plane roughness correlation"});
    }
    no_switch(s, "alloy-scattering", gv::alloy_scatteringl, "including alloy scattering",
              "excluding alloy scattering", "excluding alloy scattering per default");
    // Must follow the reads above: a ballistic run clears switches they have just set, and an
    // earlier position would let those reads turn them on again. It also clears the acoustic
    // switches, which acoustic_phonons sets before this method is called.
    if (!s.get("ballistic-calculation", value)) {
        out::print({"incoherent scattering events included"});
        gv::ballisticl = false;
    } else if (keys::is_yes(value)) {
        out::line(" ballistic calculation - all incoherent scattering is ignored");
        gv::ballisticl = true;
        // The alloy and electron-electron switches stay: the self-energy
        // step skips every mechanism of a ballistic run.
        gv::charged_impl = gv::elastic_acoustic_phonon_scatteringl = gv::pop_phononl = false;
        gv::inelastic_acoustic_phonon_scatteringl = gv::inter_facel = false;
    } else {
        keys::other_word(s, value, false);
        out::line(" no ballistic calculation - implementing specified scattering mechanisms");
        gv::ballisticl = false;
    }
    // Evaluated for ballistic runs too; only a yes word selects the approximation, and an absent
    // key clears it.
    const bool tormig = s.get("tormig_approximation", value);
    gv::tormig_approximationl = tormig && keys::is_yes(value);
    if (tormig) keys::other_word(s, value, gv::tormig_approximationl);
    if (gv::tormig_approximationl) {
        out::print({"using the approximation similar to A. Tormig"});
        out::print({"all momentum dependence of scattering potential is ignored"});
    } else {
        out::print({"including the momentum dependence - correct version"});
    }
}

} // namespace

// With report false the triples are stored just the same and only the summary lines are left out;
// an incomplete triple still prints its message and stops.
void damping_parameters(int& line, bool report) {
    static const triple_lines triples[] = {
        {"Poisson-damping", &nc::poisson_dampingv,
         "got the poisson_damping as: ", "no damping in the poisson equation...",
         "Poisson-damping = 1d0 does not make sense in a self-consistent calculation."},
        {"scattering-self-energies-damping", &nc::self_dampingv,
         "got the self_damping as:    ", "no damping in the self-energies...",
         "scattering-self-energies = 1d0 does not make sense in a self-consistent calculation."},
        {"Poisson-slope-damping", &nc::poissonslope_dampingv,
         "got the slope_damping parameters (for boundaries): ", nullptr,
         "slope_damping = 1d0 does not make sense in a self-consistent calculation."},
        {"drift-vector-damping", &nc::drift_dampingv, "got the drift-vector-damping parameters: ", nullptr,
         "drift-vector-damping = 1d0 does not make sense in a self-consistent calculation."},
    };
    section s("$damping-parameters", line);
    while (s.next()) {
        for (const triple_lines& t : triples) {
            std::array<double, 3>& v = *t.values;
            // Called before the report test because this call does the storing.
            const bool given = triple(s, t.base, v);
            if (!report) continue;
            if (given)
                out::print(
                    {t.given, static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
            else if (t.absent)
                out::print({t.absent});
            // One value of exactly 1 among the three is enough, so 0.3, 0.5, 1.0 triggers the
            // line. It is only a warning: the values stay in force and the run continues.
            if (std::find(v.begin(), v.end(), 1.0) != v.end()) out::print({t.warning});
        }
    }
}

void scattering_mechanisms(int& line) {
    section s("$scattering-mechanisms", line);
    while (s.next()) {
        // Has to run before mechanisms, whose ballistic branch clears both acoustic switches; in
        // the opposite order a ballistic run would get its acoustic phonons back.
        acoustic_phonons(s);
        acoustic_constants(s);
        mechanisms(s);
        contact_scat(s, true);
        contact_sc_pot(s, true);
        cycle_counters(s);
        boost(s, true);
    }
}

// Refreshes only the contact scattering, the iteration limits, the boost and the electron-electron
// switch; the other mechanisms and the material constants keep what the settings read gave them. A
// key missing now falls back to its default and does not keep the value in use.
void scattering_mechanisms_again(int& line) {
    section s("$scattering-mechanisms", line);
    while (s.next()) {
        contact_scat(s, false);
        contact_sc_pot(s, false);
        cycle_counters(s);
        boost(s, false);
        // The electron-electron coupling table exists only when the set-up
        // allocated it for this mechanism; a later switch-on cannot use it.
        const bool before = gv::electron_electronl;
        // Overwrites the flag, which is why its former state is saved just above.
        electron_electron(s, true);
        // Only a change from off to on without the table is undone. A mechanism that was already
        // on stays on, a switch-off is always accepted, and a switch-on is accepted when the table
        // is allocated.
        if (gv::electron_electronl && !before && !gv::theta_wl_debyet5.allocated()) {
            gv::electron_electronl = false;
            out::print({"electron-electron scattering can only be switched on at the start of a run;"});
            out::print({"it stays off until the next run of the NEGF code."});
        }
    }
}

} // namespace sq3::input_driver_mod::sections
