/*
 * Gathers what a Schroedinger equation of a quantum cluster needs at a grid node or for a list of
 * material points: inverse-mass tensors, masses and axes derived from them, band edges and
 * potential energies. The equation is picked by cluster, carrier and number; its tensors are found
 * through the point's index in the cluster, its band through the material's. Octants outside the
 * cluster are filled in, with the mean of those inside in get_sg_materialparameters and with a
 * directly computed tensor in get_sg_material_parameters. Hole tensors change sign only after this
 * filling. Numbers and addresses count from 1, hence the - 1 at each zero-based container.
 */
#include "electronic_structure/auxiliaries_to_extract_info/extract_sg_parameters.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/sg_equations.hpp"
#include "model_solid_theory/cb_new_energy.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "model_solid_theory/vb_abs_energy.hpp"
#include "store_data/physical_data.hpp"

#include <cmath>

namespace sq3::extract_sg_parameters {

namespace {

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// Any name other than hl gives 1, even an unknown one; the name itself is checked elsewhere, for
// instance in band_edges and get_e_edge.
int carrier(std::string_view chargeC) {
    return chargeC == "hl" ? 2 : 1;
}

// at() throws when there is no cluster num_qc. The reference points into the run-wide store and is
// not a copy.
const quantum_models::data_sg_charge& equations(int num_qc, std::string_view chargeC) {
    return quantum_models::def_quantum_modelsm.at(u(num_qc - 1)).sg_chargeV[u(carrier(chargeC) - 1)];
}

// An address outside phi reads as 0, so an empty span means no potential and leaves the callers
// with bare band edges.
double phi_at(std::span<const double> phi, int adr) {
    return adr >= 1 && u(adr) <= phi.size() ? phi[u(adr - 1)] : 0.0;
}

// The eigenvalues are inverse masses: 5 becomes a mass of 0.2. A zero eigenvalue has no finite
// mass, so a tensor left at zero must not be passed in.
void diagonalize(const matrix3& t, std::array<double, 3>& masses, matrix3& axes) {
    std::array<double, 3> w{};
    lapack::diag_matrix(t, w, axes);
    masses = {1 / w[0], 1 / w[1], 1 / w[2]};
}

// The inverse-mass tensor whose masses are the mean of those of a and b:
// the inverse of the mean of their inverses.
matrix3 mass_mean(const matrix3& a, const matrix3& b) {
    // Inverts through the eigenvectors, which are the columns of v: the sum over k of v_k v_k^T /
    // w_k.
    const auto inverse = [](const matrix3& t) {
        std::array<double, 3> w{};
        matrix3 v{}, r{};
        lapack::diag_matrix(t, w, v);
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                for (std::size_t k = 0; k < 3; ++k)
                    r[i][j] += v[i][k] * v[j][k] / w[k];
        return r;
    };
    const matrix3 ia = inverse(a), ib = inverse(b);
    matrix3 m{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            m[i][j] = (ia[i][j] + ib[i][j]) / 2;
    // For isotropic tensors 5 and 2.5 the masses are 0.2 and 0.4, their mean 0.3 and the result
    // 3.33. The plain mean of the tensors, 3.75, would stand for a mass of 0.267.
    return inverse(m);
}

} // namespace

// The material number is first turned into its index among the materials of the cluster, under
// which the equation keeps its band numbers. Index 0 marks a material without an entry there and
// ends the run instead of being used.
int get_band_number(int num_qc, int num_sg, std::string_view chargeC, int material) {
    const int n = gitter::map_qr_to_materialv(material, num_qc);
    if (n == 0) {
        out::print({"Error get_band_number: num_mat_index = 0"});
        out::print({"                       num_mat_index = ", n});
        out::print({"Possible reason: Contact lies inside quantum cluster."});
        out::print({"Solution: Make quantum cluster smaller."});
        stop();
    }
    return equations(num_qc, chargeC).sg.at(u(num_sg - 1)).bandnumv(n);
}

// The addresses are those of the potential and band edge arrays, not material grid points; bands
// needs room for one number per address.
void get_band_numbers(int num_qc, int num_sg, std::string_view chargeC, std::span<const int> addresses,
                      std::span<int> bands) {
    for (std::size_t o = 0; o < addresses.size(); ++o)
        bands[o] = get_band_number(num_qc, num_sg, chargeC, gitter::mat_numberv(addresses[o]));
}

namespace {

// The carrier's band edges, after the check of its name.
const array2<double>& band_edges(std::string_view chargeC) {
    // Without this test an unknown name would be taken for holes by the choice that follows.
    if (chargeC != "el" && chargeC != "hl") stop("Error GetPotentialEnergy: chargeC ill-defined.");
    return chargeC == "el" ? physical_data::e_cm : physical_data::e_vm;
}

// The division brings the stored edge to the unit of phi. An edge of 1.5 after it and a potential
// of 0.2 give 1.3.
double octant_energy(const array2<double>& edges, int band, int adr, std::span<const double> phi) {
    return edges(band, adr) / std::abs(mod_physical_constants::electron_charge) - phi_at(phi, adr);
}

} // namespace

// bands must belong to the same addresses in the same order, as get_band_numbers delivers them.
// Energies and volumes stay separate per octant; the average is left to the caller.
void getpotentialenergy(std::span<const int> addresses, std::span<const int> bands,
                        std::span<const double> phi, std::string_view chargeC, std::span<double> volumes,
                        std::span<double> energies) {
    const auto& edges = band_edges(chargeC);
    for (std::size_t o = 0; o < addresses.size(); ++o) {
        const int adr = addresses[o];
        volumes[o] = gitter::multiplepointsgridvolumev(adr);
        energies[o] = octant_energy(edges, bands[o], adr, phi);
    }
}

octant_energies_1d::octant_energies_1d(int num_qc, int num_sg, std::string_view chargeC,
                                       std::span<const double> phi)
    : num_qc_(num_qc), num_sg_(num_sg), chargeC_(chargeC), phi_(phi) {}

// Cluster, equation and carrier are fixed for the object, so the band depends on the material
// alone and is looked up again only when that changes. A material_ of 0 means nothing is stored
// yet. Calls alter these members, so threads must not share one object.
int octant_energies_1d::band_of(int address) {
    const int material = gitter::mat_numberv(address);
    if (material_ == 0 || material != material_) {
        band_ = get_band_number(num_qc_, num_sg_, chargeC_, material);
        material_ = material;
    }
    return band_;
}

// Gives the energies that get_band_numbers followed by getpotentialenergy would give for the two
// addresses. The edge array is remembered after the first call, so the carrier's name is checked
// once.
std::array<double, 2> octant_energies_1d::operator()(std::span<const int, 2> addresses) {
    const int left = band_of(addresses[0]), right = band_of(addresses[1]);
    // The edges are chosen (and the carrier checked) after the band look-ups,
    // as getpotentialenergy follows get_band_numbers; the volumes it also
    // gives are not needed here.
    if (edges_ == nullptr) edges_ = &band_edges(chargeC_);
    return {octant_energy(*edges_, left, addresses[0], phi_),
            octant_energy(*edges_, right, addresses[1], phi_)};
}

double get_e_edge(int point, int band, std::string_view chargeC, std::span<const double> phi) {
    double E = 0;
    if (chargeC == "el") {
        E = cb_new_energy(point, band);
    } else if (chargeC == "hl") {
        // One call yields three valence band edges at the point, of which band, 1 to 3, picks one;
        // at() throws for another number.
        std::array<double, 3> v{};
        vb_abs_energyv(v, point);
        E = v.at(u(band - 1));
    } else {
        stop("Error get_E_edge: chargeC ill-defined.");
    }
    const int no = 1 << module_common_masks::domain_dimension;
    std::array<int, 8> iv{}, jv{}, kv{};
    structure_functions::getoctantsformaterialgridpoint(point, std::span<int>(iv.data(), u(no)),
                                                        std::span<int>(jv.data(), u(no)),
                                                        std::span<int>(kv.data(), u(no)));
    // The potential is the mean over the corner nodes of the point's cell. In 1D, corner values of
    // 0.1 and 0.3 lower E by 0.2. A corner whose address is outside phi adds 0 but still counts in
    // the divisor.
    double sum = 0;
    for (int c = 0; c < no; ++c)
        sum += phi_at(phi, gitter::addressm(iv[u(c)], jv[u(c)], kv[u(c)]));
    return E - sum / no;
}

// Computes the tensor from the material and the alloy content at the point, without the cluster's
// stored tensors, so it also serves points outside the cluster. valley matters for electrons only.
matrix3 get_sg_paramsforextramatpoint(int point, int band, int valley, std::string_view chargeC) {
    auto& a = sg_equations::band_access();
    const int m = define_geometry::material_gridv.at(u(point - 1));
    const double x = a.alloy_content(point, m);
    if (chargeC == "el") return a.cb_imxyz(m, band, valley, x);
    if (chargeC == "hl") return a.vb_imxyz(m, band, x, point);
    stop("Error Get_sg_ParamsForExtraMatPoint: chargeC ill-defined.");
}

bool get_sgmaterialparameters(int num_qc, int num_sg, int num_deg, std::string_view chargeC, int point,
                              matrix3& tensor) {
    // 0 is refused as well, so a caller whose list uses 0 for an empty octant has to skip it
    // first.
    if (point < 1 || point > define_geometry::n_material_points) {
        out::print({"Error Get_sgMaterialParameters: i_material out of range."});
        out::print({"i_material        = ", point});
        out::print({"n_material_points = ", define_geometry::n_material_points});
        stop();
    }
    tensor = {};
    // The tensors are stored under the cluster's own point numbers q. Below 1 the point has none,
    // and the caller gets false with a zero tensor, which it must replace before taking masses.
    const int q = gitter::number_halv_whole_to_qrv(point);
    if (q < 1) return false;
    const auto& t = equations(num_qc, chargeC).sg.at(u(num_sg - 1)).imass_tensorm;
    matrix3 T{};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            T[u(a)][u(b)] = t(num_deg, q, a + 1, b + 1);
    const auto R = rotations::rotate_sim2calculation();
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b) {
            // Turns the tensor into the calculation system as R T R^T. A quarter turn about the
            // third axis, for instance, exchanges the entries 1,1 and 2,2.
            double s = 0;
            for (std::size_t c = 0; c < 3; ++c)
                for (std::size_t d = 0; d < 3; ++d)
                    s += R[a][c] * T[c][d] * R[b][d];
            tensor[a][b] = s;
        }
    return true;
}

sg_point_parameters get_sg_materialparameters(int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                                              int i, int j, int k, std::span<const double> phi) {
    namespace g = gitter;
    const int dim = module_common_masks::domain_dimension;
    if (dim != 2 && dim != 3) stop("Error Get_sg_MaterialParameters: domain_dimension ill-defined.");
    if (i < 1 || i > g::n_1 || j < 1 || j > g::n_2 || k < 1 || k > g::n_3)
        stop("Error Get_sg_MaterialParameters: Index out of range.");
    const auto& eqs = equations(num_qc, chargeC);
    if (num_sg < 1 || num_sg > eqs.num_sg) {
        out::print({"charge = ", std::string(chargeC)});
        stop("Error Get_sg_MaterialParameters: num_sg out of range.");
    }
    const auto& eq = eqs.sg.at(u(num_sg - 1));
    if (num_deg < 1 || num_deg > eq.num_deg) stop("Error Get_sg_MaterialParameters: num_sg out of range.");
    sg_point_parameters r;
    const int no = 1 << dim;
    // One code per axis is read for this num_deg, so members of the same equation may differ in
    // their boundaries.
    for (int d = 0; d < dim; ++d)
        r.boundary.push_back(eq.boundary_codes.at(u(d)).at(u(num_deg - 1)));
    const int node[3] = {i, j, k};
    const int last[3] = {g::n_1, g::n_2, g::n_3};
    // Octants whose cell lies beyond a periodic end take the material point
    // and the unknown of the octant of the node at the opposite end in every
    // such direction, so that an end node averages its tensors and its
    // potential over the cells of both ends, as an interior node does.
    std::vector<int> m(u(no)), adr(u(no));
    structure_functions::getmaterialgridnumofoctants(i, j, k, m);
    structure_functions::get_addresses_from_phys(i, j, k, adr);
    // Set for a node at an end of a periodic axis even if an octant is not moved, because the
    // flags of the energy average below depend on the node and not on the octant.
    bool periodic_end = false;
    std::vector<int> image_m(u(no)), image_adr(u(no));
    for (int o = 1; o <= no; ++o) {
        // The octant keeps its number and only the node changes. With 50 nodes along a periodic
        // first axis, octant 1 of node (1, 7) becomes octant 1 of node (50, 7), which is the last
        // cell of that axis. At a corner of two periodic axes im can move along both.
        int im[3] = {i, j, k};
        bool moved = false;
        for (int d = 0; d < dim; ++d) {
            if (r.boundary[u(d)] != "per") continue;
            const bool high = ((o - 1) >> d) & 1;
            if (node[d] == 1 || node[d] == last[d]) periodic_end = true;
            if (!high && node[d] == 1) {
                im[d] = last[d];
                moved = true;
            } else if (high && node[d] == last[d]) {
                im[d] = 1;
                moved = true;
            }
        }
        if (!moved) continue;
        structure_functions::getmaterialgridnumofoctants(im[0], im[1], im[2], image_m);
        structure_functions::get_addresses_from_phys(im[0], im[1], im[2], image_adr);
        // Cell and address are replaced together, so that the tensor and the potential energy of
        // an octant come from the same end.
        m[u(o - 1)] = image_m[u(o - 1)];
        adr[u(o - 1)] = image_adr[u(o - 1)];
    }
    std::vector<matrix3> T(u(no));
    std::vector<char> flag(u(no));
    matrix3 mean{};
    int inside = 0;
    for (int o = 0; o < no; ++o) {
        flag[u(o)] = get_sgmaterialparameters(num_qc, num_sg, num_deg, chargeC, m[u(o)], T[u(o)]);
        if (!flag[u(o)]) continue;
        ++inside;
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t b = 0; b < 3; ++b)
                mean[a][b] += T[u(o)][a][b];
    }
    // This has to precede the division: with no octant inside there is neither a divisor nor a
    // tensor to fill the others with.
    if (inside == 0)
        stop("Error get_sg_material_paramter: Schroedinger invoked    where there is no Schroedinger.");
    for (auto& row : mean)
        for (auto& v : row)
            v /= inside;
    // From here on every octant has a tensor of its own or the mean. The diagonalization relies on
    // it, as a zero tensor would give 1/0 for the masses.
    for (int o = 0; o < no; ++o)
        if (!flag[u(o)]) T[u(o)] = mean;
    // The sign changes after the fill, so octants holding the mean are turned once like the rest,
    // and before the masses are taken: a stored inverse mass of -5 ends as a mass of 0.2.
    if (chargeC == "hl")
        for (auto& t : T)
            for (auto& row : t)
                for (auto& v : row)
                    v = -v;
    r.octant_masses.resize(u(no));
    r.octant_axes.resize(u(no));
    for (int o = 0; o < no; ++o)
        diagonalize(T[u(o)], r.octant_masses[u(o)], r.octant_axes[u(o)]);
    // Octants of each face: -z, -y, -x, +x, +y, +z.
    const auto face_octants = [&](int f) {
        std::vector<int> list;
        for (int o = 1; o <= no; ++o) {
            // The bits of o - 1 are the sides along x, y and z. Octant 4 has 3 = 011, that is high
            // x, high y, low z, and belongs to faces 1, 4 and 5.
            const int sx = (o - 1) & 1, sy = ((o - 1) >> 1) & 1, sz = ((o - 1) >> 2) & 1;
            const bool in = f == 1   ? sz == 0
                            : f == 2 ? sy == 0
                            : f == 3 ? sx == 0
                            : f == 4 ? sx == 1
                            : f == 5 ? sy == 1
                                     : sz == 1;
            if (in) list.push_back(o);
        }
        return list;
    };
    std::array<matrix3, 6> faces{};
    for (int f = 1; f <= 6; ++f) {
        // In 2D the z bit is 0 in all four octants, so face 6 would have no octant and face 1 all
        // of them. Both tensors stay zero and have to be left out of the diagonalization below
        // too.
        if (dim == 2 && (f == 1 || f == 6)) continue;
        const auto list = face_octants(f);
        matrix3& t = faces[u(f - 1)];
        // A face takes the plain mean of the inverse-mass tensors of its octants, 2 in 2D and 4 in
        // 3D, in contrast to the mean of masses across a periodic end.
        for (int o : list)
            for (std::size_t a = 0; a < 3; ++a)
                for (std::size_t b = 0; b < 3; ++b)
                    t[a][b] += T[u(o - 1)][a][b] / static_cast<double>(list.size());
    }
    // The link across a periodic end joins the last node to the first; its
    // face, seen from either end, takes the mean of the masses of the cells
    // at the two ends of the axis, as the one-dimensional and the isotropic
    // stencils do. (The images alone give the first node's face the last
    // cell and the last node's face the first cell: the two ends of one
    // link would see two masses.)
    for (int d = 0; d < dim; ++d) {
        if (r.boundary[u(d)] != "per") continue;
        // In the face order -z, -y, -x, +x, +y, +z the two faces of axis d are 2 - d and 3 + d:
        // entries 2 and 3 for d = 0, entries 0 and 5 for d = 2. At an end node the images have
        // already put the far cell into the outward face, so lower and upper hold the two cells to
        // be averaged. The inward face belongs to an ordinary link and stays.
        matrix3 &lower = faces[u(2 - d)], &upper = faces[u(3 + d)];
        if (node[d] == 1)
            lower = mass_mean(lower, upper);
        else if (node[d] == last[d])
            upper = mass_mean(upper, lower);
    }
    for (int f = 1; f <= 6; ++f)
        if (!(dim == 2 && (f == 1 || f == 6)))
            diagonalize(faces[u(f - 1)], r.face_masses[u(f - 1)], r.face_axes[u(f - 1)]);
    // adr already holds the image addresses, so bands and energies follow the same octants as the
    // tensors. The bands come first because they index the band edges.
    std::vector<int> bands(u(no));
    get_band_numbers(num_qc, num_sg, chargeC, adr, bands);
    std::vector<double> volumes(u(no)), energies(u(no));
    getpotentialenergy(adr, bands, phi, chargeC, volumes, energies);
    // At an end node of a periodic axis every octant counts; elsewhere those
    // inside the cluster.
    bool flags[8] = {};
    // octant_in_qr is given the node itself and not its image, so its answer for an octant beyond
    // a periodic end would not concern the cell used here.
    for (int o = 1; o <= no; ++o)
        flags[o - 1] = periodic_end || structure_functions::octant_in_qr(i, j, k, o, num_qc);
    r.potential_energy =
        structure_functions::averageparameter(energies, volumes, std::span<const bool>(flags, u(no)));
    return r;
}

void get_sg_material_parameters(int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                                std::span<const int> points, std::span<const double> phi,
                                std::span<double> band_edges, std::span<matrix3> tensors) {
    const int dim = module_common_masks::domain_dimension;
    const std::size_t no = points.size();
    // Clearing first means that an entry for point 0 comes back with a zero edge and a zero
    // tensor.
    for (std::size_t o = 0; o < no; ++o) {
        band_edges[o] = 0;
        tensors[o] = {};
    }
    // carrier would count an unknown name as electrons, so the name is tested before any tensor is
    // fetched.
    if (chargeC != "el" && chargeC != "hl") stop("Error  get_sg_material_parameters: chargeC ill-defined.");
    // This only prints which octant is out of range; get_sgmaterialparameters stops the run when
    // the loop below reaches that point.
    if (system_specific_module::debuglevel > 10)
        for (std::size_t o = 0; o < no; ++o)
            if (points[o] < 0 || points[o] > define_geometry::n_material_points) {
                out::print({"Error get_sg_material_parameters: material grid point index out of range "
                            "(i_materialV)."});
                out::print({"i                 = ", static_cast<int>(o + 1)});
                out::print({"n_material_points = ", define_geometry::n_material_points});
            }
    const auto material = [](int p) { return define_geometry::material_gridv.at(u(p - 1)); };
    for (std::size_t o = 0; o < no; ++o) {
        if (points[o] == 0) continue;
        matrix3 t{};
        // Inside the cluster the tensor, the band number and the edge are all the point's own.
        if (get_sgmaterialparameters(num_qc, num_sg, num_deg, chargeC, points[o], t)) {
            tensors[o] = t;
            const int b = get_band_number(num_qc, num_sg, chargeC, material(points[o]));
            band_edges[o] = get_e_edge(points[o], b, chargeC, phi);
        } else {
            // Finds the first point of the list that lies inside the cluster; p == no means none
            // so far. Its material supplies the band number, since the outside point's material
            // may have no index in the cluster and get_band_number would then stop.
            std::size_t p = no;
            matrix3 probe{};
            for (std::size_t q = 0; q < no && p == no; ++q)
                if (points[q] != 0 &&
                    get_sgmaterialparameters(num_qc, num_sg, num_deg, chargeC, points[q], probe))
                    p = q;
            if (p == no) stop("Error get_sg_material_parameters.");
            const int b = get_band_number(num_qc, num_sg, chargeC, material(points[p]));
            int band = b, valley = num_deg;
            if (chargeC == "el") {
                // The direct computation takes the old_band_no of the band's first minimum, while
                // get_e_edge below still takes b. Without a new band structure both numbers are
                // the same.
                const auto& nb = mod_new_band_struc::new_mat_band_struc;
                band = nb ? nb->material.at(u(material(points[p]) - 1))
                                .new_band.at(u(b - 1))
                                .minima.front()
                                .old_band_no
                          : b;
                // The entry's own minimum, whose tensor the points inside
                // take: where an entry groups several minima (the two
                // Delta valleys of each axis of Si) entry num_deg is not
                // minimum num_deg, and that one may lie along another axis.
                const auto& minima = equations(num_qc, chargeC).sg.at(u(num_sg - 1)).minimumv;
                if (minima.allocated()) valley = minima(num_deg);
            }
            // The tensor is that of the outside point's own material, but the band edge is the one
            // at the inside point p, including the mean potential of that cell.
            tensors[o] = get_sg_paramsforextramatpoint(points[o], band, valley, chargeC);
            band_edges[o] = get_e_edge(points[p], b, chargeC, phi);
        }
        if (dim == 1) { // the third axis becomes the first
            const std::size_t s[3] = {2, 0, 1};
            // The copy is needed because the entries are permuted in place. Axes 3, 1, 2 become 1,
            // 2, 3, so a diagonal of 5, 4, 1 turns into 1, 5, 4.
            const matrix3 t0 = tensors[o];
            for (std::size_t a = 0; a < 3; ++a)
                for (std::size_t b = 0; b < 3; ++b)
                    tensors[o][a][b] = t0[s[a]][s[b]];
        }
    }
    // One pass at the end covers stored and directly computed tensors alike, so neither branch
    // above may change the sign itself.
    if (chargeC == "hl")
        for (std::size_t o = 0; o < no; ++o)
            for (auto& row : tensors[o])
                for (auto& v : row)
                    v = -v;
}

} // namespace sq3::extract_sg_parameters
