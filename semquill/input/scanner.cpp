/*
 * Works as a pull scanner: the caller asks next() for one token at a time, and next() looks at the
 * character at pos_ and either moves on or returns a token. Numbers and words go to number() and
 * afterIdentifier(), which look ahead with local indices and move pos_ once the form is settled.
 * Names are resolved and created in current_, which changes solely through setCurrent(), so the
 * caller has to switch groups after a '{' or '}' token before asking for the next one. At the end
 * of the text a blank token comes first and code 0 after it.
 */
#include "input/scanner.hpp"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale and a byte of a UTF-8 sequence
// is not a letter.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// A NUL is not in the set, which is what stops identifierEnd at the end of the text.
bool isIdentifierChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The characters of a quoted string besides letters and digits; there are no escapes.
bool isStringChar(char c) {
    // strchr also finds the terminating NUL of its list, so without the test for '\0' the end of
    // the text would count as a string character and an unclosed string would be read past it.
    return isLetter(c) || isDigit(c) || (c != '\0' && std::strchr(" $()+-./:\\_", c) != nullptr);
}

// The bytes of the string character at text: 1 for the characters above, 2 for the UTF-8 form of a letter
// above 127 that file and folder names may hold (a string may name one), 0 for anything else.
std::size_t stringCharLength(const char* text) {
    if (isStringChar(text[0])) return 1;
    return utf8LetterLength(text, FILENAME_CHARS);
}

} // namespace

// line is passed in, so an error can be reported for a line other than the scanner's current one.
void reportInputError(const std::string& message, const std::string& fileName, int line) {
    fatalStop(message + " in " + fileName + ", line " + std::to_string(line) + ".\n");
}

// The text is referenced, not copied. The position of the last carriage return is found once here,
// searching backwards, because skipComment may need it for many comments; npos means there is
// none. For "a\rb\r" it is 3.
Scanner::Scanner(const char* text, std::string fileName, bool validatorMode, InputTree& root)
    : text_(text), end_(std::strlen(text)), fileName_(std::move(fileName)), validatorMode_(validatorMode),
      root_(&root), current_(&root) {
    lastCarriageReturn_ = std::string::npos;
    for (std::size_t i = end_; i > 0; --i)
        if (text_[i - 1] == '\r') {
            lastCarriageReturn_ = i - 1;
            break;
        }
}

// Reports line_ as it stands, so next() has to set line_ to the line at fault before anything can
// fail.
void Scanner::error(const std::string& message) const {
    reportInputError(message, fileName_, line_);
}

// The groups still open, outermost first, each with its path and the line it opens on.
void Scanner::unclosedGroups() const {
    // Collected from the innermost group outwards, then walked in reverse so that the path can
    // grow. With b open inside a, the list is b, a and the report names 'a' and then 'a/b'.
    std::vector<const InputTree*> open;
    for (const InputTree* g = current_; g && g != root_; g = g->parent())
        open.push_back(g);
    std::string path, groups;
    for (auto g = open.rbegin(); g != open.rend(); ++g) {
        path += (path.empty() ? "" : "/") + (*g)->name();
        groups += (groups.empty() ? "" : "; ") + ("group '" + path + "', opened on line ") +
                  std::to_string((*g)->line());
    }
    fatalStop("Unclosed groups at end of file in " + fileName_ + ", line " + std::to_string(line_) +
              ".\nLeft open: " + groups + ".\n");
}

// Each token passes through here, so lastTokenLine_ is the line of the latest one. next() falls
// back on it at the end of the text.
Token Scanner::make(int code) const {
    lastTokenLine_ = line_;
    Token t;
    t.code = code;
    return t;
}

// Does not test for a leading letter; callers do that first. Returns from itself when no
// identifier character stands there.
std::size_t Scanner::identifierEnd(std::size_t from) const {
    while (isIdentifierChar(text_[from]))
        ++from;
    return from;
}

// Line ends are not blanks, so the '{', '=' or ':' that gives a word its meaning must stand on the
// same line as the word.
std::size_t Scanner::blanksEnd(std::size_t from) const {
    while (isBlank(text_[from]))
        ++from;
    return from;
}

// "#if", blanks, '$' and an identifier.
bool Scanner::conditionalAt(std::size_t at, std::size_t& nameBegin, std::size_t& nameEnd) const {
    // A blank is required after "#if", so "#ifx" and "#if$x" are ordinary comments. On false the
    // two outputs stay untouched.
    if (std::strncmp(text_ + at, "#if", 3) != 0 || !isBlank(text_[at + 3])) return false;
    std::size_t p = blanksEnd(at + 3);
    if (text_[p] != '$' || !isLetter(text_[p + 1])) return false;
    // The name begins at the '$', since variables are stored with it.
    nameBegin = p;
    nameEnd = identifierEnd(p + 1);
    return true;
}

// A comment runs to the next line feed, so a carriage return inside it belongs to it. Without a line feed
// further on, it ends after the last carriage return, or else at the end of the input.
void Scanner::skipComment() {
    // Once a search finds no line feed, none can follow later either, because pos_ just moves
    // forward. The flag saves searching the rest of the text again for each further comment.
    if (lineFeedLeft_) {
        const char* lf = static_cast<const char*>(std::memchr(text_ + pos_, '\n', end_ - pos_));
        if (lf) {
            // pos_ stays on the line feed itself, so that next() consumes it and counts the line.
            pos_ = static_cast<std::size_t>(lf - text_);
            return;
        }
        lineFeedLeft_ = false;
    }
    // A carriage return that already lies behind pos_ must not be used: it would move the scanner
    // backwards and the same text would be read again.
    if (lastCarriageReturn_ != std::string::npos && lastCarriageReturn_ >= pos_)
        pos_ = lastCarriageReturn_ + 1;
    else
        pos_ = end_;
}

// An item and a group may not share a name. A group name may occur again in an ordinary file,
// while in validator mode that is allowed just for names beginning with '?'.
void Scanner::checkGroupName(const std::string& name) const {
    if (current_->findSymbol(name, true)) error("Illegal attempt to redefine item '" + name + "'");
    if (validatorMode_ && name[0] != '?' && current_->findGroup(name))
        error("Illegal attempt to redefine group '" + name + "'");
}

// Takes no sign, as '+' and '-' are tokens of their own. next() calls it at a digit or at a point
// followed by a digit, so the first loop may find nothing, as for ".5".
Token Scanner::number() {
    std::size_t p = pos_;
    while (isDigit(text_[p]))
        ++p;
    // The point belongs to the number just when a digit follows. From "1.5" all is taken, from
    // "1." just the 1.
    if (text_[p] == '.' && isDigit(text_[p + 1])) {
        ++p;
        while (isDigit(text_[p]))
            ++p;
    }
    // The exponent is tried with a second index and accepted once it has a digit. "2e-3" is one
    // number, while "2em" gives 2 and leaves "em" as a word.
    if (text_[p] == 'e' || text_[p] == 'E') {
        std::size_t q = p + 1;
        if (text_[q] == '+' || text_[q] == '-') ++q;
        if (isDigit(text_[q])) {
            while (isDigit(text_[q]))
                ++q;
            p = q;
        }
    }
    // strtod gets a copy of exactly the accepted characters. On the raw text it would go by its
    // own rules and read "0x10" as hexadecimal, whereas here the literal is "0".
    const std::string literal(text_ + pos_, p - pos_);
    pos_ = p;
    const double value = std::strtod(literal.c_str(), nullptr);
    // A literal too large for a double, such as 1e999, becomes infinite and is rejected here.
    if (!Scalar<double>::isFinite(value)) error("Number out of range");
    Token t = make(NUM);
    t.value = Symbol::makeNumber(value);
    return t;
}

// An identifier starts at pos_: a function name, a group or inheritance header, an item definition or a
// bare word, told apart by what follows it.
Token Scanner::afterIdentifier() {
    const std::size_t end = identifierEnd(pos_);
    const std::string name(text_ + pos_, end - pos_);

    // The parenthesis must follow at once: "f(" is a function call, but "f (" falls through to the
    // bare word below. pos_ stops before the '(' so that it becomes the next token.
    if (text_[end] == '(') {
        pos_ = end;
        const Symbol* s = current_->findSymbol(name, false);
        if (!s) {
            out::text("FUNCTION: " + name + " not found\n");
            error("Invalid statement\n");
        }
        if (!s->isFunction()) error("Found a symbol where a function was expected");
        Token t = make(FUNC);
        t.value = *s;
        return t;
    }

    const std::size_t q = blanksEnd(end);
    if (text_[q] == '{') {
        checkGroupName(name);
        // Cleared for each plain header, or the group would appear to inherit from the base of an
        // earlier one. baseName_ keeps its old text, so it has meaning just while the flag is set.
        inheritancePending_ = false;
        pos_ = q + 1;
        Token t = make('{');
        t.name = name;
        return t;
    }
    if (text_[q] == '=') {
        if (current_->findSymbol(name, true)) error("Illegal attempt to redefine item '" + name + "'");
        if (current_->findGroup(name)) error("Illegal attempt to redefine group '" + name + "'");
        // The item enters the tree before its value has been read. Until then it is marked
        // unassigned and holds -1 as a filler; from here on a second definition of the name in
        // this group is an error.
        Symbol& item = current_->addNumber(name);
        item.number = -1.0;
        item.assigned = false;
        item.line = line_;
        // The '=' is left in place and comes out as the next token.
        pos_ = q;
        Token t = make(ID);
        t.name = name;
        return t;
    }
    // Looks ahead for the whole form "name : base {". If a part is missing, nothing has been
    // consumed and the name is returned as a bare word.
    if (text_[q] == ':') {
        const std::size_t baseBegin = blanksEnd(q + 1);
        if (isLetter(text_[baseBegin])) {
            const std::size_t baseEnd = identifierEnd(baseBegin);
            const std::size_t brace = blanksEnd(baseEnd);
            if (text_[brace] == '{') {
                if (!validatorMode_) error("Inheritance is only allowed for validation files.");
                checkGroupName(name);
                baseName_.assign(text_ + baseBegin, baseEnd - baseBegin);
                if (baseName_ == name) error("Illegal attempt to self-inherit '" + name + "'");
                // Tells the caller, through inheritancePending() and baseName(), that the group
                // just opened has a base. Looking up that base is left to the caller.
                inheritancePending_ = true;
                pos_ = brace + 1;
                Token t = make('{');
                t.name = name;
                return t;
            }
        }
    }
    pos_ = end;
    Token t = make(STR);
    t.value = Symbol::makeString(name);
    return t;
}

// Blanks, line ends, comments and group checks go round the loop; every other character leads to a
// token or an error.
Token Scanner::next() {
    for (;;) {
        const char c = text_[pos_];
        if (c == '\0') {
            // pos_ stays on the NUL, so the next call arrives here again and takes the second
            // branch, as do any calls after it.
            if (!endReached_) {
                // The blank token completes the last statement. An error found in it belongs to the line of
                // the statement's last token, not to the line ends that may follow it.
                endLine_ = line_;
                line_ = lastTokenLine_;
                endReached_ = true;
                return make(' ');
            }
            // A group left open is a fault of the file as a whole: it is reported with the line counter at
            // its end.
            line_ = endLine_;
            if (current_ != root_) unclosedGroups();
            return make(0);
        }
        if (isBlank(c)) {
            pos_ = blanksEnd(pos_);
            continue;
        }
        if (c == '\n' || c == '\r') {
            // A CR LF pair counts as one line end, a lone CR or LF as one each. Reading one
            // character ahead is possible because c is not the final NUL.
            pos_ += (c == '\r' && text_[pos_ + 1] == '\n') ? 2 : 1;
            ++line_;
            continue;
        }
        if (c == '#') {
            std::size_t nameBegin = 0, nameEnd = 0;
            if (conditionalAt(pos_, nameBegin, nameEnd)) {
                // pos_ is not moved, so the caller gets this token again and again until it clears
                // deferConditionals.
                if (deferConditionals) return make(CONDITIONAL_LINE);
                const std::string name(text_ + nameBegin, nameEnd - nameBegin);
                pos_ = nameEnd;
                // The condition is looked up in the root group, where "$name =" creates its
                // variables.
                const Symbol* s = root_->findSymbol(name, true);
                if (s && (s->isString() || s->isList()))
                    error("Illegal variable type for '" + name + "' in conditional comment.");
                // A true condition lets the rest of the line be read as ordinary input.
                if (!s || s->number == 0.0) skipComment();
                continue;
            }
            skipComment();
            continue;
        }
        if (c == '}') {
            ++pos_;
            return make('}');
        }
        // "<name>" is a check and yields no token: the name must be that of the current group.
        // "<>" passes just where that name is empty.
        if (c == '<') {
            std::size_t p = pos_ + 1;
            if (isLetter(text_[p])) p = identifierEnd(p);
            if (text_[p] == '>') {
                const std::string name(text_ + pos_ + 1, p - pos_ - 1);
                if (name != current_->name()) error(name + ": Failed group check.");
                pos_ = p + 1;
                continue;
            }
            error("Unknown character or symbol");
        }
        if (c == '"') {
            std::size_t p = pos_ + 1;
            // Line ends and the NUL have length 0, so a string must close on the line it starts
            // on.
            while (const std::size_t n = stringCharLength(text_ + p))
                p += n;
            if (text_[p] != '"') error("Unknown character or symbol");
            Token t = make(STR);
            t.value = Symbol::makeString(trim(std::string(text_ + pos_ + 1, p - pos_ - 1)));
            pos_ = p + 1;
            return t;
        }
        if (isDigit(c) || (c == '.' && isDigit(text_[pos_ + 1]))) return number();
        if (c == '$') {
            if (!isLetter(text_[pos_ + 1])) error("Unknown character or symbol");
            const std::size_t end = identifierEnd(pos_ + 1);
            const std::string name(text_ + pos_, end - pos_);
            const std::size_t q = blanksEnd(end);
            if (text_[q] == '=') {
                // Unlike an item, a variable may be defined again: the existing symbol is kept,
                // and a new one is made, unassigned, just when the root has none.
                if (!root_->findSymbol(name, true)) {
                    Symbol& v = root_->addNumber(name);
                    v.assigned = false;
                }
                pos_ = q;
                Token t = make(VAR);
                t.name = name;
                t.definition = true;
                return t;
            }
            const Symbol* s = current_->findSymbol(name, false);
            if (!s) error("Undefined variable " + name);
            pos_ = end;
            Token t = make(VAR);
            t.value = *s;
            return t;
        }
        // Such a name is valid just as a group header. The '?' stays part of the name, since
        // checkGroupName looks for it.
        if (c == '?') {
            if (isLetter(text_[pos_ + 1])) {
                const std::size_t end = identifierEnd(pos_ + 1);
                const std::size_t q = blanksEnd(end);
                if (text_[q] == '{') {
                    const std::string name(text_ + pos_, end - pos_);
                    checkGroupName(name);
                    inheritancePending_ = false;
                    pos_ = q + 1;
                    Token t = make('{');
                    t.name = name;
                    return t;
                }
            }
            error("Unknown character or symbol");
        }
        if (isLetter(c)) return afterIdentifier();
        if (c == '!') {
            // Compares the first characters alone; whatever follows them is scanned as the next
            // token.
            if (std::strncmp(text_ + pos_, "!VARS", 5) == 0) {
                pos_ += 5;
                return make(PRINT_VARS);
            }
            if (std::strncmp(text_ + pos_, "!TABLE", 6) == 0) {
                pos_ += 6;
                return make(PRINT_TABLE);
            }
            error("Unknown character or symbol");
        }
        // Single-character tokens use the character itself as their code. CONDITIONAL_LINE, at
        // 1000, lies above all of them.
        switch (c) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '^':
        case '(':
        case ')':
        case '[':
        case ']':
        case '=':
        case ',':
            ++pos_;
            return make(c);
        default:
            error("Unknown character or symbol");
        }
    }
}

} // namespace semquill
