// Band-edge profiles including the electrostatic potential energy.
#include "profiles/band_edges.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "output/get_control_output.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"
#include "profiles/fermi_levels.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/mod_default.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::profiles {

namespace gi = gitter;
namespace co = control_output;

namespace {

// Edges beyond this number still get their own files and are left out of the combined table only.
constexpr int table_rows = 11; // band-edge columns of the combined 1D table

// Minima of conduction band b (1 .. 3) of material m; 0 when unknown.
int minima_of(int m, int b) {
    // Materials and bands count from 1, and b must be at least 1. An absent store, a material
    // number out of range or a band beyond the list all give 0, which callers read as "no such
    // band here".
    const auto& store = mod_new_band_struc::old_mat_band_struc;
    if (!store || m < 1 || m > static_cast<int>(store->material.size())) return 0;
    const auto& bands = store->material[static_cast<std::size_t>(m - 1)].old_band;
    return b <= static_cast<int>(bands.size()) ? bands[static_cast<std::size_t>(b - 1)].num_minima : 0;
}

// Row of e_cm of minimum j of band b in material m. The band edges hold one
// row per band after strain splitting, so the row is the new band that the
// grouping put the minimum into.
int row_of(int m, int b, int j) {
    // Dereferences the store unchecked, so it may be called only after minima_of returned a
    // positive count for the same m and b. A minimum without an entry gets row 0 and stops the
    // run, as does a row beyond e_cm.
    const auto& bands =
        mod_new_band_struc::old_mat_band_struc->material[static_cast<std::size_t>(m - 1)].old_band;
    const auto& minima = bands[static_cast<std::size_t>(b - 1)].minima;
    const int row =
        j <= static_cast<int>(minima.size()) ? minima[static_cast<std::size_t>(j - 1)].new_band_no : 0;
    if (row < 1 || row > physical_data::e_cm.extent(1))
        stop("Error outputbandedgesfermilevels: minimum " + std::to_string(j) + " of conduction band " +
             std::to_string(b) + " of material " + std::to_string(m) + " has no band-edge row.");
    return row;
}

// Band edge in eV with the potential of minimum m (1 .. count) of band b at
// unknown a: 0 where the material has no minimum of the band, its last
// minimum where it has fewer than m.
double minimum_edge(int b, int m, int a, double q) {
    // With two minima of its own, a material asked for m = 3 answers with min(3, 2) = 2. The test
    // for 0 comes first and also keeps row_of from being reached without a store.
    const int material = gitter::mat_numberv(a);
    const int own = minima_of(material, b);
    return own == 0 ? 0.0
                    : physical_data::e_cm(row_of(material, b, std::min(m, own)), a) / q - potentials::phiv(a);
}

} // namespace

// The quasi-Fermi levels are written first, even if no band is selected. Then each selected band
// goes to its own file, conduction before valence, while 1D runs also collect the columns in
// band_energym. The collected table is written last, when the number of used columns is known.
void outputbandedgesfermilevels(std::string_view band_directory, std::string_view fermi_directory,
                                std::optional<int> sweep_index) {
    const int n = gi::lengvecv;
    matrix<double> fermilevelsm(2, n);
    int num_fermi = 0;
    if (co::fermi_levels_out_l) {
        outputfermilevels("all", fermi_directory, sweep_index, &fermilevelsm);
        num_fermi = 2;
    }
    const auto& cb_list = co::band_struc_cb_numbers_out;
    const auto& vb_list = co::band_struc_vb_numbers_out;
    if (!cb_list && !vb_list) return;

    const std::string dim(grid_sources::dimensionc());
    const bool one_d = dim == "1D";
    int resolution = 0;
    get_control_output::getresolution(dim, resolution);
    const std::string crystal = input_kp_parameters::getcrystaltype(1);
    const std::string suffix = index_suffix(sweep_index);
    const std::string band_dir(fortran_text::trim(band_directory));
    const double q = std::abs(mod_physical_constants::electron_charge);
    const auto& phi = potentials::phiv;

    matrix<double> band_energym;
    std::vector<std::string> headercv;
    if (one_d) {
        // Rows are table columns and the matrix columns are nodes. With Fermi levels there are 2 +
        // 11 = 13 rows and 14 headings, the extra one being the position.
        band_energym = matrix<double>(num_fermi + table_rows, n);
        headercv.assign(static_cast<std::size_t>(num_fermi + 12), std::string());
        headercv[0] = "position[nm]";
    }

    // Largest number of minima of each conduction band over the nodes.
    std::array<int, 3> nmin{1, 1, 1};
    // An axis that is not simulated has end index 1, and min(2, end) then starts its loop at 1 so
    // that it runs once. In 2D with n_2 = 50, k takes only 1 while j runs from 2 to 50. As nmin
    // starts at 1, a band found in no material still gets one column of zeros.
    const int j_end = dim == "1D" ? 1 : gi::n_2, k_end = dim == "3D" ? gi::n_3 : 1;
    for (int k = std::min(2, k_end); k <= k_end; ++k)
        for (int j = std::min(2, j_end); j <= j_end; ++j)
            for (int i = 2; i <= gi::n_1; ++i) {
                const int m = gi::mat_numberv(gi::addressm(i, j, k));
                for (int b = 1; b <= 3; ++b)
                    nmin[static_cast<std::size_t>(b - 1)] =
                        std::max(nmin[static_cast<std::size_t>(b - 1)], minima_of(m, b));
            }

    std::vector<double> values(static_cast<std::size_t>(n));
    // Number of table columns used so far, carried over from the conduction to the valence bands.
    // It may exceed table_rows, so each write to the table is guarded.
    int c = 0;
    for (const bool electrons : {true, false}) {
        const auto& list = electrons ? cb_list : vb_list;
        if (!list) continue;
        const std::string prefix = electrons ? "cb" : "vb";
        const std::string word = electrons ? "conduction" : "valence";
        const std::string chargec = electrons ? "el" : "hl";
        for (const int b : *list) {
            std::string shortc(fortran_text::trim(getbandname(crystal, chargec, b, "short")));
            // The cut to 10 characters can leave blanks at the end, hence the second trim.
            if (shortc.size() > 10) shortc = std::string(fortran_text::trim(shortc.substr(0, 10)));
            const std::string longc(fortran_text::trim(getbandname(crystal, chargec, b, "long")));
            out::line(" Writing out " + shortc + " " + word + " band edge.");
            const int nb = nmin[static_cast<std::size_t>(b - 1)];
            if (!one_d) {
                // In 2D and 3D each conduction minimum becomes a field file of its own with a _sub
                // number, whereas a valence band gives one file.
                const int count = electrons ? nb : 1;
                for (int m = 1; m <= count; ++m) {
                    for (int a = 1; a <= n; ++a)
                        values[static_cast<std::size_t>(a - 1)] =
                            electrons ? minimum_edge(b, m, a, q) : physical_data::e_vm(b, a) / q - phi(a);
                    const std::string base = electrons ? "cb" + dim + "_" + shortc + "_sub" +
                                                             zero_padded_integer::int_to_char999(m) + suffix
                                                       : "vb" + dim + "_" + shortc + suffix;
                    out_avs::write_vector_avs(values, resolution != 0, prefix + "_" + shortc, base,
                                              band_directory);
                }
                continue;
            }
            const std::string base = prefix + "1D_" + shortc + suffix;
            write_data1d::generate_plt_file(band_directory, base, longc + " " + word + " band edge",
                                            "position (nm)", "energy (eV)");
            // The name is appended directly, so band_directory has to end with its separator.
            const std::string file = band_dir + base + ".dat";
            directoryfileexist::fileexistwrite(file);
            if (!electrons) {
                // Slot 0 of the headings is the position, so table column c + 1 has its heading at
                // index c + 1.
                if (c < table_rows) headercv[static_cast<std::size_t>(c + 1)] = shortc + "_bandedge[eV]";
                for (int a = 1; a <= n; ++a) {
                    values[static_cast<std::size_t>(a - 1)] = physical_data::e_vm(b, a) / q - phi(a);
                    if (c < table_rows) band_energym(c + 1, a) = values[static_cast<std::size_t>(a - 1)];
                }
                const std::vector<std::string> items = {"position[nm]", shortc + "_bandedge[eV]"};
                write_data1d::write_vectors(file, matrix_view<const double>(values.data(), 1, n), items);
                ++c;
                continue;
            }
            // One column per minimum; a material with fewer minima repeats
            // its last one, a material without any gives 0.
            std::string header = "position[nm]  ";
            // A single minimum gets no letter; three give the endings _a, _b and _c. From the 26th
            // on the letter stays z.
            if (nb == 1) {
                header += shortc + "_bandedge[eV]";
            } else {
                for (int m = 1; m <= nb; ++m) {
                    header += shortc + "_bandedge_" +
                              std::string(1, static_cast<char>('a' + std::min(m, 26) - 1)) + "[eV]";
                    if (m < nb) header += "   ";
                }
            }
            std::vector<double> first_minimum;
            first_minimum.reserve(static_cast<std::size_t>(n));
            {
                // The enclosing braces end the life of the file object before the optional second
                // output below.
                field_text::text_file f(file, "outputbandedgesfermilevels");
                f.put(header);
                f.end_line();
                int p = 0;
                // Writes one line for address a at position x. The counter p numbers the lines and
                // serves as the node index in the combined table, so the lines must come in
                // address order and number no more than n.
                auto line = [&](double x, int a) {
                    ++p;
                    f.put(' ');
                    f.put(field_text::number(x));
                    for (int m = 1; m <= nb; ++m) {
                        const double v = minimum_edge(b, m, a, q);
                        f.put(' ');
                        f.put(field_text::number(v));
                        if (m == 1) first_minimum.push_back(v);
                        if (c + m <= table_rows) band_energym(c + m, p) = v;
                    }
                    f.end_line();
                };
                line(gi::x_0 / grid_sources::l0(), gi::addressm(1, 1, 1));
                for (int i = 2; i <= gi::n_1; ++i) {
                    const int a = gi::addressm(i, 1, 1);
                    const double x = gi::xgridv_nm(i);
                    // A nonzero pointinfom marks an interface node whose second copy is at address
                    // a + 1. The copies are drawn apart so that the jump has two positions: x = 10
                    // gives lines at 9.999 and 10.001.
                    if (gi::pointinfom(i, 1, 1) == 0) {
                        line(x, a);
                    } else {
                        line(x - 0.001, a);
                        line(x + 0.001, a + 1);
                    }
                }
            }
            if (co::kp_dos_outl) {
                // first_minimum holds one value per line written above, and the positions must
                // match it in number and order.
                std::vector<double> xs(gi::xmultigridv_nm.data(),
                                       gi::xmultigridv_nm.data() + gi::xmultigridv_nm.size());
                out_avs::write1dvectoravs(xs, first_minimum, base, base + "_avs", band_dir);
            }
            for (int m = 1; m <= nb; ++m)
                if (c + m <= table_rows) headercv[static_cast<std::size_t>(c + m)] = shortc + "_bandedge[eV]";
            // Starting from c = 10, a band with three minima stores only column 11 and leaves c at
            // 13, which is cut back to 11 after the loops.
            c += nb;
        }
    }
    if (!one_d) return;
    // Without this cut the Fermi levels would go beyond the matrix; at the limit they take rows 12
    // and 13, the last two.
    c = std::min(c, table_rows);
    if (num_fermi == 2) {
        for (int a = 1; a <= n; ++a) {
            band_energym(c + 1, a) = fermilevelsm(1, a);
            band_energym(c + 2, a) = fermilevelsm(2, a);
        }
        headercv[static_cast<std::size_t>(c + 1)] = "FermiLevel_el[eV]";
        headercv[static_cast<std::size_t>(c + 2)] = "FermiLevel_hl[eV]";
    }
    const std::vector<std::string> items(headercv.begin(), headercv.begin() + c + 1 + num_fermi);
    // Only the used rows are shown to the writer, while the last argument keeps the full row count
    // as the stride between nodes. With c = 4 and Fermi levels, 6 of 13 rows are written.
    write_data1d::write_vectors(
        band_dir + "BandEdges1D" + suffix + ".dat",
        matrix_view<const double>(band_energym.data(), c + num_fermi, n, 1, band_energym.rows()), items);
}

} // namespace sq3::profiles
