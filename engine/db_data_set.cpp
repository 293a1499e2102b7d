// The engine datasets' common part: the alias and its engine, refusals in plain words, and
// loading rows (through the engine's native reader, or Qt SQL) into the column-wise store.
#include "db_data_set.h"

#include "database_aliases.h"
#include "field.h"

#include "engine.h"
#include "long_operation.h"
#include "paged_reader.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

TDBDataSet::TDBDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TDBDataSet::~TDBDataSet() {
    SetPagedRecords(nullptr); // the reader goes with this object, before the base's teardown
}

// How rows are read is settled while the dataset opens, so this and the paging settings below can
// change only while it is closed.
void TDBDataSet::SetRowReading(TRowReading Value) {
    CheckInactive();
    FRowReading = Value;
}

void TDBDataSet::SetPagingThreshold(size_t Value) {
    CheckInactive();
    FPagingThreshold = Value;
}

void TDBDataSet::SetPageSize(size_t Value) {
    CheckInactive();
    // StartPaging copies the page size and the number of pages into the reader's source, so an
    // open reader would not see a change. A page has at least one row, and 0 becomes 1.
    FPageSize = std::max<size_t>(Value, 1);
}

void TDBDataSet::SetCachedPages(size_t Value) {
    CheckInactive();
    FCachedPages = std::max<size_t>(Value, 2);
}

bool TDBDataSet::ShouldPage(QSqlDatabase& Db, const std::string& SqlName) const {
    // An explicit choice is followed without asking the database; only rrAutomatic runs the probe.
    // A probe that fails gives false, just as a table below the threshold does.
    if (FRowReading != rrAutomatic) {
        return FRowReading == rrPaged;
    }
    QSqlQuery Q(Db);
    Q.setForwardOnly(true);
    return Q.exec(QString::fromStdString(RowsReachSql(SqlName, FPagingThreshold))) && Q.next();
}

// Asks for the row at place Rows instead of counting them all: for 1000 the offset is 999, and a
// row comes back only when there are at least 1000. Rows 0 is treated as 1, because 0 - 1 would
// wrap around to the largest size_t.
std::string TDBDataSet::RowsReachSql(const std::string& SqlName, size_t Rows) {
    return "SELECT 1 FROM " + SqlName + " LIMIT 1 OFFSET " +
           std::to_string(Rows > 0 ? Rows - 1 : 0);
}

void TDBDataSet::StopPaging() {
    // The base lets go of the reader before it is destroyed, so it is never left with a pointer to
    // a dead object. InternalClose keeps the same order.
    SetPagedRecords(nullptr);
    FReader.reset();
}

void TDBDataSet::StartPaging(TPagedSource Source) {
    // The sizes set on the dataset replace whatever the caller put into Source.
    Source.PageSize = FPageSize;
    Source.MaxPages = FCachedPages;
    FReader = std::make_unique<TPagedReader>(*this, std::move(Source));
    SetPagedRecords(FReader.get());
}

void TDBDataSet::InternalClose() {
    SetPagedRecords(nullptr);
    FReader.reset();
}

size_t TDBDataSet::PagesHeld() const {
    return FReader ? FReader->PagesHeld() : 0;
}

TFilterPlacement TDBDataSet::FilterPlacement() const {
    // A reader decides for itself where the filter is applied. Without one, the filter of an open
    // dataset works on the loaded records, and it counts only when it is switched on and has a
    // text.
    if (FReader) {
        return FReader->Placement();
    }
    return Active() && Filtered() && !Filter().empty() ? fpInMemory : fpNoFilter;
}

size_t TDBDataSet::CountMatching(const std::string& Text, TFilterOptions Options) const {
    // With a reader only some pages are in memory, so the count has to come from it and not from
    // the records held.
    return FReader ? FReader->CountMatching(Text, Options) : TDataSet::CountMatching(Text, Options);
}

void TDBDataSet::SetDatabaseName(const std::string& Value) {
    // Setting the same name again is allowed even on an open dataset; only a real change needs it
    // closed.
    if (Value == FDatabaseName) {
        return;
    }
    CheckInactive();
    FDatabaseName = Value;
}

// Refuses every post, whatever its arguments; InternalDelete does the same for deletions.
void TDBDataSet::InternalPost(std::vector<TValue>&, bool, size_t) {
    throw EDatabaseError("Cannot modify a read-only dataset");
}

void TDBDataSet::InternalDelete(size_t) {
    throw EDatabaseError("Cannot modify a read-only dataset");
}

void TDBDataSet::CheckInactive() const {
    if (Active()) {
        throw EDatabaseError("Cannot perform this operation on an open dataset");
    }
}

QSqlDatabase TDBDataSet::Connection() const {
    // The alias is asked at each call and the connection is not kept, because a lost one is
    // replaced under a new name and a reading may have to move between standby and primary.
    return AliasReadConnection(NamedDatabase());
}

QSqlDatabase TDBDataSet::WriteConnection() const {
    return AliasConnection(NamedDatabase());
}

const std::string& TDBDataSet::NamedDatabase() const {
    // Checked before the alias is looked up, so that a forgotten name is reported as such, with
    // the dataset's own name when it has one, and not as an unknown alias.
    if (FDatabaseName.empty()) {
        throw EDatabaseError("No DatabaseName given" +
                             (Name().empty() ? std::string() : " for '" + Name() + "'"));
    }
    return FDatabaseName;
}

const TEngine& TDBDataSet::Engine() const {
    return AliasEngine(FDatabaseName);
}

// Never returns: Action opens the sentence and the engine words the rest from its own error text,
// the table and the kind of statement.
void TDBDataSet::RaiseRefusal(const std::string& Action, const std::string& EngineText,
                              const std::string& Table, TStatementKind Kind) const {
    throw EDatabaseError(
        Action + " " +
        Engine().Refusal(EngineText, Table, FDatabaseName, AliasDefinition(FDatabaseName), Kind));
}

// PrepareStore and the LoadRows functions all take a column's type from here, so the store's
// classes and the values converted for them agree.
TFieldType TDBDataSet::StoreColumnType(size_t Column) const {
    return FieldDefs().Items(static_cast<int>(Column)).DataType;
}

// Gives each column the type of the data field created for it, if there is one, and keeps its
// name, size and Required. The new definitions are built aside and put in place at the very end,
// so an error leaves the old ones as they were.
void TDBDataSet::AdoptPersistentFieldTypes(const std::string& Source) {
    TFieldDefs Adopted;
    for (int D = 0; D < FieldDefs().Count(); ++D) {
        TFieldDef Def = FieldDefs().Items(D);
        for (int I = 0; I < FieldCount(); ++I) {
            const TField* F = Fields(I);
            if (F->FieldKind() != fkData || FieldDefs().IndexOf(F->FieldName()) != D) {
                continue;
            }
            if (!FieldTypeCompatible(F->DataType(), Def.DataType)) {
                throw EDatabaseError("Type mismatch for field '" + F->FieldName() + "' of " +
                                     Source + ": expecting " + FieldTypeName(F->DataType()) +
                                     ", the column is " + FieldTypeName(Def.DataType));
            }
            Def.DataType = F->DataType();
        }
        Adopted.Add(Def.Name, Def.DataType, Def.Size, Def.Required);
    }
    // The loop above goes by columns and passes over a field that matches none of them, so such
    // fields are looked for separately.
    for (int I = 0; I < FieldCount(); ++I) {
        const TField* F = Fields(I);
        if (F->FieldKind() == fkData && FieldDefs().IndexOf(F->FieldName()) < 0) {
            throw EDatabaseError("Field '" + F->FieldName() + "' not found in " + Source);
        }
    }
    FieldDefs() = Adopted;
}

void TDBDataSet::InternalRefresh() {
    if (FReader) {
        FReader->Reread(); // only the pages held now
        return;
    }
    InternalOpen();
}

// Leaves an empty store with one column per field definition. It belongs after the definitions are
// final and before rows are loaded. When the number of columns and their storage classes are
// unchanged, the store is only cleared and not laid out again.
void TDBDataSet::PrepareStore() {
    TRecordStore& Store = MutableStore();
    const size_t Count = static_cast<size_t>(FieldDefs().Count());
    bool Matches = Store.ColumnCount() == Count;
    for (size_t C = 0; Matches && C < Count; ++C) {
        Matches = Store.ClassOf(C) == StorageClassOf(StoreColumnType(C));
    }
    if (!Matches) {
        std::vector<TStorageClass> Classes;
        for (size_t C = 0; C < Count; ++C) {
            Classes.push_back(StorageClassOf(StoreColumnType(C)));
        }
        Store.Reset(Classes);
    } else {
        Store.Clear();
    }
}

void TDBDataSet::LoadRows(TEngineResult& Result, const std::vector<int>& ResultColumns,
                          const std::string& Context, const std::function<void()>& EachRow) {
    TRecordStore& Store = MutableStore();
    std::vector<TFieldType> Types(Store.ColumnCount());
    for (size_t C = 0; C < Types.size(); ++C) {
        Types[C] = StoreColumnType(C);
    }
    if (EachRow) {
        Result.LoadRows(Store, Types, ResultColumns, Context, EachRow);
    } else {
        Result.LoadRows(Store, Types, ResultColumns, Context);
    }
}

void TDBDataSet::LoadRows(QSqlQuery& Query, const std::vector<int>& ResultColumns,
                          const std::string& Context,
                          const std::function<void(const QSqlQuery&)>& EachRow) {
    LoadRows(Query, MutableStore(), ResultColumns, Context, PagedNoRecord, EachRow);
}

// Appends up to MaxRows rows to Store. ResultColumns gives the result column for each store
// column: with {2, -1}, store column 0 is read from result column 2, while column 1 and those past
// the list's end get no value.
size_t TDBDataSet::LoadRows(QSqlQuery& Query, TRecordStore& Store,
                            const std::vector<int>& ResultColumns, const std::string& Context,
                            size_t MaxRows, const std::function<void(const QSqlQuery&)>& EachRow) {
    std::vector<TFieldType> Types(Store.ColumnCount());
    for (size_t C = 0; C < Types.size(); ++C) {
        Types[C] = StoreColumnType(C);
    }
    size_t Read = 0;
    // The limit is tested before next(), so the query stays on the last row taken and a later call
    // goes on with the one after it.
    while (Read < MaxRows && Query.next()) {
        ++Read;
        const size_t Row = Store.InsertRow(Store.RowCount());
        ReportLongOperation(Row);
        for (size_t C = 0; C < Types.size(); ++C) {
            const int R = C < ResultColumns.size() ? ResultColumns[C] : -1;
            if (R < 0) {
                continue;
            }
            const QVariant Stored = Query.value(R);
            // A value that converts to null has three meanings. Text that is not empty could not
            // be read as the column's type, which raises with the row counted from 1; an empty
            // string in a text column is kept as empty text; anything else stays NULL.
            const TValue V = StoreValueOfVariant(Types[C], Stored);
            if (!IsNullValue(V)) {
                Store.Set(Row, C, V);
            } else if (!Stored.isNull() && !Stored.toString().isEmpty()) {
                RaiseUnreadableValue(Context, Query.record().fieldName(R).toStdString(), Row + 1,
                                     Stored.toString().toStdString(), Types[C]);
            } else if (!Stored.isNull() && Stored.metaType().id() == QMetaType::QString &&
                       Store.ClassOf(C) == TStorageClass::scText) {
                Store.SetEmptyText(Row, C); // the empty text, which is not NULL
            }
        }
        // Called once the row's values are stored and while the query still stands on that row, so
        // the callback can read further columns of it.
        if (EachRow) {
            EachRow(Query);
        }
    }
    // Fewer than MaxRows means that next() gave no further row.
    return Read;
}

void TDBDataSet::RecordsWillChange() {
    // Counted with or without a reader; the reader, if there is one, is told as well.
    ++FChangesHere;
    if (FReader) {
        FReader->RecordsWillChange();
    }
}

void TDBDataSet::RecordCountKnown() {
    if (FReader) {
        FReader->CountArrived(); // records numbered from the end take their places first
    }
    DataEvent(deRecordCountChange);
}

size_t TDBDataSet::CountStatements() const {
    return FReader ? FReader->CountStatements() : 0;
}

size_t TDBDataSet::BackgroundConnectionsOpened() const {
    return FReader ? FReader->BackgroundConnectionsOpened() : 0;
}

size_t TDBDataSet::BackgroundStatementsRunning() const {
    return FReader ? FReader->BackgroundStatementsRunning() : 0;
}

// An empty result means that there is no reader, so callers must not take it for a key.
std::vector<QVariant> TDBDataSet::ExactKey(size_t StoreRow) const {
    return FReader ? FReader->BoundKey(StoreRow) : std::vector<QVariant>();
}
