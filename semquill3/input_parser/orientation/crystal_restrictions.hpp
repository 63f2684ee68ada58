// The database's description of the two crystal classes, "$zb-restrictions"
// (zincblende, cubic, directions [hkl]) and "$wz-restrictions" (wurtzite,
// hexagonal, directions [hkil]), as the material orientation and the
// crystal-axes reader read it: each block has one entry. The two readers
// word their messages alike; `voice` carries what differs (the routine they
// name, "Miller" or "miller").
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::crystal_restrictions {

inline constexpr std::string_view zb_keyword = "$zb-restrictions";
inline constexpr std::string_view wz_keyword = "$wz-restrictions";

// The number of Miller indices of a direction of each class.
inline constexpr int zb_indices = 3;
inline constexpr int wz_indices = 4;

struct voice {
    std::string_view head;        // first line of every error
    std::string_view miller_word; // "Miller" or "miller"
};

// The messages the two readers share. Each writes its lines and ends the
// run; `line` is the line of the value in its file. `located` writes `what`
// and the place of the value.
[[noreturn]] void missing(const voice& v, std::string_view keyword, std::string_view specifier);
[[noreturn]] void multiple(const voice& v, std::string_view keyword, std::string_view specifier);
[[noreturn]] void wrong_size(const voice& v, int size, std::string_view keyword, std::string_view specifier);
[[noreturn]] void located(const voice& v, const std::string& what, std::string_view keyword,
                          std::string_view specifier, int line);
[[noreturn]] void all_zero(const voice& v, std::string_view keyword, std::string_view specifier, int line);
[[noreturn]] void hkil_rule(const voice& v, std::string_view keyword, std::string_view specifier, int line);
[[noreturn]] void too_few_cosines(const voice& v, int size, std::string_view keyword);

// "miller-size" of the block, which must be `indices` (3 for zincblende,
// 4 for wurtzite: the readers know no other directions).
int miller_size(const voice& v, std::string_view keyword, int indices);

// The first three "direction-cosines" of the block: cos(a1, a2),
// cos(a2, a3), cos(a1, a3).
std::array<double, 3> direction_cosines(const voice& v, std::string_view keyword);

// The metric of the cosines c: 1 on the diagonal, c1 at (1,2), c2 at (2,3),
// c3 at (1,3), symmetric.
matrix3 metric(const std::array<double, 3>& c);

// True when no index differs from zero.
bool all_zero(const std::vector<int>& indices);
// True when h + k + i of a four-index direction is not zero.
bool breaks_hkil(const std::vector<int>& indices);

// A four-index direction [u v t w] in the three-index form [u-t, v-t, w].
std::array<double, 3> three_index(const std::vector<double>& uvtw);

} // namespace sq3::crystal_restrictions
