// Wording of the status line.
#include "status_text.h"

#include <algorithm>

// Puts counts and the browser's state into the words of the status line. The StatusText overloads
// lead into one another, down to the one with two TCountEstimate values, which does the wording
// through CountWords and GroupedCount. A negative match count is dealt with before that: in
// criteria mode it gives its own text, otherwise it becomes 0, since size_t cannot hold it.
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

std::string CountWords(const TCountEstimate& Count) {
    const std::string N = GroupedCount(int64_t(Count.Records));
    switch (Count.Kind) {
    case TCountEstimate::ceAbout:
        return "about " + N;
    case TCountEstimate::ceAtLeast:
        return N + "+";
    default:
        return N;
    }
}

std::string StatusText(TQTState State, int64_t Matching, int64_t Total) {
    return StatusText(State, Matching, TCountEstimate{size_t(Total), TCountEstimate::ceExact});
}

std::string StatusText(TQTState State, int64_t Matching, const TCountEstimate& Total) {
    if (State == qsCriteria && Matching < 0) {
        return "Criteria: not valid yet";
    }
    return StatusText(State, TCountEstimate{size_t(std::max<int64_t>(Matching, 0))}, Total);
}

std::string StatusText(TQTState State, const TCountEstimate& Matching,
                       const TCountEstimate& Total) {
    // "1+" takes the plural, since more may follow; "about 1" does not.
    const std::string Records =
        Total.Records == 1 && Total.Kind != TCountEstimate::ceAtLeast ? " record" : " records";
    const std::string Of = CountWords(Total);
    // Only an exact 1 takes "matches".
    const bool One = Matching.Records == 1 && Matching.Kind == TCountEstimate::ceExact;
    switch (State) {
    case qsCriteria:
        return "Criteria: " + CountWords(Matching) + " of " + Of + Records +
               (One ? " matches" : " match");
    case qsFiltered:
        return "Filtered: " + CountWords(Matching) + " of " + Of + Records;
    default:
        return "All " + Of + Records;
    }
}
