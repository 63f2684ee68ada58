/*
 * Samples a fixed polyline in k space for a band-structure run. The family and, for a
 * superlattice, the path name select a constant vertex table, and the segment count is checked
 * against it first, so the sampling loops can index the table without further tests. Points are
 * laid out segment by segment at equal subdivisions while a raw path coordinate grows alongside,
 * and a last pass normalises that coordinate. Input that does not fit ends the run before a point
 * is computed.
 */
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/kvect_bandstructure.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/text_util.hpp"

#include <cmath>
#include <string>

namespace sq3::mod_kvect_bandstructure {

namespace {

using vertex = std::array<double, 3>;

// The fourth bulk vertex is (1, 0.25, 0).
const std::vector<vertex> bulk_path = {{0.5, 0.5, 0.5}, {0, 0, 0},       {1, 0, 0}, {1, 0.25, 0},
                                       {0.5, 0.5, 0.5}, {0.75, 0.75, 0}, {0, 0, 0}};
// Two segments use the first three vertices and end at (0.5, 0.5, 0); four segments use the whole
// table.
const std::vector<vertex> band_path = {{0, 0, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0, 0}, {0, 0, 0.5}};
const std::vector<vertex> k100_path = {{-0.5, 0, 0}, {0, 0, 0}, {0, 0, 0.5}};
const std::vector<vertex> k110_path = {{-0.5, -0.5, 0}, {0, 0, 0}, {0, 0, 0.5}};

// The message may be empty, in which case the label and the count are printed alone. Callers rely
// on [[noreturn]] and go straight on with the valid case.
[[noreturn]] void count_stop(std::initializer_list<std::string_view> message, std::string_view label, int n) {
    for (std::string_view m : message)
        out::print({m});
    out::print({label, n});
    stop();
}

// nr_vertices counts segments, so the chosen table must hold at least nr_vertices + 1 entries. The
// returned reference is to a namespace-scope constant and stays valid after the call.
const std::vector<vertex>& vertices_of(std::string_view family, std::string_view ktype, int nr_vertices) {
    if (family == "bulk") {
        if (nr_vertices != 6)
            count_stop({"Error kvect_bandstructure: nr_vertices = 6 is expected."},
                       "nr_vertices = ", nr_vertices);
        return bulk_path;
    }
    if (family != "superlattice") {
        out::print(
            {"Error kvect_bandstructure: cinchel_typeC ill-defined. cinchel_typeC = " + std::string(family)});
        stop();
    }
    // A count of 4 passes here for each path name; the size test below rejects it for the
    // k_parallel tables, since 4 + 1 exceeds their 3 entries.
    if (nr_vertices != 2 && nr_vertices != 4) count_stop({}, "nr_vertices = ", nr_vertices);
    const std::vector<vertex>* table = nullptr;
    if (ktype == "band")
        table = &band_path;
    else if (ktype == "k_parallel_100-Gamma-k_superlattice")
        table = &k100_path;
    else if (ktype == "k_parallel_110-Gamma-k_superlattice")
        table = &k110_path;
    if (!table) {
        out::print({"Error kvect_bandstructure: ktypeC ill-defined. ktypeC = " + std::string(ktype)});
        stop();
    }
    // The k_parallel tables hold the three vertices of their two segments.
    if (nr_vertices + 1 > static_cast<int>(table->size()))
        count_stop({"Error kvect_bandstructure: this path has 2 segments only."},
                   "nr_vertices = ", nr_vertices);
    return *table;
}

} // namespace

k_path kvect_bandstructure(std::string_view cinchel_typec, std::string_view ktypec, int nr_vertices,
                           int nr_k_between_vertices) {
    const std::string_view family = input_parser::rtrim(cinchel_typec);
    const std::vector<vertex>& v = vertices_of(family, input_parser::rtrim(ktypec), nr_vertices);
    // Without points per segment the path is its last vertex alone, and its
    // coordinate 0/0.
    if (nr_k_between_vertices < 1)
        count_stop({"Error kvect_bandstructure: at least one k point per segment is needed."},
                   "nr_k_between_vertices = ", nr_k_between_vertices);
    const int p = nr_k_between_vertices;
    // Segment j runs from vertex j - 1 to vertex j, hence the count from 0 on top of the one-based
    // at1.
    auto vertex_at = [&v](int j) -> const vertex& { return at1(v, j + 1); }; // vertex j, from 0
    std::vector<double> length(static_cast<std::size_t>(nr_vertices));
    for (int j = 1; j <= nr_vertices; ++j) {
        double sum = 0.0;
        for (int d = 1; d <= 3; ++d) {
            const double diff = at1(vertex_at(j), d) - at1(vertex_at(j - 1), d);
            sum += diff * diff;
        }
        at1(length, j) = std::sqrt(sum);
    }

    k_path path;
    // The closing vertex is the extra point: 4 segments with 10 points each give 41.
    path.nr_kpoints = nr_vertices * p + 1;
    path.vectcartm.resize(static_cast<std::size_t>(path.nr_kpoints));
    path.path_coordv.resize(static_cast<std::size_t>(path.nr_kpoints));
    // Raw coordinate: c(0) = -s(1); every point of segment j, its start
    // vertex included, adds the length of segment j, so c(1) = 0.
    double c = -at1(length, 1);
    for (int j = 1; j <= nr_vertices; ++j)
        for (int k = 1; k <= p; ++k) {
            const int n = (j - 1) * p + k;
            // f stops at (p - 1) / p, so a segment leaves its end vertex to the next one and
            // shared vertices appear once. With p = 4 it takes 0, 0.25, 0.5 and 0.75.
            const double f = static_cast<double>(k - 1) / p;
            for (int d = 1; d <= 3; ++d)
                at1(at1(path.vectcartm, n), d) =
                    (1 - f) * at1(vertex_at(j - 1), d) + f * at1(vertex_at(j), d);
            c += at1(length, j);
            at1(path.path_coordv, n) = c;
        }
    // No segment reaches the last vertex, so it is stored separately, without interpolation.
    at1(path.vectcartm, path.nr_kpoints) = vertex_at(nr_vertices);
    c += at1(length, nr_vertices);
    at1(path.path_coordv, path.nr_kpoints) = c;
    // c is a copy of the last raw value, so the divisor stays fixed while the elements change. For
    // "band" with 2 segments of length 0.5 and p = 2, the raw values 0, 0.5, 1, 1.5, 2 become 0,
    // 0.25, 0.5, 0.75, 1.
    for (double& x : path.path_coordv)
        x /= c;
    return path;
}

} // namespace sq3::mod_kvect_bandstructure
