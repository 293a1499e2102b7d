// Storage classes, families and names of the field types.
#include "db_types.h"

// Classifies and names field types from the enum value alone, without any state. StorageClassOf
// picks the TValue alternative a type is kept in; its default takes whole numbers, Booleans, dates
// and times, so a newly added type counts as an integer until it is listed.
TStorageClass StorageClassOf(TFieldType Type) {
    switch (Type) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return TStorageClass::scFloat;
    case ftString:
    case ftBytes:
    case ftMemo:
    case ftBlob:
    case ftGraphic:
    case ftUnknown:
        return TStorageClass::scText;
    default:
        return TStorageClass::scInteger;
    }
}

bool IsNumericType(TFieldType Type) {
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

bool IsDateTimeType(TFieldType Type) {
    return Type == ftDate || Type == ftTime || Type == ftDateTime;
}

const char* FieldTypeName(TFieldType Type) {
    // Indexed by ordinal, so the order must follow TFieldType: ftUnknown is 0, ftLargeint 17 and
    // last. Higher values give "ftUnknown".
    static const char* const Names[] = {"ftUnknown", "ftString",   "ftSmallint", "ftInteger", "ftWord",
                                        "ftBoolean", "ftFloat",    "ftCurrency", "ftBCD",     "ftDate",
                                        "ftTime",    "ftDateTime", "ftBytes",    "ftAutoInc", "ftMemo",
                                        "ftBlob",    "ftGraphic", "ftLargeint"};
    return Type <= ftLargeint ? Names[Type] : "ftUnknown";
}
