// Regions turned into grid points: the point-in-shape tests of every base
// geometry and the region clustering, which gives every material grid point
// the region of highest priority whose shape contains it and groups the
// regions into region clusters.
#pragma once

#include "input_parser/common_input_parser/get_domain_info.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_cluster_regions {

// The ten base-geometry names of the database, in the order
// 1D-1, 2D-1, 2D-2, 2D-3, 3D-1, 3D-2, 3D-3, 3D-4, 3D-5, 3D-6.
using base_geometry_names = std::array<std::string, 10>;

// The six number lists of a region; list k (element k - 1) holds the numbers
// of the base geometry at position k of the current dimension.
using shape_lists = std::array<std::vector<double>, 6>;

// The shapes, named by what they are; the database names are data.
enum class base_geometry {
    box_1d,            // interval
    box_2d,            // axis-parallel rectangle
    triangle,          // three corners
    triangular_prism,  // triangle of corners 1-3 extruded to the height of corner 4
    semi_ellipse,      // half ellipse on a base line
    box_3d,            // axis-parallel cuboid
    obelisk,           // frustum with rectangular faces
    cone,              // frustum with elliptic faces
    semiellipsoid,     // half ellipsoid on a base plane
    hexagonal_obelisk, // frustum with regular hexagonal faces
};

// The geometry a region's "base-geometry" value selects: the first equal
// database name in the order 1D-1, 2D-1, 2D-2, 3D-6, 2D-3, 3D-1 ... 3D-5
// (trailing blanks do not count). A name equal to none ends the run.
base_geometry geometry_of(const base_geometry_names& names, std::string_view name);

// The number list (1 to 6) that holds the values of a geometry.
int list_of(base_geometry g);

// Whether the point (one coordinate per axis the geometry has) lies in the
// shape given by its values. `line` is the input line named in the messages
// of shapes whose faces are not parallel. No state, no work storage.
bool point_in_shape(base_geometry g, std::span<const double> values, int line, std::span<const double> point);

// The test as the region readers call it: the geometry chosen by name, its
// values taken from its list.
bool is_in_region(const shape_lists& lists, const base_geometry_names& names, std::string_view base_geometry,
                  int line, std::span<const double> point);

// Point (two in-plane coordinates and a height) inside the straight prism
// over the triangle with corners (x[k], y[k]) between the heights h1 and h2
// (both included, either order).
bool checktriangularprism(const std::array<double, 3>& point, const std::array<double, 3>& x,
                          const std::array<double, 3>& y, double h1, double h2);

// The smallest axis-parallel box holding every point of the shape: lower and
// upper bound per axis (as many axes as the geometry has).
void shape_bounding_box(base_geometry g, std::span<const double> values, std::span<double> lower,
                        std::span<double> upper);

// One region as the clustering tests it.
struct region_shape {
    int number = 0;   // "region-number"
    int priority = 0; // "region-priority"
    base_geometry geometry = base_geometry::box_1d;
    std::string name;           // its "base-geometry" value
    std::vector<double> values; // the numbers of its geometry, in list order
    int line = 0;               // input line of the last value read for the region
};

// Points taken by one region: those it won from lower priorities, and those
// it took over from an earlier region of equal priority.
struct region_takeover {
    long long taken_new = 0;
    long long taken_equal = 0;
};

// The lines of the warning about a point that two regions of equal priority
// contain.
struct overlap_words {
    std::string_view banner;
    std::string_view new_label;
    std::string_view old_label;
};
inline constexpr overlap_words region_overlap = {
    "-- WARNING --- REGION --- WARNING --- WARNING ---------------",
    "New region number: ", "Old region number: "};

// Tests the material grid points inside the index box of the shape's
// bounding box (so the work grows with the region, not with the grid) and
// gives each point inside the region's number and priority unless the point
// already has a higher priority; equal priority takes over, with a warning
// per point when warningflagl is set. Element p - 1 of the two spans belongs
// to point p. Needs the grid planes and the grid conversion.
region_takeover assign_region(const region_shape& region, std::span<int> region_of_point,
                              std::span<int> priority_of_point, bool warningflagl,
                              const overlap_words& words = region_overlap);

// Reads "$region-cluster" and "$output-geometry", assigns every material grid
// point its region and cluster and fills mod_belongs_to_cluster and
// mod_cluster_grid_points; returns the cluster number of every entry.
void cluster_regions(const domain_boundaries_type& domain_boundaries, const std::vector<int>& region_numbers,
                     const std::vector<int>& region_priorities, std::vector<int>& cluster_numbers,
                     bool warningflagl);

} // namespace sq3::mod_cluster_regions
