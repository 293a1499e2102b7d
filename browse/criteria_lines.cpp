// Display lines of the criteria tool in words (see criteria_lines.h).
#include "criteria_lines.h"

#include "filter_constant.h"

namespace {

// Turns criteria display lines into sentences. ReadableCriterion splits a line at LineSeparator,
// trims the operator code and picks the wording by it; the label and values go in as they stand,
// except that Listed spaces out the items of a list. ReadableCriteria does this line by line, so
// its result has the same count and order. No state is kept between calls.
std::vector<std::string> Split(const std::string& Line, const std::string& Sep) {
    std::vector<std::string> Parts;
    size_t From = 0;
    for (size_t At = Line.find(Sep); At != std::string::npos; At = Line.find(Sep, From)) {
        Parts.push_back(Line.substr(From, At - From));
        From = At + Sep.size();
    }
    // The rest after the last separator is a part even when it is empty, so there is always a P[0]
    // for ReadableCriterion.
    Parts.push_back(Line.substr(From));
    return Parts;
}

// "a;b;c" as "a; b; c": the items stand apart for the eye, as typed otherwise.
std::string Listed(const std::string& Items) {
    std::string R;
    for (size_t I = 0; I < Items.size(); ++I) {
        R += Items[I];
        if (Items[I] == ';' && I + 1 < Items.size() && Items[I + 1] != ' ') {
            R += ' ';
        }
    }
    return R;
}

std::string Trimmed(const std::string& S) {
    const size_t First = S.find_first_not_of(' ');
    // With nothing but spaces First is npos, and substr would throw out_of_range.
    if (First == std::string::npos) {
        return "";
    }
    return S.substr(First, S.find_last_not_of(' ') - First + 1);
}

} // namespace

std::string ReadableCriterion(const std::string& DisplayLine) {
    const std::vector<std::string> P = Split(DisplayLine, LineSeparator);
    if (P.size() < 2) {
        return DisplayLine;
    }
    const std::string& Label = P[0];
    const std::string Op = Trimmed(P[1]);
    // Missing parts read as empty: an "N" line may end after its operator.
    const std::string Value = P.size() > 2 ? P[2] : "";
    const std::string Upper = P.size() > 3 ? P[3] : "";
    if (Op == "N") {
        return Label + " is blank";
    }
    if (Op == "!N") {
        return Label + " is not blank";
    }
    if (Op == "B" || Op == "!B") {
        return Label + (Op == "B" ? " from " : " not from ") + Value + " to " + Upper;
    }
    if (Op == "I" || Op == "!I") {
        return Label + (Op == "I" ? " is one of " : " is none of ") + Listed(Value);
    }
    if (Op == "C" || Op == "!C") {
        return Label + (Op == "C" ? " contains " : " does not contain ") + Value;
    }
    if (Op == "L" || Op == "!L") {
        return Label + (Op == "L" ? " is like " : " is not like ") + Value;
    }
    if (Op == "=" || Op == "<>" || Op == ">" || Op == "<" || Op == ">=" || Op == "<=") {
        return Label + " " + Op + " " + Value;
    }
    // An operator this browser does not know: its parts, apart, rather than the separator.
    std::string R = Label;
    // Starts at 1 because the label is already in R: parts "City", " X", "a" give "City X a".
    for (size_t I = 1; I < P.size(); ++I) {
        R += " " + Trimmed(P[I]);
    }
    return R;
}

std::vector<std::string> ReadableCriteria(const std::vector<std::string>& DisplayLines) {
    std::vector<std::string> R;
    R.reserve(DisplayLines.size());
    for (const std::string& Line : DisplayLines) {
        R.push_back(ReadableCriterion(Line));
    }
    return R;
}
