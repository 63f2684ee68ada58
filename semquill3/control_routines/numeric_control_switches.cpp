// "$numeric-control": auxiliary matrix sizes, starting potential, Poisson
// boundary conditions and scaling; statistics and material-model switches;
// the superlattice option.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/numeric_control_handlers.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

namespace sq3::get_control_numeric::detail {

namespace cn = control_numeric;

namespace {

// Lines printed as they are (fixed layout "(A)") or in free format.
void fixed_lines(const std::vector<std::string_view>& lines) {
    for (std::string_view l : lines)
        out::line(l);
}
void free_lines(const std::vector<std::string_view>& lines) {
    for (std::string_view l : lines)
        out::print({l});
}

// There is no 1D auxiliary matrix: a 1D entry stores nothing, and in a 1D
// simulation it gets a located notice that lets the run go on.
handler auxiliary_matrix(std::string_view specifier, int& v2d, int& v3d, std::string_view matrix) {
    // Both variables are captured by reference and the handler runs after this call has returned,
    // so they have to live as long as the handler, as the ones in cn do. The matrix name is a view
    // and needs lasting text too, such as a literal.
    return {specifier, kind::integer, [&v2d, &v3d, matrix](entry& e) {
                if (e.dim == 1) {
                    // The dimension of the entry and that of the simulation are separate: a 1D
                    // entry in a 2D run is dropped without a word, while in a 1D run it prints the
                    // notice with its location. The return below stands outside this test so that
                    // neither case reaches the assignment.
                    if (module_common_masks::domain_dimension == 1) {
                        out::print({"Specify size of auxiliary " + std::string(matrix) +
                                    " matrix not applicable for 1D."});
                        located_lines(e, style::narrow);
                    }
                    return;
                }
                (e.dim == 2 ? v2d : v3d) = e.i;
                // The value is stored before this test, so an entry with match false still changes
                // its variable and merely skips the echo. For dimension 3 and the value 50, the 3D
                // variable becomes 50 either way and the 2D one keeps what it had.
                if (!e.match) return;
                out::print({e.dim_text("Size of auxiliary " + std::string(matrix) +
                                       " matrix set via input file (%D) to:"),
                            e.i});
                out::print({" (for number of off-diagonal matrix elements (upper limit))"});
            }};
}

// Stores a three-letter code for one axis: 'Dirichlet' for x puts "dir" into the target and echoes
// the choice with the axis name. Code that reads the target has to compare with neu, dir or per,
// not with the words of the input file.
handler boundary_condition(std::string_view specifier, std::string& target, std::string_view axis) {
    return {specifier, kind::text, [&target, axis](entry& e) {
                const std::string tail =
                    " boundary conditions along " + std::string(axis) + " direction for Poisson equation.";
                // Builds the action for one accepted value. The returned closure holds its own
                // copy of tail and refers to the real target, so it stays usable after set has
                // returned.
                const auto set = [&target, tail](std::string_view value, std::string_view name) {
                    return [&target, tail, value, name](entry&) {
                        target = value;
                        out::print({std::string(name) + tail});
                    };
                };
                choose(e,
                       {{{"neumann", "Neumann", "NEUMANN"}, set("neu", "Neumann")},
                        {{"dirichlet", "Dirichlet", "DIRICHLET"}, set("dir", "Dirichlet  ")},
                        {{"periodic", "Periodic", "PERIODIC"}, set("per", "Periodic   ")}},
                       [](const entry& r) {
                           report(r, style::medium,
                                  {"Input for this flag should be 'Neumann', 'Dirichlet' or 'periodic'."});
                       });
            }};
}

void add_potential(std::vector<handler>& h) {
    h.push_back(auxiliary_matrix("poisson-allocate-auxiliary-matrix", cn::poissonallocateauxiliary2d,
                                 cn::poissonallocateauxiliary3d, "Poisson"));
    h.push_back(auxiliary_matrix("current-allocate-auxiliary-matrix", cn::currentallocateauxiliary2d,
                                 cn::currentallocateauxiliary3d, "current"));

    // The starting potential is reset by every entry that does not give it,
    // so the last entry of the block decides.
    h.push_back({"initial-potential", kind::real,
                 [](entry& e) {
                     cn::phiv_initial = e.x;
                     out::print({"Starting value for potential (initial guess) set via input file to: ", e.x,
                                 " [V]"});
                 },
                 [](entry&) { cn::phiv_initial = 0.0; }});
    // The last element resets the flag for an entry that leaves the specifier out: 'yes' in one
    // entry followed by an entry without it ends as false.
    h.push_back({"zero-potential", kind::text,
                 [](entry& e) {
                     choose(e,
                            {{{"no", "NO", "No"},
                              [](entry&) {
                                  cn::zeropotentiall = false;
                                  out::print({"Calculate built-in potential as specified in input file."});
                              }},
                             {{"yes", "YES", "Yes"},
                              [](entry&) {
                                  cn::zeropotentiall = true;
                                  out::print({"Electrostatic potential set to zero via input file: 0 [V]"});
                              }}},
                            [](const entry& r) {
                                report(r, style::narrow_trimmed_entry,
                                       {"Input for this flag should be 'yes' or 'no'."});
                            });
                 },
                 [](entry&) { cn::zeropotentiall = false; }});
    h.push_back({"built-in-potential-qm", kind::text,
                 [](entry& e) {
                     const auto v = yes_no(e.c);
                     // The dereference below relies on report not coming back: when yes_no gives
                     // no value, there is nothing for *v to read. A message that let the run go on
                     // would need a return here.
                     if (!v)
                         report(e, style::narrow_trimmed_entry,
                                {"Input for this flag should be 'yes' or 'no'."});
                     cn::calcbuiltinpot_qm_l = *v;
                     // 'no' is stored without an echo; the two lines appear for 'yes' alone.
                     if (*v)
                         free_lines({"Calculate built-in potential quantum mechanically",
                                     "directly after it has been calculated classically."});
                 },
                 [](entry&) { cn::calcbuiltinpot_qm_l = false; }});

    h.push_back(boundary_condition("poisson-boundary-condition-along-x", cn::poissonboundcond_x_c, "x"));
    h.push_back(boundary_condition("poisson-boundary-condition-along-y", cn::poissonboundcond_y_c, "y"));
    h.push_back(boundary_condition("poisson-boundary-condition-along-z", cn::poissonboundcond_z_c, "z"));
    // per_dim joins the three variables into one target that picks the variable from the entry, as
    // t(e) does for the Fermi function mode below. The factors for 1D, 2D and 3D are therefore
    // independent settings.
    h.push_back(real_setting("scale-poisson",
                             per_dim(cn::scalepoisson1d, cn::scalepoisson2d, cn::scalepoisson3d),
                             when::on_match, {"Scale Poisson equation in %D (set via input file) by:"}));
    h.push_back(real_setting("scale-current",
                             per_dim(cn::scalecurrent1d, cn::scalecurrent2d, cn::scalecurrent3d),
                             when::on_match, {"Scale current equation in %D (set via input file) by:"}));
}

// A handler that sets several variables together from one choice: each row
// gives the values and its echo lines.
template <std::size_t N> struct combination {
    std::vector<std::string_view> spellings;
    // values[k] goes to targets[k] of combination_setting, so a row has to follow the order of the
    // address list. The compiler does not check this, and a row with too few values still
    // compiles, with false for the rest.
    std::array<bool, N> values;
    std::vector<std::string_view> lines;
};

// Turns a table of spellings, flag values and echo lines into one handler. Table and pointers are
// copied into the closure, since the arguments are gone by the time it runs; the flags behind the
// pointers have to outlive it.
template <std::size_t N>
handler combination_setting(std::string_view specifier, std::array<bool*, N> targets,
                            std::vector<combination<N>> rows, bool fixed_layout, style s,
                            std::vector<std::string_view> message) {
    return {specifier, kind::text, [targets, rows, fixed_layout, s, message](entry& e) {
                std::vector<choice> choices;
                // row refers to an element held by the closure, so an action that captures it
                // stays valid until choose has returned. Looping by value would leave the actions
                // with dangling references.
                for (const combination<N>& row : rows)
                    choices.push_back({row.spellings, [&targets, &row, fixed_layout](entry&) {
                                           // The false flags are written as well, so a second
                                           // entry cannot leave a mix. For Luttinger-parameters,
                                           // '8x8kp-kappa' sets all three to true, and a later
                                           // '6x6kp' turns the last two off again.
                                           for (std::size_t k = 0; k < N; ++k)
                                               *targets[k] = row.values[k];
                                           // The rows meant for the fixed layout begin with their
                                           // own blank, while the free-format messages do not, so
                                           // this choice and the texts of a table have to be
                                           // changed together.
                                           if (fixed_layout)
                                               fixed_lines(row.lines);
                                           else
                                               free_lines(row.lines);
                                       }});
                // Text that fits no row prints the message, then the place of the entry in the
                // input, and ends the run last, because nothing after stop would be printed.
                choose(e, choices, [s, &message](const entry& r) {
                    for (std::string_view m : message)
                        out::print({m});
                    located_lines(r, s);
                    stop();
                });
            }};
}

void add_statistics(std::vector<handler>& h) {
    h.push_back(
        {"fermi-function-mode", kind::text, [](entry& e) {
             // t yields the variable that belongs to the entry. The codes are text, so 'Goano'
             // stores the character 3 and not a number.
             const auto t =
                 per_dim(cn::fermifunctionmode1d, cn::fermifunctionmode2d, cn::fermifunctionmode3d);
             // The actions refer to e of this call and ignore their own argument, so they must not
             // be kept after the handler returns.
             const auto set = [&e, t](std::string_view code, std::string_view prefix) {
                 return [&e, t, code, prefix](entry&) {
                     t(e) = code;
                     if (!e.match) return;
                     out::print(
                         {e.dim_text("Mode for evaluation of Fermi function in %D set via input file")});
                     out::print({prefix, code});
                 };
             };
             choose(e,
                    {{{"Goano", "GOANO", "goano"}, set("3", "to use the algorithm of Goano: ")},
                     {{"Marvindel", "MARVINDEL", "marvindel"}, set("4", "to 'Marvindel': ")}},
                    [](const entry& r) {
                        // The 1D message lacks its first quote.
                        report(r, style::narrow,
                               {r.dim == 1 ? "Input for this flag should be Goano' or 'Marvindel' (1D)."
                                           : r.dim_text("Input for this flag should be 'Goano' or "
                                                        "'Marvindel' (%D).")});
                    });
         }});
    // The format is Fortran engineering notation, in which the exponent is a multiple of three:
    // 1.5E-5 is shown as 15.000000E-06. Format A adds no blank, which is why this text brings its
    // own at the front.
    h.push_back(real_setting_en(
        "fermi-function-precision",
        per_dim(cn::fermifunctionprecision1d, cn::fermifunctionprecision2d, cn::fermifunctionprecision3d),
        when::on_match, " Precision of Fermi function in %D set via input file to: ", "(A,EN16.6)"));
    h.push_back(real_setting(
        "separation-energy-shift",
        per_dim(cn::separationenergyshift1d, cn::separationenergyshift2d, cn::separationenergyshift3d),
        when::on_match, {"Factor for separation energy (shift) in %D set via input file to: "}));
    // Unlike the factor above, this shift has a single variable for all dimensions, and it is
    // echoed whatever match says.
    h.push_back({"separation-energy-shift-eV", kind::real, [](entry& e) {
                     cn::separationenergyshift_ev = e.x;
                     out::write("(A,EN15.5,A)", {" Separation energy set via input file to: ", e.x, " [eV]"});
                 }});
}

void add_material_switches(std::vector<handler>& h) {
    // The list after the target is the echo for 'yes', the next one the echo for 'no'. Varshni's
    // formula, Eg(T) = Eg(0) - alpha T^2 / (T + beta), makes the gap shrink as the lattice warms
    // up.
    h.push_back(flag_setting(
        {"varshni-parameters-on",
         single(cn::varshniparametersonl),
         {"Varshni parameters were switched on.", "I will use temperature dependent energy gaps.",
          "(temperature dependent conduction-band-energies)"},
         {"Varshni parameters were switched off.", "I will use absolute conduction-band-energies as",
          "specified in database. Energy gaps are not temperature dependent."},
         style::narrow}));
    // Both echo lists are empty, so neither answer has a text to print.
    h.push_back(flag_setting({"lattice-constants-temp-coeff-on",
                              single(cn::latticeconstantstempcoeffonl),
                              {},
                              {},
                              style::narrow}));

    // The flags select the gamma parameters instead of L, M, N; the use of kappa; and the modified
    // parameters of the 8x8 form. No row has the third flag alone, so an 8x8 choice comes with the
    // gammas, with kappa or with both. 'yes' shares its row with '6x6kp'; '8x8kp-kappa-only' gives
    // false, true, true, that is L, M, N together with the modified kappa'.
    h.push_back(combination_setting<3>(
        "Luttinger-parameters", {&cn::luttingerparametersl, &cn::luttinger_kappal, &cn::luttinger8x8kpl},
        {{{"no", "No", "NO"},
          {false, false, false},
          {"Valence band effective masses are taken from Dresselhaus parameters",
           "L, M and N as specified in the database or input file."}},
         {{"yes", "Yes", "YES", "6x6kp"},
          {true, false, false},
          {"Valence band effective masses are taken from Luttinger parameters",
           "gamma1, gamma2 and gamma3 as specified in the database or input file."}},
         {{"8x8kp"},
          {true, false, true},
          {"Valence band effective masses are taken from modified Luttinger parameters",
           "gamma1', gamma2' and gamma3' as specified in the database or input file."}},
         {{"6x6kp-kappa"},
          {true, true, false},
          {"Valence band effective masses are taken from Luttinger parameters",
           "gamma1, gamma2, gamma3 and kappa as specified in the database or input file."}},
         {{"8x8kp-kappa"},
          {true, true, true},
          {"Valence band effective masses are taken from modified Luttinger parameters",
           "gamma1', gamma2', gamma3' and kappa' as specified in the database or input file."}},
         {{"6x6kp-kappa-only"},
          {false, true, false},
          {"Valence band effective masses are taken from L,M,N parameters and ",
           "Luttinger parameter kappa as specified in the database or input file."}},
         {{"8x8kp-kappa-only"},
          {false, true, true},
          {"Valence band effective masses are taken from L,M,N parameters and ",
           "modified Luttinger parameter kappa' as specified in the database or input file."}}},
        false, style::luttinger,
        {"Input for this flag should be 'no', '6x6kp' (='yes'), '8x8kp',",
         "'6x6-kappa', '8x8-kappa', '6x6kp-kappa-only' or '8x8kp-kappa-only'."}));

    h.push_back(flag_setting({"valence-band-masses-from-kp",
                              single(cn::valencebandmassesfromkpl),
                              {"Valence band effective masses are calculated from Dresselhaus",
                               "parameters L,M and N as specified in the database."},
                              {"Valence band effective masses are taken from database."},
                              style::narrow}));
    // H_cv couples the conduction and valence bands, H_vv acts within the valence bands. The two
    // flags are independent, so one block may be symmetrized without the other.
    h.push_back(flag_setting({"kp-cv-term-symmetrization",
                              single(cn::kpcvtermsymmetrizationl),
                              {"k.p choice: Symmetrized k.p Hamiltonian for H_cv."},
                              {"k.p choice: Non-symmetrized k.p Hamiltonian for H_cv."},
                              style::narrow}));
    h.push_back(flag_setting({"kp-vv-term-symmetrization",
                              single(cn::kpvvtermsymmetrizationl),
                              {"k.p choice: Symmetrized k.p Hamiltonian for H_vv."},
                              {"k.p choice: Non-symmetrized k.p Hamiltonian for H_vv."},
                              style::narrow}));

    // The first flag says whether L', M', N' are derived from the 6x6 parameters, the second
    // whether S is calculated from the gap, split-off energy, E_P and electron mass. All four
    // combinations have a row: 'LMN' gives true, false and keeps S from the database, 'S' gives
    // false, true and keeps L', M', N' from it.
    h.push_back(combination_setting<2>(
        "8x8kp-params-from-6x6kp-params", {&cn::kp_8x8from6x6paramsl, &cn::kp_8x8calculates_l},
        {{{"no", "No", "NO"},
          {false, false},
          {" k.p choice: Don't calculate 8x8 k.p parameters from 6x6 k.p parameters.",
           " Take '8x8kp-parameters' from database.in file (L',M',N')."}},
         {{"yes", "Yes", "YES", "LMNS"},
          {true, true},
          {" k.p choice: Calculate 8x8 k.p parameters (L',M'=M,N',S) from 6x6 k.p parameters (L,M,N or "
           "gamma1,gamma2,gamma3).",
           " Don't take '8x8kp-parameters' from database.in file.",
           " S is calculated from the band gap, split-off energy, E_P and the electron mass."}},
         {{"LMN"},
          {true, false},
          {" k.p choice: Calculate 8x8 k.p parameters (L',M'=M,N') from 6x6 k.p parameters (L,M,N or "
           "gamma1,gamma2,gamma3).",
           " Don't take '8x8kp-parameters' from database.in file.",
           " However, S is taken from the database and is not calculated."}},
         {{"S"},
          {false, true},
          {" Don't take '8x8kp-parameters' from database.in file.",
           " S is calculated from the band gap, split-off energy, E_P and the electron mass.",
           " However, L',M',N',B,E_P are taken from the database and are not calculated."}}},
        true, style::narrow, {"Input for this flag should be 'LMNS' (='yes'), 'LMN' or 'no'."}));

    // S cannot be brought to 1 and to 0 at once, so no row sets both flags. Since both are
    // written, 'zero' after 'one' also withdraws the rescaling to 1.
    h.push_back(combination_setting<2>(
        "8x8kp-params-rescale-S-to", {&cn::kp_8x8_rescale_s_to_one, &cn::kp_8x8_rescale_s_to_zero},
        {{{"no", "No", "NO"},
          {false, false},
          {"k.p choice: Don't rescale 8x8 k.p parameters so that S=1/S=0.",
           "            Take '8x8kp-parameters' from database.in file (L',M'=M,N',E_P,S)."}},
         {{"one", "ONE", "One"},
          {true, false},
          {"k.p choice: Rescale 8x8 k.p parameters so that S=1.", "            This affects S,E_P,L',N'."}},
         {{"zero", "ZERO", "Zero"},
          {false, true},
          {"k.p choice: Rescale 8x8 k.p parameters so that S=0.", "            This affects S,E_P,L',N'."}}},
        false, style::narrow_trimmed, {"Input for this flag should be 'ONE', 'ZERO' or 'no'."}));

    // A table with one flag serves here because the answers are names and not yes or no. E_P is an
    // energy and P an energy times a length, so the same number means a different coupling
    // strength under the two settings.
    h.push_back(combination_setting<1>(
        "Kane-momentum-matrix-element", {&cn::momentummatrixelement_ev_l},
        {{{"E_P", "EP", "E_p", "Ep"}, {true}, {"Use Kane's momentum matrix element E_P in units of [eV]."}},
         {{"P", "p"}, {false}, {"Use Kane's momentum matrix element P in units of [eV Angstrom]."}}},
        false, style::narrow_trimmed, {"Input for this flag should be 'E_P' (default) or 'P'."}));

    h.push_back({"strain-transforms-k-vectors", kind::text, [](entry& e) {
                     const auto v = yes_no(e.c);
                     // As with built-in-potential-qm, report has to end the run, because *v is
                     // read right after it.
                     if (!v) report(e, style::narrow, {"Input for this flag should be 'yes' or 'no'."});
                     cn::straintransforms_k_vectors = *v;
                     out::print({*v ? "k.p choice: Strain [r' = (1 + eps)r] transforms k vectors"
                                    : "k.p choice: Strain [r' = (1 + eps)r] does not transform k vectors"});
                     // To first order 1 - eps is the inverse of 1 + eps, which keeps the product
                     // of k and r unchanged up to terms in eps squared. For eps = 0.01 the factor
                     // is 0.99, against 1/1.01 = 0.990099. The flag is printed after the formula
                     // for both answers.
                     out::print({"            like    k' = (1 - eps)k: ", *v});
                 }});

    // In this table the second flag is true just where the first is, so full-band density implies
    // that a broken gap is allowed. The fixed layout keeps the blanks that indent the second line
    // of the last row.
    h.push_back(combination_setting<2>(
        "broken-gap", {&cn::brokengapl, &cn::fullbanddensityl},
        {{{"no", "No", "NO"},
          {false, false},
          {" broken-gap = no: Type-II broken gap band alignment is not allowed."}},
         {{"yes", "Yes", "YES"},
          {true, false},
          {" broken-gap = yes: Type-II broken gap band alignment is possible."}},
         {{"full-band-density"},
          {true, true},
          {" broken-gap = full-band-density: Type-II broken gap band alignment with",
           "                                 full-band envelope-function approach (FB-EFA)."}}},
        true, style::medium,
        {"Input for this flag should be 'yes', 'no' (default) or 'full-band-density'."}));

    // target is taken by reference because the handler outlives this call and has to write the
    // variable in cn, not a copy.
    const auto plain_flag = [](std::string_view specifier, bool& target, std::string_view yes,
                               std::string_view no) {
        return flag_setting({specifier, single(target), {yes}, {no}, style::narrow});
    };
    h.push_back(plain_flag("piezo-charge-at-boundaries", cn::piezochargeatboundariesl,
                           "Piezoelectric charges at boundaries of the device can be nonzero.",
                           "Piezoelectric charges at boundaries of the device set to zero."));
    h.push_back(plain_flag("pyro-charge-at-boundaries", cn::pyrochargeatboundariesl,
                           "Pyroelectric charges at boundaries of the device can be nonzero.",
                           "Pyroelectric charges at boundaries of the device set to zero."));
    // The sense is reversed against the two boundary flags: there 'yes' admits a charge, here
    // 'yes' takes an effect away by setting the constants to zero.
    h.push_back(plain_flag("piezo-constants-zero", cn::piezoconstantszerol,
                           "Piezoelectric constants set to zero.",
                           "Piezoelectric constants as specified in database or input file."));
    h.push_back(plain_flag("pyro-constants-zero", cn::pyroconstantszerol,
                           "Pyroelectric constants set to zero.",
                           "Pyroelectric constants as specified in database or input file."));
    // 'no' does not switch the polarization off; it keeps the linear terms and drops the
    // second-order ones.
    h.push_back(plain_flag("piezo-second-order", cn::piezosecondorderl,
                           "Piezoelectric polarization: Linear and second-order terms.",
                           "Piezoelectric polarization: Only linear terms."));

    // An entry without it switches linked lists back on.
    handler once = flag_setting({"discretize-only-once",
                                 single(cn::discretize_only_oncel),
                                 {"Program will use linked lists for discretization of equations."},
                                 {"Program will not use linked lists for discretization of equations."},
                                 style::narrow_trimmed});
    // The fallback is true here, while zero-potential and built-in-potential-qm fall back to
    // false. A 'no' is undone by a later entry that does not mention the switch, so the last entry
    // has to repeat it.
    once.absent = [](entry&) { cn::discretize_only_oncel = true; };
    // The contents of once are unspecified after the move, so changes to it have to come before
    // this line.
    h.push_back(std::move(once));

    // In a 1D simulation the density of states of a subband is proportional to the parallel mass,
    // in 2D to its square root. If the mass doubles from 0.05 to 0.10 at an interface, the density
    // jumps there by a factor of 2 or about 1.41; 'no' avoids the jump at the price of more
    // computing.
    h.push_back(flag_setting(
        {"discontinous-charge-density-1band",
         single(cn::discontinouschargedens1bandl),
         {"Program will use a discontinous parallel effective mass in 1D and 2D",
          "for the quantum mechanical charge density calculation.",
          "This will lead to a discontinous quantum charge density at material",
          "interfaces because the materials have a different parallel effective mass."},
         {"Program will use a continous parallel effective mass in 1D and 2D",
          "for the quantum mechanical charge density calculation.",
          "This will lead to a continous quantum charge density at material", "interfaces.",
          "This could be very CPU intensive for a 2D simulation with a large", "number of eigenvalues."},
         style::wide_12}));
}

void add_superlattice(std::vector<handler>& h) {
    h.push_back({"superlattice-option", kind::text, [](entry& e) {
                     // A name added here also needs its own test in sl_calceigenstatesl, which
                     // compares the stored text; without one, that function would accept nothing
                     // but K = 0 for the new option.
                     static constexpr std::string_view directions[] = {"100", "010", "001", "110",
                                                                       "101", "011", "111"};
                     if (e.c == "whole") {
                         cn::superlatticeoptionc = "whole";
                         cn::superlatticewhichpointsc = "positive";
                         out::line(" The whole superlattice Brillouin zone will be calculated.");
                         return;
                     }
                     for (std::string_view d : directions) {
                         // The comparison is exact: '110-only' fails against 100, 010 and 001 and
                         // fits the fourth name, while a bare '110' fits none and falls through to
                         // the message below.
                         if (e.c != std::string(d) + "-only") continue;
                         // The full text with '-only' is stored, not the bare digits, since that
                         // is the form sl_calceigenstatesl looks for.
                         cn::superlatticeoptionc = e.c;
                         cn::superlatticewhichpointsc = "positive";
                         out::line(" Only positive k values along the " + std::string(d) +
                                   " direction of the superlattice Brillouin zone will be calculated.");
                         return;
                     }
                     // Reached if neither 'whole' nor a direction has returned; both strings still
                     // hold their former values at this point.
                     report(e, style::wide_12,
                            {"Input for this flag should be 'whole',", "100-only, 010-only, 001-only,",
                             "110-only, 101-only, 011-only, or 111-only."});
                 }});
    h.push_back(flag_setting({"superlattice-save-wavefunctions",
                              single(cn::sl_savewavefunctionsl),
                              {"Program will save wavefunctions for k_superlattice vectors."},
                              {"Program will not save wavefunctions for k_superlattice vectors."},
                              style::wide_12}));
}

} // namespace

// Appends the four groups to the caller's list and leaves the handlers already in it as they are.
void add_potential_and_switch_handlers(std::vector<handler>& h) {
    add_potential(h);
    add_statistics(h);
    add_material_switches(h);
    add_superlattice(h);
}

} // namespace sq3::get_control_numeric::detail
