// Filter application: one condition and one display line per criteria field, joined by the
// match mode, wrapped with the target's earlier filter and handed to the target.
#include "sievora.h"

#include "busy_cursor.h"
#include "short_text.h"

#include "dialogs.h"
#include "field.h"
#include "forms.h"

namespace {

const char* const LineSeparator = "<|>";

// Empty, or nothing but characters of code 32 or below.
bool IsBlank(const std::string& Text) {
    for (char Ch : Text) {
        if (static_cast<unsigned char>(Ch) > 32) {
            return false;
        }
    }
    return true;
}

// A typed value as a string constant: between single quotes, each quote inside doubled, so
// that no value can change what the expression says.
std::string Quoted(const std::string& Value) {
    std::string R = "'";
    for (char Ch : Value) {
        R += Ch;
        if (Ch == '\'') {
            R += '\'';
        }
    }
    R += '\'';
    return R;
}

} // namespace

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

std::string TSievora::BuildFieldCondition(int Index) {
    std::string Result;
    std::string To;
    TField* Field = FCriteriaTable->Fields(Index);
    const TSvkData* Record = reinterpret_cast<const TSvkData*>(Field->Tag());
    if (!Record || Record->OpKind == okNone) {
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
    FLineLabel = Utf8Prefix(Field->DisplayLabel());
    const std::string Label = FLineLabel;
    const std::string Value = FCriteriaTable->FieldByName(Name)->AsString();
    FLineText = Utf8Prefix(Value);
    const std::string Shown = FLineText;
    const std::string Column = "[" + Name + "]";
    const std::string Sep = LineSeparator;

    if (!IsBlank(Value)) {
        const std::string Q = Quoted(Value);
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

bool TSievora::SetFilter() {
    if (FState != qsCriteria) {
        return false;
    }
    TBusyCursor Busy;
    FActiveSource->SetDataSet(FTargetDataSet);
    FTargetDataSet->DisableControls();
    try {
        const std::string Join = MatchMode() == mmMatchAll ? " AND " : " OR ";
        FFilterText.clear();
        FCriteriaList->Clear();
        for (int I = 0; I < FCriteriaTable->FieldCount(); ++I) {
            const std::string Condition = BuildFieldCondition(I);
            if (!Condition.empty()) {
                FCriteriaList->Add(FLineText);
                FFilterText = FFilterText.empty() ? Condition : FFilterText + Join + Condition;
            }
        }
        if (!FFilterText.empty()) {
            // The earlier filter always binds with AND, whatever the match mode.
            if (!FSavedFilter.empty()) {
                FFilterText = "(" + FSavedFilter + ") AND (" + FFilterText + ")";
            }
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
        return true;
    }
    ClearFilter();
    return false;
}
