// A server connection's life: its session settings when opened, a server gone away noticed
// without a round trip, a running statement cancelled from another thread, and libpq's trace
// of the statements sent when statements are observed.
#include "postgres_engine.h"

#include "database_aliases.h"
#include "postgres_client.h"
#include "statement_trace.h"

#include <QSqlQuery>

#include <cstdio>
#include <mutex>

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
// message carries a statement's text. The stream lives as long as the process (a connection
// may be closed without telling it), which only a traced run pays for.
ssize_t TraceWritten(void* Cookie, const char* Data, size_t Size) {
    std::string& Line = *static_cast<std::string*>(Cookie);
    for (size_t I = 0; I < Size; ++I) {
        if (Data[I] != '\n') {
            Line += Data[I];
            continue;
        }
        // "F <length> Query "text"" or "F <length> Parse "name" "text" ...": sent by us.
        if (Line.rfind("F\t", 0) == 0 && (Line.find("\tQuery\t") != std::string::npos ||
                                          Line.find("\tParse\t") != std::string::npos)) {
            ReportStatement(Line);
        }
        Line.clear();
    }
    return ssize_t(Size);
}

void TraceConnection(PGconn* Conn) {
    // Kept where the process can reach them to its end: a connection may outlive any owner.
    struct TTrace {
        std::string Line;
        FILE* Stream = nullptr;
    };
    static std::mutex Lock;
    static auto* Traces = new std::vector<std::unique_ptr<TTrace>>;
    const std::lock_guard<std::mutex> Guard(Lock);
    TTrace& T = *Traces->emplace_back(std::make_unique<TTrace>());
    cookie_io_functions_t Io{};
    Io.write = TraceWritten;
    T.Stream = fopencookie(&T.Line, "w", Io);
    if (T.Stream) {
        setvbuf(T.Stream, nullptr, _IOLBF, 0);
        PQtrace(Conn, T.Stream);
        PQsetTraceFlags(Conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
}

} // namespace

std::function<void()> TPostgresEngine::Interrupter(QSqlDatabase& Db) const {
    PGconn* Conn = PostgresHandle(Db);
    PGcancel* Cancel = Conn ? PQgetCancel(Conn) : nullptr;
    if (Cancel == nullptr) {
        return {};
    }
    std::shared_ptr<PGcancel> Shared(Cancel, PQfreeCancel);
    return [Shared] {
        char Error[256];
        PQcancel(Shared.get(), Error, sizeof Error);
    };
}

void TPostgresEngine::ConnectionOpened(QSqlDatabase& Db, const TAliasDef& Def) const {
    if (PGconn* Conn = StatementsObserved() ? PostgresHandle(Db) : nullptr) {
        TraceConnection(Conn);
    }
    // Dates and times travel in the ISO forms that the readers expect.
    QSqlQuery(Db).exec(QStringLiteral("SET DateStyle TO ISO, YMD"));
    // Numbers travel with every digit they need (the shortest text that reads back exactly),
    // whatever the server's or the database's own setting.
    QSqlQuery(Db).exec(QStringLiteral("SET extra_float_digits TO 3"));
    if (Def.BusyTimeout >= 0) {
        QSqlQuery(Db).exec(QStringLiteral("SET lock_timeout = %1").arg(Def.BusyTimeout));
    }
}
