// The PostgreSQL engine: system catalogs for tables, keys and types; libpq on the PGconn behind
// Qt SQL's QPSQL driver for reading (Qt SQL's generic path costs ten times libpq's own); the
// server's refusals in plain words.
#include "postgres_engine.h"

#include "catalog_query.h"
#include "database_aliases.h"
#include "database_location.h"
#include "filter_sql.h"
#include "identifier_case.h"
#include "long_operation.h"
#include "postgres_catalog_names.h"
#include "postgres_read_guard.h"
#include "postgres_rows.h"
#include "statement_trace.h"

#include <libpq-fe.h>

#include <QSqlDriver>
#include <QSqlQuery>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>

#include <poll.h>

namespace {

// Type oids of pg_type that have a field type of their own.
enum : unsigned {
    OidBool = 16,
    OidBytea = 17,
    OidName = 19,
    OidInt8 = 20,
    OidInt2 = 21,
    OidInt4 = 23,
    OidText = 25,
    OidOid = 26,
    OidFloat4 = 700,
    OidFloat8 = 701,
    OidMoney = 790,
    OidBpchar = 1042,
    OidVarchar = 1043,
    OidDate = 1082,
    OidTime = 1083,
    OidTimestamp = 1114,
    OidTimestampTz = 1184,
    OidTimeTz = 1266,
    OidNumeric = 1700,
};

PGconn* NativeHandle(const QSqlDatabase& Db) {
    const QVariant H = Db.driver()->handle();
    // Qt 6 names the type by the struct behind libpq's typedef.
    if (H.isValid() &&
        (qstrcmp(H.typeName(), "pg_conn*") == 0 || qstrcmp(H.typeName(), "PGconn*") == 0)) {
        return *static_cast<PGconn* const*>(H.constData());
    }
    return nullptr;
}

std::string Trimmed(std::string S) {
    while (!S.empty() && (S.back() == '\n' || S.back() == ' ' || S.back() == '\r')) {
        S.pop_back();
    }
    return S;
}

struct TResultCloser {
    void operator()(PGresult* R) const { PQclear(R); }
};
using TPgResultPtr = std::unique_ptr<PGresult, TResultCloser>;

// A bytea value's text (hex or escape output, whichever the session uses) to its bytes.
bool DecodeBytea(std::string_view Text, std::string& Out) {
    // PQunescapeBytea wants a terminated string; libpq's values are.
    size_t Length = 0;
    unsigned char* Bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(Text.data()), &Length);
    if (Bytes == nullptr) {
        return false;
    }
    Out.assign(reinterpret_cast<const char*>(Bytes), Length);
    PQfreemem(Bytes);
    return true;
}

// A timestamptz or timetz as shown in the session's zone: the zone suffix is dropped.
std::string_view WithoutZone(std::string_view Text) {
    const size_t At = Text.find_last_of("+-");
    if (At != std::string_view::npos && At >= 8 && Text[At - 1] >= '0' && Text[At - 1] <= '9' &&
        Text.find(':', At) != At + 1 && (Text.size() - At == 3 || Text[At + 3] == ':')) {
        return Text.substr(0, At);
    }
    return Text;
}

class TPostgresResult : public TEngineResult {
  public:
    explicit TPostgresResult(TPgResultPtr Result) : FResult(std::move(Result)) {}
    int ColumnCount() const override { return PQnfields(FResult.get()); }
    std::string ColumnName(int Column) const override { return PQfname(FResult.get(), Column); }
    TColumnType ColumnType(int Column) const override {
        return FieldTypeOfPostgres(PQftype(FResult.get(), Column), PQfmod(FResult.get(), Column));
    }
    void LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                  const std::vector<int>& ResultColumns, const std::string& Context) override;
    void LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                  const std::vector<int>& ResultColumns, const std::string& Context,
                  const std::function<void()>& EachRow) override {
        // The result is held whole: its rows are stored first, then visited in turn.
        LoadRows(Store, Types, ResultColumns, Context);
        for (FRow = 0; EachRow && FRow < PQntuples(FResult.get()); ++FRow) {
            EachRow();
        }
    }
    QVariant Value(int Column) const override {
        if (PQgetisnull(FResult.get(), FRow, Column)) {
            return QVariant();
        }
        return QString::fromUtf8(PQgetvalue(FResult.get(), FRow, Column),
                                 PQgetlength(FResult.get(), FRow, Column));
    }

  private:
    TPgResultPtr FResult;
    int FRow = 0;
};

void TPostgresResult::LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                               const std::vector<int>& ResultColumns, const std::string& Context) {
    LoadPostgresRows(FResult.get(), Store, Types, ResultColumns, Context, true);
}

} // namespace

PGconn* PostgresHandle(const QSqlDatabase& Db) {
    return NativeHandle(Db);
}

void LoadPostgresRows(PGresult* R, TRecordStore& Store, const std::vector<TFieldType>& Types,
                      const std::vector<int>& ResultColumns, const std::string& Context,
                      bool Reserve) {
    const int Rows = PQntuples(R);
    const size_t First = Store.RowCount();
    if (Reserve) {
        Store.Reserve(First + size_t(Rows));
    }
    struct TLoad {
        int Result;
        TFieldType Type;
        TStorageClass Class;
        unsigned Oid;
    };
    std::vector<TLoad> Loads;
    for (size_t C = 0; C < Store.ColumnCount(); ++C) {
        const int Res = C < ResultColumns.size() ? ResultColumns[C] : -1;
        Loads.push_back(
            {Res, Types[C], Store.ClassOf(C), Res >= 0 ? unsigned(PQftype(R, Res)) : 0u});
    }
    std::string Bytes; // a bytea value decoded
    for (int Row = 0; Row < Rows; ++Row) {
        const size_t At = Store.AppendRow();
        ReportLongOperation(At);
        for (size_t C = 0; C < Loads.size(); ++C) {
            const TLoad& L = Loads[C];
            if (L.Result < 0 || PQgetisnull(R, Row, L.Result)) {
                continue;
            }
            const std::string_view Text(PQgetvalue(R, Row, L.Result),
                                        size_t(PQgetlength(R, Row, L.Result)));
            // The common cases straight into the column, the rest by the general reader.
            if (L.Class == TStorageClass::scFloat) {
                double D = 0;
                auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), D);
                if (Ec == std::errc() && End == Text.data() + Text.size()) {
                    Store.SetFloat(At, C, D);
                    continue;
                }
            } else if (L.Class == TStorageClass::scText) {
                if (L.Oid == OidBytea && DecodeBytea(Text, Bytes)) {
                    if (!Bytes.empty()) {
                        Store.SetText(At, C, Bytes);
                    }
                    continue;
                }
                if (L.Oid != OidBytea) {
                    if (!Text.empty()) {
                        Store.SetText(At, C, Text);
                    }
                    continue;
                }
            } else if (L.Type == ftBoolean && L.Oid == OidBool && Text.size() == 1) {
                Store.SetInt(At, C, Text[0] == 't' ? 1 : 0);
                continue;
            } else if (L.Type == ftInteger || L.Type == ftSmallint || L.Type == ftWord ||
                       L.Type == ftAutoInc || L.Type == ftLargeint) {
                int64_t I = 0;
                auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), I);
                if (Ec == std::errc() && End == Text.data() + Text.size()) {
                    Store.SetInt(At, C, I);
                    continue;
                }
            } else {
                const std::string_view Local =
                    L.Oid == OidTimestampTz || L.Oid == OidTimeTz ? WithoutZone(Text) : Text;
                int64_t V = 0;
                if (L.Type == ftDateTime ? ReadSqlDateTime(Local, V)
                    : L.Type == ftDate   ? ReadSqlDate(Local, V)
                    : L.Type == ftTime   ? ReadSqlTime(Local, V)
                                         : false) {
                    Store.SetInt(At, C, V);
                    continue;
                }
            }
            const TValue V = StoreValueOfText(L.Type, Text);
            if (IsNullValue(V)) {
                RaiseUnreadableValue(Context, PQfname(R, L.Result), At + 1, Text, L.Type);
            }
            Store.Set(At, C, V);
        }
    }
}

namespace {

// The oid of a table or view by name: a visible one of that name, or else "schema.table".
std::vector<std::vector<QVariant>> RelationOf(QSqlDatabase& Db, const std::string& Name) {
    auto Rows = CatalogRows(Db,
                            "SELECT c.oid, c.relkind, n.nspname, c.relname FROM pg_class c "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE c.relname = ? AND c.relkind IN ('r', 'v', 'm', 'p', 'f') "
                            "AND pg_table_is_visible(c.oid)",
                            {QString::fromStdString(Name)});
    const size_t Dot = Name.find('.');
    if (Rows.empty() && Dot != std::string::npos) {
        Rows = CatalogRows(Db,
                           "SELECT c.oid, c.relkind, n.nspname, c.relname FROM pg_class c "
                           "JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = ? AND c.relname = ? "
                           "AND c.relkind IN ('r', 'v', 'm', 'p', 'f')",
                           {QString::fromStdString(Name.substr(0, Dot)),
                            QString::fromStdString(Name.substr(Dot + 1))});
        if (!Rows.empty()) {
            Rows[0].push_back(true); // named with its schema
        }
    }
    return Rows;
}

} // namespace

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

std::vector<TCatalogObject> TPostgresEngine::Tables(QSqlDatabase& Db) const {
    std::vector<TCatalogObject> Result;
    for (const auto& Row :
         CatalogRows(Db,
                     "SELECT c.relname, c.relkind FROM pg_class c JOIN pg_namespace n "
                     "ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') "
                     "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
                     "AND pg_table_is_visible(c.oid) ORDER BY c.relname",
                     {})) {
        const QString Kind = Row[1].toString();
        Result.push_back(
            {Row[0].toString().toStdString(),
             Kind == QLatin1String("v") || Kind == QLatin1String("m") ? ckView : ckTable});
    }
    return Result;
}

TCatalogTable TPostgresEngine::Table(QSqlDatabase& Db, const std::string& Name) const {
    TCatalogTable T;
    const auto Rel = RelationOf(Db, Name);
    if (Rel.empty()) {
        return T;
    }
    T.Exists = true;
    const QString Kind = Rel[0][1].toString();
    T.Kind = Kind == QLatin1String("v") || Kind == QLatin1String("m") ? ckView : ckTable;
    T.SqlName = Rel[0].size() > 4 ? QuoteIdentifier(Rel[0][2].toString().toStdString()) + "." +
                                        QuoteIdentifier(Rel[0][3].toString().toStdString())
                                  : QuoteIdentifier(Name);
    for (const auto& Row : CatalogRows(
             Db,
             "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
             "a.atttypid, a.atttypmod, COALESCE((SELECT k.n FROM pg_index i CROSS JOIN LATERAL "
             "unnest(i.indkey) WITH ORDINALITY AS k(att, n) WHERE i.indrelid = a.attrelid "
             "AND i.indisprimary AND k.att = a.attnum), 0), "
             "a.attidentity <> '' OR COALESCE(pg_get_expr(d.adbin, d.adrelid) LIKE "
             "'nextval(%', false) FROM pg_attribute a LEFT JOIN pg_attrdef d "
             "ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
             "WHERE a.attrelid = ? AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
             {Rel[0][0].toLongLong()})) {
        TCatalogColumn C;
        C.Name = Row[0].toString().toStdString();
        C.DeclaredType = Row[1].toString().toStdString();
        C.Type = FieldTypeOfPostgres(Row[3].toUInt(), Row[4].toInt());
        C.NotNull = Row[2].toBool();
        C.KeyPosition = Row[5].toInt();
        C.AutoValue = Row[6].toBool();
        if (C.AutoValue && C.Type.DataType == ftInteger) {
            C.Type.DataType = ftAutoInc;
        }
        T.Columns.push_back(std::move(C));
    }
    return T;
}

std::vector<TCatalogForeignKey> TPostgresEngine::ForeignKeys(QSqlDatabase& Db,
                                                             const std::string& Table) const {
    std::vector<TCatalogForeignKey> Keys;
    const auto Rel = RelationOf(Db, Table);
    if (Rel.empty()) {
        return Keys;
    }
    std::string Current;
    for (const auto& Row :
         CatalogRows(Db,
                     "SELECT con.conname, rc.relname, a.attname, ra.attname FROM pg_constraint con "
                     "JOIN pg_class rc ON rc.oid = con.confrelid "
                     "CROSS JOIN LATERAL unnest(con.conkey, con.confkey) WITH ORDINALITY "
                     "AS k(col, refcol, n) "
                     "JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.col "
                     "JOIN pg_attribute ra ON ra.attrelid = con.confrelid AND ra.attnum = k.refcol "
                     "WHERE con.contype = 'f' AND con.conrelid = ? ORDER BY con.conname, k.n",
                     {Rel[0][0].toLongLong()})) {
        const std::string Name = Row[0].toString().toStdString();
        if (Keys.empty() || Name != Current) {
            Current = Name;
            Keys.push_back({Name, {}, Row[1].toString().toStdString(), {}});
        }
        Keys.back().Columns.push_back(Row[2].toString().toStdString());
        Keys.back().ReferencedColumns.push_back(Row[3].toString().toStdString());
    }
    return Keys;
}

std::string TPostgresEngine::QueryText(QSqlDatabase& Db, const std::string& Sql) const {
    const TCatalogNameText Text = QuoteCatalogNames(Sql, *CatalogNamesOf(Db, NativeHandle(Db)));
    if (Text.ChangesSchema) {
        // Seen before it runs: whatever reads names next reads them after the change.
        ForgetCatalogNames();
    }
    return Text.Sql;
}

std::unique_ptr<TEngineResult>
TPostgresEngine::OpenResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
                            const std::string& Query, const std::vector<QVariant>& Params) const {
    // Bound values go through Qt SQL, which turns the ? marks into the server's own.
    PGconn* Conn = Def.DirectReads && Params.empty() ? NativeHandle(Db) : nullptr;
    if (Conn == nullptr) {
        return nullptr;
    }
    // One statement only, as PQexecParams takes no more.
    TPgResultPtr R(PQexecParams(Conn, Sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    const ExecStatusType Status = PQresultStatus(R.get());
    if (Status == PGRES_COMMAND_OK) {
        throw EDatabaseError("The SQL statement returns no result set");
    }
    if (Status != PGRES_TUPLES_OK) {
        const char* State = PQresultErrorField(R.get(), PG_DIAG_SQLSTATE);
        throw EDatabaseError(
            QueryRefusal(Query, State ? State : "", Trimmed(PQresultErrorMessage(R.get()))));
    }
    return std::make_unique<TPostgresResult>(std::move(R));
}

std::unique_ptr<TReadGuard> TPostgresEngine::GuardRead(QSqlDatabase& Db, const std::string& Sql,
                                                       const std::string& Query) const {
    return GuardPostgresRead(NativeHandle(Db), Sql, Query);
}

std::string TPostgresEngine::QueryRefusal(const std::string& Query, const std::string& Code,
                                          const std::string& EngineText) const {
    // The read-only guard refused a write that the parser could not see (a function that
    // writes, a row lock).
    if (Code == "25006") {
        return ReadOnlyRefusal(Query,
                               "its SQL statement would change the database (" + EngineText + ")");
    }
    // An unknown table or column may be one made since the catalog's names were read.
    if (Code == "42P01" || Code == "42703") {
        ForgetCatalogNames();
    }
    return TEngine::QueryRefusal(Query, Code, EngineText);
}

QVariant TPostgresEngine::Parameter(TFieldType Type, const TValue& Value) const {
    if (Type == ftBoolean) {
        if (IsNullValue(Value)) {
            return QVariant(QMetaType::fromType<bool>());
        }
        const auto* I = std::get_if<int64_t>(&Value);
        return QVariant(I ? *I != 0 : TEngine::Parameter(Type, Value).toBool());
    }
    return TEngine::Parameter(Type, Value);
}

std::string TPostgresEngine::SameValueCondition(const std::string& QuotedColumn, TFieldType Type,
                                                const TValue& Value,
                                                std::vector<QVariant>& Params) const {
    if (IsNullValue(Value)) {
        return TEngine::SameValueCondition(QuotedColumn, Type, Value, Params);
    }
    // The column is compared in the form it was read in, so that a record that nobody changed
    // always matches: a number as the double its text reads as (a real has no exact double,
    // and a numeric may hold more digits than a double keeps), a time stamp to the second and
    // a time's local part, as the readers keep them.
    switch (Type) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        if (const auto* D = std::get_if<double>(&Value)) {
            // The neighbours of the value read bracket the stored one (an index on the column
            // still serves); within them it must read as the very same double. A numeric goes
            // through its text; money, which has none that reads as a number, through numeric.
            const char* Form = Type == ftFloat ? "text" : "numeric";
            Params.push_back(std::nextafter(*D, -HUGE_VAL));
            Params.push_back(std::nextafter(*D, HUGE_VAL));
            Params.push_back(*D);
            return "(" + QuotedColumn + " BETWEEN ? AND ? AND CAST(CAST(" + QuotedColumn + " AS " +
                   Form + ") AS double precision) = ?)";
        }
        break;
    case ftDateTime:
        // A range rather than a function of the column, so that an index on it still serves.
        Params.push_back(Parameter(Type, Value));
        Params.push_back(Params.back());
        return "(" + QuotedColumn + " >= CAST(? AS timestamp) AND " + QuotedColumn +
               " < CAST(? AS timestamp) + interval '1 second')";
    case ftTime:
        Params.push_back(Parameter(Type, Value));
        return "date_trunc('second', CAST(CAST(" + QuotedColumn +
               " AS time) AS interval)) = CAST(CAST(? AS time) AS interval)";
    default:
        break;
    }
    return TEngine::SameValueCondition(QuotedColumn, Type, Value, Params);
}

std::string TPostgresEngine::ExactKeyExpression(const std::string& QuotedColumn) const {
    // The type's own text form is exact, and a bound text takes the column's type again.
    return "CAST(" + QuotedColumn + " AS text)";
}

std::string TPostgresEngine::Refusal(const std::string& EngineText, const std::string& Table,
                                     const std::string& Alias, const TAliasDef& Def,
                                     TStatementKind Kind) const {
    const std::string Server = ShownServers(Def);
    std::string Msg = (Table.empty() ? std::string() : "table '" + Table + "' of ") + "database '" +
                      Alias + "' (PostgreSQL server " + Server + ", database " + Def.DatabaseName +
                      ")";
    struct TCase {
        const char* Text;
        const char* What;
    };
    static const TCase Cases[] = {
        {"server closed the connection",
         "the connection to the server was lost; the next use connects again"},
        {"no connection to the server",
         "the connection to the server was lost; the next use connects again"},
        {"terminating connection", "the server ended the connection; the next use connects again"},
        {"could not receive data",
         "the connection to the server was lost; the next use connects again"},
        {"could not send data",
         "the connection to the server was lost; the next use connects again"},
        {"Connection refused", "the server does not answer"},
        {"read-only transaction", "the server allows no changes here"},
        {"permission denied", "the server refuses this user the change"},
        {"value too long", "a value is longer than its column allows"},
        {"canceling statement due to lock timeout", "another user holds a lock on the record"},
        {"deadlock detected", "another user holds a lock on the record"},
    };
    const char* What = ConstraintWords(EngineText, Kind);
    for (const TCase& C : Cases) {
        if (What == nullptr && EngineText.find(C.Text) != std::string::npos) {
            What = C.What;
        }
    }
    if (What != nullptr) {
        Msg += std::string(": ") + What;
    }
    return Msg + ": " + Trimmed(EngineText);
}

bool TPostgresEngine::ConnectionLost(const QSqlDatabase& Db) const {
    PGconn* Conn = NativeHandle(Db);
    if (Conn == nullptr) {
        return false;
    }
    // An idle connection whose server went away (stopped, failed over) has its end of the
    // socket closed: it reads as ready, and reading it finds the end, without a round trip.
    // A server that says goodbye first ("terminating connection") is read to its end too.
    for (int Read = 0;
         Read < 4 && PQstatus(Conn) == CONNECTION_OK && PQtransactionStatus(Conn) == PQTRANS_IDLE;
         ++Read) {
        pollfd Socket{PQsocket(Conn), POLLIN, 0};
        if (Socket.fd < 0 || poll(&Socket, 1, 0) <= 0 || PQconsumeInput(Conn) == 0) {
            break;
        }
    }
    return PQstatus(Conn) == CONNECTION_BAD;
}

namespace {

// libpq's trace of the messages a connection sends, read line by line: each query or parse
// message carries a statement's text. The stream lives as long as the process (a connection
// may be closed without telling it), which only a traced run pays for.
ssize_t TraceWritten(void* Cookie, const char* Data, size_t Size) {
    std::string& Line = *static_cast<std::string*>(Cookie);
    for (size_t I = 0; I < Size; ++I) {
        if (Data[I] != '\n') {
            Line += Data[I];
            continue;
        }
        // "F <length> Query "text"" or "F <length> Parse "name" "text" ...": sent by us.
        if (Line.rfind("F\t", 0) == 0 && (Line.find("\tQuery\t") != std::string::npos ||
                                          Line.find("\tParse\t") != std::string::npos)) {
            ReportStatement(Line);
        }
        Line.clear();
    }
    return ssize_t(Size);
}

void TraceConnection(PGconn* Conn) {
    // Kept where the process can reach them to its end: a connection may outlive any owner.
    struct TTrace {
        std::string Line;
        FILE* Stream = nullptr;
    };
    static std::mutex Lock;
    static auto* Traces = new std::vector<std::unique_ptr<TTrace>>;
    const std::lock_guard<std::mutex> Guard(Lock);
    TTrace& T = *Traces->emplace_back(std::make_unique<TTrace>());
    cookie_io_functions_t Io{};
    Io.write = TraceWritten;
    T.Stream = fopencookie(&T.Line, "w", Io);
    if (T.Stream) {
        setvbuf(T.Stream, nullptr, _IOLBF, 0);
        PQtrace(Conn, T.Stream);
        PQsetTraceFlags(Conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
}

} // namespace

long long TPostgresEngine::EstimatedRowCount(QSqlDatabase& Db,
                                             const std::string& SqlTableName) const {
    // The planner's estimate: the statistics where ANALYZE ran, else the table's size on
    // disk over its rows' width; never a walk.
    PGconn* Conn = NativeHandle(Db);
    return Conn ? PlannedRows(Conn, "SELECT 1 FROM " + SqlTableName) : -1;
}

std::function<void()> TPostgresEngine::Interrupter(QSqlDatabase& Db) const {
    PGconn* Conn = NativeHandle(Db);
    PGcancel* Cancel = Conn ? PQgetCancel(Conn) : nullptr;
    if (Cancel == nullptr) {
        return {};
    }
    std::shared_ptr<PGcancel> Shared(Cancel, PQfreeCancel);
    return [Shared] {
        char Error[256];
        PQcancel(Shared.get(), Error, sizeof Error);
    };
}

void TPostgresEngine::ConnectionOpened(QSqlDatabase& Db, const TAliasDef& Def) const {
    if (PGconn* Conn = StatementsObserved() ? NativeHandle(Db) : nullptr) {
        TraceConnection(Conn);
    }
    // Dates and times travel in the ISO forms that the readers expect.
    QSqlQuery(Db).exec(QStringLiteral("SET DateStyle TO ISO, YMD"));
    // Numbers travel with every digit they need (the shortest text that reads back exactly),
    // whatever the server's or the database's own setting.
    QSqlQuery(Db).exec(QStringLiteral("SET extra_float_digits TO 3"));
    if (Def.BusyTimeout >= 0) {
        QSqlQuery(Db).exec(QStringLiteral("SET lock_timeout = %1").arg(Def.BusyTimeout));
    }
}

const TSqlFilterDialect& TPostgresEngine::FilterDialect() const {
    return PostgresFilterDialect();
}
