// Filter application: one condition and one display line per criteria field, joined by the
// match mode, wrapped with the target's earlier filter and handed to the target.
#include "sievora.h"

#include "busy_cursor.h"
#include "filter_constant.h"
#include "short_text.h"

#include "dialogs.h"
#include "field.h"
#include "filter.h"
#include "forms.h"

std::string TSievora::ExpandInList(const std::string& List, const std::string& Column) {
    std::string Result;
    std::string Rest = List;
    size_t Comma = 0;
    do {
        // Items are taken verbatim: not trimmed, not quoted; every comma splits.
        Comma = Rest.find(',');
        if (Comma != std::string::npos) {
            Result += "(" + Column + "=" + Rest.substr(0, Comma) + ") or ";
            Rest = Rest.substr(Comma + 1);
        } else {
            Result += "(" + Column + "=" + Rest + ")";
        }
    } while (Comma != std::string::npos);
    return Result;
}

bool TSievora::KeyOperatorDecides(int KeyIndex, const TCriteriaRequest& Request) {
    // A lookup's equality on its key would contradict any other operator on that key
    // ("[EmpNo] > '50' AND [EmpNo] = '50'" finds nothing), so then the key's criterion
    // decides alone. With Equal To, or a key set through the lookup's combo box only, the
    // equality agrees with the key's and both stay.
    const TSvkData& Key = Request.Criteria[KeyIndex];
    if (Key.OpKind == okCompare && Key.OpText == " = ") {
        return false;
    }
    const std::string SavedLabel = FLineLabel;
    const std::string SavedText = FLineText;
    const bool KeyBuilds = !BuildRequestCondition(KeyIndex, Request).empty();
    FLineLabel = SavedLabel;
    FLineText = SavedText;
    return KeyBuilds;
}

std::string TSievora::BuildFieldCondition(int Index) {
    return BuildRequestCondition(Index, CurrentRequest());
}

std::string TSievora::BuildRequestCondition(int Index, const TCriteriaRequest& Request) {
    std::string Result;
    std::string To;
    TField* Field = FCriteriaTable->Fields(Index);
    const TSvkData* Record = &Request.Criteria[Index];
    if (Record->OpKind == okNone) {
        return Result;
    }
    std::string Op = Record->OpText;
    if (Record->OpKind == okBetween || Record->OpKind == okInList) {
        To = Op.size() > 2 ? Op.substr(2) : std::string();
        Op = Op.substr(0, 2);
    }
    // A lookup field is filtered on its key field; the dataset refuses lookup fields.
    const bool IsLookup = Field->FieldKind() == fkLookup;
    const std::string Name = IsLookup ? Field->KeyFields() : Field->FieldName();
    // A lookup over several key fields names no single column, so it takes no criterion.
    if (IsLookup && Name.find(';') != std::string::npos) {
        return Result;
    }
    const TField* Key = FCriteriaTable->FieldByName(Name);
    const int KeyIndex = Key->Index();
    if (IsLookup && Key->FieldKind() != fkLookup && KeyOperatorDecides(KeyIndex, Request)) {
        return Result;
    }
    FLineLabel = Utf8Prefix(Field->DisplayLabel());
    const std::string Label = FLineLabel;
    const std::string Value = Request.Values[KeyIndex];
    FLineText = Utf8Prefix(Value);
    const std::string Shown = FLineText;
    const std::string Column = BracketedFieldName(Name);
    const std::string Sep = LineSeparator;
    if (BuildOptInCondition(*Record, Name, Label, Value, Result)) {
        return Result;
    }

    if (!IsBlankText(Value)) {
        const std::string Q = QuotedConstant(Value);
        if (Record->OpKind == okCompare) {
            Result = "(" + Column + Op + Q + ")";
            FLineText = Utf8Prefix(Label + Sep + Op + Sep + Shown);
        } else if (Record->OpKind == okBetween) {
            const std::string Range = Column + " >= " + Q + " And " + Column + " <= " + To;
            Result = Op == " B" ? "(" + Range + ")" : "( NOT(" + Range + "))";
            FLineText = Utf8Prefix(Label + Sep + Op + Sep + Shown + Sep + To);
        }
    }
    if (Record->OpKind == okInList) {
        const std::string Chain = ExpandInList(To, Column);
        Result = Op == " I" ? "((" + Chain + "))" : "((Not (" + Chain + ")))";
        FLineText = Utf8Prefix(Label + Sep + Op + Sep + To);
    }
    if (Record->OpKind == okNull) {
        Result = Record->OpText == "N" ? "(" + Column + " = NULL)" : "(" + Column + " <> NULL)";
        FLineText = Utf8Prefix(Label + Sep + Op);
    }
    // okContains and okLike build nothing.
    return Result;
}

std::string TSievora::UnsearchableField() const {
    TCriteriaSearch All = FRequests;
    All.push_back(CurrentRequest());
    for (const TCriteriaRequest& Request : All) {
        for (size_t I = 0; I < Request.Criteria.size() && I < Request.Values.size(); ++I) {
            const TField* Field = FCriteriaTable->FindField(Request.Names[I]);
            // Lookup fields show what their key finds; only a value typed for the field
            // itself counts.
            if (Field && Field->FieldKind() == fkData && Request.Criteria[I].OpKind == okNone &&
                !IsBlankText(Request.Values[I])) {
                return Field->FieldName();
            }
        }
    }
    return "";
}

bool TSievora::SetFilter() {
    if (FState != qsCriteria) {
        return false;
    }
    // A text typed for a field that takes no criterion (a blob's or graphic's, through a memo)
    // would otherwise be dropped without a word and the search run more broadly than asked.
    const std::string Unsearchable = UnsearchableField();
    if (!Unsearchable.empty()) {
        MessageDlg("The field '" + Unsearchable +
                       "' cannot be searched: its data cannot be compared with the text typed "
                       "for it.\r\nCriteria to be entered again.",
                   mtWarning, {mbOK}, 0);
        ClearFilter();
        return false;
    }
    TBusyCursor Busy;
    FActiveSource->SetDataSet(FTargetDataSet);
    FTargetDataSet->DisableControls();
    try {
        FFilterText.clear();
        FCriteriaList->Clear();
        std::vector<std::string> Lines;
        FFilterText = ComposeFilterText(Lines);
        for (const std::string& Line : Lines) {
            FCriteriaList->Add(Line);
        }
        if (!FFilterText.empty()) {
            FApplied = true;
            try {
                FTargetDataSet->SetFilter(FFilterText);
            } catch (...) {
                MessageDlg("Filter Error\r\n\r\nCriteria entered does not seem to be valid\r\n"
                           "Criteria to be entered again.",
                           mtWarning, {mbOK}, 0);
                FApplied = false;
            }
        }
    } catch (...) {
        FTargetDataSet->EnableControls();
        throw;
    }
    FTargetDataSet->EnableControls();
    Busy.Restore();
    if (FApplied) {
        FState = qsFiltered;
        FLastSearch = FRequests;
        FLastSearch.push_back(CurrentRequest());
        FLastSearchTarget = FTargetDataSet;
        FLastSearchOptions = SearchOptions();
        return true;
    }
    ClearFilter();
    return false;
}
