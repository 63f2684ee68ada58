/*
 * Builds the tight-binding input for a layered stack in a fixed chain: material tables, layer
 * tables, geometry, potential profile, structure files, the tight-binding input file and at last
 * the k-vector files. The steps depend on each other through shared state, because inputparser
 * fills general_input and lattice_mod, which k_rows and the output steps read later. The table of
 * atom names is filled first and then handed to the parser and the writer. A sampling type or
 * point count that k_rows rejects stops the run after the structure and input files are written,
 * but before the k files are opened.
 */
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/allsl_cinchel.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/cinchel_output.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/inputparser_r2t.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/kvect_bandstructure.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/layerparams.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/materials.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::mod_rashba2cinchel {

namespace {

namespace cc = mod_cinchel_control;
namespace gi = general_input;
namespace lm = lattice_mod;

struct k_row {
    double first; // loop index, angle or path coordinate
    std::array<double, 3> k;
};

result_stream open_output(const std::string& path) {
    out::print({"Writing file: ", path});
    result_stream f(path);
    if (!f) {
        out::print({"Error rashba2cinchel: cannot open file " + path});
        stop();
    }
    return f;
}

[[noreturn]] void too_few_k_points(const std::string& type, int vertices) {
    out::print({"Error rashba2cinchel: number-of-k-points = " + std::to_string(cc::number_of_k_points) +
                " is below " + std::to_string(vertices) +
                ", the number of vertices of k-vectors-sample-type = " + type});
    stop();
}

// The k rows of the sampling type, in units of sqrt(2) 2 pi / a_lateral
// (in plane) and 2 pi / height (along the stack).
std::vector<k_row> k_rows(const std::string& type) {
    const bool path_type = type == "band" || type == "k_parallel_100-Gamma-k_superlattice" ||
                           type == "k_parallel_110-Gamma-k_superlattice";
    const int vertices = type == "band" ? 4 : path_type ? 2 : 1;
    // Integer division drops the remainder: 50 points with type band give 50 / 4 = 12 per segment,
    // and 3 points give 0, which the path branch below turns into a stop. Types without a path use
    // one vertex, so the whole count is printed.
    const int per_segment = cc::number_of_k_points / vertices;
    out::write("(A,I8,A)", {"Using ", per_segment,
                            " k points between vertices. (resolution of k vectors to be sampled)"});
    const std::array<double, 3> k0 = {gi::kx0, gi::ky0, gi::kz0};
    const double norm = std::sqrt(k0[0] * k0[0] + k0[1] * k0[1] + k0[2] * k0[2]);
    std::vector<k_row> rows;
    if (type == "110G") {
        rows.push_back({0, {0, 0, 0}});
        // Besides Gamma this gives (kx0, 0, 0) for m = 1 and (0, kx0, 0) for m = 2; ky0 and kz0
        // have no effect on this type.
        for (int m = 1; m <= 2; ++m)
            rows.push_back({double(m), {(2 - m) * gi::kx0, (m - 1) * gi::kx0, 0.0}});
    } else if (path_type) {
        if (per_segment < 1) too_few_k_points(type, vertices);
        const mod_kvect_bandstructure::k_path p =
            mod_kvect_bandstructure::kvect_bandstructure("superlattice", type, vertices, per_segment);
        for (int m = 1; m <= p.nr_kpoints; ++m)
            rows.push_back({at1(p.path_coordv, m), at1(p.vectcartm, m)});
    } else if (type == "cirG") {
        // A closed circle of 73 points in steps of 5 degrees, with 0 and 360 degrees both written.
        // The radius is the full length of k0, so k0 = (0.03, 0, 0.04) gives radius 0.05 although
        // the third component of the rows is 0.
        for (int m = 0; m <= 360; m += 5) {
            const double phi = m * 3.14159265358979323846 / 180.0;
            rows.push_back({double(m), {norm * std::cos(phi), norm * std::sin(phi), 0.0}});
        }
    } else if (type == "two") {
        rows.push_back({0, {0, 0, 0}});
        // A zero k0 would repeat the Gamma row, so the list then has one row.
        if (norm != 0.0) rows.push_back({1, k0});
    } else if (type == "xyz") {
        // Guards the division by n below. The line from Gamma to k0 has both ends, so n = 4 gives
        // five rows with f = 0, 0.25, 0.5, 0.75 and 1.
        if (cc::number_of_k_points < 1) too_few_k_points(type, 1);
        const int n = cc::number_of_k_points;
        for (int m = 0; m <= n; ++m) {
            const double f = double(m) / n;
            rows.push_back({double(m), {f * k0[0], f * k0[1], f * k0[2]}});
        }
    } else {
        stop("error - invalid k-vector switch");
    }
    return rows;
}

} // namespace

void rashba2cinchel() {
    using directoryfileexist::join_path;
    const mod_cinchel_output::converter_files files = mod_cinchel_output::converter_paths();
    const std::string &material_file = files.material, &distance_file = files.distance;
    const std::string &cinchel_file = files.cinchel, &k_file = files.k, &k_new_file = files.k_new;
    const std::string structure_file = join_path(cc::tightbindingdirectoryc, "out_structure.txt");
    const std::string edges_file = join_path(cc::tightbindingdirectoryc, "band_edges_unstrained.dat");
    const std::string edges_nm_file = join_path(cc::tightbindingdirectoryc, "band_edges_unstrained_nm.dat");

    out::print({"Reading material parameters from files:"});
    out::line("     " + material_file);
    out::line("     " + distance_file);
    mod_materialinput::atom_table atomv;
    mod_materialinput::materialinput(material_file, distance_file, atomv);
    out::print({"done materialinput"});
    const int model = 2;
    out::write("(A,I2,A)", {" Model for calculation of vertical lattice constant = ", model,
                            " (original was 1, now 2 (which is better)"});
    out::print({"(See layerparams for details.)"});

    const int nr = mod_inputparser::inputparser(atomv).nr_layers;
    out::print({"done inputparser"});

    const mod_layerparams::layer_geometry g = mod_layerparams::layerparams(nr, model);
    double electrons = 0.0;
    for (double e : g.nel)
        electrons += e;
    // Adding 0.1 before the cut keeps a rounded sum such as 31.99999 from falling to 31. The check
    // after it compares with the uncut sum: 32.5 electrons give band 32 and a difference of 0.5,
    // hence the warning, and the run goes on.
    const int top_band = static_cast<int>(electrons + 0.1);
    if (std::abs(electrons - top_band) > 0.0001) out::print({"WARNING - METALLIC STATE"});
    const mod_layerparams::potential_profile p = mod_layerparams::potential(nr, g.vlat, g.height);

    out::line("");
    out::line("Superlattice sp3s* with p/d-intra-site SO");
    out::write("(A,i5,2f10.4)",
               {"Nr layers, nr els and total height of supercell in [nm]:", nr, electrons, g.height / 10.0});
    out::line("k is one of 110G,two,cirG,xyz,band...  " +
              std::string(fortran_text::trim(gi::ktypeC)).substr(0, 4));
    // The potential nodes are the two ends of the stack.
    out::write("(A,2f14.6)", {"Pot in V on first and after last layer..", at1(p.pot, 1), at1(p.pot, nr)});
    out::write("(A,f14.4)", {"Constant electric field in kV/cm..", p.fieldc});
    out::line("kx,ky in 2sqrt(2)pi/a_lateral, kz in 2pi/a_vert, |k| in AA-1");
    out::write("(A,i5)", {"absolute band number of top of val.b...", top_band});
    out::write("(A,i5,A,i5)", {"Energies in eV from band (top of val.b. = 0):", -15, " to", 11});

    {
        result_stream structure = open_output(structure_file);
        result_stream edges = open_output(edges_file);
        result_stream edges_nm = open_output(edges_nm_file);
        out::line("");
        out::print({"Structure..."});
        const std::string header = " lay       atoms        Etopval(eV) EcGamma(eV) Potential(V) "
                                   "Field(kV/cm) Height(A) Equil_height(A)";
        out::line(header);
        structure << header << '\n';
        edges << " layer       Etopval[eV] EcGamma[eV]\n";
        edges_nm << " distance[nm]       Etopval[eV] EcGamma[eV] E_gap[eV]\n";
        // Band edges in the structure table are counted from the valence band top of layer 1 and
        // leave the potential in its own column; the two edge files take absolute edges with the
        // potential added.
        const double e0 = at1(g.etop, 1);
        for (int i = 1; i <= nr; ++i) {
            const std::string row = out::sformat(
                "(i4,2x,a2,'(',f6.4,')',a2,'(',f6.4,')',2x,f8.3,2x,f8.3,2x,f12.4,2x,f12.4,2x,f12.6,f12.6)",
                {i, at1(atomv, lm::layatomm(1, i)), lm::layconcm(1, i), at1(atomv, lm::layatomm(2, i)),
                 lm::layconcm(2, i), at1(g.etop, i) - e0, at1(g.ecg, i) - e0, at1(p.pot, i), at1(p.field, i),
                 at1(g.vlat, i) / 4.0, at1(g.a_eq, i) / 4.0});
            out::line(row);
            structure << row << '\n';
            // The potential shifts both edges alike, so the gap below is taken from the edges
            // without it.
            const double top = at1(g.etop, i) + at1(p.pot, i), cond = at1(g.ecg, i) + at1(p.pot, i);
            edges << out::sformat("(i4,2x,f12.6,2x,f12.6)", {i, top, cond}) << '\n';
            edges_nm << out::sformat(
                            "(f12.6,2x,f12.6,2x,f12.6,2x,f12.6)",
                            {i * at1(g.vlat, i) / 10.0 * 0.25, top, cond, at1(g.ecg, i) - at1(g.etop, i)})
                     << '\n';
        }
    }

    out::print({"Writing file: ", cinchel_file});
    mod_cinchel_output::cinchel_output(cinchel_file, nr, g.height, g.a_eq, p.pot, g.bondv, atomv);

    const std::vector<k_row> rows = k_rows(std::string(fortran_text::trim(gi::ktypeC)));
    result_stream kf = open_output(k_file);
    result_stream kn = open_output(k_new_file);
    // The k file starts with the real number of rows, so the rows have to be complete before it is
    // written; it can differ from the configured count, as xyz with 10 points has 11 rows.
    kf << out::sformat("(i5,3x,3e20.10)", {static_cast<int>(rows.size()), 0.0, 0.0, 0.0}) << '\n';
    kn << "k_loop_index    k_x[sqrt(2)*2pi/a_lateral] k_y[sqrt(2)*2pi/a_lateral] k_SL[2pi/a_vertical]       "
          "k_x[1/Angstrom]  k_y[1/Angstrom]  k_SL[1/Angstrom]\n";
    // Factors from the reduced units to 1/Angstrom, which rest on a_lateral and height being in
    // Angstrom. With a_lateral = 5.65 and height = 56.5 they are about 1.5727 and 0.1112.
    const double in_plane = 8.885765876316732 / lm::a_lateral, vertical = 6.283185307179586 / g.height;
    for (const k_row& r : rows) {
        const std::string row =
            out::sformat("(f14.6,2x,3e26.9,3x,3f16.9)", {r.first, r.k[0], r.k[1], r.k[2], r.k[0] * in_plane,
                                                         r.k[1] * in_plane, r.k[2] * vertical});
        kf << row << '\n';
        kn << row << '\n';
    }
}

} // namespace sq3::mod_rashba2cinchel
