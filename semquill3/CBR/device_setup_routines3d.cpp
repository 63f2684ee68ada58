/*
 * Sets up the two leads and the potential of a cubic three-dimensional device and writes node
 * fields as AVS files. setup_leads3d comes first: it places the contacts on faces of the cube,
 * counts their modes and maps contact points to grid points. setpotentialforlead needs that map
 * and the potential from setup_potential3d, while get_k_space needs the contact sizes. These
 * routines share the arrays of leads3d and common_arrays3d, which are emptied by their registered
 * resets.
 */
#include "CBR/device_setup_routines3d.hpp"

#include "CBR/cbr_data.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <numbers>

namespace sq3::leads3d {

// In low_contact_edge, column 1 is the face code 1 .. 6, and columns 2 and 3 are the first in-face
// point. In contact_size, columns 1 and 2 are the side lengths and column 3 is their product,
// filled in by count_lead_modes3d.
array2<int> low_contact_edge, contact_size;
std::array<std::string, 2> contact_model;
std::array<double, 2> modes_fraction{};
std::array<int, 2> num_modes{};
int max_num_modes = 0, max_contact_size = 0, dim_modes = 0, dim_space = 0;
// Indexed by lead and the two in-face positions. Entries beyond the contact stay 0, which is not a
// grid index.
array3<int> contact_to_grid;
array1<double> neu_bc;

void reset() {
    low_contact_edge = {};
    contact_size = {};
    contact_model = {};
    modes_fraction = {};
    num_modes = {};
    max_num_modes = max_contact_size = dim_modes = dim_space = 0;
    contact_to_grid = {};
    neu_bc = {};
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::leads3d

namespace sq3::common_arrays3d {

array1<double> pot;
array1<std::complex<double>> energy;
array3<double> transmission;

void reset() {
    pot = {};
    energy = {};
    transmission = {};
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::common_arrays3d

namespace sq3::device_setup_routines3d {

namespace {

namespace l3 = leads3d;
constexpr int side = l3::side;

// Grid indices count from 1 with x fastest: (1, 1, 1) gives 1, (2, 1, 1) gives 2 and (1, 2, 1)
// gives side + 1.
int xyz_to_i(int x, int y, int z) {
    return x + side * (y - 1) + side * side * (z - 1);
}

// The grid index of in-face point (c1, c2) on face code f.
int face_point(int f, int c1, int c2) {
    // Odd codes are the low faces and even codes the high ones, for z, y and x in turn. The two
    // free coordinates keep their x, y, z order.
    switch (f) {
    case 1:
        return xyz_to_i(c1, c2, 1);
    case 2:
        return xyz_to_i(c1, c2, side);
    case 3:
        return xyz_to_i(c1, 1, c2);
    case 4:
        return xyz_to_i(c1, side, c2);
    case 5:
        return xyz_to_i(1, c1, c2);
    case 6:
        return xyz_to_i(side, c1, c2);
    default:
        stop("Wrong input in low_contact_edge(lead,1), must be 1..6!");
    }
}

std::string blank_e14(double v) {
    std::string s(1, ' ');
    s += fortran_format::format_e(v, 14, 6);
    return s;
}

} // namespace

// Needs the side lengths, models and fractions of both leads. The maxima are taken per lead, and
// the two dim_ values add both leads.
void count_lead_modes3d() {
    for (int l = 1; l <= 2; ++l) {
        const int n = l3::contact_size(l, 1) * l3::contact_size(l, 2);
        l3::contact_size(l, 3) = n;
        double m = n * at1(l3::modes_fraction, l);
        // The factor is applied before the cut to a whole number: 225 points at 0.1 are 22.5,
        // which gives 22 modes, but 90 for "bulk".
        if (at1(l3::contact_model, l) == "bulk") m *= 4.0;
        at1(l3::num_modes, l) = static_cast<int>(m);
    }
    l3::max_num_modes = std::max(l3::num_modes[0], l3::num_modes[1]);
    l3::max_contact_size = std::max(l3::contact_size(1, 3), l3::contact_size(2, 3));
    l3::dim_modes = l3::num_modes[0] + l3::num_modes[1];
    l3::dim_space = l3::contact_size(1, 3) + l3::contact_size(2, 3);
}

void setup_leads3d() {
    l3::low_contact_edge.deallocate();
    l3::contact_size.deallocate();
    // Filled with 1, so both contacts start at the in-face point (1, 1) and lead 1 lies on face 1.
    l3::low_contact_edge.allocate({2, 3}, 1);
    l3::contact_size.allocate({2, 3}, 0);
    // Puts lead 2 on the face opposite to lead 1, across z.
    l3::low_contact_edge(2, 1) = 2;
    for (int l = 1; l <= 2; ++l) {
        l3::contact_size(l, 1) = side;
        l3::contact_size(l, 2) = side;
        at1(l3::contact_model, l) = "wire";
        at1(l3::modes_fraction, l) = 0.1;
    }
    // Must run before the allocation below, which takes max_contact_size from it.
    count_lead_modes3d();
    // Released before it is allocated again, so that every step of a sweep runs.
    l3::contact_to_grid.deallocate();
    l3::contact_to_grid.allocate({2, l3::max_contact_size, l3::max_contact_size}, 0);
    l3::neu_bc.deallocate();
    l3::neu_bc.allocate({l3::points}, 0.0);
    for (int l = 1; l <= 2; ++l) {
        const int f = l3::low_contact_edge(l, 1);
        for (int i = 1; i <= l3::contact_size(l, 1); ++i)
            for (int j = 1; j <= l3::contact_size(l, 2); ++j) {
                // The start and the loop index both count from 1, hence the - 1.
                const int p =
                    face_point(f, l3::low_contact_edge(l, 2) + i - 1, l3::low_contact_edge(l, 3) + j - 1);
                // Contact points are marked with -1, and the rest of the grid keeps 0.
                l3::neu_bc(p) = -1.0;
                l3::contact_to_grid(l, i, j) = p;
            }
    }
    write_avs3d(l3::neu_bc.flat(), "contacts", "contacts", control_cbr::cbr_directoryc);
}

void setup_potential3d(int sweep_step) {
    auto& pot = common_arrays3d::pot;
    pot.deallocate();
    pot.allocate({l3::points}, 0.0);
    const std::string name = "Potential" + zero_padded_integer::int_to_char999(sweep_step);
    write_avs3d(pot.flat(), name, name, control_cbr::cbr_directoryc);
    // Scaled after the file is written, so the file holds the values before the factor and memory
    // holds them in erg.
    for (double& v : pot)
        v *= l3::ev_to_erg;
}

void setpotentialforlead(int lead, int s1, int s2, std::span<double> v) {
    // Clears the whole span, so entries past s1 x s2 are 0. The span must have room for at least
    // s1 x s2 values.
    std::fill(v.begin(), v.end(), 0.0);
    // The first in-face index runs fastest in v: with s1 = 10, point (3, 2) goes to entry 13.
    for (int i = 1; i <= s1; ++i)
        for (int j = 1; j <= s2; ++j)
            at1(v, i + s1 * (j - 1)) = common_arrays3d::pot(l3::contact_to_grid(lead, i, j));
}

// Spans one period of 2 pi / a with twice as many steps as contact points. Ten points give 20
// steps of pi / (10 a) from -pi / a, so the last point lies one step short of pi / a.
void get_k_space(int lead, double& dk1, double& dk2, double& k1min, double& k2min, int& nk1, int& nk2) {
    nk1 = 2 * l3::contact_size(lead, 1);
    nk2 = 2 * l3::contact_size(lead, 2);
    const double two_pi_over_a = 2.0 * std::numbers::pi / l3::spacing_cm;
    dk1 = two_pi_over_a / nk1;
    dk2 = two_pi_over_a / nk2;
    k1min = k2min = -std::numbers::pi / l3::spacing_cm;
}

void unable_to_open(const std::string& name) {
    out::line(" Unable to open file: " + name);
    out::line(" See if directory exists.");
    stop();
}

void write_avs3d(std::span<const double> values, std::string_view label, std::string_view filename,
                 std::string_view directory) {
    const auto files = out_avs::get_filenames(filename, field_text::trim(directory));
    out_avs::writeavsfile_fld(files.fld, field_text::trim(filename), label, false, "------", 3, 1, side, side,
                              side);
    field_text::text_file dat(files.dat, "write_avs3D");
    // One value per line in grid order, x fastest, so values must hold at least points entries.
    for (int p = 1; p <= l3::points; ++p)
        dat.line(blank_e14(at1(values, p)));
    dat.close();
    field_text::text_file coord(files.coord, "write_avs3D");
    // Three blocks, one per axis, each with 0 .. side - 1. These are grid steps and not lengths.
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < side; ++i)
            coord.line(blank_e14(i));
    coord.close();
}

} // namespace sq3::device_setup_routines3d
