// The Gaussian (kinds 1-3) and one-minus-Gaussian (kinds 4-6) evaluators:
// from the minimum far away to the maximum at the centre, or the other way
// round, in one to three dimensions, the 2D and 3D shapes tilted by their
// rotation.
#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/treat_profiles/profile_evaluators.hpp"

#include "common/one_based.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace sq3::treat_profiles {

namespace {

namespace ar = alloy_records;
namespace msg = alloy_messages;

// The smallest product of the widths that an evaluation accepts (the
// single-precision value of 1e-10).
const double smallest_width_product = static_cast<double>(1e-10f);

// Tests the product, not each width, so the limit for a single width depends on the dimension:
// 1e-4 passes in 1D, but three widths of 1e-4 give 1e-12 and end the run. It must run before the
// widths are used as divisors.
template <int N> void check_widths(const ar::type_gaussian<N>& p, std::string_view evaluator) {
    double product = 1.0;
    for (const double w : p.gauss_width)
        product *= w;
    if (product > smallest_width_product) return;
    msg::frame(msg::function(evaluator));
    msg::line(" Half width of Gaussian function to small");
    msg::line(" Half widths: ", msg::values(p.gauss_width));
    msg::end();
}

// The content from the squared, width-scaled distance s.
template <bool one_minus> double shape(double s, double minimum, double maximum) {
    // One width from the centre s = 1 and e = exp(-0.5) = 0.607. With minimum 0.1 and maximum 0.5
    // that gives 0.343, or 0.257 for the one-minus shape.
    const double a = s / 2.0;
    // Beyond 20 widths (s > 400) the exponential is below 1e-86 and cannot change the result, so
    // the far value is returned directly.
    if (a > 200.0) return one_minus ? maximum : minimum;
    const double e = std::exp(-a);
    return one_minus ? maximum - e * (maximum - minimum) : minimum + e * (maximum - minimum);
}

template <bool one_minus>
double evaluate_1d(const ar::type_gaussian_1d& p, position r, std::string_view evaluator) {
    // The one position component along "gauss-dir", counted over the simulated axes.
    const auto& simulated = module_common_masks::simulation_orientation;
    // k counts the simulated axes from 1, which is how the components of r are numbered. With x
    // and z simulated and the profile along z, k is 2 at z, so component becomes 2 although z is
    // the third axis.
    int kept_sum = 0, component = 0, k = 0;
    for (std::size_t a = 0; a < module_common_masks::mask_xyz_to_domain.size(); ++a) {
        if (simulated[a] == 0) continue;
        ++k;
        // The absolute value lets an entry of -1 count like 1 and keeps two opposite entries from
        // cancelling to a sum that looks valid.
        kept_sum += std::abs(p.gauss_axes[a]);
        if (p.gauss_axes[a] != 0 && component == 0) component = k;
    }
    // A sum of 1 means exactly one simulated axis is marked, so component is at least 1; the
    // second test keeps it within r. Both are needed for the access to r below.
    if (kept_sum != 1 || component > static_cast<int>(r.size())) {
        msg::frame(msg::function(evaluator));
        msg::line(" You specified an alloy function which varies in a direction ");
        msg::line(" that is not simulated. I don`t like to believe, that this is");
        msg::line(" the variation you intended to specify. I don`t like to waste");
        msg::line(" my CPU-time for things which most likely make no sense!");
        msg::end();
    }
    check_widths(p, evaluator);
    const double d = (at1(r, component) - p.gauss_center[0]) / p.gauss_width[0];
    return shape<one_minus>(d * d, p.xalloy_minimum, p.xalloy_maximum);
}

template <bool one_minus>
double evaluate_2d(const ar::type_gaussian_2d& p, position r, std::string_view evaluator) {
    // In three dimensions the components in "gauss-plane", else all of them.
    std::array<double, 2> rel{};
    std::size_t m = 0;
    if (r.size() == 3) {
        for (std::size_t a = 0; a < 3 && m < 2; ++a)
            if (p.gauss_axes[a] != 0) {
                // The centre is indexed by m, not by axis, since it holds only the two coordinates
                // in the plane. For the x-z plane, z is r[2] but its centre is gauss_center[1].
                rel[m] = r[a] - p.gauss_center[m];
                ++m;
            }
    } else {
        for (; m < r.size() && m < 2; ++m)
            rel[m] = r[m] - p.gauss_center[m];
    }
    check_widths(p, evaluator);
    // The order matters: the centre is taken off first, so the turn is about the centre, and the
    // widths are applied afterwards, so they hold along the turned axes.
    std::array<double, 2> turned{};
    mod_rotate::apply(p.turn, std::span<const double>(rel.data(), m), std::span<double>(turned.data(), m));
    double s = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        const double d = turned[i] / p.gauss_width[i];
        s += d * d;
    }
    return shape<one_minus>(s, p.xalloy_minimum, p.xalloy_maximum);
}

template <bool one_minus>
double evaluate_3d(const ar::type_gaussian_3d& p, position r, std::string_view evaluator) {
    // All three widths enter this check, even when the position has fewer components and the last
    // widths go unused below.
    check_widths(p, evaluator);
    std::array<double, 3> rel{}, turned{};
    // A position with fewer than three components is compared with the first n centre coordinates,
    // and the others add nothing to the distance.
    const std::size_t n = std::min<std::size_t>(r.size(), 3);
    for (std::size_t k = 0; k < n; ++k)
        rel[k] = r[k] - p.gauss_center[k];
    mod_rotate::apply(p.turn, std::span<const double>(rel.data(), n), std::span<double>(turned.data(), n));
    double s = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double d = turned[k] / p.gauss_width[k];
        s += d * d;
    }
    return shape<one_minus>(s, p.xalloy_minimum, p.xalloy_maximum);
}

} // namespace

using namespace mod_para_alloy;

// In this and the next two functions the content peaks at the centre. i counts from 1 among the
// records of that one kind, and the name passed along serves only the error reports.
double gaussian_3d(int i, position r) {
    return evaluate_3d<false>(at1(para_gaussian_3d, i), r, "gaussian_3d");
}
double gaussian_2d(int i, position r) {
    return evaluate_2d<false>(at1(para_gaussian_2d, i), r, "gaussian_2d");
}
double gaussian_1d(int i, position r) {
    return evaluate_1d<false>(at1(para_gaussian_1d, i), r, "gaussian_1d");
}
// The true argument turns the shape over: the minimum lies at the centre and the maximum far away.
// Each kind reads its own record list, so the same i names a different record than in the plain
// Gaussians.
double one_m_gaussian_3d(int i, position r) {
    return evaluate_3d<true>(at1(para_one_m_gaussian_3d, i), r, "one_m_gaussian_3d");
}
double one_m_gaussian_2d(int i, position r) {
    return evaluate_2d<true>(at1(para_one_m_gaussian_2d, i), r, "one_m_gaussian_2d");
}
double one_m_gaussian_1d(int i, position r) {
    return evaluate_1d<true>(at1(para_one_m_gaussian_1d, i), r, "one_m_gaussian_1d");
}

} // namespace sq3::treat_profiles
