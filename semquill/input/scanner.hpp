// The scanner of the input language: cuts the text of an input, database or validator file into tokens for
// the parser. On the way it skips comments, evaluates conditional lines, counts lines, creates the items of
// the current group, resolves variable references and function names, checks group names and turns literals
// into values. Every error ends the program with the message, the file name and the line.
#pragma once

#include <string>

#include "input/input_tree.hpp"
#include "input/symbol.hpp"

namespace semquill {

// Returned instead of scanning a conditional line while deferConditionals is set: the parser first completes
// the statement in front of it, so that the condition sees a variable assigned just before.
inline constexpr int CONDITIONAL_LINE = 1000;

struct Token {
    int code = 0;
    // '{': the group name; ID: the item name; VAR followed by '=': the variable name with its '$'.
    std::string name;
    // NUM, STR, a VAR reference (a copy of the variable) and FUNC (a copy of the function symbol).
    Symbol value;
    // A VAR followed by '=': the variable of the root group that the statement assigns.
    bool definition = false;
};

// Prints "message in file, line n." and ends the program.
[[noreturn]] void reportInputError(const std::string& message, const std::string& fileName, int line);

class Scanner {
  public:
    // text must stay alive while the scanner runs; a NUL character ends the input.
    Scanner(const char* text, std::string fileName, bool validatorMode, InputTree& root);

    Token next();

    int line() const { return line_; }
    const std::string& fileName() const { return fileName_; }
    InputTree& root() const { return *root_; }
    InputTree& current() const { return *current_; }
    void setCurrent(InputTree& group) { current_ = &group; }
    bool inheritancePending() const { return inheritancePending_; }
    const std::string& baseName() const { return baseName_; }

    bool deferConditionals = false;

    [[noreturn]] void error(const std::string& message) const;
    // The end of a file that leaves groups open: the error with the groups and the lines they open on.
    [[noreturn]] void unclosedGroups() const;

  private:
    Token make(int code) const;
    std::size_t identifierEnd(std::size_t from) const;
    std::size_t blanksEnd(std::size_t from) const;
    bool conditionalAt(std::size_t at, std::size_t& nameBegin, std::size_t& nameEnd) const;
    void skipComment();
    void checkGroupName(const std::string& name) const;
    Token number();
    Token afterIdentifier();

    const char* text_;
    std::size_t end_;
    std::size_t pos_ = 0;
    std::size_t lastCarriageReturn_;
    bool lineFeedLeft_ = true;
    std::string fileName_;
    bool validatorMode_;
    InputTree* root_;
    InputTree* current_;
    int line_ = 1;
    mutable int lastTokenLine_ = 1; // line of the last token handed out
    int endLine_ = 1;               // the line counter when the end of the input was reached
    bool endReached_ = false;
    bool inheritancePending_ = false;
    std::string baseName_;
};

} // namespace semquill
