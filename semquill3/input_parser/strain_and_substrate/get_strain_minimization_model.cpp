/*
 * Reads the substrate and boundary settings of the strain model from the input, checks them and
 * hands on what the strain solver needs. A first walk counts the entries of the section; a second
 * stands on the first entry while its values go into the strain_minimization_model globals. After
 * those checks the substrate cluster and the boundary codes are copied into strain_info. The
 * domain dimension, the axis mask, the cluster list and, for a given stress, the pressure scale
 * are read here and must be set before. A failed check prints its message and ends the run.
 */
#include "input_parser/strain_and_substrate/get_strain_minimization_model.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/orientation/orientation_text.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/strain_and_substrate/strain_info.hpp"
#include "input_parser/strain_and_substrate/strain_minimization_model.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace sq3::get_strain_minimization_model {

namespace {

namespace smm = strain_minimization_model;
using block_entries::entries;

constexpr std::string_view keyword = "$strain-minimization-model";
constexpr std::string_view note = "Note: This works only if 'new-strain-routine = yes'.";

void line_and_keyword(const entries& e) {
    orientation_text::line("Line:      ", {e.line()});
    out::line("Keyword:   " + std::string(keyword));
}

// A yes/no specifier of the entry: nothing when absent, else its value;
// another value ends the run.
std::optional<bool> flag(entries& e, std::string_view specifier) {
    std::string value;
    // Nothing is kept apart from false, so that a caller can leave its default in place when the
    // specifier is absent.
    if (!e.get(specifier, value)) return std::nullopt;
    const std::string v(input_parser::rtrim(value));
    const auto yes = block_entries::yes_no(v);
    // This tests whether the text was recognised, not its meaning: a valid 'no' holds false and
    // passes.
    if (!yes) {
        out::line("Input for this flag should be 'yes' or 'no'.");
        line_and_keyword(e);
        out::line("Specifier: " + std::string(specifier));
        out::line("Your wrong entry was: " + v);
        stop();
    }
    return yes;
}

// The six components xx, yy, zz, xy, xz, yz of a symmetric tensor; returns
// how many the entry gives.
int tensor(entries& e, std::string_view stem, matrix3& t) {
    // The three arrays run in parallel: parts[c] names the component whose one-based row and
    // column are rows[c] and columns[c]. They must be changed together.
    constexpr std::string_view parts[6] = {"xx", "yy", "zz", "xy", "xz", "yz"};
    constexpr int rows[6] = {1, 2, 3, 1, 1, 2};
    constexpr int columns[6] = {1, 2, 3, 2, 3, 3};
    int given = 0;
    for (int c = 0; c < 6; ++c) {
        double value = 0;
        if (!e.get(std::string(stem) + std::string(parts[c]), value)) continue;
        // Both halves are filled from one input value. For c = 4, "xz", elements (1,3) and (3,1)
        // are set; for a diagonal component both lines write the same element.
        at1(at1(t, rows[c]), columns[c]) = value;
        at1(at1(t, columns[c]), rows[c]) = value;
        ++given;
    }
    // A component that is not given keeps what the tensor held before, so the caller must compare
    // this count with six.
    return given;
}

// The boundary code of an accepted value, else nothing.
std::optional<std::string> boundary_code(std::string_view v) {
    // Just three spellings of each word count. A form such as 'NeuMann' gives nothing, and the
    // reader then stops with its list of accepted values.
    if (v == "neumann" || v == "Neumann" || v == "NEUMANN") return "neu";
    if (v == "dirichlet" || v == "Dirichlet" || v == "DIRICHLET") return "dir";
    if (v == "periodic" || v == "Periodic" || v == "PERIODIC") return "per";
    return std::nullopt;
}

// Returns a reference so that the reader can store a code through it and set_parameters can fetch
// it. Any axis other than 1 and 2 means z, so callers must pass 1 to 3.
std::string& boundary_of(int axis) {
    return axis == 1 ? smm::boundary_cond_x : axis == 2 ? smm::boundary_cond_y : smm::boundary_cond_z;
}

// Checks the substrate cluster and hands the settings to the strain solver.
void set_parameters() {
    strain_info::strain_calcl = true;
    const int clusters = static_cast<int>(module_cluster_to_material::cluster_to_material.size());
    // Clusters are numbered from 1. With four clusters, 1 to 4 pass while 0 and 5 stop the run,
    // each with its own wording.
    if (smm::substrate_cluster > clusters || smm::substrate_cluster < 1) {
        out::line("Error set_parameters: 'substrate-cluster-number' in");
        out::line(smm::substrate_cluster < 1
                      ? "keyword '$strain-minimization-model' cannot be smaller than 1,"
                      : "keyword '$strain-minimization-model' cannot be larger than");
        out::line(smm::substrate_cluster < 1 ? "the number of the first cluster."
                                             : "total number of clusters used.");
        orientation_text::line(" substrate-cluster-number      = ", {smm::substrate_cluster});
        orientation_text::line(" total number of clusters used = ", {clusters});
        stop();
    }
    strain_info::buffer_matnumber = smm::substrate_cluster;
    const int d = module_common_masks::domain_dimension;
    const auto& m = module_common_masks::mask_domain_to_xyz;
    // The model keeps its codes by axis x, y, z, whereas strain_info wants them by domain
    // direction, and the mask translates. In two dimensions with a mask that begins 1, 3, the
    // first direction takes the x code and the second the z code. Directions beyond the dimension
    // are not written.
    if (d == 1) {
        strain_info::bnd_strain_cond_xc = boundary_of(at1(m, 1));
    } else if (d == 2) {
        // The two axes must ascend, so a mask that begins 3, 1 or 2, 2 ends the run.
        if (!(at1(m, 2) > at1(m, 1))) {
            out::line("Error set_parameters: mask_domain_to_xyz inconsistent.");
            stop();
        }
        strain_info::bnd_strain_cond_xc = boundary_of(at1(m, 1));
        strain_info::bnd_strain_cond_yc = boundary_of(at1(m, 2));
    } else if (d == 3) {
        // In three dimensions the mask is not consulted: directions 1, 2 and 3 are taken as x, y
        // and z.
        strain_info::bnd_strain_cond_xc = smm::boundary_cond_x;
        strain_info::bnd_strain_cond_yc = smm::boundary_cond_y;
        strain_info::bnd_strain_cond_zc = smm::boundary_cond_z;
    }
}

// The number of entries of the section.
int entry_count() {
    entries e(keyword);
    int v = 0;
    // The value fetched into v is dropped; the walk runs to the end so that the count covers the
    // whole section.
    while (e.next())
        e.get("substrate-cluster-number", v);
    return e.walked();
}

} // namespace

void getstrainminimizationmodelinput() {
    // The tensors and flags go back to their defaults first, because the specifiers below change
    // them only when they are given. The tensors must start at zero, as tensor() leaves absent
    // components alone.
    smm::strain_epsilon_substratem = {};
    smm::stress_sigma_substratem = {};
    smm::defvolumecorl = false;
    smm::grownonsubstratel = true;
    smm::inputsubstratestrainl = smm::inputsubstratestressl = smm::substratestressorstrainl = false;
    int boundaries = 0;

    const int count = entry_count();
    // A fresh walk is needed, because the one inside entry_count has already run to its end. It
    // stays on the first entry for all reads below.
    entries e(keyword);
    e.next();
    int cluster = 0;
    // The cluster number has no default. This test comes before the one for several entries, so a
    // first entry without the number is reported as such even when a second entry follows.
    if (!e.get("substrate-cluster-number", cluster)) {
        out::line("ERROR: IF you specify strain-minimization-model for strain calculation");
        out::line("you have to provide $strain-minimization-model.");
        out::line("Sorry but I need a certain 'substrate-cluster-number'");
        out::line("for the strain-minimization-model model!");
        // The flow control's choice of the model asks for the section.
        std::string model;
        int line = -1;
        block_entries::count_given("$simulation-flow-control", block_entries::source::input_file,
                                   "strain-calculation", model, line);
        // The line starts at -1, so the place is printed only when count_given has reported a real
        // one.
        if (line > 0) {
            out::line(" strain-calculation = " + model + " asks for it:");
            block_entries::place_lines(line, "$simulation-flow-control", "strain-calculation",
                                       block_entries::labels::compact);
        }
        stop();
    }
    if (count > 1) {
        // The model is one for the run: a second entry cannot be told apart
        // from a mistake.
        out::line("ERROR in keyword '$strain-minimization-model':");
        out::line("Multiple entries in input file for a `unique` quantity.");
        line_and_keyword(e);
        out::line("Specifier: substrate-cluster-number");
        stop();
    }
    smm::substrate_cluster = cluster;
    orientation_text::line("cluster-number =", {cluster}, " is specified as substrate.");

    // The condition asks whether the specifier was given, not what it says: 'no' enters the block
    // as well, with *v false. The same holds for the three flags that follow.
    if (const auto v = flag(e, "deformed-volume-correction")) {
        smm::defvolumecorl = *v;
        out::line(*v ? "deformed-volume-correction is enabled." : "deformed-volume-correction is disabled.");
        out::line(note);
    }
    if (const auto v = flag(e, "grown-on-substrate")) {
        smm::grownonsubstratel = *v;
        out::line(*v ? " grown-on-substrate: The structure is grown on a thick substrate that is not "
                       "strained at all."
                     : " grown-on-substrate: All the layers are strained (freestanding structure).");
        out::line(" " + std::string(note));
    }
    if (const auto v = flag(e, "input-substrate-strain")) {
        smm::inputsubstratestrainl = *v;
        out::line(*v ? "Substrate has strain as input." : "Substrate has no strain.");
        if (*v) out::line(note);
    }
    if (const auto v = flag(e, "input-substrate-stress")) {
        smm::inputsubstratestressl = *v;
        if (*v) {
            out::line("Substrate has stress as input.");
            out::line("(The strain of the substrate will be calculated internally.)");
            out::line(note);
        } else {
            out::line("Substrate has no stress.");
        }
    }

    // A given strain and a given stress exclude each other, so the run stops before either tensor
    // is read when both are 'yes'.
    if (smm::inputsubstratestrainl) {
        if (smm::inputsubstratestressl) {
            line_and_keyword(e);
            out::line("Error GetStrainMinimizationModelInput: You specified that both,");
            out::line("'input-substrate-stress = yes' and that");
            out::line("'input-substrate-strain = yes'.");
            out::line("However, only one of these two specifiers can be set to 'yes'.");
            stop();
        }
        smm::substratestressorstrainl = true;
        const int given = tensor(e, "strain-epsilon-substrate-", smm::strain_epsilon_substratem);
        // All six components are required, zeros included, so that a forgotten one is not taken
        // for zero.
        if (given != 6) {
            line_and_keyword(e);
            out::line("Error GetStrainMinimizationModelInput: I expect six entries");
            out::line("for the strain tensor components 'strain-epsilon-substrate-ij'.");
            orientation_text::line("You specified only: ", {given});
            out::line("Check your 'strain-epsilon-substrate-ij' specifiers.");
            stop();
        }
    } else {
        // Here the strain flag is false, so the combined flag follows the stress flag alone. After
        // both branches it is true exactly when one of the two is given.
        smm::substratestressorstrainl = smm::inputsubstratestressl;
    }
    if (smm::inputsubstratestressl) {
        const int given = tensor(e, "stress-sigma-substrate-", smm::stress_sigma_substratem);
        if (given != 6) {
            out::line("Keyword:   " + std::string(keyword));
            out::line("Error GetStrainMinimizationModelInput: I expect six entries");
            out::line("for the stress tensor components 'stress-sigma-substrate-ij'.");
            orientation_text::line("You specified only: ", {given});
            out::line("Check your 'stress-sigma-substrate-ij' specifiers.");
            stop();
        }
        // Given in GPa; the strain code works in the internal pressure unit.
        for (auto& row : smm::stress_sigma_substratem)
            for (double& v : row)
                v *= mod_input_scaling::prs0;
    }

    // The boundary condition of every simulated axis is needed.
    const int d = module_common_masks::domain_dimension;
    const auto& m = module_common_masks::mask_domain_to_xyz;
    constexpr std::string_view headers[3] = {"ERROR in keyword '$strain-minimization-model'",
                                             "ERROR in keyword '$strain-minimization-model:'",
                                             "ERROR in keyword '$strain-minimization-model':"};
    constexpr std::string_view lists[3] = {"'Neumann', 'Dirichlet' or 'Periodic'.",
                                           "'Neumann' , 'Dirichlet' or 'Periodic'.",
                                           "'Neumann' , 'Dirichlet' or 'Periodic'."};
    constexpr char names[3] = {'x', 'y', 'z'};
    // Only the first d elements of the mask count, and the minimum keeps the search inside the
    // array if d exceeds its length. With d = 2 and a mask that begins 1, 3, axes 1 and 3 are
    // simulated and axis 2 is not.
    const auto simulated = [&](int axis) {
        const auto end =
            m.begin() + static_cast<std::ptrdiff_t>(std::min(m.size(), static_cast<std::size_t>(d)));
        return std::find(m.begin(), end, axis) != end;
    };
    // An axis that is not simulated may go without a condition. If it has one, the value must
    // still be valid, and it is stored and counted like the others.
    for (int axis = 1; axis <= 3; ++axis) {
        const std::string specifier = std::string("boundary-condition-") + names[axis - 1];
        std::string value;
        if (e.get(specifier, value)) {
            const std::string v(input_parser::rtrim(value));
            const auto code = boundary_code(v);
            if (!code) {
                out::line(at1(headers, axis));
                out::line("WRONG INPUT: " + v);
                out::line("INPUT for '" + specifier + "' must be");
                out::line(at1(lists, axis));
                line_and_keyword(e);
                stop();
            }
            boundary_of(axis) = *code;
            ++boundaries;
        } else if (simulated(axis)) {
            out::line("ERROR in keyword 'strain-minimization-model':");
            out::line("INPUT for '" + specifier + "' is missing.");
            out::line("The simulation spans axis " + std::string(1, names[axis - 1]) +
                      ", which takes a boundary condition; the entry stands at:");
            line_and_keyword(e);
            stop();
        }
    }
    // A missing condition on a simulated axis has already stopped the run. This catches a mask
    // whose first d elements do not name d different axes: with d = 2, a mask 1, 1 and only the x
    // condition given, one boundary is counted and the run ends.
    if (boundaries < d) {
        out::line("ERROR in keyword '$strain-minimization-model':");
        orientation_text::line("Domain dimension is ", {d});
        orientation_text::line("but you only specified ", {boundaries});
        out::line("boundary conditions.");
        stop();
    }
    // Must come last, since it copies the substrate cluster and the boundary codes stored above.
    set_parameters();
}

} // namespace sq3::get_strain_minimization_model
