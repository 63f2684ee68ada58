// The silicon pn diode that semquill's diode, relaxation and acceptance tests and its diode benchmark run: by
// default 2 um long, 1e16 cm^-3 of boron on its first half and of phosphorus on the rest, ohmic contacts on
// a cell at either end, constant mobility and SRH, the current-Poisson loop at up to 200 iterations to a
// residual of 1e-10 with alpha_classical 0.5. With `resistor` phosphorus throughout; with `width` a bar in
// two dimensions of that width, its regions rectangles across it. Lengths in nm.
#pragma once

#include <string>

namespace test_support {

struct SiDiode2um {
    std::string output = "output/diode"; // the output directory
    int length = 2000;                   // the doping changes at half of it
    std::string xgrid = "line { pos = 0 spacing = 10 } line { pos = 2000 spacing = 10 }"; // within xgrid { }
    std::string pContact = "[0, 10]", nContact = "[1990, 2000]"; // the contacts' x ranges
    std::string pBias = "[0, 0.5] steps = 20";                   // the p contact's bias
    std::string generation;     // the rate (cm^-3 s^-1) generated in both regions; empty: none
    std::string classicalExtra; // groups of the classical group after its bands, each after a blank
    std::string currentsExtra;  // lines at the end of the currents group, each ending in a line end
    std::string controls =
        "iterations = 200 residual = 1e-10 alpha_classical = 0.5"; // of solve_current_poisson
    std::string globalExtra; // lines at the end of the global group, each ending in a line end
    bool resistor = false;   // phosphorus on both halves
    int width = 0;           // nm; 0: one dimension
    std::string ygrid;       // within ygrid { }, with a width

    // The input text.
    std::string text() const {
        // A line along x, or a rectangle across the width in two dimensions.
        const auto shape = [&](const std::string& x) {
            return width > 0 ? "rectangle { x = " + x + " y = [0, " + std::to_string(width) + "] }"
                             : "line { x = " + x + " }";
        };
        const auto region = [&](const std::string& x, const char* dopant) {
            return "    region { " + shape(x) + " binary { name = \"Si\" } doping { constant { " +
                   "name = " + dopant + " conc = 1e16 } }" +
                   (generation.empty()
                        ? " }\n"
                        : "\n             generation { constant { rate = " + generation + " } } }\n");
        };
        const std::string half = std::to_string(length / 2), end = std::to_string(length);
        return std::string("\nglobal {\n") + (width > 0 ? "    simulate2D {}\n" : "    simulate1D {}\n") +
               "    crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] }\n"
               "    temperature = 300\n"
               "    substrate { name = \"Si\" }\n" +
               globalExtra +
               "}\n"
               "run { solve_current_poisson { " +
               controls +
               " } }\n"
               "output { directory = \"" +
               output + "\" }\ngrid { xgrid { " + xgrid + " }" +
               (width > 0 ? " ygrid { " + ygrid + " }" : "") +
               " }\n"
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
               region("[0, " + half + "]", resistor ? "P" : "B") +
               region("[" + half + ", " + end + "]", "P") + "    region { " + shape(pContact) +
               " contact { name = p } }\n    region { " + shape(nContact) +
               " contact { name = n } }\n"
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
