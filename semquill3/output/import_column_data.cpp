#include "output/import_column_data.hpp"

#include "common/stop.hpp"

namespace sq3::import_column_data {

void readindatafromfile(std::optional<std::vector<std::vector<double>>>& /*datam*/, int /*dimension*/,
                        int /*columns*/, int /*points*/, const std::string& /*filename*/) {
    not_available("readindatafromfile");
}

} // namespace sq3::import_column_data
