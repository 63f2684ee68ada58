/*
 * Writes a text report of the piezoelectric, pyroelectric and interface charges of a
 * one-dimensional structure. interface_density_output first has the interface charges computed
 * from the present potential, then opens the file and passes it to a report object, which formats
 * the three sections. The polarization charges are only read from their store, so they must have
 * been computed earlier; arrays that were not allocated are reported as 0.
 */
#include "profiles/interface_density_output.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "densities/add_interface_states.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/field_text.hpp"
#include "profiles/fermi_levels.hpp"
#include "store_data/polarizations.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <string>

namespace sq3::out_routines1d {

namespace {

namespace g = gitter;
namespace pol = polarizations;

// Lets the report run when a polarization was not computed: the line is still written, with a
// charge of 0.
double value_at(const array1<double>& v, int i) {
    return v.allocated() ? v(i) : 0.0;
}

// Holds the open file by reference, so the file must outlive it, together with the one factor used
// for the second unit.
struct report {
    field_text::text_file& f;
    double scale; // C/m^2 to 1E12 |e| / cm^2

    void free(std::initializer_list<out::item> items) { f.line(fortran_format::free_format(items)); }
    void empty() { f.line(" "); }
    // Writes the same charge twice, first as given and then scaled. With n2d0 at 1e16 per m^2, a
    // charge of 0.016022 C/m^2 is 1e17 elementary charges per m^2 and appears as 10.
    void value(std::string_view label, double v) {
        f.line(out::sformat("(A,EN18.8,A)", {label, v, " C/m^2"}));
        f.line(out::sformat("(A,EN18.8,A)", {label, v * scale, " 1E12 |e| / cm^2"}));
    }
    void title(std::string_view dashes, std::string_view text) {
        free({dashes});
        free({text});
        free({dashes});
    }
    // Element 1 is the left end of the device and element 2 the right end.
    void boundaries(const array1<double>& v) {
        value(" Left  boundary:", value_at(v, 1));
        empty();
        value(" Right boundary:", value_at(v, 2));
    }
    // Takes the charge as a function of the interface number, so stored arrays and freshly
    // computed ones can share the loop. The number is one-based, and without interfaces the
    // section stays empty below its title.
    template <class Value> void interfaces(std::string_view label, Value at) {
        for (int mp = 1; mp <= g::num_mult_points; ++mp) {
            empty();
            f.line(out::sformat("(A,I3,A,EN13.3,A)", {" Interface number", mp, " at position ",
                                                      g::xgridv_nm(g::coord_mult_pointsm(mp, 1)), " nm"}));
            value(label, at(mp));
        }
    }
};

} // namespace

void interface_density_output(std::string_view directory, std::optional<int> step) {
    // The directory is joined on directly and has to end with its separator.
    const std::string name = std::string(fortran_text::trim(directory)) + "interface_densities" +
                             std::string(grid_sources::dimensionc()) + profiles::index_suffix(step) + ".txt";
    // One row with a column per interface, set to 0 beforehand so that an interface the call below
    // leaves alone reads as no charge.
    array2<double> states({1, g::num_mult_points}, 0.0);
    mod_interfacedensity::interfacedensity(potentials::phiv.flat(), 0, states);

    directoryfileexist::fileexistwrite(name);
    field_text::text_file file(name, "interface_density_output");
    // Dividing by the elementary charge turns C/m^2 into particles per m^2, and dividing by n2d0
    // gives the unit named in the second line of each value.
    report r{file, 1.0 / std::abs(mod_physical_constants::electron_charge) / mod_input_scaling::n2d0};
    r.free({"Information about interface/surface charge densities:"});
    r.empty();
    r.free({"Scaling: n2d0=", mod_input_scaling::n2d0});
    r.free({"         e.g.: n2d0=1d4 --> particles/cm^2"});
    r.free({"         [C/m^2]  =>  / |e| / n2d0  =>  |e| 10^16 m^-2"});
    r.empty();
    r.empty();
    r.title("---------------------", "PIEZOELECTRIC CHARGES");
    r.boundaries(pol::boundary_piezo1dv);
    // The allocation test is inside the function because it is the element access that needs the
    // array; the loop itself does not.
    r.interfaces("        piezoelectric charge:", [](int mp) {
        return pol::interface_piezov.allocated() ? pol::interface_piezov(1, mp) : 0.0;
    });
    r.empty();
    r.empty();
    r.title("--------------------", "PYROELECTRIC CHARGES");
    r.boundaries(pol::boundary_pyro1dv);
    r.interfaces("        pyroelectric charge:",
                 [](int mp) { return pol::interface_pyrov.allocated() ? pol::interface_pyrov(1, mp) : 0.0; });
    r.empty();
    r.empty();
    r.title("-----------------", "INTERFACE CHARGES");
    // This section has no boundary lines, since states holds values for the interfaces only. No
    // allocation test is needed, as the array was created above.
    r.interfaces("        interface charge:", [&](int mp) { return states(1, mp); });
    file.close();
}

} // namespace sq3::out_routines1d
