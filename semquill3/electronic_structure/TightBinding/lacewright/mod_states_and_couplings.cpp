#include "electronic_structure/TightBinding/lacewright/mod_states_and_couplings.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>

namespace sq3::lacewright {

namespace {

// Equal when equal after padding the shorter with blanks.
bool same_padded(const std::string& a, const std::string& b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if ((i < a.size() ? a[i] : ' ') != (i < b.size() ? b[i] : ' ')) return false;
    return true;
}

} // namespace

std::vector<int> check_names(std::span<const std::string> names, std::span<const std::string> reference) {
    std::vector<int> positions;
    positions.reserve(names.size());
    for (const std::string& name : names) {
        const auto it = std::find_if(reference.begin(), reference.end(),
                                     [&](const std::string& r) { return same_padded(name, r); });
        if (it == reference.end()) {
            out::print({"ERROR check_names: invalid name."});
            out::line("");
            for (std::size_t i = 0; i < names.size(); ++i)
                out::print({"           names(", static_cast<int>(i + 1), ") = ", names[i]});
            out::line("");
            for (std::size_t i = 0; i < reference.size(); ++i)
                out::print({" reference_names(", static_cast<int>(i + 1), ") = ", reference[i]});
            stop();
        }
        positions.push_back(static_cast<int>(it - reference.begin()) + 1);
    }
    return positions;
}

} // namespace sq3::lacewright
