/*
 * Builds one record per material from the $material block, completes it from the database and
 * finally inverts the records into a table that gives the material of each cluster. The block is
 * walked several times: first to count and check the numbers, then to settle name and model, then
 * the type. The later walks find their record by its number, so the numbering check has to come
 * first. Model and type given in the input win over the database, and a material the database
 * lacks must bring both. A failed check prints its message and ends the run.
 */
#include "input_parser/region_cluster/get_material_info.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/region_cluster/cluster_entries.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <string>

namespace sq3 {

namespace {

using block_entries::entries;
using block_entries::source;

constexpr std::string_view keyword = "$material";
constexpr std::string_view materials_db = "$default-materials";
constexpr std::string_view models_db = "$default-material-models";
constexpr std::size_t text_width = 89;

// Cuts blanks at the end and nothing else, so leading blanks and letter case still count in the
// comparisons below.
std::string trimmed(std::string_view s) {
    return std::string(input_parser::rtrim(s));
}

// The one report door of the reader: a header, the lines, the stop.
template <class Lines> [[noreturn]] void error(Lines lines) {
    out::print({"Got troubles in SUBROUTINE get_material_info"});
    out::line("");
    // The callable prints its lines between the header and the stop. As control never returns,
    // code behind a call to error can rely on the failed condition being absent.
    lines();
    stop();
}

// A text of the input entry the walk stands on; absent leaves `value` as it was.
bool input_text(entries& e, std::string_view specifier, std::string& value) {
    std::string v;
    if (!e.get(specifier, v)) return false;
    // Measured on the text as read, before trailing blanks are cut, so 90 characters go to
    // too_long_input even if the last one is a blank.
    if (v.size() > text_width)
        input_parser::too_long_input("value", block_entries::input_file(), e.line(), keyword, specifier,
                                     text_width, v.size());
    value = trimmed(v);
    return true;
}

// Walks the database keyword for the entry whose `specifier` equals `wanted`
// and then calls found() with the walk standing on it; returns whether one
// was found.
template <class Found>
bool find_database_entry(std::string_view db_keyword, std::string_view specifier, const std::string& wanted,
                         Found found) {
    std::string v;
    for (entries e(db_keyword, source::database); e.next();) {
        // Only the database side is trimmed here, so wanted must arrive without trailing blanks,
        // as texts from input_text and trimmed do.
        if (e.get(specifier, v) && trimmed(v) == wanted) {
            // The first match ends the search, and the walk object dies on return, so found must
            // copy out what it needs and keep no reference to it.
            found(e);
            return true;
        }
    }
    return false;
}

bool model_known(const std::string& model) {
    // The empty callback turns the search into a plain test of existence.
    return find_database_entry(models_db, "material-model", model, [](entries&) {});
}

[[noreturn]] void unknown_model(const std::string& model, int line) {
    error([&] {
        out::print({"ERROR: Do not know material-model specified in the input file"});
        out::print({"I`ve gotten ", "material-model", " = ", model});
        out::print({"Suspect entry was found in line no. ", line});
    });
}

// The line of the cluster numbers of a material.
void place_material_clusters(int material) {
    block_entries::place_numbered_list("$material", "material-number", material, "cluster-numbers");
}

} // namespace

void get_material_info(int number_of_clusters) {
    auto& info = module_type_material_info::material_info;

    block_entries::require_keyword<int>(keyword, "material-number");
    int number = 0;
    entries all(keyword);
    // The walk goes to the end so that walked() yields the number of entries, which then fixes the
    // size of both vectors below.
    while (all.next())
        all.get("material-number", number);
    const int n = all.walked();
    info.assign(static_cast<std::size_t>(n), type_material_info{});
    std::vector<bool> seen(static_cast<std::size_t>(n), false);

    for (entries e(keyword); e.next();) {
        e.get("material-number", number);
        // The range has to be tested before at1 uses the number as a position.
        if (number < 1 || number > n) {
            error([&] {
                out::print({"ERROR  keyword: ", std::string(keyword), " specifier: ", "material-number"});
                out::print({"Material numbers can`t be orderd ascendingly, starting at 1"});
                out::print({"I`ve gotten ", "material-number", " = ", number});
                out::print({"The total number of materials is ", n});
                block_entries::place_lines(e.line(), keyword, "material-number",
                                           block_entries::labels::compact);
            });
        }
        at1(info, number).material_number = number;
        at1(seen, number) = true;
    }
    // With n numbers that all lie in 1 to n, an empty slot means that another number came twice:
    // 1, 3, 3 leaves slot 2 unset. Passing this test therefore proves the numbers unique as well,
    // which the later walks rely on to give each entry its own record.
    if (std::find(seen.begin(), seen.end(), false) != seen.end()) {
        error([&] {
            out::print({"ERROR:  keyword: ", std::string(keyword), "  specifier: ", "material-number"});
            out::print({"Material numbering must be unique and dense!"});
            std::vector<int> numbers;
            for (const auto& r : info)
                numbers.push_back(r.material_number);
            cluster_entries::int_list_line({"I've gotten '", "material-number", "'s = "}, numbers);
            out::print({"Zeros indicate missing material number"});
            out::print({"Most likely, you used a number twice."});
            cluster_entries::place_numbers_outside(keyword, "material-number", n, "material");
        });
    }

    for (entries e(keyword); e.next();) {
        e.get("material-number", number);
        type_material_info& r = at1(info, number);
        const std::vector<int>* clusters = nullptr;
        e.get("cluster-numbers", clusters);
        // A material without cluster-numbers gets an empty list and so claims no cluster further
        // down.
        r.cluster_numbers = clusters ? *clusters : std::vector<int>{};
        // input_text leaves its target alone when the specifier is absent, so the field is cleared
        // first.
        r.alloy_function.clear();
        input_text(e, "alloy-function", r.alloy_function);
        std::string name;
        input_text(e, "material-name", name);
        // The line is kept along with the name because more specifiers are read from the same
        // entry before a message may need it.
        const int name_line = e.line();

        std::string model;
        const bool model_given = input_text(e, "material-model", model);
        const int model_line = model_given ? e.line() : 0;
        std::string default_model;
        // The callback fills default_model while the search stands on the database entry. The
        // return value tells whether the name is known, which decides between the two sets of
        // rules below.
        const bool known = find_database_entry(materials_db, "material-name", name, [&](entries& db) {
            std::string v;
            db.get("material-model", v);
            default_model = trimmed(v);
        });
        if (known) {
            // For a known name the model in the input overrides the one in the database, but it
            // must be one of the listed models.
            if (model_given && !model_known(model)) unknown_model(model, model_line);
            if (!model_given) model = default_model;
        } else {
            // An unknown name has no default to fall back on, so model and type are both required.
            // The type is merely tested for presence here and stored in the next walk.
            if (!model_given) {
                out::print({"material-model for material >>>", name, "<<< is not specified."});
                out::print({"material-model for unknown material name must be specified"});
                out::print({"as one of the models in the database."});
                out::print({"Unknown material name: >>>", name, "<<<"});
                out::print({"If you think that this material is already present in the"});
                out::print({"database file, please check again the material name for"});
                out::print({"consistency. (Note: Material names are case-sensitive.)"});
                out::print({"If you want to use a material name that is not included in"});
                out::print({"the database, you will have to specify the specifier 'material-model'."});
                out::line(" The name is none of the material-names of " + std::string(materials_db) +
                          " in the database " + trimmed(d_parameters::input_filenamec) + "; it stands at:");
                block_entries::place_lines(name_line, keyword, "material-name",
                                           block_entries::labels::compact);
                stop();
            }
            if (!model_known(model)) unknown_model(model, model_line);
            std::string type;
            if (!input_text(e, "material-type", type)) {
                error([&] {
                    out::print({"ERROR: Missing material-type of material-name = ", name});
                    out::print({"I need an entry for specifier >material-type< because the"});
                    out::print({"specified material-name is not known in the database!"});
                });
            }
        }
        // Writes the number straight into the record. The search also covers a default model taken
        // from the materials entry, which has not been compared with the model list up to this
        // point.
        const bool listed = find_database_entry(models_db, "material-model", model, [&](entries& db) {
            db.get("material-model-number", r.material_model_number);
        });
        if (!listed) {
            // Only a database entry can name a model that the model list lacks.
            error([&] {
                out::print({"ERROR: The material-model of a material in ", std::string(materials_db)});
                out::print({"is missing in ", std::string(models_db), " of the database."});
                out::print({"material-name  = ", name});
                out::print({"material-model = ", model});
            });
        }
        r.material_model = model;
        r.material_name = name;
        r.material_number = number;
    }

    // Has to run after the names are stored, since the database lookup goes by r.material_name. If
    // the input gives a type, the database is not asked.
    for (entries e(keyword); e.next();) {
        e.get("material-number", number);
        type_material_info& r = at1(info, number);
        std::string type;
        if (input_text(e, "material-type", type)) {
            r.material_type = type;
            continue;
        }
        bool type_present = false;
        const bool found =
            find_database_entry(materials_db, "material-name", r.material_name, [&](entries& db) {
                std::string v;
                // Kept apart from found, so that a missing database entry and an entry without a
                // type get different messages.
                type_present = db.get("material-type", v);
                type = trimmed(v);
            });
        if (!found) {
            error([&] {
                out::print({"ERROR: Missing material-type of material-name = ", r.material_name});
                out::print({"I need an entry for specifier >material-type< , because the"});
                out::print({"specified material-name is not known in the database!"});
            });
        }
        if (!type_present) {
            error([&] {
                out::print({"ERROR: Missing material-type of material-name = ", r.material_name});
                out::print({"I need an entry for specifier >material-type< in the database"});
                out::print({"Known material-name must have a material-type there!"});
            });
        }
        r.material_type = type;
    }

    for (const auto& r : info) {
        out::print({"material-number        = ", r.material_number});
        out::print({"material-name          = ", r.material_name});
        out::print({"material-model         = ", r.material_model});
        out::print({"material-model-number  = ", r.material_model_number});
        out::print({"material-type          = ", r.material_type});
        cluster_entries::int_list_line({"apply to clusters      = "}, r.cluster_numbers);
        if (r.material_model_number == 2 || r.material_model_number == 4)
            out::print({"alloy function         = ", r.alloy_function});
    }
    for (auto& r : info) {
        r.alloy_function_number = 0;
        r.alloy_function_instance = 0;
        r.transform_to_xyz = {};
    }

    auto& cluster_to_material = module_cluster_to_material::cluster_to_material;
    // Inverts the lists of the records: element c - 1 receives the material of cluster c, with 0
    // for none yet. max keeps a negative count from becoming a huge unsigned size.
    cluster_to_material.assign(static_cast<std::size_t>(std::max(number_of_clusters, 0)), 0);
    for (const auto& r : info) {
        for (int c : r.cluster_numbers) {
            if (c < 1 || c > number_of_clusters) {
                error([&] {
                    out::print({"ERROR: Wrong Cluster number!"});
                    out::print({"Give me a hint in which way I should apply the material      "});
                    out::print({"number ", r.material_number, " to the       "});
                    out::print({"cluster number ", c, ". This cluster number doesn`t exist! "});
                    // Where the material's clusters stand, and how many clusters there are.
                    out::print({"The device has region clusters 1 to", number_of_clusters,
                                "; the material's cluster numbers stand at:"});
                    place_material_clusters(r.material_number);
                });
            }
            int& owner = at1(cluster_to_material, c);
            // An owner is refused even if it is the same material: a list 2, 2 within one material
            // ends the run, unlike assign_regions, which merely warns when a cluster repeats a
            // region.
            if (owner != 0) {
                const int earlier = owner;
                error([&] {
                    out::print({"ERROR: Cluster number appears twice under keyword = $material"});
                    out::print({"You assigned to cluster number ", c, " already the material"});
                    out::print({"number ", earlier, ". Now, you are trying to"});
                    out::print({"convince me, that I should use another material number,      "});
                    out::print({"namely number ", r.material_number, ".      "});
                    out::print({"The cluster numbers of the two materials stand at:"});
                    place_material_clusters(earlier);
                    place_material_clusters(r.material_number);
                });
            }
            owner = r.material_number;
        }
    }
    // Three clusters with material 1 on clusters 1 and 3 leave 1, 0, 1, and the zero ends the run.
    // Past this test each cluster has exactly one material. With no clusters the table is empty
    // and the test passes.
    if (std::find(cluster_to_material.begin(), cluster_to_material.end(), 0) != cluster_to_material.end()) {
        error([&] {
            out::print({"ERROR: Found cluster(s) which consist of no material.        "});
            cluster_entries::int_list_line({"material numbers "}, cluster_to_material);
            out::print({"The positions with zeros are the cluster numbers which carry "});
            out::print({"no material information.                                     "});
        });
    }
}

} // namespace sq3
