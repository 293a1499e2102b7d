// The test cluster's control: scripts/pg-cluster for stopping, promoting and rejoining nodes,
// libpq for direct statements on one node.
#include "cluster_control.h"

#include <libpq-fe.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// Works on a test cluster in two ways: node control goes through the pg-cluster script in a shell,
// and statements go to one node over libpq. ClusterNodes parses the script's listing, and the
// lookups of primary, standby and port run it afresh on each call, so no role or port is
// remembered across a failover. Output carries the script calls: it reads the command's stdout to
// the end, then takes the exit status from pclose and throws on anything but 0.
std::string Output(const std::string& Command) {
    FILE* P = popen(Command.c_str(), "r");
    if (P == nullptr) {
        throw std::runtime_error("cannot run " + Command);
    }
    std::string Text;
    char Buffer[512];
    size_t N = 0;
    while ((N = fread(Buffer, 1, sizeof Buffer, P)) > 0) {
        Text.append(Buffer, N);
    }
    if (pclose(P) != 0) {
        throw std::runtime_error(Command + " failed: " + Text);
    }
    return Text;
}

std::string Script() {
    return std::string(SIEVORA_SOURCE_DIR) + "/scripts/pg-cluster";
}

} // namespace

bool TestsOnCluster() {
    const char* Dir = std::getenv("SIEVORA_TEST_CLUSTER");
    // A variable set to empty text counts as unset.
    return Dir != nullptr && *Dir != 0;
}

std::vector<TClusterNode> ClusterNodes() {
    std::vector<TClusterNode> Nodes;
    std::istringstream Lines(Output(Script() + " nodes"));
    std::string Socket;
    TClusterNode N;
    // Each node is four fields parted by blanks, such as "1 5433 /tmp/s standby"; the socket is
    // read only to step over it. Reading stops at the first row that does not parse, and an empty
    // listing gives an empty vector.
    while (Lines >> N.Number >> N.Port >> Socket >> N.Role) {
        Nodes.push_back(N);
    }
    return Nodes;
}

int PrimaryNode() {
    for (const TClusterNode& N : ClusterNodes()) {
        if (N.Role == "primary") {
            return N.Number;
        }
    }
    throw std::runtime_error("the cluster has no primary");
}

int StandbyNode() {
    for (const TClusterNode& N : ClusterNodes()) {
        if (N.Role == "standby") {
            return N.Number;
        }
    }
    throw std::runtime_error("the cluster has no standby");
}

void ClusterCommand(const std::string& Arguments) {
    // Folding stderr into stdout puts the script's own complaint into the exception text.
    Output(Script() + " " + Arguments + " 2>&1");
}

namespace {

int PortOf(int Number) {
    for (const TClusterNode& N : ClusterNodes()) {
        if (N.Number == Number) {
            return N.Port;
        }
    }
    throw std::runtime_error("the cluster has no node " + std::to_string(Number));
}

std::string SessionInfo(int Number, const std::string& Database) {
    return "host=127.0.0.1 port=" + std::to_string(PortOf(Number)) +
           " user=sievora dbname=" + Database;
}

} // namespace

// A refused connection does not throw here; it shows later as "" from Value. An unknown node
// number does throw, out of PortOf.
TNodeSession::TNodeSession(int Number, const std::string& Database)
    : FConn(PQconnectdb(SessionInfo(Number, Database).c_str())) {}

TNodeSession::~TNodeSession() {
    PQfinish(FConn);
}

std::string TNodeSession::Value(const std::string& Sql) {
    PGresult* R = PQexec(FConn, Sql.c_str());
    // The text is copied into V before PQclear, which frees the memory PQgetvalue points into. An
    // SQL NULL also comes out as "".
    std::string V =
        PQresultStatus(R) == PGRES_TUPLES_OK && PQntuples(R) > 0 ? PQgetvalue(R, 0, 0) : "";
    PQclear(R);
    return V;
}

void SignalNode(int Number, int Signal) {
    const char* Dir = std::getenv("SIEVORA_TEST_CLUSTER");
    std::ifstream PidFile(std::string(Dir ? Dir : "") + "/n" + std::to_string(Number) +
                          "/postmaster.pid");
    pid_t Postmaster = 0;
    // The file's first line is the server's process id; if the file is missing, the read fails and
    // the function throws before any signal is sent.
    if (!(PidFile >> Postmaster) || Postmaster <= 0) {
        throw std::runtime_error("node " + std::to_string(Number) + " runs no server");
    }
    // The postmaster first, so that it starts no process anew meanwhile (after a crash of a
    // child, say).
    kill(Postmaster, Signal);
    for (const auto& Entry : std::filesystem::directory_iterator("/proc")) {
        const std::string Name = Entry.path().filename().string();
        if (Name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process may end between the listing and this read; Line is then empty, no ')' is found
        // and the entry is passed over.
        std::ifstream Stat(Entry.path() / "stat");
        std::string Line;
        std::getline(Stat, Line);
        // pid (command) state ppid ...: the command may hold spaces, its ')' is the last one.
        const size_t Close = Line.rfind(')');
        char State = 0;
        pid_t Parent = 0;
        // For "812 (postgres: a b) S 790 1" the scan starts after the last ')' and gives State 'S'
        // and Parent 790. Only direct children of the postmaster match.
        if (Close != std::string::npos &&
            std::sscanf(Line.c_str() + Close + 1, " %c %d", &State, &Parent) == 2 &&
            Parent == Postmaster) {
            kill(pid_t(std::stoi(Name)), Signal);
        }
    }
}

std::string NodeValue(int Number, const std::string& Sql, const std::string& Database) {
    PGconn* C = PQconnectdb(SessionInfo(Number, Database).c_str());
    if (PQstatus(C) != CONNECTION_OK) {
        const std::string Msg = PQerrorMessage(C);
        PQfinish(C);
        throw std::runtime_error("cannot reach node " + std::to_string(Number) + ": " + Msg);
    }
    PGresult* R = PQexec(C, Sql.c_str());
    const ExecStatusType S = PQresultStatus(R);
    std::string Value = S == PGRES_TUPLES_OK && PQntuples(R) > 0 ? PQgetvalue(R, 0, 0) : "";
    // The message belongs to the connection, so it is copied before PQfinish; the throw waits
    // until both result and connection are freed. A command without rows gives "".
    const std::string Msg = PQerrorMessage(C);
    PQclear(R);
    PQfinish(C);
    if (S != PGRES_TUPLES_OK && S != PGRES_COMMAND_OK) {
        throw std::runtime_error(Msg + " in " + Sql);
    }
    return Value;
}

void WaitForStandbys(const std::string& Sql, const std::string& Database) {
    for (const TClusterNode& N : ClusterNodes()) {
        // The count starts anew for each standby: 3000 rounds of 10 ms are 30 s of sleep, with the
        // queries' own time on top. Nodes in another role are never queried.
        for (int Wait = 0; N.Role == "standby" && NodeValue(N.Number, Sql, Database) != "1";
             ++Wait) {
            if (Wait == 3000) {
                throw std::runtime_error("node " + std::to_string(N.Number) +
                                         " does not catch up: " + Sql);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

void RestoreCluster() {
    const int Primary = PrimaryNode();
    // ALTER SYSTEM only writes the setting, and the reload after it makes the server take it up.
    // They are sent separately because ALTER SYSTEM cannot run inside a transaction block, which
    // two statements in one PQexec would form.
    NodeValue(Primary, "ALTER SYSTEM SET synchronous_standby_names = 'ANY 1 (*)'");
    NodeValue(Primary, "SELECT pg_reload_conf()");
    for (const TClusterNode& N : ClusterNodes()) {
        if (N.Role == "stopped") {
            ClusterCommand("rejoin " + std::to_string(N.Number));
        } else if (N.Role == "standby") {
            // Replay that a test left paused would keep this standby behind for the next test.
            NodeValue(N.Number, "SELECT pg_wal_replay_resume()");
        }
    }
}
