// TTable: table metadata from the engine's catalog, loading in key order, write-back with bound
// parameters inside a transaction, refused where another user changed the record meanwhile.
#include "db_table.h"

#include "database_aliases.h"
#include "engine.h"
#include "field.h"
#include "long_operation.h"
#include "paged_reader.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>

namespace {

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
    FAutoColumns.clear();
    FComparedSql.clear();
    FGeneratedColumns.clear();
    FKeyMayBeNull = false;
    FKeyIsRowId = false;
    TCatalogTable Info;
    try {
        Info = Engine().Table(Db, FTableName);
    } catch (const EDatabaseError& E) {
        RaiseRefusal("Cannot read the columns of", E.what(), FTableName);
    }
    if (!Info.Exists || Info.Columns.empty()) {
        throw EDatabaseError("Table '" + FTableName + "' does not exist in database '" +
                             DatabaseName() + "'");
    }
    FSqlName = Info.SqlName;
    std::vector<std::pair<int, int>> Keys; // (position in key, definition index)
    for (const TCatalogColumn& C : Info.Columns) {
        const TColumnType T = C.Type;
        FieldDefs().Add(C.Name, T.DataType, T.DataType == ftString ? T.Size : 0,
                        C.NotNull && !C.AutoValue && !C.Defaulted);
        if (C.KeyPosition > 0) {
            Keys.push_back({C.KeyPosition, int(FColumns.size())});
            FKeyMayBeNull = FKeyMayBeNull || (!C.NotNull && !C.AutoValue && !C.RowId);
            FKeyIsRowId = C.RowId;
        }
        FColumns.push_back(C.Name);
        // Left out of an insert when blank, so that the database gives its value.
        FAutoColumns.push_back(C.AutoValue || C.Defaulted);
        FComparedSql.push_back(C.ComparedSql);
        FGeneratedColumns.push_back(C.Generated);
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
    const TEngine& E = Engine();
    // Paged only by keys the engine can read back exactly: a page's first and last keys, and
    // the records held apart, are found again by them (else the table is read whole).
    std::vector<std::string> ExactKeys;
    for (const std::string& K : FKeyColumns) {
        const std::string Exact = E.ExactKeyExpression(E.QuoteIdentifier(K));
        if (Exact.empty()) {
            ExactKeys.clear();
            break;
        }
        ExactKeys.push_back(Exact);
    }
    if (!ExactKeys.empty()) {
        QSqlDatabase Db = Connection();
        // A NULL key has no place in a keyset walk (no key is above or below it): such a
        // table is read whole, where posts and deletes find it by IS NULL.
        if (ShouldPage(Db, FSqlName) && !(FKeyMayBeNull && HasNullKey(Db))) {
            TPagedSource Source;
            Source.ExactKeySql = std::move(ExactKeys);
            Source.SelectList = SelectList();
            Source.From = FSqlName;
            for (size_t C = 0; C < FColumns.size(); ++C) {
                Source.ColumnSql.push_back(E.QuoteIdentifier(FColumns[C]));
                Source.ComparedSql.push_back(FComparedSql[C].empty() ? Source.ColumnSql.back()
                                                                     : FComparedSql[C]);
            }
            Source.KeyColumns.assign(FKeyDefs.begin(), FKeyDefs.end());
            Source.Context = QualifiedName();
            Source.Table = FTableName;
            Source.KeysPresent = KeysPresentCondition();
            Source.KeyInStore = FKeyIsRowId && FKeyColumns.size() == 1;
            StartPaging(std::move(Source));
            return;
        }
    }
    const std::string Sql = WholeSelect();
    std::vector<int> ResultColumns(FColumns.size());
    for (size_t I = 0; I < FColumns.size(); ++I) {
        ResultColumns[I] = int(I);
    }
    const std::string Context = "Cannot read " + QualifiedName();
    QSqlDatabase Db = Connection();
    std::unique_ptr<TEngineResult> Result;
    long long Count = -1;
    try {
        // Knowing the row count first lets the store's columns be sized once.
        Count = E.RowCountHint(Db, FSqlName);
        if (Count > 0) {
            MutableStore().Reserve(size_t(Count));
        }
        Result = E.OpenStreamedResult(Db, AliasDefinition(DatabaseName()), Sql);
    } catch (const EDatabaseError& Err) {
        RaiseRefusal("Cannot read", Err.what(), FTableName);
    }
    // Busy feedback, and a way to cancel, while the rows come in.
    const TLongOperation Reading("Reading " + QualifiedName(), Count > 0 ? size_t(Count) : 0);
    if (Result) {
        LoadRows(*Result, ResultColumns, Context);
        return;
    }
    QSqlQuery Q(Db);
    Q.setForwardOnly(true);
    if (!Q.exec(QString::fromStdString(Sql))) {
        RaiseRefusal("Cannot read", EngineMessage(Q), FTableName);
    }
    LoadRows(Q, ResultColumns, Context);
}

std::string TTable::SelectList() const {
    std::string List;
    for (size_t I = 0; I < FColumns.size(); ++I) {
        List += (I ? ", " : "") + Engine().QuoteIdentifier(FColumns[I]);
    }
    return List;
}

std::string TTable::WholeSelect() const {
    const TEngine& E = Engine();
    std::string Sql = "SELECT " + SelectList() + " FROM " + FSqlName;
    for (size_t I = 0; I < FKeyColumns.size(); ++I) {
        Sql += (I ? ", " : " ORDER BY ") + E.QuoteIdentifier(FKeyColumns[I]);
    }
    return Sql;
}

void TTable::InternalClose() {
    FWholeRead.reset(); // stopped, its thread joined
    FRetiredRead.reset();
    FWholeEnded = nullptr;
    TDBDataSet::InternalClose();
    FUnsettled.reset();
    FColumns.clear();
    FKeyColumns.clear();
    FKeyDefs.clear();
    FAutoColumns.clear();
    FComparedSql.clear();
    FGeneratedColumns.clear();
}

void TTable::InternalPost(std::vector<TValue>& Values, bool Inserting, size_t StoreRow) {
    if (!CanModify()) {
        throw EDatabaseError("Cannot modify a read-only dataset");
    }
    QSqlDatabase Db = WriteConnection();
    if (Inserting) {
        if (const std::optional<TUnsettledWrite> Added = Settle(Db, skInsert, {})) {
            InsertedBefore(Db, *Added, Values);
            return;
        }
        InsertRecord(Db, Values);
        return;
    }
    if (Paging()) {
        // Paged, a record is found again by its key, which NULL cannot be.
        for (int Def : FKeyDefs) {
            if (size_t(Def) < Values.size() && IsNullValue(Values[size_t(Def)])) {
                throw EDatabaseError("Field '" + FColumns[size_t(Def)] + "' must have a value");
            }
        }
    }
    std::vector<TValue> Read(Values.size());
    for (size_t C = 0; C < Values.size() && C < Store().ColumnCount(); ++C) {
        Read[C] = Store().Get(StoreRow, C);
    }
    // A retry of a post whose commit's answer was lost starts from what that post wrote, when
    // the database made it.
    if (const std::optional<TUnsettledWrite> Earlier = Settle(Db, skUpdate, KeyOf(Read))) {
        UpdateRecord(Db, Earlier->Written, Values, StoreRow, true, Earlier->Columns);
        return;
    }
    UpdateRecord(Db, Read, Values, StoreRow, false, {});
}

void TTable::UpdateRecord(QSqlDatabase& Db, const std::vector<TValue>& Old,
                          std::vector<TValue>& Values, size_t StoreRow, bool ByOldKey,
                          const std::vector<size_t>& Settled) {
    const TEngine& E = Engine();
    const size_t Count = std::min({Values.size(), Old.size(), FColumns.size()});
    // Only the changed columns are written, so untouched values keep their stored form and
    // another user's change of other columns stays; and only where each changed column
    // still holds what was read, so that no other user's change of it is lost unseen.
    std::string Sets;
    std::vector<QVariant> Params;
    std::vector<size_t> Changed;
    for (size_t C = 0; C < Count; ++C) {
        if (Values[C] == Old[C]) {
            continue;
        }
        Sets += (Sets.empty() ? "" : ", ") + E.QuoteIdentifier(FColumns[C]) + " = ?";
        Params.push_back(E.Parameter(StoreColumnType(C), Values[C]));
        Changed.push_back(C);
    }
    if (Sets.empty()) {
        // Nothing beyond what an earlier attempt of this post wrote: it must still be there.
        if (!Settled.empty() && !HoldsValues(Db, StoreRow, Settled, Old)) {
            throw EDatabaseError("The record was changed by another user in " + QualifiedName() +
                                 " after this post's change was applied (before the "
                                 "connection was lost); Cancel and Refresh show the other "
                                 "user's values");
        }
        return;
    }
    std::string Where = ByOldKey ? KeyConditionOf(Old, Params) : KeyCondition(StoreRow, Params);
    for (size_t C : Changed) {
        if (std::find(FKeyDefs.begin(), FKeyDefs.end(), int(C)) == FKeyDefs.end()) {
            // What was read, as the database holds it (an empty text is not NULL there).
            const TValue Was = ByOldKey ? Old[C] : Store().DatabaseValue(StoreRow, C);
            Where += " AND " + E.SameValueCondition(E.QuoteIdentifier(FColumns[C]),
                                                    StoreColumnType(C), Was, Params);
        }
    }
    std::vector<TValue> Read(Values.size());
    for (size_t C = 0; C < Values.size() && C < Store().ColumnCount(); ++C) {
        Read[C] = Store().Get(StoreRow, C);
    }
    const std::string Sql = "UPDATE " + FSqlName + " SET " + Sets + " WHERE " + Where;
    Write(
        Db, Sql, Params, true, StoreRow, {},
        [&](QSqlDatabase& Now) { return HoldsValues(Now, StoreRow, Changed, Values); },
        [&] {
            TUnsettledWrite U;
            U.Kind = skUpdate;
            U.Key = KeyOf(Read);
            U.Written = Values;
            U.Columns = Changed;
            for (size_t C : Settled) {
                if (std::find(Changed.begin(), Changed.end(), C) == Changed.end()) {
                    U.Columns.push_back(C);
                }
            }
            if (!Settled.empty()) {
                U.Before = Old;
                U.BeforeColumns = Settled;
            }
            return U;
        });
    ReadGenerated(Db, Values);
}

void TTable::ReadGenerated(QSqlDatabase& Db, std::vector<TValue>& Values) const {
    const TEngine& E = Engine();
    std::string List;
    std::vector<size_t> Columns;
    for (size_t C = 0; C < FGeneratedColumns.size() && C < Values.size(); ++C) {
        if (FGeneratedColumns[C]) {
            List += (List.empty() ? "" : ", ") + E.QuoteIdentifier(FColumns[C]);
            Columns.push_back(C);
        }
    }
    if (Columns.empty() || FKeyDefs.empty()) {
        return;
    }
    std::vector<QVariant> Params;
    std::string Where;
    for (int Def : FKeyDefs) {
        const size_t C = size_t(Def);
        Where += (Where.empty() ? "" : " AND ") +
                 E.SameValueCondition(E.QuoteIdentifier(FColumns[C]), StoreColumnType(C), Values[C],
                                      Params);
    }
    QSqlQuery Q(Db);
    Q.setForwardOnly(true);
    if (!Q.prepare(
            QString::fromStdString("SELECT " + List + " FROM " + FSqlName + " WHERE " + Where))) {
        return; // the post is made; the values shown stay as they were
    }
    for (const QVariant& P : Params) {
        Q.addBindValue(P);
    }
    if (!Q.exec() || !Q.next()) {
        return;
    }
    for (size_t I = 0; I < Columns.size(); ++I) {
        Values[Columns[I]] = StoreValueOfVariant(StoreColumnType(Columns[I]), Q.value(int(I)));
    }
}

void TTable::InsertRecord(QSqlDatabase& Db, std::vector<TValue>& Values) {
    const TEngine& E = Engine();
    const size_t Count = std::min(Values.size(), FColumns.size());
    auto Auto = [&](size_t C) { return C < FAutoColumns.size() && FAutoColumns[C]; };
    for (int Def : FKeyDefs) {
        const size_t C = size_t(Def);
        if ((C >= Values.size() || IsNullValue(Values[C])) && !Auto(C)) {
            throw EDatabaseError("Field '" + FColumns[C] + "' must have a value");
        }
    }
    // A blank auto column is left out, so that the database gives it its value, which comes
    // back through RETURNING (both engines have it) into the posted record.
    std::string Names, Marks, Returning;
    std::vector<QVariant> Params;
    std::vector<size_t> Returned;
    for (size_t C = 0; C < Count; ++C) {
        if (Auto(C) && IsNullValue(Values[C])) {
            Returning +=
                (Returning.empty() ? " RETURNING " : ", ") + E.QuoteIdentifier(FColumns[C]);
            Returned.push_back(C);
            continue;
        }
        Names += (Names.empty() ? "" : ", ") + E.QuoteIdentifier(FColumns[C]);
        Marks += Marks.empty() ? "?" : ", ?";
        Params.push_back(E.Parameter(StoreColumnType(C), Values[C]));
    }
    const std::string Sql =
        "INSERT INTO " + FSqlName +
        (Names.empty() ? " DEFAULT VALUES" : " (" + Names + ") VALUES (" + Marks + ")") + Returning;
    std::vector<TValue> Given;
    Write(
        Db, Sql, Params, false, 0,
        [&](QSqlQuery& Q) {
            if (!Returned.empty() && Q.next()) {
                for (size_t I = 0; I < Returned.size(); ++I) {
                    Given.push_back(
                        StoreValueOfVariant(StoreColumnType(Returned[I]), Q.value(int(I))));
                }
            }
        },
        {},
        [&] {
            // The record as added: what was posted, with the values the database gave.
            TUnsettledWrite U;
            U.Kind = skInsert;
            U.Written = Values;
            for (size_t I = 0; I < Given.size(); ++I) {
                U.Written[Returned[I]] = Given[I];
            }
            for (size_t C = 0; C < Count; ++C) {
                U.Columns.push_back(C);
            }
            return U;
        });
    for (size_t I = 0; I < Given.size(); ++I) {
        Values[Returned[I]] = Given[I];
    }
}

void TTable::InternalDelete(size_t StoreRow) {
    if (!CanModify()) {
        throw EDatabaseError("Cannot modify a read-only dataset");
    }
    QSqlDatabase Db = WriteConnection();
    std::vector<TValue> Read(Store().ColumnCount());
    for (size_t C = 0; C < Read.size(); ++C) {
        Read[C] = Store().Get(StoreRow, C);
    }
    // A delete again after one whose commit's answer was lost: when that one was made, the
    // record is gone already, and this one is done.
    if (Settle(Db, skDelete, KeyOf(Read)) && !RecordExists(Db, StoreRow)) {
        RecordsWillChange();
        AliasWritten(DatabaseName());
        return;
    }
    std::vector<QVariant> Params;
    const std::string Where = KeyCondition(StoreRow, Params);
    Write(Db, "DELETE FROM " + FSqlName + " WHERE " + Where, Params, true, StoreRow, {}, {}, [&] {
        TUnsettledWrite U;
        U.Kind = skDelete;
        U.Key = KeyOf(Read);
        return U;
    });
}

std::string TTable::KeyCondition(size_t StoreRow, std::vector<QVariant>& Params) const {
    const TEngine& E = Engine();
    std::string Sql;
    // Paged, the key as the database holds it, which the store may keep only in part.
    const std::vector<QVariant> Exact = ExactKey(StoreRow);
    for (size_t K = 0; K < FKeyDefs.size(); ++K) {
        const size_t Def = size_t(FKeyDefs[K]);
        if (K < Exact.size() && !Exact[K].isNull()) {
            Sql += (K ? " AND " : "") + E.QuoteIdentifier(FColumns[Def]) + " = ?";
            Params.push_back(Exact[K]);
            continue;
        }
        Sql += (K ? " AND " : "") +
               E.SameValueCondition(E.QuoteIdentifier(FColumns[Def]), StoreColumnType(Def),
                                    Store().DatabaseValue(StoreRow, Def), Params);
    }
    return Sql;
}

std::string TTable::KeysPresentCondition() const {
    if (!FKeyMayBeNull) {
        return {};
    }
    std::string Sql;
    for (const std::string& K : FKeyColumns) {
        Sql += (Sql.empty() ? "" : " AND ") + Engine().QuoteIdentifier(K) + " IS NOT NULL";
    }
    return Sql;
}

void TTable::InternalRefresh() {
    // Another user may have given a record a NULL key since the table was opened paged: it is
    // then read whole, as it would have been opened, and the record is shown where the
    // database puts it.
    if (Paging() && FKeyMayBeNull) {
        QSqlDatabase Db = Connection();
        if (HasNullKey(Db)) {
            StopPaging();
        }
    }
    TDBDataSet::InternalRefresh();
}

bool TTable::HasNullKey(QSqlDatabase& Db) const {
    std::string Where;
    for (const std::string& K : FKeyColumns) {
        Where += (Where.empty() ? "" : " OR ") + Engine().QuoteIdentifier(K) + " IS NULL";
    }
    QSqlQuery Q(Db);
    Q.setForwardOnly(true);
    return Q.exec(QString::fromStdString("SELECT 1 FROM " + FSqlName + " WHERE " + Where +
                                         " LIMIT 1")) &&
           Q.next();
}

bool TTable::HoldsValues(QSqlDatabase& Db, size_t StoreRow, const std::vector<size_t>& Changed,
                         const std::vector<TValue>& Values) const {
    const TEngine& E = Engine();
    auto IsKey = [&](size_t C) {
        return std::find(FKeyDefs.begin(), FKeyDefs.end(), int(C)) != FKeyDefs.end();
    };
    const bool Rekeyed = std::any_of(Changed.begin(), Changed.end(), IsKey);
    std::vector<QVariant> Params;
    // A changed key finds the record by its new values, as the write left it.
    std::string Where;
    if (Rekeyed) {
        for (int Def : FKeyDefs) {
            const size_t C = size_t(Def);
            Where += (Where.empty() ? "" : " AND ") +
                     E.SameValueCondition(E.QuoteIdentifier(FColumns[C]), StoreColumnType(C),
                                          Values[C], Params);
        }
    } else {
        Where = KeyCondition(StoreRow, Params);
    }
    for (size_t C : Changed) {
        if (!IsKey(C)) {
            Where += " AND " + E.SameValueCondition(E.QuoteIdentifier(FColumns[C]),
                                                    StoreColumnType(C), Values[C], Params);
        }
    }
    return AnyRecord(Db, Where, Params);
}

bool TTable::AnyRecord(QSqlDatabase& Db, const std::string& Where,
                       const std::vector<QVariant>& Params) const {
    QSqlQuery Q(Db);
    Q.setForwardOnly(true);
    if (!Q.prepare(QString::fromStdString("SELECT 1 FROM " + FSqlName + " WHERE " + Where))) {
        return false;
    }
    for (const QVariant& P : Params) {
        Q.addBindValue(P);
    }
    return Q.exec() && Q.next();
}

bool TTable::RecordExists(QSqlDatabase& Db, size_t StoreRow) const {
    std::vector<QVariant> Params;
    const std::string Where = KeyCondition(StoreRow, Params);
    return AnyRecord(Db, Where, Params);
}

void TTable::Write(QSqlDatabase& Db, const std::string& Sql, const std::vector<QVariant>& Params,
                   bool OneRecord, size_t StoreRow, const std::function<void(QSqlQuery&)>& Executed,
                   const std::function<bool(QSqlDatabase&)>& HoldsWritten,
                   const std::function<TUnsettledWrite()>& IfCommitLost) {
    const char* const Action = "Cannot write to";
    const TStatementKind Kind = Sql.rfind("INSERT", 0) == 0   ? skInsert
                                : Sql.rfind("DELETE", 0) == 0 ? skDelete
                                                              : skUpdate;
    bool Missing = false;
    RecordsWillChange();
    bool Committing = false; // the COMMIT was sent: a lost answer leaves the outcome unknown
    std::string Transaction; // its id, for asking its fate should the commit's answer be lost
    try {
        if (!Db.transaction()) {
            throw EDatabaseError(Db.lastError().text().toStdString());
        }
        try {
            QSqlQuery Q(Db);
            if (!Q.prepare(QString::fromStdString(Sql))) {
                RaiseRefusal(Action, EngineMessage(Q), FTableName, Kind);
            }
            for (const QVariant& P : Params) {
                Q.addBindValue(P);
            }
            if (!Q.exec()) {
                RaiseRefusal(Action, EngineMessage(Q), FTableName, Kind);
            }
            const int Touched = Q.numRowsAffected();
            if (OneRecord && Touched > 1) {
                // A key the record keeps only in part (read whole, a time stamp to the
                // second) can match its neighbours too: none of them is changed.
                throw EDatabaseError(std::string(Action) + " " + QualifiedName() + ": " +
                                     std::to_string(Touched) +
                                     " records hold this record's key as it was read "
                                     "(the database keeps it more exactly); nothing was "
                                     "changed");
            }
            Missing = OneRecord && Touched != 1;
            if (Executed) {
                Executed(Q);
            }
            Q.finish();
            if (IfCommitLost) {
                Transaction = Engine().WritingTransactionId(Db);
            }
            if (Engine().ConnectionLost(Db)) {
                // Lost before the commit was sent: nothing of it was applied.
                const std::string Lost = Db.lastError().text().toStdString();
                throw EDatabaseError(Lost.empty() ? "the connection to the server was lost" : Lost);
            }
        } catch (...) {
            Db.rollback();
            throw;
        }
        Committing = true;
        if (!Db.commit()) {
            const std::string Msg = Db.lastError().text().toStdString();
            Db.rollback();
            throw EDatabaseError(Msg);
        }
    } catch (const EDatabaseError& E) {
        // A refusal of the transaction itself (a lost connection) is put in plain words too.
        std::string Msg = E.what();
        if (Msg.rfind(Action, 0) != 0) {
            Msg = WriteRefusal(Msg, Kind);
        }
        if (Engine().ConnectionLost(Db)) {
            // The server went away (stopped, or a failover under way): an open transaction
            // died with it, a commit may or may not have been made before it went.
            if (!Committing) {
                Msg += ". The change was not applied";
            } else if (!Transaction.empty()) {
                FUnsettled = IfCommitLost();
                FUnsettled->Transaction = Transaction;
                Msg += std::string(". The connection was lost while the database committed the "
                                   "change, so whether it was applied is not known yet; ") +
                       (Kind == skDelete ? "delete" : "post") +
                       " again once the server answers: the database is then asked whether this "
                       "change was made, so that it is neither made twice nor taken for another "
                       "user's";
            } else {
                Msg += ". The connection was lost while the database committed the change, so "
                       "whether it was applied is not known; post again: a record that "
                       "already holds what is posted is taken as posted";
            }
        }
        throw EDatabaseError(Msg);
    }
    if (Missing && HoldsWritten && HoldsWritten(Db)) {
        Missing = false; // a repeated post of a change that reached the database before
    }
    AliasWritten(DatabaseName());
    if (!Missing) {
        return;
    }
    // Nothing was touched (and nothing written, as the statement touched no row): say why.
    if (RecordExists(Db, StoreRow)) {
        throw EDatabaseError("The record was changed by another user in " + QualifiedName() +
                             " since it was read; Cancel and Refresh show the other user's "
                             "values");
    }
    throw EDatabaseError("The record was not found in " + QualifiedName() +
                         ": another user deleted it or changed its key");
}
