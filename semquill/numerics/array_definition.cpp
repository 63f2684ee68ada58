/*
 * Keeps the bounds of up to seven dimensions and derives from them the numbers that turn an index
 * tuple into a storage position. Bounds go into the tables first and init() then computes size,
 * strides and base offset, so those three are stale between setBounds() and init(). import() and
 * subimport() take over finished strides, and readBinary() fills the members from a stream, which
 * isConsistent() can then compare with a fresh calculation. Broken rules end in definitionStop(),
 * while stream failures are returned as false.
 */
#include "numerics/array_definition.hpp"

#include <cstdint>
#include <limits>
#include <sstream>

#include "driver/fatal.hpp"
#include "driver/output.hpp"

namespace semquill {

namespace {

[[noreturn]] void definitionStop(const std::string& text) {
    fatalStop("\n\n" + text + "\n");
}

} // namespace

ArrayDefinition::ArrayDefinition() = default;

ArrayDefinition::ArrayDefinition(int l1, int u1) {
    set(l1, u1);
}
ArrayDefinition::ArrayDefinition(int l1, int u1, int l2, int u2) {
    set(l1, u1, l2, u2);
}
ArrayDefinition::ArrayDefinition(int l1, int u1, int l2, int u2, int l3, int u3) {
    set(l1, u1, l2, u2, l3, u3);
}
ArrayDefinition::ArrayDefinition(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4) {
    set(l1, u1, l2, u2, l3, u3, l4, u4);
}
ArrayDefinition::ArrayDefinition(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5,
                                 int u5) {
    set(l1, u1, l2, u2, l3, u3, l4, u4, l5, u5);
}
ArrayDefinition::ArrayDefinition(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5,
                                 int u5, int l6, int u6) {
    set(l1, u1, l2, u2, l3, u3, l4, u4, l5, u5, l6, u6);
}
ArrayDefinition::ArrayDefinition(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5,
                                 int u5, int l6, int u6, int l7, int u7) {
    set(l1, u1, l2, u2, l3, u3, l4, u4, l5, u5, l6, u6, l7, u7);
}

// The exception specification has to be this loose on the base class already, because C++ does not
// let an overriding destructor allow exceptions that the base destructor forbids.
ArrayDefinition::~ArrayDefinition() noexcept(false) = default;

void ArrayDefinition::set(int l1, int u1) {
    setBounds(1, l1, u1);
    init(1);
}
void ArrayDefinition::set(int l1, int u1, int l2, int u2) {
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    init(2);
}
void ArrayDefinition::set(int l1, int u1, int l2, int u2, int l3, int u3) {
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    setBounds(3, l3, u3);
    init(3);
}
void ArrayDefinition::set(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4) {
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    setBounds(3, l3, u3);
    setBounds(4, l4, u4);
    init(4);
}
void ArrayDefinition::set(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5) {
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    setBounds(3, l3, u3);
    setBounds(4, l4, u4);
    setBounds(5, l5, u5);
    init(5);
}
void ArrayDefinition::set(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5,
                          int l6, int u6) {
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    setBounds(3, l3, u3);
    setBounds(4, l4, u4);
    setBounds(5, l5, u5);
    setBounds(6, l6, u6);
    init(6);
}
void ArrayDefinition::set(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5,
                          int l6, int u6, int l7, int u7) {
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    setBounds(3, l3, u3);
    setBounds(4, l4, u4);
    setBounds(5, l5, u5);
    setBounds(6, l6, u6);
    setBounds(7, l7, u7);
    init(7);
}

// d indexes the tables directly and must lie in 1..7.
void ArrayDefinition::setBounds(int d, int lower, int upper) {
    lower_[d - 1] = lower;
    upper_[d - 1] = upper;
}

void ArrayDefinition::negativeSizeError(const std::string& where, int d) {
    std::ostringstream text;
    text << where << " error: Index " << d << " has negative size !!";
    definitionStop(text.str());
}

void ArrayDefinition::init(int n) {
    constexpr std::int64_t LIMIT = std::numeric_limits<std::int32_t>::max();
    nDim_ = n;
    std::int64_t size = 1;
    for (int d = 0; d < n; ++d) {
        // Computed in 64 bits because the full int range has an extent of 2^32. The range 1..0
        // gives 0 and stops like a reversed one.
        const std::int64_t extent = std::int64_t(upper_[d]) - lower_[d] + 1;
        if (extent <= 0) negativeSizeError("ArrayDefinition::init() ", d + 1);
        size *= extent;
        // Testing after every factor keeps the product within 64 bits: size is at most 2^31 - 1
        // before a multiplication and an extent at most 2^32.
        if (size > LIMIT) {
            std::ostringstream text;
            text << "ArrayDefinition::init()  error: Index space exceeds " << LIMIT << " elements at index "
                 << d + 1 << " !!";
            definitionStop(text.str());
        }
    }
    // Dimension 1 has stride 1 and is handled before the loop. For ranges 0..3 and 1..2 the
    // strides become 1 and 4, the size 8 and the base 0 - 1*4 = -4, so element (0,1) lies at -4 +
    // 0 + 4 = 0 and (3,2) at -4 + 3 + 8 = 7.
    std::int64_t base = n > 0 ? -std::int64_t(lower_[0]) : 0;
    if (n > 0) stride_[0] = 1;
    for (int d = 1; d < n; ++d) {
        // Plain int arithmetic is enough here, since each stride is a product of extents that
        // already passed the size limit.
        stride_[d] = stride_[d - 1] * (upper_[d - 1] - lower_[d - 1] + 1);
        base -= std::int64_t(lower_[d]) * stride_[d];
    }
    // A small array can still fail here: the single range -2^31..-2^31 has one element but a base
    // of 2^31.
    if (base > LIMIT || base < -LIMIT) {
        definitionStop("ArrayDefinition::init()  error: Base offset exceeds the 32-bit range !!");
    }
    size_ = int(size);
    base_ = int(base);
}

void ArrayDefinition::import(const ArrayDefinition& other) {
    if (&other == this) definitionStop("ArrayDefinition::import: Illegal import onto itself.");
    size_ = other.size_;
    nDim_ = other.nDim_;
    for (int d = 0; d < nDim_; ++d) {
        lower_[d] = other.lower_[d];
        upper_[d] = other.upper_[d];
        stride_[d] = other.stride_[d];
    }
    base_ = other.base_;
}

// Strides are kept because the leading dimensions lie in storage as before, but size and base are
// computed again over the remaining ones. The base therefore counts from the first element of the
// run, not of other. Dropping the last index of 0..3, 1..2 leaves size 4 and base 0 instead of 8
// and -4.
void ArrayDefinition::subimport(const ArrayDefinition& other, int k) {
    if (&other == this) definitionStop("ArrayDefinition::subimport: Illegal import onto itself.");
    nDim_ = other.nDim_ - k;
    size_ = 1;
    base_ = 0;
    for (int d = 0; d < nDim_; ++d) {
        lower_[d] = other.lower_[d];
        upper_[d] = other.upper_[d];
        stride_[d] = other.stride_[d];
        size_ *= upper_[d] - lower_[d] + 1;
        base_ -= lower_[d] * stride_[d];
    }
}

void ArrayDefinition::reset() {
    size_ = -1;
    nDim_ = -1;
}

void ArrayDefinition::print() const {
    if (!isDefined()) {
        out::line("Undefined ArrayDefinition !!");
        return;
    }
    std::ostringstream text;
    text << "dimensions = (";
    for (int d = 0; d < nDim_; ++d) {
        if (d > 0) text << ",";
        text << lower_[d] << "," << upper_[d];
    }
    text << ") ;  size = " << size_;
    out::line(text.str());
}

bool ArrayDefinition::writeBinary(std::FILE* stream) const {
    // A count of -1 would turn into a huge std::size_t below, so an undefined definition has to
    // stop first.
    if (!isDefined()) definitionStop("ArrayDefinition::writeBinary(): Undefined ArrayDefinition.");
    const auto n = std::size_t(nDim_);
    // The && chain fixes the field order, which readBinary() must match, and ends at the first
    // short write. Two dimensions take 1 + 1 + 2 + 2 + 1 + 2 = 9 integers.
    return std::fwrite(&size_, sizeof size_, 1, stream) == 1 &&
           std::fwrite(&nDim_, sizeof nDim_, 1, stream) == 1 &&
           std::fwrite(lower_, sizeof(int), n, stream) == n &&
           std::fwrite(upper_, sizeof(int), n, stream) == n &&
           std::fwrite(&base_, sizeof base_, 1, stream) == 1 &&
           std::fwrite(stride_, sizeof(int), n, stream) == n;
}

// On false some members may already hold values from the stream, so the definition must not be
// used then.
bool ArrayDefinition::readBinary(std::FILE* stream) {
    if (std::fread(&size_, sizeof size_, 1, stream) != 1 ||
        std::fread(&nDim_, sizeof nDim_, 1, stream) != 1) {
        return false;
    }
    // The count has to be checked before it sizes the table reads, as a larger one would run past
    // the seven entries.
    if (nDim_ < 1 || nDim_ > MAX_DIMENSIONS) return false;
    const auto n = std::size_t(nDim_);
    return std::fread(lower_, sizeof(int), n, stream) == n &&
           std::fread(upper_, sizeof(int), n, stream) == n &&
           std::fread(&base_, sizeof base_, 1, stream) == 1 &&
           std::fread(stride_, sizeof(int), n, stream) == n;
}

// Repeats the calculation of init() in local variables and compares the results, returning false
// where init() would stop.
bool ArrayDefinition::isConsistent() const {
    if (nDim_ < 1 || nDim_ > MAX_DIMENSIONS) return false;
    std::int64_t size = 1;
    std::int64_t stride = 1;
    std::int64_t base = 0;
    for (int d = 0; d < nDim_; ++d) {
        const std::int64_t extent = std::int64_t(upper_[d]) - lower_[d] + 1;
        if (extent <= 0 || stride_[d] != stride) return false;
        base -= lower_[d] * stride;
        size *= extent;
        stride *= extent;
        if (size > std::numeric_limits<std::int32_t>::max()) return false;
    }
    return size == size_ && base == base_;
}

void ArrayDefinition::checkBounds(const std::string& where, int i1, int i2, int i3, int i4, int i5, int i6,
                                  int i7) const {
    // Only the first nDim_ entries are compared, so the default zeros of unused trailing indices
    // never raise an error. An undefined definition passes, because the loop does not run.
    const int index[MAX_DIMENSIONS] = {i1, i2, i3, i4, i5, i6, i7};
    for (int d = 0; d < nDim_ && d < MAX_DIMENSIONS; ++d) {
        if (index[d] < lower_[d] || index[d] > upper_[d]) {
            std::ostringstream text;
            text << where << " bounds error: Index " << d + 1 << ", access to " << index[d] << " within ("
                 << lower_[d] << "," << upper_[d] << ") !!";
            definitionStop(text.str());
        }
    }
}

void ArrayDefinition::checkDimension(const std::string& where, int k) const {
    if (nDim_ == k) return;
    std::ostringstream text;
    text << where << " wrong number of dimensions: " << k << " requested, " << nDim_ << " defined !!";
    definitionStop(text.str());
}

void ArrayDefinition::checkMinDimension(const std::string& where, int k) const {
    if (nDim_ >= k) return;
    std::ostringstream text;
    text << where << " wrong number of dimensions: minimum " << k << " requested, " << nDim_ << " defined !!";
    definitionStop(text.str());
}

} // namespace semquill
