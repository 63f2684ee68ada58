// "$numeric-control": exchange-correlation, Coulomb matrix elements and
// excitons, the bulk tight-binding models and the CBR lead modes. All of
// these are single settings, confirmed for every entry that gives them.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/numeric_control_handlers.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <algorithm>
#include <type_traits>

namespace sq3::get_control_numeric::detail {

namespace cn = control_numeric;

namespace {

// Each accepted spelling rewrites all three flags together, so a later entry replaces an earlier
// one completely: "LSDA" followed by "LDA-exchange" leaves only the exchange flag set, with
// nothing of the polarized choice remaining.
void add_exchange_correlation(std::vector<handler>& h) {
    h.push_back(
        {"exchange-correlation", kind::text, [](entry& e) {
             // Builds the action of one row; the three bools are passed as polarized, exchange,
             // correlation. The inner lambda copies them because the parameters are gone by the
             // time choose runs the action. "LSDA-correlation" passes (true, false, true):
             // spin-polarized, without exchange, with correlation.
             const auto set = [](bool polarized, bool exchange, bool correlation, std::string_view echo) {
                 return [=](entry&) {
                     cn::xc_polarizedl = polarized;
                     cn::xc_exchangel = exchange;
                     cn::xc_correlationl = correlation;
                     out::line(echo);
                 };
             };
             choose(
                 e,
                 {{{"no", "No", "NO"},
                   set(false, false, false,
                       " Program will not calculate exchange and correlation potentials.")},
                  {{"LDA", "lda"},
                   set(false, true, true,
                       " Program will calculate exchange and correlation potentials as a functional of the "
                       "density in LDA.")},
                  {{"LSDA", "lsda"},
                   set(true, true, true,
                       " Program will calculate exchange and correlation potentials as a functional of the "
                       "density in LSDA.")},
                  {{"LDA-exchange", "lda-exchange"},
                   set(false, true, false,
                       " Program will calculate exchange potential as a functional of the density in LDA.")},
                  {{"LDA-correlation", "lda-correlation"},
                   set(false, false, true,
                       " Program will calculate correlation potential as a functional of the density in "
                       "LDA.")},
                  {{"LSDA-exchange", "lsda-exchange"},
                   set(true, true, false,
                       " Program will calculate exchange potential as a functional of the density in LSDA.")},
                  {{"LSDA-correlation", "lsda-correlation"},
                   set(true, false, true,
                       " Program will calculate correlation potential as a functional of the density in "
                       "LSDA.")}},
                 [](const entry& r) {
                     // Written out instead of calling report, which prints its messages in free
                     // format; the fixed format "(A,A)" joins both parts in one line. The located
                     // lines and the stop therefore have to be given here as well.
                     out::write("(A,A)", {" Input for this flag should be 'no' (default), 'LDA', 'LSDA', ",
                                          "'LDA-exchange', LDA-correlation, 'LSDA-exchange' or "
                                          "'LSDA-correlation'."});
                     located_lines(r, style::wide_12);
                     stop();
                 });
         }});
    // single() points all three dimension slots at one variable, so an entry of any dimension sets
    // the flag and the last one that gives it decides. The row leaves w at its default, which
    // echoes for each such entry.
    h.push_back(flag_setting({"coulomb-matrix-element",
                              single(cn::coulombmatrixelementl),
                              {"Program will calculate Coulomb matrix element."},
                              {"Program will not calculate Coulomb matrix element."},
                              style::wide_12}));
    h.push_back(flag_setting({"calculate-exciton",
                              single(cn::calculateexcitonl),
                              {"Program will calculate exciton correction."},
                              {"Program will not calculate exciton correction."},
                              style::wide_12}));
}

// Lengths given in nm and kept in the scaled length unit. The flag tells
// whether the entry read last gave the value; an earlier value stays.
handler exciton_length(std::string_view specifier, bool& given, double& value,
                       std::vector<std::string_view> echo, std::string_view tail, bool positive) {
    // given and value are captured by reference and written whenever the handler runs, so they
    // must outlive the handler table; namespace variables do. echo is copied and must hold two
    // texts: a heading, and the label printed before the number.
    return {
        specifier, kind::real,
        [&given, &value, echo, tail, positive, specifier](entry& e) {
            // Flag, value and echo come before the checks, so the output already shows the
            // offending number when a check stops the run. Until the last statement of this
            // action, value is still in nm.
            given = true;
            value = e.x;
            out::print({echo[0]});
            out::print({echo[1], e.x, tail});
            // Applies only when the caller asks for a positive length, which exciton-lambda does.
            // The step length passes false, so a zero or negative step gets through this check.
            if (positive && e.x <= 0.0) {
                out::print({"Error get_numeric_control: '" + std::string(specifier) + "' must be positive."});
                block_entries::place_lines(e.line, keyword, e.specifier, block_entries::labels::compact);
                stop();
            }
            // The limit itself is refused: 100.0 stops the run, 99.9 goes on. The comparison uses
            // e.x, the number in nm as entered, not the scaled value.
            if (e.x >= 100.0) {
                out::print(
                    {"Error get_numeric_control: '" + std::string(specifier) + "' is larger than 100 nm."});
                out::print({"I think this number is pretty much too large."});
                block_entries::place_lines(e.line, keyword, e.specifier, block_entries::labels::compact);
                stop();
            }
            // Conversion from nm to the scaled unit comes last, after the echo and the limits,
            // which are all in nm. l0 is read at this moment, so it must already have its final
            // value when the block is read.
            value *= mod_input_scaling::l0;
        },
        [&given](entry&) { given = false; }};
}

// A count or residual: stored and echoed, then checked; line, when given,
// receives the input line of the value.
template <class T>
handler exciton_number(std::string_view specifier, T& target, std::string_view echo, T minimum,
                       std::string_view requirement, int* line = nullptr) {
    // The kind follows from the type of the target variable, so the fetch fills the member of the
    // entry that the action then reads: e.i for an int, e.x otherwise.
    constexpr kind k = std::is_same_v<T, int> ? kind::integer : kind::real;
    return {specifier, k, [&target, echo, minimum, requirement, specifier, line](entry& e) {
                T v;
                if constexpr (std::is_same_v<T, int>)
                    v = e.i;
                else
                    v = e.x;
                target = v;
                // Recorded before the check, and only for callers that pass a pointer; the two
                // total state counts do, and the other numbers leave it null.
                if (line) *line = e.line;
                out::print({echo, v});
                // The minimum itself is accepted: with a minimum of 1, a state number of 1 passes
                // and 0 stops the run. The callback prints the located lines and captures e by
                // reference, which is valid because it is used within this call.
                if (v < minimum)
                    stop_at("Error get_numeric_control: '" + std::string(specifier) + "' " +
                                std::string(requirement),
                            [&e] {
                                block_entries::place_lines(e.line, keyword, e.specifier,
                                                           block_entries::labels::compact);
                            });
            }};
}

void add_excitons(std::vector<handler>& h) {
    // exciton-lambda and the step length each have their own flag. An entry that gives only one of
    // them sets that flag and clears the other, because the absent action runs for each length
    // separately.
    h.push_back(
        exciton_length("exciton-lambda", cn::excitonlambdal, cn::excitonlambda,
                       {"Bohr radius for exciton iterations set via input file:", "exciton-lambda = "},
                       " [nm] (variational parameter)", true));
    h.push_back(exciton_length(
        "exciton-lambda-step-length", cn::excitonlambdasteplengthl, cn::excitonlambdasteplength,
        {"Step length for variational parameter lambda in exciton iterations set via input file:",
         "exciton-lambda-step-length = "},
        " [nm]", false));
    h.push_back(exciton_number("exciton-iterations", cn::excitoniterations,
                               "No. of exciton iterations set via input file: ", 0, "must be positive."));
    // The minimum has to be written as 0.0: T is deduced from both the target and the minimum, and
    // a plain 0 would be an int against a double and not compile.
    h.push_back(exciton_number("exciton-residual", cn::excitonresidual,
                               "Residual for exciton iterations set via input file:", 0.0,
                               "must be positive."));
    h.push_back(exciton_number("exciton-electron-state-number", cn::excitonelectronstatenumber,
                               "No. of exciton electron state number: ", 1, "must be >= 1."));
    h.push_back(exciton_number("exciton-hole-state-number", cn::excitonholestatenumber,
                               "No. of exciton hole     state number: ", 1, "must be >= 1."));
    // The address passed last makes the handler keep the input line of this count beside the count
    // itself, so that the place of the value is still known after the block has been read.
    h.push_back(exciton_number("number-of-electron-states-for-exciton", cn::totalnumelstatesexciton,
                               "Total no. of exciton electron states: ", 1, "must be >= 1.",
                               &cn::totalnumelstatesexciton_line));
    h.push_back(exciton_number("number-of-hole-states-for-exciton", cn::totalnumhlstatesexciton,
                               "Total no. of exciton hole     states: ", 1, "must be >= 1.",
                               &cn::totalnumhlstatesexciton_line));

    // Each choice sets only its own variables; donor and acceptor may both end up set.
    h.push_back(
        {"electron-hole-screening", kind::text, [](entry& e) {
             // "yes" and "no" touch only the electron-hole flag, and "donor" and "acceptor" only
             // the impurity flags. "donor" in one entry and "no" in a later one therefore leave
             // the donor flags set and the electron-hole flag false.
             choose(e,
                    {{{"yes", "Yes", "YES"},
                      [](entry&) {
                          cn::electronholescreeningl = true;
                          out::print({"Program will calculate electron-hole screening."});
                      }},
                     {{"no", "No", "NO"},
                      [](entry&) {
                          cn::electronholescreeningl = false;
                          out::print({"Program will not calculate electron-hole screening."});
                      }},
                     {{"donor", "Donor"},
                      [](entry&) {
                          // The general impurity flag is set along with the donor one; the
                          // acceptor row sets the same general flag. None of the rows clears it,
                          // so it stays true for the rest of the read.
                          cn::impurityscreeningl = true;
                          cn::impurityscreeningdonorl = true;
                          out::print({"Program will calculate electron wavefunction in potential of donor."});
                      }},
                     {{"acceptor", "Acceptor"},
                      [](entry&) {
                          cn::impurityscreeningl = true;
                          cn::impurityscreeningacceptorl = true;
                          out::print({"Program will calculate hole wavefunction in potential of acceptor."});
                      }}},
                    [](const entry& r) {
                        report(r, style::wide_12, {"Input for this flag should be 'yes' or 'no'."});
                    });
         }});
}

// The report of a parameter list of the wrong length: no entry line.
[[noreturn]] void count_report(const entry& e, std::initializer_list<std::string_view> message,
                               std::string_view count_label, int n) {
    // Takes the place of report for parameter lists, where there is no single entry value to show:
    // the number of values found is printed behind count_label, then the located lines.
    for (std::string_view m : message)
        out::print({m});
    out::print({count_label, n});
    block_entries::place_lines(e.line, keyword, e.specifier, block_entries::labels::medium_lower);
    stop();
}

void add_tight_binding(std::vector<handler>& h) {
    h.push_back({"tight-binding-method", kind::text, [](entry& e) {
                     // Static storage lets the lambda use the table without capturing it. The
                     // comparison is exact, with case, and a new method must be added both here
                     // and in the message below.
                     static constexpr std::string_view methods[] = {
                         "bulk-zincblende-sp3s*-nn", "bulk-graphene-Saito-nn", "bulk-graphene-Scholz-nn",
                         "bulk-graphene-Scholz-3rd-nn", "bulk-graphene-Reich-3rd-nn"};
                     if (std::find(std::begin(methods), std::end(methods), e.c) == std::end(methods))
                         report(e, style::medium,
                                {"Input for this flag should be either 'bulk-zincblende-sp3s*-nn',",
                                 "    'bulk-graphene-Saito-nn',        'bulk-graphene-Scholz-nn',",
                                 "    'bulk-graphene-Scholz-3rd-nn' or 'bulk-graphene-Reich-3rd-nn'."});
                     // Reached only with a listed method, because report ends the run otherwise;
                     // the text is stored exactly as spelled in the table.
                     cn::tightbindingmethodc = e.c;
                     out::print({"Tight-binding method set via input file to: ", e.c});
                 }});

    // An entry without parameters clears them all.
    h.push_back({"tight-binding-parameters", kind::real_array,
                 [](entry& e) {
                     // e.v is a null pointer until a list has been fetched, so it may be
                     // dereferenced only in a present action like this one, not in an absent one.
                     const int n = static_cast<int>(e.v->size());
                     cn::numberoftbparameters = n;
                     // This test also bounds the copy below: at most 16 values reach the array,
                     // which must have room for them. Accepting a longer list means checking the
                     // size of the array too.
                     if (n != 3 && n != 7 && n != 16)
                         count_report(e,
                                      {"Error get_numeric_control: I expect 3, 7 or 16 values",
                                       "for the tight-binding parameters."},
                                      "NumberOfTBParameters = ", n);
                     // Only the first n elements are written. With 7 values the elements from the
                     // eighth on keep what they held before.
                     std::copy(e.v->begin(), e.v->end(), cn::tightbindingparametersv.begin());
                 },
                 [](entry&) { cn::tightbindingparametersv.fill(0.0); }});

    // Fluctuation, then optionally the energy step and the width factor of
    // the Gaussian integration. An entry without it sets the fluctuation to zero.
    h.push_back(
        {"graphene-potential-fluctuation", kind::real_array,
         [](entry& e) {
             const std::vector<double>& v = *e.v;
             const int n = static_cast<int>(v.size());
             cn::numberofpotflucparameters = n;
             // Must come before v[0] is read, since an empty list has no first element. The count
             // has already been stored, and report lines show the same number.
             if (n < 1 || n > 3)
                 count_report(e,
                              {"Error get_numeric_control: I expect 1, 2 or 3 values",
                               "for the graphene-potential-fluctuation parameters."},
                              "NumberOfPotFlucParameters = ", n);
             cn::potentialfluctuation = v[0];
             out::write("(A,F14.6,A)",
                        {" potential fluctuation in graphene set to            ", v[0], " [eV]."});
             // The values are positional, so the width factor cannot be given without the energy
             // step. With one value, step and factor both keep what a default or an earlier entry
             // left in them.
             if (n >= 2) {
                 cn::fluctuationenergygridstep = v[1];
                 out::write("(A,F14.6,A)",
                            {"   energy resolution for Gaussian integration set to ", v[1], " [eV]."});
             }
             if (n == 3) {
                 cn::fluctuation_sigma_factor = v[2];
                 // The range is the factor times the fluctuation and is used for the echo only.
                 // For the values 0.1, 0.001 and 3 it is 0.3, so the line reads from -0.3 to 0.3
                 // eV.
                 const double range = cn::fluctuation_sigma_factor * cn::potentialfluctuation;
                 out::write("(A,F14.6,A,F14.6,A)", {"   integration range for Gaussian integration from   ",
                                                    -range, " [eV] to ", range, " [eV]."});
             }
             // The smearing sums the density over steps of this size: a zero
             // step cannot resolve a nonzero width.
             if (cn::potentialfluctuation != 0.0 && cn::fluctuationenergygridstep == 0.0) {
                 // The test uses the stored step, not v[1], so it also covers a list of one value
                 // that relies on the step already set. A fluctuation of 0 passes with any step, 0
                 // included.
                 out::print({"Error get_numeric_control: the energy resolution of the Gaussian integration "
                             "must not be 0 with a potential fluctuation."});
                 out::print({"fluctuationenergygridstep = ", cn::fluctuationenergygridstep,
                             " potentialfluctuation = ", cn::potentialfluctuation});
                 block_entries::place_lines(e.line, keyword, e.specifier,
                                            block_entries::labels::medium_lower);
                 stop();
             }
         },
         [](entry&) { cn::potentialfluctuation = 0.0; }});

    h.push_back({"tight-binding-calculate-parameter", kind::text, [](entry& e) {
                     // Unlike the yes/no flags, this takes one spelling per choice: "No" or "e2p"
                     // is refused. The last branch below can stand for "gamma1" without testing
                     // it, because nothing else gets past this check.
                     if (e.c != "no" && e.c != "E2p" && e.c != "gamma1")
                         report(e, style::medium,
                                {"Input for this flag should be either 'no', 'E2p', or 'gamma1'."});
                     cn::tbcalculateparameterc = e.c;
                     out::print({"Tight-binding of graphene (3rd-nearest neighbor approximation):"});
                     // The echo lists the parameters left to the user: all seven for "no", and six
                     // for the other two, where the one named by the entry is computed from the
                     // condition E(K point) = 0 eV.
                     if (e.c == "no") {
                         out::print({"7 parameters are used (E2p,gamma0,gamma1,gamma2,s0,s1,s2)."});
                     } else if (e.c == "E2p") {
                         out::print({"6 parameters are used (gamma0,gamma1,gamma2,s0,s1,s2)."});
                         out::print({"E2p is calculated internally so that E(K point) = 0 eV."});
                     } else {
                         out::print({"6 parameters are used (E2p,gamma0,gamma2,s0,s1,s2)."});
                         out::print({"gamma1 is calculated internally so that E(K point) = 0 eV."});
                     }
                 }});

    h.push_back({"get-k-vector-dispersion-for-lead-modes", kind::text, [](entry& e) {
                     // Compared exactly, including the capitals in "acosIN". The spelling is
                     // stored unchanged, so code that reads cbr_arccosc has to compare against
                     // these same three texts.
                     if (e.c != "arccos" && e.c != "use_ln" && e.c != "acosIN")
                         report(e, style::medium,
                                {"Input for this flag should be either 'acosIN', 'arccos' or 'use_ln'."});
                     cn::cbr_arccosc = e.c;
                     // Only adds a notice in front of the usual confirmation; "acosIN" is stored
                     // and confirmed like the other two.
                     if (e.c == "acosIN")
                         out::print({"'acosIN' (Use it only for real k vectors. - Only for testing!!!)"});
                     out::print({"CBR: get-k-vector-dispersion-for-lead-modes = ", e.c});
                 }});
}

} // namespace

// Appends to the shared table, so the order of these three calls fixes the order in which the
// specifiers are fetched and their confirmations appear. The reader adds this topic after the
// other three.
void add_manybody_handlers(std::vector<handler>& h) {
    add_exchange_correlation(h);
    add_excitons(h);
    add_tight_binding(h);
}

} // namespace sq3::get_control_numeric::detail
