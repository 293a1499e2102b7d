// A query on the server never writes. The parser refuses what it can tell (a second statement,
// which could end the guard's transaction and write after it; INSERT, UPDATE, DELETE, MERGE,
// also inside a WITH; SELECT INTO; commands), and the server refuses the rest (a function that
// writes) in the read-only transaction. Inside an open transaction a savepoint carries the
// read-only setting, and rolling back to it gives the transaction back as it was, even after
// the statement failed there.
#include "postgres_read_guard.h"

#include "postgres_sql_text.h"

#include "postgres_client.h"

#include <QJsonObject>

namespace {

const char* const Savepoint = "sievora_query_reads";

// True when the tree holds a statement that writes, anywhere (a WITH may hold one).
bool HoldsWrite(const QJsonValue& V) {
    if (V.isArray()) {
        for (const QJsonValue& Item : V.toArray()) {
            if (HoldsWrite(Item)) {
                return true;
            }
        }
        return false;
    }
    if (!V.isObject()) {
        return false;
    }
    const QJsonObject O = V.toObject();
    for (auto It = O.begin(); It != O.end(); ++It) {
        const QString Key = It.key();
        if (Key == QLatin1String("InsertStmt") || Key == QLatin1String("UpdateStmt") ||
            Key == QLatin1String("DeleteStmt") || Key == QLatin1String("MergeStmt") ||
            Key == QLatin1String("intoClause") || HoldsWrite(It.value())) {
            return true;
        }
    }
    return false;
}

// The one statement of a parsed text only reads: a SELECT (VALUES, TABLE), SHOW, or EXPLAIN
// of one of these.
bool OnlyReads(const QJsonValue& Stmt) {
    const QJsonObject O = Stmt.toObject();
    if (O.size() != 1) {
        return false;
    }
    const QString Kind = O.begin().key();
    const QJsonValue Body = O.begin().value();
    if (Kind == QLatin1String("ExplainStmt")) {
        return OnlyReads(Body.toObject().value(QLatin1String("query")));
    }
    return (Kind == QLatin1String("SelectStmt") && !HoldsWrite(Body)) ||
           Kind == QLatin1String("VariableShowStmt");
}

class TPostgresReadGuard : public TReadGuard {
  public:
    TPostgresReadGuard(pg_conn* Conn, bool InTransaction)
        : FConn(Conn), FInTransaction(InTransaction) {}
    ~TPostgresReadGuard() override {
        // A read has nothing to keep: rolling back ends the read-only transaction, or gives
        // the open one back as it was before the savepoint.
        const std::string End = FInTransaction ? std::string("ROLLBACK TO SAVEPOINT ") + Savepoint +
                                                     "; RELEASE SAVEPOINT " + Savepoint
                                               : std::string("ROLLBACK");
        PQclear(PQexec(FConn, End.c_str()));
    }

  private:
    pg_conn* FConn;
    bool FInTransaction;
};

void Exec(pg_conn* Conn, const std::string& Sql, const std::string& Query) {
    PGresult* R = PQexec(Conn, Sql.c_str());
    const bool Ok = PQresultStatus(R) == PGRES_COMMAND_OK;
    PQclear(R);
    if (!Ok) {
        throw EDatabaseError(Query +
                             " cannot be run read-only: " + TrimmedMessage(PQerrorMessage(Conn)));
    }
}

} // namespace

std::unique_ptr<TReadGuard> GuardPostgresRead(pg_conn* Conn, const std::string& Sql,
                                              const std::string& Query) {
    const std::optional<QJsonArray> Tree = ParsePostgresSql(Sql);
    if (PostgresStatementCount(Sql) > 1 || (Tree && Tree->size() > 1)) {
        throw EDatabaseError(
            ReadOnlyRefusal(Query, "its SQL text holds more than one statement, and a query "
                                   "runs a single statement that reads"));
    }
    if (Tree && Tree->size() == 1 &&
        !OnlyReads(Tree->at(0).toObject().value(QLatin1String("stmt")))) {
        throw EDatabaseError(ReadOnlyRefusal(Query, "its SQL statement would change the database"));
    }
    if (Conn == nullptr) {
        throw EDatabaseError(Query + " cannot be run read-only: the connection has no "
                                     "PostgreSQL handle");
    }
    switch (PQtransactionStatus(Conn)) {
    case PQTRANS_IDLE:
        Exec(Conn, "BEGIN TRANSACTION READ ONLY", Query);
        return std::make_unique<TPostgresReadGuard>(Conn, false);
    case PQTRANS_INTRANS:
        Exec(Conn, std::string("SAVEPOINT ") + Savepoint, Query);
        try {
            Exec(Conn, "SET LOCAL transaction_read_only = on", Query);
        } catch (...) {
            TPostgresReadGuard Undo(Conn, true);
            throw;
        }
        return std::make_unique<TPostgresReadGuard>(Conn, true);
    case PQTRANS_ACTIVE:
        throw EDatabaseError(Query + " cannot run now: the connection is still busy with "
                                     "another statement");
    default:
        // A failed transaction runs nothing until it is rolled back, and a lost connection
        // nothing at all: the statement's run reports either in the server's words.
        return nullptr;
    }
}
