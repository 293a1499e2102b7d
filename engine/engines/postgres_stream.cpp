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
    const TPgResultPtr R(PQexec(Conn, ("EXPLAIN (FORMAT JSON) " + Sql).c_str()));
    if (PQresultStatus(R.get()) != PGRES_TUPLES_OK || PQntuples(R.get()) != 1) {
        return -1;
    }
    const QJsonDocument Plan = QJsonDocument::fromJson(QByteArray(PQgetvalue(R.get(), 0, 0)));
    const QJsonValue Rows = Plan.array()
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
    if (!Succeeded(Conn, "BEGIN TRANSACTION READ ONLY")) {
        throw EDatabaseError(TrimmedMessage(PQerrorMessage(Conn)));
    }
    const std::string Declare =
        std::string("DECLARE ") + CursorName + " NO SCROLL CURSOR FOR " + Sql;
    TPgResultPtr First;
    const long long Estimate = PlannedRows(Conn, Sql);
    if (Succeeded(Conn, Declare.c_str())) {
        First = Fetch(Conn);
    }
    if (!First || PQresultStatus(First.get()) != PGRES_TUPLES_OK) {
        // What a cursor cannot hold is run as one result, which words the refusal.
        Succeeded(Conn, "ROLLBACK");
        return OpenResult(Db, Def, Sql);
    }
    return std::make_unique<TPostgresStream>(Conn, std::move(First), Estimate);
}
