// The fate of a transaction whose commit's answer was lost: its id taken before the commit,
// and asked of the server that takes writes now (the commit log reaches standbys with the
// rest of the log, so a promoted standby knows what the old primary committed).
#include "postgres_engine.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

std::string TPostgresEngine::WritingTransactionId(QSqlDatabase& Db) const {
    // "_if_assigned": a transaction that wrote nothing has no id, and is given none here.
    QSqlQuery Q(Db);
    if (Q.exec(QStringLiteral("SELECT CAST(pg_current_xact_id_if_assigned() AS text)")) &&
        Q.next() && !Q.value(0).isNull()) {
        return Q.value(0).toString().toStdString();
    }
    return {};
}

TTransactionFate TPostgresEngine::TransactionFate(QSqlDatabase& Db, const std::string& Id) const {
    // An id at or past the snapshot's end was never given out by this server: the transaction
    // never reached it (a standby promoted before any of it arrived), so it did not commit
    // here. pg_xact_status would refuse such an id; the CASE keeps it from being asked.
    QSqlQuery Q(Db);
    if (!Q.prepare(QStringLiteral(
            "SELECT CASE WHEN CAST(? AS xid8) >= pg_snapshot_xmax(pg_current_snapshot()) "
            "THEN 'never seen' ELSE pg_xact_status(CAST(? AS xid8)) END"))) {
        throw EDatabaseError(Q.lastError().text().toStdString());
    }
    // A commit still under way (the old session's server still up, waiting for a standby)
    // is given a moment to end.
    for (int Attempt = 0; Attempt < 20; ++Attempt) {
        Q.addBindValue(QString::fromStdString(Id));
        Q.addBindValue(QString::fromStdString(Id));
        if (!Q.exec() || !Q.next()) {
            throw EDatabaseError(Q.lastError().text().toStdString());
        }
        const QVariant Status = Q.value(0);
        if (Status.isNull()) {
            return tfUnknown; // older than the commit log the server keeps
        }
        if (Status.toString() == QStringLiteral("committed")) {
            return tfCommitted;
        }
        if (Status.toString() != QStringLiteral("in progress")) {
            return tfNotCommitted; // "aborted" (rolled back, or cut off by a crash) or never seen
        }
        QThread::msleep(100);
    }
    return tfUnknown;
}
