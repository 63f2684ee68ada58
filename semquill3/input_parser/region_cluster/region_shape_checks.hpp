// The checks that the region readers ("$regions" and "$quantum-regions")
// share: the base-geometry name of every entry against the names of the
// simulation dimension, and the number, order and domain containment of the
// values of every shape. The two readers differ only in the words of their
// messages.
#pragma once

#include "input_parser/common_input_parser/get_domain_info.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"

#include <string_view>
#include <vector>

namespace sq3::region_shape_checks {

// The words of one reader's messages.
struct reader_words {
    std::string_view keyword;    // "$regions"
    std::string_view box_region; // first word of the out-of-domain message of an axis box
    std::string_view box_reduce; // second line of that message
    std::string_view routine;    // the routine named by the message on an unknown kind
};

// The shape kinds as the checks see them.
enum class kind { box, corners, semi_ellipse, semiellipsoid, frustum };

struct checked_region {
    int number = 0;
    kind shape = kind::box;
    bool hexagonal = false;
    std::vector<std::vector<double>> lists; // box: one per axis; else the lists in reading order
};

// Every entry's "base-geometry" is one of the dimension's names (compared
// with the names' leading blanks removed); a dimension other than 1 to 3
// and an unknown name end the run.
void check_geometry_names(const reader_words& words, const mod_cluster_regions::base_geometry_names& names);

// Reads and checks the values of every entry's shape, in entry order, and
// returns them. The first violation ends the run with its message.
std::vector<checked_region> check_shapes(const reader_words& words, const domain_boundaries_type& borders,
                                         const mod_cluster_regions::base_geometry_names& names);

} // namespace sq3::region_shape_checks
