#include "profiles/sg_bands.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/system_specific_module.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"

#include <string>

namespace sq3::out_routines {

namespace {

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// The material number of cluster-local material i of cluster qc: the
// largest m with that local number; 0 when there is none.
int material_of(int qc, int i) {
    int found = 0;
    if (!gitter::map_qr_to_materialv.allocated()) return found;
    for (int m = 1; m <= gitter::num_materials; ++m)
        if (gitter::map_qr_to_materialv(m, qc) == i) found = m;
    return found;
}

// The strain-split bands (the minima groups an electron equation solves)
// that make up conduction band b of material m; empty when the material
// has no such band.
const std::vector<int>& minima_of(int m, int b) {
    static const std::vector<int> none;
    const auto& s = mod_new_band_struc::old_mat_band_struc;
    if (!s || m < 1 || u(m) > s->material.size()) return none;
    const auto& bands = s->material[u(m - 1)].old_band;
    if (b < 1 || u(b) > bands.size()) return none;
    return bands[u(b - 1)].new_bands;
}

// Whether entry (i, v) of a model-kind table is the single-band equation;
// an entry outside the table is not.
bool single_band(const array2<std::string>& kinds, int i, int v) {
    if (!kinds.allocated() || i < 1 || v < 1 || i > kinds.extent(1) || v > kinds.extent(2)) return false;
    const std::string_view k = fortran_text::trim(kinds(i, v));
    return k == "sg_1b";
}

void not_single_band(std::string_view kind, int b, int qc) {
    if (system_specific_module::debuglevel > 0)
        out::write("(A,I3,A,I3,A)", {" Warning get_sg_for_band: " + std::string(kind) + " band ", b,
                                     " not treated as 1-band Schroedinger in quantum cluster ", qc, "."});
}

} // namespace

void get_sg_for_band(int b, std::string_view chargeC, int qc, int& count,
                     std::optional<std::vector<int>>& sgv, bool& okl) {
    namespace qm = quantum_models;
    count = 0;
    sgv.reset();
    okl = false;
    if (qm::def_quantum_modelsm.empty()) return;
    okl = true;
    if (chargeC != "el" && chargeC != "hl") return;
    const auto& rec = qm::def_quantum_modelsm.at(u(qc - 1));
    const int nm = rec.num_mat_qc;

    if (chargeC == "el") {
        for (int i = 1; i <= nm; ++i)
            for (int v : minima_of(material_of(qc, i), b))
                if (!single_band(rec.treat_elc, i, v)) {
                    not_single_band("Conduction", b, qc);
                    okl = false;
                    return;
                }
        const auto& eqs = rec.sg_chargeV[0];
        std::vector<int> found;
        for (int s = 1; s <= eqs.num_sg && u(s) <= eqs.sg.size(); ++s) {
            const auto& solves = eqs.sg[u(s - 1)].bandnumv;
            bool carries = false;
            for (int j = 1; j <= nm && !carries && solves.allocated() && j <= solves.extent(1); ++j)
                for (int v : minima_of(material_of(qc, j), b))
                    carries = carries || solves(j) == v;
            if (carries) found.push_back(s);
        }
        count = static_cast<int>(found.size());
        sgv = std::move(found);
        return;
    }

    for (int i = 1; i <= nm; ++i)
        if (!single_band(rec.treat_hlc, i, b)) {
            not_single_band("Valence", b, qc);
            okl = false;
            return;
        }
    const auto& eqs = rec.sg_chargeV[1];
    int s_found = 0; // the last match wins
    for (int s = 1; s <= eqs.num_sg && u(s) <= eqs.sg.size(); ++s) {
        const auto& solves = eqs.sg[u(s - 1)].bandnumv;
        for (int j = 1; j <= nm && solves.allocated() && j <= solves.extent(1); ++j)
            if (solves(j) == b) s_found = s;
    }
    count = 1;
    sgv = std::vector<int>{s_found};
}

} // namespace sq3::out_routines
