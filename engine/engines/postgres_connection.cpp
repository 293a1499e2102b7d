// A server connection's life: its session settings when opened, a server gone away noticed
// without a round trip, a running statement cancelled from another thread, and libpq's trace
// of the statements sent when statements are observed.
#include "postgres_engine.h"

#include "database_aliases.h"
#include "postgres_client.h"
#include "statement_trace.h"

#include <QSqlQuery>

#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <poll.h>

bool TPostgresEngine::ConnectionLost(const QSqlDatabase& Db) const {
    PGconn* Conn = PostgresHandle(Db);
    if (Conn == nullptr) {
        return false;
    }
    // An idle connection whose server went away (stopped, failed over) has its end of the
    // socket closed: it reads as ready, and reading it finds the end, without a round trip.
    // A server that says goodbye first ("terminating connection") is read to its end too.
    for (int Read = 0;
         Read < 4 && PQstatus(Conn) == CONNECTION_OK && PQtransactionStatus(Conn) == PQTRANS_IDLE;
         ++Read) {
        pollfd Socket{PQsocket(Conn), POLLIN, 0};
        if (Socket.fd < 0 || poll(&Socket, 1, 0) <= 0 || PQconsumeInput(Conn) == 0) {
            break;
        }
    }
    return PQstatus(Conn) == CONNECTION_BAD;
}

namespace {

// libpq's trace of the messages a connection sends, read line by line: each query or parse
// message carries a statement's text, and a statement kept prepared (named) runs again with
// each bind message that names it. The stream lives as long as the process (a connection
// may be closed without telling it), which only a traced run pays for.
struct TTrace {
    std::string Line;
    std::map<std::string, std::string> Prepared; // a named statement's parse line, by name
    FILE* Stream = nullptr;
};

// The first quoted word after Field in Line ("" for the unnamed statement or portal); Skip
// quoted words before it are passed over.
std::string QuotedAfter(const std::string& Line, const char* Field, int Skip) {
    size_t At = Line.find(Field);
    for (int I = 0; At != std::string::npos && I <= Skip; ++I) {
        At = Line.find('"', At + (I ? 1 : 0));
        const size_t End = At == std::string::npos ? At : Line.find('"', At + 1);
        if (End == std::string::npos) {
            return {};
        }
        if (I == Skip) {
            return Line.substr(At + 1, End - At - 1);
        }
        At = End;
    }
    return {};
}

ssize_t TraceWritten(void* Cookie, const char* Data, size_t Size) {
    TTrace& T = *static_cast<TTrace*>(Cookie);
    std::string& Line = T.Line;
    for (size_t I = 0; I < Size; ++I) {
        if (Data[I] != '\n') {
            Line += Data[I];
            continue;
        }
        // "F <length> Query "text"", "F <length> Parse "name" "text" ..." or "F <length> Bind
        // "portal" "name" ...": sent by us.
        if (Line.rfind("F\t", 0) == 0) {
            if (Line.find("\tQuery\t") != std::string::npos) {
                ReportStatement(Line);
            } else if (Line.find("\tParse\t") != std::string::npos) {
                const std::string Name = QuotedAfter(Line, "\tParse\t", 0);
                if (Name.empty()) {
                    ReportStatement(Line); // runs once, with the bind that follows
                } else {
                    T.Prepared[Name] = Line; // runs with each bind naming it
                }
            } else if (Line.find("\tBind\t") != std::string::npos) {
                const std::string Name = QuotedAfter(Line, "\tBind\t", 1);
                if (auto It = T.Prepared.find(Name); !Name.empty() && It != T.Prepared.end()) {
                    ReportStatement(It->second);
                }
            }
        }
        Line.clear();
    }
    return ssize_t(Size);
}

void TraceConnection(PGconn* Conn) {
    // Kept where the process can reach them to its end: a connection may outlive any owner.
    static std::mutex Lock;
    static auto* Traces = new std::vector<std::unique_ptr<TTrace>>;
    const std::lock_guard<std::mutex> Guard(Lock);
    TTrace& T = *Traces->emplace_back(std::make_unique<TTrace>());
    cookie_io_functions_t Io{};
    Io.write = TraceWritten;
    T.Stream = fopencookie(&T, "w", Io);
    if (T.Stream) {
        setvbuf(T.Stream, nullptr, _IOLBF, 0);
        PQtrace(Conn, T.Stream);
        PQsetTraceFlags(Conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
}

} // namespace

namespace {

// How long a cancel request is waited for before the caller goes on without its answer.
constexpr int CancelRequestWaitMs = 2000;

} // namespace

std::function<void()> TPostgresEngine::Interrupter(QSqlDatabase& Db) const {
    PGconn* Conn = PostgresHandle(Db);
    PGcancel* Cancel = Conn ? PQgetCancel(Conn) : nullptr;
    if (Cancel == nullptr) {
        return {};
    }
    std::shared_ptr<PGcancel> Shared(Cancel, PQfreeCancel);
    return [Shared] {
        // libpq's cancel request waits for the server to take it, with no time limit: a server
        // that froze (or a host gone from the network) would hold the caller, the window's
        // thread of a Cancel, for ever. It is sent from a thread of its own, and waited for
        // only a moment: a server that answers has taken it by then, so that it cannot reach
        // the next statement of a connection used again.
        auto Taken = std::make_shared<std::promise<void>>();
        std::future<void> Sent = Taken->get_future();
        std::thread([Shared, Taken] {
            char Error[256];
            PQcancel(Shared.get(), Error, sizeof Error);
            Taken->set_value();
        }).detach();
        Sent.wait_for(std::chrono::milliseconds(CancelRequestWaitMs));
    };
}

void TPostgresEngine::ConnectionOpened(QSqlDatabase& Db, const TAliasDef& Def) const {
    if (PGconn* Conn = StatementsObserved() ? PostgresHandle(Db) : nullptr) {
        TraceConnection(Conn);
    }
    // Dates and times travel in the ISO forms that the readers expect; numbers with every
    // digit they need (the shortest text that reads back exactly), whatever the server's or
    // the database's own setting. One message for all: a round trip, not one per setting.
    QString Settings = QStringLiteral("SET DateStyle TO ISO, YMD; SET extra_float_digits TO 3");
    if (Def.BusyTimeout >= 0) {
        Settings += QStringLiteral("; SET lock_timeout = %1").arg(Def.BusyTimeout);
    }
    if (PGconn* Conn = PostgresHandle(Db)) {
        const TPgResultPtr R(PQexec(Conn, Settings.toUtf8().constData()));
    } else {
        QSqlQuery(Db).exec(Settings);
    }
}
