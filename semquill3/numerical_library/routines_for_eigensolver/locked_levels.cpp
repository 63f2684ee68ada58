#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace sq3::locked_levels {

namespace {

double conj_of(double v) {
    return v;
}
std::complex<double> conj_of(std::complex<double> v) {
    return std::conj(v);
}

// t(j) = L(:, j)^H x.
template <class T> std::vector<T> coefficients(int n, const T* L, int k, const T* x) {
    std::vector<T> t(static_cast<std::size_t>(k), T(0));
    for (int j = 0; j < k; ++j) {
        const T* l = L + static_cast<std::size_t>(n) * static_cast<std::size_t>(j);
        T s(0);
        for (int i = 0; i < n; ++i)
            s += conj_of(l[i]) * x[i];
        t[static_cast<std::size_t>(j)] = s;
    }
    return t;
}

template <class T> void project(int n, const T* L, int k, T* x) {
    if (k <= 0) return;
    const std::vector<T> t = coefficients(n, L, k, x);
    for (int j = 0; j < k; ++j) {
        const T* l = L + static_cast<std::size_t>(n) * static_cast<std::size_t>(j);
        for (int i = 0; i < n; ++i)
            x[i] -= t[static_cast<std::size_t>(j)] * l[i];
    }
}

template <class T> void add(int n, const T* L, int k, double c, const T* x, T* y) {
    if (k <= 0) return;
    const std::vector<T> t = coefficients(n, L, k, x);
    for (int j = 0; j < k; ++j) {
        const T* l = L + static_cast<std::size_t>(n) * static_cast<std::size_t>(j);
        for (int i = 0; i < n; ++i)
            y[i] += c * t[static_cast<std::size_t>(j)] * l[i];
    }
}

} // namespace

void project_out(int n, const double* L, int k, double* x) {
    project(n, L, k, x);
}
void project_out(int n, const std::complex<double>* L, int k, std::complex<double>* x) {
    project(n, L, k, x);
}
void add_locked(int n, const double* L, int k, double c, const double* x, double* y) {
    add(n, L, k, c, x, y);
}
void add_locked(int n, const std::complex<double>* L, int k, double c, const std::complex<double>* x,
                std::complex<double>* y) {
    add(n, L, k, c, x, y);
}

namespace {

// The copies of each level of the scores s, ascending.
std::vector<std::size_t> copies(std::vector<double> s, double gap) {
    std::sort(s.begin(), s.end());
    std::vector<std::size_t> c;
    std::size_t first = 0;
    for (std::size_t i = 1; i <= s.size(); ++i) {
        if (i < s.size() && s[i] - s[i - 1] <= gap) continue;
        c.push_back(i - first);
        first = i;
    }
    return c;
}

} // namespace

int odd_levels(std::vector<double> s, double gap) {
    const std::vector<std::size_t> c = copies(std::move(s), gap);
    // The last level may be cut.
    return c.empty() ? 0 : static_cast<int>(std::count_if(c.begin(), c.end() - 1, [](std::size_t m) {
        return m % 2 == 1;
    }));
}

int even_levels(std::vector<double> s, double gap) {
    const std::vector<std::size_t> c = copies(std::move(s), gap);
    return static_cast<int>(std::count_if(c.begin(), c.end(), [](std::size_t m) { return m % 2 == 0; }));
}

} // namespace sq3::locked_levels
