// Holds back the background counts of one table in tests: a count statement of the table sent
// off the main thread waits until the test releases it, and a count sent from the main thread
// is noted (a first screen must send none), as is the longest OFFSET walk sent from there.
#pragma once

#include "statement_trace.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

// Holds back every count of the table QuotedTable sent off the main thread until Release.
class TCountGate {
  public:
    explicit TCountGate(std::string QuotedTable = "\"big\"")
        : FTable(std::move(QuotedTable)), FOpen(FRelease.get_future().share()) {
        ObserveStatements([this](std::string_view Sql) {
            if (std::this_thread::get_id() == FMain) {
                static const std::regex Offset("OFFSET ([0-9]+)");
                std::match_results<std::string_view::const_iterator> M;
                if (std::regex_search(Sql.begin(), Sql.end(), M, Offset)) {
                    LargestMainThreadOffset =
                        std::max<long>(LargestMainThreadOffset, std::stol(M[1].str()));
                }
            }
            if (Sql.find("count(*)") == std::string_view::npos ||
                Sql.find(FTable) == std::string_view::npos) {
                return;
            }
            if (std::this_thread::get_id() == FMain) {
                ++MainThreadCounts;
                return;
            }
            ++HeldCounts;
            // A guard against a deadlock, not a measure: the test releases it long before.
            FOpen.wait_for(std::chrono::seconds(60));
        });
    }
    ~TCountGate() {
        Release();
        ObserveStatements({});
    }
    void Release() {
        if (!FReleased.exchange(true)) {
            FRelease.set_value();
        }
    }
    std::atomic<int> MainThreadCounts{0};
    std::atomic<int> HeldCounts{0};
    std::atomic<long> LargestMainThreadOffset{0};

  private:
    const std::string FTable;
    const std::thread::id FMain = std::this_thread::get_id();
    std::promise<void> FRelease;
    std::shared_future<void> FOpen;
    std::atomic<bool> FReleased{false};
};
