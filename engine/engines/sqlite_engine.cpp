// The SQLite engine: pragmas for the catalog, the sqlite3 statement API for fast reading, and
// plain words for a file that cannot be written, has gone, or stays locked.
#include "sqlite_engine.h"

#include "catalog_query.h"
#include "database_aliases.h"
#include "filter_sql.h"
#include "long_operation.h"
#include "sqlite_filter_fold.h"
#include "sqlite_kept_statements.h"
#include "statement_trace.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QSqlDriver>
#include <QUrl>

namespace {

sqlite3* NativeHandle(const QSqlDatabase& Db) {
    const QVariant H = Db.driver()->handle();
    if (H.isValid() && qstrcmp(H.typeName(), "sqlite3*") == 0) {
        return *static_cast<sqlite3* const*>(H.constData());
    }
    return nullptr;
}

[[noreturn]] void RaiseSqlite(sqlite3* Db, const std::string& Context) {
    throw EDatabaseError(Context + ": " + sqlite3_errmsg(Db));
}

// How one store column is filled from its result column.
struct TColumnLoad {
    int Result = -1;
    TFieldType Type = ftString;
    TStorageClass Class = TStorageClass::scText;
    bool TextForm = false; // dates, times and Booleans may come as text
};

class TSqliteResult : public TEngineResult {
  public:
    // FirstRc: what the first sqlite3_step answered (a row, or the end of an empty result).
    // Kept: the statement goes back to the connection's kept ones at the end.
    TSqliteResult(sqlite3_stmt* Stmt, int FirstRc, bool Kept)
        : FStmt(Stmt), FFirstStepped(FirstRc == SQLITE_ROW), FEnded(FirstRc == SQLITE_DONE),
          FKept(Kept) {}
    ~TSqliteResult() override {
        if (FKept) {
            GiveBackKeptStatement(FStmt);
        } else {
            sqlite3_finalize(FStmt);
        }
    }

    int ColumnCount() const override { return sqlite3_column_count(FStmt); }
    std::string ColumnName(int Column) const override {
        const char* N = sqlite3_column_name(FStmt, Column);
        return N ? N : "";
    }
    TColumnType ColumnType(int Column) const override {
        if (const char* Decl = sqlite3_column_decltype(FStmt, Column)) {
            return FieldTypeOfDeclared(Decl);
        }
        // An expression: the class of its first value decides.
        return FieldTypeOfValueClass(FFirstStepped ? sqlite3_column_type(FStmt, Column)
                                                   : SQLITE_NULL);
    }
    void LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                  const std::vector<int>& ResultColumns, const std::string& Context) override {
        LoadRows(Store, Types, ResultColumns, Context, {});
    }
    void LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                  const std::vector<int>& ResultColumns, const std::string& Context,
                  const std::function<void()>& EachRow) override;
    QVariant Value(int Column) const override {
        switch (sqlite3_column_type(FStmt, Column)) {
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(FStmt, Column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(FStmt, Column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(FStmt, Column)),
                              sqlite3_column_bytes(FStmt, Column));
        default:
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(FStmt, Column)),
                sqlite3_column_bytes(FStmt, Column));
        }
    }

  private:
    sqlite3_stmt* FStmt;
    bool FFirstStepped;
    // Stepped to its end: another step would run the statement again from the start.
    bool FEnded;
    bool FKept;
};

void TSqliteResult::LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                             const std::vector<int>& ResultColumns, const std::string& Context,
                             const std::function<void()>& EachRow) {
    sqlite3_stmt* Stmt = FStmt;
    std::vector<TColumnLoad> Loads(Store.ColumnCount());
    for (size_t C = 0; C < Loads.size(); ++C) {
        TColumnLoad& L = Loads[C];
        L.Result = C < ResultColumns.size() ? ResultColumns[C] : -1;
        L.Type = Types[C];
        L.Class = Store.ClassOf(C);
        L.TextForm =
            L.Type == ftDate || L.Type == ftTime || L.Type == ftDateTime || L.Type == ftBoolean;
    }
    int Rc = FFirstStepped ? SQLITE_ROW : FEnded ? SQLITE_DONE : sqlite3_step(Stmt);
    FFirstStepped = false;
    for (; Rc == SQLITE_ROW; Rc = sqlite3_step(Stmt)) {
        const size_t Row = Store.AppendRow(); // a row of nulls
        ReportLongOperation(Row);
        for (size_t C = 0; C < Loads.size(); ++C) {
            const TColumnLoad& L = Loads[C];
            if (L.Result < 0) {
                continue;
            }
            const int Kind = sqlite3_column_type(Stmt, L.Result);
            if (Kind == SQLITE_NULL) {
                continue;
            }
            // The common cases go straight into the column; the rest are converted.
            if (L.Class == TStorageClass::scFloat &&
                (Kind == SQLITE_FLOAT || Kind == SQLITE_INTEGER)) {
                Store.SetFloat(Row, C, sqlite3_column_double(Stmt, L.Result));
                continue;
            }
            if (L.Class == TStorageClass::scInteger && Kind == SQLITE_INTEGER &&
                L.Type != ftBoolean && !L.TextForm) {
                Store.SetInt(Row, C, sqlite3_column_int64(Stmt, L.Result));
                continue;
            }
            if (L.TextForm && L.Type != ftBoolean && Kind == SQLITE_TEXT) {
                // Dates and times stored as text, the usual form: read straight into the column.
                const std::string_view Text(
                    reinterpret_cast<const char*>(sqlite3_column_text(Stmt, L.Result)),
                    size_t(sqlite3_column_bytes(Stmt, L.Result)));
                int64_t V = 0;
                if (L.Type == ftDateTime ? ReadSqlDateTime(Text, V)
                    : L.Type == ftDate   ? ReadSqlDate(Text, V)
                                         : ReadSqlTime(Text, V)) {
                    Store.SetInt(Row, C, V);
                    continue;
                }
            }
            if (L.Class == TStorageClass::scText && (Kind == SQLITE_TEXT || Kind == SQLITE_BLOB)) {
                const char* Data =
                    Kind == SQLITE_TEXT
                        ? reinterpret_cast<const char*>(sqlite3_column_text(Stmt, L.Result))
                        : static_cast<const char*>(sqlite3_column_blob(Stmt, L.Result));
                const int Bytes = sqlite3_column_bytes(Stmt, L.Result);
                if (Bytes > 0) {
                    Store.SetText(Row, C, std::string_view(Data, static_cast<size_t>(Bytes)));
                } else if (Kind == SQLITE_TEXT) {
                    Store.SetEmptyText(Row, C);
                }
                continue;
            }
            TValue V;
            std::string Text;
            switch (Kind) {
            case SQLITE_INTEGER:
                V = StoreValueOfInteger(L.Type, sqlite3_column_int64(Stmt, L.Result));
                break;
            case SQLITE_FLOAT:
                V = StoreValueOfFloat(L.Type, sqlite3_column_double(Stmt, L.Result));
                break;
            default: {
                const char* Data =
                    reinterpret_cast<const char*>(sqlite3_column_text(Stmt, L.Result));
                const int Bytes = sqlite3_column_bytes(Stmt, L.Result);
                Text.assign(Data ? Data : "", size_t(Bytes));
                V = StoreValueOfText(L.Type, Text);
                break;
            }
            }
            if (IsNullValue(V) && (Kind != SQLITE_TEXT || !Text.empty())) {
                if (Text.empty()) {
                    Text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, L.Result));
                }
                RaiseUnreadableValue(Context, sqlite3_column_name(Stmt, L.Result), Row + 1, Text,
                                     L.Type);
            }
            if (!IsNullValue(V)) {
                Store.Set(Row, C, V);
            }
        }
        if (EachRow) {
            EachRow();
        }
    }
    if (Rc != SQLITE_DONE) {
        RaiseSqlite(sqlite3_db_handle(Stmt), Context);
    }
    FEnded = true;
}

// The file of an SQLite database name, which may be a file: URI.
std::string FileOf(const std::string& DatabaseName) {
    if (DatabaseName.rfind("file:", 0) == 0) {
        return QUrl(QString::fromStdString(DatabaseName)).toLocalFile().toStdString();
    }
    return DatabaseName;
}

// Binds Value to mark Index of S in the storage class Qt SQL's SQLite driver gives it, so that
// a value compares the same on either path.
int BindParameter(sqlite3_stmt* S, int Index, const QVariant& Value) {
    if (Value.isNull()) {
        return sqlite3_bind_null(S, Index);
    }
    switch (Value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray B = Value.toByteArray();
        return sqlite3_bind_blob(S, Index, B.constData(), int(B.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(S, Index, Value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(S, Index, Value.toDouble());
    default: {
        const QByteArray Text = Value.toString().toUtf8();
        return sqlite3_bind_text(S, Index, Text.constData(), int(Text.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

std::vector<TCatalogObject> TSqliteEngine::Tables(QSqlDatabase& Db) const {
    std::vector<TCatalogObject> Result;
    for (const auto& Row : CatalogRows(Db,
                                       "SELECT name, type FROM sqlite_master WHERE type IN "
                                       "('table', 'view') AND name NOT LIKE 'sqlite\\_%' "
                                       "ESCAPE '\\' ORDER BY name",
                                       {})) {
        Result.push_back({Row[0].toString().toStdString(),
                          Row[1].toString() == QLatin1String("view") ? ckView : ckTable});
    }
    return Result;
}

TCatalogTable TSqliteEngine::Table(QSqlDatabase& Db, const std::string& Name) const {
    TCatalogTable T;
    const QString N = QString::fromStdString(Name);
    const auto Kind =
        CatalogRows(Db,
                    "SELECT type FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
                    "COLLATE NOCASE",
                    {N});
    if (Kind.empty()) {
        return T;
    }
    T.Exists = true;
    T.Kind = Kind[0][0].toString() == QLatin1String("view") ? ckView : ckTable;
    T.SqlName = QuoteIdentifier(Name);
    // table_xinfo has the generated columns too (hidden 2: virtual, 3: stored; 1 is a virtual
    // table's hidden column, which a SELECT * leaves out).
    for (const auto& Row : CatalogRows(Db,
                                       "SELECT name, type, \"notnull\", pk, hidden, dflt_value "
                                       "FROM pragma_table_xinfo(?1) WHERE hidden <> 1",
                                       {N})) {
        TCatalogColumn C;
        C.Name = Row[0].toString().toStdString();
        C.DeclaredType = Row[1].toString().toStdString();
        C.Type = FieldTypeOfDeclared(C.DeclaredType);
        C.NotNull = Row[2].toInt() != 0;
        C.AutoValue = C.Type.DataType == ftAutoInc;
        C.KeyPosition = Row[3].toInt();
        C.Generated = Row[4].toInt() != 0;
        C.Defaulted = C.Generated || !Row[5].isNull();
        T.Columns.push_back(std::move(C));
    }
    // A sole INTEGER key without an index of its own is the rowid, which holds no NULL (an
    // INTEGER PRIMARY KEY DESC, or one of a table WITHOUT ROWID, has an index).
    size_t Keys = 0;
    TCatalogColumn* Key = nullptr;
    for (TCatalogColumn& C : T.Columns) {
        if (C.KeyPosition > 0) {
            ++Keys;
            Key = &C;
        }
    }
    if (Keys == 1 && QString::fromStdString(Key->DeclaredType).trimmed().toUpper() == "INTEGER" &&
        CatalogRows(Db, "SELECT 1 FROM pragma_index_list(?1) WHERE origin = 'pk'", {N}).empty()) {
        Key->RowId = true;
    }
    return T;
}

std::vector<TCatalogForeignKey> TSqliteEngine::ForeignKeys(QSqlDatabase& Db,
                                                           const std::string& Table) const {
    std::vector<TCatalogForeignKey> Keys;
    int Id = -1;
    for (const auto& Row : CatalogRows(Db,
                                       "SELECT id, \"table\", \"from\", \"to\" FROM "
                                       "pragma_foreign_key_list(?1) ORDER BY id, seq",
                                       {QString::fromStdString(Table)})) {
        if (Row[0].toInt() != Id) {
            Id = Row[0].toInt();
            Keys.push_back({});
            Keys.back().ReferencedTable = Row[1].toString().toStdString();
        }
        Keys.back().Columns.push_back(Row[2].toString().toStdString());
        Keys.back().ReferencedColumns.push_back(Row[3].isNull() ? std::string()
                                                                : Row[3].toString().toStdString());
    }
    // A key that names no referenced columns refers to the other table's primary key.
    for (TCatalogForeignKey& K : Keys) {
        if (K.ReferencedColumns.empty() || !K.ReferencedColumns[0].empty()) {
            continue;
        }
        const std::vector<std::string> Pk = this->Table(Db, K.ReferencedTable).KeyColumns();
        for (size_t I = 0; I < K.ReferencedColumns.size() && I < Pk.size(); ++I) {
            K.ReferencedColumns[I] = Pk[I];
        }
    }
    return Keys;
}

std::unique_ptr<TReadGuard> TSqliteEngine::GuardRead(QSqlDatabase& Db, const std::string& Sql,
                                                     const std::string& Query) const {
    // SQLite itself says whether a prepared statement writes: its answer holds on both paths,
    // since Qt SQL's driver prepares the same text on the same connection.
    sqlite3* H = NativeHandle(Db);
    if (H == nullptr) {
        throw EDatabaseError(Query + " cannot be checked to only read: the connection has no "
                                     "SQLite handle");
    }
    sqlite3_stmt* S = nullptr;
    const char* Tail = nullptr;
    if (sqlite3_prepare_v2(H, Sql.c_str(), int(Sql.size()), &S, &Tail) != SQLITE_OK) {
        // Nothing runs: the run itself reports the fault in SQLite's words.
        sqlite3_finalize(S);
        return nullptr;
    }
    const bool Writes = S != nullptr && !sqlite3_stmt_readonly(S);
    sqlite3_finalize(S);
    if (Writes) {
        throw EDatabaseError(ReadOnlyRefusal(Query, "its SQL statement would change the database"));
    }
    // Whatever follows the first statement must be blanks or comments: a second statement is
    // never run silently, nor by a driver that would run it.
    const char* End = Sql.c_str() + Sql.size();
    sqlite3_stmt* Next = nullptr;
    const int Rc = Tail != nullptr && Tail < End
                       ? sqlite3_prepare_v2(H, Tail, int(End - Tail), &Next, nullptr)
                       : SQLITE_OK;
    const bool More = Rc != SQLITE_OK || Next != nullptr;
    sqlite3_finalize(Next);
    if (More) {
        throw EDatabaseError(
            ReadOnlyRefusal(Query, "its SQL text holds more than one statement, and a query "
                                   "runs a single statement that reads"));
    }
    return nullptr;
}

namespace {

// Binds Params to S's marks and steps its first row (an expression column's type comes from
// its first value); the result then owns S (Kept: gives it back). Raises, S let go, on a fault.
std::unique_ptr<TEngineResult> StartResult(sqlite3* H, sqlite3_stmt* S,
                                           const std::vector<QVariant>& Params, bool Kept) {
    auto LetGo = [&] {
        if (Kept) {
            GiveBackKeptStatement(S);
        } else {
            sqlite3_finalize(S);
        }
    };
    if (sqlite3_column_count(S) == 0) {
        LetGo();
        throw EDatabaseError("The SQL statement returns no result set");
    }
    for (size_t I = 0; I < Params.size(); ++I) {
        if (BindParameter(S, int(I) + 1, Params[I]) != SQLITE_OK) {
            const std::string Msg = sqlite3_errmsg(H);
            LetGo();
            throw EDatabaseError("Invalid SQL statement: " + Msg);
        }
    }
    const int Rc = sqlite3_step(S);
    if (Rc != SQLITE_ROW && Rc != SQLITE_DONE) {
        const std::string Msg = sqlite3_errmsg(H);
        LetGo();
        throw EDatabaseError("Cannot run the SQL statement: " + Msg);
    }
    return std::make_unique<TSqliteResult>(S, Rc, Kept);
}

} // namespace

std::unique_ptr<TEngineResult>
TSqliteEngine::OpenResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
                          const std::string&, const std::vector<QVariant>& Params) const {
    sqlite3* H = Def.DirectReads ? NativeHandle(Db) : nullptr;
    if (H == nullptr) {
        return nullptr;
    }
    sqlite3_stmt* S = nullptr;
    const char* Tail = nullptr;
    if (sqlite3_prepare_v2(H, Sql.c_str(), int(Sql.size()), &S, &Tail) != SQLITE_OK) {
        sqlite3_finalize(S);
        RaiseSqlite(H, "Invalid SQL statement");
    }
    if (S == nullptr) {
        throw EDatabaseError("The SQL statement returns no result set");
    }
    return StartResult(H, S, Params, false);
}

std::unique_ptr<TEngineResult>
TSqliteEngine::OpenPreparedResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
                                  const std::string&, const std::vector<QVariant>& Params) const {
    sqlite3* H = Def.DirectReads ? NativeHandle(Db) : nullptr;
    if (H == nullptr) {
        return nullptr;
    }
    // A kept statement follows the schema: SQLite prepares it again when another connection
    // changed the tables it reads, and fails its step in words when it no longer can.
    int Rc = SQLITE_OK;
    sqlite3_stmt* S = TakeKeptStatement(H, Sql, Rc);
    if (S == nullptr) {
        if (Rc == SQLITE_OK) {
            throw EDatabaseError("The SQL statement returns no result set");
        }
        RaiseSqlite(H, "Invalid SQL statement");
    }
    return StartResult(H, S, Params, true);
}

void TSqliteEngine::ConnectionClosing(QSqlDatabase& Db) const {
    if (sqlite3* H = NativeHandle(Db)) {
        ForgetKeptStatements(H);
    }
}

long long TSqliteEngine::RowCountHint(QSqlDatabase& Db, const std::string& SqlTableName) const {
    // SQLite counts through the smallest index, far faster than the load itself.
    sqlite3* H = NativeHandle(Db);
    if (H == nullptr) {
        return -1;
    }
    sqlite3_stmt* S = nullptr;
    long long Count = -1;
    if (sqlite3_prepare_v2(H, ("SELECT count(*) FROM " + SqlTableName).c_str(), -1, &S, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(S) == SQLITE_ROW) {
        Count = sqlite3_column_int64(S, 0);
    }
    sqlite3_finalize(S);
    return Count;
}

namespace {

// A table's name as SQLite's pragmas take it: its SQL name without the quotes.
std::string UnquotedName(const std::string& SqlName) {
    std::string Plain = SqlName;
    if (Plain.size() >= 2 && Plain.front() == '"' && Plain.back() == '"') {
        Plain = Plain.substr(1, Plain.size() - 2);
        for (size_t At = Plain.find("\"\""); At != std::string::npos;
             At = Plain.find("\"\"", At + 1)) {
            Plain.erase(At, 1);
        }
    }
    return Plain;
}

// The integer that Sql (texts bound to ?1, ?2...) gives first, or -1.
long long OneInteger(sqlite3* H, const std::string& Sql, const std::vector<std::string>& Bound) {
    sqlite3_stmt* S = nullptr;
    long long Value = -1;
    bool Ok = sqlite3_prepare_v2(H, Sql.c_str(), -1, &S, nullptr) == SQLITE_OK;
    for (size_t I = 0; Ok && I < Bound.size(); ++I) {
        Ok = sqlite3_bind_text(S, int(I + 1), Bound[I].c_str(), int(Bound[I].size()),
                               SQLITE_TRANSIENT) == SQLITE_OK;
    }
    if (Ok && sqlite3_step(S) == SQLITE_ROW && sqlite3_column_type(S, 0) != SQLITE_NULL) {
        Value = sqlite3_column_int64(S, 0);
    }
    sqlite3_finalize(S);
    return Value;
}

} // namespace

long long TSqliteEngine::EstimatedRowCount(QSqlDatabase& Db,
                                           const std::string& SqlTableName) const {
    sqlite3* H = NativeHandle(Db);
    if (H == nullptr) {
        return -1;
    }
    // The rows that ANALYZE counted, where it ran; else the span of the row ids, which the
    // b-tree's two ends tell at once (gaps make it more than the rows).
    const long long Analyzed =
        OneInteger(H, "SELECT CAST(stat AS INTEGER) FROM sqlite_stat1 WHERE tbl = ? LIMIT 1",
                   {UnquotedName(SqlTableName)});
    if (Analyzed >= 0) {
        return Analyzed;
    }
    return OneInteger(H,
                      "SELECT (SELECT max(rowid) FROM " + SqlTableName +
                          ") - (SELECT min(rowid) FROM " + SqlTableName + ") + 1",
                      {});
}

bool TSqliteEngine::IndexLeadsWith(QSqlDatabase& Db, const std::string& SqlTableName,
                                   const std::string& Column) const {
    sqlite3* H = NativeHandle(Db);
    if (H == nullptr) {
        return false;
    }
    // The index's first column, compared as the sort compares text (BINARY), also the
    // primary key's own index of a table WITHOUT ROWID.
    return OneInteger(H,
                      "SELECT count(*) FROM pragma_index_list(?1) AS l, "
                      "pragma_index_xinfo(l.name) AS x WHERE x.seqno = 0 AND x.name = ?2 "
                      "COLLATE NOCASE AND x.coll = 'BINARY'",
                      {UnquotedName(SqlTableName), Column}) > 0;
}

std::function<void()> TSqliteEngine::Interrupter(QSqlDatabase& Db) const {
    sqlite3* H = NativeHandle(Db);
    if (H == nullptr) {
        return {};
    }
    return [H] { sqlite3_interrupt(H); };
}

std::string TSqliteEngine::SameValueCondition(const std::string& QuotedColumn, TFieldType Type,
                                              const TValue& Value,
                                              std::vector<QVariant>& Params) const {
    if (!IsNullValue(Value) && (Type == ftDate || Type == ftDateTime || Type == ftTime)) {
        // SQLite keeps dates as text, and '2024-01-09' is the same day as '2024-01-09 00:00:00':
        // both sides go through SQLite's own calendar. The column may also hold a number,
        // read by 'auto' as the engine reads it (a Julian day, or else Unix seconds).
        const char* Fn = Type == ftDate ? "date" : Type == ftTime ? "time" : "datetime";
        Params.push_back(Parameter(Type, Value));
        return std::string(Fn) + "(" + QuotedColumn + ", 'auto') = " + Fn + "(?, 'auto')";
    }
    return TEngine::SameValueCondition(QuotedColumn, Type, Value, Params);
}

std::string TSqliteEngine::ExactKeyExpression(const std::string& QuotedColumn) const {
    // The value comes back in its own storage class (integer, real or text) and is bound so.
    return QuotedColumn;
}

std::string TSqliteEngine::Refusal(const std::string& EngineText, const std::string& Table,
                                   const std::string& Alias, const TAliasDef& Def,
                                   TStatementKind Kind) const {
    const std::string File = FileOf(Def.DatabaseName);
    const QFileInfo Info(QString::fromStdString(File));
    const char* Constraint = ConstraintWords(EngineText, Kind);
    std::string What = Constraint ? Constraint : "";
    if (Constraint) {
    } else if (!Info.exists()) {
        What = "the database file was deleted or moved";
    } else if (EngineText.find("readonly") != std::string::npos ||
               EngineText.find("read-only") != std::string::npos) {
        What = Info.isWritable() && QFileInfo(Info.absolutePath()).isWritable()
                   ? "the database was opened read-only"
                   : "the database file or its folder is read-only";
    } else if (EngineText.find("locked") != std::string::npos ||
               EngineText.find("busy") != std::string::npos) {
        What = "another program holds a lock on the database file";
        if (Def.BusyTimeout >= 0) {
            What += " (waited " + std::to_string(Def.BusyTimeout) + " ms)";
        }
    }
    std::string Msg = (Table.empty() ? std::string() : "table '" + Table + "' of ") + "database '" +
                      Alias + "' (file " + File + ")";
    if (!What.empty()) {
        Msg += ": " + What;
    }
    return Msg + ": " + EngineText;
}

void TSqliteEngine::ConnectionOpened(QSqlDatabase& Db, const TAliasDef&) const {
    if (sqlite3* H = NativeHandle(Db)) {
        RegisterSqliteFilterFolds(H);
        // The tables' REFERENCES hold, as on a server: SQLite checks them only when asked to,
        // per connection, and a record that refers to nothing would otherwise be written.
        sqlite3_exec(H, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        if (StatementsObserved()) {
            sqlite3_trace_v2(
                H, SQLITE_TRACE_STMT,
                [](unsigned, void*, void*, void* Text) {
                    ReportStatement(static_cast<const char*>(Text));
                    return 0;
                },
                nullptr);
        }
    }
}

const TSqlFilterDialect& TSqliteEngine::FilterDialect() const {
    return SqliteFilterDialect();
}
