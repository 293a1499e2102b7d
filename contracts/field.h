// Fields: the typed view of one column of a dataset's current record, as the platform's TField
// family. A field reads and writes through its dataset, which owns the record buffer.
#pragma once

#include "component.h"
#include "db_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDataSet;

class TField : public TComponent {
public:
    TField(TComponent* AOwner, TFieldType ADataType);
    ~TField() override;

    // Attaches the field to a dataset (appending it to its field list), or detaches it with
    // null. Raises "Cannot perform this operation on an open dataset" when either is open.
    void SetDataSet(TDataSet* ADataSet);
    TDataSet* DataSet() const { return FDataSet; }
    void SetParentComponent(TComponent* Parent) override; // form files: the enclosing dataset

    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value) { FFieldName = Value; }
    TFieldType DataType() const { return FDataType; }
    uint16_t Size() const { return FSize; }
    void SetSize(uint16_t Value) { FSize = Value; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value) { FFieldKind = Value; }
    // Form files store "Lookup = True" beside FieldKind; it sets fkLookup.
    void SetLookup(bool Value);
    int FieldNo() const; // 1-based position in the dataset's field list, 0 when detached
    int Index() const;   // 0-based position, -1 when detached

    const std::string& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const std::string& Value) {
        FKeyFields = Value;
        FKeyCacheStamp = 0;
    }
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value);
    const std::string& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const std::string& Value) { FLookupKeyFields = Value; }
    const std::string& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const std::string& Value) { FLookupResultField = Value; }

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // The display label, or the field name when none was set.
    const std::string& DisplayLabel() const {
        return FDisplayLabel.empty() ? FFieldName : FDisplayLabel;
    }
    void SetDisplayLabel(const std::string& Value);
    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // Free for the user: the criteria tool keeps a pointer to its criterion record here.
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t Value) { FTag = Value; }

    // Value of the current record (the edit buffer in dsEdit/dsInsert; the lookup result for
    // a lookup field).
    TValue Value() const;
    // Writes the current record's value; the dataset must be in dsEdit or dsInsert.
    // Raises for read-only fields, lookup fields and inactive datasets. The value is converted
    // to the field's stored form first (ConvertValue).
    void SetValue(const TValue& V);
    // V in this field's stored form (an integer for a float field becomes a double, text is
    // read in the value form, "" is null); raises EConvertError naming the value and the field
    // when it does not convert or is out of the type's range.
    TValue ConvertValue(const TValue& V) const;
    // Text of V in this field's value form ("" for null); V as Value() returns it.
    std::string FormatText(const TValue& V) const;
    // Whether a control may write this field now: not read-only, an open modifiable dataset,
    // and a data field, or a lookup field whose key field(s) may be written.
    bool CanModify() const;
    // Whether a typed character can be part of a value of this field: digits and signs for
    // whole numbers, also the point and the exponent for fractional ones, anything otherwise.
    bool IsValidChar(char32_t C) const;
    bool IsNull() const;
    void Clear() { SetValue(TValue{}); }

    // "" for null, otherwise the value form of the field's type.
    std::string AsString() const;
    // Reads the value form of the field's type; blank text clears the field. Throws
    // EConvertError ("'abc' is not a valid integer value for field 'EmpNo'") and keeps the value.
    void SetAsString(const std::string& Text);
    // The value as a 32-bit integer; a value beyond that range (of a largeint field) raises
    // EConvertError naming AsLargeInt, which reads it.
    int32_t AsInteger() const;
    void SetAsInteger(int64_t V);
    int64_t AsLargeInt() const;
    void SetAsLargeInt(int64_t V) { SetAsInteger(V); }
    double AsFloat() const;
    void SetAsFloat(double V);
    bool AsBoolean() const;
    void SetAsBoolean(bool V);
    // Date and time values as seconds since 1970-01-01 00:00:00, whatever the field's type: a
    // date field gives its day's midnight, a time field the seconds since midnight (a time on
    // 1970-01-01). Writing converts back (a date field keeps the day, a time field the time).
    int64_t AsDateTime() const;
    void SetAsDateTime(int64_t V);
    // What a control shows; the same as AsString.
    std::string DisplayText() const { return AsString(); }
    // Checks Text converts to this field's type without storing it; throws EConvertError.
    void ValidateText(const std::string& Text) const;

    // Position of the field's values in the dataset's record store, -1 for lookup and
    // calculated fields (they hold no stored value).
    int StoreColumn() const { return FStoreColumn; }
    void SetStoreColumn(int Column) { FStoreColumn = Column; }

private:
    TDataSet* FDataSet = nullptr;
    std::string FFieldName;
    TFieldType FDataType;
    uint16_t FSize = 0;
    TFieldKind FFieldKind = fkData;
    std::string FKeyFields;
    TDataSet* FLookupDataSet = nullptr;
    std::string FLookupKeyFields;
    std::string FLookupResultField;
    bool FVisible = true;
    std::string FDisplayLabel;
    bool FRequired = false;
    bool FReadOnly = false;
    intptr_t FTag = 0;
    int FStoreColumn = -1;
    // Key fields of a lookup field, resolved once per layout of the dataset.
    mutable std::vector<TField*> FKeyCache;
    mutable uint64_t FKeyCacheStamp = 0;
    friend class TDataSet;
    friend struct TDataSetAccess;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};

// The typed classes of the platform; each fixes its DataType.
#define SV_FIELD_CLASS(Name, Type)                                                                 \
    class Name : public TField {                                                                   \
    public:                                                                                        \
        explicit Name(TComponent* AOwner = nullptr) : TField(AOwner, Type) {}                      \
    };
SV_FIELD_CLASS(TStringField, ftString)
SV_FIELD_CLASS(TSmallintField, ftSmallint)
SV_FIELD_CLASS(TIntegerField, ftInteger)
SV_FIELD_CLASS(TWordField, ftWord)
SV_FIELD_CLASS(TAutoIncField, ftAutoInc)
SV_FIELD_CLASS(TBooleanField, ftBoolean)
SV_FIELD_CLASS(TFloatField, ftFloat)
SV_FIELD_CLASS(TCurrencyField, ftCurrency)
SV_FIELD_CLASS(TBCDField, ftBCD)
SV_FIELD_CLASS(TDateField, ftDate)
SV_FIELD_CLASS(TTimeField, ftTime)
SV_FIELD_CLASS(TDateTimeField, ftDateTime)
SV_FIELD_CLASS(TBytesField, ftBytes)
SV_FIELD_CLASS(TMemoField, ftMemo)
SV_FIELD_CLASS(TBlobField, ftBlob)
SV_FIELD_CLASS(TGraphicField, ftGraphic)
SV_FIELD_CLASS(TLargeintField, ftLargeint)
#undef SV_FIELD_CLASS

// A new field of the class that matches Type, owned by AOwner.
TField* CreateFieldOfType(TComponent* AOwner, TFieldType Type);
