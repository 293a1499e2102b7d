// SQLite statements kept prepared per connection: at most a few texts each, the least recently
// used one finalized to make room; a statement in use is never handed out twice.
#include "sqlite_kept_statements.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

// Texts kept per connection: the reads of one paged table need two or three (forwards,
// backwards, between two pages); a few tables or filters on one connection share the rest.
constexpr size_t MaxKept = 8;

struct TKept {
    std::string Sql;
    sqlite3_stmt* Stmt = nullptr;
    bool InUse = false;
    uint64_t Used = 0;
};

struct TConnectionStatements {
    std::vector<TKept> Kept;
    uint64_t Clock = 0;
};

// A connection is used on one thread at a time, so each thread keeps its own.
std::unordered_map<sqlite3*, TConnectionStatements>& Connections() {
    thread_local struct TAll {
        std::unordered_map<sqlite3*, TConnectionStatements> Map;
        ~TAll() {
            for (auto& [H, C] : Map) {
                for (TKept& K : C.Kept) {
                    sqlite3_finalize(K.Stmt);
                }
            }
        }
    } All;
    return All.Map;
}

} // namespace

sqlite3_stmt* TakeKeptStatement(sqlite3* H, const std::string& Sql, int& Rc) {
    TConnectionStatements& C = Connections()[H];
    auto It = std::find_if(C.Kept.begin(), C.Kept.end(),
                           [&](const TKept& K) { return !K.InUse && K.Sql == Sql; });
    if (It != C.Kept.end()) {
        It->InUse = true;
        It->Used = ++C.Clock;
        Rc = SQLITE_OK;
        return It->Stmt;
    }
    sqlite3_stmt* S = nullptr;
    Rc = sqlite3_prepare_v2(H, Sql.c_str(), int(Sql.size()), &S, nullptr);
    if (Rc != SQLITE_OK || S == nullptr) {
        sqlite3_finalize(S);
        return nullptr;
    }
    if (C.Kept.size() >= MaxKept) {
        // The least recently used statement not in use makes room; none free: kept anyway.
        auto Oldest = C.Kept.end();
        for (auto K = C.Kept.begin(); K != C.Kept.end(); ++K) {
            if (!K->InUse && (Oldest == C.Kept.end() || K->Used < Oldest->Used)) {
                Oldest = K;
            }
        }
        if (Oldest != C.Kept.end()) {
            sqlite3_finalize(Oldest->Stmt);
            C.Kept.erase(Oldest);
        }
    }
    C.Kept.push_back({Sql, S, true, ++C.Clock});
    return S;
}

void GiveBackKeptStatement(sqlite3_stmt* S) {
    sqlite3_reset(S);
    sqlite3_clear_bindings(S);
    auto& All = Connections();
    if (auto C = All.find(sqlite3_db_handle(S)); C != All.end()) {
        for (TKept& K : C->second.Kept) {
            if (K.Stmt == S) {
                K.InUse = false;
                return;
            }
        }
    }
    sqlite3_finalize(S); // its connection's statements were let go while it was read
}

void ForgetKeptStatements(sqlite3* H) {
    auto& All = Connections();
    auto C = All.find(H);
    if (C == All.end()) {
        return;
    }
    for (TKept& K : C->second.Kept) {
        if (!K.InUse) {
            sqlite3_finalize(K.Stmt);
        }
    }
    All.erase(C);
}

size_t KeptStatementCount(sqlite3* H) {
    auto& All = Connections();
    auto C = All.find(H);
    return C == All.end() ? 0 : C->second.Kept.size();
}
