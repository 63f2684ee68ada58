/*
 * Builds maps from material grid points to contact numbers and stores each contact's voltage or
 * field beside them. Both routines first check every point, then refuse arrays that are already
 * allocated, and only then allocate and fill, so these checks never leave a half-built map. A
 * contact's points are found through its region cluster. In both maps 0 means no contact, and the
 * Neumann map also marks Dirichlet points. A second build needs a reset first.
 */
#include "input_parser/contacts/alloc_contact_grid_points.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/contacts/contact_inquiries.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"

#include <functional>
#include <span>
#include <string_view>

namespace sq3::mod_dirichlet_num_on_grid {

farray<double, 1> voltages;
farray<int, 1> dirichlet_number_on_grid;

void reset() {
    voltages.deallocate();
    dirichlet_number_on_grid.deallocate();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_dirichlet_num_on_grid

namespace sq3::mod_neumann_num_on_grid {

farray<double, 1> fields;
farray<int, 1> neumann_number_on_grid;

void reset() {
    fields.deallocate();
    neumann_number_on_grid.deallocate();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_neumann_num_on_grid

namespace sq3 {

namespace {

// The number of material grid points.
int material_grid_points() {
    // Starts at 1 because the extents are multiplied: a grid of 10, 20 and 3 points gives 600.
    int n = 1;
    for (int extent : module_common_grid_conversion::grid_size)
        n *= extent;
    return n;
}

template <class A> void stop_if_allocated(const A& a, std::string_view routine, std::string_view name) {
    if (!a.allocated()) return;
    out::print({"Error " + std::string(routine) + ": " + std::string(name) + " is already allocated."});
    stop();
}

// The grid points of contact i of a kind (`count` contacts) in its region
// cluster. Every point must lie on the material grid before anything is
// stored: a point outside would be written outside the map.
using points_of = std::function<std::span<const int>(int i)>;
void check_points(std::string_view routine, std::string_view kind, int count, const points_of& points,
                  int n) {
    for (int i = 1; i <= count; ++i)
        for (int p : points(i))
            if (p < 1 || p > n) {
                out::print({"Error " + std::string(routine) + ": A grid point of a " + std::string(kind) +
                            " contact is not on the material grid."});
                out::print({std::string(kind) + " contact = ", i});
                out::print({"grid point = ", p});
                out::print({"number of material grid points = ", n});
                stop();
            }
}

std::span<const int> dirichlet_points(int i) {
    return mod_dirichlet_grid_points::dirichlet_grid_points(
        mod_apply_dirichlet_to_cluster::apply_dirichlet_to_cluster(i));
}
std::span<const int> neumann_points(int i) {
    return mod_neumann_grid_points::neumann_grid_points(
        mod_apply_neumann_to_cluster::apply_neumann_to_cluster(i));
}

} // namespace

void mod_alloc_dirichlet_grid_points::alloc_dirichlet_grid_points() {
    using namespace mod_dirichlet_num_on_grid;
    constexpr std::string_view routine = "alloc_dirichlet_grid_points";
    const int d = mod_num_of_dirichlets::num_of_dirichlets();
    const int n = material_grid_points();
    check_points(routine, "Dirichlet", d, dirichlet_points, n);
    stop_if_allocated(voltages, routine, "voltages");
    stop_if_allocated(dirichlet_number_on_grid, routine, "dirichlet_number_on_grid");
    voltages.allocate({d});
    for (int i = 1; i <= d; ++i)
        voltages(i) = mod_voltage_for_dirichlet::voltage_for_dirichlet(i);
    dirichlet_number_on_grid.allocate({n}, 0);
    // Contacts are written in ascending order, so a point shared by contacts 1 and 2 ends up with
    // 2.
    for (int i = 1; i <= d; ++i)
        for (int p : dirichlet_points(i))
            dirichlet_number_on_grid(p) = i;
}

void mod_alloc_neumann_grid_points::alloc_neumann_grid_points() {
    using namespace mod_neumann_num_on_grid;
    constexpr std::string_view routine = "alloc_neumann_grid_points";
    const int m = mod_num_of_neumanns::num_of_neumanns();
    const int d = mod_num_of_dirichlets::num_of_dirichlets();
    const int n = material_grid_points();
    // The Dirichlet points are checked here too, because this routine writes them into its own
    // map.
    check_points(routine, "Dirichlet", d, dirichlet_points, n);
    check_points(routine, "Neumann", m, neumann_points, n);
    stop_if_allocated(fields, routine, "fields");
    stop_if_allocated(neumann_number_on_grid, routine, "neumann_number_on_grid");
    // The extra element m + 1 belongs to the Dirichlet marker and keeps the field 0.0. With m = 2,
    // Dirichlet points carry 3 and fields(3) is 0.0, so a lookup by map number stays in range.
    fields.allocate({m + 1}, 0.0);
    for (int i = 1; i <= m; ++i)
        fields(i) = mod_field_for_neumann::field_for_neumann(i);
    neumann_number_on_grid.allocate({n}, 0);
    // Dirichlet points go in first and Neumann points may overwrite them. With m = 2, a point of
    // both a Dirichlet contact and Neumann contact 1 gets 3 and then 1; swapping the loops would
    // leave 3.
    for (int i = 1; i <= d; ++i)
        for (int p : dirichlet_points(i))
            neumann_number_on_grid(p) = m + 1;
    for (int i = 1; i <= m; ++i)
        for (int p : neumann_points(i))
            neumann_number_on_grid(p) = i;
}

} // namespace sq3
