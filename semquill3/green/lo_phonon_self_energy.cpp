#include "green/lo_phonon_self_energy.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "green/blocks.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/band_parameters/dielectric_constant.hpp"
#include "numerical_library/parallel/scheduled_loops.hpp"
#include "numerical_library/timetest.hpp"

#include <complex>
#include <cstddef>
#include <fstream>
#include <new>
#include <vector>

namespace sq3::self_energies {

namespace gv = global_variables;
namespace nc = numerical_constants;
using complex8 = std::complex<double>;

namespace {

// The inverse polar constant 1/eps_optical - 1/eps_static of grid point i;
// equal constants (a non-polar material) couple nothing.
double inverse_polar(int i) {
    const double s = gv::dielec_eps0v(i), o = gv::dielec_epsinfv(i);
    if (s == o) return 0.0;
    return 1.0 / epsilon_polar(s, o);
}

// One band (1..nz, -nr..nr) of a self-energy, column-major like selfrt4.
struct band {
    int nz = 0, nr = 0;
    std::vector<complex8> v;
    void zero() { std::fill(v.begin(), v.end(), complex8{}); }
    complex8& operator()(int i, int d) {
        return v[static_cast<std::size_t>(i - 1) +
                 static_cast<std::size_t>(d + nr) * static_cast<std::size_t>(nz)];
    }
};

// The full treatment (coupling integral of every pair of Ez points), or the
// approximated one (one averaged coupling per band distance and side).
//
// The full treatment shares the target Ez points of each pair among the
// threads of the run, one point at a time (their cost depends on how many
// Ez points lie below the energies), each thread with band arrays of its
// own; a point adds only into its own slices of the self-energies, so every
// element receives the same additions in the same order on any number of
// threads. The approximated treatment runs on the calling thread.
void lo_self_energies(bool approximated) {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne, nr = nc::nr_dself;
    // A band wider than the device would address rows before row 1 of the
    // screening table; it is refused before any work.
    if (nr > nz) {
        out::print({"Error LesserSelfEnergyInelasticLOphonons: nr_dself = ", nr, " exceeds nz = ", nz});
        stop();
    }
    if (gv::number_of_lopairs > static_cast<int>(gv::lo_pairsv.size())) {
        out::print({"Error LesserSelfEnergyInelasticLOphonons: number_of_LOpairs = ", gv::number_of_lopairs,
                    " exceeds the pair table of ", static_cast<int>(gv::lo_pairsv.size()), " entries"});
        stop();
    }
    // One pair of band arrays per thread of the pair loop.
    const int team = approximated ? 1 : thread_region::team_limit();
    std::vector<band> own_r(static_cast<std::size_t>(team), band{nz, nr, {}}), own_l = own_r;
    std::vector<double> ez_step, aver;
    try {
        for (int t = 1; t <= team; ++t) {
            at1(own_r, t).v.assign(static_cast<std::size_t>(nz) * static_cast<std::size_t>(2 * nr + 1),
                                   complex8{});
            at1(own_l, t).v = at1(own_r, t).v;
        }
        ez_step.assign(static_cast<std::size_t>(nez > 1 ? nez - 1 : 0), 0.0);
        aver.assign(static_cast<std::size_t>(nz) * static_cast<std::size_t>(nr + 1), 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error: Allocation failed. - LesserSelfEnergyInelasticLOphonons"});
        stop();
    }
    if (!approximated) {
        test_time::initialize_cpu_time();
        out::print({"maxval(abs(selfRT4)) = ", blocks::max_modulus(gv::selfrt4.flat())});
        out::print({blocks::max_modulus(gv::selflt4.flat())});
    }

    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    for (int k = 1; k <= nez - 1; ++k)
        ez_step[static_cast<std::size_t>(k - 1)] = ez(k + 1) - ez(k);
    const int f = gv::sc_boost_factor;
    const auto used = [&](int k) { return !gv::boostl || k % f == 1 % f; };
    double boost = 1.0;
    if (gv::boostl) {
        out::print({"LO-phonon boost"});
        double s = 0.0;
        for (int g = 1; g <= nez - 1; ++g)
            if (used(g)) s += ez_step[static_cast<std::size_t>(g - 1)];
        if (s == 0.0) {
            out::print({"tried to divide by 0!"});
            out::print({"stopped in boost for LO-scattering self-energy!"});
            stop();
        }
        boost = (ez(nez) - ez(1)) / s;
    }
    const double n_lo = functions::bosedistribution(physical_constants::lo_phononenergy, 0.0);
    const double c = 0.125 * gv::beta / 9.869604401089358 / (nc::delta * nc::delta) * 0.5 * 0.5 * boost;

    // The inverse polar constant averaged over the points i..i+d.
    const auto av = [&](int i, int d) -> double& {
        return aver[static_cast<std::size_t>(i - 1) +
                    static_cast<std::size_t>(d) * static_cast<std::size_t>(nz)];
    };
    for (int i = 1; i <= nz; ++i)
        av(i, 0) = inverse_polar(i);
    for (int d = 1; d <= nr; ++d)
        for (int i = 1; i <= nz - nr; ++i)
            av(i, d) = (d * av(i, d - 1) + inverse_polar(i + d)) / (d + 1);
    const double tail = av(nz, 0);
    for (int d = 0; d <= nr; ++d)
        for (int i = nz - nr + 1; i <= nz; ++i)
            av(i, d) = tail;
    {
        result_stream file = negf_files::replace_file(gv::greendirectorytestdebugc + "aver_beta.dat",
                                                      "LesserSelfEnergyInelasticLOphonons");
        std::vector<fortran_format::item> row(static_cast<std::size_t>(nz), fortran_format::item(0.0));
        for (int d = 1; d <= nr; ++d) {
            for (int i = 1; i <= nz; ++i)
                row[static_cast<std::size_t>(i - 1)] = av(i, d);
            negf_files::write_row(file, row);
        }
    }

    // The averaged couplings of both sides per band distance d (index d + nr)
    // over every qualifying pair, Ez point and Ez interval. Under the boost
    // only the columns the coupling tables fill enter (the others hold zero
    // or a value of an earlier grid); with nothing to average they are 0.
    std::vector<double> avg_abs(static_cast<std::size_t>(2 * nr + 1), 0.0), avg_emi = avg_abs;
    if (approximated) {
        long long count = 0;
        const auto filled = [&](int k) { return !gv::boostl || k % f == 1 % f || (k - 1) % f == 1 % f; };
        for (int p = 1; p <= gv::number_of_lopairs; ++p) {
            const int a = gv::lo_pairsv(p).first, b = gv::lo_pairsv(p).second;
            for (int j = 1; j <= nez; ++j) {
                if (!((e(a) > ez(j) && b < ne) || a == 1)) continue;
                for (int k = 1; k <= nez - 1; ++k) {
                    if (!(e(b) > ez(k)) || !filled(k)) continue;
                    ++count;
                    for (int d = -nr; d <= nr; ++d) {
                        const int l = d < 0 ? -d : d;
                        avg_abs[static_cast<std::size_t>(d + nr)] += gv::lo_theta_intt5(l, k, j, p, 1);
                        avg_emi[static_cast<std::size_t>(d + nr)] += gv::lo_theta_intt5(l, k, j, p, 2);
                    }
                }
            }
        }
        std::vector<fortran_format::item> line_abs, line_emi;
        for (std::size_t q = 0; q < avg_abs.size(); ++q) {
            if (count > 0) {
                avg_abs[q] /= static_cast<double>(count);
                avg_emi[q] /= static_cast<double>(count);
            }
            line_abs.emplace_back(avg_abs[q]);
            line_emi.emplace_back(avg_emi[q]);
        }
        out::line(fortran_format::free_format(line_abs));
        out::line(fortran_format::free_format(line_emi));
    }

    const auto n2 = static_cast<std::size_t>(nz) * static_cast<std::size_t>(nz);
    const auto elem = [&](const complex8* g, int i1, int i2) {
        return g[static_cast<std::size_t>(i1 - 1) +
                 static_cast<std::size_t>(i2 - 1) * static_cast<std::size_t>(nz)];
    };
    // The Ez integral of one receiving state (j, receiver) from its partner
    // energy index `partner`, side s of the coupling table; `above` when the
    // partner lies one phonon energy higher.
    const auto integrate = [&](band& sr, band& sl, int p, int j, int s, int partner, bool above, double w) {
        sr.zero();
        sl.zero();
        for (int k = 1; k <= nez - 1; ++k) {
            if (!used(k) || !(e(partner) > ez(k))) continue;
            const double step = c * ez_step[static_cast<std::size_t>(k - 1)] / gv::kineticm(1, partner);
            const complex8* gr0 = &gv::greenrt4(1, 1, k, partner);
            const complex8* gl0 = &gv::greenlt4(1, 1, k, partner);
            const complex8* gr1 = gr0 + n2;
            const complex8* gl1 = gl0 + n2;
            for (int d = -nr; d <= nr; ++d) {
                const int l = d < 0 ? -d : d;
                const double avg = (s == 1 ? avg_abs : avg_emi)[static_cast<std::size_t>(d + nr)];
                const double w1 = w * (approximated ? avg : gv::lo_theta_intt5(l, k, j, p, s));
                const double w2 = w * (approximated ? avg : gv::lo_theta_intt5(l, k + 1, j, p, s));
                for (int i = 1; i <= nz - l; ++i) {
                    const int i1 = d >= 0 ? i + d : i, i2 = d >= 0 ? i : i + l;
                    const double sf = step * av(i, l);
                    const complex8 r0 = elem(gr0, i1, i2), r1 = elem(gr1, i1, i2);
                    const complex8 g0 = elem(gl0, i1, i2), g1 = elem(gl1, i1, i2);
                    if (above) {
                        sr(i, d) +=
                            sf * (w1 * (n_lo * r0 - gv::pauli * g0) + w2 * (n_lo * r1 - gv::pauli * g1));
                        sl(i, d) += sf * (n_lo + 1.0) * (w1 * g0 + w2 * g1);
                    } else {
                        sr(i, d) += sf * (w1 * ((n_lo + 1.0) * r0 + gv::pauli * g0) +
                                          w2 * ((n_lo + 1.0) * r1 + gv::pauli * g1));
                        sl(i, d) += sf * n_lo * (w1 * g0 + w2 * g1);
                    }
                }
            }
        }
    };
    // Adds a band into the (j, ie) block of a self-energy.
    const auto add = [&](gv::complex8* to, const band& b) {
        for (std::size_t q = 0; q < b.v.size(); ++q)
            to[q] += b.v[q];
    };
    const double e1 = e(1), e2 = ne >= 2 ? e(2) : e(1);
    // Both halves of target point j of pair p (energies a <= b): emission
    // onto a from the partner b, then absorption onto b from the partner a.
    const auto target = [&](int p, int a, int b, int j, band& sr, band& sl) {
        const double norm = gv::lo_abs_normv(a) + gv::lo_emi_normv(b);
        double w = 1.0;
        if (e(a) > ez(j)) {
            if (a >= 2)
                w = 2.0 * (e(b + 1) - e(b - 1)) / norm;
            else if (b >= 2)
                w = 2.0 * (e(b + 1) - e(b - 1)) / norm * 0.5;
            else {
                out::print({approximated ? "error---------------in LesserSelfEnergyInelasticLOphonons"
                                         : "Error LesserSelfEnergyInelasticLOphonons. (1)"});
                w = 1.0;
            }
            integrate(sr, sl, p, j, 1, b, true, w);
            thread_region::unnamed_critical([&] {
                add(&gv::selfrt4(1, -nr, j, a), sr);
                add(&gv::selflt4(1, -nr, j, a), sl);
            });
        }
        if (e(b) > ez(j)) {
            if (a >= 2)
                w = 2.0 * (e(a + 1) - e(a - 1)) / norm;
            else if (b >= 2)
                w = 2.0 * (e2 - e1) / norm * 0.5;
            else {
                out::print({approximated ? "error---------------in LesserSelfEnergyInelasticLOphonons"
                                         : "Error LesserSelfEnergyInelasticLOphonons. (3)"});
                w = 1.0;
            }
            integrate(sr, sl, p, j, 2, a, false, w);
            thread_region::unnamed_critical([&] {
                add(&gv::selfrt4(1, -nr, j, b), sr);
                add(&gv::selflt4(1, -nr, j, b), sl);
            });
        }
    };
    for (int p = 1; p <= gv::number_of_lopairs; ++p) {
        const int a = gv::lo_pairsv(p).first, b = gv::lo_pairsv(p).second;
        if (b >= ne) continue;
        if (approximated) {
            for (int j = 1; j <= nez; ++j)
                target(p, a, b, j, own_r.front(), own_l.front());
            continue;
        }
        thread_region::dynamic_share points(1, nez);
        thread_region::run([&](int t, int) {
            band& sr = at1(own_r, t + 1);
            band& sl = at1(own_l, t + 1);
            points.take([&](int j) { target(p, a, b, j, sr, sl); });
        });
    }
    if (approximated) return;
    test_time::get_cpu_time();
    out::print({"maxval(abs(selfRT4)) = ", blocks::max_modulus(gv::selfrt4.flat())});
    out::print({blocks::max_modulus(gv::selflt4.flat())});
}

} // namespace

void lesserselfenergyinelasticlophonons() {
    lo_self_energies(false);
}

void tormig_inel_opt_comb3() {
    lo_self_energies(true);
}

} // namespace sq3::self_energies
