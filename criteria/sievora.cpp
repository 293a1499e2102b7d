// TSievora: binding to a data source or a grid, entering and leaving criteria mode, the
// criteria table with its one-row guard, and the operator's way to its criterion record.
#include "sievora.h"

#include "busy_cursor.h"
#include "db_controls.h"
#include "dialogs.h"
#include "field.h"
#include "forms.h"

#include <algorithm>
#include <cstdint>

bool TakesCriterion(TFieldType Type) {
    // A memo's text compares as text; auto-increment keys, blobs and graphics take none (a
    // text typed for a blob or graphic is refused when Execute is chosen).
    return Type != ftAutoInc && (IsNumericType(Type) || IsDateTimeType(Type) || Type == ftString ||
                                 Type == ftMemo || Type == ftBoolean || Type == ftBytes);
}

namespace {

void Warn(const std::string& Message) {
    MessageDlg(Message, mtWarning, {mbOK}, 0);
}

// With typed operators on, a criteria field of these types is a text field, so that ">100"
// can be typed into it, and "=" or "<>" into a Boolean's (a check box still reads and writes
// "True" and "False" there); lookup keys keep their type for their combo boxes.
bool TypedAsText(const TDataSet* Target, const TField* Source) {
    const TFieldType Type = Source->DataType();
    if (!IsNumericType(Type) && !IsDateTimeType(Type) && Type != ftBoolean) {
        return false;
    }
    for (int I = 0; I < Target->FieldCount(); ++I) {
        const TField* F = Target->Fields(I);
        if (F->FieldKind() == fkLookup &&
            (";" + F->KeyFields() + ";").find(";" + Source->FieldName() + ";") !=
                std::string::npos) {
            return false;
        }
    }
    return true;
}

// The size of a text criteria field under typed operators: room for an operator with a whole
// value (">=" and Size characters), for a range of two whole values ("x .. y") and, as for the
// menu's lists, for at least 255 characters of a list. Size 0 (any length) stays.
uint16_t TypedTextSize(uint16_t Size) {
    if (Size == 0) {
        return 0;
    }
    return uint16_t(std::min<int>(UINT16_MAX, std::max<int>(255, 2 * Size + 4)));
}

TSvkData* CriterionOf(const TField* Field) {
    return reinterpret_cast<TSvkData*>(Field->Tag());
}

// The owner as the form whose key handling criteria mode uses; null for any other owner and
// while the owner is being torn down past its form part.
TCustomForm* OwnerFormOf(const TComponent* Component) {
    return dynamic_cast<TCustomForm*>(Component->Owner());
}

} // namespace

TSievora::TSievora(TComponent* AOwner) : TCustQueryTools(AOwner) {
    FAsteriskAsWildCard = true;
    FSourceKind = 1;
    // All 16 members are set now, so this is a change and the menu follows it.
    SetVisibleRelOps(TQTRelOps::FromBits(511));
}

TSievora::~TSievora() {
    // An owner that did not leave criteria mode would otherwise keep a key handler bound to
    // this object and a data source pointing at a table about to be freed.
    if (FState != qsInactive) {
        // A refusal from the target (its saved filter text) must not leave a destructor; it
        // is shown as any handler's error is.
        SafeCall([this] { ClearFilter(); });
        if (FState != qsInactive) {
            // ClearFilter was cut short: no criterion record may outlive the table's fields.
            FreeCriterionRecords();
            ReleaseCriteriaTable();
            FState = qsInactive;
        }
    }
}

void TSievora::SetGrid(TDBGrid* Value) {
    if (FState != qsInactive) {
        Warn("Sievora should be in InActive State");
        return;
    }
    TDBGrid* OldGrid = FGrid;
    TDataSource* OldSource = FDataSource;
    FDataSource = nullptr;
    FGrid = Value;
    FSourceKind = 3;
    Track(FGrid);
    Untrack(OldGrid);
    Untrack(OldSource);
}

void TSievora::SetDataSource(TDataSource* Value) {
    if (FState != qsInactive) {
        Warn("Sievora should be in InActive State");
        return;
    }
    TDBGrid* OldGrid = FGrid;
    TDataSource* OldSource = FDataSource;
    FGrid = nullptr;
    FDataSource = Value;
    FSourceKind = 1;
    Track(FDataSource);
    Untrack(OldGrid);
    Untrack(OldSource);
}

void TSievora::Notification(TComponent* AComponent, TOperation Operation) {
    TCustQueryTools::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (FSourceKind == 3) {
        if (FGrid && AComponent == FGrid) {
            SetGrid(nullptr);
            FGrid = nullptr; // also when SetGrid refused outside qsInactive
        }
    } else if (FDataSource && AComponent == FDataSource) {
        FDataSource = nullptr;
    }
    // The target and the swapped source are referred to, not owned; when one goes while
    // criteria mode is on, the mode ends without touching it.
    const bool TargetGone = AComponent == FTargetDataSet;
    const bool SourceGone = AComponent == FActiveSource;
    if (TargetGone || SourceGone) {
        if (FState != qsInactive) {
            DropCriteriaMode(TargetGone, SourceGone);
        }
        if (TargetGone) {
            FTargetDataSet = nullptr;
            FLastSearch.clear();
            FLastSearchTarget = nullptr;
        }
        if (SourceGone) {
            FActiveSource = nullptr;
        }
    }
}

void TSievora::Track(TComponent* Component) {
    if (Component) {
        FreeNotification(Component);
    }
}

void TSievora::Untrack(TComponent* Component) {
    if (Component && Component != FGrid && Component != FDataSource &&
        Component != FTargetDataSet && Component != FActiveSource) {
        RemoveFreeNotification(Component);
    }
}

bool TSievora::GetCriteria() {
    if (FState != qsInactive) {
        ClearFilter();
    }
    TDataSource* Source = nullptr;
    if (FSourceKind == 3) {
        if (!FGrid) {
            Warn("No Grid Selected");
            return false;
        }
        Source = FGrid->DataSource();
    } else {
        Source = FDataSource;
    }
    TDataSource* OldSource = FActiveSource;
    FActiveSource = Source;
    Track(FActiveSource);
    Untrack(OldSource);
    if (!FActiveSource) {
        Warn("No DataSource Selected");
        return false;
    }
    if (!FActiveSource->DataSet()) {
        Warn("No Table/Query Selected in the DataSource DataSet");
        return false;
    }
    TDataSet* OldTarget = FTargetDataSet;
    FTargetDataSet = FActiveSource->DataSet();
    Track(FTargetDataSet);
    Untrack(OldTarget);
    if (!FTargetDataSet->Active()) {
        Warn("Table/Query should be Active");
        return false;
    }
    if (FTargetDataSet != FLastSearchTarget) {
        FLastSearch.clear(); // a search is brought back only to the dataset it filtered
        FLastSearchTarget = nullptr;
    }

    BuildCriteriaTable();
    // What the target had, for the undo of a GetCriteria that fails half-way.
    const std::string FilterBefore = FTargetDataSet->Filter();
    const TFilterOptions OptionsBefore = FTargetDataSet->FilterOptions();
    const bool FilteredBefore = FTargetDataSet->Filtered();
    try {
        // Each setting through the target's own property, in this order.
        FSavedFilter = FTargetDataSet->Filter();
        FSavedFiltered = FTargetDataSet->Filtered();
        FTargetDataSet->SetFiltered(true);
        FSavedFilterOptions = FTargetDataSet->FilterOptions();
        FTargetDataSet->SetFilterOptions(TFilterOptions{});
        if (!FCaseSensitive) {
            FTargetDataSet->SetFilterOptions(TFilterOptions{foCaseInsensitive});
        }
        if (!FAsteriskAsWildCard) {
            FTargetDataSet->SetFilterOptions(FTargetDataSet->FilterOptions() + foNoPartialCompare);
        }
        if (FAccentInsensitive) {
            FTargetDataSet->SetFilterOptions(FTargetDataSet->FilterOptions() + foAccentInsensitive);
        }
        if (FModifyLast && !FLastSearch.empty()) {
            RestoreSearch(FLastSearch);
        }

        FActiveSource->SetDataSet(FCriteriaTable);
    } catch (...) {
        // The target's handlers or a refused post of its pending edit: the error goes to the
        // caller, and the component must stay usable, so everything done so far is undone.
        if (FActiveSource->DataSet() == FCriteriaTable) {
            FActiveSource->SetDataSet(FTargetDataSet);
        }
        RestoreTargetSettings(FilterBefore, OptionsBefore, FilteredBefore);
        FreeCriterionRecords();
        ReleaseCriteriaTable();
        throw;
    }
    FState = qsCriteria;
    FApplied = false;

    if (TCustomForm* Form = OwnerFormOf(this)) {
        HookOwnerKeyDown(Form);
        Form->SetKeyPreview(true);
    }
    return true;
}

void TSievora::ClearFilter() {
    // Outside criteria mode the form's own handler is left as the form set it.
    if (FState == qsInactive) {
        return;
    }
    UnhookOwnerKeyDown(OwnerFormOf(this));
    TBusyCursor Busy;
    if (FTargetDataSet) {
        FTargetDataSet->DisableControls();
        try {
            if (FActiveSource) {
                FActiveSource->SetDataSet(FTargetDataSet);
            }
            FTargetDataSet->SetFilter(FSavedFilter);
            FTargetDataSet->SetFilterOptions(FSavedFilterOptions);
            FTargetDataSet->SetFiltered(FSavedFiltered);
            FFilterText.clear();
        } catch (...) {
            // Not handled here; the controls and the cursor must not stay switched off.
            FTargetDataSet->EnableControls();
            throw;
        }
        FTargetDataSet->EnableControls();
    }
    FreeCriterionRecords();
    ReleaseCriteriaTable();
    FCriteriaList->Clear();
    DropRequests();
    FState = qsInactive;
    Busy.Restore();
}

void TSievora::DropCriteriaMode(bool TargetGone, bool SourceGone) {
    UnhookOwnerKeyDown(OwnerFormOf(this));
    if (!SourceGone && FActiveSource) {
        if (!TargetGone && FTargetDataSet) {
            FActiveSource->SetDataSet(FTargetDataSet);
        } else if (FActiveSource->DataSet() == FCriteriaTable) {
            FActiveSource->SetDataSet(nullptr);
        }
    }
    if (!TargetGone && FTargetDataSet) {
        // This runs inside another component's destruction, where nothing may be thrown.
        RestoreTargetSettings(FSavedFilter, FSavedFilterOptions, FSavedFiltered);
    }
    FFilterText.clear();
    FreeCriterionRecords();
    ReleaseCriteriaTable();
    FCriteriaList->Clear();
    DropRequests();
    FState = qsInactive;
}

void TSievora::RestoreTargetSettings(const std::string& Filter, TFilterOptions Options,
                                     bool Filtered) {
    // The settings were accepted by this dataset before, so only its handlers can refuse; each
    // write is tried on its own so that one refusal does not keep the others back.
    auto Quietly = [](auto&& Write) {
        try {
            Write();
        } catch (...) {
        }
    };
    Quietly([&] { FTargetDataSet->SetFilter(Filter); });
    Quietly([&] { FTargetDataSet->SetFilterOptions(Options); });
    Quietly([&] { FTargetDataSet->SetFiltered(Filtered); });
}

void TSievora::BuildCriteriaTable() {
    FCriteriaTable->FieldDefs().Clear();
    for (int I = 0; I < FTargetDataSet->FieldCount(); ++I) {
        const TField* Source = FTargetDataSet->Fields(I);
        if (FTypedOperators && TypedAsText(FTargetDataSet, Source)) {
            AddCriteriaFieldDef(Source->FieldName(), ftString, 255);
            continue;
        }
        const TFieldType Type = Source->DataType() == ftAutoInc ? ftInteger : Source->DataType();
        const bool TypedText = FTypedOperators && Type == ftString;
        AddCriteriaFieldDef(Source->FieldName(), Type,
                            TypedText ? TypedTextSize(Source->Size()) : Source->Size());
    }
    FCriteriaTable->CreateTable();
    try {
        for (int I = 0; I < FCriteriaTable->FieldCount(); ++I) {
            TField* Criteria = FCriteriaTable->Fields(I);
            const TField* Source = FTargetDataSet->Fields(I);
            auto* Record = new TSvkData;
            Record->OpText = " = ";
            Record->OpKind = TakesCriterion(Criteria->DataType()) ? okCompare : okNone;
            Criteria->SetTag(reinterpret_cast<intptr_t>(Record));
            Criteria->SetFieldKind(Source->FieldKind());
            Criteria->SetLookupDataSet(Source->LookupDataSet());
            Criteria->SetKeyFields(Source->KeyFields());
            Criteria->SetLookupKeyFields(Source->LookupKeyFields());
            Criteria->SetLookupResultField(Source->LookupResultField());
            Criteria->SetVisible(Source->Visible());
        }
        FCriteriaTable->Open();
        FCriteriaTable->Insert();
        FCriteriaTable->Post();
        // Hooked only now, so that the table's own first row stays.
        FCriteriaTable->SetAfterInsert([this](TDataSet* DataSet) { CriteriaAfterInsert(DataSet); });
        FCriteriaTable->SetAfterDelete([this](TDataSet* DataSet) { CriteriaAfterDelete(DataSet); });
        FCriteriaTable->Edit();
    } catch (...) {
        // The error goes to the caller; the table must not stay open with records on its
        // fields, or no later GetCriteria could rebuild it.
        FreeCriterionRecords();
        ReleaseCriteriaTable();
        throw;
    }
}

void TSievora::AddCriteriaFieldDef(const std::string& Name, TFieldType DataType, uint16_t Size) {
    FCriteriaTable->FieldDefs().Add(Name, DataType, Size, false);
}

void TSievora::ReleaseCriteriaTable() {
    FCriteriaTable->SetAfterInsert(nullptr);
    FCriteriaTable->SetAfterDelete(nullptr);
    FCriteriaTable->Close();
    FCriteriaTable->DestroyFields();
}

void TSievora::FreeCriterionRecords() {
    for (int I = 0; I < FCriteriaTable->FieldCount(); ++I) {
        TField* Field = FCriteriaTable->Fields(I);
        delete CriterionOf(Field);
        Field->SetTag(0);
    }
}

void TSievora::CriteriaAfterInsert(TDataSet* DataSet) {
    if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) {
        DataSet->Cancel();
    }
}

void TSievora::CriteriaAfterDelete(TDataSet*) {
    FCriteriaTable->SetAfterInsert(nullptr);
    FCriteriaTable->Insert();
    FCriteriaTable->Post();
    FCriteriaTable->SetAfterInsert([this](TDataSet* DataSet) { CriteriaAfterInsert(DataSet); });
}

std::string TSievora::ActiveFieldName() const {
    TWinControl* Control = FocusedControl();
    if (auto* Grid = dynamic_cast<TDBGrid*>(Control)) {
        const int Index = Grid->SelectedIndex();
        if (Index >= 0 && Index < Grid->ColumnCount()) {
            return Grid->Columns(Index).FieldName();
        }
        return "";
    }
    if (auto* Edit = dynamic_cast<TDBEdit*>(Control)) {
        return Edit->Field() ? Edit->Field()->FieldName() : "";
    }
    // A grid's cell editor, combo boxes, radio groups, memos, buttons: no field.
    return "";
}

void TSievora::SetRelOp(int, const std::string& OpText, TQTOpKind OpKind) {
    const std::string Name = ActiveFieldName();
    if (Name.empty()) {
        return;
    }
    for (int I = 0; I < FCriteriaTable->FieldCount(); ++I) {
        TField* Field = FCriteriaTable->Fields(I);
        if (Field->FieldName() == Name) {
            if (TSvkData* Record = CriterionOf(Field)) {
                Record->OpText = OpText;
                Record->OpKind = OpKind;
                Record->MenuChosen = true;
            }
            return;
        }
    }
}
