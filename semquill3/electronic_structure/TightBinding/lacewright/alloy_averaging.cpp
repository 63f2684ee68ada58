// The on-site and coupling tables of an alloy from its two parent materials.
//
// Linear average A = x P2 + (1 - x) P1, disorder term D = x (1 - x) b (P2 - P1);
// the virtual-crystal value is A + D. In random-alloy mode the species of
// only one parent keep that parent's values and common species get A alone.
//
// The alloy's on-site list keeps parent 1's ions in parent 1's order (a
// shared ion averaged, a differing one as parent 1's ion) and then lists
// parent 2's differing ions: the crystal basis takes its species from the
// first two entries, and the random placement replaces the first entry's
// species by the last one's (Ga, As, Al for GaAs and AlAs).
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/input_data.hpp"

#include <cmath>
#include <string>

namespace sq3::lacewright {

namespace {

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

int size_of(const std::optional<std::vector<double>>& v) {
    return v ? static_cast<int>(v->size()) : 0;
}

double linear(double x, double p1, double p2) {
    return x * p2 + (1.0 - x) * p1;
}

double disorder(double x, double b, double p1, double p2) {
    return x * (1.0 - x) * b * (p2 - p1);
}

// Averages two lists of equal length into `out`; adds D when `with_disorder`.
void average(std::vector<double>& out, const std::vector<double>& p1, const std::vector<double>& p2, double x,
             double b, bool with_disorder) {
    const int n = static_cast<int>(out.size());
    for (int i = 1; i <= n; ++i) {
        at1(out, i) = linear(x, at1(p1, i), at1(p2, i));
        if (with_disorder) at1(out, i) += disorder(x, b, at1(p1, i), at1(p2, i));
    }
}

// Sizes and names of one alloy entry from the ion `source`.
void start_entry(ion_orbit& entry, const ion_orbit& source) {
    entry.name = source.name;
    const int t = size_of(source.energy);
    if (parameter.relat) {
        const int s = size_of(source.so_energy);
        entry.so_orb.emplace(u(s));
        entry.so_energy.emplace(u(s), 0.0);
    }
    entry.energy.emplace(u(t), 0.0);
    entry.state.emplace(source.state ? *source.state : std::vector<fixed_text<6>>(u(t)));
    entry.ind_ref.assign(u(t), 0);
}

const std::vector<double>& values(const std::optional<std::vector<double>>& v) {
    static const std::vector<double> none;
    return v ? *v : none;
}

// Calls f(c, ion of parent 1, ion of parent 2) for every position c of
// parent 1's list whose two names are equal (common) or differ (not common).
template <class F> void each_position(const std::vector<mat_ion_orbit>& parents, bool common, F f) {
    const auto& p1 = at1(parents, 1).ion;
    const auto& p2 = at1(parents, 2).ion;
    const int n = static_cast<int>(p1.size());
    for (int c = 1; c <= n; ++c)
        if ((at1(p1, c).name.str() == at1(p2, c).name.str()) == common) f(c, at1(p1, c), at1(p2, c));
}

// The on-site and (with spin-orbit coupling) spin-orbit energies of an
// entry, averaged from the two ions of its position.
void average_ion(ion_orbit& entry, const ion_orbit& a, const ion_orbit& z, double x, double b,
                 bool with_disorder) {
    average(*entry.energy, values(a.energy), values(z.energy), x, b, with_disorder);
    if (parameter.relat)
        average(*entry.so_energy, values(a.so_energy), values(z.so_energy), x, b, with_disorder);
}

[[noreturn]] void parents_error(const strings& files, const std::string& what) {
    out::line("");
    out::write("(5A)", {"DATA ERROR in the alloy parent files '", at1(files.files, 1).trimmed(), "' and '",
                        at1(files.files, 2).trimmed(), "' :"});
    out::line(what);
    out::line("");
    stop();
}

} // namespace

int alloy_ion_count(const std::vector<mat_ion_orbit>& parents) {
    const auto& p1 = at1(parents, 1).ion;
    const auto& p2 = at1(parents, 2).ion;
    int count = static_cast<int>(p1.size());
    for (const ion_orbit& b : p2) {
        bool shared = false;
        for (const ion_orbit& a : p1)
            shared = shared || a.name == b.name;
        if (!shared) ++count;
    }
    return count;
}

void check_alloy_parents(const std::vector<mat_ion_orbit>& ions, const std::vector<mat_pair_coupling>& pairs,
                         const strings& files) {
    const auto& i1 = at1(ions, 1).ion;
    const auto& i2 = at1(ions, 2).ion;
    const int n = static_cast<int>(i1.size());
    if (i2.size() != i1.size())
        parents_error(files, "the parents list " + std::to_string(i1.size()) + " and " +
                                 std::to_string(i2.size()) +
                                 " ions; an alloy needs the same number of ions in both.");
    for (int c = 1; c <= n; ++c)
        for (int k = 1; k <= n; ++k)
            if (k != c && at1(i1, c).name == at1(i2, k).name)
                parents_error(files, std::string("the ion '") + std::string(at1(i1, c).name.trimmed()) +
                                         "' stands at position " + std::to_string(c) +
                                         " in the first parent and " + std::to_string(k) +
                                         " in the second; a shared ion needs the same position.");
    if (!parameter.alloy_random)
        for (int c = 1; c <= n; ++c)
            if (at1(i1, c).name != at1(i2, c).name &&
                (size_of(at1(i1, c).energy) != size_of(at1(i2, c).energy) ||
                 size_of(at1(i1, c).so_energy) != size_of(at1(i2, c).so_energy)))
                parents_error(files,
                              "the ions at position " + std::to_string(c) +
                                  " have different numbers of states; the virtual crystal averages them.");
    const auto& p1 = at1(pairs, 1).pair;
    const auto& p2 = at1(pairs, 2).pair;
    if (p1.size() != p2.size())
        parents_error(files, "the parents list " + std::to_string(p1.size()) + " and " +
                                 std::to_string(p2.size()) +
                                 " pairs; an alloy needs the same number of pairs in both.");
    const int m = static_cast<int>(p1.size());
    for (int i = 1; i <= m; ++i)
        if (size_of(at1(p1, i).energy) != size_of(at1(p2, i).energy))
            parents_error(files, "pair " + std::to_string(i) + " has " +
                                     std::to_string(size_of(at1(p1, i).energy)) + " and " +
                                     std::to_string(size_of(at1(p2, i).energy)) +
                                     " couplings; an alloy needs the same number in both.");
}

void alloy_states_common(mat_ion_orbit& alloy, const std::vector<mat_ion_orbit>& parents, int& counter,
                         double x, double b) {
    each_position(parents, true, [&](int c, const ion_orbit& a, const ion_orbit& z) {
        if (size_of(a.energy) != size_of(z.energy) || size_of(a.so_energy) != size_of(z.so_energy))
            stop("ERROR - wrong TB onsite parameters");
        ++counter;
        ion_orbit& entry = at1(alloy.ion, c);
        start_entry(entry, a);
        average_ion(entry, a, z, x, b, !parameter.alloy_random);
    });
}

void alloy_states_uncommon(mat_ion_orbit& alloy, const std::vector<mat_ion_orbit>& parents, int& counter,
                           double x, double b) {
    const int n = static_cast<int>(at1(parents, 1).ion.size());
    int appended = 0;
    each_position(parents, false, [&](int c, const ion_orbit& a, const ion_orbit& z) {
        ++appended;
        for (const ion_orbit* source : {&a, &z}) {
            ++counter;
            ion_orbit& entry = at1(alloy.ion, source == &a ? c : n + appended);
            start_entry(entry, *source);
            if (parameter.alloy_random) {
                *entry.energy = values(source->energy);
                if (parameter.relat) *entry.so_energy = values(source->so_energy);
            } else {
                average_ion(entry, a, z, x, b, true);
            }
        }
    });
}

void alloy_pairs(mat_pair_coupling& alloy, const std::vector<mat_pair_coupling>& parents, double x,
                 double b) {
    const auto& p1 = at1(parents, 1).pair;
    const auto& p2 = at1(parents, 2).pair;
    alloy.pair.assign(p1.size() + p2.size(), pair_coupling{});
    const int n = static_cast<int>(p1.size());
    for (int i = 1; i <= n; ++i) {
        const pair_coupling& q1 = at1(p1, i);
        const pair_coupling& q2 = at1(p2, i);
        const double d = linear(x, q1.ref_dist, q2.ref_dist);
        for (int h = 1; h <= 2; ++h) {
            const pair_coupling& own = h == 1 ? q1 : q2;
            pair_coupling& entry = at1(alloy.pair, 2 * (i - 1) + h);
            entry.ions = own.ions;
            entry.order = own.order;
            const int t = size_of(own.energy);
            entry.coupling.emplace(own.coupling ? *own.coupling : std::vector<fixed_text<5>>(u(t)));
            entry.energy.emplace(u(t), 0.0);
            entry.dist.emplace(u(t), 0.0);
            entry.ind_ref.assign(u(t), 0);
            if (parameter.alloy_random) {
                entry.ref_dist = own.ref_dist;
                *entry.energy = values(own.energy);
                *entry.dist = values(own.dist);
                continue;
            }
            entry.ref_dist = d;
            for (int j = 1; j <= t; ++j) {
                const double eta1 = at1(*q1.dist, j);
                const double eta2 = at1(*q2.dist, j);
                const double e1 = at1(*q1.energy, j);
                const double e2 = at1(*q2.energy, j);
                const double eta = linear(x, eta1, eta2);
                at1(*entry.dist, j) = eta;
                // Each parent's energy scaled to unit distance, averaged, scaled back.
                at1(*entry.energy, j) =
                    (x * e2 * std::pow(q2.ref_dist, eta2) + (1.0 - x) * e1 * std::pow(q1.ref_dist, eta1)) /
                        std::pow(d, eta) +
                    disorder(x, b, e1, e2);
            }
        }
    }
}

} // namespace sq3::lacewright
