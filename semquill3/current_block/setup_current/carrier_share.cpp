/*
 * Chooses the current and share a conservation check allows by one strict comparison: total 1 with
 * carrier current 20 gives 2 > 1, so the share is 1e-4 of 20, while carrier current 10 keeps the
 * total.
 */
#include "current_block/setup_current/carrier_share.hpp"

namespace sq3::current_functions {

current_share share_of_current(double total, double carrier_scale) {
    const bool carriers = 1e-1 * carrier_scale > total;
    return {carriers, carriers ? carrier_scale : total, share_for(carriers)};
}

double share_for(bool carriers) {
    return carriers ? 1e-4 : 1e-3;
}

std::string_view share_text(bool carriers) {
    return carriers ? "1e-4" : "1e-3";
}

std::string scale_text(bool carriers, std::string_view total_words) {
    return std::string(carriers ? "the largest carrier current at the contacts" : total_words);
}

} // namespace sq3::current_functions
