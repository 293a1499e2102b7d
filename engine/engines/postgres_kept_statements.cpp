// Server statements kept prepared per session for texts that run again and again with other
// values (a paged table's next pages): named statements, a few per connection, found by their
// text; the server then neither parses nor plans them again for each page.
#include "postgres_engine.h"

#include "database_aliases.h"
#include "postgres_bound.h"
#include "postgres_rows.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Texts kept per session: a paged table's reads need two or three; others share the rest.
constexpr size_t MaxKept = 16;

struct TKept {
    std::string Text;
    std::string Name;
    uint64_t Used = 0;
};

// What one session holds. A new session behind the same connection (a reset, a reconnection)
// has a process of its own on the server, and none of the statements.
struct TSession {
    int ServerProcess = 0;
    std::vector<TKept> Kept;
    uint64_t Clock = 0;
};

// A connection is used on one thread at a time, so each thread keeps its own.
std::unordered_map<const PGconn*, TSession>& Sessions() {
    thread_local std::unordered_map<const PGconn*, TSession> Map;
    return Map;
}

TSession& SessionOf(PGconn* Conn) {
    TSession& S = Sessions()[Conn];
    if (S.ServerProcess != PQbackendPID(Conn)) {
        S = TSession();
        S.ServerProcess = PQbackendPID(Conn);
    }
    return S;
}

// Names no other statement of this program takes, whatever the session.
std::string NewName() {
    static std::atomic<uint64_t> Next{0};
    return "sievora_kept_" + std::to_string(++Next);
}

// The statement is gone from the session (DEALLOCATE, DISCARD), or its tables changed so
// that its rows would have other columns ("cached plan must not change result type"): outside
// a transaction it is prepared again and run once more.
bool PreparedAgainHelps(PGconn* Conn, const PGresult* R) {
    const char* State = PQresultErrorField(R, PG_DIAG_SQLSTATE);
    return State && (std::strcmp(State, "26000") == 0 || std::strcmp(State, "0A000") == 0) &&
           PQtransactionStatus(Conn) == PQTRANS_IDLE;
}

void Forget(PGconn* Conn, const std::string& Text) {
    TSession& S = SessionOf(Conn);
    S.Kept.erase(std::remove_if(S.Kept.begin(), S.Kept.end(),
                                [&](const TKept& K) { return K.Text == Text; }),
                 S.Kept.end());
}

} // namespace

std::unique_ptr<TEngineResult>
TPostgresEngine::OpenPreparedResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
                                    const std::string& Query,
                                    const std::vector<QVariant>& Params) const {
    PGconn* Conn = Def.DirectReads ? PostgresHandle(Db) : nullptr;
    const std::optional<TServerStatement> S =
        Conn ? ServerStatement(Conn, Sql, Params) : std::nullopt;
    if (!S) {
        return nullptr;
    }
    const int Count = int(S->Bound.Values.size());
    for (int Attempt = 0;; ++Attempt) {
        TSession& Session = SessionOf(Conn);
        auto It = std::find_if(Session.Kept.begin(), Session.Kept.end(),
                               [&](const TKept& K) { return K.Text == S->Text; });
        if (It == Session.Kept.end()) {
            if (Session.Kept.size() >= MaxKept) {
                auto Oldest = std::min_element(
                    Session.Kept.begin(), Session.Kept.end(),
                    [](const TKept& A, const TKept& B) { return A.Used < B.Used; });
                // Let go on the server too; a failure (an aborted transaction) leaves only a
                // statement nobody names any more.
                PQclear(PQexec(Conn, ("DEALLOCATE " + Oldest->Name).c_str()));
                Session.Kept.erase(Oldest);
            }
            std::string Name = NewName();
            TPgResultPtr Prepared(PQprepare(Conn, Name.c_str(), S->Text.c_str(), Count, nullptr));
            if (PQresultStatus(Prepared.get()) != PGRES_COMMAND_OK) {
                ResultOf(Conn, std::move(Prepared), Query); // raises in the server's words
                throw EDatabaseError("The SQL statement cannot be prepared");
            }
            Session.Kept.push_back({S->Text, std::move(Name), 0});
            It = Session.Kept.end() - 1;
        }
        It->Used = ++Session.Clock;
        TPgResultPtr R(PQexecPrepared(Conn, It->Name.c_str(), Count, S->Bound.Values.data(),
                                      nullptr, nullptr, 0));
        if (Attempt == 0 && PQresultStatus(R.get()) == PGRES_FATAL_ERROR &&
            PreparedAgainHelps(Conn, R.get())) {
            const std::string Gone = It->Name;
            Forget(Conn, S->Text);
            PQclear(PQexec(Conn, ("DEALLOCATE " + Gone).c_str()));
            continue;
        }
        return ResultOf(Conn, std::move(R), Query);
    }
}

void TPostgresEngine::ConnectionClosing(QSqlDatabase& Db) const {
    // The session's statements end with it; only what this thread knows of them goes.
    if (PGconn* Conn = PostgresHandle(Db)) {
        Sessions().erase(Conn);
    }
}
