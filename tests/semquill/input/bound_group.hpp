// A program group bound to a group of text in memory and prepared, as the input root does with a section;
// what the binding or preparation printed and whether it stopped are kept. The group is released when the
// holder goes.
#pragma once

#include <memory>
#include <string>

#include "parse_helpers.hpp"
#include "semquill_stop.hpp"

namespace sq_test {

template <class G> struct Bound {
    std::unique_ptr<G> group = std::make_unique<G>();
    test_support::stop_result result;

    Bound() = default;
    Bound(Bound&&) = default;
    ~Bound() {
        if (group) group->release();
    }
    G* operator->() const { return group.get(); }
};

// Binds a new G to the first group of text, for example "region { cuboid { ... } }", and prepares it.
template <class G> Bound<G> bindGroup(const std::string& text) {
    Bound<G> b;
    const auto tree = parsed(text);
    b.result = test_support::run_stopping([&] {
        b.group->link(*tree->groups().front());
        b.group->prepare();
    });
    return b;
}

} // namespace sq_test
