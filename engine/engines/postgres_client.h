// What every part of the PostgreSQL engine shares of libpq: the connection behind Qt SQL's
// driver, results freed by their owner, the server's messages without their line ends, and the
// type oids that have a field type of their own.
#pragma once

#include <libpq-fe.h>

#include <QSqlDatabase>

#include <memory>
#include <string>

// The libpq connection behind Qt SQL's QPSQL connection Db; null for another driver.
PGconn* PostgresHandle(const QSqlDatabase& Db);

struct TPgResultCloser {
    void operator()(PGresult* R) const { PQclear(R); }
};
// A libpq result, cleared when it goes.
using TPgResultPtr = std::unique_ptr<PGresult, TPgResultCloser>;

// A message of libpq or the server without the line end it comes with.
std::string TrimmedMessage(std::string Text);

// Type oids of pg_type that the engine reads in a form of their own.
enum : unsigned {
    OidBool = 16,
    OidBytea = 17,
    OidName = 19,
    OidInt8 = 20,
    OidInt2 = 21,
    OidInt4 = 23,
    OidText = 25,
    OidOid = 26,
    OidFloat4 = 700,
    OidFloat8 = 701,
    OidMoney = 790,
    OidBpchar = 1042,
    OidVarchar = 1043,
    OidDate = 1082,
    OidTime = 1083,
    OidTimestamp = 1114,
    OidTimestampTz = 1184,
    OidTimeTz = 1266,
    OidNumeric = 1700,
};
