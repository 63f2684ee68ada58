// "$numeric-control": the single-band and k.p Schroedinger equations and the
// Schroedinger-Poisson iteration.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/numeric_control_handlers.hpp"
#include "input_parser/block_entries.hpp"

namespace sq3::get_control_numeric::detail {

namespace cn = control_numeric;

namespace {

constexpr std::size_t solver_width = 30;         // eigensolver fields
constexpr std::size_t discretization_width = 18; // k.p discretization fields

// These spelling lists are shared by the single-band and the k.p eigensolver handlers, so both
// accept the same forms. The spelling found in the input is not what gets stored: "ARPACK" and
// "Arpack" both end up as "arpack". Code that tests a solver variable must compare with the stored
// form.
const std::vector<std::string_view> arpack_spellings{"arpack", "ARPACK", "Arpack"};
const std::vector<std::string_view> shift_invert_spellings{"arpack-shift-invert", "ARPACK-shift-invert"};
const std::vector<std::string_view> jacobi_spellings{"Jacobi-Davidson", "jacobi-davidson"};
const std::vector<std::string_view> chearn_spellings{"chearn", "CHEARN", "CheArn"};
const std::vector<std::string_view> it_jam_spellings{"it_jam", "IT_JAM", "It_jam"};

// Lines of a stored eigensolver: the texts in free format, the stored value
// (at its field width) behind the last one.
void solver_lines(const entry& e, std::initializer_list<std::string_view> texts, std::string_view value) {
    // The list must hold at least one text, because the last one is singled out here to carry the
    // value. With two texts, the first is printed alone and the second is followed by the value;
    // with one text the loop body does not run.
    const auto last = texts.end() - 1;
    for (auto it = texts.begin(); it != last; ++it)
        out::print({e.dim_text(*it)});
    out::print({e.dim_text(*last), field(value, solver_width)});
}

void add_single_band(std::vector<handler>& h) {
    // Box integration, once chosen by any entry, stays on for the run.
    h.push_back(
        {"schroedinger-masses-anisotropic", kind::text, [](entry& e) {
             // The selector is called with the entry and yields the variable belonging to that
             // entry's dimension, so a single handler serves 1D, 2D and 3D. The same pattern is
             // used by the handlers below.
             const auto t = per_dim(cn::schroedmassanisotropic1dl, cn::schroedmassanisotropic2dl,
                                    cn::schroedmassanisotropic3dl);
             // Builds the action for "yes" (box false) and "box" (box true). The returned lambda
             // runs later, inside choose, so it copies the selector and the flag. The entry may be
             // held by reference because it outlives the whole handler call.
             const auto anisotropic = [&e, t](bool box) {
                 return [&e, t, box](entry&) {
                     // Storing comes before the match test, so an entry that does not match still
                     // sets its own dimension's variable and merely stays silent.
                     t(e) = true;
                     // This flag has no dimension. A "box" given for 2D also turns it on for the
                     // 1D and 3D checks made by the single-band eigensolver handler, which reads
                     // it. That handler is registered after this one for that reason: the flag has
                     // to be set before the solver is judged against it.
                     if (box) cn::boxintegrationl = true;
                     if (!e.match) return;
                     out::print({e.dim_text("1-band Schroedinger masses set to: anisotropic (%D).")});
                     out::print({box ? "Method of discretization: Box integration."
                                     : "Method of discretization: Finite differences."});
                 };
             };
             choose(e,
                    {{{"no", "NO", "No"},
                      [&](entry&) {
                          // Clears the mass flag of this dimension and leaves the box-integration
                          // flag alone. After "box" for 2D and "no" for 1D, the 1D masses are
                          // isotropic while box integration is still on.
                          t(e) = false;
                          if (e.match)
                              out::print({e.dim_text("1-band Schroedinger masses set to: isotropic (%D).")});
                      }},
                     {{"yes", "YES", "Yes"}, anisotropic(false)},
                     {{"box", "BOX", "Box"}, anisotropic(true)}},
                    [](const entry& r) {
                        report(r, style::medium_full_entry,
                               {r.dim_text("Input for this flag should be 'yes' or 'no' or 'box' (%D).")});
                    });
         }});

    // Confirmed for every entry. The shift-invert flag is shared by all
    // dimensions and never switched off again.
    h.push_back(
        {"schroedinger-1band-ev-solv", kind::text, [](entry& e) {
             const auto t = per_dim(cn::schroedinger1bandevsolv1d, cn::schroedinger1bandevsolv2d,
                                    cn::schroedinger1bandevsolv3d);
             const std::string_view head = "1-Band Schroedinger eigensolver in %D set via input file to";
             // Both ARPACK modes store the same name, "arpack"; the mode is carried by the
             // separate shift-invert flag. For "arpack-shift-invert" the variable becomes "arpack"
             // and the flag true, so the name by itself does not tell which mode was asked for.
             const auto arpack = [&e, t, head](bool shift_invert) {
                 return [&e, t, head, shift_invert](entry&) {
                     t(e) = "arpack";
                     if (shift_invert) cn::schroedinger1bandshiftinvertl = true;
                     // The concatenated string is a temporary that lives until the end of this
                     // statement. That is long enough, since solver_lines prints it before
                     // returning and keeps no view of it.
                     solver_lines(e, {std::string(head) + " Arnoldi: "}, "arpack");
                     out::print({shift_invert ? "Using shift-invert mode for ARPACK."
                                              : "Using regular mode for ARPACK (i.e. no shift-invert)."});
                 };
             };
             // Builds the action for a solver that needs no check of its own. The texts are taken
             // and captured as strings because callers build them by concatenation and the action
             // runs after those temporaries are gone. The stored name may stay a view since the
             // callers pass literals. An empty second text means a one-line confirmation.
             const auto plain = [&e, t](std::string_view value, std::string text1, std::string text2 = {}) {
                 return [&e, t, value, text1, text2](entry&) {
                     t(e) = value;
                     if (text2.empty())
                         solver_lines(e, {text1}, value);
                     else
                         solver_lines(e, {text1, text2}, value);
                 };
             };
             const std::string hd(head);
             if (e.dim == 1) {
                 // Several spellings collapse here to one stored name: "LAPACK-ZHEEV" and
                 // "LAPACK-DSYEV" become "lapack", and "LAPACK-ZHBGV" becomes "laband". The
                 // variants ending in X keep their own names, so they can be told apart later.
                 choose(e,
                        {{{"lapack", "LAPACK", "Lapack", "LAPACK-ZHEEV", "LAPACK-DSYEV"},
                          [&](entry&) {
                              t(e) = "lapack";
                              out::print({e.dim_text(hd + " Lapack: "), "lapack"});
                          }},
                         {{"LAPACK-DSYEVX"}, plain("LAPACK-DSYEVX", hd + ": ")},
                         {{"LAPACK-ZHEEVX"}, plain("LAPACK-ZHEEVX", hd + ": ")},
                         {{"laband", "LABAND", "Laband", "LAPACK-ZHBGV"}, plain("laband", hd + " Laband: ")},
                         {{"LAPACK-ZHBGVX"}, plain("LAPACK-ZHBGVX", hd + ": ")},
                         {arpack_spellings, arpack(false)},
                         {shift_invert_spellings, arpack(true)},
                         {jacobi_spellings, plain("Jacobi-Davidson", hd + " :")},
                         {chearn_spellings, plain("chearn", hd + " method of ", "Chebychev-Arnoldi: ")},
                         {it_jam_spellings, plain("it_jam", hd + " method of ")},
                         {{"FEASTd"}, plain("FEASTd", hd, "FEAST (dense): ")}},
                        [](const entry& r) {
                            report(r, style::narrow,
                                   {"Input for this flag should be 'lapack', 'laband', 'LAPACK-ZHEEVX', "
                                    "'LAPACK-DSYEVX',  'LAPACK-ZHBGVX', 'arpack', 'chearn', 'it_jam', "
                                    "'FEASTd' (1D)"});
                        });
                 // Without box integration only the dense solvers suit a
                 // single-band equation; the run goes on.
                 const std::string& v = cn::schroedinger1bandevsolv1d;
                 // The test looks at the name just stored, not at the spelling in the input, so
                 // aliases need no mention. With box integration off, "LAPACK-DSYEV" was stored as
                 // "lapack" and passes quietly, while "arpack" equals none of the four names and
                 // brings the warning. A new dense solver for 1D has to be added to this condition
                 // as well as to the rows above.
                 if (!cn::boxintegrationl && v != "lapack" && v != "LAPACK-DSYEVX" && v != "LAPACK-ZHEEVX" &&
                     v != "FEASTd") {
                     out::print({"WARNING!!!"});
                     out::print({"You must use 'lapack', 'FEASTd', 'LAPACK-DSYEVX' or 'LAPACK-ZHEEVX for a "
                                 "single-band Schroedinger"});
                     out::print({"equation if you don't use the box-integration scheme."});
                 }
                 // The 1D case ends here; the rows below are for 2D and 3D and must not be tried
                 // on a 1D entry.
                 return;
             }
             // In 2D and 3D the dense "lapack" spellings are recognized just to end the run with a
             // precise message, and the solver variable is left untouched. "LAPACK-ZHBGVX" is
             // folded into "laband" here, whereas 1D stores it under its own name. "FEASTr"
             // belongs to this branch and "FEASTd" to the 1D one.
             choose(e,
                    {{{"lapack", "LAPACK", "Lapack", "LAPACK-ZHEEV", "LAPACK-DSYEV"},
                      [](entry& r) {
                          out::print({r.dim_text("LAPACK routine for 1-Band Schroedinger eigenvalue solver "
                                                 "not implemented in %D.")});
                          out::print({r.dim_text("The dense solver '" + r.c +
                                                 "' serves 1D; in %D the solver stands at:")});
                          // Shows where the offending specifier stands in the input before the run
                          // ends, so the message can be traced to its line.
                          block_entries::place_lines(r.line, keyword, r.specifier,
                                                     block_entries::labels::compact);
                          stop();
                      }},
                     {{"laband", "LABAND", "Laband", "LAPACK-ZHBGV", "LAPACK-ZHBGVX"},
                      [&](entry&) {
                          t(e) = "laband";
                          solver_lines(e, {hd + " Laband: "}, "laband");
                          // What 1D answers with a warning ends the run here. The check reads the
                          // box-integration flag shared by all dimensions and does not consult the
                          // entry's match, so it also applies to an entry for another dimension.
                          // The lambda passed along adds the way to choose box integration and the
                          // place of the solver entry.
                          if (!cn::boxintegrationl)
                              stop_at("You need box-integration to use Laband solver.", [&e] {
                                  out::print(
                                      {"Box integration is chosen by 'schroedinger-masses-anisotropic = "
                                       "box' in the same dimension; the solver stands at:"});
                                  block_entries::place_lines(e.line, keyword, e.specifier,
                                                             block_entries::labels::compact);
                              });
                      }},
                     {arpack_spellings, arpack(false)},
                     {shift_invert_spellings, arpack(true)},
                     {jacobi_spellings, plain("Jacobi-Davidson", hd + ": ")},
                     {chearn_spellings, plain("chearn", hd + " method of ", "Chebychev-Arnoldi: ")},
                     {it_jam_spellings, plain("it_jam", hd + " method of ")},
                     // Contour integration in reverse communication on the
                     // sparse matrix (real wave functions only).
                     {{"FEASTr"}, plain("FEASTr", hd, "FEAST (rci): ")}},
                    [](const entry& r) {
                        report(r, style::narrow,
                               {r.dim_text("Input for this flag should be 'lapack', 'laband', "
                                           "'LAPACK-ZHEEVX', 'LAPACK-DSYEVX',  'LAPACK-ZHBGVX', 'arpack' or "
                                           "'chearn' (%D).")});
                    });
         }});

    h.push_back(int_setting("schroedinger-1band-iterations",
                            per_dim(cn::schroedinger1banditerations1d, cn::schroedinger1banditerations2d,
                                    cn::schroedinger1banditerations3d),
                            when::on_match,
                            {"No. of iterations for eigenvalue solver for",
                             "1-band Schroedinger equation set via input file (%D) to:"}));
    // Written out instead of using real_setting because the heading depends on the dimension: in
    // 1D the residual is described as that of the eigenvalue solver, otherwise as that of a linear
    // equation solver. The value is stored and printed without looking at the entry's match.
    h.push_back({"schroedinger-1band-residual", kind::real, [](entry& e) {
                     per_dim(cn::schroedinger1bandresidual1d, cn::schroedinger1bandresidual2d,
                             cn::schroedinger1bandresidual3d)(e) = e.x;
                     out::line(e.dim == 1 ? " Residual for eigenvalue solver for"
                                          : " Residual for linear equation solver of");
                     // EN is the Fortran engineering format: the exponent is a multiple of three
                     // and one to three digits stand before the point. With EN16.6 a residual of
                     // 1.5E-5 appears as 15.000000E-06, right-aligned in 16 columns.
                     out::write(
                         "(A,EN16.6)",
                         {e.dim_text(" 1-band Schroedinger equation in %D set via input file: "), e.x});
                 }});
    h.push_back(int_setting(
        "schroedinger-1band-more-ev",
        per_dim(cn::schroedinger1bandmoreev1d, cn::schroedinger1bandmoreev2d, cn::schroedinger1bandmoreev3d),
        when::on_match,
        {"No. of additional eigenvalues to be calculated when using  1-Band Schroedinger (%D, "
         "set via input file):"}));

    // Makes a handler for a cutoff that has no dimension. The target is captured by reference and
    // written when the entry is handled, so it must be a variable that outlives the handler list;
    // both callers pass one from control_numeric. The text is kept as a view and therefore has to
    // be a literal.
    const auto cutoff = [](std::string_view specifier, double& target, std::string_view text) {
        return handler{specifier, kind::real, [&target, text](entry& e) {
                           // Zero is refused along with negative values, and the test comes before
                           // the assignment, so a refused value never reaches the target. An entry
                           // of 0.0 ends the run; 0.5 is stored and confirmed in eV.
                           if (e.x <= 0.0) {
                               out::print({"Error get_numeric_control: Value for ", e.specifier});
                               out::print({"must be positive."});
                               stop();
                           }
                           target = e.x;
                           out::print({text, e.x, " [eV]"});
                       }};
    };
    h.push_back(cutoff("schroedinger-chearn-el-cutoff", cn::schroedingerchearnelcutoff,
                       "Cutoff for Schroedinger equation for electrons set in input file to: "));
    // The extra blanks after "holes" bring the printed value into the same column as in the
    // electron message.
    h.push_back(cutoff("schroedinger-chearn-hl-cutoff", cn::schroedingerchearnhlcutoff,
                       "Cutoff for Schroedinger equation for holes     set in input file to: "));
}

void add_kp(std::vector<handler>& h) {
    // Read before the eigensolver, so that a discretization of the same
    // entry is in force when the solver is checked against it.
    h.push_back(
        {"schroedinger-kp-discretization", kind::text, [](entry& e) {
             const auto t =
                 per_dim(cn::schroedingerkpdiscrc1d, cn::schroedingerkpdiscrc2d, cn::schroedingerkpdiscrc3d);
             // The stored name is also what the k.p eigensolver handler compares with
             // "box-integration", so a change of that literal has to be made in both places.
             const auto set = [&e, t](std::string_view value) {
                 return [&e, t, value](entry&) {
                     t(e) = value;
                     out::print({e.dim_text("k.p discretization method in %D set via input file to: "),
                                 field(value, discretization_width)});
                 };
             };
             std::vector<choice> rows{{{"finite-differences", "FINITE-DIFFERENCES", "Finite-Differences"},
                                       set("finite-differences")}};
             // This scheme is offered in 1D alone. Its stored name, "finitedifference1D", differs
             // from the input spelling in more than case, so later comparisons must use the stored
             // form.
             if (e.dim == 1)
                 rows.push_back({{"finite-differences-1D", "FINITE-DIFFERENCES-1D", "Finite-Differences-1D"},
                                 set("finitedifference1D")});
             rows.push_back(
                 {{"box-integration", "BOX-INTEGRATION", "Box-Integration"}, set("box-integration")});
             choose(e, rows, [](const entry& r) {
                 // No else separates the two reports: the 1D branch counts on report not
                 // returning, otherwise the second message would follow the first.
                 if (r.dim == 1)
                     report(
                         r, style::narrow,
                         {"Input for this flag should be 'finite-differences', 'finite-differences-1D' or ",
                          "'box-integration' (1D)."});
                 report(r, style::narrow,
                        {r.dim_text("Input for this flag should be 'finite-differences' or 'box-integration' "
                                    "(%D).")});
             });
         }});

    // The form of the first-order terms of the finite-difference schemes.
    h.push_back(
        {"schroedinger-kp-first-order-differences", kind::text, [](entry& e) {
             const auto t = per_dim(cn::schroedingerkponesided1dl, cn::schroedingerkponesided2dl,
                                    cn::schroedingerkponesided3dl);
             // The choice is stored as a flag, true for "one-sided" and false for "central"; the
             // text is passed along just for the confirmation, which is printed whether or not the
             // entry matches.
             const auto set = [&e, t](bool one_sided, std::string_view value) {
                 return [&e, t, one_sided, value](entry&) {
                     t(e) = one_sided;
                     out::print(
                         {e.dim_text("k.p first-order differences in %D set via input file to: "), value});
                 };
             };
             choose(e,
                    {{{"central", "CENTRAL", "Central"}, set(false, "central")},
                     {{"one-sided", "ONE-SIDED", "One-sided"}, set(true, "one-sided")}},
                    [](const entry& r) {
                        report(r, style::narrow, {"Input for this flag should be 'central' or 'one-sided'."});
                    });
         }});

    // Confirmed for every entry; the solvers offered differ by dimension.
    h.push_back(
        {"schroedinger-kp-ev-solv", kind::text, [](entry& e) {
             const auto t =
                 per_dim(cn::schroedingerkpevsolv1d, cn::schroedingerkpevsolv2d, cn::schroedingerkpevsolv3d);
             const std::string hd = "k.p eigensolver in %D set via input file to";
             // Simpler than its single-band counterpart, since the k.p confirmations each fit on
             // one line. The text is copied into the action because it is built by concatenation
             // at the call.
             const auto plain = [&e, t](std::string_view value, std::string text) {
                 return [&e, t, value, text](entry&) {
                     t(e) = value;
                     solver_lines(e, {text}, value);
                 };
             };
             const auto arpack = [&e, t, hd](bool shift_invert) {
                 return [&e, t, hd, shift_invert](entry&) {
                     t(e) = "arpack";
                     if (shift_invert) cn::schroedingerkpshiftinvertl = true;
                     solver_lines(e, {hd + " Arnoldi: "}, "arpack");
                     out::print({shift_invert ? "Using shift-invert mode for ARPACK."
                                              : "Using regular mode for ARPACK (i.e. no shift-invert)."});
                 };
             };
             // Used for 2D solvers that are accepted with a reservation: the choice stays stored
             // and the run goes on after these two lines. A 3D entry does not get here, because
             // "lapack" stops earlier and "FEASTd" is not offered in 3D.
             const auto lapack_notes = [](const entry& r) {
                 out::print({r.dim_text("LAPACK routine for k.p eigenvalue solver not implemented in %D.")});
                 out::print({r.dim_text(
                     "LAPACK routine for k.p eigenvalue solver in %D only implemented for CBR.")});
             };
             // Taken once, before a solver is chosen, from the discretization stored for this
             // entry's own dimension. This differs from the single-band handler, which asks one
             // flag common to all dimensions. If 2D was set to "box-integration", a 2D "laband"
             // passes, but that says nothing for a 3D entry.
             const bool box_here = per_dim(cn::schroedingerkpdiscrc1d, cn::schroedingerkpdiscrc2d,
                                           cn::schroedingerkpdiscrc3d)(e) == "box-integration";
             const std::vector<std::string_view> lapack{"lapack", "LAPACK", "Lapack", "LAPACK-ZHEEV"};
             const std::vector<std::string_view> laband{"laband", "LABAND", "Laband", "LAPACK-ZHBGV"};
             // The rows are assembled per dimension: first those whose treatment differs, then the
             // common ones. Their actions refer to local variables of this handler, so the list
             // must be used up by choose before the handler returns.
             std::vector<choice> rows;
             if (e.dim == 1) {
                 rows = {{lapack,
                          [&](entry&) {
                              t(e) = "lapack";
                              out::print({e.dim_text(hd + " Lapack: "), "lapack"});
                          }},
                         {{"LAPACK-ZHEEVX"}, plain("LAPACK-ZHEEVX", hd + ": ")},
                         {laband, [&](entry&) {
                              t(e) = "laband";
                              // In 1D a band solver without box integration is accepted with a
                              // remark; the 2D and 3D row below ends the run in the same
                              // situation.
                              if (!box_here)
                                  out::print({"Banded Lapack has only been tested for 'box-integration' "
                                              "method."});
                              solver_lines(e, {hd + " band matrix Lapack: "}, "laband");
                          }}};
             } else {
                 rows = {{lapack,
                          [&](entry&) {
                              // The 3D case is turned away before anything is stored or confirmed.
                              // In 2D the solver is accepted, followed by the notes on its limited
                              // support.
                              if (e.dim == 3) {
                                  out::print({"LAPACK routine for k.p eigenvalue solver not implemented in "
                                              "3D."});
                                  stop();
                              }
                              t(e) = "lapack";
                              solver_lines(e, {hd + " LAPACK: "}, "lapack");
                              lapack_notes(e);
                          }},
                         {laband, [&](entry&) {
                              // Checked ahead of the assignment, so the solver variable keeps its
                              // former value when the run is ended here.
                              if (!box_here)
                                  stop("Banded LAPACK is only possible for 'box-integration' method.");
                              t(e) = "laband";
                              solver_lines(e, {hd + " band matrix LAPACK: "}, "laband");
                          }}};
             }
             rows.push_back({{"LAPACK-ZHBGVX"}, plain("LAPACK-ZHBGVX", hd + ": ")});
             // The dense FEAST solver is offered in 1D and 2D. In 3D the name finds no row and
             // ends in the report for unknown values.
             if (e.dim < 3)
                 rows.push_back({{"FEASTd"}, [&](entry&) {
                                     t(e) = "FEASTd";
                                     solver_lines(e, {hd + " dense matrix FEAST: "}, "FEASTd");
                                     if (e.dim == 2) lapack_notes(e);
                                 }});
             rows.push_back({jacobi_spellings, plain("Jacobi-Davidson", hd + " Jacobi-Davidson: ")});
             rows.push_back({arpack_spellings, arpack(false)});
             rows.push_back({shift_invert_spellings, arpack(true)});
             rows.push_back({chearn_spellings, plain("chearn", hd + " Chebychev-Arnoldi: ")});
             rows.push_back({it_jam_spellings, plain("it_jam", hd + " method of: ")});
             choose(e, rows, [](const entry& r) {
                 if (r.dim == 1)
                     report(r, style::medium,
                            {"Input for this flag should be 'lapack', 'laband', 'LAPACK-ZHEEVX',  "
                             "'LAPACK-ZHBGVX', 'arpack' or 'FEASTd' (1D)."});
                 report(r, style::medium, {"See online documentation for allowed specifiers."});
             });
         }});

    h.push_back(int_setting("schroedinger-kp-iterations",
                            per_dim(cn::schroedingerkpiterations1d, cn::schroedingerkpiterations2d,
                                    cn::schroedingerkpiterations3d),
                            when::on_match, {"No. of k.p iterations in %D set via input file:"}));
    h.push_back(real_setting(
        "schroedinger-kp-residual",
        per_dim(cn::schroedingerkpresidual1d, cn::schroedingerkpresidual2d, cn::schroedingerkpresidual3d),
        when::on_match, {"Residual for k.p iterations in %D set via input file:"}));
    h.push_back(int_setting(
        "schroedinger-kp-more-ev",
        per_dim(cn::schroedingerkpmoreev1d, cn::schroedingerkpmoreev2d, cn::schroedingerkpmoreev3d),
        when::on_match,
        {"No. of additional eigenvalues to be calculated when using  k.p Schroedinger (%D, set via input "
         "file):"}));

    // Only the predictor-corrector method exists; "newton" is kept for
    // another dimension but ends a run of its own dimension.
    h.push_back(
        {"schroedinger-poisson-problem", kind::text, [](entry& e) {
             const auto t = per_dim(cn::schroedingerpoissonproblem1d, cn::schroedingerpoissonproblem2d,
                                    cn::schroedingerpoissonproblem3d);
             const std::string hd = "Schroedinger-Poisson problem to be treated in %D set via input file to";
             choose(e,
                    {{{"precor", "PRECOR", "PreCor"},
                      [&](entry&) {
                          t(e) = "precor";
                          if (e.match) out::print({e.dim_text(hd + " Predictor-corrector: "), "precor"});
                      }},
                     {{"newton", "NEWTON", "Newton"},
                      [&](entry&) {
                          // Stored even when the entry does not match. In a 1D run, "newton" for
                          // 2D sets the 2D variable without a word and the run continues, while
                          // "newton" for 1D prints its confirmation and stops.
                          t(e) = "newton";
                          if (!e.match) return;
                          out::print({e.dim_text(hd + " Newton: "), "newton"});
                          out::print({"Not implemented yet."});
                          stop();
                      }}},
                    [](const entry& r) {
                        report(r, style::narrow,
                               {r.dim_text("Input for this flag should be 'precor' or 'newton' (%D).")});
                    });
         }});
    {
        // The iteration needs at least one step: its final report compares
        // the last two potentials.
        handler precor =
            int_setting("schroedinger-poisson-precor-iterations",
                        per_dim(cn::schroedingerpoissonprecoriter1d, cn::schroedingerpoissonprecoriter2d,
                                cn::schroedingerpoissonprecoriter3d),
                        when::on_match,
                        {"No. of Schroedinger-Poisson iterations (Predictor-corrector) in %D set via input "
                         "file:"});
        // Puts a range check in front of the action made by int_setting. The old action is copied
        // into the capture before the member is overwritten; calling precor.present from inside
        // the new lambda instead would make it call itself without end.
        precor.present = [set = precor.present](entry& e) {
            // The check does not depend on the entry's match, so a count of 0 is reported for
            // another dimension too, while 1 is the smallest count accepted. It has to precede the
            // stored action, which would otherwise write the value first.
            if (e.i < 1)
                report(e, style::narrow,
                       {"The number of Schroedinger-Poisson iterations (Predictor-corrector) must be at "
                        "least 1."});
            set(e);
        };
        h.push_back(precor);
    }
    h.push_back(
        real_setting("schroedinger-poisson-precor-residual",
                     per_dim(cn::schroedingpoissonprecorresid1d, cn::schroedingpoissonprecorresid2d,
                             cn::schroedingpoissonprecorresid3d),
                     when::on_match,
                     {"Residual for Schroedinger-Poisson iterations (Predictor-corrector) in %D set via "
                      "input file:"}));
}

} // namespace

// Appends to the caller's list and leaves handlers already in it untouched. The order inside the
// two functions matters: masses come before the single-band solver and discretization before the
// k.p solver, because each solver handler checks what the earlier one has stored. The two groups
// do not read each other's settings.
void add_schroedinger_handlers(std::vector<handler>& h) {
    add_single_band(h);
    add_kp(h);
}

} // namespace sq3::get_control_numeric::detail
