// Letter case and accents of UTF-8 text, folded by Unicode (through ICU) for comparisons that
// ignore them: the filter evaluator, and whatever must compare the same way (an SQL function).
#pragma once

#include <string>
#include <string_view>

// True when every byte of Text is below 0x80.
bool IsAsciiText(std::string_view Text);

// Byte offset of the first sequence of Text that is not well-formed UTF-8 (as ICU reads it: no
// overlong forms, surrogates, or code points past U+10FFFF); npos when all of Text is.
size_t IllFormedUtf8At(std::string_view Text);

// Simple Unicode case folding, one code point to one ("MÜLLER" -> "müller", "ΣΑΣ" -> "σασ").
// Bytes that are not well-formed UTF-8 stay as they are. Meant for comparing, not showing.
std::string FoldCase(std::string_view Text);

// Text with its accents and other nonspacing marks dropped after canonical (NFD)
// decomposition ("Émile" -> "Emile", "Müller" -> "Muller", "e" + U+0301 -> "e"); letter case is
// kept, and a character whose decomposition holds no mark stays as it is. Bytes that are not
// well-formed UTF-8 stay as they are. Meant for comparing, not showing.
std::string StripAccents(std::string_view Text);

// StripAccents of FoldCase: compares with neither letter case nor accents.
std::string FoldCaseAndAccents(std::string_view Text);
