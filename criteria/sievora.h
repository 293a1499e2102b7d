// TSievora: the criteria tool. GetCriteria swaps a data source's dataset for a one-row mirror
// table whose row the form's controls then edit, SetFilter turns that row into a filter on the
// real dataset, ClearFilter puts everything back.
#pragma once

#include "cust_query_tools.h"

#include "data_source.h"
#include "db_grid.h"

#include <cstdint>
#include <string>

class TSievora : public TCustQueryTools {
  public:
    // The owner is the form whose OnKeyDown and KeyPreview criteria mode uses; under an owner
    // that is not a form, GetCriteria and ClearFilter leave key handling alone.
    explicit TSievora(TComponent* AOwner);
    // Leaves criteria mode first when the owner has not done so.
    ~TSievora() override;

    // --- published, in the order a form file stores them --------------------------------
    // Binds through a grid's data source; refused with a warning outside qsInactive.
    TDBGrid* Grid() const { return FGrid; }
    void SetGrid(TDBGrid* Value);
    // Binds to a data source; refused with a warning outside qsInactive.
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    // Read by GetCriteria: a final * matches any ending unless this is false.
    bool AsteriskAsWildCard() const { return FAsteriskAsWildCard; }
    void SetAsteriskAsWildCard(bool Value) { FAsteriskAsWildCard = Value; }
    // Read by GetCriteria: = and <> on text ignore letter case unless this is true.
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
    // MatchMode and VisibleRelOps: see TCustQueryTools.
    // Always "1.0, Updated on 26Sep2000"; writing only stores the text.
    std::string Version() const { return "1.0, Updated on 26Sep2000"; }
    void SetVersion(const std::string& Value) { FVersion = Value; }

    // --- operations ---------------------------------------------------------------------
    // Enters criteria mode (leaving the current one first); false with a warning when the
    // binding has no grid, no data source, no dataset or a closed dataset.
    bool GetCriteria();
    // Builds the filter from the criteria row and applies it; true when the target accepted
    // it (state qsFiltered). Acts only in qsCriteria; otherwise returns false.
    bool SetFilter();
    // Leaves criteria or filtered mode: the owner's key handler, the data source and the
    // target's filter settings are given back. Does nothing in qsInactive.
    void ClearFilter();
    // The name of the field that the focused grid column or data-aware edit edits, or "".
    std::string ActiveFieldName() const;
    // The filter text built by the last SetFilter.
    const std::string& FilterText() const { return FFilterText; }

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Stores the operator in the criterion record of the field named by ActiveFieldName.
    void SetRelOp(int MenuIndex, const std::string& OpText, TQTOpKind OpKind) override;

    void BuildCriteriaTable();
    void AddCriteriaFieldDef(const std::string& Name, TFieldType DataType, uint16_t Size);
    void ReleaseCriteriaTable();
    // The one-row guard of the criteria table.
    void CriteriaAfterInsert(TDataSet* DataSet);
    void CriteriaAfterDelete(TDataSet* DataSet);
    // The condition of criteria field Index, "" when it gives none; FLineText then holds its
    // display line.
    std::string BuildFieldCondition(int Index);
    // The chain of equalities "([C]=a) or ([C]=b)" of a comma list.
    std::string ExpandInList(const std::string& List, const std::string& Column);

    // Fields in the order of the component's design.
    TDBGrid* FGrid = nullptr;
    TDataSource* FDataSource = nullptr;
    std::string FFilterText;
    bool FAsteriskAsWildCard = false;
    TFilterOptions FSavedFilterOptions;
    bool FSavedFiltered = false;
    std::string FSavedFilter;

  private:
    // Ends criteria or filtered mode after the target or the swapped data source has gone:
    // touches neither object that went, and leaves the component inactive.
    void DropCriteriaMode(bool TargetGone, bool SourceGone);
    // Frees the criterion records hung on the criteria table's fields.
    void FreeCriterionRecords();
    // Keeps free notification of Component only while a reference of this one names it.
    void Track(TComponent* Component);
    void Untrack(TComponent* Component);
};
