// Output of the spin NEGF mode that reads the state of one energy or of the
// set-up: the diagonal of the retarded Green's function per grid point and
// spin (its real part and its negated imaginary part, the local density of
// states up to 1/pi), and the device potential. Tables have one record per x
// index for the Green's function, one per y row for the potential.
#include "spintronics/subroutines_spin.hpp"

#include "common/result_stream.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/negf_files.hpp"
#include "output/out_avs.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/spin_files.hpp"

#include <string>
#include <vector>

namespace sq3::subroutines_spin {

namespace {

namespace gv = global_variables_spin;
namespace nc = numerical_constants_spin;
namespace pc = physical_constants_spin;

// One quantity Q(i, j) of the grid, evaluated from diag_greenrm.
struct quantity {
    std::string field;     // field name; its files add "_avs"
    std::string directory; // of the field and the table
    std::string table;     // file name of the table
    double (*value)(int, int);
};

complex8 g_uu(int i, int j) {
    return gv::diag_greenrm(i, j);
}
complex8 g_dd(int i, int j) {
    return gv::diag_greenrm(nc::nx + i, nc::ny + j);
}

// The field and then the table (nx records of ny values) of a quantity;
// `values` is the caller's buffer for the field matrix.
void write_quantity(const quantity& q, const std::vector<double>& x, const std::vector<double>& y,
                    std::vector<double>& values) {
    const int nx = nc::nx, ny = nc::ny;
    values.resize(static_cast<std::size_t>(nx) * ny);
    matrix_view<double> m(values.data(), nx, ny);
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i)
            m(i, j) = q.value(i, j);
    out_avs::write2dmatrixavs_r(x, y, matrix_view<const double>(values.data(), nx, ny), q.field,
                                q.field + "_avs", q.directory);
    result_stream f = negf_files::replace_file(q.directory + q.table, "ret_output");
    std::vector<fortran_format::item> row;
    row.reserve(static_cast<std::size_t>(ny));
    for (int i = 1; i <= nx; ++i) {
        row.clear();
        for (int j = 1; j <= ny; ++j)
            row.emplace_back(m(i, j));
        negf_files::write_row(f, row);
    }
}

} // namespace

void ret_output(int ie) {
    const std::string tag = zero_padded_integer::int_to_char999(ie);
    const std::string d = spin_files::mode_path(""), r = spin_files::mode_path("ret_green/");
    const std::vector<double> x = spin_files::coordinates(nc::nx, nc::delta_x),
                              y = spin_files::coordinates(nc::ny, nc::delta_y);
    std::vector<double> values;
    std::vector<quantity> list;
    if (gv::include_spinl) {
        list = {{"realgreenRM_up" + tag, r, tag + "uprealgreenRM.dat",
                 [](int i, int j) { return g_uu(i, j).real(); }},
                {"aimaggreenRM_up" + tag, r, tag + "upaimaggreenRM.dat",
                 [](int i, int j) { return -g_uu(i, j).imag(); }},
                {"realgreenRM_down" + tag, r, tag + "downrealgreenRM.dat",
                 [](int i, int j) { return g_dd(i, j).real(); }},
                {"aimaggreenRM_down" + tag, r, tag + "downaimaggreenRM.dat",
                 [](int i, int j) { return -g_dd(i, j).imag(); }},
                {"realgreenRM" + tag, r, tag + "realgreenRM.dat",
                 [](int i, int j) { return g_uu(i, j).real() + g_dd(i, j).real(); }},
                {"aimaggreenRM" + tag, r, tag + "aimaggreenRM.dat",
                 [](int i, int j) { return -g_uu(i, j).imag() - g_dd(i, j).imag(); }},
                {"diffrealgreenRM" + tag, r, tag + "diffrealgreenRM.dat",
                 [](int i, int j) { return g_uu(i, j).real() - g_dd(i, j).real(); }},
                {"diffaimaggreenRM" + tag, r, tag + "diffaimaggreenRM.dat",
                 [](int i, int j) { return g_dd(i, j).imag() - g_uu(i, j).imag(); }},
                // The two spin-mixing quadrants enter the total local density.
                {"total_den" + tag, d, "total_den" + tag + ".dat", [](int i, int j) {
                     return -(g_uu(i, j).imag() + g_dd(i, j).imag() + gv::diag_greenrm(nc::nx + i, j).imag() +
                              gv::diag_greenrm(i, nc::ny + j).imag());
                 }}};
    } else {
        list = {{"realgreenRM" + tag, r, tag + "realgreenRM.dat",
                 [](int i, int j) { return gv::diag_greenrm(i, j).real(); }},
                {"aimaggreenRM" + tag, r, tag + "aimaggreenRM.dat",
                 [](int i, int j) { return -gv::diag_greenrm(i, j).imag(); }}};
    }
    for (const quantity& q : list)
        write_quantity(q, x, y, values);
}

void writepotential() {
    result_stream f = negf_files::replace_file(spin_files::mode_path("potentialM.dat"), "writepotential");
    const int nx = gv::potentialm.allocated() ? gv::potentialm.extent(1) : 0;
    const int ny = gv::potentialm.allocated() ? gv::potentialm.extent(2) : 0;
    // Row j of the file is column j of the array.
    spin_files::write_rows(f, matrix_view<const double>(gv::potentialm.data(), ny, nx, nx, 1),
                           negf_files::row_format);
}

void fill_potential() {
    const int nx = nc::nx;
    gv::potentialm.fill(0.0);
    for (int j = 1; j <= gv::potentialm.extent(2); ++j) {
        for (int i = 5; i <= nx - 4; ++i)
            gv::potentialm(i, j) = -0.02;
        for (int i : {3, 4, nx - 3, nx - 2})
            if (i >= 1 && i <= nx) gv::potentialm(i, j) = 0.01;
    }
    pc::mu_upv.fill(pc::mu_up);
    pc::mu_downv.fill(pc::mu_down);
    result_stream f = negf_files::replace_file(spin_files::mode_path("fermi_upV.dat"), "fill_potential");
    std::vector<fortran_format::item> row;
    for (int k = 1; k <= pc::mu_upv.extent(1); ++k)
        row.emplace_back(pc::mu_upv(k));
    negf_files::write_row(f, row);
}

} // namespace sq3::subroutines_spin
