// The field type of each PostgreSQL type, by its oid and type modifier.
#include "postgres_engine.h"

#include "postgres_client.h"

// Maps the oid and modifier that PQftype and PQfmod report to a store type and size; the modifier
// counts only for numeric, bpchar and varchar, and an oid not listed here is read as a string of
// the default size.
TColumnType FieldTypeOfPostgres(unsigned Oid, int TypeModifier) {
    switch (Oid) {
    case OidBool:
        return {ftBoolean, 0};
    case OidInt2:
        return {ftSmallint, 0};
    case OidInt4:
        return {ftInteger, 0};
    case OidInt8:
    case OidOid: // unsigned 32 bits: beyond an ftInteger's range
        return {ftLargeint, 0};
    case OidFloat4:
    case OidFloat8:
        return {ftFloat, 0};
    case OidMoney:
        return {ftCurrency, 0};
    case OidNumeric:
        // The server packs precision and scale as (precision << 16 | scale) + 4, and gives -1 when
        // none was declared: NUMERIC(10,2) arrives as 655366, less 4 is 655362, which splits into
        // 10 and 2.
        if (TypeModifier >= 4) {
            const int PrecisionScale = TypeModifier - 4;
            return FieldTypeOfDeclared("NUMERIC(" +
                                       std::to_string((PrecisionScale >> 16) & 0xFFFF) + "," +
                                       std::to_string(PrecisionScale & 0xFFFF) + ")");
        }
        return FieldTypeOfDeclared("NUMERIC");
    case OidDate:
        return {ftDate, 0};
    case OidTime:
    case OidTimeTz:
        return {ftTime, 0};
    case OidTimestamp:
    case OidTimestampTz:
        return {ftDateTime, 0};
    case OidBytea:
        return {ftBlob, 0};
    case OidBpchar:
    case OidVarchar:
        // The modifier is the declared length plus 4, so varchar(20) arrives as 24; the upper
        // bound keeps the length within uint16_t, and a longer or undeclared one takes the default
        // size.
        if (TypeModifier > 4 && TypeModifier - 4 < 65536) {
            return {ftString, uint16_t(TypeModifier - 4)};
        }
        return {ftString, DefaultStringSize};
    case OidName:
        return {ftString, 63};
    case OidText:
    default:
        return {ftString, DefaultStringSize};
    }
}
