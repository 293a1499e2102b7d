// The common base of the engine's datasets: the alias they read from and the loading of a
// result's rows into the record store.
#pragma once

#include "data_set.h"
#include "field_type_map.h"

#include <QSqlDatabase>

#include <string>
#include <vector>

class TEngine;
class TEngineResult;

class TDBDataSet : public TDataSet {
  public:
    explicit TDBDataSet(TComponent* AOwner = nullptr);

    // The alias the dataset reads from ("DBDEMOS"). Raises when the dataset is open.
    const std::string& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const std::string& Value);

  protected:
    // A dataset of the engine writes nothing back unless it says how: these refuse with
    // "Cannot modify a read-only dataset" (TTable overrides them).
    void InternalPost(const std::vector<TValue>& Values, bool Inserting, size_t StoreRow) override;
    void InternalDelete(size_t StoreRow) override;
    // Reads the rows again through the subclass's InternalOpen, into the same fields.
    void InternalRefresh() override;
    // The alias's open connection; raises EDatabaseError when it cannot be had.
    QSqlDatabase Connection() const;
    // The engine of the alias (what differs between SQLite and PostgreSQL).
    const TEngine& Engine() const;
    // Raises "Cannot perform this operation on an open dataset" when open.
    void CheckInactive() const;
    // Makes sure the store has one column per field definition, of the definition's class.
    void PrepareStore();
    // Store column c takes result column ResultColumns[c] (-1: none, left null). Each value is
    // converted to the type of definition c; a stored value that does not convert raises an
    // EDatabaseError beginning with Context.
    void LoadRows(TEngineResult& Result, const std::vector<int>& ResultColumns,
                  const std::string& Context);
    // The same through a forward-only Qt SQL query that was executed (an alias without
    // native reads).
    void LoadRows(class QSqlQuery& Query, const std::vector<int>& ResultColumns,
                  const std::string& Context);
    // Checks that every persistent data field has a column of its name and a compatible type
    // (raising EDatabaseError naming the field and Source), then gives each such column's
    // definition the field's type, so that the store holds the values as the field reads them.
    void AdoptPersistentFieldTypes(const std::string& Source);
    // The field type that store column Column holds (its definition's).
    TFieldType StoreColumnType(size_t Column) const;
    // Raises EDatabaseError: Action ("Cannot post to"), then the engine's refusal in plain
    // words naming Table (may be empty) and the database, then the engine's own text.
    [[noreturn]] void RaiseRefusal(const std::string& Action, const std::string& EngineText,
                                   const std::string& Table) const;

  private:
    std::string FDatabaseName;
};
