// A table read whole from PostgreSQL a slice at a time: a cursor of a read-only transaction
// fetched in slices, each loaded into the store and freed, so that the client never holds the
// whole result beside the store, and a cancelled read stops between two slices.
#include "postgres_engine.h"
#include "postgres_rows.h"

#include "database_aliases.h"

#include <memory>
#include <string>

namespace {

constexpr int SliceRows = 10000;
constexpr const char* CursorName = "sievora_rows";

struct TResultCloser {
    void operator()(PGresult* R) const { PQclear(R); }
};
using TResult = std::unique_ptr<PGresult, TResultCloser>;

std::string Trimmed(std::string S) {
    while (!S.empty() && (S.back() == '\n' || S.back() == ' ' || S.back() == '\r')) {
        S.pop_back();
    }
    return S;
}

TResult Fetch(PGconn* Conn) {
    return TResult(PQexec(
        Conn, ("FETCH FORWARD " + std::to_string(SliceRows) + " FROM " + CursorName).c_str()));
}

class TPostgresStream : public TEngineResult {
  public:
    TPostgresStream(PGconn* Conn, TResult First) : FConn(Conn), FSlice(std::move(First)) {}
    ~TPostgresStream() override {
        if (!FEnded) {
            TResult(PQexec(FConn, "ROLLBACK")); // the cursor goes with the transaction
        }
    }
    int ColumnCount() const override { return PQnfields(FSlice.get()); }
    std::string ColumnName(int Column) const override { return PQfname(FSlice.get(), Column); }
    TColumnType ColumnType(int Column) const override {
        return FieldTypeOfPostgres(PQftype(FSlice.get(), Column), PQfmod(FSlice.get(), Column));
    }
    void LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                  const std::vector<int>& ResultColumns, const std::string& Context) override {
        for (;;) {
            LoadPostgresRows(FSlice.get(), Store, Types, ResultColumns, Context, false);
            if (PQntuples(FSlice.get()) < SliceRows) {
                break;
            }
            FSlice = Fetch(FConn);
            if (PQresultStatus(FSlice.get()) != PGRES_TUPLES_OK) {
                throw EDatabaseError(Context + ": " + Trimmed(PQerrorMessage(FConn)));
            }
        }
        FSlice = TResult(PQexec(FConn, "COMMIT"));
        FEnded = true;
    }

  private:
    PGconn* FConn;
    TResult FSlice;
    bool FEnded = false;
};

bool Succeeded(PGconn* Conn, const char* Sql) {
    const TResult R(PQexec(Conn, Sql));
    return PQresultStatus(R.get()) == PGRES_COMMAND_OK;
}

} // namespace

std::unique_ptr<TEngineResult> TPostgresEngine::OpenStreamedResult(QSqlDatabase& Db,
                                                                   const TAliasDef& Def,
                                                                   const std::string& Sql) const {
    PGconn* Conn = Def.DirectReads ? PostgresHandle(Db) : nullptr;
    // Inside a transaction of the caller's a refused cursor would end it: read as one result.
    if (Conn == nullptr || PQtransactionStatus(Conn) != PQTRANS_IDLE) {
        return OpenResult(Db, Def, Sql);
    }
    if (!Succeeded(Conn, "BEGIN TRANSACTION READ ONLY")) {
        throw EDatabaseError(Trimmed(PQerrorMessage(Conn)));
    }
    const std::string Declare =
        std::string("DECLARE ") + CursorName + " NO SCROLL CURSOR FOR " + Sql;
    TResult First;
    if (Succeeded(Conn, Declare.c_str())) {
        First = Fetch(Conn);
    }
    if (!First || PQresultStatus(First.get()) != PGRES_TUPLES_OK) {
        // What a cursor cannot hold is run as one result, which words the refusal.
        Succeeded(Conn, "ROLLBACK");
        return OpenResult(Db, Def, Sql);
    }
    return std::make_unique<TPostgresStream>(Conn, std::move(First));
}

long long TPostgresEngine::RowCountHint(QSqlDatabase& Db, const std::string& SqlTableName) const {
    // The planner's estimate sizes the store once; a stream's columns grow past it if needed.
    return EstimatedRowCount(Db, SqlTableName);
}
