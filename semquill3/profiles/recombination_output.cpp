/*
 * Gathers six rate vectors over the grid unknowns into one table, scales them and hands them to
 * the writer that fits the dimension. The rows array steers both the gathering and the output, so
 * its order fixes the 1D columns as well as the field names. In 1D the whole table becomes one
 * column file; in 2D and 3D each row is copied out again and written as a field of its own.
 * Generation lives on material cells, not on unknowns, and therefore takes a separate path.
 */
#include "profiles/recombination_output.hpp"

#include "common/fortran_text.hpp"
#include "common/stop.hpp"
#include "current_block/current_fields.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "densities/poisson_cluster_routines.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "output/get_control_output.hpp"
#include "output/out_avs.hpp"
#include "output/profile_output.hpp"
#include "output/write_data1d.hpp"
#include "profiles/fermi_levels.hpp"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace sq3::out_routines1d {

namespace {

// A header entry of a column file: the text padded to 20 characters.
std::string entry(std::string_view text) {
    // Text beyond 20 characters is kept whole: the "direct" label has 21 and passes unchanged.
    std::string s(text);
    if (s.size() < 20) s.resize(20, ' ');
    return s;
}

struct rate_row {
    const char* kind;   // the kind of getrecombinationrate, none for the net rates
    const char* label;  // 1D column label
    const char* suffix; // 2D/3D field suffix
};

// The electron row has to stay first and the hole row second: where kind is null, the loop tells
// the two apart by r == 1 alone.
constexpr std::array<rate_row, 6> rows = {{{nullptr, "re[10^18/(cm^3s)]", "_el"},
                                           {nullptr, "rh[10^18/(cm^3s)]", "_hl"},
                                           {"SRH", "SRH[10^18/(cm^3s)]", "_SRH"},
                                           {"Auger", "Auger[10^18/(cm^3s)]", "_Auger"},
                                           {"direct", "direct[10^18/(cm^3s)]", "_direct"},
                                           {"total", "total[10^18/(cm^3s)]", "_total"}}};

} // namespace

void recombination_output(std::string_view directory, std::optional<int> step) {
    const std::string dimc(grid_sources::dimensionc());
    const std::string suffix = profiles::index_suffix(step);
    const std::string rec_name = "recombination" + dimc + suffix, gen_name = "generation" + dimc + suffix;
    const std::string dir(fortran_text::trim(directory));
    const int n = gitter::lengvecv;
    const double scale = 1.0 / mod_input_scaling::n3d0;

    // matrixm(row, unknown), rows fastest.
    constexpr int nrows = static_cast<int>(rows.size());
    // With rows fastest, the SRH rate (r = 3) of unknown 2 sits at index 2 + 1 * 6 = 8. The view
    // given to write_vectors assumes the same layout.
    std::vector<double> matrixm(static_cast<std::size_t>(nrows) * static_cast<std::size_t>(n));
    const auto at = [&](int r, int a) -> double& {
        return matrixm[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(a - 1) * nrows];
    };
    std::vector<double> one(static_cast<std::size_t>(n));
    for (int r = 1; r <= nrows; ++r) {
        const rate_row& row = at1(rows, r);
        for (int a = 1; a <= n; ++a)
            at1(one, a) = (row.kind ? mod_recombination::getrecombinationrate(a, row.kind)
                           : r == 1 ? current::gen_rec_elv(a)
                                    : current::gen_rec_hlv(a)) *
                          scale;
        // Contacts show no recombination of their own densities.
        if (row.kind) poisson_cluster_routines::set_vec_poissonclstr_to_zero(one);
        // Copied only after the contact entries are zeroed, so the 1D columns and the 2D/3D fields
        // both show the zeros.
        for (int a = 1; a <= n; ++a)
            at(r, a) = at1(one, a);
    }
    // The cell count is independent of n, so generation cannot be a seventh row of the table.
    const int points = define_geometry::n_material_points;
    std::vector<double> generation(static_cast<std::size_t>(points));
    for (int p = 1; p <= points; ++p)
        at1(generation, p) = current::generationmaterialgridv(p) * scale;

    if (dimc == "1D") {
        std::vector<std::string> header{entry("position[nm]")};
        for (const rate_row& row : rows)
            header.push_back(entry(row.label));
        write_data1d::write_vectors(dir + rec_name + ".dat",
                                    matrix_view<const double>(matrixm.data(), nrows, n), header);
        profile_output::writematerialgridarray(
            generation, dir + gen_name,
            std::string(fortran_text::trim(entry("position[nm]") + entry("ge[10^18/(cm^3s)]"))));
    } else if (dimc == "2D" || dimc == "3D") {
        int resolution = 0;
        get_control_output::getresolution(dimc, resolution);
        for (int r = 1; r <= nrows; ++r) {
            // The field writer takes one contiguous vector, while a row of the table is spread
            // with a stride of six.
            for (int a = 1; a <= n; ++a)
                at1(one, a) = at(r, a);
            const std::string name = rec_name + at1(rows, r).suffix;
            out_avs::write_vector_avs(one, resolution != 0, name, name, directory);
        }
        out_avs::writematerialgridvectoravs(generation, gen_name, gen_name, directory);
    } else {
        stop("Error recombination_output: dimensionC ill-defined.");
    }
}

} // namespace sq3::out_routines1d
