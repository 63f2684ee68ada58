// A run-wide table of records addressed by an integer id with bounds chosen
// at allocation (the sparse-matrix and linked-list tables: the driver uses
// id 1, the threaded state updates ids 0 .. threads-1).
#pragma once

#include "common/output.hpp"
#include "common/stop.hpp"

#include <string>
#include <vector>

namespace sq3::sparse_tables {

template <class T> class id_table {
  public:
    // Creates entries first..last, each a fresh record. `routine` names the
    // caller in the stop message of a table allocated twice.
    void allocate(int first, int last, const char* routine) {
        if (allocated_) {
            out::print({"Error " + std::string(routine) + ": the table is already allocated."});
            stop();
        }
        if (last < first) {
            out::print({"Error " + std::string(routine) + ": last index < first index. first = ", first,
                        " last = ", last});
            stop();
        }
        first_ = first;
        entries_.assign(static_cast<std::size_t>(last - first + 1), T{});
        allocated_ = true;
    }
    void release(const char* routine) {
        if (!allocated_) {
            out::print({"Error " + std::string(routine) + ": the table is not allocated."});
            stop();
        }
        entries_.clear();
        entries_.shrink_to_fit();
        allocated_ = false;
    }
    bool allocated() const { return allocated_; }
    int first() const { return first_; }
    int last() const { return first_ + static_cast<int>(entries_.size()) - 1; }
    // The entry of an id; an id outside the bounds is a programming error of
    // the caller and stops the run rather than touching another entry.
    T& operator()(int id) {
        if (!allocated_ || id < first_ || id > last()) {
            out::print({"Error sparse table: id outside the allocated bounds. id = ", id});
            stop();
        }
        return entries_[static_cast<std::size_t>(id - first_)];
    }

  private:
    std::vector<T> entries_;
    int first_ = 1;
    bool allocated_ = false;
};

} // namespace sq3::sparse_tables
