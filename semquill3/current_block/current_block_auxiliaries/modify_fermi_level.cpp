#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"

#include "common/stop.hpp"

namespace sq3::modify_fermi_level {

void applyfermitoregioncluster(int, double, std::string_view) {
    not_available("applyfermitoregioncluster");
}

void applyfermitoregionclusterlinear(int, double, double, int) {
    not_available("applyfermitoregionclusterlinear");
}

void applyfermitoquantumcluster(int, std::string_view, double, std::string_view) {
    not_available("applyfermitoquantumcluster");
}

} // namespace sq3::modify_fermi_level
