// Operations on the engine's tables: one singly linked list family for every
// node type (create, append, release), the look-ups of a pair's coupling
// record and of an atom's on-site record, and the print-outs of one
// material's tight-binding parameters.
//
// A list is held by its caller as a head (owning) and a cursor (the last
// node appended); a node handed to create_list or add_list belongs to the list.
#pragma once

#include "electronic_structure/TightBinding/lacewright/parameter.hpp"

#include <memory>
#include <stdexcept>

namespace sq3::lacewright {

// Head and cursor both designate `node`; a list the head held before is released.
template <class Node>
void create_list(std::unique_ptr<Node> node, std::unique_ptr<Node>& head, Node*& cursor) {
    head = std::move(node);
    cursor = head.get();
}

// Appends `node` behind the cursor, which then designates it.
template <class Node> void add_list(std::unique_ptr<Node> node, Node*& cursor) {
    if (cursor == nullptr) throw std::invalid_argument("add_list: the list has no cursor");
    cursor->next = std::move(node);
    cursor = cursor->next.get();
}

// Releases every node of the list and what it holds; the head becomes null.
template <class Node> void delete_list(std::unique_ptr<Node>& head) {
    head.reset();
}

// The payloads of the nodes from the head on, in free format on standard
// output: one line per node for names, dps, ints (a node without its array
// is passed over) and cplxs; for a neighbour list per node the lines of ind,
// order, dist and vec, each where it is present, then n_coupled. Nothing in
// the engine prints its lists: these serve a developer who follows them.
void write_list(const names* head);
void write_list(const dps* head);
void write_list(const ints* head);
void write_list(const cplxs* head);
void write_list(const nearest_neighbour* head);

// Where a record lies: the object and the 1-based position in its list.
struct table_position {
    int object = 0;
    int position = 0;
};

// The coupling record of basis atoms i and j: searched in atom i's object,
// then in atom j's, names matched in either order; the first match wins. No
// record prints the missing pair and stops the run.
table_position check_pair(int i, int j);
// The on-site record of a basis atom, searched in its own object only; no
// record stops the run.
table_position check_ion(int atom);

// The coupling and on-site tables of one object, as printed after a
// material's data files are read.
void write_list_pair_coupling(const mat_pair_coupling& table);
void write_list_ion_orbit(const mat_ion_orbit& table);

} // namespace sq3::lacewright
