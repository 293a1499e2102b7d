// Log positions of PostgreSQL servers: pg_current_wal_lsn on the primary, and on a standby
// pg_last_wal_replay_lsn, polled until it passes a position or the wait is over.
#include "postgres_replication.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

std::string PostgresWrittenTo(QSqlDatabase& Db) {
    QSqlQuery Q(Db);
    if (Q.exec(QStringLiteral("SELECT CAST(pg_current_wal_lsn() AS text)")) && Q.next()) {
        return Q.value(0).toString().toStdString();
    }
    return {};
}

bool PostgresReplayed(QSqlDatabase& Db, const std::string& Position, int WaitMs) {
    const QDeadlineTimer Deadline(WaitMs);
    QSqlQuery Q(Db);
    if (!Q.prepare(QStringLiteral("SELECT NOT pg_is_in_recovery() OR "
                                  "pg_last_wal_replay_lsn() >= CAST(? AS pg_lsn)"))) {
        return false;
    }
    for (;;) {
        Q.addBindValue(QString::fromStdString(Position));
        if (!Q.exec() || !Q.next()) {
            return false;
        }
        if (Q.value(0).toBool()) {
            return true;
        }
        if (Deadline.hasExpired()) {
            return false;
        }
        // Replay of a short write takes a few milliseconds.
        QThread::msleep(2);
    }
}
