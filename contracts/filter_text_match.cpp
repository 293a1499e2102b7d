// The full Unicode fold behind the filter's text matching, and the prepared constant.
#include "filter_text_match.h"

#include "unicode_text.h"

// Prepares and compares text under a chosen fold of letter case, accents or both. FoldForFilter
// picks the folding function, and the others build on it: a TTextConstant folds its text once, and
// MatchesFolded then folds just the value.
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
    // ASCII text folds byte for byte, so this path needs no folded copies.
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
    // Data points into this object's own FText, so the key is valid only as long as the constant
    // lives.
    FKey = {FText.data(), FText.size(), 0, 0, FText.size() <= 8};
    if (FKey.Short) {
        // Zero padding lets a short text be loaded as a full word; for "abc" Keep is 0xFFFFFF,
        // masking out the other five bytes.
        unsigned char Bytes[8] = {};
        std::memcpy(Bytes, FText.data(), FText.size());
        std::memcpy(&FKey.Word, Bytes, 8);
        FKey.Keep = filter_text_detail::LowBytes(FText.size());
    }
}

namespace filter_text_detail {

bool MatchesFolded(std::string_view Value, const TTextKey& K, bool Prefix, TFilterFold Fold) {
    const std::string F = FoldForFilter(Fold, Value);
    const std::string_view C(K.Data, K.N);
    return Prefix ? std::string_view(F).starts_with(C) : F == C;
}

bool IsAscii(std::string_view Text) {
    return IsAsciiText(Text);
}

} // namespace filter_text_detail
