// The 2 um silicon pn diode that semquill's diode tests and its diode benchmark run: 1e16 cm^-3 of boron on
// 0 .. 1000 nm and of phosphorus on 1000 .. 2000 nm, ohmic contacts on a cell at either end, constant
// mobility and SRH, the current-Poisson loop at up to 200 iterations to a residual of 1e-10 with
// alpha_classical 0.5. Lengths in nm.
#pragma once

#include <string>

namespace test_support {

struct SiDiode2um {
    std::string output = "output/diode"; // the output directory
    std::string xgrid = "line { pos = 0 spacing = 10 } line { pos = 2000 spacing = 10 }"; // within xgrid { }
    std::string pContact = "[0, 10]", nContact = "[1990, 2000]"; // the contacts' x ranges
    std::string pBias = "[0, 0.5] steps = 20";                   // the p contact's bias
    std::string generation;     // the rate (cm^-3 s^-1) generated in both regions; empty: none
    std::string classicalExtra; // groups of the classical group after its bands, each after a blank
    std::string currentsExtra;  // lines at the end of the currents group, each ending in a line end

    // The input text.
    std::string text() const {
        const auto region = [&](const char* x, const char* dopant) {
            return std::string("    region { line { x = ") + x +
                   " } binary { name = \"Si\" } doping { constant { " + "name = " + dopant +
                   " conc = 1e16 } }" +
                   (generation.empty()
                        ? " }\n"
                        : "\n             generation { constant { rate = " + generation + " } } }\n");
        };
        return "\nglobal {\n"
               "    simulate1D {}\n"
               "    crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] }\n"
               "    temperature = 300\n"
               "    substrate { name = \"Si\" }\n"
               "}\n"
               "run { solve_current_poisson { iterations = 200 residual = 1e-10 alpha_classical = 0.5 } }\n"
               "output { directory = \"" +
               output + "\" }\ngrid { xgrid { " + xgrid +
               " } }\n"
               "contacts {\n"
               "    ohmic { name = p bias = " +
               pBias +
               " }\n"
               "    ohmic { name = n bias = 0 }\n"
               "}\n"
               "impurities {\n"
               "    acceptor { name = B degeneracy = 4 energy = 0.045 }\n"
               "    donor { name = P degeneracy = 2 energy = 0.045 }\n"
               "}\n"
               "structure {\n" +
               region("[0, 1000]", "B") + region("[1000, 2000]", "P") +
               "    region { line { x = " + pContact +
               " } contact { name = p } }\n    region { line { x = " + nContact +
               " } contact { name = n } }\n"
               "}\n"
               "classical { Delta {} HH {} LH {}" +
               classicalExtra +
               " }\n"
               "poisson {}\n"
               "currents {\n"
               "    mobility_model = constant\n"
               "    recombination_model { SRH = yes }\n" +
               currentsExtra + "}\n";
    }
};

} // namespace test_support
