// Quasi-Fermi-level profiles and the local Debye screening length.
#include "profiles/fermi_levels.hpp"

#include "common/fortran_text.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/get_control_output.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <cmath>

namespace sq3::profiles {

// The test is for presence, not value: index 0 gives "_ind000".
std::string index_suffix(std::optional<int> sweep_index) {
    return sweep_index ? "_ind" + zero_padded_integer::int_to_char999(*sweep_index) : std::string();
}

// Both levels are gathered in the two-row table t, of which the first q rows are written. A single
// carrier occupies row 1, whether electrons or holes, and levelsm receives it in that place too.
void outputfermilevels(std::string_view selector, std::string_view directory, std::optional<int> sweep_index,
                       matrix<double>* levelsm) {
    const int n = gitter::lengvecv;
    const std::string dim(grid_sources::dimensionc());
    const std::string suffix = index_suffix(sweep_index);
    selector = fortran_text::trim(selector);
    std::string names[2] = {"FermiLevel" + dim + "el" + suffix, "FermiLevel" + dim + "hl" + suffix};
    std::vector<std::string> header = {"position[nm]", "FermiLevel_el[eV]", "FermiLevel_hl[eV]"};
    matrix<double> t(2, n);
    int q = 0;
    if (selector == "all") {
        q = 2;
        // In 1D both levels become columns of one file, so its name carries no carrier; in 2D and
        // 3D each level keeps its own file.
        if (dim == "1D") names[0] = "FermiLevel1D" + suffix;
        for (int a = 1; a <= n; ++a) {
            t(1, a) = fermi_level::fermi_nv(a);
            t(2, a) = fermi_level::fermi_pv(a);
        }
    } else if (selector == "el" || selector == "hl") {
        q = 1;
        const bool el = selector == "el";
        names[0] = "FermiLevel" + dim + std::string(selector) + suffix;
        if (!el) header[1] = "FermiLevel_hl[eV]";
        for (int a = 1; a <= n; ++a)
            t(1, a) = el ? fermi_level::fermi_nv(a) : fermi_level::fermi_pv(a);
    } else {
        stop("Error OutputFermiLevels: all_chargesC ill-defined. all_chargesC = " + std::string(selector));
    }
    // Dividing an energy in joules by the size of the elementary charge gives eV; the absolute
    // value keeps the sign of the levels whatever sign the constant has.
    const double q_e = std::abs(mod_physical_constants::electron_charge);
    for (int a = 1; a <= n; ++a) {
        t(1, a) /= q_e;
        t(2, a) /= q_e;
    }
    // The position column plus q levels: q = 1 keeps two titles, q = 2 all three.
    std::vector<std::string> items(header.begin(), header.begin() + q + 1);
    for (auto& h : items)
        h.resize(20, ' ');
    if (dim == "1D") {
        // The directory is put directly before the name, so it must end with its separator. The
        // final 2 is the distance between columns of t, which has two rows even when only one is
        // written.
        write_data1d::write_vectors(std::string(directory) + names[0] + ".dat",
                                    matrix_view<const double>(&t(1, 1), q, n, 1, 2), items);
    } else if (dim == "2D" || dim == "3D") {
        int resolution = 0;
        get_control_output::getresolution(dim, resolution);
        // The levels of one carrier are not contiguous in t, so each is copied into a vector
        // before writing.
        std::vector<double> row(static_cast<std::size_t>(n));
        for (int k = 1; k <= q; ++k) {
            for (int a = 1; a <= n; ++a)
                row[static_cast<std::size_t>(a - 1)] = t(k, a);
            out_avs::write_vector_avs(row, resolution != 0, header[static_cast<std::size_t>(k)], names[k - 1],
                                      directory);
        }
    }
    if (levelsm) *levelsm = t;
}

std::vector<double> debye_screening_length(std::span<const double> n) {
    namespace pc = mod_physical_constants;
    // Gathers the factors that are the same at each point. The charge enters squared, so its sign
    // does not matter.
    const double c =
        pc::vacuum_permeability / (pc::electron_charge * pc::electron_charge * physical_data::betav);
    const double l0 = mod_input_scaling::l0;
    // Points with zero density keep this 0, which avoids a division by zero. Elsewhere the length
    // falls with the root of the density: four times n halves it. n must not be negative, or the
    // root is not a number.
    std::vector<double> l(n.size(), 0.0);
    for (std::size_t i = 0; i < n.size(); ++i)
        if (n[i] != 0.0) l[i] = std::sqrt(c * physical_data::epsilonv(static_cast<int>(i) + 1) / n[i]) / l0;
    return l;
}

void output_debyescreeninglength(std::span<const double> n, std::string_view filename) {
    const std::vector<double> l = debye_screening_length(n);
    const std::vector<std::string> header = {"position[nm] ", "DebyeScrL[nm]"};
    // Seen as one row with a column per unknown, the same shape that outputfermilevels passes for
    // a single level.
    write_data1d::write_vectors(filename, matrix_view<const double>(l.data(), 1, static_cast<int>(l.size())),
                                header);
}

} // namespace sq3::profiles
