/*
 * Writes the error reports of the doping and impurity input and of the profile evaluation, and
 * then ends the run. Each public error function prints a framed title, picks the text by its error
 * number and fills in values from the state record handed over by the caller. Small helpers hold
 * the wording that several numbers share, such as the place in the input or the meaning of the
 * parameters. The caller has to set the fields its error number prints, since nothing is looked up
 * or checked again here.
 */
#include "input_parser/doping/doping_reports.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"

#include <algorithm>
#include <initializer_list>

namespace sq3::doping_reports {

namespace {

// Characters of a UTF-8 text (continuation bytes are not counted).
std::size_t characters(std::string_view s) {
    // Bytes of the form 10xxxxxx continue a character and are skipped. The text "don´t" has six
    // bytes but counts as five characters, because the accent takes two bytes.
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Width is measured in characters, not bytes, so a text with accents still ends in the same column
// as the others. A text that already fills the width is returned whole and never cut.
std::string padded(std::string_view s, std::size_t width) {
    std::string r(s);
    const std::size_t n = characters(s);
    if (n < width) r.append(width - n, ' ');
    return r;
}

// Free-format line: the items after one leading blank.
void items_line(std::vector<out::item> items) {
    out::line(fortran_format::free_format(items));
}

// Puts a label and a list of any length on one line; an empty list leaves the label alone. The
// item list is built at run time because the number of values is not known beforehand.
template <class T> void with_values(std::string_view label, const std::vector<T>& values) {
    std::vector<out::item> items{std::string(label)};
    for (const T& v : values)
        items.emplace_back(v);
    items_line(std::move(items));
}

// Each text becomes a line of its own, padded to the same width. The texts carry their own leading
// blank, as text_line adds none.
void lines(std::initializer_list<std::string_view> texts, int width = reader_text_width) {
    for (auto t : texts)
        text_line(t, width);
}

// --- read_doping_data -------------------------------------------------------

void place(const doping_data_state& s) {
    // This overload serves the doping records, and the one further down serves the impurity
    // records with the same three lines. The argument type picks between them, so a change in
    // layout has to be made in both.
    out::print({"Last keyword  : ", s.keyword});
    out::print({"Last specifier: ", s.specifier});
    out::print({"Last line read: ", s.line});
}

// Shared by the errors in which the number the database gives a base function no longer matches
// the number the program has built in. The wanted name and number come last, after the general
// text.
void internal_settings(std::string_view name_line, int b) {
    lines({" Internal error. Settings for base function number and the",
           " corresponding base function name have changed in the data-",
           " base but are now inconsistent with the programs internal",
           " settings. I hope for you, that you know everthing what must",
           " be changed in the program. Otherwise take my advise:",
           " GIVE ME WHAT I WANT TO FIND IN THE DATABASE: I WANT -"});
    // Drops the leading blank that name_line carries in the style of the text_line texts, since
    // the strings given to out::print here have none. name_line must not be empty, because
    // substr(1) throws on an empty view.
    out::print({name_line.substr(1), b});
    text_line(" Check also the function base_doping_func(..) for consistency");
}

void count_lines(const doping_data_state& s, std::string_view ending) {
    text_line(" Give me exactly as many numbers as I want: For the doping");
    out::print({"base function no. ", s.base_function, ending});
    out::print({"numbers, not ", static_cast<int>(s.parameters.size()), "."});
}

// Takes the numbers of the base_function constants, and the listed order is the one in which
// base_doping_func reads the parameters as v(1), v(2) and so on. A change there has to be repeated
// in these texts.
void meaning(int b) {
    text_line(" Remember: parameter meaning");
    switch (b) {
    case 2:
        lines({" 1st value: gauss center coordinate for given direction", " 2nd value: gauss width",
               " 3nd value: minimum function value", " 4th value: maximum function value"});
        break;
    case 3:
        lines({" 1st value: coordinate where step arrives at its max. value",
               " 2nd value: gauss width - used do model drop", " 3nd value: asymp. function value left",
               " 4th value: asymp. function value right"});
        break;
    case 4:
        lines({" 1st value: coordinate where 1st step arrives at max(min) val",
               " 2nd value: gauss width - used do model `drop` towards left",
               " 3nd value: asymp. function value left",
               " 4th value: function value at coordinate given by 1st value",
               " 5th value: coordinate where 2st step arrives at min(max) val",
               " 6th value: gauss width - used do model `drop` towards right",
               " 7th value: function value at coordinate given by 5th value",
               " 8th value: asymp. function value right"});
        break;
    // Serves the linear function, for which the caller passes 5. Any other number without a case
    // of its own would get this text as well.
    default:
        lines({" 1st value: coordinate where 1st boundary value arrives at max(min) value",
               " 2nd value: coordinate where 2nd boundary value arrives at min(max) value",
               " 3rd value: max(min) value of 1st boundary value",
               " 4th value: min(max) value of 2nd boundary value"});
        break;
    }
}

void stupid_input(const doping_data_state& s) {
    text_line(" By the way - this stupid input was found for doping function");
    out::print({"number ", s.function_number});
}

void by_the_way(const doping_data_state& s) {
    out::print({"By the way, this input was for doping function number ", s.function_number});
}

// Used with the reports on widths that are too small, where a constant function is a way to do
// without the width.
void alternative() {
    text_line(" Alternatively, you can specify >constant< for XXsteep.");
}

// The width is printed on the first line and profile ends the sentence on the second, so profile
// needs its leading blank and final stop.
void width_lines(double width, std::string_view profile) {
    out::print({"A width of ", width, " seems to be pretty small to me"});
    text_line(profile);
}

// --- read_impurity_info -----------------------------------------------------

void place(const impurity_state& s) {
    out::print({"Last keyword  : ", s.keyword});
    out::print({"Last specifier: ", s.specifier});
    out::print({"Last line read: ", s.line});
}

// Gives the first half of a comparison; the callers follow it with the number of values actually
// found, whether levels, degeneracy factors or transition times.
void you_specified(const impurity_state& s) {
    out::print({"You specified ", s.number_of_levels, " energy levels for impurity ", s.impurity_number});
}

// type_line is placed in the middle of a running sentence, so it must start with a blank and
// continue "that the impurity".
void paranoia(std::string_view type_line) {
    lines({" Paranoia test failed:", " This is a consistency test of database - the original",
           " was changed. Up to now I assumed, that the impurity", type_line,
           " In case you don`t like this, be aware that this numbering", " might be used elsewhere."});
}

} // namespace

void frame(std::string_view title, int rule_width) {
    // A width below 2 is raised to 2, so that the two end marks have separate characters to stand
    // on.
    std::string rule(static_cast<std::size_t>(std::max(rule_width, 2)), '-');
    rule.front() = '!';
    rule.back() = '!';
    out::line(rule);
    // Padding to one less than the rule leaves room for the closing mark: for a rule of 62 the
    // title fills 61 characters and the mark is the 62nd. A longer title pushes the mark beyond
    // the rule.
    out::line(padded(title, static_cast<std::size_t>(rule_width - 1)) + "!");
    out::line(rule);
    out::line("");
}

void text_line(std::string_view text, int width) {
    out::line(padded(text, static_cast<std::size_t>(width)));
}

// Does not return: every number leads to the stop at the end. The number decides which fields of s
// are printed, so each call must fill those fields first.
void read_doping_data_error(int number, const doping_data_state& s) {
    frame("! Got troubles in SUBROUTINE read_doping_data.");
    switch (number) {
    case 1:
        text_line(" Wrong dimension for input array:");
        place(s);
        text_line(" Expected  dimension is 3.");
        out::print({"Specified dimension is ", static_cast<int>(s.direction.size())});
        text_line(" Valid input is 0 0 1 and permutation of these three numbers.");
        break;
    case 2:
    // Two error numbers share this text, so the output alone does not tell which of the two checks
    // failed; the listed values have to show it.
    case 3:
        text_line(" Invalid input:");
        place(s);
        with_values("Input I`ve found: ", s.direction);
        text_line(" Valid input is 0 0 1 and permutations of these 3 numbers.");
        break;
    // Writes the three place lines itself instead of calling place, because the specifier line
    // also has to show the values given for it.
    case 4: {
        text_line(" Invalid input: Direction doesn´t belong to simulation domain");
        out::print({"Last keyword  : ", s.keyword});
        std::vector<out::item> items{"Last specifier: ", s.specifier, " = "};
        for (int v : s.direction)
            items.emplace_back(v);
        items_line(std::move(items));
        out::print({"Last line read: ", s.line});
        // Printed next to the rejected direction so that the two can be compared.
        with_values("Actual simulation orientation is: ", s.simulation_orientation);
        break;
    }
    case 5:
        text_line(" Input not unique:");
        with_values("You specified already a function along direction ", s.direction);
        place(s);
        break;
    case 6:
        text_line(" Missing input:");
        place(s);
        text_line(" Some parameters are sometimes a good idea for");
        out::print({"doping base function named ", s.base_function_name});
        break;
    // Compares the number of coordinates given with the number of domain directions. The reference
    // position needs one coordinate per direction, because doping_concentration reads entry k of
    // it for each direction k.
    case 7:
        text_line(" Wrong dimension for input array:");
        place(s);
        out::print({"Expected  dimension is = ", s.domain_dimension});
        out::print({"Specified dimension is ", s.position_count});
        text_line(" Reference position must have dimensionality of domain.");
        break;
    case 8:
        lines({" Corrupted data base:", " Couldn't find entry for doping base function >constant<",
               " Since this is the default used, it must be present",
               " Originally, this was base function number 1.",
               " Whether any other number generates problems or not is left", " for you as a homework :-)"});
        break;
    // Uses the function number alone and no input line, since the entry is missing and has no line
    // to point to.
    case 9:
        lines({" Missing input for:", " Keyword: doping-function ; specifier: position"});
        out::print({"Actual doping function number = ", s.function_number});
        lines({" At least in one direction, the doping function is not",
               " constant - therefore I need a reference position where the",
               " specified concentration applies to."});
        break;
    case 10:
        lines(
            {" Wrong dimension for input array:", " to restrict doping to a space region, a lower and upper",
             " coordinate is expected for each dimension. These coordinates",
             " define a `cube` in the domain simulated."});
        // Two bounds are needed for each direction, so a two-dimensional domain expects four
        // numbers. doping_concentration reads them in the same pairs.
        out::print({"Actually I`m waiting for ", 2 * s.domain_dimension, " numbers."});
        with_values("Input found: ", s.only_region);
        break;
    case 11:
        lines({" Unexpected values for input array:", " Keyword: doping-function ; specifier: only-region"});
        out::print({"Input found for doping function number ", s.function_number});
        lines({" lower - upper coordinate pairs expected.",
               " Keep the order, lower is always smaller than upper."});
        with_values("Input found: ", s.only_region);
        break;
    // Names the single offending material number from s.wrong_material, which the caller has to
    // set, instead of listing the whole input.
    case 12:
        lines({" Inconsistent values for input array:",
               " Keyword: doping-function ; specifier: exclude-materials"});
        out::print({"Input found for doping function number ", s.function_number});
        text_line(" Only existing materials can be excluded from doping.");
        out::print({"Wrong material number: ", s.wrong_material});
        break;
    case 13:
        internal_settings(" >constant<  corresponding to function number ", s.base_function);
        break;
    case 14:
        internal_settings(" >gauss-1d<  corresponding to function number ", s.base_function);
        break;
    case 15:
        count_lines(s, " - thats >gauss-1d< I expect four");
        meaning(2);
        stupid_input(s);
        break;
    case 16:
        // The width is the second parameter, at index 1. The size test prints 0 for a shorter list
        // instead of reading past its end.
        out::print({"A gauss width of ", s.parameters.size() > 1 ? s.parameters[1] : 0.0,
                    " seems to be pretty small to me"});
        text_line(" for a doping profile - that creates only numerical problems.");
        by_the_way(s);
        alternative();
        meaning(2);
        break;
    // The order matters because base_doping_func takes the third value as the level far from the
    // centre and the fourth as the level at the centre.
    case 17:
        lines({" Unexpected parameters for base doping function gauss-1d. The",
               " 3rd and 4th parameter value are assumed to be the minimum",
               " and the maximum value of this function, respectively."});
        with_values("Values found: ", s.parameters);
        meaning(2);
        by_the_way(s);
        break;
    case 18:
        internal_settings(" >step-1d<  corresponding to function number ", s.base_function);
        break;
    case 19:
        // The wrong count is reported together with the meaning of each parameter, so that the
        // missing or surplus number can be found.
        count_lines(s, " - thats >step-1d< I expect four");
        meaning(3);
        stupid_input(s);
        break;
    case 20:
        width_lines(s.parameters.size() > 1 ? s.parameters[1] : 0.0,
                    " for a doping step profile - that creates only problems.");
        meaning(3);
        by_the_way(s);
        alternative();
        break;
    case 21:
        internal_settings(" >well-1d<  corresponding to function number ", s.base_function);
        break;
    case 22:
        count_lines(s, " - thats >well-1d< I expect eight");
        meaning(4);
        stupid_input(s);
        break;
    case 23:
    case 24: {
        // Index 1 is the second value, the width of the left flank, and index 5 is the sixth
        // value, the width of the right flank. The text below names the same positions counted
        // from 1.
        const std::size_t k = number == 23 ? 1 : 5;
        width_lines(s.parameters.size() > k ? s.parameters[k] : 0.0,
                    " for a doping well profile - that creates only problems.");
        text_line(number == 23 ? " Problem caused by 2nd value - see below"
                               : " Problem caused by 6th value - see below");
        meaning(4);
        by_the_way(s);
        alternative();
        break;
    }
    // Equal first and fifth values are allowed by the text. base_doping_func copes with them, as
    // its middle section is then never entered.
    case 25:
        lines({" Coordinates of doping well must be ordered ascending.",
               " Problem caused by 1st & 5th value - see below",
               " Obviously(?), value 1 must be <= value 5"});
        meaning(4);
        by_the_way(s);
        break;
    // Meant for a base function number that has no parameter checks of its own; adding a base
    // function therefore also means adding checks and, for their reports, a text in meaning.
    case 26:
        out::print({"Base doping function number ", s.base_function, " not known in this part"});
        lines({" of the program - that means you have to add some basic checks",
               " onto the validity of the specified parameters - just to stay",
               " with the philosophy of the program."});
        break;
    case 27:
        out::print({"A doping concentration of ", s.concentration});
        text_line(" is hard to realize - think about that.");
        out::print({"This philosophical input was for doping function number ", s.function_number});
        out::line(" A doping concentration must not be negative; doping function " +
                  std::to_string(s.function_number) + " gives it at:");
        // Points to concentration_line rather than s.line, so the report shows the line of the
        // concentration itself and not the last line read.
        block_entries::place_lines(s.concentration_line, "$doping-function", "doping-concentration",
                                   block_entries::labels::compact);
        break;
    case 28:
        lines({" As you set the flag 'read-in-doping-file' to 'yes', you must",
               " provide a filename by specifying 'doping-filename'."});
        break;
    case 29:
        lines({" Input flag for `read-in-doping-file` must be either `yes`", " or `no`."});
        break;
    // A function needs one of two sources: the concentration it is scaled to, or a file that
    // supplies the values directly.
    case 30:
        lines({" If you don´t specify a doping concentration, you have to",
               " specify a doping data input file for this doping function!"});
        break;
    case 31:
        text_line(" Entry for 'doping-sweep-active' must be 'yes' or 'no'.");
        break;
    case 32:
        lines({" Entry for 'doping-sweep-step-size' must be present if", " 'doping-sweep-active = yes'."});
        break;
    case 33:
        lines({" Entry for 'doping-sweep-number-of-steps' must be present if",
               " 'doping-sweep-active = yes'."});
        break;
    case 34:
        text_line(" Entry for 'doping-sweep-number-of-steps' must not be negative.");
        place(s);
        break;
    // The final value of the sweep comes ready from the caller in s.x_final; nothing is recomputed
    // here.
    case 35:
        lines({" It seems that 'doping-sweep-number-of-steps' multiplied by",
               " 'doping-sweep-step-size' leads to a negative doping",
               " concentration which does not make sense."});
        out::print({"x_final = ", s.x_final});
        place(s);
        // The format has nine descriptors for nine items, and they must keep the same order and
        // kinds: the step takes ES14.6, the line number takes I0 and the rest are texts.
        out::write("(A,ES14.6,A,I0,A,A,A,A,A)",
                   {" The step: doping-sweep-step-size =", s.sweep_step_size, " [1e18 cm^-3] (line ",
                    s.sweep_step_size_line, " of ", block_entries::input_file(), ", ", s.keyword, ")."});
        break;
    case 36:
        lines({" Only one doping 'function-number' can have", " 'doping-sweep-active = yes' at present."});
        break;
    case 37:
        internal_settings(" >linear<  corresponding to function number ", s.base_function);
        break;
    case 38:
        count_lines(s, " - i.e. >linear< I expect four");
        meaning(5);
        stupid_input(s);
        break;
    case 39:
        // The third and fourth values are the levels of the linear function outside its ramp,
        // where base_doping_func stops on a negative one. Missing values are printed as 0 instead
        // of being read past the end.
        out::print({"A doping concentration of ", s.parameters.size() > 2 ? s.parameters[2] : 0.0,
                    s.parameters.size() > 3 ? s.parameters[3] : 0.0});
        lines({" is hard to realize - think about that.",
               " I can only accept positive numbers (>= 0) for the 3rd", " and 4th parameter."});
        out::print({"This philosophical input was for doping function number ", s.function_number});
        break;
    // An unknown number still gets the frame printed above and still ends the run, only without an
    // explanation.
    default:
        break;
    }
    stop();
}

// Follows the same pattern as read_doping_data_error, with its own numbering: the same number
// means something else there. It does not return either.
void read_impurity_info_error(int number, const impurity_state& s) {
    frame("! Got troubles in SUBROUTINE read_impurity_info");
    switch (number) {
    // A matter of call order, not of input: the impurity numbers in use come from the doping
    // functions, so those have to be read first.
    case 1:
        lines({" Before you can use this subroutine, a call to subroutine",
               " >read_doping_info(...)< is required.",
               " The information of the impurity numbers used is needed here", " for consistency checks."});
        break;
    case 2:
        text_line(" Found unexpected input for impurity number. Minimum impurity");
        // Prints the smallest number found, since a numbering that starts at one can be judged by
        // its first entry after sorting.
        out::print({"number must be >one<, however I found ", s.smallest});
        lines({" Unique, ascending (after sort) numbering, starting at one", " expected."});
        out::print({"Keyword    = ", s.keyword});
        out::print({"Specifier  = ", s.specifier});
        text_line(" Note: A value of 0 might also signal missing input.");
        break;
    case 3:
        out::print({"Impurity numbering not unique. Impurity number ", s.impurity_number});
        text_line(" already in use.");
        out::print({"Keyword         = ", s.keyword});
        out::print({"Specifier       = ", s.specifier});
        out::print({"Last line read  = ", s.line});
        break;
    case 4: {
        lines({" Impurity numbering not dense. I`ve found input as follows:",
               " >FALSE< refers to missing impurity input.",
               " Position of >FALSE< refers to impurity number."});
        // The flags are printed only if there are any. The line after them makes the gap plain
        // without them: impurities 1, 2 and 4 give a largest number of 4 but only 3 entries.
        if (!s.present.empty()) {
            std::vector<out::item> items{"I have: "};
            for (bool v : s.present)
                items.emplace_back(v);
            items_line(std::move(items));
        }
        // The entry of the largest number, which no count of entries reaches.
        out::print({"Largest impurity number = " + std::to_string(s.largest) + ", but only " +
                    std::to_string(s.entries) + " impurity entries."});
        out::print({"Keyword         = ", s.keyword});
        out::print({"Specifier       = ", s.specifier});
        out::print({"Last line read  = ", s.line});
        break;
    }
    case 5:
        text_line(" Stupid input:");
        out::print({"Last keyword  : ", s.keyword});
        // Adds the rejected count to the specifier line, which is why place is not used here.
        out::print({"Last specifier: ", s.specifier, " = ", s.number_of_levels});
        out::print({"Last line read: ", s.line});
        text_line(" Number of energy levels is positive in almost all cases.");
        break;
    case 6:
        text_line(" Inconsistent input:");
        place(s);
        you_specified(s);
        // values_found is also used for degeneracy factors and transition times, so it must hold
        // the count that belongs to the error number being reported.
        out::print({"However, I found ", s.values_found, " energy levels in input."});
        break;
    case 7:
        text_line(" Inconsistent input:");
        place(s);
        you_specified(s);
        out::print({"However, I found ", s.values_found, " degeneracy factors for"});
        text_line(" this impurity.");
        break;
    case 8:
        text_line(" Don`t know what you mean with input:");
        place(s);
        // Echoes the name as it was given, next to its specifier, so that a misspelling shows up
        // at once.
        out::print({s.specifier, " = ", s.type_name});
        lines({" This impurity type is not known in database. Only known",
               " names allowed - check out database for valid entries."});
        break;
    case 9:
        lines({" Uups - I should not arrive here. Originally any impurity-",
               " type-name was associated with an impurity-type-number. Both",
               " was defined as required input - so what you have done??????"});
        break;
    // Concerns two blocks of the input. If a doping function asks for impurity 3 while only 1 and
    // 2 are defined, the text shows both the number asked for and the range 1 to 2.
    case 10:
        lines({" Inconsistent input:", " For your doping functions, you specified an impurity"});
        out::print({"number = ", s.impurity_number, ". However, there is no corresponding"});
        text_line(" input for the parameters of this impurity.");
        out::line(" Doping function " + std::to_string(s.doping_function) + " gives impurity-number = " +
                  std::to_string(s.impurity_number) + "; $impurity-parameters defines the impurities 1 to " +
                  std::to_string(s.largest) + ". The doping function stands at:");
        // Shows the line of the doping function that made the request, since the missing impurity
        // has no line of its own.
        block_entries::place_lines(s.doping_line, "$doping-function", "impurity-number",
                                   block_entries::labels::compact);
        break;
    case 11:
        // This case and the next two tie a type name to a fixed number: n-type to 1, p-type to 2
        // and trap to 3. A renumbered database has to be matched in these texts.
        paranoia(" type name = n-type corresponds to impurity type number 1.");
        break;
    case 12:
        paranoia(" type name = p-type corresponds to impurity type number 2.");
        break;
    case 13:
        paranoia(" type name = trap corresponds to impurity type number 3.");
        break;
    // For type names beyond the three above; each new one needs its own consistency test and
    // report.
    case 14:
        lines({" Paranoia test incomplete:", " This is a consistency test of database - additional impurity",
               " type names are present with respect to original settings.",
               " Therefore you have to complete the paranoia test in this", " subroutine.",
               " Be aware that names and numbers might be used elsewhere.",
               " I hope you know what you have to do - else - bad luck."});
        break;
    case 15:
        out::print({"Impurity number ", s.impurity_number, " is a trap."});
        // Names the missing specifier in full, because the input has no line that could be pointed
        // to. The next case does the same for the opposite data, the times from the conduction
        // band to the levels.
        lines({" For traps I need transition times from the individual trap", " levels to the valence band.",
               " In case you want to continue, you can input the required",
               " information for the trap considered by using the specifier",
               " >transition-times-levels-to-vb< - in context of the",
               " keyword $impurity-parameters, of course."});
        break;
    case 16:
        out::print({"Impurity number ", s.impurity_number, " is a trap."});
        lines({" For traps I need transition times from the conduction band",
               " to the individual levels of the trap.",
               " Unfortunately you try to keep these numbers as a secrete.",
               " In case you change your mind, I feel in duty bound to",
               " inform you, that you can input the required information",
               " by using the specifier >transition-times-cb-to-levels< -",
               " in context of the keyword $impurity-parameters, of course."});
        break;
    case 17:
        text_line(" Inconsistent input:");
        place(s);
        you_specified(s);
        // One transition time is expected for each energy level, so the count is set against the
        // number of levels printed just before.
        out::print({"However, I found ", s.values_found, " transition times."});
        break;
    default:
        break;
    }
    stop();
}

// Called when a position has a different number of coordinates than the doping function has base
// functions. Only the expected number is printed, not the number of coordinates received. It does
// not return, so doping_concentration never goes on with a position of the wrong length.
void doping_concentration_error(int base_functions) {
    frame("! Got troubles in FUNCTION doping_concentration.", 62);
    // These lines pass profile_text_width explicitly, because text_line and lines would otherwise
    // pad to their default width.
    text_line(" Illegal dimension of argument >position<", profile_text_width);
    text_line(" In my opinion, the actual simulation dimension is", profile_text_width);
    out::print({"still ", base_functions});
    lines({" At least, this is the number of base doping functions",
           " which are defined. Since usually one is defined for each",
           " dimension, you have either corrupted the program already",
           " earlier, or you specified an argument which has nothing to",
           " do with the coordinates of an actual position in the", " simulated domain."},
          profile_text_width);
    stop();
}

} // namespace sq3::doping_reports
