/*
 * Sets the energy window of an eigenvalue search from a band edge and a cutoff, and words the
 * messages that tell a user which setting placed a window or filter cutoff. Electron windows
 * extend upwards from the edge and hole windows downwards. The functions returning strings print
 * nothing themselves, so their caller decides when the text appears.
 */
#include "common/output.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/get_control_numeric.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "input_parser/block_entries.hpp"

#include <string>

namespace sq3::mod_sg_1d {

// An edge of 0.5 with a cutoff of 0.3 gives [0.5, 0.8] for electrons and [0.2, 0.5] for holes. For
// any other carrier Emin and Emax keep the caller's values, and the closing line reports those.
void geteminemaxforevspectrum(std::string_view chargeC, double edge, double& Emin, double& Emax) {
    // Only the first two characters count, so longer names starting with el or hl are accepted.
    const std::string_view carrier = chargeC.substr(0, 2);
    if (carrier == "el") {
        const double cutoff = control_numeric::schroedingerchearnelcutoff;
        Emin = edge;
        Emax = Emin + cutoff;
        out::write("(A)", {" Emax =        Emin + 'schroedinger-chearn-el-cutoff' ="});
        out::write("(A,F11.6,A,F11.6,A,F11.6,A)",
                   {"      = ", Emin, " + ", cutoff, "                     = ", Emax, " [eV]"});
    } else if (carrier == "hl") {
        const double cutoff = control_numeric::schroedingerchearnhlcutoff;
        Emax = edge;
        Emin = Emax - cutoff;
        out::write("(A)", {" Emin =        Emax - 'schroedinger-chearn-hl-cutoff' ="});
        out::write("(A,F11.6,A,F11.6,A,F11.6,A)",
                   {"      = ", Emax, " - ", cutoff, "                     = ", Emin, " [eV]"});
    }
    out::write("(A,EN16.6,A,EN16.6,A)",
               {" Calculating eigenvalues in energy interval [", Emin, ",", Emax, "] [eV]."});
}

// Here cutoff is the resulting energy, not the width read from the input: edge 0.5 and a setting
// of 0.3 for electrons go with cutoff 0.8. It is printed as passed, without being recomputed.
// Every carrier other than hl is worded as electrons.
void place_filter_cutoff(std::string_view chargeC, double edge, double cutoff, int count) {
    const bool holes = chargeC.substr(0, 2) == "hl";
    const std::string_view specifier =
        holes ? "schroedinger-chearn-hl-cutoff" : "schroedinger-chearn-el-cutoff";
    out::write("(A,ES14.6,A,ES14.6,A,A,A,A,A,A,I0,A,A,A)",
               {" The cutoff of the filter,", cutoff, " eV, is the band edge,", edge, " eV, ",
                holes ? "minus" : "plus", " '", specifier, "' ",
                get_control_numeric::real_setting_place(specifier) + ": the ", count,
                " states asked for must lie ", holes ? "above" : "below",
                " it, and it within the bounds of the spectrum."});
}

namespace {

// Ends in an open "is " that both callers complete with the origin of the bounds.
std::string window_of(double Emin, double Emax) {
    return out::sformat("(A,ES14.6,A,ES14.6,A)",
                        {" The window of the contour solver, [Emin,Emax] = [", Emin, ",", Emax, "] eV, is "});
}

} // namespace

// Names the bound derived from the cutoff: Emax minus it for holes, Emin plus it otherwise.
std::string window_cutoff_place(std::string_view chargeC, double Emin, double Emax) {
    const bool holes = chargeC.substr(0, 2) == "hl";
    const std::string_view specifier =
        holes ? "schroedinger-chearn-hl-cutoff" : "schroedinger-chearn-el-cutoff";
    return window_of(Emin, Emax) + (holes ? "Emax minus '" : "Emin plus '") + std::string(specifier) + "' " +
           get_control_numeric::real_setting_place(specifier) +
           ": it must hold fewer states than the subspace M0.";
}

// For windows given by two input entries: each bound is named with its keyword and line, or with a
// note that the keyword does not give it.
std::string window_entries_place(std::string_view keyword, std::string_view low, std::string_view high,
                                 double Emin, double Emax) {
    std::string text = window_of(Emin, Emax);
    for (const std::string_view specifier : {low, high}) {
        double value = 0;
        // Reset for each specifier, so a line number found for low cannot carry over to high; a
        // positive value means the entry was given.
        int line = 0;
        block_entries::count_given(keyword, block_entries::source::input_file, specifier, value, line);
        text += "'";
        text += specifier;
        text += "' ";
        if (line > 0) {
            text += out::sformat("(A,A,A,I0,A,A,A)",
                                 {"(", keyword, ", line ", line, " of ", block_entries::input_file(), ")"});
        } else {
            text += "(";
            text += keyword;
            text += " does not give it)";
        }
        if (specifier == low) text += " to ";
    }
    return text + ": it must hold fewer states than the subspace M0.";
}

} // namespace sq3::mod_sg_1d
