// The parsed form of an input, database or validator file: a tree of named groups, each with its symbols in
// order of definition. The root stands for the whole file and starts with the built-in functions and the
// constants "$PI", "$pi" and "$Pi". A validator file parsed into such a tree is itself the rule set against
// which an input tree is validated. A tree lives only while its file is being opened.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "input/symbol.hpp"

namespace semquill {

class InputTree {
  public:
    InputTree();
    ~InputTree();
    InputTree(const InputTree&) = delete;
    InputTree& operator=(const InputTree&) = delete;

    const std::string& name() const { return name_; }
    int depth() const { return depth_; }
    InputTree* parent() const { return parent_; }
    int line() const { return line_; }
    int referenceCount() const { return referenceCount_; }

    const std::vector<InputTree*>& groups() const { return groups_; }
    // Symbols in order of definition. References stay valid until the next symbol is added to this group.
    const std::vector<Symbol>& symbols() const { return symbols_; }
    std::vector<Symbol>& symbols() { return symbols_; }

    // The first symbol of this name here, or (unless onlyHere) in the nearest ancestor that has one.
    Symbol* findSymbol(const std::string& name, bool onlyHere);
    const Symbol* findSymbol(const std::string& name, bool onlyHere) const;
    // Appends a number symbol (0, assigned, line -1) and returns the first symbol of that name.
    Symbol& addNumber(const std::string& name);
    // The first sub-group of this name, or null.
    InputTree* findGroup(const std::string& name) const;
    // A sub-group of this name; with itemsToo also an item (neither a function nor a "$" variable).
    bool hasMember(const std::string& name, bool itemsToo) const;
    // Walks a "/"-separated path from this group: every part but the last names a sub-group, the last
    // is tested with hasMember.
    bool exists(const std::string& path, bool itemsToo) const;
    // Group names from depth 1 down to this group, joined by "/"; the root's name for the root.
    std::string path() const;
    InputTree& root();
    const InputTree& root() const;
    // The file the tree was read from (the name messages use); empty for a tree built otherwise.
    const std::string& fileName() const { return root().fileName_; }

    void printVariables(int line) const;
    void printTable(int line) const;

    // Reads a file of the input language into tree. Every error ends the program.
    static void parse(InputTree& tree, const std::string& fileName, bool validatorMode);
    // The same for a text in memory; fileName is used in messages.
    static void parseText(InputTree& tree, const std::string& text, const std::string& fileName,
                          bool validatorMode);

    // Checks that this validator tree is well formed; the first fault ends the program.
    void makeValidator() const;
    // Checks this input group and everything below it against its declaration group of a validator tree.
    // Writes the instance counters of the validator and normalises item values of this tree.
    void validate(InputTree& validator);
    void checkItem(const InputTree& declaration, Symbol& item) const;
    [[noreturn]] void reportValidationError(const std::string& message, int line) const;

    void requireNumber(const Symbol* item) const;
    void requireInteger(const Symbol* item) const;
    void requirePositiveInteger(const Symbol* item) const;
    void requireNonNegativeInteger(const Symbol* item) const;
    void forbidKeyword(const Symbol* item) const;

    // Tree building, used by the parser.
    InputTree* addGroup(const std::string& name, int line);
    // Lists a sub-group of another group here as well (inheritance); the last holder frees it.
    void shareGroup(InputTree* group);

  private:
    InputTree(std::string name, InputTree* parent, int depth, int line);
    void appendSymbol(Symbol symbol);
    void printGroup(int line) const;

    std::string name_;
    int depth_ = 0;
    int instanceCounter_ = 0;
    InputTree* parent_ = nullptr;
    std::vector<InputTree*> groups_;
    std::vector<Symbol> symbols_;
    int line_ = -1;
    int referenceCount_ = 0;
    std::string fileName_;
    // First occurrence of each name, so that lookups do not walk long groups.
    std::unordered_map<std::string, std::size_t> symbolIndex_;
    std::unordered_map<std::string, std::size_t> groupIndex_;
};

} // namespace semquill
