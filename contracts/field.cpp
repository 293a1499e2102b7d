// Fields: typed access to the current record of a dataset and the field classes of the
// platform; the conversions between stored forms and value forms are in field_conversions.cpp.
#include "field.h"

#include "data_set.h"
#include "value_format.h"

#include <cmath>
#include <limits>

// Gives typed access to a column without holding its value: Value and SetValue pass the field
// itself to the dataset, which finds or stores the data. A field joins or leaves a dataset through
// the dataset's AddField and RemoveField, and SetDataSet refuses that while either side is open.
// Changes to visibility or label are announced as deLayoutChange, which reaches the links as
// LayoutChanged. CanModify combines the field's own flags with the dataset's state and, for a
// lookup field, with its key fields.
TField::TField(TComponent* AOwner, TFieldType ADataType)
    : TComponent(AOwner), FDataType(ADataType) {
    if (ADataType == ftString) {
        FSize = 20; // the platform's default for a string field
    }
}

TField::~TField() {
    BeginDestroy();
    // A dataset that is itself being destroyed is neither closed nor asked to drop the field.
    if (FDataSet && !FDataSet->Destroying()) {
        TDataSet* D = FDataSet;
        if (D->Active()) {
            // An exception leaving a destructor would end the program, so a failing Close is
            // swallowed and the field is still removed from the list.
            try {
                D->Close(); // as the platform: a field leaving its dataset closes it
            } catch (...) {
            }
        }
        D->RemoveField(this);
    }
    FDataSet = nullptr;
}

void TField::SetDataSet(TDataSet* ADataSet) {
    if (ADataSet == FDataSet) {
        return;
    }
    if ((FDataSet && FDataSet->Active()) || (ADataSet && ADataSet->Active())) {
        // The error names the current dataset if that one is open, otherwise the new one.
        DatabaseError("Cannot perform this operation on an open dataset",
                      FDataSet && FDataSet->Active() ? FDataSet : ADataSet);
    }
    if (FDataSet) {
        FDataSet->RemoveField(this);
    }
    if (ADataSet) {
        ADataSet->AddField(this);
    }
}

void TField::SetParentComponent(TComponent* Parent) {
    if (auto* D = dynamic_cast<TDataSet*>(Parent)) {
        SetDataSet(D);
    }
}

void TField::SetLookup(bool Value) {
    if (Value) {
        FFieldKind = fkLookup;
    } else if (FFieldKind == fkLookup) {
        FFieldKind = fkData;
    }
}

int TField::Index() const {
    if (!FDataSet) {
        return -1;
    }
    for (int I = 0; I < FDataSet->FieldCount(); ++I) {
        if (FDataSet->Fields(I) == this) {
            return I;
        }
    }
    // A field its dataset does not list counts as detached, and FieldNo then gives 0.
    return -1;
}

int TField::FieldNo() const {
    return Index() + 1;
}

void TField::SetLookupDataSet(TDataSet* Value) {
    if (Value == FLookupDataSet) {
        return;
    }
    if (FLookupDataSet && FLookupDataSet != FDataSet) {
        RemoveFreeNotification(FLookupDataSet);
    }
    FLookupDataSet = Value;
    if (Value) {
        FreeNotification(Value);
    }
}

void TField::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    if (FDataSet) {
        FDataSet->DataEvent(deLayoutChange);
    }
}

void TField::SetDisplayLabel(const std::string& Value) {
    if (Value == FDisplayLabel) {
        return;
    }
    FDisplayLabel = Value;
    if (FDataSet) {
        FDataSet->DataEvent(deLayoutChange);
    }
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Clears the pointer before the lookup dataset is gone, so that it never dangles.
    if (Operation == opRemove && AComponent == FLookupDataSet) {
        FLookupDataSet = nullptr;
    }
}

TValue TField::Value() const {
    // Reading a detached field gives null, whereas writing one raises an error.
    return FDataSet ? FDataSet->FieldValue(this) : TValue{};
}

void TField::SetValue(const TValue& V) {
    if (!FDataSet) {
        DatabaseError("Field '" + DisplayLabel() + "' has no dataset");
    }
    FDataSet->SetFieldValue(this, V);
}

bool TField::IsNull() const {
    return IsNullValue(Value());
}

// Judges one character without its place: "1-+" passes here character by character and is left for
// ConvertValue to refuse.
bool TField::IsValidChar(char32_t C) const {
    const bool Digit = C >= '0' && C <= '9';
    const bool Sign = C == '+' || C == '-';
    switch (FDataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return Digit || Sign;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return Digit || Sign || C == '.' || C == 'e' || C == 'E';
    default:
        return true;
    }
}

bool TField::CanModify() const {
    if (FReadOnly || !FDataSet || !FDataSet->Active() || !FDataSet->CanModify()) {
        return false;
    }
    if (FFieldKind == fkData) {
        return true;
    }
    if (FFieldKind == fkLookup && !FKeyFields.empty()) {
        size_t Start = 0;
        // Walks the names between semicolons: "A;B" gives "A" with End 1, then "B" from Start 2,
        // where no further semicolon ends the loop. One key that is missing or cannot be written
        // makes the whole lookup read-only, since choosing a value means writing all its keys.
        while (Start <= FKeyFields.size()) {
            size_t End = FKeyFields.find(';', Start);
            std::string Name =
                FKeyFields.substr(Start, End == std::string::npos ? End : End - Start);
            TField* K = FDataSet->FindField(Name);
            if (!K || !K->CanModify()) {
                return false;
            }
            if (End == std::string::npos) {
                break;
            }
            Start = End + 1;
        }
        return true;
    }
    // Reached by calculated fields and by lookup fields without key fields.
    return false;
}


TField* CreateFieldOfType(TComponent* AOwner, TFieldType Type) {
    switch (Type) {
    case ftString:
        return new TStringField(AOwner);
    case ftSmallint:
        return new TSmallintField(AOwner);
    case ftInteger:
        return new TIntegerField(AOwner);
    case ftWord:
        return new TWordField(AOwner);
    case ftAutoInc:
        return new TAutoIncField(AOwner);
    case ftBoolean:
        return new TBooleanField(AOwner);
    case ftFloat:
        return new TFloatField(AOwner);
    case ftCurrency:
        return new TCurrencyField(AOwner);
    case ftBCD:
        return new TBCDField(AOwner);
    case ftDate:
        return new TDateField(AOwner);
    case ftTime:
        return new TTimeField(AOwner);
    case ftDateTime:
        return new TDateTimeField(AOwner);
    case ftBytes:
        return new TBytesField(AOwner);
    case ftMemo:
        return new TMemoField(AOwner);
    case ftBlob:
        return new TBlobField(AOwner);
    case ftGraphic:
        return new TGraphicField(AOwner);
    case ftLargeint:
        return new TLargeintField(AOwner);
    case ftUnknown:
        break;
    }
    // Used for ftUnknown, which has no class of its own; the plain TField still records the type.
    return new TField(AOwner, Type);
}
