// The quantum-model reader: the six name lists of the database, the model
// numbers and names of both input blocks, then the entries themselves.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/quantum_cluster/mod_get_quantum_models.hpp"
#include "input_parser/quantum_cluster/quantum_model_tables.hpp"
#include "input_parser/text_util.hpp"

#include <unordered_set>

namespace sq3::mod_get_quantum_models {

using block_entries::entries;
using block_entries::source;

// The checks below are written once for both carriers and take what differs from this table and
// the next. The values are matched by position, so they must follow the member order of
// carrier_words.
const carrier_words electron_words = {"$quantum-model-electrons",
                                      "conduction-band-numbers",
                                      "check_quantum_model_names_e",
                                      "conduction band",
                                      "cb-number      : ",
                                      10.0,
                                      true};
const carrier_words hole_words = {"$quantum-model-holes",
                                  "valence-band-numbers",
                                  "check_quantum_model_names_h",
                                  "valence band",
                                  "vb-number      : ",
                                  -10.0,
                                  false};

namespace {

// How one database list is loaded and what its count message says.
struct list_spec {
    std::string_view keyword;
    // An exact number, not a minimum: one named entry too many ends the run just as one too few
    // does.
    int entries;
    std::string_view first_line;
    std::string_view routine;
};

// Walks the block twice, first to count the named entries and then to collect them, so no list is
// built from a block with the wrong count. The list keeps the order of the database.
name_list load_list(const list_spec& spec) {
    int count = 0;
    for (entries e(spec.keyword, source::database); e.next();) {
        std::string name;
        // Entries without a model-name are left out here and in the second walk alike, so the list
        // ends up with exactly spec.entries elements.
        if (e.get("model-name", name)) ++count;
    }
    if (count != spec.entries) {
        out::print({std::string(spec.first_line)});
        out::print({"I`ve found ", count, " entries for "});
        out::print({input_parser::cat("Keyword   : ", spec.keyword)});
        out::print({"Specifier : model-name"});
        out::print({input_parser::cat("At the time of coding this subroutine, only ",
                                      std::to_string(spec.entries), " entries were")});
        out::print({"in the database for this quantity. In case you know what "});
        out::print({"you do, change the control of this error call in"});
        out::print({input_parser::cat("SUBROUTINE ", spec.routine, " contained")});
        out::print({"in SUBROUTINE get_quantum_models."});
        stop();
    }
    name_list list;
    for (entries e(spec.keyword, source::database); e.next();) {
        std::string name;
        if (!e.get("model-name", name)) continue;
        named_number n;
        // The list needs a string of its own, as name lasts only for this pass of the loop.
        n.name = std::string(model_names::field(name));
        // The result is not tested: an entry without a type number still enters the list, with the
        // number that named_number starts with.
        e.get("model-type-number", n.number);
        list.push_back(std::move(n));
    }
    return list;
}

// Model numbers unique within the block (checked by value, never sized by
// it), then every model name in the carrier's model list.
void check_quantum_model_names(const carrier_words& w, const name_list& models) {
    // Grows with the number of entries, not with the size of the numbers: a model numbered
    // 2000000000 costs one element.
    std::unordered_set<int> seen;
    // Two walks, so that a number below 1 is reported ahead of any repetition. For the numbers 2,
    // 2, 0 the message is about the 0, although the repeated 2 comes earlier in the input.
    for (int pass = 0; pass < 2; ++pass) {
        for (entries e(w.keyword); e.next();) {
            int number = 0;
            if (!e.get("model-number", number)) continue;
            // The first walk refuses numbers below 1, the second repeated ones.
            const bool positive = pass == 1;
            // In the first walk a number of 1 or more passes. In the second, insert reports false
            // in its second member when the number is already in the set, so 1, 2, 1 stops at the
            // third entry.
            if (pass == 0 ? number >= 1 : seen.insert(number).second) continue;
            out::print({input_parser::cat("ERROR in SUBROUTINE ", w.check_routine)});
            out::print({"contained in SUBROUTINE get_quantum_models."});
            if (positive) {
                out::print({"Quantum models in input file are not numbered unique. "});
                out::print({"Found quantum model number already in use. "});
            } else {
                out::print({"Quantum model numbers must be 1 or larger. "});
            }
            out::print({input_parser::cat("Keyword        : ", w.keyword)});
            out::print({"Specifier      : model-number"});
            out::print({"model-number   : ", number});
            out::print({"Line           : ", e.line()});
            stop();
        }
    }
    // Names are looked at only after all numbers of the block have passed.
    model_names::check_entry_names(w.keyword, "model-name", models, "Quantum model");
}

// A name given for an optional specifier must be in its list.
void check_optional_names(const carrier_words& w, std::string_view specifier, const name_list& list,
                          std::string_view what, bool list_possible) {
    for (entries e(w.keyword); e.next();) {
        int number = 0;
        // Entries without a model-number are passed over, as in check_quantum_model_names, so a
        // wrong name in such an entry is not reported here.
        if (!e.get("model-number", number)) continue;
        std::string name;
        // An entry that does not give the specifier is fine; only a name that is present gets
        // compared with the list.
        if (!get_name(e, specifier, name)) continue;
        if (!known(list, name))
            model_names::unknown_name(what, name, w.keyword, specifier, e.line(),
                                      list_possible ? &list : nullptr);
    }
}

} // namespace

// Stands outside the unnamed namespace, so that code in other source files can print the same two
// lines ahead of its own message.
void entry_error_head() {
    out::print({"Error check_for_unique_clustering"});
    out::print({"contained in SUBROUTINE get_quantum_models."});
}

// All six lists are loaded before the input is looked at, so a database with a wrong number of
// entries ends the run even if the input has no quantum-model block. The lists live only for this
// call and are handed on by reference or pointer to the checks.
void get_quantum_models() {
    static constexpr std::string_view new_model = "Oh oh - you`re trying something new ?";
    static constexpr std::string_view new_method = "Oh oh - you`re trying something new?";
    model_lists lists;
    // The numbers 2, 4, 3, 3, 3 and 2 in these calls are the expected entries per list. A model
    // added to the database needs its number raised here too, or load_list stops the run.
    lists.models_e = load_list({"$quantum-models-electrons", 2, new_model, "get_quantum_model_names_e"});
    lists.models_h = load_list({"$quantum-models-holes", 4, new_model, "get_quantum_model_names_h"});
    lists.separation_e =
        load_list({"$separation-models-electrons", 3, new_model, "get_separation_model_names_e"});
    lists.separation_h =
        load_list({"$separation-models-holes", 3, new_model, "get_separation_model_names_h"});
    lists.integration =
        load_list({"$method-of-brillouin-zone-integration", 3, new_method, "get_integration_model_names"});
    lists.k_range_methods =
        load_list({"$k-range-determination-methods", 2, new_method, "get_k_range_det_models"});

    // Comes before the optional names, so errors in the numbers or names of the models are
    // reported first, those of the electrons ahead of those of the holes.
    check_quantum_model_names(electron_words, lists.models_e);
    check_quantum_model_names(hole_words, lists.models_h);
    // Each carrier has its own list of separation models. The false makes check_optional_names
    // pass a null pointer in place of the list of possible names; the calls further down pass the
    // list.
    check_optional_names(electron_words, "separation-model", lists.separation_e, "Separation model", false);
    check_optional_names(hole_words, "separation-model", lists.separation_h, "Separation model", false);
    // Electrons and holes share one list here, and again for the k-range methods, so one loop
    // serves both blocks.
    for (const carrier_words* w : {&electron_words, &hole_words})
        check_optional_names(*w, "method-of-brillouin-zone-integration", lists.integration,
                             "Integration model", true);
    for (const carrier_words* w : {&electron_words, &hole_words})
        check_optional_names(*w, "k-range-determination-method", lists.k_range_methods,
                             "k range determination model", true);

    // Runs last, when the model numbers are known to be positive and unique within each block and
    // the given names have been compared with their lists.
    check_for_unique_clustering(lists);
}

} // namespace sq3::mod_get_quantum_models
