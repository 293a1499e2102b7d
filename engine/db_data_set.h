// The common base of the engine's datasets: the alias they read from and the loading of a
// result's rows into the record store.
#pragma once

#include "data_set.h"
#include "engine.h"
#include "field_type_map.h"
#include "filter_sql.h"

#include <QSqlDatabase>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TEngine;
class TEngineResult;
class TPagedReader;
struct TPagedSource;

// How an engine dataset reads its rows when it opens.
enum TRowReading : uint8_t {
    rrWhole,    // every row, filters evaluated in memory (the default; fastest for small tables)
    rrPaged,    // a page at a time, the count and the filter from the database
    rrAutomatic // whole below PagingThreshold rows, paged from there on
};

class TDBDataSet : public TDataSet {
  public:
    explicit TDBDataSet(TComponent* AOwner = nullptr);
    ~TDBDataSet() override;

    // The alias the dataset reads from ("DBDEMOS"). Raises when the dataset is open.
    const std::string& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const std::string& Value);

    // How the rows are read (rrWhole by default). Paging needs a table with a primary key
    // that the engine can read back exactly: a table without one, and a query, are read whole
    // whatever is set. Raises when open.
    TRowReading RowReading() const { return FRowReading; }
    void SetRowReading(TRowReading Value);
    // Under rrAutomatic, tables of at least this many rows are paged (100,000 by default).
    size_t PagingThreshold() const { return FPagingThreshold; }
    void SetPagingThreshold(size_t Value);
    // Records per page (200) and pages held at most (16) when paged. Raise when open.
    size_t PageSize() const { return FPageSize; }
    void SetPageSize(size_t Value);
    size_t CachedPages() const { return FCachedPages; }
    void SetCachedPages(size_t Value);
    // Whether the dataset, open, reads its rows a page at a time.
    bool Paging() const { return FReader != nullptr; }
    // Pages held in the store now (0 unless paging); never more than CachedPages.
    size_t PagesHeld() const;
    // Where the filter in force is evaluated: by the database (paged), partly there and partly
    // in memory, or in memory (read whole, or a paged filter the database cannot evaluate
    // exactly: then the rows the database part selects are read whole and tested here).
    TFilterPlacement FilterPlacement() const;
    // Paged: counted by the database.
    size_t CountMatching(const std::string& Text, TFilterOptions Options) const override;
    // Paged: the count statements sent to the database since the table opened, here and in
    // the background (each is asked once per state of the table and filter); 0 otherwise.
    size_t CountStatements() const;
    // Paged: the connections opened for statements in the background (counts, far jumps)
    // since the table opened, kept and used again; 0 otherwise.
    size_t BackgroundConnectionsOpened() const;
    // Paged: background statements still running (a cancelled one until the database stops it).
    size_t BackgroundStatementsRunning() const;

  protected:
    friend class TPagedReader;
    // Starts paged reading of Source (from InternalOpen, the store prepared and empty).
    void StartPaging(TPagedSource Source);
    // Whether a table of SqlName should be paged now, by RowReading and the threshold.
    bool ShouldPage(QSqlDatabase& Db, const std::string& SqlName) const;
    // A statement that gives a row when SqlName holds Rows rows or more: a walk of at most
    // that many rows, not a count.
    static std::string RowsReachSql(const std::string& SqlName, size_t Rows);
    // Paged: reads whole from now on; the caller has put every record in the store.
    void StopPaging();
    // Posts and deletes this dataset began (RecordsWillChange) since it was made.
    uint64_t ChangesHere() const { return FChangesHere; }
    // A dataset of the engine writes nothing back unless it says how: these refuse with
    // "Cannot modify a read-only dataset" (TTable overrides them).
    void InternalPost(std::vector<TValue>& Values, bool Inserting, size_t StoreRow) override;
    void InternalDelete(size_t StoreRow) override;
    // Reads the rows again through the subclass's InternalOpen, into the same fields.
    void InternalRefresh() override;
    // The alias's open connection for reading (a standby's, when the alias reads from one);
    // raises EDatabaseError when it cannot be had.
    QSqlDatabase Connection() const;
    // The alias's open connection for writing (the primary's); raises as Connection does.
    QSqlDatabase WriteConnection() const;
    // The engine of the alias (what differs between SQLite and PostgreSQL).
    const TEngine& Engine() const;
    // Raises "Cannot perform this operation on an open dataset" when open.
    void CheckInactive() const;
    // Makes sure the store has one column per field definition, of the definition's class.
    void PrepareStore();
    // Store column c takes result column ResultColumns[c] (-1: none, left null). Each value is
    // converted to the type of definition c; a stored value that does not convert raises an
    // EDatabaseError beginning with Context. EachRow, when given, is called as each row is
    // stored, while Result.Value reads that row.
    void LoadRows(TEngineResult& Result, const std::vector<int>& ResultColumns,
                  const std::string& Context, const std::function<void()>& EachRow = {});
    // The same through a forward-only Qt SQL query that was executed (an alias without
    // native reads); EachRow, when given, sees each row after it is stored.
    void LoadRows(class QSqlQuery& Query, const std::vector<int>& ResultColumns,
                  const std::string& Context,
                  const std::function<void(const QSqlQuery&)>& EachRow = {});
    // The same into Store (columns as the dataset's), at most MaxRows rows: the rows read,
    // fewer than MaxRows once the result ends.
    size_t LoadRows(class QSqlQuery& Query, TRecordStore& Store,
                    const std::vector<int>& ResultColumns, const std::string& Context,
                    size_t MaxRows, const std::function<void(const QSqlQuery&)>& EachRow = {});
    // Paged: the records are about to change here (a post or a delete).
    void RecordsWillChange();
    // Paged: the count, estimated until now, is known (links hear deRecordCountChange).
    void RecordCountKnown();
    // Paged: the values that find store row StoreRow's record by its key exactly, in key
    // order (as read, or as this dataset wrote it); empty when not paged.
    std::vector<QVariant> ExactKey(size_t StoreRow) const;
    // Checks that every persistent data field has a column of its name and a compatible type
    // (raising EDatabaseError naming the field and Source), then gives each such column's
    // definition the field's type, so that the store holds the values as the field reads them.
    void AdoptPersistentFieldTypes(const std::string& Source);
    // The field type that store column Column holds (its definition's).
    TFieldType StoreColumnType(size_t Column) const;
    // Raises EDatabaseError: Action ("Cannot post to"), then the engine's refusal in plain
    // words naming Table (may be empty) and the database, then the engine's own text; Kind is
    // the statement refused.
    [[noreturn]] void RaiseRefusal(const std::string& Action, const std::string& EngineText,
                                   const std::string& Table, TStatementKind Kind = skRead) const;

    void InternalClose() override;

  private:
    // The alias; raises when none is given.
    const std::string& NamedDatabase() const;

    std::string FDatabaseName;
    TRowReading FRowReading = rrWhole;
    size_t FPagingThreshold = 100000;
    size_t FPageSize = 200;
    size_t FCachedPages = 16;
    uint64_t FChangesHere = 0;
    std::unique_ptr<TPagedReader> FReader;
};
