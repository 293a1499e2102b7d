// A table read whole from PostgreSQL a slice at a time: a cursor of a read-only transaction
// fetched in slices, each loaded into the store and freed, so that the client never holds the
// whole result beside the store, and a cancelled read stops between two slices.
#include "postgres_engine.h"
#include "postgres_rows.h"

#include "database_aliases.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <string>

namespace {

constexpr int SliceRows = 10000;
constexpr const char* CursorName = "sievora_rows";

TPgResultPtr Fetch(PGconn* Conn) {
    return TPgResultPtr(PQexec(
        Conn, ("FETCH FORWARD " + std::to_string(SliceRows) + " FROM " + CursorName).c_str()));
}

class TPostgresStream : public TEngineResult {
  public:
    TPostgresStream(PGconn* Conn, TPgResultPtr First, long long Estimate)
        : FConn(Conn), FSlice(std::move(First)), FEstimate(Estimate) {}
    ~TPostgresStream() override {
        if (!FEnded) {
            TPgResultPtr(PQexec(FConn, "ROLLBACK")); // the cursor goes with the transaction
        }
    }
    int ColumnCount() const override { return PQnfields(FSlice.get()); }
    std::string ColumnName(int Column) const override { return PQfname(FSlice.get(), Column); }
    TColumnType ColumnType(int Column) const override {
        return FieldTypeOfPostgres(PQftype(FSlice.get(), Column), PQfmod(FSlice.get(), Column));
    }
    void LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                  const std::vector<int>& ResultColumns, const std::string& Context) override {
        // Sized once by the planner's estimate; past it the columns grow as they must.
        if (FEstimate > 0) {
            Store.Reserve(Store.RowCount() + size_t(FEstimate));
        }
        for (;;) {
            LoadPostgresRows(FSlice.get(), Store, Types, ResultColumns, Context, false);
            if (PQntuples(FSlice.get()) < SliceRows) {
                break;
            }
            FSlice = Fetch(FConn);
            if (PQresultStatus(FSlice.get()) != PGRES_TUPLES_OK) {
                throw EDatabaseError(Context + ": " + TrimmedMessage(PQerrorMessage(FConn)));
            }
        }
        FSlice = TPgResultPtr(PQexec(FConn, "COMMIT"));
        FEnded = true;
    }

  private:
    PGconn* FConn;
    TPgResultPtr FSlice;
    long long FEstimate;
    bool FEnded = false;
};

bool Succeeded(PGconn* Conn, const char* Sql) {
    const TPgResultPtr R(PQexec(Conn, Sql));
    return PQresultStatus(R.get()) == PGRES_COMMAND_OK;
}

} // namespace

// The rows the planner expects of Sql (-1 when it says nothing): what sizes the store.
long long PlannedRows(PGconn* Conn, const std::string& Sql) {
    // An EXPLAIN of a plan dearer than jit_above_cost loads the JIT provider, though nothing
    // is compiled: about 30 ms on a session's first, longer than the rest of a paged open.
    // Outside a transaction the plan is asked with JIT off for that one message (SET LOCAL
    // lasts for the implicit transaction of a message of two statements).
    const std::string Explain = "EXPLAIN (FORMAT JSON) " + Sql;
    const bool OwnMessage =
        PQtransactionStatus(Conn) == PQTRANS_IDLE && PQserverVersion(Conn) >= 110000;
    if (PQsendQuery(Conn, (OwnMessage ? "SET LOCAL jit = off; " + Explain : Explain).c_str()) ==
        0) {
        return -1;
    }
    TPgResultPtr Plan;
    while (PGresult* Next = PQgetResult(Conn)) {
        TPgResultPtr R(Next);
        if (PQresultStatus(R.get()) == PGRES_TUPLES_OK) {
            Plan = std::move(R);
        }
    }
    if (!Plan || PQntuples(Plan.get()) != 1) {
        return -1;
    }
    const QJsonDocument Json = QJsonDocument::fromJson(QByteArray(PQgetvalue(Plan.get(), 0, 0)));
    const QJsonValue Rows = Json.array()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("Plan"))
                                .toObject()
                                .value(QStringLiteral("Plan Rows"));
    return Rows.isDouble() ? static_cast<long long>(Rows.toDouble()) : -1;
}

std::unique_ptr<TEngineResult> TPostgresEngine::OpenStreamedResult(QSqlDatabase& Db,
                                                                   const TAliasDef& Def,
                                                                   const std::string& Sql) const {
    PGconn* Conn = Def.DirectReads ? PostgresHandle(Db) : nullptr;
    // Inside a transaction of the caller's a refused cursor would end it: read as one result.
    if (Conn == nullptr || PQtransactionStatus(Conn) != PQTRANS_IDLE) {
        return OpenResult(Db, Def, Sql);
    }
    // Asked before the transaction, where the plan is asked without loading JIT.
    const long long Estimate = PlannedRows(Conn, Sql);
    if (!Succeeded(Conn, "BEGIN TRANSACTION READ ONLY")) {
        throw EDatabaseError(TrimmedMessage(PQerrorMessage(Conn)));
    }
    const std::string Declare =
        std::string("DECLARE ") + CursorName + " NO SCROLL CURSOR FOR " + Sql;
    TPgResultPtr First;
    if (Succeeded(Conn, Declare.c_str())) {
        First = Fetch(Conn);
    }
    if (!First || PQresultStatus(First.get()) != PGRES_TUPLES_OK) {
        if (PQstatus(Conn) == CONNECTION_BAD) {
            // The server is gone: nothing else would reach it either.
            throw EDatabaseError(TrimmedMessage(PQerrorMessage(Conn)));
        }
        // What a cursor cannot hold is run as one result, which words the refusal.
        Succeeded(Conn, "ROLLBACK");
        return OpenResult(Db, Def, Sql);
    }
    return std::make_unique<TPostgresStream>(Conn, std::move(First), Estimate);
}
