// How the engine sees SQL columns as fields: the declared column type decides the field type,
// and the values travel between SQL and the record store in fixed text forms.
//
// Declared type (case-insensitive; first matching row wins)          -> field type
//   contains AUTOINC                                                  -> ftAutoInc
//   contains SMALLINT                                                 -> ftSmallint
//   contains WORD                                                     -> ftWord
//   contains BOOL (BOOLEAN, BOOL)                                     -> ftBoolean
//   contains BIGINT, BIG INT or INT8                                  -> ftLargeint
//   contains INT (INTEGER, INT, TINYINT)                              -> ftInteger
//   contains MONEY or CURRENCY                                        -> ftCurrency
//   contains BCD or DECIMAL                                           -> ftBCD
//   NUMERIC(p,s) with a scale s of 1 to 4 (an amount: NUMERIC(12,2))  -> ftCurrency
//   contains FLOAT, REAL, DOUB or NUMERIC                             -> ftFloat
//   contains DATETIME or TIMESTAMP                                    -> ftDateTime
//   contains DATE                                                     -> ftDate
//   contains TIME                                                     -> ftTime
//   contains MEMO, CLOB or LONGTEXT                                   -> ftMemo
//   contains GRAPHIC or IMAGE                                         -> ftGraphic
//   contains BYTES, BINARY                                            -> ftBytes
//   contains BLOB or BYTEA                                            -> ftBlob
//   contains CHAR, TEXT or STRING (VARCHAR(n), CHAR(n), TEXT)         -> ftString, Size n
//                                                                        (0, any length, without
//                                                                        one)
//   empty (an expression column)                                      -> from the value's class
//   anything else                                                     -> ftString, Size 0
//
// Stored in SQLite as: integers, Booleans (0/1) and floats as numbers; dates as 'yyyy-mm-dd',
// times as 'hh:nn:ss', date-times as 'yyyy-mm-dd hh:nn:ss'; strings as text; bytes and blobs
// as blobs. Reading also accepts a date-time's 'T' separator and fractional seconds, and a
// number in a date, date-time or time column, which another program may store: read as SQLite's
// date functions read it with 'auto' (a Julian day from 0.0 to 5373484.499999, else Unix
// seconds), giving its day, its moment or its time of day.
// A date or date-time that is written goes in the text form whatever the column held before:
// it is the form this engine writes everywhere, exact to the second (a Julian day as a double
// is not) and read alike by SQLite's date functions, by the filter translation and here.
#pragma once

#include "db_types.h"

#include <QVariant>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TColumnType {
    TFieldType DataType = ftString;
    uint16_t Size = 0;
};

// Size of a string column that declares no length: 0, no limit, since the database holds text
// of any length there. A string field of Size 0 takes any length (an ordinary one-line string
// field still, not a memo, so filters, criteria and edits treat it as the others).
constexpr uint16_t DefaultStringSize = 0;

// Field type of a declared SQL column type (the table above).
TColumnType FieldTypeOfDeclared(std::string_view Declared);
// Field type for a column without a declared type, from an SQLite value class
// (SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL).
TColumnType FieldTypeOfValueClass(int SqliteClass);
// Whether a persistent field of type FieldType can show a column of type ColumnType:
// the same family (integers; floats, which also take integers; dates and date-times; strings
// and memos; binaries), or a Boolean on an integer column.
bool FieldTypeCompatible(TFieldType FieldType, TFieldType ColumnType);

// Reads date, time and date-time text in the stored forms; false when the text is none.
bool ReadSqlDate(std::string_view Text, int64_t& Days);
bool ReadSqlTime(std::string_view Text, int64_t& Seconds);
bool ReadSqlDateTime(std::string_view Text, int64_t& Seconds);

// Store value of an SQL integer, float or text value for a field of type Type; the text forms
// of dates and times are read, text that does not fit the type gives null.
TValue StoreValueOfInteger(TFieldType Type, int64_t V);
TValue StoreValueOfFloat(TFieldType Type, double V);
TValue StoreValueOfText(TFieldType Type, std::string_view Text);
// Store value of a Qt SQL value (drivers other than SQLite).
TValue StoreValueOfVariant(TFieldType Type, const QVariant& V);
// The bound parameter that writes a store value of a field of type Type.
QVariant SqlParameterOf(TFieldType Type, const TValue& V);
// Result column names made distinct: a repeated name gets "_1", "_2", ... ("%s_%d"), skipping
// any name that is already taken. Case-insensitive, as field names are.
std::vector<std::string> DistinctColumnNames(const std::vector<std::string>& Names);
