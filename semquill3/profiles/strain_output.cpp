/*
 * Writes the strain and displacement tensors chosen by four output switches, then the elastic
 * energy density. The entry point picks the path by dimension: column files in 1D, column files
 * plus one field per component in 2D, fields alone otherwise. The three tensor writers walk the
 * same list of four selections and look up names, headers and components by position in it, so
 * their tables must keep its order. Column files read tensors straight from the strain access
 * functions, while fields may fetch them from the strain scheme and turn them. The energy density
 * comes last because its shared store is freed once written.
 */
#include "profiles/strain_output.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "output/profile_output.hpp"
#include "output/write_data1d.hpp"
#include "profiles/fermi_levels.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/elasticity_matrix.hpp"
#include "strain/new_strain.hpp"
#include "strain/strain_matrix.hpp"
#include "strain/strain_tensor_access.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sq3::profiles {

namespace {

using tensor = strain_access::tensor;
namespace co = control_output;

// Names the tensor that column_tensor and field_tensor fetch. The writers do not index their
// tables with this value but with the position in selected(), which follows the same order.
enum class kind { strain_crystal, displacement_crystal, strain_simulation, displacement_simulation };

// One row of the work list: which tensor, whether its switch was set when the list was built, and
// how many components it is written with.
struct selection {
    kind k;
    bool on;
    bool strain; // symmetric: six components (plus the trace)
};

// Builds the list afresh on each call, so every writer sees the current switches. A row's position
// is the key into the files tables of both column writers and into groups in fields(); a new or
// moved row needs the same change in all three.
std::vector<selection> selected() {
    return {{kind::strain_crystal, co::strain_crystal_system, true},
            {kind::displacement_crystal, co::displacementtensorcrystalsys, false},
            {kind::strain_simulation, co::strain_simulation_system, true},
            {kind::displacement_simulation, co::displacementtensorsimsys, false}};
}

// The tensor of a column file at point p.
tensor column_tensor(kind k, int p) {
    // Every enumerator has its case and there is no default; the last kind leaves through the
    // break to the final return, so the function returns a tensor on every path.
    switch (k) {
    case kind::strain_crystal:
        return strain_access::getstraintensor_cxyz(p);
    case kind::displacement_crystal:
        return strain_access::getdisplacementtensor_cxyz(p);
    case kind::strain_simulation:
        return strain_access::getstraintensor_xyz(p);
    case kind::displacement_simulation:
        break;
    }
    return strain_access::getdisplacementtensor_xyz(p);
}

// The tensor of a field at point p: the simulation-axes tensors of a
// computed strain field come from the strain scheme in calculation axes,
// turned to simulation axes in 2D.
tensor field_tensor(kind k, int p) {
    // Only the two simulation kinds with an allocated um get past this line. Crystal tensors, and
    // all tensors without a computed field, come from the same source as the column files.
    if (k == kind::strain_crystal || k == kind::displacement_crystal || !strain_data::um.allocated())
        return column_tensor(k, p);
    const bool strain = k == kind::strain_simulation;
    // The new routine fills strain and distortion in one call and the one not asked for is
    // dropped; the older scheme has a separate function for each.
    if (control_numeric::newstrainroutinel) {
        tensor eps{}, distortion{};
        new_strain::extract_new_strain_for_halvard(p, 0, eps, &distortion);
        return strain ? eps : distortion;
    }
    return strain ? strain_matrix::extract_strain_for_halvard(p, false)
                  : strain_matrix::get_displacement_tensor_halv(p);
}

// The columns of a tensor: xx, yy, zz, xy, xz, yz (strain) or xx, yy, zz,
// xy, yx, xz, zx, yz, zy (displacement).
std::vector<double> columns(const tensor& t, bool strain) {
    // Symmetry lets the upper triangle stand for the whole strain tensor. The order must match the
    // column headers and legends, and it differs from the component lists in fields(), which put
    // yz before xz and xy.
    if (strain) return {t[0][0], t[1][1], t[2][2], t[0][1], t[0][2], t[1][2]};
    return {t[0][0], t[1][1], t[2][2], t[0][1], t[1][0], t[0][2], t[2][0], t[1][2], t[2][1]};
}

// The hydrostatic strain as the sum of the diagonal, not its mean: 0.01, 0.01 and -0.009 give
// 0.011.
double trace(const tensor& t) {
    return t[0][0] + t[1][1] + t[2][2];
}

// The biaxial ratio of the growth strain to the in-plane strain, 0 when the
// two in-plane strains differ.
double biaxial_ratio(const tensor& t) {
    // The growth axis is the first entry of the mask, counted from 1. An empty mask yields 0,
    // which the range test below turns into a stop instead of an out-of-range index.
    const int g =
        module_common_masks::mask_domain_to_xyz.empty() ? 0 : module_common_masks::mask_domain_to_xyz[0];
    if (g < 1 || g > 3) stop("Error output_strain: Simulation direction ill-defined.");
    // The remainders turn the one-based growth axis into the zero-based indices of the other two
    // axes: g = 1 gives 1 and 2, g = 2 gives 2 and 0, g = 3 gives 0 and 1.
    const auto a = static_cast<std::size_t>(g % 3), b = static_cast<std::size_t>((g + 1) % 3);
    const double growth = t[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(g - 1)];
    // The ratio has a meaning only for equal in-plane strains; the tolerance is absolute, so 0.01
    // and 0.010001 already count as different and give 0.
    if (std::abs(t[a][a] - t[b][b]) > 1e-12) return 0.0;
    return mod_get_elasticity::biaxialpoissonratio(t[a][a], growth);
}

// Writes a plot description and a data file for each selected tensor, with one row per material
// point.
void one_dimensional(const std::string& dir, const std::string& suffix) {
    const bool hydro = co::hydrostatic_strain_out;
    std::vector<std::string> strain_legend = {"eps_xx", "eps_yy", "eps_zz", "eps_xy", "eps_xz", "eps_yz"};
    // The trace adds a column to the strain files only, so the displacement legend stays constant.
    if (hydro) strain_legend.push_back("eps_hydro");
    const std::vector<std::string> displacement_legend = {"u_xx", "u_yy", "u_zz", "u_xy", "u_yx",
                                                          "u_xz", "u_zx", "u_yz", "u_zy"};
    // The texts of one output file. header_hydro is null for the displacement tensors, which have
    // no trace column.
    struct file {
        const char *base, *title, *y_label, *header, *header_hydro;
    };
    // Indexed by the position in selected(): crystal strain, crystal displacement, simulation
    // strain, simulation displacement.
    const std::array<file, 4> files = {{
        {"strain_cr1D", "Strain tensor in crystal coordinate system", "strain tensor component ()",
         "position[nm]  e_cr_xx       e_cr_yy       e_cr_zz       e_cr_xy       e_cr_xz       e_cr_yz",
         "position[nm]  e_cr_xx       e_cr_yy       e_cr_zz       e_cr_xy       e_cr_xz       e_cr_yz       "
         "e_hydro"},
        {"displacement_tensor_cr1D", "Displacement tensor in crystal coordinate system",
         "displacement tensor component ()",
         "position[nm]  u_cr_xx       u_cr_yy       u_cr_zz       u_cr_xy       u_cr_yx       u_cr_xz       "
         "u_cr_zx       u_cr_yz       u_cr_zy",
         nullptr},
        {"strain_sim1D", "Strain tensor in simulation coordinate system", "strain tensor component ()",
         "position[nm]  e_sim_xx      e_sim_yy      e_sim_zz      e_sim_xy      e_sim_xz      e_sim_yz",
         "position[nm]  e_sim_xx      e_sim_yy      e_sim_zz      e_sim_xy      e_sim_xz      e_sim_yz      "
         "e_hydro      D"},
        {"displacement_tensor_sim1D", "Displacement tensor in simulation coordinate system",
         "displacement tensor component ()",
         "position[nm]  u_sim_xx      u_sim_yy      u_sim_zz      u_sim_xy      u_sim_yx      u_sim_xz      "
         "u_sim_zx      u_sim_yz      u_sim_zy",
         nullptr},
    }};
    const int np = define_geometry::n_material_points;
    const auto sel = selected();
    for (std::size_t s = 0; s < sel.size(); ++s) {
        if (!sel[s].on) continue;
        const file& f = files[s];
        const std::string base = f.base + suffix;
        // The description and the data file share the base name; the .dat ending is added only for
        // the data file.
        write_data1d::generate_plt_file(dir, base, f.title, "position (nm)", f.y_label,
                                        sel[s].strain ? strain_legend : displacement_legend);
        const std::string name = dir + base + ".dat";
        directoryfileexist::fileexistwrite(name);
        field_text::text_file out(name, "output_strain");
        out.put(' ');
        // A null header_hydro falls back to the plain header, so the hydrostatic switch leaves
        // displacement files unchanged.
        out.line(hydro && f.header_hydro ? f.header_hydro : f.header);
        for (int p = 1; p <= np; ++p) {
            const tensor t = column_tensor(sel[s].k, p);
            out.blank_number(input_block_one::material_coordinates(p)[0]);
            for (const double v : columns(t, sel[s].strain))
                out.blank_number(v);
            // With the hydrostatic switch on, a simulation strain row holds 1 + 6 + 2 = 9 numbers
            // and a crystal strain row 8; without it both hold 7. The ratio is computed before the
            // switch is tested, so an ill-defined growth direction stops the run in either case.
            if (sel[s].k == kind::strain_simulation) {
                const double D = biaxial_ratio(t);
                if (hydro) {
                    out.blank_number(trace(t));
                    out.blank_number(D);
                }
            } else if (hydro && sel[s].strain) {
                out.blank_number(trace(t));
            }
            out.end_line();
        }
        out.close();
    }
}

// Writes one table per selected tensor over the (x, y) material grid. Unlike the 1D writer it
// makes no plot description.
void two_dimensional_columns(const std::string& dir, const std::string& suffix) {
    const bool hydro = co::hydrostatic_strain_out;
    struct file {
        const char *base, *header, *header_hydro;
    };
    // Same order as selected(); the third strain header names no ratio column, since only the 1D
    // file carries one.
    const std::array<file, 4> files = {{
        {"strain2D_x_y_e_ij_cr",
         "x[nm]          y[nm]         e_cr_xx        e_cr_yy        e_cr_zz        e_cr_xy        e_cr_xz   "
         "     "
         "e_cr_yz",
         "x[nm]          y[nm]         e_cr_xx        e_cr_yy        e_cr_zz        e_cr_xy        e_cr_xz   "
         "     "
         "e_cr_yz        e_hydro"},
        {"displacement_tensor2D_x_y_u_ij_cr",
         "x[nm]         y[nm]         u_cr_xx       u_cr_yy       u_cr_zz       u_cr_xy       u_cr_yx       "
         "u_cr_xz       u_cr_zx       u_cr_yz       u_cr_zy",
         nullptr},
        {"strain2D_x_y_e_ij_sim",
         "x[nm]          y[nm]         e_sim_xx       e_sim_yy       e_sim_zz       e_sim_xy       e_sim_xz  "
         "     "
         "e_sim_yz",
         "x[nm]          y[nm]         e_sim_xx       e_sim_yy       e_sim_zz       e_sim_xy       e_sim_xz  "
         "     "
         "e_sim_yz       e_hydro"},
        {"displacement_tensor2D_x_y_u_ij_sim",
         "x[nm]         y[nm]         u_sim_xx      u_sim_yy      u_sim_zz      u_sim_xy      u_sim_yx      "
         "u_sim_xz      u_sim_zx      u_sim_yz      u_sim_zy",
         nullptr},
    }};
    const auto sel = selected();
    for (std::size_t s = 0; s < sel.size(); ++s) {
        if (!sel[s].on) continue;
        const file& f = files[s];
        field_text::text_file out(dir + f.base + suffix + ".dat", "output_strain");
        out.put(' ');
        out.line(hydro && f.header_hydro ? f.header_hydro : f.header);
        // The material grid has one point fewer than the nodes along each axis, and x runs
        // fastest: n_1 = 4 and n_2 = 3 give 3 * 2 = 6 rows.
        for (int j = 1; j <= gitter::n_2 - 1; ++j)
            for (int i = 1; i <= gitter::n_1 - 1; ++i) {
                // The tensors and coordinates are stored by a single running index; the third grid
                // index is fixed at 1 in a plane.
                const int p = input_block_one::ijk_2_i_j_k(i, j, 1);
                const tensor t = column_tensor(sel[s].k, p);
                const auto xyz = input_block_one::material_coordinates(p);
                std::vector<double> line = {xyz[0], xyz[1]};
                for (const double v : columns(t, sel[s].strain))
                    line.push_back(v);
                // Strain rows hold 2 + 6 = 8 numbers, or 9 with the trace; displacement rows hold
                // 2 + 9 = 11 and are spaced by blank_number instead.
                if (sel[s].strain) {
                    // Two blanks between the numbers, none in front.
                    if (hydro) line.push_back(trace(t));
                    for (std::size_t c = 0; c < line.size(); ++c) {
                        if (c > 0) out.put("  ");
                        out.number(line[c]);
                    }
                } else {
                    for (const double v : line)
                        out.blank_number(v);
                }
                out.end_line();
            }
        out.close();
    }
}

// Writes each tensor component as a field of its own. The suffix arrives with the dimension in
// front, so a 2D component becomes a name such as e_cr_xx2D followed by the step index.
void fields(const std::string& dir, const std::string& suffix) {
    const int np = define_geometry::n_material_points;
    const auto n = static_cast<std::size_t>(np);
    // Both buffers serve all selections in turn; each pass overwrites every entry before it is
    // read.
    std::vector<tensor> tensors(n);
    std::vector<double> values(n);
    // The label is both the name of the quantity and the start of its file name; r and c are
    // zero-based tensor indices.
    struct component {
        const char* label;
        std::size_t r, c;
    };
    const std::vector<component> strain_cr = {{"e_cr_xx", 0, 0}, {"e_cr_yy", 1, 1}, {"e_cr_zz", 2, 2},
                                              {"e_cr_yz", 1, 2}, {"e_cr_xz", 0, 2}, {"e_cr_xy", 0, 1}};
    const std::vector<component> displacement_cr = {{"u_cr_xx", 0, 0}, {"u_cr_yy", 1, 1}, {"u_cr_zz", 2, 2},
                                                    {"u_cr_yz", 1, 2}, {"u_cr_zy", 2, 1}, {"u_cr_xz", 0, 2},
                                                    {"u_cr_zx", 2, 0}, {"u_cr_xy", 0, 1}, {"u_cr_yx", 1, 0}};
    const std::vector<component> strain_sim = {{"e_sim_xx", 0, 0}, {"e_sim_yy", 1, 1}, {"e_sim_zz", 2, 2},
                                               {"e_sim_yz", 1, 2}, {"e_sim_xz", 0, 2}, {"e_sim_xy", 0, 1}};
    const std::vector<component> displacement_sim = {
        {"u_sim_xx", 0, 0}, {"u_sim_yy", 1, 1}, {"u_sim_zz", 2, 2}, {"u_sim_yz", 1, 2}, {"u_sim_zy", 2, 1},
        {"u_sim_xz", 0, 2}, {"u_sim_zx", 2, 0}, {"u_sim_xy", 0, 1}, {"u_sim_yx", 1, 0}};
    // Points to the component lists in the order of selected(), so groups[s] belongs to sel[s].
    const std::array<const std::vector<component>*, 4> groups = {&strain_cr, &displacement_cr, &strain_sim,
                                                                 &displacement_sim};
    // In 2D the tensors of a computed field are in calculation axes.
    const bool turn = grid_sources::dimensionc() == "2D" && strain_data::um.allocated();
    const auto sel = selected();
    for (std::size_t s = 0; s < sel.size(); ++s) {
        if (!sel[s].on) continue;
        const bool simulation =
            sel[s].k == kind::strain_simulation || sel[s].k == kind::displacement_simulation;
        const matrix3 R = rotations::rotate_calculation2sim();
        // All tensors of a kind are gathered first, so each point is fetched and turned once
        // rather than once for each of its six or nine components. Points count from 1, the vector
        // from 0.
        for (int p = 1; p <= np; ++p) {
            tensor t = field_tensor(sel[s].k, p);
            if (simulation && turn) t = rotations::rotate_tensor(R, t);
            tensors[static_cast<std::size_t>(p - 1)] = t;
        }
        for (const component& c : *groups[s]) {
            // The field writer takes one number per point, so the component is copied out of the
            // tensors into a plain vector.
            for (std::size_t p = 0; p < n; ++p)
                values[p] = tensors[p][c.r][c.c];
            out_avs::writematerialgridvectoravs(values, c.label, c.label + suffix, dir);
        }
        if (sel[s].strain && co::hydrostatic_strain_out) {
            for (std::size_t p = 0; p < n; ++p)
                values[p] = trace(tensors[p]);
            out_avs::writematerialgridvectoravs(values, "e_hydro", "e_hydro" + suffix, dir);
        }
    }
}

// Converts the stored energy density to the selected unit, writes it and frees the store.
void outputelasticenergydensity(const std::string& dir, const std::string& index) {
    auto& energy = strain_data::elasticenergydensityv;
    const bool gj = co::elasticenergydensityout_gj_l;
    // An unallocated store counts as zero points, so no element of it is read.
    const int np = energy.allocated() ? energy.extent(1) : 0;
    std::vector<double> values(static_cast<std::size_t>(np));
    // The conversion needs a positive charge, hence the magnitude.
    const double l0 = mod_input_scaling::l0, e = std::abs(mod_physical_constants::electron_charge);
    // One unit is written per call. In GJ/m^3 a density of 5e6 J/m^3 becomes 0.005. For eV/nm^3
    // the volume scale l0^3 and the charge enter: with l0 = 1e-9 m, 1e7 J/m^3 gives 1e7 * 1e-27 /
    // 1.602e-19, about 0.062.
    for (int p = 1; p <= np; ++p)
        values[static_cast<std::size_t>(p - 1)] = gj ? energy(p) / 1e9 : energy(p) * l0 * l0 * l0 / e;
    const std::string dim(grid_sources::dimensionc());
    const std::string name = "ElasticEnergyDensity" + dim + (gj ? "_GJ" : "_eV") + index;
    // The 1D writer takes the joined path, the field writer the name and the directory apart.
    if (dim == "1D")
        profile_output::writematerialgridarray(values, dir + name,
                                               gj ? "MaterialGrid[nm] ElasticEnergyDensity[GJ/m^3]"
                                                  : "MaterialGrid[nm] ElasticEnergyDensity[eV/nm^3]");
    else
        out_avs::writematerialgridvectoravs(values, name, name, dir);
    // energy is a reference to the shared array, so this releases it for the whole program; any
    // other reader must run before this output.
    energy.deallocate();
}

} // namespace

void output_strain(std::string_view directory, std::optional<int> step) {
    // File names are appended directly, so trailing blanks of the argument would end up inside the
    // path.
    const std::string dir(fortran_text::trim(directory));
    const std::string index = index_suffix(step);
    const std::string dim(grid_sources::dimensionc());
    if (dim == "1D") {
        one_dimensional(dir, index);
    } else {
        // A 2D run writes both forms: the tables here, then the fields below, which a 3D run also
        // reaches.
        if (dim == "2D") two_dimensional_columns(dir, index);
        fields(dir, dim + index);
    }
    // The energy density has its own switch and is written in every dimension, even when no tensor
    // is selected.
    if (co::elasticenergydensityout_l) outputelasticenergydensity(dir, index);
    out::line("Done strain output.");
}

} // namespace sq3::profiles
