/*
 * Answers questions about the strain-split conduction bands by translating a new band back to the
 * bulk minima it collects. Three nested lookups carry the checks: point and material, then band,
 * then minimum; each stops the run with a message that names the public caller. The material
 * number found on the way comes back through m, and the bulk parameter routines are then asked
 * with it, the old band number and the alloy content at the point. Nothing is stored here, so
 * gen_new_band_struc has to run first.
 */
#include "model_solid_theory/strain_split_bands.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"

#include <algorithm>
#include <string>

namespace sq3 {

namespace nbs = mod_new_band_struc;

namespace {

// Points and materials count from 1 while the vectors count from 0, hence the m - 1 at the end.
// The range check on i comes first because the material lookup depends on a valid point.
const nbs::new_band_struc& structure_of(const char* routine, int i, int& m) {
    if (i < 1 || i > define_geometry::n_material_points) {
        out::print({"Error " + std::string(routine) + ": material grid point", i, "is outside 1 ..",
                    define_geometry::n_material_points});
        stop();
    }
    m = material_point::material_of_point(routine, i);
    if (!nbs::new_mat_band_struc || static_cast<std::size_t>(m) > nbs::new_mat_band_struc->material.size()) {
        out::print({"Error " + std::string(routine) +
                    ": the strain-split conduction bands have not been built (gen_new_band_struc)."});
        stop();
    }
    return nbs::new_mat_band_struc->material[static_cast<std::size_t>(m - 1)];
}

const nbs::type_new_band& band_of(const char* routine, int i, int b, int& m) {
    const auto& s = structure_of(routine, i, m);
    if (b < 1 || b > s.num_new_bands) {
        out::print({"Error " + std::string(routine) + ": new conduction band", b, "of material grid point", i,
                    "is undefined; its material has", s.num_new_bands, "new bands."});
        stop();
    }
    return s.new_band[static_cast<std::size_t>(b - 1)];
}

const nbs::new_minima& minimum_of(const char* routine, int i, int b, int j, int& m) {
    const auto& band = band_of(routine, i, b, m);
    if (j < 1 || j > band.num_minima) {
        out::print({"Error " + std::string(routine) + ": minimum", j, "of new conduction band", b,
                    "is undefined; the band has", band.num_minima, "minima."});
        stop();
    }
    return band.minima[static_cast<std::size_t>(j - 1)];
}

std::vector<double> content(int i, int m) {
    return {nbs::alloy_at_point(i, m)};
}

} // namespace

int cb_num_new_bands(int i) {
    int m = 0;
    return structure_of("cb_num_new_bands", i, m).num_new_bands;
}

int get_max_cbands() {
    int r = 0;
    // Before the bands are built this returns 0, whereas the queries for a single point stop.
    if (!nbs::new_mat_band_struc) return r;
    const auto& mats = nbs::new_mat_band_struc->material;
    const int n = std::min(gitter::num_materials, static_cast<int>(mats.size()));
    for (int m = 0; m < n; ++m)
        r = std::max(r, mats[static_cast<std::size_t>(m)].num_new_bands);
    return r;
}

// Sums the spin degeneracy over the band's minima. Six X valleys of spin degeneracy 2 that strain
// splits into groups of two and four give 4 and 8.
int cb_new_degeneracy(int i, int b) {
    int m = 0;
    int g = 0;
    for (const auto& mn : band_of("cb_new_degeneracy", i, b, m).minima)
        g += mn.spin_degeneracy;
    return g;
}

double cb_new_dos_mass(int i, int b) {
    int m = 0;
    const auto& band = band_of("cb_new_dos_mass", i, b, m);
    // A band without minima returns 0 here, which also keeps the mean below from dividing by zero.
    if (band.minima.empty()) return 0;
    const auto x = content(i, m);
    double sum = 0;
    for (const auto& mn : band.minima)
        sum += dos_cb_mass(m, mn.old_band_no, x);
    return sum / static_cast<double>(band.minima.size());
}

double cb_new_nonpar(int i, int b) {
    int m = 0;
    const auto& band = band_of("cb_new_nonpar", i, b, m);
    if (band.minima.empty()) return 0;
    const auto x = content(i, m);
    const double first = cb_nonpar(m, band.minima.front().old_band_no, x);
    // The comparison is exact, and its negated form also stops on a NaN, which equals nothing.
    for (const auto& mn : band.minima)
        if (!(cb_nonpar(m, mn.old_band_no, x) == first)) {
            out::print({"Error cb new_nonpar:"});
            out::print({"Inconsistent nonparabolicity parameters in band:", b});
            stop();
        }
    return first;
}

std::array<double, 3> cb_new_kxyz_min(int i, int b, int j) {
    int m = 0;
    // j counts within the new band, so it must be turned into the old band and minimum numbers
    // that the bulk tables use. This call also fills m for the next line.
    const auto& mn = minimum_of("cb_new_kxyz_min", i, b, j, m);
    return cb_kxyz(m, mn.old_band_no, mn.old_min_no, content(i, m));
}

matrix3x3 cb_new_masses_xyz(int i, int b, int j) {
    int m = 0;
    const auto& mn = minimum_of("cb_new_masses_xyz", i, b, j, m);
    return cb_mxyz(m, mn.old_band_no, mn.old_min_no, content(i, m));
}

} // namespace sq3
