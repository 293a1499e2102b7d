// Cutting UTF-8 text by characters for the condition builder's short working texts.
#include "short_text.h"

std::string Utf8Prefix(std::string_view Text, size_t MaxChars) {
    size_t Chars = 0;
    for (size_t I = 0; I < Text.size(); ++I) {
        // Every byte that is not a continuation byte (10xxxxxx) starts a character.
        if ((static_cast<unsigned char>(Text[I]) & 0xC0) != 0x80) {
            if (Chars == MaxChars) {
                return std::string(Text.substr(0, I));
            }
            ++Chars;
        }
    }
    return std::string(Text);
}
