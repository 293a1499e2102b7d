// The full Unicode fold behind the filter's text matching, and the prepared constant.
#include "filter_text_match.h"

#include "unicode_text.h"

#include <algorithm>

std::string FoldForFilter(TFilterFold Fold, std::string_view Text) {
    switch (Fold) {
    case ffCase:
        return FoldCase(Text);
    case ffAccents:
        return StripAccents(Text);
    case ffCaseAndAccents:
        return FoldCaseAndAccents(Text);
    case ffNone:
        break;
    }
    return std::string(Text);
}

bool TextEqualFolded(std::string_view A, std::string_view B, TFilterFold Fold) {
    if (Fold == ffNone) {
        return A == B;
    }
    if (IsAsciiText(A) && IsAsciiText(B)) {
        if (A.size() != B.size()) {
            return false;
        }
        if (!FoldsCase(Fold)) {
            return A == B;
        }
        for (size_t I = 0; I < A.size(); ++I) {
            if (filter_text_detail::FoldByte(uint8_t(A[I])) !=
                filter_text_detail::FoldByte(uint8_t(B[I]))) {
                return false;
            }
        }
        return true;
    }
    return FoldForFilter(Fold, A) == FoldForFilter(Fold, B);
}

TTextConstant::TTextConstant(std::string_view Constant, TFilterFold Fold)
    : FText(FoldForFilter(Fold, Constant)) {
    FKey = {FText.data(), FText.size(), 0, 0, FText.size() <= 8};
    if (FKey.Short) {
        unsigned char Bytes[8] = {};
        std::memcpy(Bytes, FText.data(), FText.size());
        std::memcpy(&FKey.Word, Bytes, 8);
        FKey.Keep = filter_text_detail::LowBytes(FText.size());
    }
}

namespace filter_text_detail {

namespace {

// The fold of each code point below U+0800 (one or two UTF-8 bytes: Latin, Greek, Cyrillic,
// ...), asked of ICU once per fold kind, so that the common letters beyond ASCII cost a look-up.
struct TFoldedPoint {
    uint8_t Size; // 0xFF: too long to keep here
    char Bytes[7];
};

const TFoldedPoint* FoldedPoints(TFilterFold Fold) {
    static const auto Make = [](TFilterFold F) {
        auto* T = new TFoldedPoint[0x800];
        for (uint32_t C = 0; C < 0x800; ++C) {
            char In[2];
            size_t N = 1;
            if (C < 0x80) {
                In[0] = char(C);
            } else {
                In[0] = char(0xC0 | (C >> 6));
                In[1] = char(0x80 | (C & 0x3F));
                N = 2;
            }
            const std::string Out = FoldForFilter(F, std::string_view(In, N));
            T[C].Size = Out.size() <= sizeof T[C].Bytes ? uint8_t(Out.size()) : uint8_t(0xFF);
            std::memcpy(T[C].Bytes, Out.data(), std::min(Out.size(), sizeof T[C].Bytes));
        }
        return T;
    };
    static const TFoldedPoint* const Tables[4] = {nullptr, Make(ffCase), Make(ffAccents),
                                                  Make(ffCaseAndAccents)};
    return Tables[Fold];
}

// Length of the well-formed UTF-8 sequence at P (at most Left bytes), or 1 for a byte that
// does not start one, which the folds keep as it is.
size_t SequenceLength(const uint8_t* P, size_t Left) {
    const uint8_t B = P[0];
    const size_t N = B >= 0xF0 ? 4 : B >= 0xE0 ? 3 : B >= 0xC2 ? 2 : 1;
    if (N > Left || B >= 0xF5) {
        return 1;
    }
    for (size_t I = 1; I < N; ++I) {
        if ((P[I] & 0xC0) != 0x80) {
            return 1;
        }
    }
    return N;
}

} // namespace

// Folds the value a code point at a time (each folds on its own) and stops at the first byte
// that differs from the constant, so that most values are settled after a character or two.
bool MatchesFolded(std::string_view Value, const TTextKey& K, bool Prefix, TFilterFold Fold) {
    const TFoldedPoint* Table = FoldedPoints(Fold);
    const auto* P = reinterpret_cast<const uint8_t*>(Value.data());
    const size_t Size = Value.size();
    size_t At = 0; // bytes of the constant matched
    std::string Long;
    for (size_t I = 0; I < Size;) {
        const size_t Len = SequenceLength(P + I, Size - I);
        std::string_view Out;
        if (Len == 1) {
            const uint8_t B = P[I];
            // A stray byte stays as it is; an ASCII one folds through the table.
            Out = B < 0x80 ? std::string_view(Table[B].Bytes, Table[B].Size)
                           : std::string_view(Value.data() + I, 1);
        } else if (Len == 2 && Table[((P[I] & 0x1F) << 6) | (P[I + 1] & 0x3F)].Size != 0xFF) {
            const TFoldedPoint& F = Table[((P[I] & 0x1F) << 6) | (P[I + 1] & 0x3F)];
            Out = std::string_view(F.Bytes, F.Size);
        } else {
            Long = FoldForFilter(Fold, Value.substr(I, Len));
            Out = Long;
        }
        I += Len;
        // Past the end of the constant only a leading part can still match.
        const bool Past = At + Out.size() > K.N;
        const size_t Compare = Past ? K.N - At : Out.size();
        for (size_t J = 0; J < Compare; ++J) {
            if (Out[J] != K.Data[At + J]) {
                return false;
            }
        }
        if (Past) {
            return Prefix;
        }
        At += Out.size();
        if (Prefix && At == K.N) {
            return true;
        }
    }
    return At == K.N;
}

bool IsAscii(std::string_view Text) {
    return IsAsciiText(Text);
}

} // namespace filter_text_detail
