/*
 * Computes the bulk k.p bands of the material at one position and writes them along lines in k
 * space, on a 3D k grid, or both. out_bulk_dispersion finds the grid point and its k.p model,
 * takes the zone-centre energies first, and then calls geteigenvaluesfor_k for each k vector. The
 * zone-centre energies give the optional energy shift and the starting points of the parabolic
 * bands that are written beside some of the lines. Those bands use the masses from masses_at,
 * picked by direction in mass_along.
 */
#include "profiles/out_bulk_dispersion.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "electronic_structure/TightBinding/tight_binding.hpp"
#include "electronic_structure/kp_bulk.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/alloy_profile/mod_alloy.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "model_solid_theory/vb_mass_tensor.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "profiles/exponent_fields.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_out_bulk_dispersion {

namespace {

using vec3 = std::array<double, 3>;

// The masses (m0) of the parabolic comparison, one per crystal axis.
struct band_masses {
    vec3 c{}, hh{}, lh{}, so{};
};

// Copies at most three values; axes for which the vector has no entry stay at 0.
vec3 three(const std::vector<double>& m) {
    vec3 v{};
    for (std::size_t a = 0; a < 3 && a < m.size(); ++a)
        v[a] = m[a];
    return v;
}

// The material of point p (through its region cluster) and the masses there.
band_masses masses_at(int p, int& material) {
    // The lookup goes from point to cluster to material. The material number is also handed back,
    // as the caller needs it for the rotation to crystal axes.
    const int cluster = at1(mod_belongs_to_cluster::belongs_to_cluster, p);
    material = at1(module_cluster_to_material::cluster_to_material, cluster);
    const auto& info = at1(module_type_material_info::material_info, material);
    // Only the first dim entries are filled and passed on, so in a 1D structure the alloy function
    // gets a single coordinate.
    std::array<double, 3> xyz{};
    const int dim = grid_sources::dim();
    module_common_grid_conversion::get_geo_coordinates(std::span<double>(xyz.data(), dim), p);
    const auto alloyc = alloy(info.alloy_function_number, info.alloy_function_instance,
                              std::span<const double>(xyz.data(), dim));
    band_masses m;
    m.c = three(cb_masses(material, 1, alloyc));
    m.hh = three(vb_masses(material, 1, alloyc));
    m.lh = three(vb_masses(material, 2, alloyc));
    m.so = three(vb_masses(material, 3, alloyc));
    // Evaluated for its checks only: a material whose tensor cannot be
    // formed ends the run here.
    for (int b = 1; b <= 3; ++b)
        vb_imxyz_gridpoint_dependent(material, b, 1, alloyc, p);
    return m;
}

// The mass of one band for the crystal direction kc: an axis when k lies
// along it, else the mean of the three axes (or of the first two when k lies
// in the plane normal to the third).
double mass_along(const vec3& m, const vec3& kc) {
    constexpr double tol = 1e-12;
    const auto small = [&](int a) { return std::abs(kc[static_cast<std::size_t>(a)]) < tol; };
    // At k = 0 all three components are small and the first axis is returned. The choice has no
    // effect there, because the parabolic term that is divided by the mass is zero.
    if (small(1) && small(2)) return m[0];
    if (small(0) && small(2)) return m[1];
    if (small(0) && small(1)) return m[2];
    // Any k with a part along the third axis, and not along a single axis, takes the mean of all
    // three masses, also when one of the other components is zero. For masses 0.2, 0.2 and 0.8
    // that is 0.4, against 0.2 for k in the plane of the first two.
    if (!small(2)) return (m[0] + m[1] + m[2]) / 3;
    return (m[0] + m[1]) / 2;
}

// Returns a pointer, so that a line without parabolic bands can simply hold a null one.
std::unique_ptr<field_text::text_file> open_file(const std::string& name) {
    directoryfileexist::fileexistwrite(name);
    return std::make_unique<field_text::text_file>(name, "out_bulk_dispersion");
}

// Each name takes a 14-wide field after one blank, so nine names make a line of 135 characters.
void header(field_text::text_file& f, std::initializer_list<std::string_view> names) {
    std::string s;
    for (std::string_view n : names)
        s += ' ' + fortran_format::format_a(n, 14);
    f.line(s);
}

// A straight piece of a line in k space. The sign is put on |k| in the first column, so that two
// pieces meeting at the zone centre share one axis from negative to positive.
struct segment {
    vec3 start, end;
    int last; // point numbers 0 .. last
    double sign;
};
// single_band tells whether a file with the parabolic bands is written next to the k.p one.
struct path {
    std::string_view label;
    std::vector<segment> segments;
    bool single_band;
};

} // namespace

// Gives the n eigenvalues of the bulk Hamiltonian at one grid point for a k vector in simulation
// axes, and its length in kabs. The vector is rotated to calculation axes before the matrix is set
// up. values must have room for n numbers.
void geteigenvaluesfor_k(double kx, double ky, double kz, int point, int n, int first, double& kabs,
                         std::span<double> values) {
    kabs = std::sqrt(kx * kx + ky * ky + kz * kz);
    const matrix3 r = rotations::rotate_sim2calculation_new();
    const vec3 k = {kx, ky, kz};
    vec3 kc{};
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b)
            kc[a] += r[a][b] * k[b];
    const auto h = kp_bulk::setup_kpbulk(point, kc[0], kc[1], kc[2], potentials::phiv.flat());
    // Room for an 8x8 matrix, the largest model used here; only the first n * n entries are passed
    // on. A larger n would overrun it.
    std::array<std::complex<double>, 64> block{};
    const auto nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    kp_bulk::copy_block(h, first, n, std::span<std::complex<double>>(block.data(), nn));
    kp_bulk::eigenvalues_dim_x_dim(n, std::span<std::complex<double>>(block.data(), nn), values);
    if (system_specific_module::debuglevel > 4) {
        out::print({"Eigenvalues:"});
        std::vector<fortran_format::item> items;
        for (int b = 1; b <= n; ++b)
            items.emplace_back(at1(values, b));
        out::line(fortran_format::free_format(items));
    }
}

// The checks at the top either return with a note (no quantum cluster, no k.p at this point) or
// stop the run (4x4 or unknown model). The directory text is put straight in front of the line
// files and the "_ijk.dat" file, so it has to bring its own separator at the end.
void out_bulk_dispersion(std::span<const double> position, double dx, double dy, double dz, int num_points,
                         std::string_view directory, bool shift_holes_to_zero, bool path_files,
                         bool grid_files, std::optional<int> index) {
    if (gitter::num_qr_regions < 1) {
        out::print({"Info out_bulk_dispersion: No quantum cluster defined."});
        return;
    }
    const double kmax = std::max({std::abs(dx), std::abs(dy), std::abs(dz)});
    const int p = structure_functions::getmaterialgridpointfromcoord(position, true);
    // At least three steps are used, which also keeps the later division by npts away from zero.
    const int npts = std::max(num_points, 3);

    const auto lookup = mod_setup_kp_parameters::check_kp(p);
    if (lookup.kp_flag == 0) {
        out::print({"Info out_bulk_dispersion: No k.p done here."});
        return;
    }
    std::string model;
    if (lookup.kind == "4x4_wz" || lookup.kind == "4x4_zb")
        stop("Error out_bulk_dispersion: 4x4 k.p not implemented yet.");
    else if (lookup.kind == "6x6_wz" || lookup.kind == "6x6_zb")
        model = "6x6";
    else if (lookup.kind == "8x8_wz" || lookup.kind == "8x8_zb")
        model = "8x8";
    else
        stop("Error out_bulk_dispersion: kind_kpC ill-defined.");

    const std::string step = index ? "_ind" + zero_padded_integer::int_to_char999(*index) : "";
    const std::string dir(fortran_text::trim(directory));
    const std::string kp_base = "bulk_" + model + "kp_dispersion" + step;
    const std::string grid_base = "bulk_" + model + "kp_dispersion3D" + step;
    const std::string sg_base = "bulk_sg_dispersion" + step;
    const auto type = mod_setup_kp_mat::get_kp_type_info(model);
    const int n = type.N, first = type.first;
    std::vector<double> values(static_cast<std::size_t>(n));

    // Points of each axis of the 3D grid, -k .. k; counted in 64 bits, as a
    // large number of k points would overflow them.
    const std::int64_t side64 = 2 * std::int64_t{npts} - 1;
    // Clamped so that the cast stays in range; the comparison with side64 further down then
    // detects that it was cut. This happens for npts above 2^30. For npts = 3, side is 5.
    const int side = static_cast<int>(std::min<std::int64_t>(side64, std::numeric_limits<int>::max()));
    array4<double> table;
    std::vector<double> kxv, kyv, kzv;
    if (grid_files) {
        // The product is formed in floating point, since side cubed could overflow 64 bits, and is
        // capped at 9.0e18 so that the cast back to an integer stays valid.
        const double cells =
            static_cast<double>(side64) * static_cast<double>(side64) * static_cast<double>(side64);
        memorymanagement::printrequiredmemory(
            static_cast<std::int64_t>(std::min(cells * n, 9.0e18)), "REAL",
            "Allocate matrix for bulk k.p dispersion E(kx,ky,kz) (3D plot):");
        try {
            // A clamped side is treated like a failed allocation, so both cases end in the same
            // stop message.
            if (side64 != side) throw std::bad_alloc();
            table.allocate({n, side, side, side});
            kxv.assign(static_cast<std::size_t>(side), 0.0);
            kyv.assign(static_cast<std::size_t>(side), 0.0);
            kzv.assign(static_cast<std::size_t>(side), 0.0);
        } catch (const std::bad_alloc&) {
            stop("Error out_bulk_dispersion: Allocation failed.");
        }
    }

    int material = 0;
    // Called even when no line files are wanted, so the checks on the mass tensor apply to grid
    // output as well.
    const band_masses masses = masses_at(p, material);

    double kabs = 0;
    // The energies at k = 0 must be known before anything is written, because the shift s and the
    // parabolic bands are built on them.
    std::vector<double> zero(static_cast<std::size_t>(n));
    geteigenvaluesfor_k(0, 0, 0, p, n, first, kabs, zero);
    double s = 0;
    // Takes the highest of the first four of the six hole states, leaving out the last two:
    // indices 2 to 5 for n = 8, and 0 to 3 for n = 6. Subtracting it puts the valence band top at
    // zero.
    if (shift_holes_to_zero) s = *std::max_element(zero.begin() + (n - 6), zero.begin() + (n - 2));

    if (path_files) {
        const vec3 origin{}, user = {dx, dy, dz}, z_axis = {0, 0, kmax};
        // With these factors the diagonal starting points also have length kmax: r2 * sqrt(2) and
        // r3 * sqrt(3).
        const double r2 = kmax / std::sqrt(2.0), r3 = kmax / std::sqrt(3.0);
        const auto to_zone_centre = [&](const vec3& from) {
            // The inward piece stops at npts - 1, so that the zone centre is written once, as
            // point 0 of the outward piece. For npts = 3 that makes 3 + 4 = 7 lines.
            return std::vector<segment>{{from, origin, npts - 1, -1.0}, {origin, z_axis, npts, 1.0}};
        };
        // The line given by the user is drawn on the negative side as soon as one of its
        // components is negative.
        const double sign = dx < 0 || dy < 0 || dz < 0 ? -1.0 : 1.0;
        const path paths[4] = {{"000_kxkykz", {{origin, user, npts, sign}}, true},
                               {"100_000_001", to_zone_centre({kmax, 0, 0}), true},
                               {"110_000_001", to_zone_centre({r2, r2, 0}), false},
                               {"111_000_001", to_zone_centre({r3, r3, r3}), false}};
        // The parabolic bands start from the zone-centre values of the
        // conduction band and of heavy, light and split-off holes.
        const matrix3 to_crystal = rotations::rotate_sim2crystal(material);
        const double h2 = derived_constants::h2b2m_evaa2;
        exponent_fields::record line(14, 100);
        for (const path& pa : paths) {
            const auto kp_file = open_file(dir + kp_base + "_" + std::string(pa.label) + ".dat");
            std::unique_ptr<field_text::text_file> sg_file;
            if (pa.single_band) sg_file = open_file(dir + sg_base + "_" + std::string(pa.label) + ".dat");
            // The 8-band model has two conduction states ahead of the six hole states; the 6-band
            // model has holes only, so its headers lack the Gamma columns.
            if (n == 8) {
                header(*kp_file, {"k[1/nm]      ", "Gamma1[eV]", "Gamma2[eV]", "h1[eV]", "h2[eV]", "h3[eV]",
                                  "h4[eV]", "h5[eV]", "h6[eV]"});
                if (sg_file) header(*sg_file, {"k[1/nm]      ", "Gamma[eV]", "hh[eV]", "lh[eV]", "so[eV]"});
            } else {
                header(*kp_file,
                       {"k[1/nm]      ", "h1[eV]", "h2[eV]", "h3[eV]", "h4[eV]", "h5[eV]", "h6[eV]"});
                if (sg_file) header(*sg_file, {"k[1/nm]      ", "hh[eV]", "lh[eV]", "so[eV]"});
            }
            for (const segment& sgm : pa.segments)
                for (int i = 0; i <= sgm.last; ++i) {
                    const vec3 k = tightbinding::calculate_k_point(sgm.start, sgm.end, npts, i);
                    geteigenvaluesfor_k(k[0], k[1], k[2], p, n, first, kabs, values);
                    line.clear();
                    // k is held in 1/Angstrom and written in 1/nm, hence the factor 10: 0.1
                    // becomes 1.
                    line.add(sgm.sign * kabs * 10);
                    for (double e : values)
                        line.add(e - s);
                    kp_file->put(line.finished());
                    if (!sg_file) continue;
                    // The free-electron energy at this k, which each band divides by its own mass.
                    const double e0 = kabs * kabs * h2;
                    // The masses belong to the crystal axes, so k is rotated there before a mass
                    // is chosen.
                    vec3 kc{};
                    for (std::size_t a = 0; a < 3; ++a)
                        for (std::size_t b = 0; b < 3; ++b)
                            kc[a] += to_crystal[a][b] * k[b];
                    const auto z = [&](int b) { return at1(zero, b) - s; };
                    line.clear();
                    line.add(sgm.sign * kabs * 10);
                    // Skips the two conduction states, so that heavy, light and split-off holes
                    // start from levels 3, 5 and 7 in the 8-band model and from 1, 3 and 5 in the
                    // 6-band one. Hole energies fall with k, hence the minus signs.
                    const int o = n == 8 ? 2 : 0;
                    if (n == 8) line.add(z(1) + e0 / mass_along(masses.c, kc));
                    line.add(z(1 + o) - e0 / mass_along(masses.hh, kc));
                    line.add(z(3 + o) - e0 / mass_along(masses.lh, kc));
                    line.add(z(5 + o) - e0 / mass_along(masses.so, kc));
                    sg_file->put(line.finished());
                }
            kp_file->close();
            if (sg_file) sg_file->close();
        }
    }

    if (!grid_files) return;
    // Index npts is the zone centre, and the outermost points lie at (npts - 1) dk. For npts = 3
    // the five points are -2, -1, 0, 1 and 2 times kmax / 3.
    const double dk = kmax / npts;
    for (int iz = 1; iz <= side; ++iz)
        for (int iy = 1; iy <= side; ++iy)
            for (int ix = 1; ix <= side; ++ix) {
                const vec3 k = {(ix - npts) * dk, (iy - npts) * dk, (iz - npts) * dk};
                at1(kxv, ix) = k[0];
                at1(kyv, iy) = k[1];
                at1(kzv, iz) = k[2];
                // One eigenvalue problem per grid point, side cubed in all: 125 for npts = 3, but
                // 6859 for npts = 10. The results are kept in the table, as both kinds of grid
                // output below read them.
                geteigenvaluesfor_k(k[0], k[1], k[2], p, n, first, kabs, values);
                for (int b = 1; b <= n; ++b)
                    table(b, ix, iy, iz) = at1(values, b) - s;
            }
    {
        const auto f = open_file(dir + grid_base + "_ijk.dat");
        exponent_fields::record line(14, 100);
        for (int iz = 1; iz <= side; ++iz)
            for (int iy = 1; iy <= side; ++iy)
                for (int ix = 1; ix <= side; ++ix) {
                    // The k values go out as they are held, without the factor 10 of the line
                    // files.
                    line.clear();
                    line.add(at1(kxv, ix));
                    line.add(at1(kyv, iy));
                    line.add(at1(kzv, iz));
                    for (int b = 1; b <= n; ++b)
                        line.add(table(b, ix, iy, iz));
                    f->put(line.finished());
                }
        f->close();
    }
    // The names follow the order of the states in the table, so each list must have as many
    // entries as its model has bands.
    static constexpr std::string_view eight[8] = {"cb1", "cb2", "hh1", "hh2", "lh1", "lh2", "soh1", "soh2"};
    static constexpr std::string_view six[6] = {"hh1", "hh2", "lh1", "lh2", "soh1", "soh2"};
    // One buffer serves all bands in turn: each pass overwrites it completely before its field is
    // written to a file of its own.
    array3<double> band({side, side, side});
    for (int b = 1; b <= n; ++b) {
        for (int iz = 1; iz <= side; ++iz)
            for (int iy = 1; iy <= side; ++iy)
                for (int ix = 1; ix <= side; ++ix)
                    band(ix, iy, iz) = table(b, ix, iy, iz);
        const std::string suffix(n == 8 ? eight[b - 1] : six[b - 1]);
        out_avs::writematrixavs_r(kxv, kyv, kzv, band, "kp_dispersion3D_" + suffix, grid_base + "_" + suffix,
                                  dir);
    }
}

} // namespace sq3::mod_out_bulk_dispersion
