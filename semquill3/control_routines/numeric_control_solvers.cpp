// "$numeric-control": the obsolete "debug", the strain solver, the Newton
// iteration of the nonlinear Poisson equation, the current-Poisson and
// current-block iterations and the current problem.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/numeric_control_handlers.hpp"

namespace sq3::get_control_numeric::detail {

namespace cn = control_numeric;

namespace {

// Registers the strain settings. The flags, the volume correction limits and the filling factor
// each have one variable for all dimensions, while the linear solver, the iteration count and the
// residual are kept apart for 1D, 2D and 3D through per_dim.
void add_strain(std::vector<handler>& h) {
    // The first text belongs to 'yes' and the second to 'no'. Keep them in that order, or the log
    // would contradict the flag that was stored.
    h.push_back(
        flag_setting({"new-strain-routine",
                      single(cn::newstrainroutinel),
                      {" For option 'new-strain-routine = yes' new strain routine is taken (1D/2D/3D)."},
                      {" For option 'new-strain-routine = no' default strain routine is taken (1D/2D/3D)."},
                      style::medium,
                      "Input for this flag should be 'yes' or 'no'.",
                      when::always,
                      true}));
    h.push_back(flag_setting(
        {"homogeneous-strain-sim-system",
         single(cn::homogeneousstrainsimsysteml),
         {" For option 'homogeneous-strain' analytical equations in simulation system will be used."},
         {" For option 'homogeneous-strain' analytical equations in crystal system will be used."},
         style::narrow,
         " Input for this flag should be 'yes' or 'no'.",
         when::always,
         true}));
    h.push_back(
        {"strain-symm-sparse-matrix", kind::text, [](entry& e) {
             const auto v = yes_no(e.c);
             // Text that is neither yes nor no leaves v without a value, and the lines below
             // dereference it. They therefore rely on report not returning. If report is ever
             // changed to come back, this branch needs its own return.
             if (!v) report(e, style::wide, {"Input for this flag should be 'yes' or 'no'."});
             cn::strainsymmsparsematrixl = *v;
             out::line(
                 *v ? " Linear equation solver for strain uses a symmetric sparse matrix structure."
                    : " Linear equation solver for strain uses a nonsymmetric sparse matrix structure.");
             out::print({"Set via input file: StrainSymmSparseMatrixL = ", *v});
         }});

    // Not allowed at all in 1D; QMR is accepted for another dimension than
    // the simulation's but not for its own.
    h.push_back(
        {"strain-lin-eq-solv", kind::text, [](entry& e) {
             // Tested before any variable is chosen, and without looking at e.match, so a 1D entry
             // ends here even when the simulation runs in 2D or 3D. The 1D variable is still
             // passed to per_dim below, which takes one target per dimension, but this handler
             // does not write it.
             if (e.dim == 1) stop("In 1D, 'strain-lin-eq-solv' is not possible.");
             const auto t = per_dim(cn::strainlineqsolv1d, cn::strainlineqsolv2d, cn::strainlineqsolv3d);
             const std::string head =
                 e.dim_text("Linear equation solver for Strain in %D set via input file");
             // The value is stored under one fixed spelling whatever the user typed, so 'bicgstab'
             // and 'BICGSTAB' both end up as "BiCGSTAB". Storing comes before the match test: an
             // entry for another dimension sets that dimension's variable silently, and the log
             // shows just the solver that concerns this simulation.
             const auto store = [&](std::string_view value, std::string_view prefix) {
                 t(e) = value;
                 if (!e.match) return;
                 out::print({head});
                 out::print({prefix, field(value, 8)});
             };
             choose(e,
                    {{{"BiCGSTAB", "BICGSTAB", "bicgstab"},
                      [&](entry&) { store("BiCGSTAB", "to bi-conjugate gradient stabilized: "); }},
                     {{"QMRducpl", "QMRDUCPL", "qmrducpl"},
                      [&](entry&) {
                          // Does not go through store because it has to stop after the echo. In a
                          // 2D simulation a 3D entry with this value is stored and reading goes
                          // on, while a 2D entry is stored, echoed and then stopped.
                          t(e) = "QMRducpl";
                          if (!e.match) return;
                          out::print({head});
                          out::print(
                              {"to quasi-minimal residual method (coupled two-term look-ahead Lanczos): ",
                               "QMRducpl"});
                          out::print({"QMR not yet implemented."});
                          stop();
                      }},
                     {{"PCG_Drem", "PCG_DREM", "pcg_drem"},
                      [&](entry&) { store("PCG_Drem", "to preconditioned conjugate gradient: "); }}},
                    [](const entry& r) {
                        report(r, style::narrow,
                               {r.dim_text("Input for this flag should be 'BiCGSTAB', 'QMRducpl' or "
                                           "'PCG_Drem' (%D).")});
                    });
         }});

    // The volume correction has its own iteration limit and residual, separate from the strain
    // iteration settings that follow. Its targets do not depend on the dimension, hence single and
    // a text without %D.
    h.push_back(int_setting("strain-volume-correction-iterations", single(cn::strainvolumecoriteration),
                            when::always, {"No. of strained volume iterations set via input file: "}));
    h.push_back(real_setting("strain-volume-correction-residual", single(cn::strainvolumecorresidual),
                             when::always, {"Residual for strained volume iteration set via input file: "}));
    // The %D in the text stands for the dimension of the entry, so one text serves 1D, 2D and 3D.
    // The order of the targets in per_dim must stay 1D, 2D, 3D, or a count would land in another
    // dimension's variable.
    h.push_back(int_setting("strain-iterations",
                            per_dim(cn::strainiterations1d, cn::strainiterations2d, cn::strainiterations3d),
                            when::on_match, {"No. of strain iterations in %D set via input file:"}));
    h.push_back(real_setting("strain-residual",
                             per_dim(cn::strainresidual1d, cn::strainresidual2d, cn::strainresidual3d),
                             when::on_match, {"Residual for strain iterations in %D set via input file:"}));
    // Echoed before the range check, so a negative value is shown and then rejected.
    h.push_back({"filling-factor-for-ILU-decomposition", kind::integer, [](entry& e) {
                     cn::fillingfactorilu = e.i;
                     out::print({"filling-factor-for-ILU-decomposition set via input file: ", e.i});
                     out::print({"This currently only applies to PCG_Drem solver (default value: 10)."});
                     // Zero passes, since just values below it are refused: 0 is stored and kept,
                     // -1 is stored, echoed and then stopped.
                     if (e.i < 0) {
                         out::print({"Error input file: filling-factor-for-ILU-decomposition must be >= 0."});
                         stop();
                     }
                 }});
}

// Registers the settings of the nonlinear Poisson solve: the Newton variant and its line search,
// the outer iteration limits, and the method and limits for the linear system behind one
// correction step. The handlers put into h capture nothing, so they stay valid after this function
// has returned.
void add_newton(std::vector<handler>& h) {
    h.push_back({"newton-method", kind::text, [](entry& e) {
                     // Builds the action for one variant. The returned lambda keeps a string_view
                     // and not a copy of the text, which is fine for the string literals passed
                     // below; a view of a temporary string would dangle by the time choose runs
                     // the action.
                     const auto set = [](std::string_view v) {
                         return [v](entry&) {
                             cn::newtonmethodc = v;
                             out::print({"Newton's method set via input file to: ", field(v, 8)});
                         };
                     };
                     // All spellings of a variant are reduced to one stored form, for example
                     // 'NEWTON-1' to "Newton-1". The line search handler below compares
                     // newtonmethodc with exactly that form, so a change of the stored text has to
                     // be made there too.
                     choose(e,
                            {{{"newton-1", "NEWTON-1", "Newton-1"}, set("Newton-1")},
                             {{"newton-2", "NEWTON-2", "Newton-2"}, set("Newton-2")},
                             {{"newton-3", "NEWTON-3", "Newton-3"}, set("Newton-3")}},
                            [](const entry& r) {
                                report(
                                    r, style::narrow,
                                    {"Input for this flag should be 'Newton-1', 'Newton-2' or 'Newton-3'."});
                            });
                 }});
    // The line search belongs to Newton-2 and Newton-3 only; the method in
    // force is the one stored so far (default, or an earlier handler's).
    h.push_back({"newton-max-linesearch-steps", kind::integer, [](entry& e) {
                     cn::newtonmaxlinesearchsteps = e.i;
                     out::print({"Max. no. of steps for linesearch (Newton) set via input file to: ", e.i});
                     // This is a notice and not a refusal: the step count has already been stored
                     // and reading goes on. With "Newton-1" in force and a count of 20, the log
                     // shows 20 followed by the three lines of the notice.
                     if (cn::newtonmethodc == "Newton-1") {
                         out::print({"Max. no. of steps for linesearch (Newton) only applies to "});
                         out::print({" 'newton-method = Newton-2' or 'newton-method = Newton-3'"});
                         out::print({"but not to:                    'newton-method = Newton-1'"});
                     }
                 }});
    // These two settings limit the outer Newton loop. The 'nonlinear-poisson-cg-...' settings
    // further down limit the inner conjugate gradient loop that computes a single correction step,
    // so the two pairs are tuned separately.
    h.push_back(int_setting(
        "nonlinear-poisson-iterations",
        per_dim(cn::nonlinpoissoniterations1d, cn::nonlinpoissoniterations2d, cn::nonlinpoissoniterations3d),
        when::on_match, {"No. of nonlinear Poisson iterations in %D set via input file:"}));
    h.push_back(real_setting(
        "nonlinear-poisson-residual",
        per_dim(cn::nonlinpoissonresidual1d, cn::nonlinpoissonresidual2d, cn::nonlinpoissonresidual3d),
        when::on_match, {"Residual for nonlinear Poisson iterations in %D set via input file:"}));
    h.push_back(
        {"nonlinear-poisson-stepmax", kind::real, [](entry& e) {
             // The step length is stored for whichever dimension the entry names, but echoed just
             // when that is the simulation's own. No range is checked here, so zero and negative
             // lengths are stored as given.
             per_dim(cn::nonlinpoissonstepmax1d, cn::nonlinpoissonstepmax2d, cn::nonlinpoissonstepmax3d)(e) =
                 e.x;
             if (!e.match) return;
             out::print(
                 {e.dim_text(
                      "Maximum step length for nonlinear Poisson iterations in %D set via input file:"),
                  e.x});
             out::print({"(Used in subroutine linesearch of subroutine newton.)"});
         }});

    // The LAPACK variants exist only for some dimensions; these stops do not
    // depend on the simulation's dimension.
    h.push_back(
        {"nonlinear-poisson-cg-lin-eq-solv", kind::text, [](entry& e) {
             const auto t = per_dim(cn::nonlinpoissoncglineqsolv1d, cn::nonlinpoissoncglineqsolv2d,
                                    cn::nonlinpoissoncglineqsolv3d);
             // Has no match test, unlike the store of the strain solver: the choice is echoed for
             // an entry of any dimension. The parameter how carries a %D that is filled in at the
             // moment of printing, so callers pass the raw text.
             const auto store = [&e, t](std::string_view value, std::string_view how) {
                 t(e) = value;
                 out::print({"Method for Newton correction step in nonlinear Poisson equation"});
                 out::print({e.dim_text(how), value});
             };
             constexpr std::string_view lapack_routine = "in %D set via input file to LAPACK routine: ";
             // Named because it is used twice: as the fallback of choose for unknown text, and
             // directly by 'lapack-tridiagonal' when the entry is for 2D.
             const auto reject = [](const entry& r) {
                 report(r, style::narrow,
                        {"Input for this flag should be 'lapack', 'lapack-full, lapack-banded, 'cg' or "
                         "'PCG_Drem'."});
             };
             choose(e,
                    {{{"lapack", "LAPACK", "Lapack"},
                      [&](entry&) {
                          // Stores and echoes first and checks the dimension afterwards, so a 2D
                          // or 3D entry appears in the log before the stop. 'lapack-full' below
                          // checks first and therefore stops without an echo.
                          store("lapack", lapack_routine);
                          if (e.dim > 1) stop(e.dim_text("'lapack' not implemented yet for %D."));
                      }},
                     {{"lapack-full"},
                      [&](entry&) {
                          if (e.dim > 1) stop(e.dim_text("'lapack-full' not implemented yet for %D."));
                          store("lapack-full", lapack_routine);
                      }},
                     {{"lapack-tridiagonal"},
                      [&](entry&) {
                          // Just 1D gets as far as store. A 2D entry is answered with the list of
                          // accepted values, as if the text were unknown, and a 3D entry with a
                          // message that names the method. Both calls must not return, or the
                          // value would be stored for a dimension that lacks it.
                          if (e.dim == 2) reject(e);
                          if (e.dim == 3) stop("'lapack-tridiagonal' not implemented yet for 3D.");
                          store("lapack-tridiagonal", lapack_routine);
                      }},
                     {{"cg", "CG", "Cg"},
                      [&](entry&) { store("cg", "in %D set via input file to conjugate gradient: "); }},
                     {{"pcg_drem", "PCG_DREM", "PCG_Drem"},
                      [&](entry&) {
                          store("PCG_Drem", "in %D set via input file to preconditioned conjugate gradient "
                                            "(Drem): ");
                      }}},
                    reject);
         }});
    // Two texts are passed because the message takes two lines. The %D is in the first, and the
    // second, which ends in the colon, is the one the number follows.
    h.push_back(
        int_setting("nonlinear-poisson-cg-iterations",
                    per_dim(cn::nonlinpoissoncgiterations1d, cn::nonlinpoissoncgiterations2d,
                            cn::nonlinpoissoncgiterations3d),
                    when::on_match,
                    {"No. of nonlinear Poisson conjugate gradient iterations in %D set via input file",
                     "(used for calculating one Newton correction step): "}));
    h.push_back(real_setting(
        "nonlinear-poisson-cg-residual",
        per_dim(cn::nonlinpoissoncgresidual1d, cn::nonlinpoissoncgresidual2d, cn::nonlinpoissoncgresidual3d),
        when::on_match,
        {"Residual for nonlinear Poisson conjugate gradient iterations in %D set via input file",
         "(used for calculating one Newton correction step): "}));
}

// Registers the settings for solving the current and Poisson equations together. The groups follow
// the method: general choice and linear solver first, then the Fermi level loop of the
// block-iterative scheme, then the limits of the coupled scheme. Nothing here checks that a limit
// fits the method chosen, so settings for a scheme that is not in use are accepted and stored.
void add_current_poisson(std::vector<handler>& h) {
    // The method per dimension; the couple-all choice is one flag for all
    // dimensions, which "block-iterative" leaves as it is.
    h.push_back(
        {"current-poisson-method", kind::text, [](entry& e) {
             const auto t =
                 per_dim(cn::currentpoissonmethod1d, cn::currentpoissonmethod2d, cn::currentpoissonmethod3d);
             // Makes the action for one of the four coupled choices. Two things vary: the stored
             // name, "coupled" or "anisotr", and the couple-all flag. For example
             // 'couple-all-false-aniso' gives "anisotr" with false. The inner lambda holds e by
             // reference, which is valid because choose runs it while the handler is still active,
             // and must not be kept longer.
             const auto coupled = [&e, t](std::string_view method, bool couple_all) {
                 return [&e, t, method, couple_all](entry&) {
                     t(e) = method;
                     // Written before the match test and shared by all dimensions, so an entry for
                     // another dimension changes it as well. If several entries choose a coupled
                     // method, the one handled last decides the flag.
                     cn::currentpoissonmethodcouplealll = couple_all;
                     if (!e.match) return;
                     const std::string text =
                         method == "coupled"
                             ? e.dim_text(" Method for Current-Poisson in %D set via input file to coupled: ")
                             : e.dim_text(" Method for Current-Poisson in %D set via input file to coupled "
                                          "(anisotropic): ");
                     // L1 is the Fortran edit descriptor for a logical in one character, so the
                     // flag appears as T or F after the method name.
                     out::write("(A,A,L1)", {text, method, couple_all});
                 };
             };
             choose(e,
                    {{{"block-iterative"},
                      [&](entry&) {
                          t(e) = "blockit";
                          if (e.match)
                              out::write("(A,A)", {e.dim_text(" Method for Current-Poisson in %D set via "
                                                              "input file to block-iterative: "),
                                                   "blockit"});
                      }},
                     {{"couple-all-true"}, coupled("coupled", true)},
                     {{"couple-all-false"}, coupled("coupled", false)},
                     {{"couple-all-true-aniso"}, coupled("anisotr", true)},
                     {{"couple-all-false-aniso"}, coupled("anisotr", false)}},
                    [](const entry& r) {
                        report(r, style::medium_full_entry,
                               {"Input for this flag should be 'block-iterative', 'couple-all-true',",
                                r.dim_text("'couple-all-false', 'couple-all-true-aniso' or "
                                           "'couple-all-false-aniso' (%D).")});
                    });
         }});

    // In 2D and 3D LAPACK and QMR are taken but not available in the
    // simulation's own dimension; PCG_DREM is not offered in 1D.
    h.push_back(
        {"current-poisson-lin-eq-solv", kind::text, [](entry& e) {
             const auto t = per_dim(cn::currentpoissonlineqsolv1d, cn::currentpoissonlineqsolv2d,
                                    cn::currentpoissonlineqsolv3d);
             // Makes the action for one solver. A non-empty unavailable text marks a solver that
             // cannot run in this dimension: for the simulation's own dimension the choice is
             // stored, echoed, explained and then stopped, while for another dimension it is just
             // stored.
             const auto store = [&e, t](std::string_view value, std::string_view prefix,
                                        std::string_view unavailable) {
                 return [&e, t, value, prefix, unavailable](entry&) {
                     t(e) = value;
                     if (!e.match) return;
                     out::print({e.dim_text("Linear equation solver for Current-Poisson in %D set via "
                                            "input file")});
                     out::print({prefix, field(value, 8)});
                     if (!unavailable.empty()) {
                         out::print({unavailable});
                         stop();
                     }
                 };
             };
             const bool one_d = e.dim == 1;
             // The table is built anew for each entry because its rows depend on the dimension. 1D
             // gets three solvers and 2D and 3D get four. The same table drives both the matching
             // and the list in the error message, so a solver added here shows up in both.
             std::vector<choice> rows{{{"BiCGSTAB", "BICGSTAB", "bicgstab"},
                                       store("BiCGSTAB", "to bi-conjugate gradient stabilized: ", "")},
                                      {{"lapack", "LAPACK", "Lapack"},
                                       store("Lapack", one_d ? "to LAPACK: " : "to Lapack: ",
                                             one_d ? "" : "Lapack not yet implemented.")}};
             if (!one_d)
                 rows.push_back({{"PCG_Drem", "PCG_DREM", "pcg_drem"},
                                 store("PCG_DREM", "to preconditioned conjugate gradient (Drem): ", "")});
             rows.push_back({{"QMRducpl", "QMRDUCPL", "qmrducpl"},
                             store("QMRducpl",
                                   "to quasi-minimal residual method (coupled two-term look-ahead Lanczos): ",
                                   one_d ? "" : "QMR not yet implemented.")});
             // The refusal's own line names two solvers only; the line after it
             // lists every spelling this dimension takes.
             choose(e, rows, [&rows](const entry& r) {
                 std::vector<std::string_view> spellings;
                 for (const choice& row : rows)
                     spellings.insert(spellings.end(), row.spellings.begin(), row.spellings.end());
                 std::string accepted = r.dim_text("The accepted values in %D are ");
                 for (std::size_t k = 0; k < spellings.size(); ++k) {
                     // Puts a comma between spellings and "and" before the last. In 1D there are
                     // nine spellings, k = 0 to 8: k = 1 to 7 get ", " since k + 1 < 9, and k = 8
                     // gets " and ", so the line ends in 'QMRDUCPL' and 'qmrducpl' followed by a
                     // full stop.
                     if (k > 0) accepted += k + 1 < spellings.size() ? ", " : " and ";
                     accepted += '\'';
                     accepted += spellings[k];
                     accepted += '\'';
                 }
                 accepted += ".";
                 report(
                     r, style::narrow,
                     {r.dim_text("Input for this flag should be 'BiCGSTAB' or 'QMRducpl' (%D)."), accepted});
             });
             // Reached after a solver was accepted, and not after the stop for an unavailable one.
             // The line is recorded for the simulation's own dimension; an entry for another
             // dimension leaves it as it was, and a later matching entry replaces it.
             if (e.match) solver_line = e.line;
         }});
    // Any count is taken: a solve whose count gives it no iteration returns
    // unconverged, and so does the Newton step it serves.
    h.push_back(int_setting("current-poisson-lin-eq-solv-iterations",
                            per_dim(cn::currentpoissonlineqsolviter1d, cn::currentpoissonlineqsolviter2d,
                                    cn::currentpoissonlineqsolviter3d),
                            when::on_match,
                            {"No. of iterations of linear equation solver for",
                             "Current-Poisson equation in %D set via input file:"}));
    // Stores and echoes before the dimension is checked. The 2D stop ignores e.match, so a 2D
    // entry is refused even in a 1D or 3D simulation, whereas 1D and 3D entries are taken.
    h.push_back({"current-poisson-lin-eq-solv-residual", kind::real, [](entry& e) {
                     per_dim(cn::currentpoissonlineqsolvresid1d, cn::currentpoissonlineqsolvresid2d,
                             cn::currentpoissonlineqsolvresid3d)(e) = e.x;
                     if (e.match) {
                         out::print({"Residual for linear equation solver of"});
                         out::print({e.dim_text("Current-Poisson equation in %D set via input file:"), e.x});
                     }
                     if (e.dim == 2)
                         stop("Residual for linear equation solver for Current-Poisson not implemented yet.");
                 }});
    h.push_back(int_setting("current-poisson-iterations",
                            per_dim(cn::currentpoissoniterations1d, cn::currentpoissoniterations2d,
                                    cn::currentpoissoniterations3d),
                            when::on_match, {"No. of Current-Poisson iterations in %D set via input file:"}));
    // EN18.6 is Fortran engineering notation, where the exponent is a multiple of three: a
    // residual of 0.00005 is shown as 50.000000E-06.
    h.push_back(real_setting_en(
        "current-poisson-residual",
        per_dim(cn::currentpoissonresidual1d, cn::currentpoissonresidual2d, cn::currentpoissonresidual3d),
        when::always, " Residual for Current-Poisson iterations in %D set via input file: ", "(A,EN18.6)"));
    // This count and the residual and relaxation below concern the Fermi level iteration of the
    // block-iterative scheme, the one chosen with 'current-poisson-method = block-iterative'.
    h.push_back(
        int_setting("current-block-iterations-Fermi",
                    per_dim(cn::currentblockiterationsfermi1d, cn::currentblockiterationsfermi2d,
                            cn::currentblockiterationsfermi3d),
                    when::on_match,
                    {"No. of iterations for Fermi levels in block-iterative current equation in %D set "
                     "via input file:"}));
    h.push_back(
        real_setting("current-block-residual-Fermi",
                     per_dim(cn::currentblockresidualfermi1d, cn::currentblockresidualfermi2d,
                             cn::currentblockresidualfermi3d),
                     when::on_match,
                     {"Residual for Fermi levels in block-iterative current equation in %D set via input "
                      "file:"}));
    // Checked before it is stored.
    h.push_back({"current-block-relaxation-Fermi", kind::real, [](entry& e) {
                     // Both ends are allowed: 0.0 and 1.0 pass, 1.2 is refused. The test applies
                     // to an entry of any dimension, and since it comes before the assignment a
                     // refused value never replaces the stored one.
                     if (e.x > 1.0 || e.x < 0.0) {
                         out::print({" "});
                         out::print({"Error in input file."});
                         out::print({"'current-block-relaxation-Fermi = ...' must be between 0 and 1."});
                         out::print({"You entered: ", e.x});
                         stop();
                     }
                     per_dim(cn::currentblockrelaxationfermi1d, cn::currentblockrelaxationfermi2d,
                             cn::currentblockrelaxationfermi3d)(e) = e.x;
                     // Records that the user supplied a value, which the number alone cannot show
                     // when it equals the default. The marks are set whether or not the dimension
                     // matches the simulation, and an entry for 3D sets neither.
                     if (e.dim == 1) cn::currentblockrelaxationfermigiven1d = true;
                     if (e.dim == 2) cn::currentblockrelaxationfermigiven2d = true;
                     if (e.match)
                         out::write(
                             "(A,EN18.6)",
                             {e.dim_text(" Relaxation parameter for block-iterative current equation in %D "
                                         "set via input file:"),
                              e.x});
                 }});
    h.push_back(int_setting(
        "coupled-current-poisson-iterations",
        per_dim(cn::couplcurrentpoissoniter1d, cn::couplcurrentpoissoniter2d, cn::couplcurrentpoissoniter3d),
        when::on_match, {"No. of coupled current-Poisson iterations in %D set via input file:"}));
    h.push_back(real_setting("coupled-current-poisson-residual",
                             per_dim(cn::couplcurrentpoissonresid1d, cn::couplcurrentpoissonresid2d,
                                     cn::couplcurrentpoissonresid3d),
                             when::on_match,
                             {"Residual for coupled current-Poisson iterations in %D set via input file:"}));
    // Limits the step of the coupled iteration and is stored apart from
    // 'nonlinear-poisson-stepmax', so changing one leaves the other alone.
    h.push_back(real_setting(
        "coupled-current-poisson-stepmax",
        per_dim(cn::couplcurrentpoissonstepmax1d, cn::couplcurrentpoissonstepmax2d,
                cn::couplcurrentpoissonstepmax3d),
        when::on_match,
        {"Maximum step length for coupled current-Poisson iterations in %D set via input file:"}));
}

// Registers the method for the current problem and two pairs of limits: one for the iteration of
// the problem as a whole and one for the conjugate gradient iterations.
void add_current_problem(std::vector<handler>& h) {
    // 1D offers all three methods, 2D and 3D only the conjugate-gradient one.
    h.push_back({"current-problem", kind::text, [](entry& e) {
                     const auto t =
                         per_dim(cn::currentproblemc1d, cn::currentproblemc2d, cn::currentproblemc3d);
                     // Input text and stored name differ for two of the methods:
                     // 'solve-for-fermi-LAPACK' is stored as "solve-for-fermi-1" and
                     // 'solve-for-fermi-cg' as "solve-for-fermi-2". The echo shows both, the
                     // user's option in prefix and the stored name after it, so the log can be
                     // matched to the input file and to the code.
                     const auto set = [&e, t](std::string_view value, std::string_view prefix) {
                         return [&e, t, value, prefix](entry&) {
                             t(e) = value;
                             if (!e.match) return;
                             out::print({e.dim_text("Method for current problem in %D set via input file")});
                             out::print({prefix, value});
                         };
                     };
                     // Defined once and used in both branches below, so the accepted spellings and
                     // the stored name of the conjugate gradient method cannot drift apart between
                     // 1D and the other dimensions.
                     const choice cg{{"solve-for-fermi-cg", "solve-for-fermi-CG", "SOLVE-FOR-FERMI-CG",
                                      "Solve-For-Fermi-CG"},
                                     set("solve-for-fermi-2", "to 'solve-for-fermi-cg': ")};
                     if (e.dim == 1) {
                         choose(e,
                                {{{"integrate-current", "INTEGRATE-CURRENT", "Integrate-Current"},
                                  set("integrate-current", "to 'integrate-current': ")},
                                 {{"solve-for-fermi-lapack", "solve-for-fermi-LAPACK",
                                   "SOLVE-FOR-FERMI-LAPACK", "Solve-For-Fermi-Lapack"},
                                  set("solve-for-fermi-1", "to 'solve-for-fermi-LAPACK': ")},
                                 cg},
                                [](const entry& r) {
                                    report(r, style::medium,
                                           {"Input for this flag should be 'integrate-current' (1D),",
                                            "'solve-for-fermi-LAPACK' (1D) or 'solve-for-fermi-cg'."});
                                });
                     } else {
                         // In 2D and 3D the two methods reserved for 1D fall through to the
                         // refusal like unknown text, and the message names the one accepted value
                         // together with the dimension.
                         choose(e, {cg}, [](const entry& r) {
                             report(r, style::medium,
                                    {r.dim_text("Input for this flag should be 'solve-for-fermi-cg' (%D).")});
                         });
                     }
                 }});
    h.push_back(int_setting("current-problem-iterations",
                            per_dim(cn::currentproblemiterations1d, cn::currentproblemiterations2d,
                                    cn::currentproblemiterations3d),
                            when::on_match,
                            {"No. of iterations for current problem in %D", "set via input file:"}));
    h.push_back(real_setting_en(
        "current-problem-residual",
        per_dim(cn::currentproblemresidual1d, cn::currentproblemresidual2d, cn::currentproblemresidual3d),
        when::on_match,
        " Residual of iterations for current problem in %D set via input file: ", "(A,EN18.6)"));
    // Stored apart from 'current-problem-iterations', so the conjugate gradient loop can be given
    // a larger limit without changing the outer one.
    h.push_back(int_setting(
        "current-problem-cg-iterations",
        per_dim(cn::currentproblemcgiterations1d, cn::currentproblemcgiterations2d,
                cn::currentproblemcgiterations3d),
        when::on_match,
        {"No. of conjugate gradient iterations for current problem in %D", "set via input file:"}));
    h.push_back(real_setting(
        "current-problem-cg-residual",
        per_dim(cn::currentproblemcgresidual1d, cn::currentproblemcgresidual2d,
                cn::currentproblemcgresidual3d),
        when::on_match,
        {"Residual of conjugate gradient iterations for current problem in %D", "set via input file:"}));
}

} // namespace

// Input line of the last accepted 'current-poisson-lin-eq-solv' entry for the simulation's own
// dimension. It stays 0 as long as no such entry has been handled. It is defined outside the
// unnamed namespace so that other source files can use it.
int solver_line = 0;

// Appends the handlers to h and leaves those already there in place. The Newton method is
// registered ahead of the line search setting that reads it, so keep that order when moving
// entries.
void add_solver_handlers(std::vector<handler>& h) {
    // Obsolete: the debug level comes from the global settings. Whatever the
    // value, nothing is stored.
    h.push_back({"debug", kind::text, [](entry&) {
                     out::print({"$control-numeric: 'debug = yes/no' () is now obsolete."});
                     out::print({"Use $global-settings: 'debug-level = 0,1,2,3,...' instead."});
                 }});
    add_strain(h);
    add_newton(h);
    add_current_poisson(h);
    add_current_problem(h);
}

} // namespace sq3::get_control_numeric::detail
