// TTable: table metadata from the engine, loading in key order, write-back with bound
// parameters inside a transaction.
#include "db_table.h"

#include "field.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace {

std::string QuoteIdent(const std::string& Name) {
    std::string R = "\"";
    for (char C : Name) {
        R += C;
        if (C == '"') {
            R += '"';
        }
    }
    return R + "\"";
}

struct TStmtCloser {
    void operator()(sqlite3_stmt* S) const { sqlite3_finalize(S); }
};
using TStmt = std::unique_ptr<sqlite3_stmt, TStmtCloser>;

TStmt Prepare(sqlite3* Db, const std::string& Sql) {
    sqlite3_stmt* S = nullptr;
    if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &S, nullptr) != SQLITE_OK) {
        sqlite3_finalize(S);
        return nullptr;
    }
    return TStmt(S);
}

// Field type of a Qt SQL field, for drivers without declared types.
TColumnType ColumnTypeOfQtField(const QSqlField& F) {
    switch (F.metaType().id()) {
    case QMetaType::Bool:
        return {ftBoolean, 0};
    case QMetaType::Short:
    case QMetaType::UShort:
        return {ftSmallint, 0};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return {F.isAutoValue() ? ftAutoInc : ftInteger, 0};
    case QMetaType::Double:
    case QMetaType::Float:
        return {ftFloat, 0};
    case QMetaType::QDate:
        return {ftDate, 0};
    case QMetaType::QTime:
        return {ftTime, 0};
    case QMetaType::QDateTime:
        return {ftDateTime, 0};
    case QMetaType::QByteArray:
        return {ftBlob, 0};
    default:
        return {ftString,
                F.length() > 0 && F.length() < 65536 ? uint16_t(F.length()) : DefaultStringSize};
    }
}

// One write in its own transaction: commits when Run returns, rolls back when it throws.
template <class TWork> void InTransaction(QSqlDatabase& Db, TWork&& Run) {
    if (!Db.transaction()) {
        throw EDatabaseError("Cannot start a transaction: " + Db.lastError().text().toStdString());
    }
    try {
        Run();
    } catch (...) {
        Db.rollback();
        throw;
    }
    if (!Db.commit()) {
        const std::string Msg = Db.lastError().text().toStdString();
        Db.rollback();
        throw EDatabaseError("Cannot commit: " + Msg);
    }
}

std::string EngineMessage(const QSqlQuery& Q) {
    const QSqlError E = Q.lastError();
    std::string Msg = E.databaseText().toStdString();
    if (Msg.empty()) {
        Msg = E.text().toStdString();
    }
    return Msg;
}

} // namespace

TTable::TTable(TComponent* AOwner) : TDBDataSet(AOwner) {}

// The base closes without events (as the platform does while destroying); nothing of ours
// holds engine resources between calls.
TTable::~TTable() = default;

void TTable::SetTableName(const std::string& Value) {
    if (Value == FTableName) {
        return;
    }
    CheckInactive();
    FTableName = Value;
}

void TTable::SetReadOnly(bool Value) {
    if (Value == FReadOnly) {
        return;
    }
    CheckInactive();
    FReadOnly = Value;
}

bool TTable::CanModify() const {
    return !FReadOnly && Active() && !FKeyColumns.empty();
}

std::string TTable::QualifiedName() const {
    return "table '" + FTableName + "' of database '" + DatabaseName() + "'";
}

void TTable::ReadTableInfo() {
    if (FTableName.empty()) {
        throw EDatabaseError("No TableName given" +
                             (Name().empty() ? std::string() : " for '" + Name() + "'"));
    }
    QSqlDatabase Db = Connection();
    FieldDefs().Clear();
    FColumns.clear();
    FKeyColumns.clear();
    FKeyDefs.clear();
    std::vector<std::pair<int, int>> Keys; // (position in key, definition index)
    auto AddColumn = [&](const std::string& ColName, TColumnType T, bool NotNull, int KeyPos) {
        FieldDefs().Add(ColName, T.DataType, T.DataType == ftString ? T.Size : 0,
                        NotNull && T.DataType != ftAutoInc);
        if (KeyPos > 0) {
            Keys.push_back({KeyPos, int(FColumns.size())});
        }
        FColumns.push_back(ColName);
    };
    const char* const TableInfoSql =
        "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)";
    if (sqlite3* H = SqliteHandle(Db)) {
        TStmt S = Prepare(H, TableInfoSql);
        if (!S) {
            RaiseSqlite(H, "Cannot read the columns of " + QualifiedName());
        }
        sqlite3_bind_text(S.get(), 1, FTableName.c_str(), int(FTableName.size()), SQLITE_TRANSIENT);
        int Rc;
        while ((Rc = sqlite3_step(S.get())) == SQLITE_ROW) {
            const char* Decl = reinterpret_cast<const char*>(sqlite3_column_text(S.get(), 1));
            AddColumn(reinterpret_cast<const char*>(sqlite3_column_text(S.get(), 0)),
                      FieldTypeOfDeclared(Decl ? Decl : ""), sqlite3_column_int(S.get(), 2) != 0,
                      sqlite3_column_int(S.get(), 3));
        }
        if (Rc != SQLITE_DONE) {
            RaiseSqlite(H, "Cannot read the columns of " + QualifiedName());
        }
    } else if (Db.driverName() == QLatin1String("QSQLITE")) {
        // The same declared types, asked through Qt SQL.
        QSqlQuery Q(Db);
        Q.setForwardOnly(true);
        Q.prepare(QString::fromLatin1(TableInfoSql));
        Q.addBindValue(QString::fromStdString(FTableName));
        if (!Q.exec()) {
            throw EDatabaseError("Cannot read the columns of " + QualifiedName() + ": " +
                                 EngineMessage(Q));
        }
        while (Q.next()) {
            AddColumn(Q.value(0).toString().toStdString(),
                      FieldTypeOfDeclared(Q.value(1).toString().toStdString()),
                      Q.value(2).toInt() != 0, Q.value(3).toInt());
        }
    } else {
        // Other drivers: the columns of an empty result, the key from the driver.
        // (QSqlDatabase::record would read "a.b" as a schema and a table.)
        const QString Table = QString::fromStdString(FTableName);
        QSqlQuery Q(Db);
        if (Db.tables().contains(Table, Qt::CaseInsensitive) &&
            Q.exec(QString::fromStdString("SELECT * FROM " + QuoteIdent(FTableName) +
                                          " WHERE 1 = 0"))) {
            const QSqlRecord Rec = Q.record();
            for (int I = 0; I < Rec.count(); ++I) {
                const QSqlField F = Rec.field(I);
                AddColumn(F.name().toStdString(), ColumnTypeOfQtField(F),
                          F.requiredStatus() == QSqlField::Required && !F.isAutoValue(), 0);
            }
            const QSqlIndex Pk = Db.primaryIndex(Table);
            for (int I = 0; I < Pk.count(); ++I) {
                const int Def = FieldDefs().IndexOf(Pk.fieldName(I).toStdString());
                if (Def >= 0) {
                    Keys.push_back({I + 1, Def});
                }
            }
        }
    }
    if (FColumns.empty()) {
        throw EDatabaseError("Table '" + FTableName + "' does not exist in database '" +
                             DatabaseName() + "'");
    }
    std::sort(Keys.begin(), Keys.end());
    for (const auto& K : Keys) {
        FKeyDefs.push_back(K.second);
        FKeyColumns.push_back(FColumns[size_t(K.second)]);
    }
}

void TTable::InternalInitFieldDefs() {
    ReadTableInfo();
    if (HasPersistentFields()) {
        AdoptPersistentFieldTypes(QualifiedName());
    }
}

void TTable::InternalOpen() {
    if (FColumns.empty()) {
        InternalInitFieldDefs();
    }
    PrepareStore();
    std::string Sql = "SELECT ";
    for (size_t I = 0; I < FColumns.size(); ++I) {
        Sql += (I ? ", " : "") + QuoteIdent(FColumns[I]);
    }
    Sql += " FROM " + QuoteIdent(FTableName);
    for (size_t I = 0; I < FKeyColumns.size(); ++I) {
        Sql += (I ? ", " : " ORDER BY ") + QuoteIdent(FKeyColumns[I]);
    }
    std::vector<int> ResultColumns(FColumns.size());
    for (size_t I = 0; I < FColumns.size(); ++I) {
        ResultColumns[I] = int(I);
    }
    QSqlDatabase Db = Connection();
    if (sqlite3* H = SqliteHandle(Db)) {
        // Knowing the row count first lets the store's columns be sized once; SQLite counts
        // through the smallest index, far faster than the load itself.
        if (TStmt Count = Prepare(H, "SELECT count(*) FROM " + QuoteIdent(FTableName));
            Count && sqlite3_step(Count.get()) == SQLITE_ROW) {
            MutableStore().Reserve(size_t(sqlite3_column_int64(Count.get(), 0)));
        }
        TStmt S = Prepare(H, Sql);
        if (!S) {
            RaiseSqlite(H, "Cannot read " + QualifiedName());
        }
        LoadRows(S.get(), false, ResultColumns);
    } else {
        QSqlQuery Q(Db);
        Q.setForwardOnly(true);
        if (!Q.exec(QString::fromStdString(Sql))) {
            throw EDatabaseError("Cannot read " + QualifiedName() + ": " + EngineMessage(Q));
        }
        LoadRows(Q, ResultColumns);
    }
}

void TTable::InternalClose() {
    FColumns.clear();
    FKeyColumns.clear();
    FKeyDefs.clear();
}

void TTable::InternalPost(const std::vector<TValue>& Values, bool Inserting, size_t StoreRow) {
    if (!CanModify()) {
        throw EDatabaseError("Cannot modify a read-only dataset");
    }
    const TRecordStore& Store = this->Store();
    const size_t Count = std::min(Values.size(), FColumns.size());
    QSqlDatabase Db = Connection();
    std::string Sql;
    std::vector<QVariant> Params;
    if (Inserting) {
        for (int Def : FKeyDefs) {
            if (size_t(Def) >= Values.size() || IsNullValue(Values[size_t(Def)])) {
                throw EDatabaseError("Field '" + FColumns[size_t(Def)] + "' must have a value");
            }
        }
        std::string Names, Marks;
        for (size_t C = 0; C < Count; ++C) {
            Names += (C ? ", " : "") + QuoteIdent(FColumns[C]);
            Marks += C ? ", ?" : "?";
            Params.push_back(SqlParameterOf(StoreColumnType(C), Values[C]));
        }
        Sql = "INSERT INTO " + QuoteIdent(FTableName) + " (" + Names + ") VALUES (" + Marks + ")";
    } else {
        // Only the changed columns are written, so untouched values keep their stored form.
        std::string Sets;
        for (size_t C = 0; C < Count; ++C) {
            if (Values[C] == Store.Get(StoreRow, C)) {
                continue;
            }
            Sets += (Sets.empty() ? "" : ", ") + QuoteIdent(FColumns[C]) + " = ?";
            Params.push_back(SqlParameterOf(StoreColumnType(C), Values[C]));
        }
        if (Sets.empty()) {
            return;
        }
        Sql = "UPDATE " + QuoteIdent(FTableName) + " SET " + Sets + " WHERE " +
              KeyCondition(StoreRow, Params);
    }
    Write(Db, Sql, Params, !Inserting);
}

void TTable::InternalDelete(size_t StoreRow) {
    if (!CanModify()) {
        throw EDatabaseError("Cannot modify a read-only dataset");
    }
    QSqlDatabase Db = Connection();
    std::vector<QVariant> Params;
    const std::string Where = KeyCondition(StoreRow, Params);
    Write(Db, "DELETE FROM " + QuoteIdent(FTableName) + " WHERE " + Where, Params, true);
}

std::string TTable::KeyCondition(size_t StoreRow, std::vector<QVariant>& Params) const {
    std::string Sql;
    for (size_t K = 0; K < FKeyDefs.size(); ++K) {
        const size_t Def = size_t(FKeyDefs[K]);
        const TValue Old = Store().Get(StoreRow, Def);
        Sql += (K ? " AND " : "") + QuoteIdent(FColumns[Def]);
        if (IsNullValue(Old)) {
            Sql += " IS NULL";
        } else {
            Sql += " = ?";
            Params.push_back(SqlParameterOf(StoreColumnType(Def), Old));
        }
    }
    return Sql;
}

void TTable::Write(QSqlDatabase& Db, const std::string& Sql, const std::vector<QVariant>& Params,
                   bool OneRecord) {
    QSqlQuery Q(Db);
    InTransaction(Db, [&] {
        if (!Q.prepare(QString::fromStdString(Sql))) {
            throw EDatabaseError(EngineMessage(Q));
        }
        for (const QVariant& P : Params) {
            Q.addBindValue(P);
        }
        if (!Q.exec()) {
            throw EDatabaseError(EngineMessage(Q));
        }
        if (OneRecord && Q.numRowsAffected() != 1) {
            throw EDatabaseError("The record was not found in " + QualifiedName() +
                                 ": another user changed or deleted it");
        }
        Q.finish();
    });
}
