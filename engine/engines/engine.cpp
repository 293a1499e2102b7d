// The parts of the engine interface that both engines share, and the engine of each driver.
#include "engine.h"

#include "identifier_case.h"
#include "postgres_engine.h"
#include "sqlite_engine.h"

#include <QSqlDriver>

// Holds the fallback answers of the engine interface, which a concrete engine overrides where it
// can do better. The fallbacks claim nothing: a null result, -1 rows, an empty function or an
// unknown fate tells the caller to take the general path. The prepared and streamed ways of
// opening a result both end in the virtual OpenResult, so an engine that overrides that one alone
// serves all three. Refused constraints and unreadable values are put into words here, and
// EngineOfDriver picks the engine object that all connections of a driver share.
std::vector<std::string> TCatalogTable::KeyColumns() const {
    std::vector<std::pair<int, std::string>> Keys;
    for (const TCatalogColumn& C : Columns) {
        if (C.KeyPosition > 0) {
            Keys.push_back({C.KeyPosition, C.Name});
        }
    }
    // Pairs compare by position first, so the key's own order wins over the table's: columns Line
    // (position 2) and OrderNo (position 1) come out as OrderNo, Line. Position 0 marks a column
    // outside the key.
    std::sort(Keys.begin(), Keys.end());
    std::vector<std::string> Names;
    for (auto& K : Keys) {
        Names.push_back(std::move(K.second));
    }
    return Names;
}

std::string TEngine::QuoteIdentifier(const std::string& Name) const {
    return QuoteSqlName(Name);
}

std::string TEngine::QueryText(QSqlDatabase&, const std::string& Sql) const {
    return Sql;
}

std::unique_ptr<TEngineResult> TEngine::OpenResult(QSqlDatabase&, const TAliasDef&,
                                                   const std::string&, const std::string&,
                                                   const std::vector<QVariant>&) const {
    return nullptr;
}

std::unique_ptr<TEngineResult>
TEngine::OpenPreparedResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
                            const std::string& Query, const std::vector<QVariant>& Params) const {
    return OpenResult(Db, Def, Sql, Query, Params);
}

void TEngine::ConnectionClosing(QSqlDatabase&) const {}

void TEngineResult::LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                             const std::vector<int>& ResultColumns, const std::string& Context,
                             const std::function<void()>& EachRow) {
    // Throwing keeps a caller from taking a load without its per-row calls for a complete one.
    // With an empty EachRow the two overloads mean the same, so the plain one does the work.
    if (EachRow) {
        throw std::logic_error("This result gives no values row by row");
    }
    LoadRows(Store, Types, ResultColumns, Context);
}

QVariant TEngineResult::Value(int) const {
    throw std::logic_error("This result gives no values row by row");
}

std::string TEngine::QueryRefusal(const std::string&, const std::string&,
                                  const std::string& EngineText) const {
    return "Invalid SQL statement: " + EngineText;
}

std::string ReadOnlyRefusal(const std::string& Query, const std::string& Why) {
    return Query + " can only read; " + Why;
}

long long TEngine::RowCountHint(QSqlDatabase&, const std::string&) const {
    return -1;
}

std::unique_ptr<TEngineResult> TEngine::OpenStreamedResult(QSqlDatabase& Db, const TAliasDef& Def,
                                                           const std::string& Sql) const {
    return OpenResult(Db, Def, Sql);
}

long long TEngine::EstimatedRowCount(QSqlDatabase&, const std::string&) const {
    // Zero would be a real answer, an empty table, so not knowing needs a value of its own.
    return -1;
}

bool TEngine::IndexLeadsWith(QSqlDatabase&, const std::string&, const std::string&) const {
    return false;
}

std::function<void()> TEngine::Interrupter(QSqlDatabase&) const {
    // The caller must test the function before calling it, since calling an empty std::function
    // throws std::bad_function_call.
    return {};
}

QVariant TEngine::Parameter(TFieldType Type, const TValue& Value) const {
    return SqlParameterOf(Type, Value);
}

std::string TEngine::SameValueCondition(const std::string& QuotedColumn, TFieldType Type,
                                        const TValue& Value, std::vector<QVariant>& Params) const {
    // In SQL "= NULL" is never true, so a null needs its own test. This branch and the next add
    // nothing to Params, because their conditions hold no ? mark; marks and values stay in step
    // only if the caller joins the conditions in the order it made them.
    if (IsNullValue(Value)) {
        return QuotedColumn + " IS NULL";
    }
    if (const auto* S = std::get_if<std::string>(&Value); S && S->empty()) {
        return QuotedColumn + " = ''"; // the empty text, which a bound value would make NULL
    }
    // Parameter is virtual, so an engine's own conversion of values also applies to the
    // comparisons built here.
    Params.push_back(Parameter(Type, Value));
    return QuotedColumn + " = ?";
}

std::string TEngine::ExactKeyExpression(const std::string&) const {
    return {};
}

bool TEngine::StoresExactly(TFieldType) const {
    return false;
}

const char* TEngine::ConstraintWords(const std::string& EngineText, TStatementKind Kind) {
    static const char* const NoMatch = "a value has no match in the table it refers to";
    static const char* const ReferredTo = "other records refer to it";
    // The server says which side failed: the row referred to, or the row that refers.
    if (EngineText.find("violates foreign key constraint") != std::string::npos) {
        // Kind is not consulted here. The whole phrase is searched because the message for the
        // referring side, "insert or update on table", also contains "update".
        return EngineText.find("update or delete on table") != std::string::npos ? ReferredTo
                                                                                 : NoMatch;
    }
    // SQLite does not: a delete can only fail as the row referred to, an insert only as the
    // row that refers, and an update either way.
    if (EngineText.find("FOREIGN KEY constraint failed") != std::string::npos) {
        switch (Kind) {
        case skDelete:
            return ReferredTo;
        case skUpdate:
            return "a value has no match in the table it refers to, or other records refer to "
                   "the record";
        default:
            return NoMatch;
        }
    }
    struct TCase {
        const char* Text;
        const char* Words;
    };
    static const TCase Cases[] = {
        {"UNIQUE constraint failed", "another record has the same key"},
        {"violates unique constraint", "another record has the same key"},
        {"NOT NULL constraint failed", "a required value is missing"},
        {"violates not-null constraint", "a required value is missing"},
        {"CHECK constraint failed", "a value breaks a rule of the table"},
        {"violates check constraint", "a value breaks a rule of the table"},
    };
    for (const TCase& C : Cases) {
        // The search is case-sensitive and takes the first match, which is why each rule is listed
        // once in SQLite's wording and once in PostgreSQL's.
        if (EngineText.find(C.Text) != std::string::npos) {
            return C.Words;
        }
    }
    return nullptr;
}

bool TEngine::ConnectionLost(const QSqlDatabase&) const {
    return false;
}

void TEngine::ConnectionOpened(QSqlDatabase&, const TAliasDef&) const {}

std::string TEngine::WritingTransactionId(QSqlDatabase&) const {
    return {};
}

TTransactionFate TEngine::TransactionFate(QSqlDatabase&, const std::string&) const {
    // An unknown fate claims neither a commit nor a rollback, so the caller cannot take a guess
    // for the database's answer.
    return tfUnknown;
}

void RaiseUnreadableValue(const std::string& Context, const std::string& Column, size_t Record,
                          std::string_view Text, TFieldType Type) {
    // The cut keeps a long stored value from swamping the message: 40 bytes are shown whole, 41
    // become the first 40 and three dots.
    std::string Shown(Text.substr(0, 40));
    if (Text.size() > 40) {
        Shown += "...";
    }
    const char* Kind = "text";
    switch (StorageClassOf(Type)) {
    case TStorageClass::scFloat:
        Kind = "number";
        break;
    case TStorageClass::scInteger:
        // Dates, times and Booleans share the integer storage class, so the class alone would call
        // a bad date an integer; the field type picks the word.
        Kind = Type == ftDate       ? "date"
               : Type == ftTime     ? "time"
               : Type == ftDateTime ? "date and time"
               : Type == ftBoolean  ? "Boolean"
                                    : "integer";
        break;
    case TStorageClass::scText:
        break;
    }
    throw EDatabaseError(Context + ": column '" + Column + "' of record " + std::to_string(Record) +
                         " holds '" + Shown + "', which is not a valid " + Kind +
                         " value; correct the stored value");
}

const TEngine& EngineOfDriver(const std::string& Driver) {
    // Both engines are built on the first call, whichever driver is asked for, and live until the
    // program ends, so callers may keep the reference. One object serves every connection, which
    // is why the methods are const and get the database passed in.
    static const TSqliteEngine Sqlite;
    static const TPostgresEngine Postgres;
    if (Driver == "QSQLITE") {
        return Sqlite;
    }
    if (Driver == "QPSQL") {
        return Postgres;
    }
    throw EDatabaseError("Database driver '" + Driver + "' is not supported");
}
