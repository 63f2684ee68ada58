/*
 * Decides pairwise which minima of a band share an inverse mass tensor: it fetches each tensor
 * once and then compares the pairs component by component.
 */
#include "input_parser/quantum_cluster/mod_equivalent_cb_valleys.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <cmath>
#include <string>

namespace sq3::mod_equivalent_cb_valleys {

logical_matrix equivalent_cb_valleys(int material, int band, double alloy_content,
                                     const cb_valley_data& data) {
    const int kind = data.material_model_number(material);
    // Kinds 1 to 4 pass; any other value, 0 included, prints the banner and ends the run before a
    // minimum is looked up.
    if (kind < 1 || kind > 4) {
        const std::string border = "!--------------------------------------------------------------!";
        std::string title = "! Got troubles in FUNCTION equivalent_cb_valleys";
        title.resize(63, ' ');
        title += '!';
        out::line(border);
        out::line(title);
        out::line(border);
        out::print({});
        out::print({"Can`t use material model - not implemented yet"});
        stop();
    }
    // A count of zero or less gives an empty 0 x 0 matrix, as both loops are then skipped.
    const int n = data.number_of_minima(material, band);
    std::vector<matrix3> tensors;
    tensors.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int m = 1; m <= n; ++m)
        tensors.push_back(data.cb_imxyz(material, band, m, alloy_content));

    logical_matrix e(n > 0 ? n : 0);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            bool same = true;
            for (int r = 0; r < 3 && same; ++r)
                for (int c = 0; c < 3 && same; ++c)
                    same = std::abs(at1(tensors, i)[r][c] - at1(tensors, j)[r][c]) <= tensor_tolerance;
            // The diagonal is forced to true, so a minimum stays equivalent to itself even where a
            // NaN component makes the comparison false.
            e.set(i, j, same || i == j);
        }
    }
    return e;
}

} // namespace sq3::mod_equivalent_cb_valleys
