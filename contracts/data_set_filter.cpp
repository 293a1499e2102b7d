// The dataset's filter: the text is compiled when it is assigned (a rejected one changes
// nothing), and while Filtered the visible records are the store rows that match.
#include "data_set_private.h"

#include "filter_bound.h"
#include <numeric>

// Turns filter text into a compiled filter and rebuilds P->Visible, the store rows shown and their
// order. BindFilterText resolves names to this dataset's fields, CompileFor compiles the result,
// and ChangeFilter keeps it in P->Compiled while the dataset is active. SelectVisibleRows applies
// filter and sort, after which RefilterAndGoFirst moves to the first record. A paged source is
// only told of the change, and P->Visible stays empty.
std::unique_ptr<TBoundFilter> TDataSet::BindFilterText(const std::string& Text,
                                                       TFilterOptions Options) const {
    if (Text.empty()) {
        return nullptr;
    }
    return BindFilter(
        Text, Options, [this](const std::string& Name) -> std::optional<TFilterColumn> {
            TField* F = FindField(Name);
            if (!F) {
                return std::nullopt;
            }
            return TFilterColumn{F->FieldName(), F->DataType(), F->FieldKind(), F->StoreColumn()};
        });
}

size_t TDataSet::CountMatching(const std::string& Text, TFilterOptions Options) const {
    const auto Compiled = TDataSetAccess::CompileFor(this, Text, Options);
    if (!Compiled) {
        // No compiled filter means no condition, so every store row counts.
        return FStore.RowCount();
    }
    std::vector<uint32_t> Rows;
    Compiled->SelectRows(FStore, Rows);
    return Rows.size();
}

std::shared_ptr<const TCompiledFilter>
TDataSetAccess::CompileFor(const TDataSet* D, const std::string& Text, TFilterOptions Options) {
    const std::unique_ptr<TBoundFilter> Bound = D->BindFilterText(Text, Options);
    return Bound ? CompileBoundFilter(*Bound) : nullptr;
}

void TDataSet::SetFilter(const std::string& Value) {
    ChangeFilter(Value, FFilterOptions);
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
    ChangeFilter(FFilter, Value);
}

void TDataSet::ChangeFilter(const std::string& Text, TFilterOptions Options) {
    // While closed the text is only stored, so a mistake in it is not reported here.
    if (!Active()) {
        FFilter = Text;
        FFilterOptions = Options;
        return;
    }
    if (Text != FFilter || Options != FFilterOptions) {
        auto Compiled = TDataSetAccess::CompileFor(this, Text, Options); // throws: nothing changed
        // Follows compiling, so a rejected text does not post or cancel an open edit either.
        CheckBrowseMode();
        FFilter = Text;
        FFilterOptions = Options;
        P->Compiled = std::move(Compiled);
    } else {
        CheckBrowseMode();
    }
    if (FFiltered) {
        RefilterAndGoFirst();
    }
}

void TDataSet::SetFiltered(bool Value) {
    if (!Active()) {
        FFiltered = Value;
        return;
    }
    // The edit must end while P->Visible still agrees with the positions it began with.
    CheckBrowseMode();
    FFiltered = Value;
    RefilterAndGoFirst();
}

void TDataSet::SelectVisibleRows() {
    P->Visible.clear();
    P->UseVisible = false;
    if (P->Paged) {
        P->Paged->FilterChanged();
        return;
    }
    if (FFiltered && P->Compiled) {
        P->Compiled->SelectRows(FStore, P->Visible);
        P->UseVisible = true;
    } else if (!FSortField.empty()) {
        // Sorting needs a list to reorder, so all rows are entered first: 0, 1, 2 for three
        // records.
        P->Visible.resize(FStore.RowCount());
        std::iota(P->Visible.begin(), P->Visible.end(), 0u);
        P->UseVisible = true;
    } else {
        // With neither filter nor sort a position is the store row itself, so the list's memory is
        // released.
        P->Visible.shrink_to_fit();
    }
    if (!FSortField.empty()) {
        SortVisibleRows();
    }
}

void TDataSet::RefilterAndGoFirst() {
    SelectVisibleRows();
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    CursorToFirst();
    DataEvent(deDataSetChange);
    if (FAfterScroll) {
        FAfterScroll(this);
    }
}
