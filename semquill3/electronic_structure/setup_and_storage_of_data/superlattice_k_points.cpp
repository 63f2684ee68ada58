/*
 * Lays out the K values of the three axes, keeps the combinations that sl_calceigenstatesl accepts
 * and numbers them from 1. The result goes either into the single-band store or into the record
 * handed over by the caller. Numbering and filling are two passes over the same grid, because the
 * arrays can be sized only once the number of kept vectors is known.
 */
#include "electronic_structure/setup_and_storage_of_data/superlattice_k_points.hpp"

#include "common/fortran_text.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/brillouin_zone_integration/k_parallel_points.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <string>
#include <vector>

namespace sq3::superlattice_k_points {

int getsuperlattice_k_points(std::string_view model_kindc, std::string_view charge, int num_qc,
                             int max_num_kp_par, int num_kp_par_x, int num_kp_par_y, int nx, int ny, int nz,
                             int num_sg, kp_k_sample* kp) {
    const std::string kind(fortran_text::trim(model_kindc));
    const bool sg = kind == "sg";
    if (!sg && !kp) stop("Error getSuperlattice_K_points: no k.p record handed over.");
    // Any charge other than "hl" selects the first carrier slot.
    const std::size_t c = charge == "hl" ? 1 : 0;
    quantum_solutions::sg_solution* rec = nullptr;
    // The store must already hold the cluster and the equation: at() throws on a missing one. For
    // k.p `rec` stays null and is not used.
    if (sg)
        rec = &quantum_solutions::sgchargev[c]
                   .qcv.at(static_cast<std::size_t>(num_qc - 1))
                   .sgv.at(static_cast<std::size_t>(num_sg - 1));
    // An axis that is not a superlattice axis keeps its zeros, so a count of 1 there contributes
    // the single value K = 0. A negative count is raised to 0 before the cast, which would
    // otherwise turn it into a huge size.
    std::vector<double> kx(static_cast<std::size_t>(std::max(nx, 0)), 0.0),
        ky(static_cast<std::size_t>(std::max(ny, 0)), 0.0),
        kz(static_cast<std::size_t>(std::max(nz, 0)), 0.0);
    namespace sl = superlattice;
    const int dim = module_common_masks::domain_dimension;
    if (sl::superlatticel()) {
        const auto& which = control_numeric::superlatticewhichpointsc;
        const bool fx = dim == 1   ? sl::superlattice1dl
                        : dim == 2 ? sl::superlattice2dlv[0]
                                   : sl::superlattice3dlv[0];
        const bool fy = dim == 2 ? sl::superlattice2dlv[1] : dim == 3 && sl::superlattice3dlv[1];
        const bool fz = dim == 3 && sl::superlattice3dlv[2];
        if (fx) k_parallel_points::get_k_sl_points(kind, num_qc, nx, "x", which, kx);
        if (fy) k_parallel_points::get_k_sl_points(kind, num_qc, ny, "y", which, ky);
        if (fz) k_parallel_points::get_k_sl_points(kind, num_qc, nz, "z", which, kz);
    }
    // The -1 marks a rejected combination; `fill` tells kept ones by an index above 0.
    array3<int> map({nx, ny, nz}, -1);
    int kept = 0;
    // x runs fastest and the numbers have no gaps. With nx = 3, ny = nz = 1 and the middle point
    // rejected, the map holds 1, -1, 2 and kept is 2.
    for (int iz = 1; iz <= nz; ++iz)
        for (int iy = 1; iy <= ny; ++iy)
            for (int ix = 1; ix <= nx; ++ix)
                if (sl::sl_calceigenstatesl(kx[static_cast<std::size_t>(ix - 1)],
                                            ky[static_cast<std::size_t>(iy - 1)],
                                            kz[static_cast<std::size_t>(iz - 1)]))
                    map(ix, iy, iz) = ++kept;
    const int all = nx * ny * nz;
    const auto fill = [&](auto&& put) {
        for (int iz = 1; iz <= nz; ++iz)
            for (int iy = 1; iy <= ny; ++iy)
                for (int ix = 1; ix <= nx; ++ix)
                    if (map(ix, iy, iz) > 0)
                        put(map(ix, iy, iz), kx[static_cast<std::size_t>(ix - 1)],
                            ky[static_cast<std::size_t>(iy - 1)], kz[static_cast<std::size_t>(iz - 1)]);
    };
    if (sg) {
        rec->num_K_x = nx;
        rec->num_K_y = ny;
        rec->num_K_z = nz;
        rec->num_k_sl_all = all;
        rec->num_k_sl = kept;
        rec->k_sl_xV.allocate({kept}, 0.0);
        rec->k_sl_yV.allocate({kept}, 0.0);
        rec->k_sl_zV.allocate({kept}, 0.0);
        rec->k_sl_weightV.allocate({kept}, 1.0);
        fill([&](int i, double x, double y, double z) {
            rec->k_sl_xV(i) = x;
            rec->k_sl_yV(i) = y;
            rec->k_sl_zV(i) = z;
        });
        // The map is moved last, since `fill` reads it by reference.
        rec->k_sl_iM = std::move(map);
        return kept;
    }
    auto& r = *kp;
    r.num_K_x = nx;
    r.num_K_y = ny;
    r.num_K_z = nz;
    r.num_k_sl_all = all;
    r.num_k_sl = kept;
    r.kvec_xV.allocate({kept}, 0.0);
    // In 2D with 4 kept vectors and max_num_kp_par = 10, x and y get 4 entries and z gets 10.
    r.kvec_yV.allocate({dim == 1 ? max_num_kp_par : kept}, 0.0);
    r.kvec_zV.allocate({dim == 3 ? kept : max_num_kp_par}, 0.0);
    if (dim == 1) r.k_xy_iM = mod_get_dim_2d_bz::k_xy_map(num_kp_par_x, num_kp_par_y, 0);
    r.kpar_weightV.allocate({max_num_kp_par}, 1.0);
    r.k_sl_weightV.allocate({kept}, 1.0);
    // Only resolved axes are written; the k-parallel arrays keep their zeros here.
    fill([&](int i, double x, double y, double z) {
        r.kvec_xV(i) = x;
        if (dim >= 2) r.kvec_yV(i) = y;
        if (dim == 3) r.kvec_zV(i) = z;
    });
    r.k_sl_iM = std::move(map);
    return kept;
}

} // namespace sq3::superlattice_k_points
