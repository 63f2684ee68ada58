/*
 * Finds the lattice constants and the material model number of the substrate under each material,
 * and can print where those constants are given. An input entry fills a substrate record, whose
 * name is then looked up in the database; the constants come from the input, from one binary, or
 * from two binaries mixed with bowing, and are corrected for temperature. The run's substrate
 * fills the slots of all materials first, and materials that name their own overwrite theirs
 * afterwards. The place printer follows the same tables without computing a lattice. The lattice
 * temperature must be set before substrate_lattices runs.
 */
#include "input_parser/strain_and_substrate/substrate_lattices.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"
#include "input_parser/material_models/override_entries.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/orientation/orientation_text.hpp"
#include "input_parser/text_util.hpp"

#include <cctype>
#include <optional>
#include <string>
#include <utility>

namespace sq3::mod_substrate_lattices {

namespace {

using block_entries::entries;
using block_entries::source;
using lattice = std::array<double, 3>;

constexpr std::string_view domain_keyword = "$domain-coordinates";
constexpr std::string_view material_keyword = "$material";
// Longest substrate name or crystal type accepted. The length is tested before trimming, so
// trailing blanks count towards it.
constexpr std::size_t text_width = 89;
constexpr std::string_view trouble = "ERROR in subroutine substrate_lattices(...)";

// The substrate being worked on.
struct substrate {
    std::string name;
    // Empty until the input gives a content, so that a content of 0 can be told from none at all.
    // It is required only when a ternary's constants are worked out from the database.
    std::optional<double> alloy;
    std::string crystal_type;
    lattice constants{};
    lattice coefficients{};
    // Tells constants from the input apart from the zeros above; when it is set, get_lattice_cos
    // leaves the lattice blocks of the database unread.
    bool constants_given = false;
    std::string keyword; // where "pseudomorphic-on" names it
    int line = 0;
};

std::string trimmed(std::string_view s) {
    return std::string(input_parser::rtrim(s));
}

void unique_error(std::string_view what, std::string_view specifier) {
    out::line("ERROR detected in SUBROUTINE substrate_lattices().");
    out::line(what);
    out::line("Keyword   : " + std::string(domain_keyword));
    out::line("Specifier : " + std::string(specifier));
    stop();
}

[[noreturn]] void size_error(bool coefficients, const std::vector<double>& values) {
    out::line("Error substrate_lattices: You have to enter three values for");
    if (coefficients) {
        out::line("the coefficients of the temperature dependent lattice constants.");
        out::line("Zincblende: a'  a'  a'");
        out::line("Wurtzite:   a'  a'  c'");
    } else {
        out::line("the lattice constants.");
        out::line("Zincblende: a  a  a");
        out::line("Wurtzite:   a  a  c");
    }
    orientation_text::line("Your input: ", values);
    orientation_text::line("Expected size of array:     ", {3});
    orientation_text::line("Your input (size of array): ", {static_cast<int>(values.size())});
    stop();
}

// The settings of the substrate that the entry the walk stands on gives
// after "pseudomorphic-on"; the size checks come with them.
void read_settings(entries& e, substrate& s) {
    // Read into a local first, so that s.alloy stays empty when the specifier is absent.
    double x = 0;
    if (e.get("alloy-concentration", x)) s.alloy = x;
    std::string type;
    if (e.get("crystal-type", type)) {
        if (type.size() > text_width)
            input_parser::too_long_input("value", block_entries::input_file(), e.line(), e.keyword(),
                                         "crystal-type", text_width, type.size());
        // This type decides only for a name the database does not list. For models 1 to 4
        // get_lattice_cos replaces it with the type that belongs to the model.
        s.crystal_type = trimmed(type);
    }
    const std::vector<double>* v = nullptr;
    if (e.get("lattice-constants", v)) {
        s.constants_given = true;
        // The input must give exactly three values, whereas three_values accepts longer database
        // lists and takes the first three.
        if (v->size() != 3) size_error(false, *v);
        s.constants = {at1(*v, 1), at1(*v, 2), at1(*v, 3)};
    }
    if (e.get("lattice-constants-temp-coeff", v)) {
        if (v->size() != 3) size_error(true, *v);
        // The numbers are copied out of the list that v points to, so the record does not depend
        // on the walk afterwards.
        s.coefficients = {at1(*v, 1), at1(*v, 2), at1(*v, 3)};
    }
}

// The number of entries of the input keyword.
int entry_count(std::string_view keyword, std::string_view specifier) {
    entries e(keyword);
    std::string v;
    while (e.next())
        e.get(specifier, v);
    return e.walked();
}

// Returns false and leaves the record untouched when the entry names no substrate. Otherwise it
// also keeps the keyword and line, which later messages use after the walk is gone.
bool read_name(entries& e, substrate& s) {
    std::string name;
    if (!e.get("pseudomorphic-on", name)) return false;
    if (name.size() > text_width)
        input_parser::too_long_input("value", block_entries::input_file(), e.line(), e.keyword(),
                                     "pseudomorphic-on", text_width, name.size());
    s.name = trimmed(name);
    s.keyword = e.keyword();
    s.line = e.line();
    return true;
}

// A database search that found nothing: the database does not describe the
// substrate it names, and the values of some other entry must not stand in.
[[noreturn]] void not_in_database(std::string_view keyword, std::string_view specifier,
                                  std::string_view wanted) {
    out::line("Error get_lattice_cos: The database has no entry for the substrate.");
    out::line("Keyword   : " + std::string(keyword));
    out::line("Specifier : " + std::string(specifier));
    out::line("Wanted    : " + std::string(wanted));
    stop();
}

// Walks the database keyword to the first entry whose `specifier` equals
// `wanted`, then calls found() with the walk standing on it.
template <class Found>
bool find_entry(std::string_view keyword, std::string_view specifier, std::string_view wanted, Found found) {
    // The walk lives only inside this call, so found() must take out every value its caller needs.
    // When nothing matches, found() is not called and the caller's variables keep their former
    // values.
    entries e(keyword, source::database);
    if (!material_models::overrides::find_first(e, specifier, wanted)) return false;
    found(e);
    return true;
}

lattice three_values(entries& e, std::string_view specifier, std::string_view binary) {
    const std::vector<double>* v = nullptr;
    e.get(specifier, v);
    // The null test has to stand first, because v stays null when the entry does not give the
    // list. Both cases end the run here, the first reported as 0 values.
    if (v == nullptr || v->size() < 3) {
        out::line("Error get_lattice_cos: The database gives fewer than three values.");
        out::line("Keyword   : " + e.keyword());
        out::line("Specifier : " + std::string(specifier));
        out::line("Material  : " + std::string(binary));
        orientation_text::line("Values    :", {static_cast<int>(v ? v->size() : 0)});
        stop();
    }
    return {at1(*v, 1), at1(*v, 2), at1(*v, 3)};
}

// Lattice constants and temperature coefficients of a binary of the block.
void binary_lattice(std::string_view keyword, std::string_view binary, lattice& constants,
                    lattice& coefficients) {
    const bool found = find_entry(keyword, "binary-type", binary, [&](entries& e) {
        constants = three_values(e, "lattice-constants", binary);
        coefficients = three_values(e, "lattice-constants-temp-coeff", binary);
    });
    // The caller gets both lists filled or the run ends; there is no return with only one of them.
    if (!found) not_in_database(keyword, "binary-type", binary);
}

// The "$default-materials" entry of a material name: its material model and
// type (trimmed).
struct default_material {
    std::string model, type;
};

// An empty result means that the name is not listed, which differs from a listed entry whose texts
// are empty.
std::optional<default_material> default_material_of(std::string_view name) {
    default_material m;
    const bool listed = find_entry("$default-materials", "material-name", name, [&](entries& e) {
        e.get("material-model", m.model);
        e.get("material-type", m.type);
    });
    if (!listed) return std::nullopt;
    // Both texts serve as search words in further database lookups, so trailing blanks are taken
    // off here.
    m.model = trimmed(m.model);
    m.type = trimmed(m.type);
    return m;
}

// The number of a material model in "$default-material-models" (0 when its
// entry gives none); nothing when that lists no such model.
std::optional<int> model_number_of(std::string_view model) {
    // The two ways of having no number are treated differently: get_lattice_cos stops when the
    // model is not listed, while database_kind turns that into 0 as well.
    int number = 0;
    if (!find_entry("$default-material-models", "material-model", model,
                    [&](entries& e) { e.get("material-model-number", number); }))
        return std::nullopt;
    return number;
}

// The end binaries that the ternary entry a walk stands on names (trimmed;
// empty where it gives none).
struct end_binaries {
    std::string x, one_minus_x;
};

end_binaries end_binaries_of(entries& e) {
    end_binaries ends;
    e.get("binary(x)", ends.x);
    e.get("binary(1-x)", ends.one_minus_x);
    return {trimmed(ends.x), trimmed(ends.one_minus_x)};
}

// Changes the constants in place, so it must be applied just once to a lattice; get_lattice_cos
// keeps track of this with temperature_done.
void temperature_term(const lattice& coefficients, lattice& constants) {
    latticeconsttemperaturedep(mod_global_parameters::lattice_temp, coefficients, constants);
}

// A substrate whose crystal is not known: first of all its name is none of
// the database's materials, which are matched exactly.
void not_a_database_material(const substrate& s) {
    out::line("The substrate '" + s.name + "' (pseudomorphic-on, line " + std::to_string(s.line) + ", " +
              s.keyword + ") is not a material of the database, whose names are matched exactly.");
    for (entries e("$default-materials", source::database); e.next();) {
        std::string v;
        if (!e.get("material-name", v)) continue;
        v = trimmed(v);
        const auto lower = [](std::string t) {
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // character values other than EOF.
            for (char& c : t)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return t;
        };
        // Catches a name that is wrong only in its letter case: for 'gaas' a database entry 'GaAs'
        // is shown as a hint. The first such entry ends the search.
        if (lower(v) == lower(s.name)) {
            out::line("The database has '" + v + "'.");
            break;
        }
    }
}

// The lattice of one substrate; returns its material model number.
int get_lattice_cos(substrate& s) {
    // A listed name leads to its model, and the model to a number that selects the database block.
    // A name not listed gets its number from the crystal type in the input. Either way the
    // record's constants end up corrected for temperature, and the closing checks refuse values
    // that are not positive and a model number of 0.
    int model_number = 0;
    const std::optional<default_material> entry = default_material_of(s.name);
    const bool in_database = entry.has_value();
    const std::string type = in_database ? entry->type : std::string();
    if (in_database) {
        const std::optional<int> listed = model_number_of(entry->model);
        // A model name absent from the list of models ends the run here and is not passed on as
        // model 0.
        if (!listed) not_in_database("$default-material-models", "material-model", entry->model);
        model_number = *listed;
        // Models 1 and 2 are the zincblende binary and ternary, 3 and 4 the wurtzite ones. The
        // database has the last word over a crystal type from the input.
        if (model_number == 1 || model_number == 2) s.crystal_type = "zincblende";
        if (model_number == 3 || model_number == 4) s.crystal_type = "wurtzite";
    }

    bool temperature_done = false;
    // Constants from the input skip the database blocks altogether, so even a ternary then needs
    // no alloy content. Coefficients from the input likewise count only on this path or for an
    // unlisted name, since a binary's block overwrites them and a ternary uses those of its two
    // ends.
    if (in_database && !s.constants_given) {
        // The blocks of the model kinds, by model number.
        switch (model_number) {
        case 1:
        case 3:
            binary_lattice(model_number == 1 ? "$binary-zb-default" : "$binary-wz-default", type, s.constants,
                           s.coefficients);
            break;
        case 2:
        case 4: {
            const std::string_view ternaries =
                model_number == 2 ? "$ternary-zb-default" : "$ternary-wz-default";
            const std::string_view binaries = model_number == 2 ? "$binary-zb-default" : "$binary-wz-default";
            end_binaries ends;
            lattice bowing{};
            // The ends and the bowing are copied to variables outside the callback, because the
            // binaries are looked up by separate walks once this one is over.
            const bool found = find_entry(ternaries, "ternary-type", type, [&](entries& e) {
                ends = end_binaries_of(e);
                bowing = three_values(e, "bow-lattice-constants", type);
            });
            if (!found) not_in_database(ternaries, "ternary-type", type);
            // a and ca belong to the binary(x) end, b and cb to the binary(1-x) end. The
            // interpolation takes them in this order; a swap would tie the alloy content to the
            // wrong end.
            lattice a{}, ca{}, b{}, cb{};
            binary_lattice(binaries, ends.x, a, ca);
            binary_lattice(binaries, ends.one_minus_x, b, cb);
            // Tested after the lookups, so a ternary or binary missing from the database is
            // reported before a missing content.
            if (!s.alloy) {
                out::line(trouble);
                out::line("You specifed a ternary material onto which growth should be ");
                out::line("pseudomorphic. To calculate the lattice constants of that   ");
                out::line("material, the specification of the alloy-concentration would");
                out::line("be useful - wouldn`t it?");
                out::line("The substrate '" + s.name + "' (pseudomorphic-on, line " + std::to_string(s.line) +
                          ", " + s.keyword +
                          ") is a ternary: give its content with 'alloy-concentration' in " + s.keyword +
                          ".");
                stop();
            }
            // Each end is brought to the lattice temperature with its own coefficients before the
            // mixing. The common step further down must then be skipped, which temperature_done
            // sees to.
            temperature_term(ca, a);
            temperature_term(cb, b);
            const auto mixed = materialinterpolation::interpolateinclbowingv(
                *s.alloy, {a.begin(), a.end()}, {b.begin(), b.end()}, {bowing.begin(), bowing.end()});
            s.constants = {at1(mixed, 1), at1(mixed, 2), at1(mixed, 3)};
            temperature_done = true;
            break;
        }
        // Also reached with 0, when the model is listed but its entry gives no number.
        default:
            out::line(trouble);
            orientation_text::line("Don't know what to do with material model number", {model_number});
            out::line("It seems you have introduced it as a new material model.");
            out::line("Therefore, you have to add a corresponding piece of code.");
            out::line("Good luck - I guess we meet again soon.");
            stop();
        }
    } else if (!in_database) {
        // For an unlisted name only the crystal type is known, so it is treated as a binary: 1 for
        // zincblende, 3 for wurtzite. No database block is read, and the constants must come from
        // the input.
        if (s.crystal_type == "zincblende") {
            model_number = 1;
        } else if (s.crystal_type == "wurtzite") {
            model_number = 3;
        } else {
            out::line("Error get_lattice_cos: crystal_typeC not known.");
            out::line("                       crystal_typeC = " + s.crystal_type);
            out::line("If the material is not known to the database, you have to");
            out::line("indicate whether you mean 'zincblende' or 'wurtzite'.");
            out::line("Please specify either");
            out::line("  'crystal-type = zincblende' or");
            out::line("  'crystal-type = wurtzite'");
            // Printed before the run ends, so that a slip in the letter case of the name shows up
            // next to the demand for a crystal type.
            not_a_database_material(s);
            stop();
        }
    }
    // Covers binaries from the database and constants from the input. Coefficients that nobody
    // gave are zero here.
    if (!temperature_done) temperature_term(s.coefficients, s.constants);

    // Comes after the temperature correction and so judges the final values. Zero is refused as
    // well as a negative value.
    if (s.constants[0] <= 0 || s.constants[1] <= 0 || s.constants[2] <= 0) {
        out::line(trouble);
        out::line("Either you have forgotten to specify the lattice constants");
        out::line("of the substrate ('pseudomorphic-on')");
        out::line("or one of the values is unphysical.");
        orientation_text::line("lattice-constants = ", s.constants);
        out::line("Remember, the lattice constants can be taken from the database");
        out::line("only if the substrate material is a default material.");
        stop();
    }
    // A number of 0 gets this far only for a listed name with constants from the input, since
    // without them the switch above has already ended the run and an unlisted name has 1 or 3.
    if (model_number == 0) {
        out::line(trouble);
        out::line("It seems, you've specified a substrate material which is not");
        out::line("known to the database. Therefore, the crystal type must be ");
        out::line("specified in the input file.");
        out::line("Substrate material was: '" + s.name + "'");
        out::line("Corresponding substrate input specifier: 'pseudomorphic-on = '");
        out::line("Corresponding keyword: $domain-coordinates or $material");
        out::line("Missing input: crystal-type = zincblende     (or)");
        out::line("                            = wurtzite");
        stop();
    }
    return model_number;
}

// The database type and model number of a substrate name, from its
// "$default-materials" entry; model 0 when the database does not list it.
std::pair<std::string, int> database_kind(std::string_view name) {
    const std::optional<default_material> entry = default_material_of(name);
    if (!entry) return {"", 0};
    // A listed name whose model has no number, or is not in the list of models, also yields 0. The
    // place printer can then carry on, where get_lattice_cos would stop.
    return {entry->type, model_number_of(entry->model).value_or(0)};
}

} // namespace

void place_substrate_lattice(int material_number) {
    // The material's own entry of "$material" names its substrate, else
    // "$domain-coordinates" names that of the run.
    substrate s;
    // Set only when the entry that names the substrate gives the constants too; constants in any
    // other entry are not looked at.
    int given_line = -1;
    const auto read = [&](entries& e) {
        if (!read_name(e, s)) return false;
        const std::vector<double>* v = nullptr;
        if (e.get("lattice-constants", v)) given_line = e.line();
        return true;
    };
    bool found = false;
    for (entries e(material_keyword); e.next() && !found;) {
        int number = 0;
        // An entry with the right number that names no substrate leaves found false, so the search
        // goes on and may end at the run's substrate.
        if (e.get("material-number", number) && number == material_number) found = read(e);
    }
    if (!found) {
        entries e(domain_keyword);
        e.next();
        // With no substrate named in either place nothing is printed.
        if (!read(e)) return;
    }
    out::line(" The substrate is '" + s.name + "' (pseudomorphic-on, line " + std::to_string(s.line) + ", " +
              s.keyword + "); its lattice constants stand at:");
    // Constants from the input take precedence in get_lattice_cos as well, so no database place is
    // printed after them.
    if (given_line > 0) {
        block_entries::place_lines(given_line, s.keyword, "lattice-constants",
                                   block_entries::labels::compact);
        return;
    }
    const auto [type, model] = database_kind(s.name);
    const bool wurtzite = model == 3 || model == 4;
    namespace bp = band_parameters;
    constexpr auto list = bp::value_kind::list;
    constexpr auto database = bp::overrides::ignored;
    if (model == 1 || model == 3)
        bp::place_binary_value(wurtzite, type, 0, "lattice-constants", list, database);
    // Binaries are done at this point, and a substrate of unknown kind ends here with just the
    // heading line and no database place.
    if (model != 2 && model != 4) return;
    end_binaries ends;
    find_entry(wurtzite ? "$ternary-wz-default" : "$ternary-zb-default", "ternary-type", type,
               [&](entries& e) { ends = end_binaries_of(e); });
    // The constants of a ternary have three sources, so the places of both end binaries and of the
    // bowing are printed.
    bp::place_binary_value(wurtzite, ends.x, 0, "lattice-constants", list, database);
    bp::place_binary_value(wurtzite, ends.one_minus_x, 0, "lattice-constants", list, database);
    bp::place_ternary_value(wurtzite, type, 0, "bow-lattice-constants", list, database);
}

void substrate_lattices(std::vector<std::array<double, 3>>& latticesM, std::vector<int>& model_numbers) {
    // The number of materials is the length of latticesM; model_numbers must already have at least
    // as many elements, as nothing is resized here.
    const int n = static_cast<int>(latticesM.size());

    // The substrate of the run: one entry of "$domain-coordinates".
    substrate run_wide;
    {
        const int count = entry_count(domain_keyword, "pseudomorphic-on");
        entries e(domain_keyword);
        e.next();
        // Tested before the count, so a first entry without a substrate is reported as missing
        // even when there are several entries. The run's substrate is required even if each
        // material names its own.
        if (!read_name(e, run_wide)) unique_error("Missing entry in input file.", "pseudomorphic-on");
        if (count > 1)
            unique_error("Multiple entries in input file for a `unique` quantity.", "pseudomorphic-on");
        read_settings(e, run_wide);
    }
    out::line(" $domain-coordinates: Getting lattice constants for substrate material = " + run_wide.name);
    const int model = get_lattice_cos(run_wide);
    // Every slot gets the run's substrate, which the loop over the materials then replaces where
    // needed. With three materials of which only the second names its own, slots 1 and 3 keep
    // these values.
    for (int i = 1; i <= n; ++i) {
        at1(model_numbers, i) = model;
        at1(latticesM, i) = run_wide.constants;
        out::write("(A,3F14.8,A)", {"  latticesM(i,:) = ", run_wide.constants[0], run_wide.constants[1],
                                    run_wide.constants[2], " [nm]"});
    }

    // Substrates of single materials. Every entry starts afresh: nothing of
    // one substrate, neither its alloy content nor its temperature
    // coefficients, carries over to the next.
    for (entries e(material_keyword); e.next();) {
        // The number is fetched before the substrate name, so it is asked of every entry,
        // including those skipped on the next lines.
        const int number = orientation_text::material_number(e, n, trouble);
        substrate own;
        // Without a substrate of its own the material keeps the run's lattice and model number set
        // above.
        if (!read_name(e, own)) continue;
        read_settings(e, own);
        const int own_model = get_lattice_cos(own);
        at1(model_numbers, number) = own_model;
        at1(latticesM, number) = own.constants;
    }
}

} // namespace sq3::mod_substrate_lattices
