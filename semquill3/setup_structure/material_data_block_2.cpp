#include "setup_structure/material_data_block_2.hpp"
#include "setup_structure/material_rows.hpp"

#include "common/directoryfileexist.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/output_count.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/text_util.hpp"
#include "input_parser/unit_conversions.hpp"
#include "interface_to_input_parser/input_block_2.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "numerical_library/matrix_view.hpp"
#include "numerical_library/timetest.hpp"
#include "output/control_output.hpp"
#include "output/get_control_output.hpp"
#include "output/mod_import_data.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"
#include "store_data/physical_data.hpp"
#include "strain/strain_tensor_access.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace sq3::material_data_block_two {

namespace {

namespace pd = physical_data;
namespace g = gitter;
namespace ib2 = input_block_two;
namespace sf = structure_functions;

double abs_q() {
    return std::abs(mod_physical_constants::electron_charge);
}

int dimension() {
    return module_common_masks::domain_dimension;
}

// Copy c (0 or 1) of a two-copy multiple point of kind '|', '-' or '/' owns
// octant o (0-based) when the octant's bit along the interface normal is c.
int normal_bit(char kind) {
    return kind == '|' ? 0 : kind == '-' ? 1 : 2;
}

// The texts with which one gathering stops.
struct gather_messages {
    std::string internal;    // a count above nb or negative
    std::string ordinary;    // octants of an ordinary node disagree
    std::string same_kind;   // octants of one copy disagree
    std::string kind;        // unknown kind code
    std::string slash_in_2d; // '/' in a 2D grid
};

// What makes two material grid points alike: material, alloy content and
// strain tensor, compared bit for bit.
struct point_key {
    int material = 0;
    double x = 0;
    strain_access::tensor eps{};
    bool operator==(const point_key& o) const {
        return material == o.material && std::memcmp(&x, &o.x, sizeof x) == 0 &&
               std::memcmp(&eps, &o.eps, sizeof eps) == 0;
    }
};

struct point_key_hash {
    std::size_t operator()(const point_key& k) const {
        const auto mix = [](std::uint64_t h, std::uint64_t v) {
            h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            return h;
        };
        std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.material));
        std::uint64_t bits = 0;
        std::memcpy(&bits, &k.x, sizeof bits);
        h = mix(h, bits);
        for (const auto& row : k.eps)
            for (const double v : row) {
                std::memcpy(&bits, &v, sizeof bits);
                h = mix(h, bits);
            }
        return static_cast<std::size_t>(h);
    }
};

point_key key_of_point(int m) {
    point_key k;
    k.material = material_point::material_of_point("band_edge_setup", m);
    k.x = mod_new_band_struc::alloy_at_point(m, k.material);
    k.eps = getstraintensor_cxyz(m);
    return k;
}

// The 2^dim octants of one node: material grid points, band counts and
// values (octant o, band b at (o - 1) * nb + b - 1).
struct octant_table {
    int nb = 0;
    std::array<int, 8> points{}, counts{};
    std::vector<double> values;
    void allocate(int bands) {
        nb = bands;
        values.assign(8 * static_cast<std::size_t>(std::max(bands, 0)), 0.0);
    }
    double& at(int o, int b) {
        return values[static_cast<std::size_t>(o - 1) * static_cast<std::size_t>(nb) +
                      static_cast<std::size_t>(b - 1)];
    }
};

// The slot shared by every octant of an ordinary node (multiple point mp =
// 0), else 0.
int uniform_slot(int mp, std::span<const int> cells, const point_table& table) {
    if (mp != 0) return 0;
    const int s = table.slot(cells[0]);
    for (std::size_t o = 1; o < cells.size(); ++o)
        if (table.slot(cells[o]) != s) return 0;
    return s;
}

// Copies the column of unknown `from` to unknown `to` in a (band, unknown)
// table of nb bands; the columns are short, so element by element.
void copy_column(std::span<double> work, std::size_t nb, int from, int to) {
    const auto f = work.subspan(static_cast<std::size_t>(from - 1) * nb, nb);
    const auto t = work.subspan(static_cast<std::size_t>(to - 1) * nb, nb);
    for (std::size_t b = 1; b <= nb; ++b)
        at1(t, b) = at1(f, b);
}

// Releases an array filled in place when the fill stops part way, so that a
// stopped set-up leaves no half-written table behind.
template <class A> struct release_unless_kept {
    A* held;
    explicit release_unless_kept(A* a) : held(a) {}
    release_unless_kept(const release_unless_kept&) = delete;
    release_unless_kept& operator=(const release_unless_kept&) = delete;
    ~release_unless_kept() {
        if (held) held->deallocate();
    }
    void keep() { held = nullptr; }
};

// Writes into the (band, unknown) work table the gathered values of one node
// whose octant table is filled; write_count(u, n) is told the band count of
// every unknown written. Returns through `written` the unknowns written and
// their counts, for the fill of absent bands.
template <class CountWriter>
void gather_node(int i, int j, int k, octant_table& oct, std::span<double> work, int nb,
                 const gather_messages& msg, CountWriter&& write_count,
                 std::array<std::pair<int, int>, 8>& written, int& n_written) {
    const int dim = dimension();
    const int octants = 1 << dim;
    const double w_all = 1.0 / octants, w_half = 2.0 / octants;
    const int adr = g::addressm(i, j, k);
    const int mp = g::pointinfom(i, j, k);
    n_written = 0;
    const auto column = [&](int u) {
        return work.subspan(static_cast<std::size_t>(u - 1) * static_cast<std::size_t>(nb),
                            static_cast<std::size_t>(nb));
    };
    const auto put_single = [&](int u, int o) {
        auto c = column(u);
        for (int b = 1; b <= oct.counts[static_cast<std::size_t>(o - 1)]; ++b)
            c[static_cast<std::size_t>(b - 1)] = oct.at(o, b);
        write_count(u, oct.counts[static_cast<std::size_t>(o - 1)]);
        written[static_cast<std::size_t>(n_written++)] = {u, oct.counts[static_cast<std::size_t>(o - 1)]};
    };
    // The mean over the octants o (1-based) for which member(o) holds.
    const auto put_mean = [&](int u, double weight, auto member, const std::string& disagree) {
        int n = -1;
        for (int o = 1; o <= octants; ++o) {
            if (!member(o)) continue;
            const int c = oct.counts[static_cast<std::size_t>(o - 1)];
            if (n < 0) n = c;
            if (c != n) stop(disagree);
        }
        auto col = column(u);
        for (int b = 1; b <= n; ++b) {
            double sum = 0.0;
            for (int o = 1; o <= octants; ++o)
                if (member(o)) sum += oct.at(o, b);
            col[static_cast<std::size_t>(b - 1)] = weight * sum;
        }
        write_count(u, n);
        written[static_cast<std::size_t>(n_written++)] = {u, n};
    };
    if (mp == 0) {
        put_mean(
            adr, w_all, [](int) { return true; }, msg.ordinary);
        return;
    }
    if (dim == 1) {
        put_single(adr, 1);
        put_single(adr + 1, 2);
        return;
    }
    const char kind = g::punktartcv(mp);
    switch (kind) {
    case '/':
        if (dim == 2) stop(msg.slash_in_2d);
        [[fallthrough]];
    case '-':
    case '|': {
        const int bit = normal_bit(kind);
        for (int copy = 0; copy <= 1; ++copy)
            put_mean(
                adr + copy, w_half, [&](int o) { return (((o - 1) >> bit) & 1) == copy; }, msg.same_kind);
        return;
    }
    case 'a':
        for (int o = 1; o <= octants; ++o)
            put_single(adr + o - 1, o);
        return;
    default:
        stop(msg.kind);
    }
}

// One node of the grid: its indices, its multiple point (0 for none), its
// first unknown and the material grid points of its octants.
struct node_ref {
    int i = 0, j = 0, k = 0;
    int n = 0; // the node's number in loop order
    int mp = 0;
    int adr = 0;
    std::span<const int> cells;
};

// Runs over the nodes, k outermost and i innermost: the order of the node
// arrays, whose elements are taken in turn.
template <class F> void for_each_node(F&& f) {
    const int octants = 1 << dimension();
    if (g::adjoining_coordm.extent(1) < octants)
        stop("Error setup of material data: octant table too small.");
    const auto stride = static_cast<std::size_t>(g::adjoining_coordm.extent(1));
    const std::span<const int> cells = g::adjoining_coordm.flat();
    const std::span<const int> points = g::pointinfom.flat();
    const std::span<const int> addresses = g::addressm.flat();
    node_ref node;
    int& n = node.n;
    for (node.k = 1; node.k <= g::n_3; ++node.k)
        for (node.j = 1; node.j <= g::n_2; ++node.j)
            for (node.i = 1; node.i <= g::n_1; ++node.i) {
                ++n;
                node.mp = at1(points, n);
                node.adr = at1(addresses, n);
                node.cells = cells.subspan(static_cast<std::size_t>(n - 1) * stride,
                                           static_cast<std::size_t>(octants));
                f(static_cast<const node_ref&>(node));
            }
}

// Runs over the nodes in loop order and fills their columns of the (band,
// unknown) table `work` of nb bands: an ordinary node whose octants all share
// one row of `table` copies the column of the first such node, and
// on_copy(to, from) is told so; every other node goes to gather(node).
template <class OnCopy, class Gather>
void gather_nodes(const point_table& table, const material_groups& groups, std::span<double> work, int nb,
                  OnCopy&& on_copy, Gather&& gather) {
    const std::span<const int> node_group(groups.node_group);
    const bool by_group = table.by_group();
    const auto n_b = static_cast<std::size_t>(std::max(nb, 0));
    std::vector<int> source(table.counts.size(), 0); // element s - 1: the unknown of the first node of slot s
    for_each_node([&](const node_ref& node) {
        const int s = by_group ? at1(node_group, node.n) : uniform_slot(node.mp, node.cells, table);
        if (s != 0) {
            const int from = at1(source, s);
            if (from != 0) {
                copy_column(work, n_b, from, node.adr);
                on_copy(node.adr, from);
                return;
            }
            at1(source, s) = node.adr;
        }
        gather(node);
    });
}

std::string material_name_of_point(int m) {
    const int n = material_point::material_of_point("band_edge_setup", m);
    return module_type_material_info::material_info[static_cast<std::size_t>(n - 1)].material_name;
}

// A band energy beyond the cap of the band edges (a conduction band above
// cond_band_max, a valence band below val_band_max) would be taken as the
// cap: the band-edge profile that the densities, the single-band solves,
// the boundary values and the written band edges read would hold another
// edge than the material's. Stops naming the band, the material and the
// places of the values its energy is made of.
[[noreturn]] void edge_beyond_cap(bool electrons, int band, int m, double energy, double cap) {
    const int material = material_point::material_of_point("band_edge_setup", m);
    const char* kind = electrons ? "conduction" : "valence";
    out::write("(A,ES12.5,A,A,A,I0,A,I0,A,I0,A,A,A,A,A,A,A,A,A,A,A)",
               {" Error band_edge_setup: the energy ",
                energy,
                " [eV] of ",
                kind,
                " band ",
                band,
                " at material grid point ",
                m,
                " of material ",
                material,
                " '",
                std::string(input_parser::rtrim(band_parameters::material_name(material))),
                "' lies ",
                electrons ? "above " : "below ",
                std::to_string(static_cast<int>(cap)),
                " eV, the cap of every ",
                kind,
                "-band edge: the run would take ",
                std::to_string(static_cast<int>(cap)),
                " eV in its place. The energy is made of the values at:"});
    namespace bp = band_parameters;
    const std::array<bp::record_item, 3> conduction = {
        bp::record_item{"conduction-band-energies", "bow-conduction-band-energies"},
        bp::record_item{"varshni-parameters", ""},
        bp::record_item{"band-shift", "bow-band-shift", bp::value_kind::single}};
    const std::array<bp::record_item, 2> valence = {
        bp::record_item{"valence-band-energies", "bow-valence-band-energies"},
        bp::record_item{"band-shift", "bow-band-shift", bp::value_kind::single}};
    if (electrons)
        bp::place_record_values(material, conduction);
    else
        bp::place_record_values(material, valence);
    stop();
}

// A band mass that a ternary's interpolation (its bowing) or an input
// override makes zero or negative at a material grid point: the single-band
// solves would take it (levels of -1162 eV in a GaAs well whose
// Al(0.3)Ga(0.7)As Gamma masses bow by +0.5), the densities of states its
// sign. The end binaries' own masses are refused where they are read; this
// looks at every point's masses once per group of alike points, before any
// solve, and stops naming the band, the point, the material, its alloy
// content and the places of the values the mass is made of.
void check_point_masses(const material_groups& groups) {
    for (const int m : groups.first) {
        const auto p = material_point::locate_content("band_edge_setup", m);
        if (material_point::crystal_of_kind(p.kind).empty()) continue;
        const double x = mod_new_band_struc::alloy_at_point(m, p.material);
        for (const bool electrons : {true, false}) {
            const int bands = electrons ? num_cbands(p.material) : num_vbands(p.material);
            for (int b = 1; b <= bands; ++b) {
                const std::vector<double> masses =
                    electrons ? cb_masses(p.material, b, {x}) : vb_masses(p.material, b, {x});
                const auto bad =
                    std::find_if(masses.begin(), masses.end(), [](double v) { return !(v > 0); });
                if (bad == masses.end()) continue;
                const char* kind = electrons ? "conduction" : "valence";
                out::write("(A,I0,A,A,A,I0,A,ES12.5,A,I0,A,I0,A,A,A,F8.5,A)",
                           {" Error band_edge_setup: mass ", static_cast<int>(bad - masses.begin()) + 1,
                            " of ", kind, " band ", b, " is ", *bad, " [m0] at material grid point ", m,
                            " of material ", p.material, " '",
                            std::string(input_parser::rtrim(band_parameters::material_name(p.material))),
                            "' (alloy content ", x,
                            "): a band mass must be positive. The mass is made of the values at:"});
                const std::array<band_parameters::record_item, 1> items = {band_parameters::record_item{
                    electrons ? "conduction-band-masses" : "valence-band-masses",
                    electrons ? "bow-conduction-band-masses" : "bow-valence-band-masses"}};
                band_parameters::place_record_values(p.material, items);
                stop();
            }
        }
    }
}

// Whether a quantum model of the run solves band b of the carrier: the
// bands a single-band model names, the valence bands 1 to 3 of every k.p
// model and conduction band 1 of the 8-band one.
bool band_solved(bool electrons, int b) {
    for (const auto& model : mod_qm_models::qm_models) {
        if (model.model_type == 1) {
            if (model.carrier == (electrons ? 1 : 2) &&
                std::find(model.bands.begin(), model.bands.end(), b) != model.bands.end())
                return true;
        } else if (model.model_type >= 2 && model.model_type <= 4) {
            if (electrons ? model.model_type == 2 && b == 1 : b <= 3) return true;
        }
    }
    return false;
}

// A band whose energy at a material grid point lies beyond the cap serves
// the run where a quantum model solves it, or where the cap lies within 40
// k_B T of the point's band edge (the lowest conduction band, the highest
// valence band, the band itself included), so that a carrier would occupy
// it there to more than the rounding of the density. Elsewhere the cap
// changes nothing the run computes: 1000 eV for the L and X bands of GaAs
// (a usual way to switch valleys off) gives the results of 99 eV.
bool band_serves(bool electrons, int b, std::span<const double> row, int n, double cap) {
    if (band_solved(electrons, b) || n < 1) return true;
    double edge = at1(row, 1);
    for (int c = 2; c <= n; ++c)
        edge = electrons ? std::min(edge, at1(row, c)) : std::max(edge, at1(row, c));
    const double temperature = pd::temperaturev > 0 ? pd::temperaturev : mod_global_parameters::lattice_temp;
    const double kt = mod_physical_constants::boltzmann_constant * temperature / abs_q();
    return (electrons ? cap - edge : edge - cap) < 40 * kt;
}

// The bands of a material that the run took at the cap, said once each.
std::mutex capped_lock;
std::set<std::array<int, 3>> capped_said;
const run_state::registrar capped_registered{[] { capped_said.clear(); }};

// The warning of a band beyond the cap that serves nothing in the run.
void warn_capped_band(bool electrons, int band, int m, double energy, double cap) {
    const int material = material_point::material_of_point("band_edge_setup", m);
    {
        const std::lock_guard<std::mutex> hold(capped_lock);
        if (!capped_said.insert({electrons ? 1 : 2, material, band}).second) return;
    }
    const char* kind = electrons ? "conduction" : "valence";
    out::write("(A,A,A,I0,A,I0,A,A,A,ES12.5,A,A,A,A,A)",
               {" Warning band_edge_setup: ", kind, " band ", band, " of material ", material, " '",
                std::string(input_parser::rtrim(band_parameters::material_name(material))), "' lies at ",
                energy, " [eV], ", electrons ? "above " : "below ", std::to_string(static_cast<int>(cap)),
                " eV; no quantum model of the run solves it and no carrier occupies it, so ",
                std::to_string(static_cast<int>(cap)) + " eV stands in its place."});
}

// One carrier pass of the band-edge set-up.
void band_edge_pass(bool electrons, array1<int>& count_work, const material_groups& groups) {
    const int nb = electrons ? pd::max_cond : pd::max_valence;
    const double q = abs_q();
    const double f = q * (electrons ? limits::cond_band_max : limits::val_band_max);
    const double absent = q * (electrons ? limits::e_cb : limits::e_vb);
    const double e0 = mod_input_scaling::e0;
    const int dim = dimension();
    const int octants = 1 << dim;

    count_work.fill(0);
    point_table table;
    if (!electrons) {
        out::line("Diagonalize for each grid point 6x6 k.p Hamiltonian (including strain).");
        if (dim == 3) out::line("The call to valence_band could be parallelized with OpenMP.");
    }
    fill_table(table, groups, nb, [&](int p, int& n, std::span<double> row) {
        if (electrons)
            ib2::conduction_band(p, n, row);
        else
            ib2::valence_band(p, n, row);
    });
    if (!electrons) out::line("Diagonalization finished.");

    // The edges are gathered in place; edges still held from before are
    // refused once the gathering is done, which then goes to a scratch table.
    auto& edges = electrons ? pd::e_cm : pd::e_vm;
    const bool held = edges.allocated();
    std::vector<double> scratch;
    if (held)
        scratch.assign(static_cast<std::size_t>(std::max(nb, 0)) * static_cast<std::size_t>(g::lengvecv), f);
    else
        edges.allocate({nb, g::lengvecv}, f);
    release_unless_kept<array2<double>> guard(held ? nullptr : &edges);
    const std::span<double> work_span = held ? std::span<double>(scratch) : edges.flat();

    octant_table oct;
    oct.allocate(nb);
    const gather_messages msg{"error band_edge_setup: internal error",
                              "Error band_edge_setup: Different number of bands for the same material.",
                              "Error band_edge_setup: Same material kind must have same number of bands.",
                              "error band_edge_setup : punktartCV ill-defined",
                              "Error band_edge_setup: '/' only possible for 3D."};
    std::array<std::pair<int, int>, 8> written{};
    int n_written = 0;
    const auto on_copy = [&](int to, int from) { count_work(to) = count_work(from); };
    gather_nodes(table, groups, work_span, nb, on_copy, [&](const node_ref& node) {
        for (int o = 1; o <= octants; ++o) {
            const int m = at1(node.cells, o);
            const int n = table.count(m);
            oct.counts[static_cast<std::size_t>(o - 1)] = n;
            if (n > nb || n < 0) stop(msg.internal);
            const auto row = table.row(m);
            for (int b = 1; b <= nb; ++b) {
                const double e = row[static_cast<std::size_t>(b - 1)] * e0;
                if (std::isnan(e)) {
                    // A lost energy must not pass for a band 100 eV away.
                    out::line("Error band_edge_setup: The energy of " +
                              std::string(electrons ? "conduction" : "valence") + " band " +
                              std::to_string(b) + " is not a number at unknown " +
                              std::to_string(sf::get_address(node.i, node.j, node.k, o)) + " (material " +
                              material_name_of_point(m) + ").");
                    stop();
                }
                if (electrons ? e > f : e < f) {
                    const double cap = electrons ? limits::cond_band_max : limits::val_band_max;
                    if (band_serves(electrons, b, row, n, cap))
                        edge_beyond_cap(electrons, b, m, at1(row, b), cap);
                    warn_capped_band(electrons, b, m, at1(row, b), cap);
                }
                oct.at(o, b) = electrons ? std::min(e, f) : std::max(e, f);
            }
        }
        gather_node(
            node.i, node.j, node.k, oct, work_span, nb, msg, [&](int u, int n) { count_work(u) = n; },
            written, n_written);
        // Absent bands: the last band present (or the absent value); a copy
        // without bands keeps the start value.
        for (int w = 0; w < n_written; ++w) {
            const auto [u, n] = written[static_cast<std::size_t>(w)];
            if (n < 1 || n >= nb) continue;
            auto col = work_span.subspan(static_cast<std::size_t>(u - 1) * static_cast<std::size_t>(nb),
                                         static_cast<std::size_t>(nb));
            const double fill = limits::lastbandl ? col[static_cast<std::size_t>(n - 1)] : absent;
            for (int b = n + 1; b <= nb; ++b)
                col[static_cast<std::size_t>(b - 1)] = fill;
        }
    });

    if (held)
        stop(electrons ? "Error band_edge_setup: Allocation failed. (4)"
                       : "Error band_edge_setup: Allocation failed. (5)");
    guard.keep();
    auto& counts = electrons ? pd::num_cond_bandsv : pd::num_val_bandsv;
    counts.allocate({g::lengvecv});
    std::copy(count_work.begin(), count_work.end(), counts.begin());
}

} // namespace

material_groups find_material_groups() {
    material_groups groups;
    const int points = define_geometry::n_material_points;
    groups.group_of.assign(static_cast<std::size_t>(std::max(points, 0)), 0);
    std::unordered_map<point_key, int, point_key_hash> seen;
    point_key last;
    for (int m = 1; m <= points; ++m) {
        const point_key key = key_of_point(m);
        // Runs of points alike are common: a point alike to the one before
        // it takes that point's group without a look-up.
        int g = m > 1 && key == last ? at1(groups.group_of, m - 1) : 0;
        if (g == 0) {
            const auto [at, added] = seen.try_emplace(key, static_cast<int>(groups.first.size()) + 1);
            if (added) groups.first.push_back(m);
            g = at->second;
        }
        at1(groups.group_of, m) = g;
        last = key;
    }
    groups.node_group.assign(static_cast<std::size_t>(g::n_1) * static_cast<std::size_t>(g::n_2) *
                                 static_cast<std::size_t>(g::n_3),
                             0);
    for_each_node([&](const node_ref& node) {
        if (node.mp != 0) return;
        const int h = at1(groups.group_of, node.cells[0]);
        for (std::size_t o = 1; o < node.cells.size(); ++o)
            if (at1(groups.group_of, node.cells[o]) != h) return;
        at1(groups.node_group, node.n) = h;
    });
    return groups;
}

void setup_temperature() {
    namespace pc = mod_physical_constants;
    double t = ib2::get_temperature();
    pd::temperaturev = t;
    if (limits::temp_limit > t) {
        out::line("Warning setup_temperature: Temperature too low.");
        out::print({"Automatically set to: ", limits::temp_limit, " Kelvin"});
        t = limits::temp_limit;
        pd::temperaturev = t;
        // Every quantity of the step takes the raised temperature: the band
        // edges, lattice constants and gaps read the lattice temperature.
        mod_global_parameters::lattice_temp = t;
    }
    const double q = abs_q();
    pd::betav = 1.0 / (t * pc::boltzmann_constant);
    pd::beta_ev_v = pd::betav * q;
    pd::kbt = t * pc::boltzmann_constant / q;
    const double celsius = kelvin2celsius(t);
    out::write("(A,EN22.9,A)", {" temperature:       T = ", t, " [K]"});
    out::write("(A,EN22.9,A)", {"                    T = ", celsius,
                                " [\xC2\xB0"
                                "C]"});
    out::write("(A,EN22.9,A)", {"                    T = ", celsius2fahrenheit(celsius),
                                " [\xC2\xB0"
                                "F]"});
    out::write("(A,EN22.9,A)", {"              k_B * T = ", pd::kbt, " [eV]"});
}

void setup_dielectricity() {
    setup_dielectricity(find_material_groups());
}

void setup_dielectricity(const material_groups& groups) {
    const int dim = dimension();
    const int points = define_geometry::n_material_points;
    // The constant of every material grid point: asked once per group unless
    // the constants are imported point by point.
    const bool imported = mod_import_data::import_staticepsilon_datal;
    std::vector<double> eps(imported ? static_cast<std::size_t>(points) : groups.first.size());
    if (imported) {
        for (int m = 1; m <= points; ++m)
            at1(eps, m) = ib2::epsilon_material(m);
    } else {
        for (int g = 1; g <= static_cast<int>(groups.first.size()); ++g)
            at1(eps, g) = ib2::epsilon_material(at1(groups.first, g));
    }
    const auto of = [&](int m) { return imported ? at1(eps, m) : at1(eps, at1(groups.group_of, m)); };
    pd::epsilonv.allocate({g::lengvecv});
    if (dim == 1) {
        for (int i = 1; i <= g::n_1; ++i) {
            const int l = i == 1 ? 1 : i - 1;
            const int r = i == g::n_1 ? g::n_1 - 1 : i;
            const int adr = g::addressm(i, 1, 1);
            if (g::pointinfom(i, 1, 1) != 0) {
                pd::epsilonv(adr) = of(l);
                pd::epsilonv(adr + 1) = of(r);
            } else {
                pd::epsilonv(adr) = 0.5 * (of(l) + of(r));
            }
        }
        return;
    }
    const int octants = 1 << dim;
    const double w_all = 1.0 / octants, w_half = 2.0 / octants;
    const std::span<double> target = pd::epsilonv.flat();
    // An ordinary node with all its octants in one group takes the mean of
    // the first such node of its group.
    std::vector<double> group_mean(imported ? 0 : groups.first.size());
    std::vector<char> group_done(group_mean.size(), 0);
    for_each_node([&](const node_ref& node) {
        const int h = imported ? 0 : at1(groups.node_group, node.n);
        if (h != 0 && at1(group_done, h)) {
            at1(target, node.adr) = at1(group_mean, h);
            return;
        }
        std::array<double, 8> e{};
        for (int o = 0; o < octants; ++o)
            e[static_cast<std::size_t>(o)] = of(node.cells[static_cast<std::size_t>(o)]);
        const int adr = node.adr;
        if (node.mp == 0) {
            double sum = 0.0;
            for (int o = 0; o < octants; ++o)
                sum += e[static_cast<std::size_t>(o)];
            at1(target, adr) = sum * w_all;
            if (h != 0) {
                at1(group_mean, h) = sum * w_all;
                at1(group_done, h) = 1;
            }
            return;
        }
        const char kind = g::punktartcv(node.mp);
        switch (kind) {
        case '/':
            if (dim == 2) stop("Error setup_dielectricity: '/' only possible for 3D.");
            [[fallthrough]];
        case '-':
        case '|': {
            const int bit = normal_bit(kind);
            std::array<double, 2> sum{};
            for (int o = 0; o < octants; ++o)
                sum[static_cast<std::size_t>((o >> bit) & 1)] += e[static_cast<std::size_t>(o)];
            at1(target, adr) = w_half * sum[0];
            at1(target, adr + 1) = w_half * sum[1];
            return;
        }
        case 'a':
            for (int o = 0; o < octants; ++o)
                at1(target, adr + o) = e[static_cast<std::size_t>(o)];
            return;
        default:
            stop("Error in setup_dielectricity: Wrong kind of multiple point provided.");
        }
    });
}

void setup_bandedge() {
    setup_bandedge(find_material_groups());
}

void setup_bandedge(const material_groups& groups) {
    test_time::initialize_cpu_time();
    ib2::get_maxval_bands(pd::max_cond, pd::max_valence);
    array1<int> count_work({g::lengvecv});
    band_edge_pass(true, count_work, groups);
    band_edge_pass(false, count_work, groups);
    check_point_masses(groups);
    test_time::get_cpu_time();
}

void deallocatebandedgesetup() {
    const auto release = [](auto& a, const char* name) {
        if (!a.allocated())
            stop("Error deallocatebandedgesetup: " + std::string(name) + " is not allocated.");
        a.deallocate();
    };
    release(pd::e_cm, "e_cm");
    release(pd::e_vm, "e_vm");
    release(pd::num_cond_bandsv, "num_cond_bandsV");
    release(pd::num_val_bandsv, "num_val_bandsV");
}

void setup_density_of_states(std::string_view mode) {
    setup_density_of_states(mode, find_material_groups());
}

namespace {

// The first material grid point whose nonparabolicity is negative, its
// material and where the material's values stand.
void place_negative_alpha(point_table& table, const material_groups& groups, bool electrons) {
    const std::string_view specifier =
        electrons ? "conduction-band-nonparabolicities" : "valence-band-nonparabolicities";
    const std::string_view bowing =
        electrons ? "bow-conduction-band-nonparabolicities" : "bow-valence-band-nonparabolicities";
    const int points = static_cast<int>(groups.group_of.size());
    for (int m = 1; m <= points; ++m) {
        const auto row = table.row(m);
        const int n = std::min<int>(table.count(m), static_cast<int>(row.size()));
        for (int b = 1; b <= n; ++b) {
            const double alpha = at1(row, b);
            if (!(alpha < 0.0)) continue;
            const int material = material_point::material_of_point("Setup_Nonparabolicities", m);
            out::write("(A,ES12.5,A,A,A,I0,A,I0,A,I0,A,A,A)",
                       {" The nonparabolicity ", alpha, " [1/eV] of ", electrons ? "conduction" : "valence",
                        " band ", b, " at material grid point ", m, " of material ", material, " '",
                        std::string(input_parser::rtrim(band_parameters::material_name(material))),
                        "' is negative; its values stand at:"});
            band_parameters::place_record_value(material, specifier, bowing);
            return;
        }
    }
}

} // namespace

void setup_density_of_states(std::string_view mode, const material_groups& groups) {
    while (!mode.empty() && mode.back() == ' ')
        mode.remove_suffix(1);
    const bool dos = mode == "DOS";
    if (!dos && mode != "nonparabolicity") stop("Error Setup_DensityOfStates: typeC ill-defined.");
    test_time::initialize_cpu_time();
    const int dim = dimension();
    const int octants = 1 << dim;
    const gather_messages msg{
        "error Setup_DensityOfStates: internal error",
        "error Setup_DensityOfStates: different number of bands for the same material",
        "Error Setup_DensityOfStates: Same material kind must have same number of bands.",
        "error Setup_DensityOfStates : punktartCV ill-defined",
        "Error Setup_DensityOfStates: '/' only possible for 3D."};
    for (const bool electrons : {true, false}) {
        const int nb = electrons ? pd::max_cond : pd::max_valence;
        const auto& stored_counts = electrons ? pd::num_cond_bandsv : pd::num_val_bandsv;
        if (stored_counts.size() != static_cast<std::size_t>(g::lengvecv))
            stop("Error Setup_DensityOfStates: Inconsistency in number of bands.");
        // The values of every material grid point, asked once.
        point_table table;
        fill_table(table, groups, nb, [&](int p, int& n, std::span<double> row) {
            if (electrons && dos) {
                ib2::density_of_state_cond(p, n, row);
            } else if (electrons) {
                ib2::non_parab_cond(p, n, row);
            } else if (dos) {
                ib2::non_parab_val(p, n, row); // the count only
                ib2::density_of_state_val(p, n, row);
            } else {
                ib2::non_parab_val(p, n, row);
            }
        });
        // Gathered in place, then scaled.
        auto& target =
            dos ? (electrons ? pd::n_cm : pd::n_vm) : (electrons ? pd::alpha_condm : pd::alpha_valm);
        target.allocate({nb, g::lengvecv}, 0.0);
        release_unless_kept<array2<double>> guard(&target);
        const std::span<double> work = target.flat();
        octant_table oct;
        oct.allocate(nb);
        std::array<std::pair<int, int>, 8> written{};
        int n_written = 0;
        const auto mismatch = [&] {
            // The valence densities of states take the stored count, which
            // the material must have.
            if (!electrons && dos) stop("Error density_of_state_val: Internal error.");
            stop("Error Setup_DensityOfStates: Inconsistency in number of bands.");
        };
        const auto check_count = [&](int n, int u) {
            if (n != stored_counts(u)) mismatch();
        };
        // A copied column has the band count of its source node, which that
        // node checked against its stored count.
        const auto on_copy = [&](int to, int from) {
            if (stored_counts(to) != stored_counts(from)) mismatch();
        };
        gather_nodes(table, groups, work, nb, on_copy, [&](const node_ref& node) {
            for (int o = 1; o <= octants; ++o) {
                const int m = at1(node.cells, o);
                const int n = table.count(m);
                check_count(n, sf::get_address(node.i, node.j, node.k, o));
                oct.counts[static_cast<std::size_t>(o - 1)] = n;
            }
            for (int o = 1; o <= octants; ++o) {
                const int n = oct.counts[static_cast<std::size_t>(o - 1)];
                if (n > nb || n < 0) stop(msg.internal);
                const auto row = table.row(at1(node.cells, o));
                for (int b = 1; b <= nb; ++b)
                    oct.at(o, b) = row[static_cast<std::size_t>(b - 1)];
            }
            gather_node(
                node.i, node.j, node.k, oct, work, nb, msg, [](int, int) {}, written, n_written);
        });
        if (dos) {
            const double q = abs_q();
            for (double& v : work)
                v *= q;
        } else {
            if (std::any_of(work.begin(), work.end(), [](double v) { return v < 0.0; }))
                stop_at("Error Setup_Nonparabolicities: Negative alphas not possible.",
                        [&] { place_negative_alpha(table, groups, electrons); });
            for (double& v : work)
                v *= pd::kbt;
        }
        guard.keep();
    }
    test_time::get_cpu_time();
}

void setup_nonparabolicities() {
    setup_nonparabolicities(find_material_groups());
}

void setup_nonparabolicities(const material_groups& groups) {
    setup_density_of_states("nonparabolicity", groups);
}

void setup_densityofstates(int step) {
    setup_densityofstates(step, find_material_groups());
}

void setup_densityofstates(int step, const material_groups& groups) {
    setup_density_of_states("DOS", groups);
    if (control_output::effectivedos_nc_nvl)
        output_density_of_state(step, control_output::density_directory_out);
}

void output_density_of_state(int step, std::string_view directory) {
    // The reader refuses an interval below 1; never divide by one here.
    const int every = std::max(1, mod_global_parameters::temperaturesweepdataout);
    if (step % every != 0) return;
    while (!directory.empty() && directory.back() == ' ')
        directory.remove_suffix(1);
    const double scale = 1.0 / (abs_q() * mod_input_scaling::n3d0);
    const std::string d(dimension::dimensionc);
    const std::string s = zero_padded_integer::int_to_char999(step);
    const int len = g::lengvecv;
    for (const bool electrons : {true, false}) {
        const int nb = electrons ? pd::max_cond : pd::max_valence;
        const auto& table = electrons ? pd::n_cm : pd::n_vm;
        const std::string stem = electrons ? "Nc_cb" : "Nv_vb";
        const std::string label = electrons ? "Nc" : "Nv";
        std::vector<double> values(table.begin(), table.end());
        for (double& v : values)
            v *= scale;
        if (dimension() == 1) {
            std::vector<std::string> headers;
            const auto pad = [](std::string t) {
                t.resize(std::max<std::size_t>(t.size(), 20), ' ');
                return t;
            };
            headers.push_back(pad("position[nm]"));
            for (int b = 1; b <= nb; ++b)
                headers.push_back(pad(label + zero_padded_integer::int_to_char9(b) + "[1e18/cm3]"));
            write_data1d::write_vectors(
                directoryfileexist::join_path(directory, stem + d + "_ind" + s + ".dat"),
                matrix_view<const double>(values.data(), nb, len), headers);
        } else {
            int resolution = 0;
            get_control_output::getresolution(d, resolution);
            std::vector<double> band(static_cast<std::size_t>(len));
            for (int b = 1; b <= nb; ++b) {
                for (int u = 1; u <= len; ++u)
                    band[static_cast<std::size_t>(u - 1)] =
                        values[static_cast<std::size_t>(u - 1) * static_cast<std::size_t>(nb) +
                               static_cast<std::size_t>(b - 1)];
                const std::string name = stem + zero_padded_integer::int_to_char999(b) + "_" + d + "_ind" + s;
                out_avs::write_vector_avs(band, resolution, name, name, directory);
            }
        }
    }
}

} // namespace sq3::material_data_block_two
