// Locate's comparison of a key value with a field's value.
#include "locate_match.h"

#include "unicode_text.h"

namespace {

// Decides whether a stored value matches a search key. LocateMatches settles blanks first through
// IsBlank, then compares non-text by plain equality and text under the options.
bool IsBlank(const TValue& V, bool Text) {
    if (IsNullValue(V)) {
        return true;
    }
    const std::string* S = std::get_if<std::string>(&V);
    return Text && S && S->empty();
}

} // namespace

bool LocateComparesText(TFieldType Type) {
    return Type == ftString || Type == ftMemo;
}

bool LocateMatches(const TValue& Value, const TValue& Key, bool Text, TLocateOptions Options) {
    // Settled before the partial comparison, where an empty key would otherwise match every text.
    if (IsBlank(Key, Text) || IsBlank(Value, Text)) {
        return IsBlank(Key, Text) && IsBlank(Value, Text);
    }
    const std::string* A = std::get_if<std::string>(&Value);
    const std::string* B = std::get_if<std::string>(&Key);
    if (!Text || !A || !B) {
        return Value == Key;
    }
    const bool Caseless = Options.Contains(loCaseInsensitive);
    const std::string Have = Caseless ? FoldCase(*A) : *A;
    const std::string Want = Caseless ? FoldCase(*B) : *B;
    // compare clamps to the length of Have: "Ber" matches "Berlin", but "Berlin" doesn't match
    // "Ber".
    return Options.Contains(loPartialKey) ? Have.compare(0, Want.size(), Want) == 0 : Have == Want;
}
