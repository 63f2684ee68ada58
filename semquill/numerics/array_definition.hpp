// The index space of a multi-dimensional array: one to seven dimensions, each with its own inclusive index
// range lower..upper, the stride of each dimension in elements, the base offset and the element count.
//
// Storage is column-major (the first index runs fastest): stride(1) = 1, stride(d+1) = stride(d) * extent(d).
// The element (i1, ..., in) lies at storage position base + i1*stride(1) + ... + in*stride(n), counted from
// the first stored element; base = -(lower(1)*stride(1) + ... + lower(n)*stride(n)). Ranges are arbitrary
// integers (0..n, 1..n, -m..m are all common). Dimensions are counted from 1 in this interface; the tables
// behind it hold seven entries, of which only the first dimensions() are meaningful. A definition is
// undefined (size and dimension count -1) until it is initialised.
#pragma once

#include <cstdio>
#include <string>

namespace semquill {

class ArrayDefinition {
  public:
    static constexpr int MAX_DIMENSIONS = 7;

    // An undefined definition.
    ArrayDefinition();
    // Ranges as pairs in dimension order: lower1, upper1, lower2, upper2, ...
    ArrayDefinition(int l1, int u1);
    ArrayDefinition(int l1, int u1, int l2, int u2);
    ArrayDefinition(int l1, int u1, int l2, int u2, int l3, int u3);
    ArrayDefinition(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4);
    ArrayDefinition(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5);
    ArrayDefinition(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5, int l6,
                    int u6);
    ArrayDefinition(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5, int l6,
                    int u6, int l7, int u7);
    // May throw: the destructor of a derived Array stops the program when the lifetime rules are broken.
    virtual ~ArrayDefinition() noexcept(false);

    // Re-define the index space (same argument order as the constructors).
    void set(int l1, int u1);
    void set(int l1, int u1, int l2, int u2);
    void set(int l1, int u1, int l2, int u2, int l3, int u3);
    void set(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4);
    void set(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5);
    void set(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5, int l6, int u6);
    void set(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5, int l6, int u6,
             int l7, int u7);

    // Writes the range of dimension d (from 1) into the bound tables; init(n) then makes it the index space.
    void setBounds(int d, int lower, int upper);

    // Size, strides and base offset of n dimensions from the stored bounds. Stops on an empty or reversed
    // range and on an index space whose size or base offset does not fit a 32-bit integer.
    void init(int n);
    // Copies the meaningful entries of other; the remaining table entries keep their values.
    void import(const ArrayDefinition& other);
    // The sub-array of other with its last k indices fixed: one contiguous run of other's storage.
    void subimport(const ArrayDefinition& other, int k);
    // Marks the definition undefined without touching bounds or strides.
    void reset();
    // One line on the output door: "dimensions = (l1,u1,l2,u2) ;  size = n" or "Undefined ArrayDefinition
    // !!".
    void print() const;

    // The definition's part of the binary array file: size, dimension count, lower bounds, upper bounds, base
    // offset, strides (32-bit integers). writeBinary stops on an undefined definition and returns false when
    // the stream fails. readBinary stores what it reads without checking it and returns false when the file
    // ends early or declares a dimension count outside 1..7 (the tables are then not read).
    bool writeBinary(std::FILE* stream) const;
    bool readBinary(std::FILE* stream);
    // True when size, strides and base offset are exactly those init() computes from the bounds.
    bool isConsistent() const;

    // Diagnosis: each stops with a message starting with where.
    void checkBounds(const std::string& where, int i1, int i2 = 0, int i3 = 0, int i4 = 0, int i5 = 0,
                     int i6 = 0, int i7 = 0) const;
    void checkDimension(const std::string& where, int k) const;
    void checkMinDimension(const std::string& where, int k) const;
    // The negative-size stop of init with the caller's text in place of "ArrayDefinition::init() ".
    [[noreturn]] static void negativeSizeError(const std::string& where, int d);

    bool isDefined() const { return nDim_ > 0; }
    int size() const { return size_; }
    int dimensions() const { return nDim_; }
    int lower(int d) const { return lower_[d - 1]; }
    int upper(int d) const { return upper_[d - 1]; }
    int extent(int d) const { return upper_[d - 1] - lower_[d - 1] + 1; }
    int stride(int d) const { return stride_[d - 1]; }
    int baseOffset() const { return base_; }

  protected:
    int base_ = 0;
    int stride_[MAX_DIMENSIONS] = {};
    int lower_[MAX_DIMENSIONS] = {};
    int upper_[MAX_DIMENSIONS] = {};
    int size_ = -1;
    int nDim_ = -1;
};

} // namespace semquill
