// TTable: a post or delete whose commit's answer was lost (the connection went while the
// database committed), settled on its retry by the database's word on that transaction, so
// that the change is made once and never taken for another user's.
#include "db_table.h"

#include "database_aliases.h"
#include "engine.h"

#include <QSqlQuery>

#include <algorithm>

std::string TTable::WriteRefusal(const std::string& EngineText, TStatementKind Kind) const {
    return "Cannot write to " + Engine().Refusal(EngineText, FTableName, DatabaseName(),
                                                 AliasDefinition(DatabaseName()), Kind);
}

void TTable::InternalCancel() {
    // A cancelled post is not retried; a delete still may be (the record is still shown).
    if (FUnsettled && FUnsettled->Kind != skDelete) {
        FUnsettled.reset();
    }
}

std::vector<TValue> TTable::KeyOf(const std::vector<TValue>& Record) const {
    std::vector<TValue> Key;
    for (int Def : FKeyDefs) {
        Key.push_back(size_t(Def) < Record.size() ? Record[size_t(Def)] : TValue{});
    }
    return Key;
}

std::string TTable::KeyConditionOf(const std::vector<TValue>& Record,
                                   std::vector<QVariant>& Params) const {
    const TEngine& E = Engine();
    std::string Sql;
    for (int Def : FKeyDefs) {
        const size_t C = size_t(Def);
        Sql += (Sql.empty() ? "" : " AND ") +
               E.SameValueCondition(E.QuoteIdentifier(FColumns[C]), StoreColumnType(C),
                                    C < Record.size() ? Record[C] : TValue{}, Params);
    }
    return Sql;
}

std::optional<TTable::TUnsettledWrite> TTable::Settle(QSqlDatabase& Db, TStatementKind Kind,
                                                      const std::vector<TValue>& Key) {
    if (!FUnsettled) {
        return std::nullopt;
    }
    if (FUnsettled->Kind != Kind || (Kind != skInsert && FUnsettled->Key != Key)) {
        FUnsettled.reset(); // another write: that change is not retried
        return std::nullopt;
    }
    TTransactionFate Fate = tfUnknown;
    try {
        Fate = Engine().TransactionFate(Db, FUnsettled->Transaction);
    } catch (const EDatabaseError& E) {
        throw EDatabaseError(WriteRefusal(E.what(), Kind));
    }
    if (Fate == tfUnknown) {
        throw EDatabaseError("Cannot write to " + QualifiedName() +
                             ": the database cannot say yet whether the change made before the "
                             "connection was lost was applied; try again in a moment, or Cancel "
                             "and Refresh to see the record as the database holds it");
    }
    TUnsettledWrite Earlier = std::move(*FUnsettled);
    FUnsettled.reset();
    if (Fate == tfCommitted) {
        return Earlier;
    }
    if (!Earlier.Before.empty()) {
        // Not made, but an earlier attempt of the same post was: the record is as that left it.
        Earlier.Written = std::move(Earlier.Before);
        Earlier.Columns = std::move(Earlier.BeforeColumns);
        Earlier.Before.clear();
        Earlier.BeforeColumns.clear();
        return Earlier;
    }
    return std::nullopt;
}

void TTable::InsertedBefore(QSqlDatabase& Db, const TUnsettledWrite& Added,
                            std::vector<TValue>& Values) {
    const TEngine& E = Engine();
    const std::vector<TValue>& Old = Added.Written;
    const size_t Count = std::min({Values.size(), Old.size(), FColumns.size()});
    // The blank auto columns take what the database gave them then.
    std::vector<TValue> Posted = Values;
    for (size_t C = 0; C < Count; ++C) {
        if (C < FAutoColumns.size() && FAutoColumns[C] && IsNullValue(Posted[C])) {
            Posted[C] = Old[C];
        }
    }
    auto IsKey = [&](size_t C) {
        return std::find(FKeyDefs.begin(), FKeyDefs.end(), int(C)) != FKeyDefs.end();
    };
    // The record must be there as it was added; what the user changed since is written over it.
    std::string Sets;
    std::vector<QVariant> SetParams, Params;
    std::vector<size_t> Changed;
    std::string Where = KeyConditionOf(Old, Params);
    for (size_t C = 0; C < Count; ++C) {
        if (!IsKey(C)) {
            Where += " AND " + E.SameValueCondition(E.QuoteIdentifier(FColumns[C]),
                                                    StoreColumnType(C), Old[C], Params);
        }
        if (Posted[C] != Old[C]) {
            Sets += (Sets.empty() ? "" : ", ") + E.QuoteIdentifier(FColumns[C]) + " = ?";
            SetParams.push_back(E.Parameter(StoreColumnType(C), Posted[C]));
            Changed.push_back(C);
        }
    }
    const std::string Gone = "Cannot write to " + QualifiedName() +
                             ": the record was added before the connection was lost, but the "
                             "database no longer holds it as it was added (another user changed "
                             "or deleted it since); post again to add it anew, or Cancel and "
                             "Refresh to see the records as they are now";
    if (Sets.empty()) {
        if (!AnyRecord(Db, Where, Params)) {
            throw EDatabaseError(Gone);
        }
        RecordsWillChange();
        AliasWritten(DatabaseName());
        Values = std::move(Posted);
        return;
    }
    SetParams.insert(SetParams.end(), Params.begin(), Params.end());
    int Touched = 0;
    Write(
        Db, "UPDATE " + FSqlName + " SET " + Sets + " WHERE " + Where, SetParams, false, 0,
        [&](QSqlQuery& Q) { Touched = Q.numRowsAffected(); }, {},
        [&] {
            TUnsettledWrite U;
            U.Kind = skInsert;
            U.Written = Posted;
            U.Columns = Added.Columns;
            U.Before = Old;
            U.BeforeColumns = Added.Columns;
            return U;
        });
    if (Touched != 1) {
        throw EDatabaseError(Gone);
    }
    Values = std::move(Posted);
}
