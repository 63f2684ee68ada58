// The kinds of warning and Error lines that a run of a shipped example prints, and the kinds that the
// example's header names: the check of tests/example_headers/check_warning_kinds.cpp, which the rows
// "ExampleHeaders.NamesEveryWarningKind/..." of tests/CMakeLists.txt run on each example's log.
//
// A warning line of a run is a line of its output that
// - holds the word "warning" in any letter case ("Warnings are switched on.", the run's echo of its
//   warnings switch, holds only the plural and is none);
// - begins with "Error" or "ERROR" after blanks (the lines that the example runner asks the header to
//   explain in its "Error lines:" note); or
// - says that something was "not found" and the run goes on ("I have not found required specifier ..."),
//   "not converged" or "not implemented" (any letter case), or holds the word "info" or "failures" (or
//   "failure") in any letter case, as a word of the text and not part of a name such as
//   "material_info": a step that goes on unconverged, a feature the run does without, a note of a set-up
//   step ("Info allocate_one: ...") and a count of failed steps.
// Its kind is its text with every run of blanks made one blank and no blank at either end. A banner, a
// line of nothing but the word WARNING and marks such as "-", "*" and "=", stands for the first line after
// it that holds other text: that line is the kind.
//
// The header (the comment lines before the first line of input, "!" or "#") names the kinds in its
// "Warnings:" note, which runs from that label to the next label of the runner's ("Error lines:",
// "Exit status:", "Parse-only:") or the header's end. Each double-quoted phrase of the note names a kind:
// a line is of that kind when it holds the phrase, its blanks made single as in the line; a "..." in the
// phrase stands for any text. The note gives one kind a line, so that a kind is named by adding a line:
//   ! Warnings: the kinds of warning line the run prints, and why.
//   !   "Warning: range_k too small!": the well's bulk dispersion gives no range, ...
// A phrase that "(on some processors)" follows names a kind that the run prints or not as the rounding of
// the processor and its BLAS kernel decides (a search for further copies of a degenerate level that finds
// a copy only where the first run missed it): the run need not print it.
#pragma once

#include <string>
#include <vector>

namespace test_support::warning_kinds {

inline std::string collapsed(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

inline std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

inline bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The word w (lower case) in s (lower case) with no character of the word's
// own, as `inside` tells them, on either side.
template <class Inside> bool has_word_between(const std::string& s, const std::string& w, Inside inside) {
    for (auto p = s.find(w); p != std::string::npos; p = s.find(w, p + 1)) {
        const bool before = p > 0 && inside(s[p - 1]);
        const bool after = p + w.size() < s.size() && inside(s[p + w.size()]);
        if (!before && !after) return true;
    }
    return false;
}

// The word w (lower case) in s (lower case), with no letter on either side.
inline bool has_word(const std::string& s, const std::string& w) {
    return has_word_between(s, w, is_letter);
}

// The word w (lower case) in s (lower case) as a word of the text, not part of a name: no letter, digit or
// "_" on either side ("material_info(1)" holds no word "info").
inline bool has_text_word(const std::string& s, const std::string& w) {
    return has_word_between(s, w, [](char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

// A line of the word "warning" (any case) and marks alone.
inline bool is_banner(const std::string& line) {
    const std::string l = lower(line);
    bool word = false;
    for (std::size_t i = 0; i < l.size();) {
        if (l.compare(i, 7, "warning") == 0) {
            word = true;
            i += 7;
        } else if (l[i] == ' ' || l[i] == '\t' || l[i] == '-' || l[i] == '*' || l[i] == '=' || l[i] == '!' ||
                   l[i] == '#' || l[i] == '\r') {
            ++i;
        } else {
            return false;
        }
    }
    return word;
}

// A line without a letter or digit (a rule of dashes, an empty line).
inline bool is_rule(const std::string& line) {
    for (char c : line)
        if (is_letter(c) || (c >= '0' && c <= '9')) return false;
    return true;
}

inline bool is_warning_line(const std::string& line) {
    const std::string l = lower(line);
    if (has_word(l, "warning")) return true;
    const std::string t = collapsed(line);
    if (t.rfind("Error", 0) == 0 || t.rfind("ERROR", 0) == 0) return true;
    for (const char* phrase : {"not found", "not converged", "not implemented"})
        if (l.find(phrase) != std::string::npos) return true;
    return has_text_word(l, "info") || has_text_word(l, "failures") || has_text_word(l, "failure");
}

// The kinds of the warning lines of a run's output, one per line, in their order.
inline std::vector<std::string> warning_lines(const std::string& log) {
    const std::vector<std::string> lines = lines_of(log);
    std::vector<std::string> kinds;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!is_warning_line(lines[i])) continue;
        if (!is_banner(lines[i])) {
            kinds.push_back(collapsed(lines[i]));
            continue;
        }
        std::size_t j = i + 1;
        while (j < lines.size() && (is_rule(lines[j]) || is_banner(lines[j])))
            ++j;
        kinds.push_back(j < lines.size() ? collapsed(lines[j])
                                         : std::string("(a banner at the end of the output)"));
        i = j;
    }
    return kinds;
}

// The header's lines without their comment marks: the lines before the first line that is neither blank
// nor a comment ("!" or "#" after blanks).
inline std::vector<std::string> header_lines(const std::string& input) {
    std::vector<std::string> out;
    for (const std::string& line : lines_of(input)) {
        const std::string t = collapsed(line);
        if (t.empty()) continue;
        if (t[0] != '!' && t[0] != '#') break;
        out.push_back(t.substr(1));
    }
    return out;
}

// The header's "Warnings:" note: from that label to the next label of the runner's or the header's end, its
// lines joined by single blanks.
inline std::string warnings_note(const std::string& input) {
    std::string note;
    bool in_note = false;
    for (const std::string& raw : header_lines(input)) {
        const std::string line = collapsed(raw);
        if (line.rfind("Warnings:", 0) == 0) {
            in_note = true;
        } else if (line.rfind("Error lines:", 0) == 0 || line.rfind("Exit status:", 0) == 0 ||
                   line.rfind("Parse-only:", 0) == 0) {
            in_note = false;
        }
        if (in_note) note += " " + line;
    }
    return note;
}

// The double-quoted phrases of the header's "Warnings:" note, their blanks made single.
inline std::vector<std::string> named_kinds(const std::string& input) {
    const std::string note = warnings_note(input);
    std::vector<std::string> phrases;
    for (std::size_t p = note.find('"'); p != std::string::npos;) {
        const std::size_t end = note.find('"', p + 1);
        if (end == std::string::npos) break;
        phrases.push_back(collapsed(note.substr(p + 1, end - p - 1)));
        p = note.find('"', end + 1);
    }
    return phrases;
}

// For each phrase of named_kinds, in its order, whether "(on some processors)" follows it in the note.
inline std::vector<bool> kinds_on_some_processors(const std::string& input) {
    const std::string note = warnings_note(input);
    std::vector<bool> some;
    for (std::size_t p = note.find('"'); p != std::string::npos;) {
        const std::size_t end = note.find('"', p + 1);
        if (end == std::string::npos) break;
        const std::string after = collapsed(note.substr(end + 1, 24));
        some.push_back(after.rfind("(on some processors)", 0) == 0);
        p = note.find('"', end + 1);
    }
    return some;
}

// Whether the kind line is of the kind that phrase names: the stretches of the phrase between its "..." in
// their order in the line.
inline bool names(const std::string& phrase, const std::string& line) {
    std::size_t at = 0, from = 0;
    bool any = false;
    while (from <= phrase.size()) {
        const std::size_t dots = phrase.find("...", from);
        const std::string stretch =
            collapsed(phrase.substr(from, dots == std::string::npos ? std::string::npos : dots - from));
        if (!stretch.empty()) {
            const std::size_t found = line.find(stretch, at);
            if (found == std::string::npos) return false;
            at = found + stretch.size();
            any = true;
        }
        if (dots == std::string::npos) break;
        from = dots + 3;
    }
    return any;
}

} // namespace test_support::warning_kinds
