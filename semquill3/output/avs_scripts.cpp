// Visualisation scripts: for a fixed list of field names a network script
// that reads the field's header file from the folder the viewer runs in and
// shows it with title, axes, legend and bounds; for the energy-resolved maps
// also an interpolation script.
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "output/avs_script_text.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace sq3::out_avs {

namespace ft = field_text;
namespace st = avs_script_text;

namespace {

using lines_t = std::vector<std::string>;

// Cuts a text into lines without their newlines. The text must end in a newline, as the script
// texts do: start then lands on text.size(), the loop ends and no empty last line is added. Empty
// text gives no lines.
lines_t split(std::string_view text) {
    lines_t l;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t e = text.find('\n', start);
        l.emplace_back(text.substr(start, e - start));
        start = e + 1;
    }
    return l;
}

// Compares whole lines, indentation included, and returns l.size() when nothing matches. from must
// not exceed l.size().
std::size_t find_line(const lines_t& l, std::string_view line, std::size_t from = 0) {
    const auto it = std::find(l.begin() + static_cast<long>(from), l.end(), line);
    return static_cast<std::size_t>(it - l.begin());
}

// Replaces lines first to last, both inclusive, so first == last swaps one line. Both must be
// valid indices; a failed find_line result is not. The block may have another line count, which
// shifts everything behind it, so positions found earlier beyond first no longer hold.
void replace_range(lines_t& l, std::size_t first, std::size_t last, std::string_view block) {
    const lines_t b = split(block);
    l.erase(l.begin() + static_cast<long>(first), l.begin() + static_cast<long>(last) + 1);
    l.insert(l.begin() + static_cast<long>(first), b.begin(), b.end());
}

// Changes the first match at or after from and leaves the list as it is when there is none. The
// line count stays the same, so indices held by the caller remain valid.
void replace_line(lines_t& l, std::string_view line, std::string_view by, std::size_t from = 0) {
    const std::size_t i = find_line(l, line, from);
    if (i < l.size()) l[i] = by;
}

std::string substituted(std::string s, std::string_view key, std::string_view value) {
    // The search resumes behind the inserted value, so a value that contains the key is not
    // expanded again and the loop ends.
    for (std::size_t p = s.find(key); p != std::string::npos; p = s.find(key, p + value.size()))
        s.replace(p, key.size(), value);
    return s;
}

// name is matched against the requested field and fills {name}; file is the script written, which
// can differ: spectral_ind000_real_avs goes to LDOS_ind000.v.
struct script_case {
    std::string name, file, title;
    bool energy_resolved;
};

// d is "2D" or "3D" and is part of the plain names, so potential3D is found only with dim 3. The
// energy-resolved names lack it and match in both dimensions.
std::vector<script_case> case_table(const std::string& d) {
    return {
        {"material_grid" + d, "material_grid" + d + ".v", "Material grid " + d, false},
        {"quantum_grid" + d, "quantum_grid" + d + ".v", "Quantum grid " + d, false},
        {"alloy_profile" + d, "alloy_profile" + d + ".v", "Alloy profile " + d, false},
        {"doping_profile" + d, "doping_profile" + d + ".v", "Doping profile " + d, false},
        {"electrolyte_profile" + d, "electrolyte_profile" + d + ".v", "Electrolyte profile " + d, false},
        {"electrolyte_profile" + d + "_ion001", "electrolyte_profile" + d + "_ion001.v",
         "Electrolyte profile ion #1 " + d, false},
        {"potential" + d, "potential" + d + ".v", "Electrostatic potential " + d, false},
        {"cb" + d + "_001_sub001", "cb" + d + "_001_sub001.v", "Conduction band edge " + d + " (Gamma)",
         false},
        {"cb" + d + "_002_sub001", "cb" + d + "_002_sub001.v", "Conduction band edge " + d + " (L)", false},
        {"cb" + d + "_003_sub001", "cb" + d + "_003_sub001.v", "Conduction band edge " + d + " (X)", false},
        {"vb" + d + "_001", "vb" + d + "_001.v", "Heavy hole valence band edge " + d, false},
        {"vb" + d + "_002", "vb" + d + "_002.v", "Light hole valence band edge " + d, false},
        {"vb" + d + "_003", "vb" + d + "_003.v", "Split-off hole valence band edge " + d, false},
        {"density" + d + "el", "density" + d + "el.v", "Electron density " + d, false},
        {"density" + d + "hl", "density" + d + "hl.v", "Hole density " + d, false},
        {"density" + d + "space_charge", "density" + d + "space_charge.v", "Space charge density " + d,
         false},
        {"density" + d + "piezo", "density" + d + "piezo.v", "Pyroelectric charge density " + d, false},
        {"density" + d + "pyro", "density" + d + "pyro.v", "Pyroelectric charge density " + d, false},
        {"density_energy_resolved_ind000_avs", "density_energy_resolved_ind000_avs.v",
         "Energy resolved electron density n(z,E)", true},
        {"current_energy_resolved_avs_ind000", "current_energy_resolved_avs_ind000.v",
         "Energy resolved current density j(z,E)", true},
        {"spectral_ind000_real_avs", "LDOS_ind000.v", "Energy resolved local density of states LDOS(z,E)",
         true},
        {"gain_real_avs_ind000", "gain_real_avs_ind000.v", "Gain/Absorption (z,hw)", true},
        {"spectral_aux_avs", "spectral_aux_avs.v",
         "Energy resolved local density of states LDOS(z,E), 2nd resolution", true},
    };
}

// Builds a script by editing the plain two-dimensional text. The edits find their places by exact
// line text, so changing a searched line in that text means changing it here too.
lines_t script_lines(int dim, bool energy_resolved) {
    lines_t l = split(st::plain_2d);
    const std::string scaled = "      in_field => <-.scale.out_fld;";
    if (energy_resolved) {
        if (dim == 2) {
            const std::size_t legend = find_line(l, "               <-.<-.<-.LegendVert.GroupObject.obj");
            replace_range(l, legend, legend, st::legend_objects);
            // The same in_field line also stands in the axis and bounds modules; starting at the
            // module header picks the right one.
            const std::size_t surf = find_line(l, "   MODS.surf_plot surf_plot<NEx=209.,NEy=341.> {");
            replace_line(l, "      in_field => <-.Read_Field.field;", scaled, surf);
            const std::size_t s = find_line(l, "         scale = 0.;", surf);
            l.insert(l.begin() + static_cast<long>(s) + 1, "         offset = -0.04;");
        }
        // Searched afresh because the edits above may have added lines. Only the in_field line
        // behind the header is replaced, by text that brings its own in_field.
        const std::size_t axis = find_line(l, "   GEOMS.Axis2D Axis2D<NEx=44.,NEy=242.> {");
        replace_range(l, axis + 1, axis + 1, st::axis_params);
        const std::size_t legend = find_line(l, "   GEOMS.LegendVert LegendVert<NEx=33.,NEy=308.> {");
        // Four lines go: the header, obj_in, x_min and x_max. numIntervals and the closing brace
        // stay and complete the horizontal legend.
        replace_range(l, legend, legend + 3, st::legend_horizontal);
        const std::size_t bounds = find_line(l, "   MODS.bounds bounds<NEx=22.,NEy=473.> {");
        replace_line(l, "      in_field => <-.Read_Field.field;", scaled, bounds);
        const lines_t tail = split(st::energy_resolved_tail);
        // The last four lines close Offset, TextUI, TextTitle and the application. The tail brings
        // its own closings for the first three and ends inside Props of surf_plot_cb, so the same
        // four lines then close Props, obj, surf_plot_cb and the application.
        l.insert(l.end() - 4, tail.begin(), tail.end());
    }
    // Must follow the energy-resolved edits, which look for the Axis2D header that is renamed
    // here.
    if (dim == 3) {
        const std::size_t viewer = find_line(l, "   GDM.Uviewer Uviewer<NEx=583.,NEy=429.> {");
        const std::size_t editor = find_line(l, "      Scene_Editor {", viewer);
        // Stops just before Scene_Editor, which is kept and closes the new viewer block.
        replace_range(l, viewer, editor - 1, st::viewer_3d);
        const std::size_t surf = find_line(l, "   MODS.surf_plot surf_plot<NEx=209.,NEy=341.> {");
        // With its three-space indentation, "   };" matches only the end of the module, not the
        // nested closings.
        replace_range(l, surf, find_line(l, "   };", surf), st::surface_3d);
        replace_line(l, "   GEOMS.Axis2D Axis2D<NEx=44.,NEy=242.> {",
                     "   GEOMS.Axis3D Axis3D<NEx=44.,NEy=242.> {");
        replace_line(l, "      view_in => <-.Uviewer.Scene_Selector.curr_view;",
                     "      view_in => <-.Uviewer3D.Scene_Selector.curr_view;");
    }
    return l;
}

// Fills the placeholders line by line, the title last, so a {name} inside a title would stay as
// written.
void write_script(const std::string& path, const lines_t& l, std::string_view name, std::string_view title,
                  std::string_view routine) {
    ft::text_file f(path, routine);
    for (const std::string& line : l)
        f.line(substituted(substituted(line, "{name}", name), "{title}", title));
    f.close();
}

// A joined path longer than path_length loses its end, that is, characters of the file name first.
std::string script_path(std::string_view directoryc, const std::string& file) {
    std::string p = directoryfileexist::join_path(directoryc, file);
    if (p.size() > directoryfileexist::path_length) p.resize(directoryfileexist::path_length);
    return p;
}

} // namespace

// Dimension 1 writes nothing, and neither does a name absent from the table; other dimensions than
// 2 and 3 print an error and stop. For example, dim 2 with potential2D writes potential2D.v,
// titled "Electrostatic potential 2D".
void generateavsfile(int dim, std::string_view filenamec, std::string_view directoryc) {
    if (dim == 1) return;
    if (dim != 2 && dim != 3) {
        out::print({"Error GenerateAVSfile: DimC ill-defined. DimC = ", dim});
        stop();
    }
    const std::string name(ft::trim(filenamec));
    const std::string d = dim == 2 ? "2D" : "3D";
    for (const script_case& c : case_table(d)) {
        if (c.name != name) continue;
        write_script(script_path(directoryc, c.file), script_lines(dim, c.energy_resolved), name, c.title,
                     "GenerateAVSfile");
        if (c.energy_resolved) negf_interpolation_v_file(name, directoryc);
        return;
    }
}

// The label of the name forms the script's file name, while the trimmed name itself goes into the
// text. The title is empty because this text has no {title}.
void negf_interpolation_v_file(std::string_view filenamec, std::string_view directoryc) {
    const std::string name(ft::trim(filenamec));
    write_script(script_path(directoryc, directoryfileexist::file_label(name) + "_interpolation.v"),
                 split(st::interpolation), name, "", "negf_interpolation_v_file");
}

} // namespace sq3::out_avs
