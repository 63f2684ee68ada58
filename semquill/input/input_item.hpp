// An item binds one value of a parsed group to one program variable: when its group is linked, the item
// converts the symbol of its name into the variable. The item kinds of the input sections build on this base.
#pragma once

#include <string>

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
    // list. A symbol of the wrong kind ends the program.
    virtual int assign(const Symbol& symbol) = 0;

    const std::string& name() const { return name_; }
    double factor() const { return factor_; }
    bool isRequired() const { return required_; }
    bool isAssigned() const { return assigned_; }
    void markAssigned() { assigned_ = true; }
    int* givenCount() const { return givenCount_; }

  private:
    std::string name_;
    double factor_;
    bool required_;
    bool assigned_ = false;
    int* givenCount_;
};

// A text item.
class StringItem : public InputItem {
  public:
    StringItem(std::string name, std::string& target, bool required, int* givenCount = nullptr)
        : InputItem(std::move(name), 1.0, required, givenCount), target_(target) {}

    int assign(const Symbol& symbol) override;

  private:
    std::string& target_;
};

} // namespace semquill
