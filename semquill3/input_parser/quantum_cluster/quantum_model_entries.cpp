// The entries of "$quantum-model-electrons" and "$quantum-model-holes": the
// clusters and bands they name, and per band the model type, methods,
// eigenvalue counts, energies, axes, separation model, boundary conditions
// and k points, each band of a cluster owned by at most one entry.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/superlattice.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/quantum_cluster/quantum_model_tables.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <unordered_map>

namespace sq3::mod_get_quantum_models {

namespace {

using block_entries::entries;
namespace qm = mod_qm_cluster_grid_points;

// Gives int_list something that outlives the call to refer to when a specifier is absent.
const std::vector<int> no_numbers;

// An absent specifier and an empty list look the same to the caller. Code that must tell them
// apart calls get itself.
const std::vector<int>& int_list(entries& e, std::string_view specifier) {
    const std::vector<int>* v = nullptr;
    return e.get(specifier, v) ? *v : no_numbers;
}

void list_line(std::string_view label, const std::vector<int>& values) {
    std::vector<out::item> items{std::string(label)};
    for (int v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

// After the stop on active clusters that no quantum model names: where each
// such cluster stands, and the cluster lists of the models, which leave it out.
void place_clusters_without_model(const std::vector<int>& clusters) {
    for (int c : clusters) {
        // The block is walked from its start again for each cluster, and the break ends the walk
        // at the first entry with the wanted number.
        for (entries e("$quantum-cluster"); e.next();) {
            int number = 0;
            if (!e.get("cluster-number", number) || number != c) continue;
            out::line(" Quantum cluster " + std::to_string(c) + " stands at:");
            block_entries::place_lines(e, block_entries::labels::compact);
            break;
        }
    }
    // Remembers whether a list was printed: the heading appears once, before the first list, and
    // the closing line only when neither block has one.
    bool listed = false;
    for (const carrier_words* w : {&electron_words, &hole_words}) {
        for (entries e(w->keyword); e.next();) {
            const std::vector<int>* list = nullptr;
            if (!e.get("cluster-numbers", list)) continue;
            if (!listed) out::line(" The quantum models name these clusters:");
            listed = true;
            list_line("cluster-numbers =", *list);
            block_entries::place_lines(e, block_entries::labels::compact);
        }
    }
    if (!listed)
        out::line(" No entry of " + std::string(electron_words.keyword) + " or " +
                  std::string(hole_words.keyword) + " gives cluster-numbers.");
}

// The cluster numbers of both blocks: in range, none twice in one entry,
// and a model for every active cluster.
void cluster_pass() {
    // With no quantum cluster defined n is 0, so any cluster number named in a model fails one of
    // the two range tests below.
    const int n = qm::n_qm_clusters_defined;
    // One set of marks serves both blocks, so a cluster counts as provided for when either the
    // electron or the hole entries name it.
    std::vector<int> marks(static_cast<std::size_t>(n), 0);
    for (const carrier_words* w : {&electron_words, &hole_words}) {
        for (entries e(w->keyword); e.next();) {
            const std::vector<int>* list = nullptr;
            if (!e.get("cluster-numbers", list)) continue;
            // Counting the values first lets the pass below report a repeated number at its first
            // occurrence. For the list 2 5 2 the count of 2 starts at 2, and passing the first 2
            // leaves 1, which is above 0 and stops the run.
            std::unordered_map<int, int> later; // occurrences not yet passed
            for (int v : *list)
                ++later[v];
            for (int v : *list) {
                --later[v];
                // The tests run element by element, so the earliest bad element decides the
                // message: with 5 clusters, the list 2 2 9 is reported for the repeated 2, not for
                // the 9.
                if (v < 1) {
                    out::print({"ERROR - undefined cluster number ", v});
                    out::print({"Quantum cluster number must be positive!"});
                    out::print({"Input found in line no. ", e.line()});
                    stop();
                }
                if (v > n) {
                    out::print({"ERROR - undefined cluster number ", v});
                    out::print({"applied to quantum model."});
                    out::print({"Maximum defined cluster number is ", n});
                    out::print({"Input found in line no. ", e.line()});
                    stop();
                }
                if (later[v] > 0) {
                    out::print({"ERROR - cluster number ", v, "already used in"});
                    out::print({"in this quantum model definition."});
                    out::print({"Input found in line no. ", e.line()});
                    stop();
                }
                // Reached only by numbers from 1 to n, which keeps the index inside marks.
                at1(marks, v) = 1;
            }
        }
    }
    // Missing clusters are collected rather than stopped on at once, so that one run reports them
    // all together with their places in the input.
    std::vector<int> without_model;
    for (int c = 1; c <= n; ++c) {
        // An inactive cluster may go without a model.
        if (at1(marks, c) != 0 || !qm::cluster_active[static_cast<std::size_t>(c - 1)]) continue;
        out::print({"ERROR - I need a model for active quantum-cluster ", c});
        out::print({"Computers do what you want - sometimes. However, a hint"});
        out::print({"what you want - if you know - would be useful. "});
        without_model.push_back(c);
    }
    if (without_model.empty()) return;
    place_clusters_without_model(without_model);
    stop();
}

// The highest band number named per cluster.
void band_maxima(const carrier_words& w, carrier_tables& t) {
    // Indexing by cluster number below relies on cluster_pass having limited the numbers to 1 to
    // n. Zero means that no entry names a band for the cluster, and make then gives it an empty
    // row.
    t.max_min.assign(static_cast<std::size_t>(qm::n_qm_clusters_defined), 0);
    t.max_line.assign(t.max_min.size(), 0);
    for (entries e(w.keyword); e.next();) {
        const std::vector<int>* clusters = nullptr;
        if (!e.get("cluster-numbers", clusters)) continue;
        const std::vector<int>& bands = int_list(e, w.band_specifier);
        // Bands are addressed from 1 in the tables, so a smaller number has to end the run before
        // any table is indexed with it.
        if (std::any_of(bands.begin(), bands.end(), [](int b) { return b < 1; })) {
            entry_error_head();
            out::print({"A band number < 1 does not exist"});
            out::print({input_parser::cat("Keyword            : ", w.keyword)});
            out::print({input_parser::cat("Specifier          : ", w.band_specifier)});
            list_line("band numbers found : ", bands);
            out::print({"Line               : ", e.line()});
            stop();
        }
        // max_element may not be dereferenced on an empty list; 0 stands in and raises no maximum.
        const int m = bands.empty() ? 0 : *std::max_element(bands.begin(), bands.end());
        for (int c : *clusters)
            if (m > at1(t.max_min, c)) {
                // The strict comparison keeps the line of the first entry that reaches the
                // maximum. If one entry gives clusters 1 and 2 band 1, and a later one gives
                // cluster 2 bands 1 and 3, max_min ends as 1, 3 and only the line of cluster 2
                // moves to the later entry.
                at1(t.max_min, c) = m;
                at1(t.max_line, c) = e.line();
            }
    }
}

// The reads of one entry. Pairs are (cluster, band): clusters in list
// order, for each the bands in list order.
class entry_reader {
  public:
    // Only references are kept, so the entry, the words, the tables and the lists must outlive the
    // reader. The tables are shared by the readers of one carrier, which is how an entry sees what
    // earlier entries have claimed.
    entry_reader(entries& e, const carrier_words& w, carrier_tables& t, const model_lists& lists)
        : e_(e), w_(w), t_(t), lists_(lists) {}

    // The order of the reads matters in places: the model type is claimed first, so a band used by
    // two entries is normally reported as a conflict of quantum models and not of one of its
    // methods.
    void read(int model_number) {
        model_number_ = model_number;
        clusters_ = int_list(e_, "cluster-numbers");
        std::string name;
        get_name(e_, "model-name", name);
        bands_ = int_list(e_, w_.band_specifier);
        owned("Quantum model", "is already in use by another quantum model. ", t_.types_for_cluster,
              number_of(w_.electrons ? lists_.models_e : lists_.models_h, name));
        // An absent method is 0, the same value that marks a free band, so storing it claims
        // nothing. The test in owned still runs and stops if another entry has already set a
        // method there.
        const int integration = get_name(e_, "method-of-brillouin-zone-integration", name)
                                    ? number_of(lists_.integration, name)
                                    : 0;
        owned("Integration model", "is already in use by another integration model.", t_.int_meth,
              integration);
        const bool k_range_given = get_name(e_, "k-range-determination-method", name);
        const int k_method = k_range_given ? number_of(lists_.k_range_methods, name) : 0;
        owned("k range determination model",
              w_.electrons ? "is already in use by another determination model. "
                           : "is already in use by another determination model.",
              t_.k_range_meth, k_method);
        // name is reused by the earlier reads, so k_range_given is tested first; without it the
        // text need not belong to this specifier. Only the method k-max-input reads k-range; with
        // other methods the table keeps the 0.0 of make.
        if (k_range_given && input_parser::rtrim(name) == "k-max-input") {
            double k_range = 0.0;
            if (!e_.get("k-range", k_range)) {
                out::print({input_parser::cat("Error ", w_.keyword, ":")});
                out::print({"If 'k-range-determination-method = k-max-input' then specifier"});
                out::print({"'k-range = (double)' must be present."});
                stop();
            }
            // Follows the rule of owned for a table of doubles, with 0.0 as the mark of a free
            // band.
            for_pairs([&](int c, int b) {
                double& stored = at1(at1(t_.k_range, c), b);
                if (stored != 0.0)
                    owner_error("k range", "is already in use by another k range specifier.", c, b);
                stored = k_range;
            });
        }
        per_band_values();
        // The axes must be stored before the boundary conditions are read, because the warnings at
        // the end of boundary_conditions compare the two.
        axes();
        separation_model();
        boundary_conditions();
        k_points();
    }

  private:
    // Runs nothing when either list is empty. A check placed inside f therefore applies only to
    // entries that name at least one cluster and one band.
    template <class F> void for_pairs(F f) const {
        for (int c : clusters_)
            for (int b : bands_)
                f(c, b);
    }

    [[noreturn]] void owner_error(std::string_view what, std::string_view tail, int c, int b) const {
        entry_error_head();
        out::print({input_parser::cat(what, " assigned to a ", w_.band_word, " number which")});
        out::print({std::string(tail)});
        out::print({input_parser::cat("Keyword        : ", w_.keyword)});
        out::print({"model-number   : ", model_number_});
        out::print({"cluster-number : ", c});
        out::print({std::string(w_.band_label), b});
        stop();
    }

    // A band of a cluster takes a value only while its stored one is 0.
    void owned(std::string_view what, std::string_view tail, std::vector<std::vector<int>>& table,
               int value) {
        // A band listed twice in one entry is caught as well: the second visit finds the nonzero
        // value that the first one stored. The pairs before a conflict have already been written,
        // which does not matter as the run ends.
        for_pairs([&](int c, int b) {
            int& stored = at1(at1(table, c), b);
            if (stored != 0) owner_error(what, tail, c, b);
            stored = value;
        });
    }

    // Shared by the checks that compare the length of a value list with the number of bands. The
    // labels come in as arguments because their wording and padding differ by carrier and
    // specifier. It does not return, so the code after such a check can rely on equal lengths.
    [[noreturn]] void count_error(std::initializer_list<std::string_view> head, std::string_view band_label,
                                  std::string_view value_label, std::string_view band_count_label,
                                  std::string_view value_count_label, const std::vector<out::item>& values,
                                  std::size_t n_values) const {
        entry_error_head();
        for (auto h : head)
            out::print({std::string(h)});
        out::print({w_.electrons ? "conduction bands specified." : "valence bands specified."});
        out::print({input_parser::cat("Keyword        : ", w_.keyword)});
        out::print({input_parser::cat("Specifier      : ", e_.specifier())});
        out::print({"Line           : ", e_.line()});
        list_line(band_label, bands_);
        std::vector<out::item> items{std::string(value_label)};
        items.insert(items.end(), values.begin(), values.end());
        out::line(fortran_format::free_format(items));
        out::print({std::string(band_count_label), static_cast<int>(bands_.size())});
        out::print({std::string(value_count_label), static_cast<int>(n_values)});
        stop();
    }

    // Turns integers or doubles into output items, so that count_error itself need not be a
    // template.
    template <class T> static std::vector<out::item> items_of(const std::vector<T>& v) {
        return std::vector<out::item>(v.begin(), v.end());
    }

    // Each list read here runs parallel to the band list: value j belongs to the j-th band named,
    // not to band number j. The same values go to every cluster of the entry.
    void per_band_values() {
        const bool el = w_.electrons;
        const std::string_view n_bands_wide = el ? "Number of conduction bands                 : "
                                                 : "Number of valence bands                    : ";
        const std::vector<int>* counts = nullptr;
        // An entry without clusters has nowhere to store values, so its list is not checked
        // either.
        if (e_.get("number-of-eigenvalues-per-band", counts) && !clusters_.empty()) {
            if (counts->size() != bands_.size())
                count_error({"I need as many numbers for the number of",
                             "eigenvalues for each band as total number of"},
                            el ? "conduction-band-numbers       : " : "valence-band-numbers           : ",
                            el ? "number-of-eigenvalues-per-band: " : "number-of-eigenvalues-per-band : ",
                            n_bands_wide, "Number of 'number-of-eigenvalues-per-band's: ", items_of(*counts),
                            counts->size());
            // A band solved for no state gives no result: refused before a
            // count below 1 sizes the tables of its states.
            if (std::any_of(counts->begin(), counts->end(), [](int n) { return n < 1; })) {
                entry_error_head();
                out::print({"Every number of eigenvalues per band must be at least 1."});
                out::print({input_parser::cat("Keyword        : ", w_.keyword)});
                out::print({input_parser::cat("Specifier      : ", e_.specifier())});
                out::print({"Line           : ", e_.line()});
                list_line("number-of-eigenvalues-per-band: ", *counts);
                stop();
            }
            store(t_.eigv, *counts);
        }
        // Both occupancy limits are optional and independent of each other; where one is absent,
        // its table keeps the -1.0 of make.
        for (const bool minimum : {true, false}) {
            const std::string spec = minimum ? "occupy-exactly-min-eigenvalues-per-band"
                                             : "occupy-exactly-max-eigenvalues-per-band";
            const std::vector<double>* v = nullptr;
            if (!e_.get(spec, v) || clusters_.empty()) continue;
            if (v->size() != bands_.size())
                count_error({"I need as many numbers for the number of occupied eigenstates",
                             "eigenstates for each band as total number of"},
                            el ? "conduction-band-numbers:                 "
                               : "valence-band-numbers:                    ",
                            spec + ": ",
                            el ? "Number of conduction bands:                           "
                               : "Number of valence bands:                              ",
                            "Number of '" + spec + "'s: ", items_of(*v), v->size());
            store(minimum ? t_.occupancy_min : t_.occupancy_max, *v);
        }
        // Without this specifier the bands keep the starting energy that make received for the
        // carrier.
        const std::vector<double>* emax = nullptr;
        if (e_.get("maximum-energy-for-eigenstates", emax) && !clusters_.empty()) {
            if (emax->size() != bands_.size())
                count_error({"I need as many numbers for the maximum energy of the",
                             "eigenstates for each band as total number of"},
                            el ? "conduction-band-numbers       : " : "valence-band-numbers          : ",
                            "maximum-energy-for-eigenstates: ", n_bands_wide,
                            "Number of 'maximum-energy-for-eigenstates's: ", items_of(*emax), emax->size());
            store(t_.emax, *emax);
        }
    }

    // Needs at least as many values as bands, which the callers ensure by comparing the sizes
    // first. With bands 1 and 3 and values 10 and 4, band 1 of each cluster gets 10, band 3 gets
    // 4, and band 2, if the row has one, is left alone.
    template <class T> void store(std::vector<std::vector<T>>& table, const std::vector<T>& values) {
        for (int c : clusters_)
            for (std::size_t j = 0; j < bands_.size(); ++j)
                at1(at1(table, c), bands_[j]) = values[j];
    }

    // The input can only confirm the simulation orientation, not change it: the stored directions
    // come from the orientation whether or not the specifier is given.
    void axes() {
        const auto& orientation = module_common_masks::simulation_orientation;
        const std::vector<int>* given = nullptr;
        if (e_.get("quantization-along-axes", given)) {
            const bool three = given->size() == 3;
            // The length is tested before the comparison, since std::equal reads as many
            // orientation elements as the input has numbers.
            if (!three || !std::equal(given->begin(), given->end(), orientation.begin())) {
                entry_error_head();
                if (three) {
                    out::print({"Quantization axes have to be identical to simulation orientation."});
                    out::print({"for so long!"});
                } else {
                    out::print({"Quantization axes have to be specified by 3 numbers."});
                }
                out::print({input_parser::cat("Keyword        : ", w_.keyword)});
                out::print({"Specifier      : quantization-along-axes"});
                list_line("Value Specifier: ", *given);
                out::print({"Line           : ", e_.line()});
                stop();
            }
        }
        std::array<double, 3> row{};
        for (std::size_t d = 0; d < 3; ++d)
            row[d] = static_cast<double>(orientation[d]);
        for_pairs([&](int c, int b) { at1(at1(t_.dirs, c), b) = row; });
    }

    void separation_model() {
        std::string value;
        get_name(e_, "separation-model", value);
        const std::string_view v = input_parser::rtrim(value);
        // Translates input words into the words kept in the model record: energy becomes
        // max_energy and edge-model becomes edge_model. The comparison is exact, after trailing
        // blanks are trimmed.
        const char* stored = v == "eigenvalue"   ? "eigenvalue"
                             : v == "energy"     ? "max_energy"
                             : v == "edge-model" ? "edge_model"
                                                 : nullptr;
        // For any other word stored is null and nothing is written, so the table keeps its initial
        // "eigenvalue".
        if (stored) for_pairs([&](int c, int b) { at1(at1(t_.sep_mod, c), b) = stored; });
        // Only the presence of the matching specifier is tested here; per_band_values has already
        // checked and stored its values. The model edge-model needs neither of the two.
        if (v == "eigenvalue") {
            const std::vector<int>* counts = nullptr;
            if (!e_.get("number-of-eigenvalues-per-band", counts))
                stop("For separation model 'eigenvalue' specifier  'number-of-eigenvalues-per-band' must be "
                     "present.");
        } else if (v == "energy") {
            const std::vector<double>* emax = nullptr;
            if (!e_.get("maximum-energy-for-eigenstates", emax))
                stop("For separation model 'energy' specifier  'maximum-energy-for-eigenstates' must be "
                     "present.");
        }
    }

    // The row of the table is the code, so the order of the rows must not change. Three spellings
    // per word are accepted: DIRICHLET gives 1, while a spelling such as DiRiChLeT gives -1.
    static int boundary_code(std::string_view v) {
        static constexpr std::string_view accepted[4][3] = {{"Neumann", "neumann", "NEUMANN"},
                                                            {"Dirichlet", "dirichlet", "DIRICHLET"},
                                                            {"mixed", "Mixed", "MIXED"},
                                                            {"periodic", "Periodic", "PERIODIC"}};
        for (int code = 0; code < 4; ++code)
            for (auto a : accepted[code])
                if (v == a) return code;
        return -1;
    }

    void boundary_conditions() {
        static constexpr std::string_view direction[3] = {"100", "010", "001"};
        for (std::size_t d = 0; d < 3; ++d) {
            const std::string spec = input_parser::cat("boundary-condition-", direction[d]);
            std::string value;
            // A direction without a specifier keeps the 0 of make, which is the code for Neumann.
            if (!get_name(e_, spec, value)) continue;
            const int code = boundary_code(input_parser::rtrim(value));
            for_pairs([&](int c, int b) {
                // Tested inside the loop, so an unknown word stops the run only when the entry has
                // a pair to store it for.
                if (code < 0) {
                    out::print({"Error in input file:"});
                    out::print({input_parser::cat("Keyword: ", w_.keyword)});
                    out::print({input_parser::cat("Specifier '", spec, "' must be either")});
                    out::print({"'neumann', 'dirichlet' or 'periodic'."});
                    stop();
                }
                at1(at1(t_.bcon, c), b)[d] = code;
                // The periodic code also sets run-wide superlattice flags for this direction. They
                // belong to no single cluster, and one periodic band is enough to turn them on; no
                // other code turns them off here.
                if (code == 3) {
                    superlattice::superlattice2dlv_sim[d] = true;
                    superlattice::superlattice3dlv[d] = true;
                }
            });
        }
        // Runs after all three directions are stored, since the warnings compare the directions of
        // a band with one another.
        for_pairs([&](int c, int b) { warnings(at1(at1(t_.dirs, c), b), at1(at1(t_.bcon, c), b)); });
    }

    // Quantized directions of one band with differing conditions are
    // reported once per condition found among them.
    void warnings(const std::array<double, 3>& m, const std::array<int, 3>& k) const {
        // Builds a mask of the quantized directions that have condition v and compares it with the
        // mask m of all quantized directions. any tells that v occurs among them, and differs that
        // v does not hold for all of them. Directions with m equal to 0 influence neither,
        // whatever their condition.
        auto selected = [&](int v, bool& any, bool& differs) {
            any = differs = false;
            for (std::size_t d = 0; d < 3; ++d) {
                const double s = (k[d] == v && m[d] != 0.0) ? 1.0 : 0.0;
                any = any || s == 1.0;
                differs = differs || s != m[d];
            }
        };
        for (int v = 0; v <= 2; ++v) {
            bool any = false, differs = false;
            selected(v, any, differs);
            // With m = (1, 1, 0) and k = (1, 0, 0), v = 0 gives the mask (0, 1, 0) and v = 1 gives
            // (1, 0, 0); both differ from m, so two warnings appear. With k = (1, 1, 0) the mask
            // for v = 1 equals m, and no warning is printed.
            if (!(any && differs)) continue;
            if (v == 2 && !w_.electrons) {
                out::print({" Warning check_for_unique_clustering, SUBROUTINE: get_quantum_models:"});
                out::print({" Different boundary conditions for one quantum region not tested yet!"});
                out::print({" They were tested for R. Ardeval's box-integration routines only."});
                continue;
            }
            out::print({v == 2 ? "Warning check_for_unique_clustering, SUBROUTINE: get_quantum_models"
                               : "Warning check_for_unique_clustering, SUBROUTINE: get_quantum_models:"});
            out::print({"Different boundary conditions for one quantum region not tested yet!"});
            out::print({"They were tested for R. Ardeval's box-integration routines only."});
        }
        // Periodic conditions are warned about even when all quantized directions share them. For
        // m = (1, 1, 0), k = (3, 3, 0) prints only the first message, and k = (3, 0, 0) prints the
        // second as well.
        bool any = false, differs = false;
        selected(3, any, differs);
        if (!any) return;
        out::print({" Warning check_for_unique_clustering, SUBROUTINE: get_quantum_models."});
        out::print({" Periodic boundary conditions not tested yet for every discretization method of quantum "
                    "cluster."});
        if (!differs) return;
        out::print({"Warning check_for_unique_clustering, SUBROUTINE: get_quantum_models:"});
        out::print({"Different boundary conditions for one quantum cluster not tested yet for every "
                    "discretization method."});
        out::print({"They were tested for box-integration routines."});
    }

    // Ends the run, so its callers go on to store the value only when it is zero or more.
    void negative_count(const std::string& spec, int value, std::string_view what) const {
        out::print({"Nonsense value in input file."});
        out::print({input_parser::cat("Keyword   = ", w_.keyword)});
        out::print({input_parser::cat("Specifier = ", spec)});
        out::print({"Line      = ", e_.line()});
        out::print({std::string(what), value});
        stop();
    }

    // Each k point, of the superlattice directions or parallel to the
    // layers, is a solve of the cluster's Hamiltonian at every step of the
    // run: as many points as a bias sweep may have steps would already run
    // for days. The memory the points' states take is checked where they are
    // allocated.
    void at_most_a_million(const std::string& spec, int value, std::string_view what) const {
        constexpr int most_points = 1000000;
        // The limit itself is still accepted: 1000000 passes and 1000001 stops the run.
        if (value <= most_points) return;
        out::print({input_parser::cat("Too many ", what, " in input file.")});
        out::print({input_parser::cat("Keyword   = ", w_.keyword)});
        out::print({input_parser::cat("Specifier = ", spec)});
        out::print({"Line      = ", e_.line()});
        out::print({input_parser::cat("Number of ", what, " ="), value});
        out::print({"At most ", most_points, " points are taken: each is a solve of the Hamiltonian."});
        stop();
    }

    void k_points() {
        static constexpr std::string_view direction[3] = {"100", "010", "001"};
        for (std::size_t d = 0; d < 3; ++d) {
            const std::string spec = input_parser::cat("num-ks-", direction[d]);
            int value = 0;
            // A direction that is not given keeps the single k point set by make.
            if (!e_.get(spec, value)) continue;
            // Stands outside the loop over pairs, so the upper limit is enforced even for an entry
            // that names no cluster or band, whereas the test for negative values needs a pair.
            at_most_a_million(spec, value, "k points in superlattice direction");
            for_pairs([&](int c, int b) {
                if (value < 0) negative_count(spec, value, "Number of k points in superlattice direction =");
                at1(at1(t_.num_ks, c), b)[d] = value;
            });
        }
        int value = 0;
        if (!e_.get("num-kp-parallel", value)) return;
        at_most_a_million("num-kp-parallel", value, "k points for parallel integration");
        for_pairs([&](int c, int b) {
            if (value < 0)
                negative_count("num-kp-parallel", value, "Number of k points for parallel integration =");
            at1(at1(t_.num_kpar, c), b) = value;
            // The input line is kept with the count so that a later message can point to it; 0
            // marks a count that was not given.
            at1(at1(t_.num_kpar_line, c), b) = e_.line();
        });
    }

    entries& e_;
    const carrier_words& w_;
    carrier_tables& t_;
    const model_lists& lists_;
    // Kept only for the message of owner_error; no table stores it.
    int model_number_ = 0;
    std::vector<int> clusters_, bands_;
};

// Each entry gets its own reader, while t collects the results of the whole block.
void entry_loop(const carrier_words& w, carrier_tables& t, const model_lists& lists) {
    for (entries e(w.keyword); e.next();) {
        int model_number = 0;
        // An entry without a model number is passed over and stores nothing, although band_maxima
        // has already counted its bands towards the table sizes.
        if (!e.get("model-number", model_number)) continue;
        entry_reader(e, w, t, lists).read(model_number);
    }
}

} // namespace

// Needs max_min, which band_maxima fills. Each table gets one row per cluster with as many
// elements as the cluster's highest band number: max_min = 1, 3 gives rows of one and three
// elements. Bands below the maximum that no entry names exist too and keep the initial values.
void carrier_tables::make(double initial_emax) {
    const std::size_t n = max_min.size();
    auto sized = [&](auto& table, const auto& initial) {
        table.assign(n, {});
        for (std::size_t c = 0; c < n; ++c)
            table[c].assign(static_cast<std::size_t>(max_min[c]), initial);
    };
    // Zero is more than a default here: owned takes it as the sign of a free band, as it does for
    // int_meth and k_range_meth. Another initial value would make the first claim look like a
    // conflict.
    sized(types_for_cluster, 0);
    sized(eigv, 0);
    // The starting energy is an argument because electrons and holes each bring their own.
    sized(emax, initial_emax);
    sized(occupancy_max, -1.0);
    sized(occupancy_min, -1.0);
    sized(dirs, std::array<double, 3>{});
    sized(bcon, std::array<int, 3>{});
    sized(sep_mod, std::string("eigenvalue"));
    sized(num_ks, std::array<int, 3>{1, 1, 1});
    sized(num_kpar, 1);
    sized(num_kpar_line, 0);
    sized(int_meth, 0);
    sized(k_range_meth, 0);
    sized(k_range, 0.0);
}

// Runs the whole check in a fixed order: cluster numbers first, because they index the per-cluster
// maxima; then the maxima, which size the tables; then the entries, which fill them. Electrons and
// holes have separate tables, so the same cluster and band number may appear in both blocks
// without conflict.
void check_for_unique_clustering(const model_lists& lists) {
    cluster_pass();
    // The band numbers size the tables, so they are checked against the
    // materials first.
    carrier_tables e, h;
    band_maxima(electron_words, e);
    band_maxima(hole_words, h);
    check_band_counts(e, h);
    e.make(electron_words.initial_emax);
    entry_loop(electron_words, e, lists);
    h.make(hole_words.initial_emax);
    entry_loop(hole_words, h, lists);
    // The tables are checked once both blocks are complete, and the model records are built only
    // if that check lets the run continue.
    check_tables(e, h);
    build_qm_models(e, h);
    check_hole_kp_models(h);
}

} // namespace sq3::mod_get_quantum_models
