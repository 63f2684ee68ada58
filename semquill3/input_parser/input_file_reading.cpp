/*
 * Loads the input file, rewrites its lines and fills the line queue from them. queue_built_up
 * drives the work: it gets the name from getinputfilename, reads the lines, looks for the
 * replacement group with read_macrofilename and runs the macros. From there two paths part.
 * Without a group the lines changed by the macros go to the queue; with one, the lines as read
 * that follow the group pass through replace_all, entry by entry. The group has to be looked for
 * before the macros run, because they change the lines in place.
 */
#include "input_parser/input_file_reading.hpp"

#include "common/charactermanipulation.hpp"
#include "common/directoryfileexist.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/line_scan.hpp"
#include "input_parser/macroforinputfile.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>

namespace sq3::input_parser {

namespace {

// The detour through unsigned char is needed because std::tolower is undefined for negative char
// values, which bytes above 127 can be.
std::string lower(std::string_view s) {
    std::string t(s);
    for (char& c : t)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// Reads the assignments of the group from line `li`, column `col` on, up to
// the closing "/". Returns the index of the line that holds the "/".
std::optional<size_t> parse_group(const std::vector<std::string>& lines, size_t li, size_t col,
                                  std::string_view file, macrofilename_type& group) {
    enum class expect { name, equal, value };
    expect want = expect::name;
    std::string member;
    for (; li < lines.size(); ++li, col = 0) {
        const std::string& line = lines[li];
        size_t p = col;
        while (p < line.size()) {
            const char c = line[p];
            if (c == ' ' || c == '\t' || c == ',') {
                ++p;
                continue;
            }
            if (c == '!') break; // comment to the end of the line
            // The "/" closes the group only where a name may start. After a name or a "=" it falls
            // through to the checks below and makes the group unreadable; inside quotes it is
            // ordinary text.
            if (c == '/' && want == expect::name) return li;
            if (want == expect::name) {
                size_t q = p;
                while (q < line.size() && (std::isalnum(static_cast<unsigned char>(line[q])) ||
                                           line[q] == '_' || line[q] == '%'))
                    ++q;
                // A character that cannot belong to a name would leave q at p and the member
                // empty, so the group is given up here.
                if (q == p) return std::nullopt;
                member = lower(std::string_view(line).substr(p, q - p));
                p = q;
                want = expect::equal;
            } else if (want == expect::equal) {
                if (c != '=') return std::nullopt;
                ++p;
                want = expect::value;
            } else {
                if (c != '\'' && c != '"') return std::nullopt;
                std::string value;
                size_t q = p + 1;
                bool closed = false;
                // A doubled quote character stands for one, so 'it''s' gives it's, while the other
                // kind of quote is plain text. The value must close on the line it starts on:
                // running into the line end leaves `closed` false.
                while (q < line.size()) {
                    if (line[q] == c) {
                        if (q + 1 < line.size() && line[q + 1] == c) {
                            value += c;
                            q += 2;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    value += line[q++];
                }
                if (!closed) return std::nullopt;
                p = q + 1;
                std::string* target = nullptr;
                std::size_t width = find_and_replace_width;
                if (member == "filename") {
                    target = &group.filename;
                    width = directoryfileexist::path_length;
                } else if (member.rfind("find_and_replace_", 0) == 0) {
                    // 17 is the length of "find_and_replace_". For
                    // find_and_replace_12%stringtofindc the rest is 12%stringtofindc, pct is 2, n
                    // becomes 12 and the field is stringtofindc.
                    std::string_view rest = std::string_view(member).substr(17);
                    size_t pct = rest.find('%');
                    if (pct == std::string_view::npos || pct == 0) return std::nullopt;
                    int n = 0;
                    for (char d : rest.substr(0, pct)) {
                        if (!std::isdigit(static_cast<unsigned char>(d))) return std::nullopt;
                        n = n * 10 + (d - '0');
                        // Testing inside the loop keeps n from overflowing on a long row of
                        // digits. Leading zeros do no harm: 007 gives 7.
                        if (n > numberoffindreplace_max) return std::nullopt;
                    }
                    if (n < 1) return std::nullopt;
                    std::string_view field = rest.substr(pct + 1);
                    auto& entry = at1(group.find_and_replace, n);
                    if (field == "stringtofindc")
                        target = &entry.stringtofindc;
                    else if (field == "stringtoreplacec")
                        target = &entry.stringtoreplacec;
                }
                // Reached with a null target when the member is neither the file name nor a known
                // field of an entry; one such name makes the whole group unreadable.
                if (!target) return std::nullopt;
                // The width is compared before trailing blanks are removed, so blanks inside the
                // quotes count towards it.
                if (value.size() > width)
                    too_long_input("value", file, static_cast<int>(li) + 1, "&macrofilename", member, width,
                                   value.size());
                *target = std::string(rtrim(value));
                want = expect::name;
            }
        }
    }
    return std::nullopt;
}

constexpr size_t line_width = static_cast<size_t>(input_file_source.line_width);

// One line with every occurrence of one text of the group replaced.
struct group_replacement {
    // When too_long is set, this holds the line only up to the piece that passed the width, not
    // its tail.
    std::string text;
    int count = 0;
    bool too_long = false; // the text in front of the comment passed the line width
    size_t length = 0;     // its length then
};

// Replaces every occurrence of `find` in `line` by `replace` in one pass;
// replaced text is not searched again. The text in front of the comment
// ("!") must stay within the line width: the replacement ends as soon as it
// passes it (too_long). In a trailing comment occurrences are replaced while
// the whole line stays within `cap`; further ones stay as they are.
group_replacement replace_all(std::string_view line, std::string_view find, std::string_view replace,
                              size_t cap) {
    group_replacement r;
    std::string& out = r.text;
    bool in_comment = false;
    size_t content_end = 0; // behind the last non-blank character in front of the comment
    // Each piece has to go through here, since this is where the start of the comment is noticed.
    // A "!" brought in by a replacement counts too: what follows it is treated as comment.
    auto append = [&](std::string_view piece) {
        if (!in_comment) {
            const size_t c = piece.find('!');
            const std::string_view content = piece.substr(0, c);
            const size_t last = content.find_last_not_of(' ');
            // out.size() is still the length before this piece, so the position is right only
            // while this runs ahead of out.append below.
            if (last != std::string_view::npos) content_end = out.size() + last + 1;
            if (c != std::string_view::npos) in_comment = true;
        }
        out.append(piece);
    };
    size_t from = 0;
    for (size_t p = line.find(find); p != std::string_view::npos; p = line.find(find, from)) {
        append(line.substr(from, p - from));
        from = p + find.size();
        // The room needed is what is already written, the replacement and the rest of the line
        // left as it is. An occurrence that does not fit is copied back and not counted.
        if (in_comment && out.size() + replace.size() + (line.size() - from) > cap) {
            append(find);
        } else {
            append(replace);
            ++r.count;
        }
        if (content_end > line_width) break;
    }
    // The tail can itself pass the width, which is why the test is repeated after it is appended.
    if (content_end <= line_width) append(line.substr(from));
    if (content_end > line_width) {
        r.too_long = true;
        r.length = content_end;
    }
    return r;
}

} // namespace

// The "&" must be the first non-blank character of its line, and the name behind it, in upper or
// lower case, must end at a blank, a tab or the line end. Other groups are passed over. The first
// group with the right name decides: if it cannot be read, the search does not go on to a later
// one.
bool read_macrofilename(const std::vector<std::string>& lines, std::string_view file,
                        macrofilename_type& group, std::size_t& after) {
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::string& line = lines[li];
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line[p] != '&') continue;
        size_t q = p + 1;
        while (q < line.size() && line[q] != ' ' && line[q] != '\t')
            ++q;
        if (lower(std::string_view(line).substr(p + 1, q - p - 1)) != "macrofilename") continue;
        // Parsing into a copy leaves `group` and `after` untouched when the group turns out to be
        // unreadable halfway.
        macrofilename_type read = group;
        auto closing = parse_group(lines, li, q, file, read);
        if (!closing) return false;
        group = read;
        // Counts whole lines, so text behind the "/" on the closing line is passed over as well.
        after = *closing + 1;
        return true;
    }
    return false;
}

void print_macrofilename(const macrofilename_type& group) {
    out::line("&MACROFILENAME");
    out::line(" FILENAME=\"" + group.filename + "\",");
    for (int n = 1; n <= numberoffindreplace_max; ++n) {
        const auto& e = at1(group.find_and_replace, n);
        const std::string prefix = " FIND_AND_REPLACE_" + std::to_string(n) + "%";
        out::line(prefix + "STRINGTOFINDC=\"" + e.stringtofindc + "\",");
        out::line(prefix + "STRINGTOREPLACEC=\"" + e.stringtoreplacec + "\",");
    }
    out::line(" /");
}

// The definition file is opened and searched even when a name is given, so it has to name a
// default in that case too. Once the search has succeeded, the given name replaces the default.
std::string getinputfilename(const parser_source& src, bool name_given, std::string_view given_name) {
    const std::string definitions(src.definition_file);
    std::ifstream file{definitions};
    if (!file) definition_file_missing(src);
    std::string name;
    bool first_line = true;
    for (std::string line; name.empty(); first_line = false) {
        if (!std::getline(file, line)) {
            // A definition file without such a line names no default file.
            out::print({"Error getinputfilename: No line of " + definitions + " names the default " +
                        std::string(src.word) + "."});
            out::print({"Its first line that is not a comment and does not begin with $ must start with that "
                        "name."});
            stop();
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A byte order mark has to go before the line is looked at, or it would become part of the
        // name or hide a leading "$".
        if (first_line) skip_byte_order_mark(line);
        // Cuts the comment, then the leading blanks, then everything from the next blank on: "
        // my.in extra ! note" gives my.in. A line with nothing but a comment gives empty text, and
        // the loop goes on.
        std::string_view text = ltrim(std::string_view(line).substr(0, line.find('!')));
        text = text.substr(0, text.find(' '));
        if (!text.empty() && text.front() != '$') name = std::string(text);
    }
    if (name_given) name = std::string(trim(given_name));
    out::line("");
    out::line(" " + std::string(78, '-'));
    out::line(std::string(src.reading_header) + name + "'");
    return name;
}

// Clears the queue first, then resolves the name, reads the file and pushes one line after
// another. The order of the steps matters: the group search needs the lines unchanged, and the
// .no_macro file can be opened only after it is known whether macros or a group were used.
void queue_built_up(queue_type& queue) {
    using system_specific_module::debuglevel;
    macrofilename_type group;
    init_queue(queue);

    const std::string name = getinputfilename(input_file_source, parameters::input_filename_presentl,
                                              parameters::input_filename_newc);
    parameters::input_filenamec = name;
    const int count = directoryfileexist::countlinesinfile(name);
    if (debuglevel > 4) out::print({"NumberOfLines = ", count});
    std::vector<std::string> lines(static_cast<size_t>(count));
    directoryfileexist::readfileandstorelines(name, lines);
    // Must come before the group search, which expects "&" as the first non-blank character.
    if (!lines.empty()) skip_byte_order_mark(lines.front());

    // The find-and-replace group works on the lines as read, so they are
    // kept before the macros change them.
    size_t after = 0;
    macrofilename_type found_group = group;
    const bool group_found = read_macrofilename(lines, name, found_group, after);
    std::vector<std::string> raw;
    // The copy is made only when a group was found, as the other path reads from `lines` itself.
    if (group_found) raw = lines;

    int macro_flag = 0;
    macroforinputfile::applymacro("%", "!", debuglevel, count, lines, macro_flag);
    bool macros_used = macro_flag == 1;

    std::array<bool, numberoffindreplace_max> active{};
    bool group_active = false;
    if (!group_found) {
        if (debuglevel > 10) {
            print_macrofilename(group);
            out::line(" Macro status: No 'Find & Replace' macro definition (obsolete feature) found in input "
                      "file.");
        }
    } else {
        group = found_group;
        if (debuglevel > 10) print_macrofilename(group);
        out::line(" Macro status: Macro definition found in input file.");
        macros_used = true;
        group_active = true;
        // The group may name another file that holds the replacements. That file is read on top of
        // the group already found, so entries it does not assign keep the values from the input
        // file. A file name given in the second group is not followed.
        if (!is_blank(group.filename)) {
            const std::string macro_file(trim(group.filename));
            out::line(" Reading in macro from file: " + macro_file);
            directoryfileexist::fileexistread(macro_file, 4);
            std::vector<std::string> macro_lines(
                static_cast<size_t>(directoryfileexist::countlinesinfile(macro_file)));
            directoryfileexist::readfileandstorelines(macro_file, macro_lines);
            if (!macro_lines.empty()) skip_byte_order_mark(macro_lines.front());
            // The position in the macro file is not needed; `after` has to keep pointing into the
            // input file.
            size_t unused = 0;
            if (!read_macrofilename(macro_lines, macro_file, group, unused)) {
                out::print({"Error queue_built_up: The macro file " + macro_file +
                            " holds no readable group &macrofilename."});
                stop();
            }
            if (debuglevel > 4) print_macrofilename(group);
        }
        out::line(" ");
        for (int n = 0; n < numberoffindreplace_max; ++n) {
            const auto& e = group.find_and_replace[static_cast<size_t>(n)];
            // Entry n here is FIND_AND_REPLACE_(n+1) of the group. The default text marks an entry
            // as unassigned, and `active` remembers the others for the line loop.
            if (e.stringtofindc == "unrealistic_stringC") continue;
            active[static_cast<size_t>(n)] = true;
            out::line(cat(" ", trim(e.stringtofindc), " ==> ", trim(e.stringtoreplacec)));
        }
        out::line(" ");
    }

    result_stream no_macro;
    const std::string no_macro_name = name + ".no_macro";
    if (macros_used) {
        no_macro.open(directoryfileexist::native_path(no_macro_name), std::ios::trunc);
        if (!no_macro) {
            out::print({"Error queue_built_up: Cannot write the file " + no_macro_name});
            stop();
        }
    }

    const size_t first = group_active ? after : 0;
    // With a group the lines come from `raw`, so what the macros did to `lines` does not reach the
    // queue.
    const std::vector<std::string>& source = group_active ? raw : lines;
    for (size_t i = first; i < source.size(); ++i) {
        const int number = static_cast<int>(i - first) + 1;
        std::string line = source[i];
        charactermanipulation::replacetab(line);
        // A line that is already longer than the line width, for instance through its comment, may
        // keep its length but not grow. The cap is taken once, before the first replacement, and
        // holds for all entries.
        const size_t cap = std::max(line_width, rtrim(line).size());
        if (group_active) {
            // The entries work one after another on the result of the previous ones: with A ==> B
            // as entry 1 and B ==> C as entry 2, an A ends up as C. Reordering them changes the
            // outcome.
            for (int n = 0; n < numberoffindreplace_max; ++n) {
                if (!active[static_cast<size_t>(n)]) continue;
                const auto& e = group.find_and_replace[static_cast<size_t>(n)];
                const std::string_view find = trim(e.stringtofindc), replace = trim(e.stringtoreplacec);
                // Skipping an empty search text is required by replace_all, which would not end on
                // it.
                if (find.empty() || line.find(find) == std::string::npos) continue;
                if (find == replace) {
                    // The toolbox's replacement prints its warning for this.
                    int irep = 0;
                    std::string unchanged = line;
                    charactermanipulation::stringreplace(unchanged, find, replace, irep);
                    continue;
                }
                group_replacement rep = replace_all(line, find, replace, cap);
                if (rep.too_long) {
                    out::line(cat(" Find:    ", echoed(rtrim(line), line_width)));
                    // To say under which keyword and specifier the line stands, the lines already
                    // queued are put in front of it and searched together with it.
                    std::vector<std::string> in_front;
                    in_front.reserve(queue.lines.size() + 1);
                    for (const input_lines& kept : queue.lines)
                        in_front.push_back(kept.text);
                    in_front.push_back(rep.text);
                    const auto place = place_in_lines(in_front, in_front.size() - 1, line_width, '!');
                    too_long_input("line", name, number, place.keyword, place.specifier, line_width,
                                   rep.length);
                }
                // The text was found but not replaced, which happens when its occurrences all lie
                // in the comment and there is no room left. The line stays as it was and nothing
                // is reported.
                if (rep.count == 0) continue;
                const std::string before(rtrim(line));
                line = std::string(rtrim(rep.text));
                out::line(cat(" Find:    ", echoed(before, line_width)));
                out::line(cat(" Replace: ", echoed(line, line_width)) + " ! '" + std::string(find) +
                          "' ==> '" + std::string(replace) + "' (line number " +
                          out::sformat("(I8)", {number}) + ")");
                out::line(" ");
            }
        }
        // Written before the push, with comments and empty lines still in place, so the file shows
        // the complete expanded input.
        if (macros_used) no_macro << rtrim(line) << '\n';
        push(queue, line, number, "!");
    }
    if (macros_used) {
        no_macro.close();
    } else if (debuglevel > 1) {
        out::line(" Macro status: No macro definition found in input file. Macro feature is not used.");
    }
}

} // namespace sq3::input_parser
