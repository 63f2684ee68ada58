// Loops that do the same operations on every element, independent of the others, built twice: for the
// processor the program is built for, and for processors with 256-bit vector registers, chosen at run
// time. The compiler gives both builds vector instructions; neither fuses a multiply with an add, so both
// give the values of the same operations done one element at a time, bit for bit.
//
// SQ_WIDE_KERNEL(name, (parameters), { body }) defines nameNarrow and nameWide; SQ_WIDE_CALL(name, ...)
// calls the one for this processor.
#pragma once

namespace semquill {

#if defined(__x86_64__) && defined(__GNUC__)
// True on a processor with 256-bit vector registers (AVX2).
inline bool wideVectors() {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}
#define SQ_WIDE_KERNEL(name, parameters, ...)                                                                \
    void name##Narrow parameters __VA_ARGS__ [[gnu::target("avx2")]] void name##Wide parameters __VA_ARGS__
#define SQ_WIDE_CALL(name, ...) (wideVectors() ? name##Wide(__VA_ARGS__) : name##Narrow(__VA_ARGS__))
#else
#define SQ_WIDE_KERNEL(name, parameters, ...) void name##Narrow parameters __VA_ARGS__
#define SQ_WIDE_CALL(name, ...) name##Narrow(__VA_ARGS__)
#endif

} // namespace semquill
