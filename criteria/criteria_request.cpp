// Requests of a search.
#include "criteria_request.h"

// Searches from the front, so a name held twice gives its first position.
int TCriteriaRequest::IndexOf(const std::string& Name) const {
    for (size_t I = 0; I < Names.size(); ++I) {
        if (Names[I] == Name) {
            return static_cast<int>(I);
        }
    }
    return -1;
}
