// Wording of the status line.
#include "status_text.h"

std::string GroupedCount(int64_t N) {
    std::string Digits = std::to_string(N < 0 ? -N : N);
    std::string R;
    for (size_t I = 0; I < Digits.size(); ++I) {
        if (I > 0 && (Digits.size() - I) % 3 == 0) {
            R += ',';
        }
        R += Digits[I];
    }
    return N < 0 ? "-" + R : R;
}

std::string StatusText(TQTState State, int64_t Matching, int64_t Total) {
    const std::string Records = Total == 1 ? " record" : " records";
    switch (State) {
    case qsCriteria:
        if (Matching < 0) {
            return "Criteria: not valid yet";
        }
        return "Criteria: " + GroupedCount(Matching) + " of " + GroupedCount(Total) + Records +
               (Matching == 1 ? " matches" : " match");
    case qsFiltered:
        return "Filtered: " + GroupedCount(Matching) + " of " + GroupedCount(Total) + Records;
    default:
        return "All " + GroupedCount(Total) + Records;
    }
}
