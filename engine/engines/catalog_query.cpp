// Catalog queries through Qt SQL: few rows, so the generic path is fast enough.
#include "catalog_query.h"

#include "db_types.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Runs one statement through Qt SQL and copies its whole result into QVariants, so the caller
// holds no cursor on Db afterwards. A statement that matches nothing gives an empty list, while a
// refused one throws.
std::vector<std::vector<QVariant>> CatalogRows(QSqlDatabase& Db, const char* Sql,
                                               const std::vector<QVariant>& Params) {
    QSqlQuery Q(Db);
    Q.setForwardOnly(true);
    bool Ok = Q.prepare(QString::fromUtf8(Sql));
    for (const QVariant& P : Params) {
        Q.addBindValue(P);
    }
    // A failed prepare skips exec, so lastError still tells why the prepare was refused and both
    // failures share the throw below.
    Ok = Ok && Q.exec();
    if (!Ok) {
        const QSqlError E = Q.lastError();
        const QString Text = E.databaseText().isEmpty() ? E.text() : E.databaseText();
        throw EDatabaseError("Cannot read the database's catalog: " + Text.toStdString());
    }
    std::vector<std::vector<QVariant>> Rows;
    const int Columns = Q.record().count();
    while (Q.next()) {
        std::vector<QVariant> Row;
        for (int I = 0; I < Columns; ++I) {
            Row.push_back(Q.value(I));
        }
        Rows.push_back(std::move(Row));
    }
    return Rows;
}
