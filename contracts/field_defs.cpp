// Field definitions: lookup by name.
#include "field_defs.h"

#include <algorithm>
#include <cctype>

int TFieldDefs::IndexOf(const std::string& Name) const {
    for (size_t I = 0; I < FItems.size(); ++I) {
        const std::string& N = FItems[I].Name;
        if (N.size() == Name.size() &&
            std::equal(N.begin(), N.end(), Name.begin(), [](char A, char B) {
                return std::tolower(static_cast<unsigned char>(A)) ==
                       std::tolower(static_cast<unsigned char>(B));
            })) {
            return static_cast<int>(I);
        }
    }
    return -1;
}
