// The output selections of quantum states: "$output-1-band-schroedinger"
// (single-band states) and "$output-kp-data" (k.p states, dispersions,
// density of states, index windows and optical matrix elements).
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "output/control_output.hpp"
#include "output/output_blocks.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace sq3::get_control_output::detail {

namespace co = control_output;

namespace {

// "intraband-matrix-elements": whether the matrix elements are written and
// the letter that selects them.
void intraband_selection(entries& e, bool& on, char& letter) {
    // Both results are set before the lookup, so an absent specifier means off with letter 'a',
    // and nothing from an earlier block carries over. A plain "yes" also leaves the letter at 'a'.
    std::string value;
    on = false;
    letter = 'a';
    if (!e.get("intraband-matrix-elements", value)) return;
    if (const auto yn = block_entries::yes_no(value)) {
        on = *yn;
        return;
    }
    if (value == "p" || value == "P" || value == "z" || value == "Z" || value == "o" || value == "O") {
        on = true;
        // The test above admits only one-character values, so value[0] is the whole input. Setting
        // bit 0x20 turns 'P' (0x50) into 'p' (0x70) and leaves a lower-case letter unchanged.
        letter = static_cast<char>(value[0] | 0x20); // lower case
        return;
    }
    located_stop(e, {"Input for this flag should be either 'yes', 'p', 'z', 'o' or 'no'."});
}

// An integer kept when absent (or set to `absent` when given), that must not
// be below `lowest`.
void bounded(entries& e, std::string_view specifier, int& value, int lowest, std::string_view message,
             std::optional<int> absent = std::nullopt) {
    // The lookup runs first in the condition, so `absent` is applied only when the specifier is
    // missing. Without `absent`, the variable keeps what it held before this call.
    if (!e.get(specifier, value) && absent) value = *absent;
    // The bound is tested on the kept or substituted value too, not just on one read from the
    // block. A stored start value below `lowest` would therefore stop the run even if the block
    // never mentions the specifier.
    if (value < lowest) located_stop(e, {message});
}

// Counts of points that each add a line to the log or to result files: the
// bulk dispersion logs every k point it solves and writes it into each of
// its files, the density of states writes every energy point into each of
// its files and keeps a column of each state's table for it. Beyond these
// limits the output alone would take gigabytes. The density of states of
// the six-band k.p well writes about 385 bytes per energy point over all its
// files: the bound keeps that near 100 MB.
constexpr int most_dispersion_points = 100000;
// The limit applies to the number given in the input, while the stored count is one higher. At the
// limit, 259740 points times 385 bytes is 99,999,900 bytes, and one more point would pass
// 100,000,000.
constexpr int most_dos_points = 259739;

// The limit itself is allowed: 100000 k points pass and 100001 stop. The name in the message comes
// from the entries object and not from an argument, so call this directly after the lookup of the
// value being checked.
void below_output_limit(entries& e, int value, int limit, std::string_view what) {
    if (value <= limit) return;
    const std::string given =
        e.specifier() + " = " + std::to_string(value) + " is above " + std::to_string(limit) + ":";
    located_stop(e, {given, what});
}

// The lower and upper end of an index window: both must be at least `lowest`
// and the upper one not below the lower one.
struct window {
    std::string_view min_name, max_name;
    // The two ends are references to the caller's variables, so read_window writes its results
    // straight into control_output. The names and the message are views, so a window should live
    // no longer than the call it is built for.
    int& min;
    int& max;
    int lowest;
    std::string_view message;
    // Applies to both ends alike. When it is empty, a missing end keeps its present value.
    std::optional<int> absent = std::nullopt;
};

void read_window(entries& e, const window& w) {
    bounded(e, w.min_name, w.min, w.lowest, w.message, w.absent);
    bounded(e, w.max_name, w.max, w.lowest, w.message, w.absent);
    // Compared only after both ends are settled, so a given end is also checked against a kept or
    // substituted one. With `absent` 0, a block that gives a minimum of 2 and no maximum compares
    // 0 with 2 and stops. Equal ends are accepted and select a single index.
    if (w.max < w.min) {
        const std::string max_name(w.max_name), min_name(w.min_name);
        window_stop(e, max_name + " < " + min_name + " (!)", min_name + " = ", w.min, max_name + " = ",
                    w.max);
    }
}

constexpr std::string_view must_be_positive = "parameter must be positive!";

// Returns a copy, so the result doesn't depend on the storage behind the pointer. An empty
// optional means the specifier was absent, which callers can tell apart from a list that was
// given.
std::optional<std::vector<int>> int_list(entries& e, std::string_view specifier) {
    const std::vector<int>* values = nullptr;
    if (!e.get(specifier, values)) return std::nullopt;
    return *values;
}

} // namespace

// Each pass writes to the same control_output variables, so a later block overrides an earlier
// one. Settings that are neither reset nor assigned on a pass carry over from the pass before.
void read_1_band_schroedinger() {
    entries e("$output-1-band-schroedinger");
    while (e.next()) {
        std::string value;
        // Without a directory the remaining specifiers of the block are not looked up. Only the
        // two band lists are cleared; the other selections stay as they were.
        if (!e.get("destination-directory", value)) {
            co::sg_cb_numbers_out.reset();
            co::sg_vb_numbers_out.reset();
            continue;
        }
        co::sg_directory_out = destination_directory(value);
        co::sg_structure_out = flag(e, "sg-structure");
        co::effective_mass_tensor_outl = flag(e, "effective-mass-tensor");

        co::sg_complex_wavefunctions_outl = false;
        co::sg_wavefunctions_lengvec_outl = false;
        if (e.get("complex-wave-functions", value)) {
            if (const auto yn = block_entries::yes_no(value)) {
                co::sg_complex_wavefunctions_outl = *yn;
            } else if (value == "yes-lengvec" || value == "no-lengvec") {
                // Both special values switch the lengvec output on; the prefix decides only the
                // complex output. So "no-lengvec" gives complex false and lengvec true.
                co::sg_complex_wavefunctions_outl = value == "yes-lengvec";
                co::sg_wavefunctions_lengvec_outl = true;
            } else {
                located_stop(e, {"Input for this flag should be either 'yes' or 'no' (or 'yes-lengvec' or "
                                 "'no-lengvec')."});
            }
        }

        co::sg_ev_onlyl = flag(e, "eigenvalues-only");
        e.get("scale", co::sg_scale_out);
        co::shiftwavefunctionbyeigenvalue_sgl =
            flag(e, "shift-wavefunction-by-eigenvalue", co::shiftwavefunctionbyeigenvalue_sgl);
        co::sg_inter_matrix_outl = flag(e, "interband-matrix-elements");
        intraband_selection(e, co::sg_intra_matrix_outl, co::sg_intra_matrix_outc);
        co::sg_intra_lifetimel = flag(e, "intraband-lifetime");
        co::sg_stark_effect_out = flag(e, "stark-effect-out");
        // The default is assigned before the lookup, whose result is ignored. This way an offset
        // from an earlier block can't leak into one that omits it; the lever arm below works the
        // same way with 1.0.
        co::sg_stark_voltage_offset = 0.0;
        e.get("voltage-offset", co::sg_stark_voltage_offset);
        co::sg_stark_lever_arm = 1.0;
        e.get("lever-arm-length", co::sg_stark_lever_arm);

        // Assigned whether or not the specifier is present, so a missing list clears an earlier
        // one. Zero entries pass the check, negative ones stop the run.
        co::sg_resonance_states = int_list(e, "resonance-bound-states");
        if (co::sg_resonance_states &&
            std::any_of(co::sg_resonance_states->begin(), co::sg_resonance_states->end(),
                        [](int s) { return s < 0; }))
            located_stop(e, {"resonance-bound-states must be positive!"});
        co::sg_resonance_incidence = int_list(e, "resonance-incidence");
        if (co::sg_resonance_incidence &&
            std::any_of(co::sg_resonance_incidence->begin(), co::sg_resonance_incidence->end(),
                        [](int s) { return s < 0 || s > 1; }))
            located_stop(e, {"resonance-incidence must be either :", "0 for incident wave from left side, or",
                             "1 for incident beam from right side"});

        co::sg_cb_numbers_out = int_list(e, "conduction-band-numbers");
        // The list may be dereferenced only when it was given, hence the test before the check.
        // The same holds for the valence bands below.
        if (co::sg_cb_numbers_out) check_band_numbers(e, *co::sg_cb_numbers_out);
        read_window(
            e, {"cb-min-ev", "cb-max-ev", co::sg_cb_min_ev_out, co::sg_cb_max_ev_out, 0, must_be_positive});
        co::sg_vb_numbers_out = int_list(e, "valence-band-numbers");
        if (co::sg_vb_numbers_out) check_band_numbers(e, *co::sg_vb_numbers_out);
        read_window(
            e, {"vb-min-ev", "vb-max-ev", co::sg_vb_min_ev_out, co::sg_vb_max_ev_out, 0, must_be_positive});
    }
}

namespace {

// Bulk k.p dispersion, k-parallel dispersion and density of states.
void read_kp_dispersions(entries& e) {
    co::kp_bulk_dispersion_outl = flag(e, "bulk-kp-dispersion");

    std::string value;
    co::kp_bulk_dispersion3d_outl = false;
    // "graphene" leaves the 3D flag false and sets a separate flag instead, so the two outputs are
    // selected independently.
    if (e.get("bulk-kp-dispersion-3D", value)) {
        if (const auto yn = block_entries::yes_no(value))
            co::kp_bulk_dispersion3d_outl = *yn;
        else if (value == "graphene" || value == "Graphene")
            co::bulk_dispersion2d_graphenel = true;
        else
            located_stop(e, {"Input for this flag should be either 'yes', 'no' or 'graphene'."});
    }

    // This pointer is reused for the position, the direction and the energy range. It should be
    // read only inside the branch of the lookup that has just succeeded.
    const std::vector<double>* array = nullptr;
    if (e.get("grid-position", array)) {
        // The size is checked before the position is stored or logged.
        check_position_size(e, *array);
        co::kp_grid_positionv = *array;
        out::print({"Calculating bulk k.p dispersion at position (x,y,z):"});
        std::vector<fortran_format::item> items(array->begin(), array->end());
        items.emplace_back(" [nm]");
        out::line(fortran_format::free_format(items));
    } else {
        co::kp_grid_positionv.reset();
    }

    // A given direction is stored even when the bulk dispersion is off. If it is missing, the
    // default is used only with the dispersion on; otherwise the direction is cleared so that none
    // remains from an earlier block.
    if (e.get("k-direction", array)) {
        co::kp_k_directionv = *array;
    } else if (co::kp_bulk_dispersion_outl) {
        out::line(" Warning in input file:");
        out::line(" If 'bulk-kp-dispersion = yes', then 'k-direction' should be present.");
        out::line(" I take as default:                  'k-direction = 0d0 0d0 1d0'");
        co::kp_k_directionv = std::vector<double>{0.0, 0.0, 1.0};
    } else {
        co::kp_k_directionv.reset();
    }

    // The lookup stands first so that the number is read even when the dispersion is off. With the
    // operands swapped, a given value would be skipped in that case.
    if (!e.get("number-of-k-points", co::kp_num_points) && co::kp_bulk_dispersion_outl) {
        out::line(" Warning in input file:");
        out::line(" If 'bulk-kp-dispersion = yes', then 'number-of-k-points' should be present.");
        co::kp_num_points = 50;
        out::write("(A,I8)",
                   {" I take as default:                  'number-of-k-points = ", co::kp_num_points});
    }
    if (co::kp_num_points < 0) located_stop(e, {must_be_positive});
    below_output_limit(
        e, co::kp_num_points, most_dispersion_points,
        "every k point of the bulk dispersion is a line of the log and of each dispersion file.");

    co::shiftholestozerol = flag(e, "shift-holes-to-zero");

    co::kp_par_dispersion_outl = false;
    if (e.get("k-par-dispersion", value)) {
        if (const auto yn = block_entries::yes_no(value)) {
            co::kp_par_dispersion_outl = *yn;
            if (*yn) co::kp_par_dispersionc = "whole";
        } else if (value == "01-00" || value == "01-00-11" || value == "01-00-10") {
            co::kp_par_dispersion_outl = true;
            // "01-00" has only five characters, so substr(6) on it would throw; it is therefore
            // handled separately. For the longer forms the middle part is dropped: "01-00-11"
            // becomes "01-11" and "01-00-10" becomes "01-10".
            co::kp_par_dispersionc = value == "01-00" ? "01-00" : "01-" + value.substr(6);
        } else {
            located_stop(
                e, {"Input for this flag should be either 'yes' or 'no' (1D and 2D).",
                    "Alternative input is '01-00' (1D only), '01-00-11' (1D only) and '01-00-10' (1D only)"});
        }
    }
    // A missing end becomes 0 here, so a block naming neither end yields the window 0 to 0
    // regardless of earlier blocks.
    read_window(e, {"k-par-disp-ev-min", "k-par-disp-ev-max", co::kp_par_disp_ev_min, co::kp_par_disp_ev_max,
                    0, must_be_positive, 0});
    co::kp_par_disp_range = 0.0;
    e.get("k-par-disp-k-range", co::kp_par_disp_range);
    if (co::kp_par_disp_range < 0.0) located_stop(e, {must_be_positive});
    bounded(e, "k-par-disp-num-k-par", co::kp_par_disp_num_k, 0, must_be_positive, 0);

    co::kp_dos_outl = flag(e, "DOS-density-of-states");
    if (e.get("DOS-Emin-Emax", array)) {
        // The size must be tested before the two elements are accessed.
        if (array->size() != 2) error(e, 3, {0, array});
        // Written as a negated "less than" so that equal ends are refused and a NaN, for which
        // every comparison is false, is refused as well.
        if (!((*array)[0] < (*array)[1])) error(e, 4, {0, array});
        co::dos_energyminimum = (*array)[0];
        co::dos_energymaximum = (*array)[1];
    } else if (co::kp_dos_outl) {
        out::print({"Input for this flag is missing. It should be a double array of size '2'."});
        block_entries::place_lines(e, short_place);
        stop();
    }
    int points = 0;
    if (e.get("DOS-points", points)) {
        if (points < 1) error(e, 1, {points, nullptr});
        below_output_limit(e, points, most_dos_points,
                           "every energy point is a line of each density-of-states file and a column of the "
                           "tables of every state.");
        // One more than the input is stored, so 100 becomes 101. The limit checked above also
        // keeps this addition far from integer overflow.
        co::dos_points = points + 1;
    } else if (co::kp_dos_outl) {
        out::print({"Input for this flag is missing. It should be an integer value > 0."});
        block_entries::place_lines(e, short_place);
        stop();
    }
}

// Index windows of the written states.
void read_kp_windows(entries& e) {
    constexpr std::string_view at_least_one = "Parameter must be greater than or equal to 1.";
    read_window(e, {"cb-num-ev-min", "cb-num-ev-max", co::kp_cb_min_ev_out, co::kp_cb_max_ev_out, 0,
                    must_be_positive});
    // A missing end becomes 1 although 0 is an accepted input. Giving only a maximum of 0
    // therefore stops the run, because the minimum is then 1.
    read_window(e, {"cb-k-par-min", "cb-k-par-max", co::kp_cb_min_k_par_out, co::kp_cb_max_k_par_out, 0,
                    must_be_positive, 1});
    // No substitute is passed, so missing ends keep their stored values, and those must already be
    // at least 1 to pass.
    read_window(
        e, {"cb-k-SL-min", "cb-k-SL-max", co::kp_cb_min_k_sl_out, co::kp_cb_max_k_sl_out, 1, at_least_one});
    read_window(e, {"vb-num-ev-min", "vb-num-ev-max", co::kp_vb_min_ev_out, co::kp_vb_max_ev_out, 0,
                    must_be_positive});
    read_window(e, {"vb-k-par-min", "vb-k-par-max", co::kp_vb_min_k_par_out, co::kp_vb_max_k_par_out, 0,
                    must_be_positive, 1});
    read_window(
        e, {"vb-k-SL-min", "vb-k-SL-max", co::kp_vb_min_k_sl_out, co::kp_vb_max_k_sl_out, 1, at_least_one});
}

// A band range of the optical transitions: both ends at least 1, and for an
// intraband transition the upper end above the lower one.
void read_band_range(entries& e, std::string_view kind, int& min, int& max) {
    const std::string k(kind);
    bounded(e, k + "-band-min", min, 1, "'" + k + "-band-min' must be positive number > 0.");
    bounded(e, k + "-band-max", max, 1, "'" + k + "-band-max' must be positive number > 0.");
    // The transition type is read from control_output, so the caller must store it before calling
    // this function.
    const std::string& type = co::dipoletransitiontypec;
    // For "el-el" and "hl-hl" a range of 1 to 1 is refused, since at least two bands are needed.
    // For the mixed types the order of the ends is not compared.
    if (min >= max && (type == "el-el" || type == "hl-hl")) {
        out::print(
            {"'" + k + "-band-max' must be larger than '" + k + "-band-min' for intraband transitions."});
        block_entries::place_lines(e, place);
        out::print({k + "-band-min = ", min});
        out::print({k + "-band-max = ", max});
        stop();
    }
}

// Matrix elements and optical transitions.
void read_kp_transitions(entries& e) {
    co::kp_inter_matrix_outl = flag(e, "interband-matrix-elements");
    intraband_selection(e, co::kp_intra_matrix_outl, co::kp_intra_matrix_outc);
    co::kp_intra_lifetimel = flag(e, "intraband-lifetime");

    std::string value;
    // When this specifier is absent, the transition type and the band ranges are not read, and the
    // stored output choice remains.
    if (!e.get("optical-matrix-element-output", value)) return;
    if (const auto yn = block_entries::yes_no(value))
        co::opticalmatrixelementoutputc = *yn ? "yes" : "no";
    else if (value == "complex")
        co::opticalmatrixelementoutputc = "complex";
    else
        located_stop(e, {"Input for this flag should be either 'no', 'yes' or 'complex'."});

    // The type is mandatory unless the output choice is "no". Even with "no", the band ranges
    // below are read and checked.
    if (e.get("dipole-transition-type", value)) {
        if (value != "el-el" && value != "el-hl" && value != "hl-el" && value != "hl-hl")
            located_stop(e, {"Input for this flag should be either 'el-el', 'el-hl', 'hl-el' or 'hl-hl'."});
        co::dipoletransitiontypec = value;
    } else if (co::opticalmatrixelementoutputc != "no") {
        out::print({"optical-matrix-element-output = ", co::opticalmatrixelementoutputc});
        out::print({"You forgot to specify the 'dipole-transition-type'."});
        stop();
    }
    read_band_range(e, "initial", co::initialbandmin, co::initialbandmax);
    read_band_range(e, "final", co::finalbandmin, co::finalbandmax);
}

} // namespace

// The selections are read in three steps after the general flags, all on the same entries object
// and so on the same block.
void read_kp_data() {
    entries e("$output-kp-data");
    while (e.next()) {
        std::string value;
        // A block without a directory clears only the k direction and skips everything else,
        // including the checks in the three helper functions.
        if (!e.get("destination-directory", value)) {
            co::kp_k_directionv.reset();
            continue;
        }
        co::kp_directory_out = destination_directory(value);
        co::kp_complex_wavefunctions_outl = flag(e, "complex-wave-functions");
        co::kp_spinors_outl = flag(e, "kp-spinors");
        co::kp_detailedoutputl = flag(e, "detailed-output");
        e.get("scale", co::kp_scale_out);
        co::shiftwavefunctionbyeigenvalue_kpl =
            flag(e, "shift-wavefunction-by-eigenvalue", co::shiftwavefunctionbyeigenvalue_kpl);
        read_kp_dispersions(e);
        read_kp_windows(e);
        read_kp_transitions(e);
    }
}

} // namespace sq3::get_control_output::detail
