// The paged reader's statements run through Qt SQL (counts, places, the pages an engine has no
// native path for): bound, run, and refused in words naming the table.
#include "db_data_set.h"
#include "paged_reader.h"

#include <QSqlError>

QSqlQuery TPagedReader::RunStatement(const QSqlDatabase& Db, const std::string& Sql,
                                     const std::vector<QVariant>& Params, const char* Action,
                                     bool OneRow) const {
    QSqlQuery Q(Db);
    Q.setForwardOnly(true);
    if (!Q.prepare(QString::fromStdString(Sql))) {
        FOwner.RaiseRefusal(Action, Q.lastError().text().toStdString(), FSource.Table);
    }
    for (const QVariant& P : Params) {
        Q.addBindValue(P);
    }
    if (!Q.exec() || (OneRow && !Q.next())) {
        FOwner.RaiseRefusal(Action, Q.lastError().text().toStdString(), FSource.Table);
    }
    return Q;
}
