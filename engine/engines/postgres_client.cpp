// The libpq connection behind Qt SQL's PostgreSQL driver, and the server's messages as shown.
#include "postgres_client.h"

#include <QSqlDriver>
#include <QVariant>

PGconn* PostgresHandle(const QSqlDatabase& Db) {
    const QVariant H = Db.driver()->handle();
    // Qt 6 names the type by the struct behind libpq's typedef.
    if (H.isValid() &&
        (qstrcmp(H.typeName(), "pg_conn*") == 0 || qstrcmp(H.typeName(), "PGconn*") == 0)) {
        return *static_cast<PGconn* const*>(H.constData());
    }
    return nullptr;
}

std::string TrimmedMessage(std::string Text) {
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == ' ' || Text.back() == '\r')) {
        Text.pop_back();
    }
    return Text;
}
