// 10^6 calls of `alloy` per profile kind (default; the count is the first
// argument), at positions spread over a 3D box, with one record of each
// kind filled directly. Prints the time per kind and per call.
// Usage: bench_semquill3_alloy [count]
#include "common/output.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/treat_profiles/mod_alloy.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

namespace ar = sq3::alloy_records;
namespace pa = sq3::mod_para_alloy;

// N sets the kind's dimension: the calls below give three angles for 3D, one for 2D and none for
// 1D, and for 2D and 1D they set as many entries of axes to 1 as N says.
template <int N> ar::type_gaussian<N> gauss(std::vector<double> angles, std::array<int, 3> axes) {
    ar::type_gaussian<N> g;
    g.gauss_center.fill(10.0);
    g.gauss_width.fill(3.0);
    g.gauss_axes = axes;
    g.rotation_angles = std::move(angles);
    // Read from the record, because the parameter angles has just been moved from.
    g.turn = sq3::mod_rotate::make_rotation(g.rotation_angles);
    g.xalloy_minimum = 0.1;
    g.xalloy_maximum = 0.3;
    return g;
}

// Gives each of the 16 nonzero kinds timed in main one record. The profiles are laid out for the
// box 0..20 that main walks through.
void fill_records() {
    namespace masks = sq3::module_common_masks;
    masks::domain_dimension = 3;
    masks::simulation_orientation = {1, 1, 1};
    masks::mask_xyz_to_domain = {1, 2, 3};
    masks::mask_domain_to_xyz = {1, 2, 3};
    pa::para_gaussian_3d = {gauss<3>({0.3, 0.2, 0.1}, {})};
    pa::para_one_m_gaussian_3d = pa::para_gaussian_3d;
    pa::para_gaussian_2d = {gauss<2>({0.4}, {1, 0, 1})};
    pa::para_one_m_gaussian_2d = pa::para_gaussian_2d;
    pa::para_gaussian_1d = {gauss<1>({}, {0, 1, 0})};
    pa::para_one_m_gaussian_1d = pa::para_gaussian_1d;
    sq3::mod_para_constant::para_constant = {{"constant", 7, 0.3}};
    ar::type_linear l;
    l.orientation = {0, 0, 1};
    l.xalloy_from_to = {0.1, 0.3};
    // Narrower than the box, so the walk also meets positions before 2 and beyond 18.
    l.vary_from_pos_to_pos = {2.0, 18.0};
    pa::para_linear = {l};
    pa::para_parabolic = {l};
    ar::type_fermifunction f;
    // Copies the linear part only; the two members set next are the Fermi function's own.
    static_cast<ar::type_linear&>(f) = l;
    f.origin = 10.0;
    f.fermi_function_lambda = 2.0;
    pa::para_fermifunction = {f};
    ar::type_bilinear b;
    b.orientation = {1, 1, 0};
    b.xalloy_at_corners = {0.2, 0.2, 0.2, 0.2};
    b.xalloy_minimum = 0.1;
    // Four (x, y) pairs going round the square: (0,0), (20,0), (20,20), (0,20).
    b.position_corners = {0, 0, 20, 0, 20, 20, 0, 20};
    pa::para_bilinear = {b};
    pa::para_biparabolic = {b};
    ar::type_triparabolic t;
    t.orientation = {1, 1, 1};
    t.xalloy_at_corners.fill(0.2);
    t.xalloy_minimum = 0.1;
    // Eight (x, y, z) triples, first the face z = 0, then z = 20. The second face is listed in the
    // other sense, (0,0), (0,20), (20,20), (20,0).
    t.position_corners = {0, 0, 0, 20, 0, 0, 20, 20, 0, 0, 20, 0, 0, 0, 20, 20, 0, 20, 20, 20, 20, 0, 20, 20};
    pa::para_triparabolic = {t};
    ar::type_axial a;
    a.parameters = {0.2, 0.8};
    a.origin = {10, 10, -1};
    pa::para_inv_triangle = {a};
    // Each store holds its own copy of a, so changing the parameters leaves the earlier record
    // alone; the origin stays the same for all three.
    a.parameters = {0.3, 0.9, 0.1, 0.5};
    pa::para_trumpet = {a};
    a.parameters = {0.1, 0.01, 0.0001, 0.5};
    pa::para_onion = {a};
}

} // namespace

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000L;
    fill_records();
    const std::array<int, 17> kinds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 19, 20, 21, 22, 23, 24, 25};
    sq3::out::print({"alloy: calls per kind", count});
    double slowest = 0.0;
    // Through `alloy`, which hands back a new one-element array per call,
    // and through alloy_content, which hands back the number.
    const auto walk = [count](int k, auto call) {
        // The sum is printed as the checksum, so the results are used and the timed calls cannot
        // be dropped as dead code.
        double sum = 0.0;
        const auto t0 = clock::now();
        for (long i = 0; i < count; ++i) {
            // A walk through the box 0..20 nm in each direction.
            const double s = static_cast<double>(i % 1000) * 0.02;
            // Since 1000 and 997 have no common factor, a position recurs only after 997000 calls.
            // For i = 1500 it is (10, 10, 10.06).
            const std::array<double, 3> r = {s, 20.0 - s, static_cast<double>(i % 997) * 0.02};
            sum += call(k, r);
        }
        return std::pair{std::chrono::duration<double>(clock::now() - t0).count(), sum};
    };
    sq3::out::line(" kind                 alloy [s]   ns/call  content [s]          checksum  difference");
    for (const int k : kinds) {
        const auto [seconds, sum] =
            walk(k, [](int f, const std::array<double, 3>& r) { return sq3::alloy(f, 1, r)[0]; });
        // Same positions in the same order as the first walk, so equal contents give a difference
        // of exactly 0.
        const auto [bare, bare_sum] = walk(
            k, [](int f, const std::array<double, 3>& r) { return sq3::mod_alloy::alloy_content(f, 1, r); });
        slowest = std::max(slowest, seconds);
        // Names are stored from kind 1 on at index 0, so kind 0 needs its own label.
        const std::string name =
            k == 0 ? "(none)" : std::string(ar::function_names[static_cast<std::size_t>(k - 1)]);
        sq3::out::write(
            "(1x,A20,F10.4,F10.2,F14.4,ES18.6,ES11.2)",
            {name, seconds, 1e9 * seconds / static_cast<double>(count), bare, sum, bare_sum - sum});
    }
    sq3::out::write("(1x,A,F10.4,A)", {"slowest kind: ", slowest, " s"});
    return 0;
}
