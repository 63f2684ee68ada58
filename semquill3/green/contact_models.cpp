/*
 * Maps a routine name to one of five contact models and runs it with the given bias; a name
 * missing from the table goes to not_available.
 */
#include "green/contact_models.hpp"

#include "common/stop.hpp"

#include <string_view>

namespace sq3::blocks {

void contact_model(const char* model, double voltage) {
    struct entry {
        std::string_view name;
        void (*routine)(double);
    };
    static constexpr entry models[] = {
        {"get_direct_bulk_contacts", get_direct_bulk_contacts},
        {"get_indirect_bulk_contacts", get_indirect_bulk_contacts},
        {"get_laser_contacts", get_laser_contacts},
        {"get_laser_contacts3", get_laser_contacts3},
        {"get_real_barrier_contacts", get_real_barrier_contacts},
    };
    // The string_view member makes this a comparison of characters, not of pointers.
    for (const entry& m : models)
        if (m.name == model) {
            m.routine(voltage);
            return;
        }
    not_available(model);
}

} // namespace sq3::blocks
