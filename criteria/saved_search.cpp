// The JSON form of saved searches (Qt's JSON reader and writer) and the checks of what is read:
// every value's type, the operators the tool writes, the sizes.
#include "saved_search.h"

#include "filter_lexer.h"

#include "db_types.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

namespace {

// The length is passed along, so a zero byte inside does not end the text. S must be UTF-8, or it
// does not come back the same from the function below.
QString Q(const std::string& S) {
    return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

std::string S(const QString& Q) {
    return Q.toUtf8().toStdString();
}

// The names stand in the order of the flags in OptionFlag, and both lists must keep the same
// length. They are also part of the saved form: SearchFromText asks for all five, so a new or
// renamed key makes earlier texts with options unreadable.
const char* const OptionKeys[] = {"typedOperators", "wholeDayDates", "caseSensitive",
                                  "accentInsensitive", "asteriskAsWildCard"};

bool* OptionFlag(TSearchOptions& O, int I) {
    bool* const Flags[] = {&O.TypedOperators, &O.WholeDayDates, &O.CaseSensitive,
                           &O.AccentInsensitive, &O.AsteriskAsWildCard};
    return Flags[I];
}

// True when Text is one operand of the filter language: a number, a quoted string, a field
// name in brackets or NULL; what a to-value or a list item must be.
bool IsOneOperand(const std::string& Text) {
    try {
        const std::vector<TFilterToken> Tokens = TokenizeFilter(Text);
        // Two tokens are the operand and the one that closes the list; "5 OR 1" has more and
        // fails.
        return Tokens.size() == 2 && (Tokens[0].Kind == tkNumber || Tokens[0].Kind == tkString ||
                                      Tokens[0].Kind == tkField || Tokens[0].Kind == tkNull);
    } catch (const EFilterError&) {
        // A text the lexer cannot read is just no operand, so the caller gets a reason and not an
        // exception.
        return false;
    }
}

// "" when OpText is one that the tool writes for an operator of kind Kind, else why not.
std::string CheckOperator(int Kind, const std::string& OpText) {
    auto OneOf = [&](std::initializer_list<const char*> Texts) {
        for (const char* T : Texts) {
            if (OpText == T) {
                return true;
            }
        }
        return false;
    };
    // Kind comes from a saved text and may be a number outside TQTOpKind, which the default branch
    // refuses.
    switch (Kind) {
    case okCompare:
        return OneOf({" = ", " <> ", " > ", " < "}) ? "" : "an operator the tool does not write";
    case okNull:
        return OneOf({"N", "!N"}) ? "" : "an operator the tool does not write";
    case okContains:
        return OneOf({"C", "!C"}) ? "" : "an operator the tool does not write";
    case okLike:
        return OneOf({"L", "!L"}) ? "" : "an operator the tool does not write";
    case okNone:
        return OpText == " = " ? "" : "an operator on a field that takes none";
    case okBetween:
    case okInList: {
        const std::string Code = OpText.substr(0, 2);
        const bool Between = Kind == okBetween;
        // This test must come before the cut below: substr(2) throws on a text shorter than two
        // characters, and such a text cannot equal a two-character code.
        if (Code != (Between ? " B" : " I") && Code != (Between ? "!B" : "!I")) {
            return "an operator the tool does not write";
        }
        const std::string Rest = OpText.substr(2);
        if (Between) {
            return IsOneOperand(Rest) ? "" : "a to-value that is not one constant";
        }
        // The list is split at every comma, as the condition builder splits it.
        size_t Start = 0;
        // For " I1,2" Rest is "1,2": the comma at 1 gives item "1", Start becomes 2, no further
        // comma is found and item "2" runs to the end. With npos the length is huge, and substr
        // stops at the end of the text.
        for (;;) {
            const size_t Comma = Rest.find(',', Start);
            if (!IsOneOperand(Rest.substr(Start, Comma - Start))) {
                return "a list item that is not one constant";
            }
            if (Comma == std::string::npos) {
                return "";
            }
            Start = Comma + 1;
        }
    }
    default:
        return "an operator kind the tool does not write";
    }
}

} // namespace

// Names, Values and Criteria must have equal lengths, as one index runs through all three. Nothing
// is checked while writing: the limits and operator rules are applied by SearchFromText.
std::string SearchToText(const TCriteriaSearch& Search, const TSearchOptions& Options) {
    QJsonArray Requests;
    for (const TCriteriaRequest& R : Search) {
        QJsonArray Fields;
        for (size_t I = 0; I < R.Names.size(); ++I) {
            QJsonObject F;
            F["name"] = Q(R.Names[I]);
            // Types may be shorter than Names; the fields beyond its end are saved with an empty
            // type.
            F["type"] = Q(I < R.Types.size() ? R.Types[I] : std::string());
            F["value"] = Q(R.Values[I]);
            F["kind"] = R.Criteria[I].OpKind;
            F["op"] = Q(R.Criteria[I].OpText);
            F["chosen"] = R.Criteria[I].MenuChosen;
            Fields.append(F);
        }
        QJsonObject O;
        O["matchAny"] = R.MatchMode == mmMatchAny;
        O["omit"] = R.Omit;
        O["fields"] = Fields;
        Requests.append(O);
    }
    QJsonObject Flags;
    TSearchOptions Copy = Options;
    for (int I = 0; I < int(std::size(OptionKeys)); ++I) {
        Flags[OptionKeys[I]] = *OptionFlag(Copy, I);
    }
    QJsonObject Root;
    // Written even when all five are false, since the presence of this key marks the newer form.
    Root["options"] = Flags;
    Root["requests"] = Requests;
    return QJsonDocument(Root).toJson(QJsonDocument::Compact).toStdString();
}

bool SearchFromText(const std::string& Text, TSavedSearch& Saved, std::string& Error) {
    // Tested before parsing, so an oversized text costs no parse; exactly 1048576 bytes still
    // pass.
    if (Text.size() > MaxSavedSearchBytes) {
        Error = "it is longer than " + std::to_string(MaxSavedSearchBytes) + " bytes";
        return false;
    }
    QJsonParseError Parse;
    const QJsonDocument Doc = QJsonDocument::fromJson(QByteArray::fromStdString(Text), &Parse);
    if (Parse.error != QJsonParseError::NoError || !Doc.isObject() ||
        !Doc.object()["requests"].isArray()) {
        Error = "it is no saved search";
        return false;
    }
    const QJsonObject Root = Doc.object();
    TSavedSearch Read;
    // The newer form keeps the options and each field's type; the older one neither.
    const bool Typed = Root.contains("options");
    if (Typed) {
        if (!Root["options"].isObject()) {
            Error = "its options are not a set of options";
            return false;
        }
        const QJsonObject Flags = Root["options"].toObject();
        TSearchOptions Options;
        for (int I = 0; I < int(std::size(OptionKeys)); ++I) {
            // A missing key reads as undefined, which is no bool, so each of the five must be
            // there. Keys beyond them are ignored.
            if (!Flags[OptionKeys[I]].isBool()) {
                Error = std::string("its option ") + OptionKeys[I] + " is not true or false";
                return false;
            }
            *OptionFlag(Options, I) = Flags[OptionKeys[I]].toBool();
        }
        Read.Options = Options;
    }
    const QJsonArray Requests = Root["requests"].toArray();
    if (Requests.isEmpty() || size_t(Requests.size()) > MaxSavedRequests) {
        Error = Requests.isEmpty()
                    ? "it holds no request"
                    : "it holds more than " + std::to_string(MaxSavedRequests) + " requests";
        return false;
    }
    for (qsizetype RI = 0; RI < Requests.size(); ++RI) {
        const std::string Where = "request " + std::to_string(RI + 1);
        const QJsonValue RV = Requests[RI];
        const QJsonObject O = RV.toObject();
        if (!RV.isObject() || !O["fields"].isArray() || !O["matchAny"].isBool() ||
            !O["omit"].isBool()) {
            Error = Where + " is not a request";
            return false;
        }
        TCriteriaRequest R;
        R.MatchMode = O["matchAny"].toBool() ? mmMatchAny : mmMatchAll;
        R.Omit = O["omit"].toBool();
        const QJsonArray Fields = O["fields"].toArray();
        // A request without fields passes, unlike a search without requests.
        if (size_t(Fields.size()) > MaxSavedFieldsPerRequest) {
            Error =
                Where + " names more than " + std::to_string(MaxSavedFieldsPerRequest) + " fields";
            return false;
        }
        // Fresh for each request, so a name may come back in the next one. Within one it may not,
        // as IndexOf would find only the first.
        std::set<std::string> Seen;
        for (qsizetype FI = 0; FI < Fields.size(); ++FI) {
            const QJsonObject F = Fields[FI].toObject();
            // The type rule works both ways: a text with options needs a type on each field, one
            // without options must have none. A missing "chosen" is accepted and later reads as
            // false.
            if (!Fields[FI].isObject() || !F["name"].isString() || !F["value"].isString() ||
                !F["op"].isString() || !F["kind"].isDouble() ||
                (F.contains("chosen") && !F["chosen"].isBool()) ||
                (Typed ? !F["type"].isString() : F.contains("type"))) {
                Error = Where + ", field " + std::to_string(FI + 1) + " is not a criterion";
                return false;
            }
            const std::string Name = S(F["name"].toString());
            const std::string Field = Where + ", the criterion on '" + Name + "'";
            if (Name.empty() || Name.size() > MaxSavedNameBytes) {
                Error = Where + ", field " + std::to_string(FI + 1) + " has no usable name";
                return false;
            }
            if (!Seen.insert(Name).second) {
                Error = Field + ": the field is named twice";
                return false;
            }
            const double Kind = F["kind"].toDouble();
            TSvkData D;
            D.OpText = S(F["op"].toString());
            D.MenuChosen = F["chosen"].toBool();
            const std::string Why = Kind == int(Kind) ? CheckOperator(int(Kind), D.OpText)
                                                      : "an operator kind the tool does not write";
            if (!Why.empty()) {
                Error = Field + " has " + Why;
                return false;
            }
            // The value fits, since CheckOperator has passed nothing but the codes 0 to 6.
            D.OpKind = static_cast<uint8_t>(Kind);
            // The four lists grow together, so one position means the same field in each; the
            // older form adds an empty type for that reason.
            R.Names.push_back(Name);
            R.Values.push_back(S(F["value"].toString()));
            R.Criteria.push_back(D);
            R.Types.push_back(Typed ? S(F["type"].toString()) : std::string());
        }
        Read.Requests.push_back(std::move(R));
    }
    // Saved changes only here, once each request has passed; the earlier returns leave just a
    // half-filled Read behind.
    Saved = std::move(Read);
    return true;
}
