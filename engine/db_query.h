// TQuery: the read-only result of an SQL text run on an alias's database.
#pragma once

#include "db_data_set.h"
#include "string_list.h"

#include <memory>
#include <string>
#include <vector>

class QSqlQuery;
class TReadGuard;

class TQuery : public TDBDataSet {
  public:
    explicit TQuery(TComponent* AOwner = nullptr);
    ~TQuery() override;

    // The SQL text as lines; change it while the query is closed (or through SetSQL).
    TStringList& SQL() { return FSQL; }
    const TStringList& SQL() const { return FSQL; }
    // Replaces the text by these lines (form files: SQL.Strings); closes an open query first.
    void SetSQL(const std::vector<std::string>& Lines);

    // The result is read-only: inserting, editing and deleting are refused.
    bool CanModify() const override { return false; }

  protected:
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;

  private:
    // Runs the text and defines one field per result column; keeps the result for
    // InternalOpen.
    void PrepareResult();
    void FinishStatement();
    // "Query 'Name'" (or "The query" when it has no name), for refusals.
    std::string QueryWords() const;

    TStringList FSQL;
    std::unique_ptr<TEngineResult> FResult; // the engine's result between the two hooks
    std::unique_ptr<QSqlQuery> FQtQuery;    // or the executed Qt SQL query (no native reads)
    std::unique_ptr<TReadGuard> FReadGuard; // held while the statement runs and its rows are read
    bool FPrepared = false;                 // field definitions reflect the current text
};
