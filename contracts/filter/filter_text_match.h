// One text value against a filter constant under = (whole or leading part), with letter case
// and accents folded by Unicode: a word-at-a-time ASCII path and a full fold for the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// What a text comparison ignores.
enum TFilterFold : uint8_t { ffNone, ffCase, ffAccents, ffCaseAndAccents };

constexpr TFilterFold FilterFoldOf(bool Case, bool Accents) {
    return TFilterFold((Case ? 1 : 0) | (Accents ? 2 : 0));
}
constexpr bool FoldsCase(TFilterFold F) {
    return (F & 1) != 0;
}
constexpr bool FoldsAccents(TFilterFold F) {
    return (F & 2) != 0;
}

// Text as a comparison under Fold sees it (FoldCase, StripAccents or both).
std::string FoldForFilter(TFilterFold Fold, std::string_view Text);

// Whether A and B are equal under Fold.
bool TextEqualFolded(std::string_view A, std::string_view B, TFilterFold Fold);

// A prepared constant as the inner loop reads it: a small value copied into each loop, so that
// no store through the loop's byte masks makes the compiler read it again per row.
struct TTextKey {
    const char* Data; // folded
    size_t N;
    uint64_t Word; // the bytes as a word, when Short
    uint64_t Keep; // the constant's bytes within Word
    bool Short;    // at most eight bytes: compared with one load from the value
};

// A constant prepared once: folded, and when it has at most eight bytes also held as a word.
class TTextConstant {
  public:
    TTextConstant(std::string_view Constant, TFilterFold Fold);
    TTextConstant(const TTextConstant& Other) : TTextConstant(Other.FText, ffNone) {}
    TTextConstant& operator=(const TTextConstant&) = delete;
    const std::string& Text() const { return FText; }
    const TTextKey& Key() const { return FKey; }

  private:
    std::string FText;
    TTextKey FKey;
};

namespace filter_text_detail {

// Eight bytes with their ASCII capital letters made small, all at once: a byte's high bit
// is set in Upper exactly when it is one of 'A'..'Z'.
inline uint64_t FoldWord(uint64_t W) {
    constexpr uint64_t Ones = 0x0101010101010101ull;
    const uint64_t Low7 = W & (0x7F * Ones);
    const uint64_t AtLeastA = Low7 + (0x80 - 'A') * Ones;
    const uint64_t AboveZ = Low7 + (0x80 - 'Z' - 1) * Ones;
    const uint64_t Upper = AtLeastA & ~AboveZ & ~W & (0x80 * Ones);
    return W | (Upper >> 2);
}

inline uint8_t FoldByte(uint8_t B) {
    return B >= 'A' && B <= 'Z' ? uint8_t(B - 'A' + 'a') : B;
}

// The low Size bytes of a word (all of them from eight on).
inline uint64_t LowBytes(size_t Size) {
    return Size >= 8 ? ~0ull : (1ull << (Size * 8)) - 1;
}

constexpr uint64_t HighBits = 0x8080808080808080ull;

// The full fold of a value that holds a byte beyond ASCII.
bool MatchesFolded(std::string_view Value, const TTextKey& K, bool Prefix, TFilterFold Fold);

bool IsAscii(std::string_view Text);

} // namespace filter_text_detail

// Whether the Size bytes at P, folded by Fold, equal K (Prefix: begin with K). WordReadable
// says that eight bytes may be read at P, whatever Size is.
template <bool Prefix, TFilterFold Fold>
[[gnu::always_inline]] inline bool TextMatches(const char* P, size_t Size, bool WordReadable,
                                               const TTextKey& K) {
    using namespace filter_text_detail;
    const size_t N = K.N;
    if constexpr (Fold == ffNone) {
        const bool Length = Prefix ? Size >= N : Size == N;
        if (K.Short && WordReadable) {
            uint64_t W;
            std::memcpy(&W, P, 8);
            return Length & (((W ^ K.Word) & K.Keep) == 0);
        }
        return Length && std::memcmp(P, K.Data, N) == 0;
    } else {
        // An ASCII byte folds to one ASCII byte, so while the value's bytes are ASCII they
        // compare one for one with the folded constant; a byte beyond ASCII takes the full fold.
        const size_t Lim = Size < N ? Size : N;
        if (K.Short && WordReadable) {
            uint64_t W;
            std::memcpy(&W, P, 8);
            const uint64_t M = K.Keep & LowBytes(Size);
            if (W & M & HighBits) {
                return MatchesFolded({P, Size}, K, Prefix, Fold);
            }
            if constexpr (FoldsCase(Fold)) {
                W = FoldWord(W);
            }
            const bool Same = ((W ^ K.Word) & M) == 0;
            if constexpr (Prefix) {
                return Same & (Size >= N);
            } else if constexpr (!FoldsAccents(Fold)) {
                return Same & (Size == N); // case folding maps each code point to one
            } else if (!Same || Size <= N) {
                return Same & (Size == N);
            }
        } else {
            for (size_t I = 0; I < Lim; ++I) {
                uint8_t B = uint8_t(P[I]);
                if (B >= 0x80) {
                    return MatchesFolded({P, Size}, K, Prefix, Fold);
                }
                if constexpr (FoldsCase(Fold)) {
                    B = FoldByte(B);
                }
                if (B != uint8_t(K.Data[I])) {
                    return false;
                }
            }
        }
        // The first Lim bytes are ASCII and match.
        if (Size <= N) {
            return Size == N;
        }
        if constexpr (Prefix) {
            return true;
        } else if constexpr (FoldsAccents(Fold)) {
            // What follows could be marks alone, which the fold drops.
            return !IsAscii({P + N, Size - N}) && MatchesFolded({P, Size}, K, Prefix, Fold);
        } else {
            return false; // case folding maps each code point to one, so the rest stays
        }
    }
}
