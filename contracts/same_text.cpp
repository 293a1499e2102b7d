// Case-insensitive comparison of names.
#include "same_text.h"

#include <algorithm>
#include <cctype>

// Compares the lengths first, which keeps std::equal inside B, then matches bytes lowered as
// unsigned char, because tolower is undefined for most negative values.
bool SameText(const std::string& A, const std::string& B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::tolower(static_cast<unsigned char>(X)) ==
                      std::tolower(static_cast<unsigned char>(Y));
           });
}
