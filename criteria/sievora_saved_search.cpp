// TSievora's saved searches: the last search as a text with its options, and a saved one put
// back only after every criterion in it has been matched to the table by field name and tried.
#include "sievora.h"

#include "filter_constant.h"

#include "dialogs.h"
#include "field.h"

#include <exception>

namespace {

TSvkData* CriterionOf(const TField* Field) {
    return reinterpret_cast<TSvkData*>(Field->Tag());
}

// A saved criterion that carries a value or gives a condition without one; when it cannot be
// matched to the table, the search would find other records than it did.
bool Matters(const std::string& Value, const TSvkData& Criterion) {
    return !IsBlankText(Value) || Criterion.OpKind == okNull || Criterion.OpKind == okInList;
}

} // namespace

TSearchOptions TSievora::SearchOptions() const {
    TSearchOptions O;
    O.TypedOperators = FTypedOperators;
    O.WholeDayDates = FWholeDayDates;
    O.CaseSensitive = FCaseSensitive;
    O.AccentInsensitive = FAccentInsensitive;
    O.AsteriskAsWildCard = FAsteriskAsWildCard;
    return O;
}

void TSievora::SetSearchOptions(const TSearchOptions& Options) {
    FTypedOperators = Options.TypedOperators;
    FWholeDayDates = Options.WholeDayDates;
    FCaseSensitive = Options.CaseSensitive;
    FAccentInsensitive = Options.AccentInsensitive;
    FAsteriskAsWildCard = Options.AsteriskAsWildCard;
}

std::string TSievora::LastSearch() const {
    return FLastSearch.empty() ? std::string() : SearchToText(FLastSearch, FLastSearchOptions);
}

bool TSievora::MatchSavedSearch(const TCriteriaSearch& Saved, TCriteriaSearch& Matched,
                                std::string& Why) {
    Matched.clear();
    for (size_t R = 0; R < Saved.size(); ++R) {
        const TCriteriaRequest& S = Saved[R];
        const std::string Where = Saved.size() > 1 ? "request " + std::to_string(R + 1) + ", " : "";
        for (size_t I = 0; I < S.Names.size(); ++I) {
            if (!Matters(S.Values[I], S.Criteria[I])) {
                continue;
            }
            const std::string What = Where + "the criterion on '" + S.Names[I] + "'";
            TField* Field = FCriteriaTable->FindField(S.Names[I]);
            const TField* Target = FTargetDataSet->FindField(S.Names[I]);
            if (!Field || !Target) {
                Why = What + ": the table has no field of that name now";
                return false;
            }
            const std::string Type = FieldTypeName(Target->DataType());
            if (!S.Types[I].empty() && S.Types[I] != Type) {
                Why = What + ": the field was " + S.Types[I] +
                      " when the search was saved and is " + Type + " now";
                return false;
            }
            const TSvkData* Record = CriterionOf(Field);
            if (!Record || Record->OpKind == okNone || S.Criteria[I].OpKind == okNone) {
                Why = What + ": the field takes no criterion now";
                return false;
            }
            if (Field->FieldKind() == fkData) {
                try {
                    Field->SetAsString(S.Values[I]); // tried here; the row is written again below
                } catch (const std::exception& E) {
                    Why = What + ": its value does not fit the field now (" + E.what() + ")";
                    return false;
                }
            }
        }
        // Laid out as the criteria table's fields, as the condition builder reads a request.
        TCriteriaRequest M;
        M.MatchMode = S.MatchMode;
        M.Omit = S.Omit;
        for (int F = 0; F < FCriteriaTable->FieldCount(); ++F) {
            const std::string& Name = FCriteriaTable->Fields(F)->FieldName();
            const int J = S.IndexOf(Name);
            M.Names.push_back(Name);
            M.Values.push_back(J >= 0 ? S.Values[J] : std::string());
            M.Criteria.push_back(J >= 0 ? S.Criteria[J] : TSvkData{okCompare, " = ", false});
            M.Types.push_back(J >= 0 ? S.Types[J] : std::string());
        }
        Matched.push_back(std::move(M));
    }
    return true;
}

bool TSievora::LoadSearch(const std::string& Text) {
    TSavedSearch Saved;
    std::string Why;
    if (!SearchFromText(Text, Saved, Why)) {
        MessageDlg("The saved search cannot be read: " + Why + ".", mtWarning, {mbOK}, 0);
        return false;
    }
    const TSearchOptions Before = SearchOptions();
    if (Saved.Options) {
        SetSearchOptions(*Saved.Options); // before GetCriteria, which reads them
    }
    if (!GetCriteria()) {
        SetSearchOptions(Before);
        return false;
    }
    TCriteriaSearch Matched;
    if (!MatchSavedSearch(Saved.Requests, Matched, Why)) {
        ClearFilter();
        SetSearchOptions(Before);
        MessageDlg("The saved search cannot be applied as it was saved: " + Why +
                       ". Nothing was applied.",
                   mtWarning, {mbOK}, 0);
        return false;
    }
    // The data source shows the criteria row already; its controls follow the restored values.
    RestoreSearch(Matched);
    return true;
}

bool TSievora::ApplySearch(const std::string& Text) {
    if (!LoadSearch(Text)) {
        return false;
    }
    std::vector<std::string> Lines;
    if (ComposeFilterText(Lines).empty()) {
        ClearFilter();
        MessageDlg("The saved search gives no condition on this table. Nothing was applied.",
                   mtWarning, {mbOK}, 0);
        return false;
    }
    return SetFilter();
}
