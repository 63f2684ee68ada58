// A chosen strain at every material grid point, given to the program the way
// imported strain reaches it ("$import-data-on-material-grid"): the strain
// accessors then return field(p) at point p (crystal axes), whatever the
// strain model, except "zero-strain-amorphous", which hides every strain and is
// therefore switched off here. The distortion of imported strain is the
// strain itself.
#pragma once

#include "control_routines/flow_control.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/mod_import_data.hpp"

#include <functional>

namespace test_support {

inline void import_strain(int points, const std::function<sq3::matrix3(int)>& field) {
    namespace d = sq3::mod_import_data;
    sq3::flow_control::no_strain_l = false;
    d::import_strain_datal = true;
    d::strain_datam.allocate({points, 6});
    for (int p = 1; p <= points; ++p) {
        const sq3::matrix3 t = field(p);
        const double row[6] = {t[0][0], t[1][1], t[2][2], t[0][1], t[0][2], t[1][2]};
        for (std::size_t c = 0; c < 6; ++c)
            d::strain_datam(p, static_cast<int>(c) + 1) = row[c];
    }
}

} // namespace test_support
