// TSievora's opt-in search features: several requests with Omit, counting matches while in
// criteria mode, bringing back the last search, typed operators and whole-day dates in the
// condition builder (saved searches: sievora_saved_search.cpp).
#include "sievora.h"

#include "filter_constant.h"
#include "short_text.h"
#include "typed_condition.h"

#include "field.h"
#include "filter.h"

#include <exception>

namespace {

TSvkData* CriterionOf(const TField* Field) {
    return reinterpret_cast<TSvkData*>(Field->Tag());
}

// The record a fresh criteria row gives a field of this type.
TSvkData FreshCriterion(TFieldType Type) {
    TSvkData D;
    D.OpText = " = ";
    D.OpKind = TakesCriterion(Type) ? okCompare : okNone;
    return D;
}

} // namespace

TCriteriaRequest TSievora::CurrentRequest() const {
    TCriteriaRequest R;
    for (int I = 0; I < FCriteriaTable->FieldCount(); ++I) {
        const TField* Field = FCriteriaTable->Fields(I);
        const TSvkData* Record = CriterionOf(Field);
        R.Names.push_back(Field->FieldName());
        R.Values.push_back(Field->AsString());
        R.Criteria.push_back(Record ? *Record : TSvkData{okNone, " = ", false});
        const TField* Target =
            FTargetDataSet ? FTargetDataSet->FindField(Field->FieldName()) : nullptr;
        R.Types.push_back(Target ? FieldTypeName(Target->DataType()) : std::string());
    }
    R.MatchMode = FMatchMode;
    R.Omit = FOmit;
    return R;
}

void TSievora::RestoreRequest(const TCriteriaRequest& Request) {
    if (FCriteriaTable->State() == dsBrowse) {
        FCriteriaTable->Edit();
    }
    for (int I = 0; I < FCriteriaTable->FieldCount(); ++I) {
        TField* Field = FCriteriaTable->Fields(I);
        const int J = Request.IndexOf(Field->FieldName());
        if (TSvkData* Record = CriterionOf(Field)) {
            const TSvkData Fresh = FreshCriterion(Field->DataType());
            // A field that takes no criterion now gets none, whatever was kept for it.
            *Record = J >= 0 && Fresh.OpKind != okNone ? Request.Criteria[J] : Fresh;
        }
        if (Field->FieldKind() != fkData) {
            continue; // lookup fields follow their key fields
        }
        try {
            Field->SetAsString(J >= 0 ? Request.Values[J] : std::string());
        } catch (const std::exception&) {
            Field->Clear(); // the field's type changed since: the value is left out
        }
    }
    SetMatchMode(Request.MatchMode);
    FOmit = Request.Omit;
}

void TSievora::RestoreSearch(const TCriteriaSearch& Search) {
    FRequests.assign(Search.begin(), Search.end() - 1);
    RestoreRequest(Search.back());
}

void TSievora::DropRequests() {
    FRequests.clear();
    FOmit = false;
}

bool TSievora::NewRequest() {
    if (FState != qsCriteria) {
        return false;
    }
    FRequests.push_back(CurrentRequest());
    TCriteriaRequest Empty;
    Empty.MatchMode = FMatchMode;
    RestoreRequest(Empty);
    return true;
}

int TSievora::RequestCount() const {
    return FState == qsInactive ? 0 : static_cast<int>(FRequests.size()) + 1;
}

std::string TSievora::ComposeFilterText(std::vector<std::string>& Lines) {
    TCriteriaSearch All = FRequests;
    All.push_back(CurrentRequest());
    // One request that adds its records: the conditions as they are, without a heading.
    const bool Plain = All.size() == 1 && !All[0].Omit;
    std::string Adding;
    std::string Omitting;
    for (size_t R = 0; R < All.size(); ++R) {
        const TCriteriaRequest& Request = All[R];
        const std::string Join = Request.MatchMode == mmMatchAll ? " AND " : " OR ";
        std::string Text;
        std::vector<std::string> RequestLines;
        for (int I = 0; I < FCriteriaTable->FieldCount(); ++I) {
            const std::string Condition = BuildRequestCondition(I, Request);
            if (!Condition.empty()) {
                RequestLines.push_back(FLineText);
                Text = Text.empty() ? Condition : Text + Join + Condition;
            }
        }
        if (Text.empty()) {
            continue; // an empty request neither adds nor takes out records
        }
        if (!Plain) {
            Lines.push_back((Request.Omit ? "Omit " : "Request ") + std::to_string(R + 1));
            Text = "(" + Text + ")";
        }
        Lines.insert(Lines.end(), RequestLines.begin(), RequestLines.end());
        if (Request.Omit) {
            Omitting += (Omitting.empty() ? "NOT " : " AND NOT ") + Text;
        } else {
            Adding += (Adding.empty() ? "" : " OR ") + Text;
        }
    }
    std::string Result = Adding;
    if (!Omitting.empty()) {
        Result = Adding.empty() ? Omitting : "(" + Adding + ") AND " + Omitting;
    }
    // The earlier filter always binds with AND, whatever the match mode.
    if (!Result.empty() && !FSavedFilter.empty()) {
        Result = "(" + FSavedFilter + ") AND (" + Result + ")";
    }
    return Result;
}

int TSievora::CountMatches() {
    const std::optional<TCountEstimate> Count = Matches(true);
    return Count ? static_cast<int>(Count->Records) : -1;
}

std::optional<TCountEstimate> TSievora::CountMatchesNow() {
    return Matches(false);
}

std::optional<TCountEstimate> TSievora::Matches(bool Wait) {
    if (FState != qsCriteria || !FTargetDataSet || !UnsearchableField().empty()) {
        return std::nullopt; // the last: Execute would refuse the criteria
    }
    const std::string SavedLabel = FLineLabel;
    const std::string SavedText = FLineText;
    std::vector<std::string> Lines;
    std::string Text = ComposeFilterText(Lines);
    FLineLabel = SavedLabel;
    FLineText = SavedText;
    TFilterOptions Options = FTargetDataSet->FilterOptions();
    const auto Exact = [](size_t N) { return TCountEstimate{N, TCountEstimate::ceExact}; };
    if (Text.empty()) {
        // Nothing built: the records that Execute would leave, the target as it was before.
        if (!FSavedFiltered) {
            if (!Wait && FTargetDataSet->Filter().empty() && FTargetDataSet->State() == dsBrowse) {
                // Every record of the target: a big table's count may still be on its way.
                return FTargetDataSet->RecordCountEstimate();
            }
            return Exact(FTargetDataSet->CountMatching("", Options));
        }
        Text = FSavedFilter;
        Options = FSavedFilterOptions;
    }
    try {
        return Exact(FTargetDataSet->CountMatching(Text, Options));
    } catch (const std::exception&) {
        return std::nullopt; // Execute would say that the criteria are not valid
    }
}

bool TSievora::BuildOptInCondition(const TSvkData& Record, const std::string& Name,
                                   const std::string& Label, const std::string& Value,
                                   std::string& Condition) {
    if (Record.OpKind != okCompare || IsBlankText(Value) || (!FTypedOperators && !FWholeDayDates)) {
        return false;
    }
    const TField* Target = FTargetDataSet ? FTargetDataSet->FindField(Name) : nullptr;
    const TFieldType Type = Target ? Target->DataType() : ftString;
    const std::string Column = BracketedFieldName(Name);
    if (FTypedOperators && !Record.MenuChosen) {
        const TBuiltCondition B = BuildTypedCondition(
            Column, Label, ParseTypedCriterion(Value, Type), Type, FWholeDayDates);
        Condition = B.Condition;
        FLineText = Utf8Prefix(B.Line);
        return true;
    }
    if (FWholeDayDates && Type == ftDateTime &&
        WholeDayComparison(Column, Record.OpText, Value, Condition)) {
        const std::string Sep = LineSeparator;
        FLineText = Utf8Prefix(Label + Sep + Record.OpText + Sep + Utf8Prefix(Value));
        return true;
    }
    return false;
}
