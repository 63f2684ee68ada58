// The electric field -grad(phi) of the present potential.
#include "profiles/electric_field.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "current_block/current.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <string>
#include <vector>

namespace sq3::profiles {

namespace gi = gitter;

// Forward difference from phi[0], the cell's own node, to phi[d], its neighbour in direction d.
// Entries of phi and h beyond dimension are not read, so callers may pass placeholders there. With
// phi[0] = 0.5 V, phi[1] = 0.4 V and h[0] = 1e-9 m, field[0] is 1e8 V/m.
void calc_el_field_point(int dimension, const std::array<double, 4>& phi, const std::array<double, 3>& h,
                         std::array<double, 3>& field) {
    field = {0.0, 0.0, 0.0};
    for (int d = 1; d <= dimension; ++d) {
        const auto u = static_cast<std::size_t>(d);
        field[u - 1] = -(phi[u] - phi[0]) / h[u - 1];
    }
}

namespace {

// A nonzero entry marks the unknown as part of a contact; a is a grid address counted from 1.
bool contact(int a) {
    return gi::poissonclusterpointsv(a) != 0;
}

// The cell field as a step profile over the nodes: each cell's value from
// its left node, the last cell's value at the last node, both sides of an
// interface node 0.001 nm apart.
void write_cell_field_1d(const array4<double>& e, const std::string& filename) {
    // The loop below reads cells 1 to n_1 - 1, so any other extent stops the run before the file
    // is touched.
    const int cells = e.extent(2);
    if (cells != gi::n_1 - 1) {
        out::print({"Error WriteElectricField1D: SIZE(electric_fieldV) /= dim"});
        out::print({"SIZE(electric_fieldV) = ", cells});
        out::print({"                  dim = ", gi::n_1 - 1});
        out::print({"                  n_1 = ", gi::n_1});
        out::print({"        expected size = ", gi::n_1 - 1});
        out::print({"It is expected that the material grid points along direction x ('dim')"});
        out::print({"are 1 less than the physical grid points 'n_1'."});
        stop();
    }
    directoryfileexist::fileexistwrite(filename);
    field_text::text_file f(filename, "electric_field_output");
    f.put("position[nm]  EField[V/m]  "); // two items blank-padded to 13, one blank between
    f.end_line();
    auto line = [&](double x, double v) {
        f.put(fortran_format::free_format({x, v}));
        f.end_line();
    };
    const int n = gi::n_1;
    for (int m = 1; m <= n; ++m) {
        const double x = gi::xgridv_nm(m);
        // The end nodes are tested before the interface flag, so they get a single line even when
        // flagged. With 4 nodes and an interface at node 3, the lines are cell 1, cell 2, cell 2
        // and cell 3 at the interface, then cell 3 again at node 4.
        if (m == 1) {
            line(x, e(1, 1, 1, 1));
        } else if (m == n) {
            line(x, e(1, n - 1, 1, 1));
        } else if (gi::pointinfom(m, 1, 1) != 0) {
            // Cell m - 1 ends at this node and cell m starts there. An interface at 10 nm gives
            // lines at 9.999 and 10.001, so a plot shows a step and not a ramp.
            line(x - 0.001, e(1, m - 1, 1, 1));
            line(x + 0.001, e(1, m, 1, 1));
        } else {
            line(x, e(1, m, 1, 1));
        }
    }
}

// Sums over the cells of a 3D field; e must hold three components and n - 1 cells in each
// direction. The voltage is that of the first Poisson region and stays 0 without a current cluster
// or region.
void energy_report(const array4<double>& e) {
    double u = 0.0;
    if (current::num_current_clusters >= 1 && !mod_poisson_regions::poisson_regions.empty()) {
        u = mod_poisson_regions::poisson_regions.front().ohmic_bc.applied_voltage;
        out::print({"Voltage in [V]: ", u});
    }
    double w = 0.0;
    for (int k = 1; k <= gi::n_3 - 1; ++k)
        for (int j = 1; j <= gi::n_2 - 1; ++j)
            for (int i = 1; i <= gi::n_1 - 1; ++i) {
                // Each cell counts with its squared field, its volume and the dielectric value at
                // its lower corner node.
                double e2 = 0.0;
                for (int d = 1; d <= 3; ++d)
                    e2 += e(d, i, j, k) * e(d, i, j, k);
                w += 0.5 * mod_physical_constants::vacuum_permeability *
                     physical_data::epsilonv(gi::addressm(i, j, k)) * e2 * gi::h_1v(i) * gi::h_2v(j) *
                     gi::h_3v(k);
            }
    // The capacity follows from W = C U^2 / 2, so it needs a nonzero voltage. At 0 V neither
    // energy nor capacity is printed.
    if (u != 0.0) {
        out::print({"Energy   = ", w, " [VAs]"});
        out::print({"Capacity = ", 2.0 * w / (u * u), " [As/V]"});
    }
}

} // namespace

// First fills one field vector per cell through calc_el_field_point, then writes it. In 1D a
// second file holds a difference centred on the nodes, computed afresh from the potential and not
// averaged from the cells.
void electric_field_output(std::string_view directory, std::string_view basename) {
    const int dim = module_common_masks::domain_dimension;
    const int n1 = gi::n_1;
    // A direction the simulation lacks gets two nodes, which makes exactly one cell, so the triple
    // loops below serve 1D, 2D and 3D alike.
    const int n2 = dim >= 2 ? gi::n_2 : 2;
    const int n3 = dim >= 3 ? gi::n_3 : 2;
    const auto& phi = potentials::phiv;
    // Components 1 .. 3 are kept so the 3D energy sums all of them; the
    // writers receive the first dim.
    array4<double> cellm({3, n1 - 1, n2 - 1, n3 - 1}, 0.0);
    std::array<double, 3> field{};
    for (int k = 1; k <= n3 - 1; ++k)
        for (int j = 1; j <= n2 - 1; ++j)
            for (int i = 1; i <= n1 - 1; ++i) {
                const int c0 = gi::addressm(i, j, k);
                // The cell keeps the zeros from the allocation, in every component.
                if (contact(c0)) continue;
                const int cx = gi::addressm(i + 1, j, k);
                // Without a second or third direction the neighbour falls back to the cell's own
                // node and the spacing to 1.0. calc_el_field_point does not use them, but they
                // keep the address lookups within the grid.
                const int cy = dim >= 2 ? gi::addressm(i, j + 1, k) : c0;
                const int cz = dim >= 3 ? gi::addressm(i, j, k + 1) : c0;
                calc_el_field_point(dim, {phi(c0), phi(cx), phi(cy), phi(cz)},
                                    {gi::h_1v(i), dim >= 2 ? gi::h_2v(j) : 1.0, dim >= 3 ? gi::h_3v(k) : 1.0},
                                    field);
                // Each direction is judged by itself: a contact neighbour along x clears the x
                // component and leaves y and z standing.
                if (contact(cx)) field[0] = 0.0;
                if (dim >= 2 && contact(cy)) field[1] = 0.0;
                if (dim >= 3 && contact(cz)) field[2] = 0.0;
                for (int d = 1; d <= dim; ++d)
                    cellm(d, i, j, k) = field[static_cast<std::size_t>(d - 1)];
            }

    if (system_specific_module::debuglevel > 4 && dim == 3) energy_report(cellm);

    const std::string base = std::string(directory) + std::string(basename);
    if (dim == 1) {
        write_cell_field_1d(cellm, base + ".dat");
        const int n = gi::lengvecv;
        // Indexed by unknown, not by node: an interface node has two unknowns, so this can be
        // longer than n1.
        std::vector<double> per_unknown(static_cast<std::size_t>(n), 0.0);
        for (int i = 1; i <= n1; ++i) {
            const int v = gi::addressm(i, 1, 1);
            int a = 0, b = 0;
            double h = 0.0;
            // One-sided differences at both ends, elsewhere the slope between the two neighbours
            // over the sum of both spacings, which also fits uneven grids. Neighbours at 0.3 V and
            // 0.1 V with spacings of 1 nm and 3 nm give 0.2 V / 4 nm = 5e7 V/m.
            if (i == 1) {
                a = v, b = gi::addressm(2, 1, 1), h = gi::h_1v(1);
            } else if (i == n1) {
                a = gi::addressm(n1 - 1, 1, 1), b = v, h = gi::h_1v(n1 - 1);
            } else {
                a = gi::addressm(i - 1, 1, 1), b = gi::addressm(i + 1, 1, 1),
                h = gi::h_1v(i - 1) + gi::h_1v(i);
            }
            // The node itself is tested too, although its potential does not enter an inner
            // difference, so a contact node shows 0.
            const double value = contact(v) || contact(a) || contact(b) ? 0.0 : -(phi(b) - phi(a)) / h;
            per_unknown[static_cast<std::size_t>(v - 1)] = value;
            // The second unknown of an interface node is v + 1, at zero-based index v. It takes
            // the same value, or its entry would stay 0 and show as a spike.
            if (gi::pointinfom(i, 1, 1) != 0) per_unknown[static_cast<std::size_t>(v)] = value;
        }
        const std::vector<std::string> header = {"position[nm] ", "EField[V/m]  "};
        write_data1d::write_vectors(base + "_new.dat", matrix_view<const double>(per_unknown.data(), 1, n),
                                    header);
    } else {
        // The writer is told dim components, so the array's first extent must be dim and not the 3
        // of cellm.
        array4<double> outm({dim, n1 - 1, n2 - 1, n3 - 1}, 0.0);
        for (int k = 1; k <= n3 - 1; ++k)
            for (int j = 1; j <= n2 - 1; ++j)
                for (int i = 1; i <= n1 - 1; ++i)
                    for (int d = 1; d <= dim; ++d)
                        outm(d, i, j, k) = cellm(d, i, j, k);
        out_avs::write_vectorfield_avs(dim, outm, dim, "electric_field", basename, directory);
    }
}

} // namespace sq3::profiles
