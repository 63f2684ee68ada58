// An item binds one value of a parsed group to one program variable: when its group is linked, the item
// converts the symbol of its name into the variable, multiplying numbers by its unit factor. The item kinds
// of the input sections are below; keyword items look their text up in a keyword table (input/keywords.hpp).
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "input/symbol.hpp"

namespace semquill {

class InputItem {
  public:
    InputItem(std::string name, double factor, bool required, int* givenCount)
        : name_(std::move(name)), factor_(factor), required_(required), givenCount_(givenCount) {
        if (givenCount_) *givenCount_ = 0;
    }
    virtual ~InputItem() = default;
    InputItem(const InputItem&) = delete;
    InputItem& operator=(const InputItem&) = delete;

    // Stores the symbol's value in the bound variable; returns 1 for a scalar, the number of values for a
    // list. A symbol of the wrong kind throws a BindingError.
    virtual int assign(const Symbol& symbol) = 0;

    const std::string& name() const { return name_; }
    double factor() const { return factor_; }
    bool isRequired() const { return required_; }
    // A default (or the declaration) made the item optional.
    void makeOptional() { required_ = false; }
    bool isAssigned() const { return assigned_; }
    // The item took the value of a symbol given in this line of the input file.
    void markAssigned(int line) {
        assigned_ = true;
        line_ = line;
    }
    int* givenCount() const { return givenCount_; }
    // The values a vector item holds (0 for other kinds), and their text ("[1, 0, 0]").
    virtual std::size_t slots() const { return 0; }
    virtual std::string valueText() const { return ""; }
    // The input line of the value; -1 while none was assigned.
    int line() const { return line_; }

  private:
    std::string name_;
    double factor_;
    bool required_;
    bool assigned_ = false;
    int line_ = -1;
    int* givenCount_;
};

// A value an item cannot take: its text is the binding message naming the symbol. The group that links
// the item ends the program with it and the location of the item's value (Group::link).
class BindingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The checks every kind shares; each throws a BindingError with the binding message naming the symbol.
void requireNumber(const Symbol& symbol);
void requireList(const Symbol& symbol);
void requireString(const Symbol& symbol);
// factor x value truncated toward zero; a result outside the int range (or not a number) is a BindingError.
int truncatedInt(const Symbol& symbol, double value);

// A text item.
class StringItem : public InputItem {
  public:
    StringItem(std::string name, std::string& target, bool required, int* givenCount = nullptr)
        : InputItem(std::move(name), 1.0, required, givenCount), target_(target) {}

    int assign(const Symbol& symbol) override;

  private:
    std::string& target_;
};

// A number: target = factor x value.
class RealItem : public InputItem {
  public:
    RealItem(std::string name, double& target, double factor, int* givenCount = nullptr)
        : InputItem(std::move(name), factor, true, givenCount), target_(target) {}
    int assign(const Symbol& symbol) override;

  private:
    double& target_;
};

// A whole number: factor x value truncated toward zero.
class IntegerItem : public InputItem {
  public:
    IntegerItem(std::string name, int& target, int* givenCount = nullptr)
        : InputItem(std::move(name), 1.0, true, givenCount), target_(target) {}
    int assign(const Symbol& symbol) override;

  private:
    int& target_;
};

// A list of numbers of any length; replaces the whole vector.
class RealListItem : public InputItem {
  public:
    RealListItem(std::string name, std::vector<double>& target, double factor, int* givenCount = nullptr)
        : InputItem(std::move(name), factor, true, givenCount), target_(target) {}
    int assign(const Symbol& symbol) override;

  private:
    std::vector<double>& target_;
};

// A list of at most N values (doubles or ints) into a fixed array: value k goes to slot k, slots beyond the
// given values keep what they held.
template <class T, std::size_t N> class VectorItem : public InputItem {
  public:
    VectorItem(std::string name, std::array<T, N>& target, double factor, int* givenCount)
        : InputItem(std::move(name), factor, true, givenCount), target_(target) {}
    int assign(const Symbol& symbol) override;
    std::size_t slots() const override { return N; }
    std::string valueText() const override;

  private:
    std::array<T, N>& target_;
};

template <std::size_t N> using RealVectorItem = VectorItem<double, N>;
template <std::size_t N> using IntVectorItem = VectorItem<int, N>;

// A keyword looked up, letter case included, in a table of (keyword, value) pairs.
template <class T> using KeywordMap = std::vector<std::pair<std::string, T>>;

template <class T> class KeywordItem : public InputItem {
  public:
    KeywordItem(std::string name, T& target, const KeywordMap<T>& table)
        : InputItem(std::move(name), 1.0, true, nullptr), target_(target), table_(table) {}
    KeywordItem(std::string name, T& target, const KeywordMap<T>& table, int* givenCount)
        : InputItem(std::move(name), 1.0, true, givenCount), target_(target), table_(table) {}
    int assign(const Symbol& symbol) override;

  private:
    T& target_;
    const KeywordMap<T>& table_;
};

using YesNoItem = KeywordItem<bool>;
using EnumItem = KeywordItem<int>;
// A keyword that stands for a number (the sign of a fixed charge).
using RealKeywordItem = KeywordItem<double>;

} // namespace semquill
