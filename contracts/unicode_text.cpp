// Unicode case folding and accent stripping over UTF-8, code point by code point, with ICU's
// character properties and its canonical (NFD) decomposition data.
#include "unicode_text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Applies Map to each well-formed code point of Text; ASCII bytes and ill-formed sequences are
// handed to AsciiByte and copied verbatim respectively.
template <class TAscii, class TMap>
std::string EachCodePoint(std::string_view Text, TAscii&& AsciiByte, TMap&& Map) {
    std::string Out;
    Out.reserve(Text.size());
    const auto* S = reinterpret_cast<const uint8_t*>(Text.data());
    const int32_t Length = int32_t(Text.size());
    int32_t I = 0;
    while (I < Length) {
        if (S[I] < 0x80) {
            Out.push_back(char(AsciiByte(S[I])));
            ++I;
            continue;
        }
        const int32_t Start = I;
        UChar32 C;
        U8_NEXT(S, I, Length, C);
        if (C < 0) {
            Out.append(Text.data() + Start, size_t(I - Start));
        } else {
            Map(C, Out);
        }
    }
    return Out;
}

void AppendCodePoint(UChar32 C, std::string& Out) {
    char Buf[U8_MAX_LENGTH];
    int32_t N = 0;
    U8_APPEND_UNSAFE(Buf, N, C); // C is a valid code point and Buf holds the longest

    Out.append(Buf, size_t(N));
}

uint8_t AsciiLower(uint8_t B) {
    return B >= 'A' && B <= 'Z' ? uint8_t(B - 'A' + 'a') : B;
}

const icu::Normalizer2& Nfd() {
    static const icu::Normalizer2* N = [] {
        UErrorCode Status = U_ZERO_ERROR;
        const icu::Normalizer2* R = icu::Normalizer2::getNFDInstance(Status);
        return U_SUCCESS(Status) ? R : nullptr;
    }();
    return *N;
}

// C without its nonspacing marks: the code points of its canonical
// decomposition that are not marks when that decomposition holds a mark, else C itself (so
// that a Hangul syllable or a singleton such as the Ohm sign stays as it is).
void AppendWithoutMarks(UChar32 C, std::string& Out) {
    if (u_charType(C) == U_NON_SPACING_MARK) {
        return;
    }
    icu::UnicodeString Decomposed;
    bool HasMark = false;
    if (Nfd().getDecomposition(C, Decomposed)) {
        for (int32_t I = 0; I < Decomposed.length() && !HasMark; I = Decomposed.moveIndex32(I, 1)) {
            HasMark = u_charType(Decomposed.char32At(I)) == U_NON_SPACING_MARK;
        }
    }
    if (!HasMark) {
        AppendCodePoint(C, Out);
        return;
    }
    for (int32_t I = 0; I < Decomposed.length(); I = Decomposed.moveIndex32(I, 1)) {
        const UChar32 D = Decomposed.char32At(I);
        if (u_charType(D) != U_NON_SPACING_MARK) {
            AppendCodePoint(D, Out);
        }
    }
}

UChar32 Folded(UChar32 C) {
    return u_foldCase(C, U_FOLD_CASE_DEFAULT);
}

} // namespace

size_t IllFormedUtf8At(std::string_view Text) {
    const auto* S = reinterpret_cast<const uint8_t*>(Text.data());
    size_t I = 0;
    while (I < Text.size()) {
        if (S[I] < 0x80) {
            ++I;
            continue;
        }
        // ICU reads within an int32_t length: a window from I is enough for one sequence.
        const int32_t Length = int32_t(std::min<size_t>(Text.size() - I, 8));
        int32_t Next = 0;
        UChar32 C;
        U8_NEXT(S + I, Next, Length, C);
        if (C < 0) {
            return I;
        }
        I += size_t(Next);
    }
    return std::string_view::npos;
}

bool IsAsciiText(std::string_view Text) {
    const char* P = Text.data();
    size_t N = Text.size();
    uint64_t High = 0;
    for (; N >= 8; P += 8, N -= 8) {
        uint64_t W;
        std::memcpy(&W, P, 8);
        High |= W;
    }
    for (; N > 0; ++P, --N) {
        High |= uint8_t(*P);
    }
    return (High & 0x8080808080808080ull) == 0;
}

std::string FoldCase(std::string_view Text) {
    return EachCodePoint(Text, AsciiLower,
                         [](UChar32 C, std::string& Out) { AppendCodePoint(Folded(C), Out); });
}

std::string StripAccents(std::string_view Text) {
    return EachCodePoint(
        Text, [](uint8_t B) { return B; },
        [](UChar32 C, std::string& Out) { AppendWithoutMarks(C, Out); });
}

std::string FoldCaseAndAccents(std::string_view Text) {
    return EachCodePoint(Text, AsciiLower,
                         [](UChar32 C, std::string& Out) { AppendWithoutMarks(Folded(C), Out); });
}
