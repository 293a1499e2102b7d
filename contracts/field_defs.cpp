// Field definitions: lookup by name.
#include "field_defs.h"

#include "same_text.h"

int TFieldDefs::IndexOf(const std::string& Name) const {
    // A name spelt exactly wins: a server table may hold "Name" and "name" side by side.
    int Caseless = -1;
    for (size_t I = 0; I < FItems.size(); ++I) {
        if (FItems[I].Name == Name) {
            return static_cast<int>(I);
        }
        if (Caseless < 0 && SameText(FItems[I].Name, Name)) {
            Caseless = static_cast<int>(I);
        }
    }
    return Caseless;
}
