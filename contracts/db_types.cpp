// Storage classes and names of the field types.
#include "db_types.h"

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

const char* FieldTypeName(TFieldType Type) {
    static const char* const Names[] = {"ftUnknown", "ftString",   "ftSmallint", "ftInteger", "ftWord",
                                        "ftBoolean", "ftFloat",    "ftCurrency", "ftBCD",     "ftDate",
                                        "ftTime",    "ftDateTime", "ftBytes",    "ftAutoInc", "ftMemo",
                                        "ftBlob",    "ftGraphic"};
    return Type <= ftGraphic ? Names[Type] : "ftUnknown";
}
