// The test cluster of scripts/with-postgres --standbys N: whether the tests run on one, and the
// failover steps the tests take on it (through scripts/pg-cluster).
#pragma once

#include <string>
#include <vector>

// True when the tests run on a primary with standbys (SIEVORA_TEST_CLUSTER).
bool TestsOnCluster();

struct TClusterNode {
    int Number = 0;
    int Port = 0;
    std::string Role; // "primary", "standby" or "stopped"
};
// The nodes as they are now.
std::vector<TClusterNode> ClusterNodes();
// The number of the running primary; raises when there is none.
int PrimaryNode();
// The number of a running standby; raises when there is none.
int StandbyNode();
// Runs scripts/pg-cluster with Arguments ("stop 0", "promote 1"); raises when it fails.
void ClusterCommand(const std::string& Arguments);
// Runs Sql on node Number's postgres database directly (a standby's replay, say) and gives
// the first value of its result ("" for none).
std::string NodeValue(int Number, const std::string& Sql, const std::string& Database = "postgres");
// Waits (at most 30 s) until Sql gives 1 on every running standby; raises when it does not.
void WaitForStandbys(const std::string& Sql, const std::string& Database = "postgres");
// A session of the test's own on node Number's database (a lock held, the server's own state
// read), opened directly with libpq; usable from any one thread at a time.
class TNodeSession {
  public:
    TNodeSession(int Number, const std::string& Database);
    ~TNodeSession();
    TNodeSession(const TNodeSession&) = delete;
    TNodeSession& operator=(const TNodeSession&) = delete;
    // Runs Sql: the first value of its result, "" for none or when it failed.
    std::string Value(const std::string& Sql);

  private:
    struct pg_conn* FConn;
};
// Sends Signal to node Number's server and every process it started (its sessions, its
// writers): SIGKILL as a crash would, SIGSTOP / SIGCONT to freeze and thaw it.
void SignalNode(int Number, int Signal);
// Makes every stopped node a standby of the primary again and puts back what a test changed on
// the primary (which standbys a commit waits for), so that the next test meets a whole cluster.
void RestoreCluster();
