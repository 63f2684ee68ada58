// The material of a material grid point and the alloy content there: the
// material is cluster_to_material(belongs_to_cluster(i)), the content the
// value of the material's alloy profile at the point's coordinates.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::material_point {

struct point_material {
    int cluster = 0;
    int material = 0; // material number
    int kind = 0;     // material_model_number
    std::string name;
    std::array<double, 3> position{}; // domain_dimension entries used
    std::vector<double> x;            // alloy content, first element used
};

// The same without the name, the content as a number: the form for look-ups
// per point, which allocates nothing.
struct point_content {
    int cluster = 0;
    int material = 0;
    int kind = 0;
    std::array<double, 3> position{};
    double x = 0;
};

// A point that belongs to no material of the input stops, naming `routine`.
int material_of_point(std::string_view routine, int i);
point_material locate(std::string_view routine, int i);
point_content locate_content(std::string_view routine, int i);
// "zb" for kinds 1 and 2, "wz" for 3 and 4, "" otherwise.
std::string_view crystal_of_kind(int kind);

} // namespace sq3::material_point
