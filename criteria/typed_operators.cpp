// Reading an operator typed with the value: the forms documented in typed_operators.h.
#include "typed_operators.h"

#include "value_format.h"

#include <exception>

namespace {

std::string Trimmed(const std::string& Text) {
    size_t Begin = 0;
    size_t End = Text.size();
    while (Begin < End && static_cast<unsigned char>(Text[Begin]) <= 32) {
        ++Begin;
    }
    while (End > Begin && static_cast<unsigned char>(Text[End - 1]) <= 32) {
        --End;
    }
    return Text.substr(Begin, End - Begin);
}

bool ReadsAs(TFieldType Type, const std::string& Text) {
    try {
        ParseValue(Type, Text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The position of the one ".." that splits a range, or npos: a run of three or more dots
// ("Wait...") is no range, and neither are two separate runs.
size_t RangeSplit(const std::string& Text) {
    size_t Found = std::string::npos;
    for (size_t I = 0; I < Text.size();) {
        if (Text[I] != '.') {
            ++I;
            continue;
        }
        size_t Run = I;
        while (Run < Text.size() && Text[Run] == '.') {
            ++Run;
        }
        if (Run - I == 2) {
            if (Found != std::string::npos) {
                return std::string::npos;
            }
            Found = I;
        } else if (Run - I > 2) {
            return std::string::npos;
        }
        I = Run;
    }
    return Found;
}

TTypedCriterion Compare(const std::string& Op, const std::string& Value) {
    TTypedCriterion C;
    C.Kind = tkCompare;
    C.Op = Op;
    C.Value = Value;
    return C;
}

} // namespace

TTypedCriterion ParseTypedCriterion(const std::string& Text, TFieldType Type) {
    const std::string T = Trimmed(Text);
    if (T == "=") {
        TTypedCriterion C;
        C.Kind = tkIsNull;
        return C;
    }
    if (T == "<>") {
        TTypedCriterion C;
        C.Kind = tkNotNull;
        return C;
    }
    // Two-character operators before their one-character beginnings.
    static const struct {
        const char* Typed;
        const char* Op;
    } Operators[] = {{"<>", " <> "}, {">=", " >= "}, {"<=", " <= "},
                     {">", " > "},   {"<", " < "},   {"=", " = "}};
    for (const auto& O : Operators) {
        const std::string Typed = O.Typed;
        if (T.compare(0, Typed.size(), Typed) == 0) {
            const std::string Rest = T.substr(Typed.size());
            if (Rest.empty()) {
                // ">" alone compares with nothing, so it is no operator form but a value,
                // which a text field compares with and any other field refuses.
                return Compare(" = ", Text);
            }
            // "=" is the literal escape: the rest stands as typed, blanks included.
            return Compare(O.Op, Typed == "=" ? Rest : Trimmed(Rest));
        }
    }
    const size_t Split = RangeSplit(T);
    if (Split != std::string::npos) {
        const std::string Lower = Trimmed(T.substr(0, Split));
        const std::string Upper = Trimmed(T.substr(Split + 2));
        const bool Text = StorageClassOf(Type) == TStorageClass::scText;
        if (!Lower.empty() && !Upper.empty() &&
            (Text || (ReadsAs(Type, Lower) && ReadsAs(Type, Upper)))) {
            TTypedCriterion C;
            C.Kind = tkRange;
            C.Value = Lower;
            C.Upper = Upper;
            return C;
        }
    }
    if (T.find(';') != std::string::npos) {
        TTypedCriterion C;
        C.Kind = tkList;
        size_t Start = 0;
        while (Start <= T.size()) {
            size_t End = T.find(';', Start);
            if (End == std::string::npos) {
                End = T.size();
            }
            const std::string Item = Trimmed(T.substr(Start, End - Start));
            if (!Item.empty()) {
                C.Items.push_back(Item);
            }
            Start = End + 1;
        }
        if (C.Items.size() >= 2) {
            return C;
        }
    }
    return Compare(" = ", Text);
}
