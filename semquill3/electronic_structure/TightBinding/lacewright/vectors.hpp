// Small vector helpers of the engine's lattice code: cross and triple
// products, the Euclidean norm, the groups of equal values of a list and two
// sorts (of values, of 3-vectors by length) that keep equal items in their
// input order. Each works on 64-bit reals, 32-bit reals and integers; the
// real forms decide equality with equiv_element at accuracy 1e-5 (so in the
// engine's current comparison mode), the integer forms exactly.
#pragma once

#include "common/one_based.hpp"
#include "electronic_structure/TightBinding/lacewright/parameter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <span>
#include <type_traits>
#include <vector>

namespace sq3::lacewright {

// The accuracy (percent) with which the real forms compare values.
inline constexpr double vector_accuracy = 1e-5;

template <class T> using vec3 = std::array<T, 3>;
// The norm's type: 32-bit for 32-bit reals, else 64-bit.
template <class T> using norm_type = std::conditional_t<std::is_same_v<T, float>, float, double>;

template <class T> vec3<T> cross_product(const vec3<T>& a, const vec3<T>& b) {
    return {at1(a, 2) * at1(b, 3) - at1(a, 3) * at1(b, 2), at1(a, 3) * at1(b, 1) - at1(a, 1) * at1(b, 3),
            at1(a, 1) * at1(b, 2) - at1(a, 2) * at1(b, 1)};
}

template <class T> T triple_product(const vec3<T>& a, const vec3<T>& b, const vec3<T>& c) {
    const vec3<T> d = cross_product(b, c);
    return at1(a, 1) * at1(d, 1) + at1(a, 2) * at1(d, 2) + at1(a, 3) * at1(d, 3);
}

// Euclidean length; 0 for an empty v. Integers square and sum exactly first.
template <class T> norm_type<T> norm(std::span<const T> v) {
    using S = std::conditional_t<std::is_integral_v<T>, long long, norm_type<T>>;
    S sum = 0;
    for (const T x : v)
        sum += static_cast<S>(x) * static_cast<S>(x);
    return std::sqrt(static_cast<norm_type<T>>(sum));
}
template <class T, std::size_t N> norm_type<T> norm(const std::array<T, N>& v) {
    return norm(std::span<const T>(v));
}

namespace vectors_detail {

template <class T> bool same_value(T v, T m) {
    if constexpr (std::is_integral_v<T>)
        return v == m;
    else
        return equiv_element(vector_accuracy, static_cast<double>(v), static_cast<double>(m));
}

// The positions (1-based) of the items of `key` in the order of their groups:
// repeatedly the smallest unplaced key m and every unplaced key equal to m
// (compared with m only, so a chain of close values does not join one
// group), those in input order. `group_end` gets, per group, the count of
// items placed up to and including it.
template <class T>
std::vector<int> group_order(const std::vector<T>& key, std::vector<int>* group_end = nullptr) {
    const int n = static_cast<int>(key.size());
    std::vector<int> order;
    order.reserve(key.size());
    if constexpr (std::is_integral_v<T>) {
        // Exact equality: the groups are the runs of a stable sort.
        order.resize(key.size());
        std::iota(order.begin(), order.end(), 1);
        std::stable_sort(order.begin(), order.end(), [&](int i, int j) { return at1(key, i) < at1(key, j); });
        if (group_end)
            for (int p = 1; p <= n; ++p)
                if (p == n || at1(key, at1(order, p)) != at1(key, at1(order, p + 1))) group_end->push_back(p);
    } else {
        std::vector<bool> used(key.size(), false);
        while (static_cast<int>(order.size()) < n) {
            int smallest = 0;
            for (int i = 1; i <= n; ++i)
                if (!at1(used, i) && (smallest == 0 || at1(key, i) < at1(key, smallest))) smallest = i;
            const T m = at1(key, smallest);
            for (int i = 1; i <= n; ++i)
                if (!at1(used, i) && same_value(at1(key, i), m)) {
                    at1(used, i) = true;
                    order.push_back(i);
                }
            if (group_end) group_end->push_back(static_cast<int>(order.size()));
        }
    }
    return order;
}

} // namespace vectors_detail

// The number of groups of equal values of v (0 for an empty v).
template <class T> int vec_count(std::span<const T> v) {
    std::vector<int> ends;
    vectors_detail::group_order(std::vector<T>(v.begin(), v.end()), &ends);
    return static_cast<int>(ends.size());
}

// The smallest value of each of the first n groups, in increasing order;
// positions beyond the number of groups hold the largest value plus one.
template <class T> std::vector<T> vec_val(std::span<const T> v, int n) {
    const std::vector<T> w(v.begin(), v.end());
    std::vector<int> ends;
    const std::vector<int> order = vectors_detail::group_order(w, &ends);
    const T top = w.empty() ? T(0) : *std::max_element(w.begin(), w.end());
    std::vector<T> result(static_cast<std::size_t>(std::max(n, 0)), top + T(1));
    const int groups = std::min(n, static_cast<int>(ends.size()));
    for (int g = 1; g <= groups; ++g) {
        const int first = g == 1 ? 1 : at1(ends, g - 1) + 1;
        at1(result, g) = at1(w, at1(order, first));
    }
    return result;
}

// The values of v in increasing order of their groups, stable within a group.
template <class T> std::vector<T> sort_vec(std::span<const T> v) {
    const std::vector<T> w(v.begin(), v.end());
    std::vector<T> result;
    result.reserve(w.size());
    for (const int i : vectors_detail::group_order(w))
        result.push_back(at1(w, i));
    return result;
}

// The vectors in increasing order of their (squared) lengths, vectors of
// equal length in their input order.
template <class T> std::vector<vec3<T>> sort_by_norm(std::span<const vec3<T>> v) {
    using K = std::conditional_t<std::is_integral_v<T>, long long, double>;
    std::vector<K> key;
    key.reserve(v.size());
    for (const vec3<T>& x : v) {
        K sum = 0;
        for (const T c : x)
            sum += static_cast<K>(c) * static_cast<K>(c);
        key.push_back(sum);
    }
    std::vector<vec3<T>> result;
    result.reserve(v.size());
    for (const int i : vectors_detail::group_order(key))
        result.push_back(at1(v, i));
    return result;
}

} // namespace sq3::lacewright
