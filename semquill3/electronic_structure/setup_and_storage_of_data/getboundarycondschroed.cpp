/*
 * Reads boundary codes from two stores: the single-band ones from the quantum models, the k.p ones
 * from the quantum solutions, and writes the k.p eigenvalue count into the latter. The getters
 * share one order: check the carrier, preset the results to "---", return early on a number of 0
 * or less, then copy and combine. The optics getter instead returns fresh three-character codes.
 * The remaining functions go back to the input entries through for_each_model_boundary, which
 * picks the entries while its callers decide what to print.
 */
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <algorithm>
#include <cctype>

namespace sq3 {

namespace {

// Carrier index 0 for "el", 1 for "hl".
std::size_t carrier_index(std::string_view routine, std::string_view chargeC) {
    if (chargeC == "el") return 0;
    if (chargeC == "hl") return 1;
    out::print({"Error " + std::string(routine) + ": chargeC ill-defined: >" + std::string(chargeC) + "<"});
    stop();
}

// `target` keeps its length: the code padded with blanks or cut to it.
void put(std::string& target, std::string_view code) {
    // The length is taken before assign changes it. With length 5, "---" becomes "---" plus two
    // blanks; with length 2 it becomes "--"; an empty target stays empty, so callers must size
    // their strings first.
    const std::size_t length = target.size();
    target.assign(code.substr(0, std::min(code.size(), length)));
    target.resize(length, ' ');
}

// Cuts trailing blanks only; a text that is all blanks or empty gives an empty view. The result
// points into the argument's characters and must not outlive them.
std::string_view trimmed(std::string_view s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

int dimension() {
    return module_common_masks::domain_dimension;
}

// Fills both results with "---" (steps that every getter begins with).
void clear_codes(std::span<std::string> boundaryCV, std::string* boundaryC) {
    if (boundaryC) put(*boundaryC, "---");
    for (int d = 0; d < dimension(); ++d)
        put(boundaryCV[static_cast<std::size_t>(d)], "---");
}

// Expects v to be filled for every axis in use, as v[0] is read whatever the dimension. Codes are
// compared without their padding but joined with it, so three differing codes of length 3 need a
// boundaryC of 9 characters; a shorter one loses the last axes.
void combine(std::span<const std::string> v, std::string& boundaryC) {
    const int d = dimension();
    auto same = [](const std::string& a, const std::string& b) { return trimmed(a) == trimmed(b); };
    std::string joined = v[0];
    if (d == 2 && !same(v[0], v[1])) joined = v[0] + v[1];
    if (d == 3 && (!same(v[0], v[1]) || !same(v[0], v[2]))) joined = v[0] + v[1] + v[2];
    put(boundaryC, joined);
}

} // namespace

namespace updatequantumsolutions {

// Cluster numbers count from 1 and the store from 0, hence the shift by one.
void updatenumberofmaxeigenvalue(std::string_view chargeC, int num_qc, int num_ev) {
    const std::size_t c = carrier_index("updatenumberofmaxeigenvalue", chargeC);
    quantum_solutions::kpchargev[c].qcv.at(static_cast<std::size_t>(num_qc - 1)).num_max_ev = num_ev;
}

} // namespace updatequantumsolutions

namespace getboundarycondschroed {

void getboundarycondition_sg(std::string_view chargeC, int num_qc, int num_sg, int deg,
                             std::span<std::string> boundaryCV, std::string* boundaryC) {
    const std::size_t c = carrier_index("getboundarycondition_sg", chargeC);
    // Comes before the early return so that a caller asking for no particular state still gets
    // "---" and not its old text. The carrier was checked even earlier, so a wrong carrier ends
    // the run even when num_qc is 0.
    clear_codes(boundaryCV, boundaryC);
    if (num_qc <= 0 || num_sg <= 0 || deg <= 0) return;
    const auto& equation = quantum_models::def_quantum_modelsm.at(static_cast<std::size_t>(num_qc - 1))
                               .sg_chargeV[c]
                               .sg.at(static_cast<std::size_t>(num_sg - 1));
    for (int d = 0; d < dimension(); ++d)
        put(boundaryCV[static_cast<std::size_t>(d)],
            equation.boundary_codes.at(static_cast<std::size_t>(d)).at(static_cast<std::size_t>(deg - 1)));
    // Combines the codes as already fitted to the caller's element length, not the stored ones.
    if (boundaryC) combine(boundaryCV, *boundaryC);
}

void getboundarycondition_kp(std::string_view chargeC, int num_qc, std::span<std::string> boundaryCV,
                             std::string* boundaryC) {
    const std::size_t c = carrier_index("getboundarycondition_kp", chargeC);
    clear_codes(boundaryCV, boundaryC);
    if (num_qc <= 0) return;
    // The k.p codes are kept per cluster and carrier, without the equation and degeneracy indices
    // of the single-band getter.
    const auto& stored =
        quantum_solutions::kpchargev[c].qcv.at(static_cast<std::size_t>(num_qc - 1)).boundarycv;
    for (int d = 0; d < dimension(); ++d)
        put(boundaryCV[static_cast<std::size_t>(d)], stored[static_cast<std::size_t>(d)]);
    if (boundaryC) combine(boundaryCV, *boundaryC);
}

std::vector<std::string> getboundaryconditionoptics(int num_qc, std::string_view KindAbsorptionC) {
    const std::string_view kind = trimmed(KindAbsorptionC);
    auto codes = [&](std::size_t carrier) {
        const auto& stored =
            quantum_solutions::kpchargev[carrier].qcv.at(static_cast<std::size_t>(num_qc - 1)).boundarycv;
        // Elements start as three blanks because put keeps the target's length; default strings
        // would stay empty.
        std::vector<std::string> v(static_cast<std::size_t>(dimension()), std::string(3, ' '));
        for (std::size_t d = 0; d < v.size(); ++d)
            put(v[d], stored[d]);
        return v;
    };
    if (kind == "in_cb") return codes(0);
    if (kind == "in_vb") return codes(1);
    if (kind != "inter") {
        out::print({"Error GetBoundaryConditionOptics: KindAbsorptionC ill-defined."});
        stop();
    }
    const auto electrons = codes(0), holes = codes(1);
    // Vectors are compared axis by axis over three characters, so one differing axis is enough to
    // reach the messages and the stop.
    if (electrons == holes) return electrons;
    out::print({"Error GetBoundaryConditionOptics: 'boundaryCV' for electrons is not equal to"});
    out::print({"                                  'boundaryCV' for holes."});
    std::vector<out::item> e{"                        electrons: boundaryCV = "};
    std::vector<out::item> h{"                        holes:     boundaryCV = "};
    for (std::size_t d = 0; d < electrons.size(); ++d) {
        e.emplace_back(electrons[d]);
        h.emplace_back(holes[d]);
    }
    out::line(fortran_format::free_format(e));
    out::line(fortran_format::free_format(h));
    stop();
}

void for_each_model_boundary(
    int num_qc, const char* specifier,
    const std::function<void(const char* keyword, int line, const std::string& value)>& found) {
    for (const char* keyword : {"$quantum-model-electrons", "$quantum-model-holes"}) {
        block_entries::entries e(keyword);
        while (e.next()) {
            const std::vector<int>* clusters = nullptr;
            std::string value;
            // The order matters: clusters is only searched once the entry has given a list, and
            // the specifier is only read for entries that name this cluster. Entries that fail a
            // test are skipped silently.
            if (!e.get("cluster-numbers", clusters) || !clusters ||
                std::find(clusters->begin(), clusters->end(), num_qc) == clusters->end() ||
                !e.get(specifier, value))
                continue;
            found(keyword, e.line(), value);
        }
    }
}

void place_model_boundaries(int num_qc, int dim) {
    for (const char* specifier :
         {"boundary-condition-100", "boundary-condition-010", "boundary-condition-001"}) {
        // Tests dim before lowering it, so dim = 2 handles the 100 and 010 directions and leaves
        // the loop at 001; dim = 0 prints nothing.
        if (dim-- <= 0) break;
        for_each_model_boundary(
            num_qc, specifier, [specifier](const char* keyword, int line, const std::string& value) {
                // Appended part by part, which the compiler does not take for an overlapping copy.
                std::string text = " ";
                text += specifier;
                text += " = ";
                text += value;
                out::line(text);
                block_entries::place_lines(line, keyword, specifier, block_entries::labels::compact);
            });
    }
}

void place_periodic_entries(int num_qc, int axis) {
    static constexpr const char* specifiers[] = {"boundary-condition-100", "boundary-condition-010",
                                                 "boundary-condition-001"};
    // at1 indexes from 1, so axis 1 picks the 100 direction; axis has to lie between 1 and 3.
    const char* specifier = at1(specifiers, axis);
    for_each_model_boundary(
        num_qc, specifier, [specifier](const char* keyword, int line, const std::string& value) {
            // Only the first three letters decide, so "Periodic" and "PER" both become "per". A
            // shorter or empty value is taken whole and does not match.
            std::string word = value.substr(0, 3);
            std::transform(word.begin(), word.end(), word.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (word == "per")
                block_entries::place_lines(line, keyword, specifier, block_entries::labels::compact);
        });
}

} // namespace getboundarycondschroed

} // namespace sq3
