// TTable: one table of an alias's database, read whole when opened and written back record
// by record (each post or delete in its own transaction, keyed by the primary key, and an
// edit only where the record still holds the values it was read with).
#pragma once

#include "background_read.h"
#include "db_data_set.h"

#include <QVariant>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QSqlQuery;

class TTable : public TDBDataSet {
  public:
    explicit TTable(TComponent* AOwner = nullptr);
    ~TTable() override;

    // The table's name in the database ("orders.db"). Raises when the dataset is open.
    const std::string& TableName() const { return FTableName; }
    void SetTableName(const std::string& Value);
    // A read-only table refuses every change.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);

    // False when read-only or when the table has no primary key to write back by.
    bool CanModify() const override;
    // Names of the primary key's columns, in key order (known once opened).
    const std::vector<std::string>& KeyColumns() const { return FKeyColumns; }

    // --- a paged table read whole after it showed its first page (db_table_whole_read.cpp) ---
    // Paged: starts reading every record on a connection of its own, on another thread,
    // unless a read is on its way or in, or the table holds Limit records or more (0: any
    // number); Ended is called on this thread, from its event loop, once that read ended.
    // A read that failed is started anew.
    void ReadWholeInBackground(size_t Limit, std::function<void()> Ended = {});
    // What became of the background read (boStopped when none was started or it was dropped).
    TBackgroundReadOutcome BackgroundReadOutcome() const;
    // Why the background read failed (boFailed), in plain words naming the table and the
    // database, the database's own text after them; empty otherwise.
    std::string BackgroundReadError() const;
    // Paged, the background read's rows in: the table reads whole from now on, the rows in the
    // store, its filter, sort and current record kept, the controls refreshed once; true then.
    // False, nothing changed, while the read is on its way, failed, or a record is being edited
    // or inserted. Rows read before this dataset posted or deleted are dropped and read again
    // (false).
    bool AdoptWholeRead();
    // Paged with a background read started: posts a pending edit, waits for the read and
    // adopts it; true when the table now reads whole.
    bool FinishWholeRead();

  protected:
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    // Paged, reads the table whole instead when a record has come to hold a NULL key.
    void InternalRefresh() override;
    void InternalPost(std::vector<TValue>& Values, bool Inserting, size_t StoreRow) override;
    void InternalDelete(size_t StoreRow) override;
    void InternalCancel() override;

  private:
    // A write whose commit's answer was lost (the connection went while the database
    // committed): what it wrote, so that its retry, told by the database whether that commit
    // was made, neither makes the change twice nor takes it for another user's.
    struct TUnsettledWrite {
        std::string Transaction; // the engine's id of its transaction
        TStatementKind Kind = skUpdate;
        std::vector<TValue> Key;     // update, delete: the record's key values as it was read
        std::vector<TValue> Written; // insert, update: every value of the record as written
        std::vector<size_t> Columns; // insert, update: the columns the statement wrote
        // When this write followed an earlier one of the same post that the database had
        // committed: the record as that one left it, and the columns it wrote (else empty).
        std::vector<TValue> Before;
        std::vector<size_t> BeforeColumns;
    };

    // Reads the columns, their declared types and the key; raises for a missing table.
    void ReadTableInfo();
    std::string QualifiedName() const; // "Table 'x' in database 'ALIAS'" for messages
    // The table's columns as SQL names them, in table order ("a, b").
    std::string SelectList() const;
    // "SELECT every column FROM the table ORDER BY its key".
    std::string WholeSelect() const;
    // Starts the background read of every record (FWholeLimit, FWholeEnded).
    void StartWholeRead();
    // "a = ? AND b IS NULL" for the key of store row StoreRow, its values added to Params.
    std::string KeyCondition(size_t StoreRow, std::vector<QVariant>& Params) const;
    // Runs one writing statement in its own transaction; with OneRecord it must touch exactly
    // one record, and when it touches none the record of store row StoreRow was changed or
    // deleted by another user, which the error says. Executed (when set) reads what the
    // statement returned, inside the transaction. HoldsWritten (when set) tells, when the
    // statement touched none, whether the record already holds what it writes (the same post
    // committed before its answer was lost): then nothing is refused. A connection lost
    // during the write is refused with whether the change is known not to have been applied.
    void Write(QSqlDatabase& Db, const std::string& Sql, const std::vector<QVariant>& Params,
               bool OneRecord, size_t StoreRow,
               const std::function<void(QSqlQuery&)>& Executed = {},
               const std::function<bool(QSqlDatabase&)>& HoldsWritten = {},
               const std::function<TUnsettledWrite()>& IfCommitLost = {});
    // "Cannot write to <table>: <the engine's refusal in plain words>".
    std::string WriteRefusal(const std::string& EngineText, TStatementKind Kind) const;
    // Updates the record that holds Old (the store row StoreRow, or, ByOldKey, the record with
    // Old's key) to Values, writing only the columns that differ and only where they still
    // hold Old; Settled: Old is what an earlier post of this edit wrote (its retry).
    // After an update, the generated columns as the database computed them anew (Values holds
    // the record's key as written).
    void ReadGenerated(QSqlDatabase& Db, std::vector<TValue>& Values) const;
    void UpdateRecord(QSqlDatabase& Db, const std::vector<TValue>& Old, std::vector<TValue>& Values,
                      size_t StoreRow, bool ByOldKey, const std::vector<size_t>& Settled);
    // Settles FUnsettled before a write of kind Kind to the record with key Key. When it was of
    // this kind to this record, the record as the database now holds it from this post's
    // earlier writes (Written and Columns: what they wrote), none when they wrote nothing;
    // none for any other write (it is forgotten). Raises while the database cannot yet say.
    std::optional<TUnsettledWrite> Settle(QSqlDatabase& Db, TStatementKind Kind,
                                          const std::vector<TValue>& Key);
    // A retried insert whose first attempt was committed: the record added then is taken as
    // this post (with the key the database gave it), changed to Values where they differ.
    void InsertedBefore(QSqlDatabase& Db, const TUnsettledWrite& Added,
                        std::vector<TValue>& Values);
    // The key values of a record's values, in key order.
    std::vector<TValue> KeyOf(const std::vector<TValue>& Record) const;
    // "a = ? AND ..." for the key held in Record, its values added to Params.
    std::string KeyConditionOf(const std::vector<TValue>& Record,
                               std::vector<QVariant>& Params) const;
    // Whether the record with the key of store row StoreRow holds Values in the columns
    // Changed.
    bool HoldsValues(QSqlDatabase& Db, size_t StoreRow, const std::vector<size_t>& Changed,
                     const std::vector<TValue>& Values) const;
    // Inserts a record, taking back the values the database gave its blank auto columns.
    void InsertRecord(QSqlDatabase& Db, std::vector<TValue>& Values);
    // Whether a record of the table meets Where (its values in Params).
    bool AnyRecord(QSqlDatabase& Db, const std::string& Where,
                   const std::vector<QVariant>& Params) const;
    // Whether the record with the key of store row StoreRow is still in the table.
    bool RecordExists(QSqlDatabase& Db, size_t StoreRow) const;

    std::string FTableName;
    std::string FSqlName; // the table as SQL names it (quoted; with its schema where needed)
    bool FReadOnly = false;
    std::vector<std::string> FColumns;     // table columns, in table order; FieldDefs follow them
    std::vector<std::string> FKeyColumns;  // primary key columns
    std::vector<int> FKeyDefs;             // their definition (store column) indexes
    std::vector<bool> FAutoColumns;        // per column: the database fills it when left blank
    std::vector<bool> FGeneratedColumns;   // per column: computed by the database, never written
    std::vector<std::string> FComparedSql; // per column: as filters compare it ("": its name)
    bool FKeyMayBeNull = false; // a key column the engine lets hold NULL (SQLite allows it)
    bool FKeyIsRowId = false;   // the key is SQLite's rowid under a name: always an integer
    // The background read of every record while paged, and what it was started with.
    std::unique_ptr<TBackgroundRead> FWholeRead;
    std::unique_ptr<TBackgroundRead> FRetiredRead; // ended, dropped at the next start
    size_t FWholeLimit = 0;
    std::function<void()> FWholeEnded;
    uint64_t FWholeReadFrom = 0;               // ChangesHere() when it started
    std::optional<TUnsettledWrite> FUnsettled; // the last write, when its commit's answer was lost
    // Whether a row of the table has a NULL in its key (such a table is read whole).
    bool HasNullKey(QSqlDatabase& Db) const;
    // "k IS NOT NULL AND ..." over the key columns when one may hold NULL, else empty.
    std::string KeysPresentCondition() const;
};
