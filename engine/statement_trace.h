// The statements the engine's connections send, seen as their SQL text: for tests and
// benchmarks that count what reaches the database (a count asked twice, say). Connections
// opened while an observer is set are traced by the engine's own client library.
#pragma once

#include <functional>
#include <string_view>

// Called with each statement's text, from the thread that sends it.
using TStatementObserver = std::function<void(std::string_view Sql)>;

// Sets the observer (empty: none); connections opened from now on report to it.
void ObserveStatements(TStatementObserver Observer);
// Whether an observer is set (a new connection is then traced).
bool StatementsObserved();
// Reports one statement to the observer, if any.
void ReportStatement(std::string_view Sql);
