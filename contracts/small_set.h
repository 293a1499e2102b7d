// Sets of a few enumeration members held in bits, as the platform's sets: member n is bit n.
#pragma once

#include <cstdint>
#include <initializer_list>

template <class TEnum, class TBits, unsigned Count> class TSmallSet {
    static_assert(Count <= sizeof(TBits) * 8, "the members must fit in the bits");

  public:
    constexpr TSmallSet() = default;
    constexpr TSmallSet(std::initializer_list<TEnum> Members) {
        for (TEnum M : Members) {
            FBits = TBits(FBits | (1u << M));
        }
    }
    // The set whose bits are Bits.
    static constexpr TSmallSet FromBits(TBits Bits) {
        TSmallSet R;
        R.FBits = Bits;
        return R;
    }
    // Every member of the enumeration.
    static constexpr TSmallSet All() { return FromBits(TBits((1ull << Count) - 1)); }

    constexpr bool Contains(TEnum M) const { return (FBits >> M) & 1u; }
    constexpr TSmallSet operator+(TEnum M) const { return FromBits(TBits(FBits | (1u << M))); }
    constexpr TSmallSet operator-(TEnum M) const { return FromBits(TBits(FBits & ~(1u << M))); }
    constexpr TSmallSet operator*(TSmallSet Other) const {
        return FromBits(TBits(FBits & Other.FBits));
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TBits Bits() const { return FBits; }
    constexpr bool operator==(const TSmallSet&) const = default;

  private:
    TBits FBits = 0;
};
