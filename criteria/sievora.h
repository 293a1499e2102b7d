// TSievora: the criteria tool. GetCriteria swaps a data source's dataset for a one-row mirror
// table whose row the form's controls then edit, SetFilter turns that row into a filter on the
// real dataset, ClearFilter puts everything back.
#pragma once

#include "cust_query_tools.h"
#include "saved_search.h"

#include "data_source.h"
#include "db_grid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The field types whose criteria the condition builder compares; others get okNone.
bool TakesCriterion(TFieldType Type);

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

    // --- published, opt-in: each is off after construction ------------------------------
    // A value typed into a criteria control may carry its operator (">100", "1..5", "a;b",
    // "=" alone; typed_operators.h lists the forms); one chosen from the menu wins. Read by
    // GetCriteria, which then gives number, date, time and Boolean criteria fields text
    // fields, and text ones room for operators, ranges and lists beyond the column's Size.
    bool TypedOperators() const { return FTypedOperators; }
    void SetTypedOperators(bool Value) { FTypedOperators = Value; }
    // A date alone compared with a date-time field stands for that whole day.
    bool WholeDayDates() const { return FWholeDayDates; }
    void SetWholeDayDates(bool Value) { FWholeDayDates = Value; }
    // GetCriteria brings back the values, operators and requests of the last search on the
    // same dataset, to refine it.
    bool ModifyLast() const { return FModifyLast; }
    void SetModifyLast(bool Value) { FModifyLast = Value; }
    // Read by GetCriteria: text comparisons also ignore accents ("Emile" finds "Émile").
    bool AccentInsensitive() const { return FAccentInsensitive; }
    void SetAccentInsensitive(bool Value) { FAccentInsensitive = Value; }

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

    // --- several requests, counting, saved searches (criteria_requests.cpp) ----------------
    // In qsCriteria: keeps the criteria row as a request and starts an empty one (operators
    // back to " = ", not Omit). Execute then joins the requests with OR, each under its own
    // match mode, and takes out the records of Omit requests. False outside qsCriteria.
    bool NewRequest();
    // Requests of the search being entered, the criteria row included; 0 outside criteria mode.
    int RequestCount() const;
    // Whether the criteria row's request takes its records out instead of adding them.
    bool Omit() const { return FOmit; }
    void SetOmit(bool Value) { FOmit = Value; }
    // In qsCriteria: how many records of the target the criteria as they stand would give,
    // without leaving criteria mode or changing the target. -1 outside qsCriteria or when the
    // target would refuse the criteria.
    int CountMatches();
    // CountMatches as far as it is known now, never waiting: with nothing typed over a target
    // whose filter is off, the target's RecordCountEstimate (a paged table's estimate while
    // its count is on its way; the target's links hear RecordCountChanged when it is known);
    // otherwise the exact count CountMatches gives. Empty where CountMatches gives -1.
    std::optional<TCountEstimate> CountMatchesNow();
    // The last accepted search (every request's values, operators and field types, and the
    // options that gave its criteria their meaning) as a text to keep, or "" when there was none.
    std::string LastSearch() const;
    // Enters criteria mode with a search kept by LastSearch in the criteria row (and its other
    // requests kept), under the options saved with it (a search saved without them keeps the
    // tool's own). Every request is matched to the table by field name. False, with a warning
    // that says why, for a text that is no search, and, having applied nothing, when a saved
    // criterion cannot be applied as saved: its field is gone, renamed or of another type, or
    // its value no longer fits the field.
    bool LoadSearch(const std::string& Text);
    // LoadSearch, then SetFilter: the saved search applied again. False, with a warning, when
    // the search gives no condition at all.
    bool ApplySearch(const std::string& Text);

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
    // The same for field Index of a request (the criteria row's, or one kept).
    std::string BuildRequestCondition(int Index, const TCriteriaRequest& Request);
    // Whether the criterion of key field KeyIndex, with an operator other than Equal To,
    // builds a condition of its own; then a lookup on that key builds none.
    bool KeyOperatorDecides(int KeyIndex, const TCriteriaRequest& Request);
    // The name of a data field of the search being entered that holds a typed value but
    // takes no criterion (a blob or graphic), or "".
    std::string UnsearchableField() const;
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
    // CountMatches (Wait) or CountMatchesNow (not).
    std::optional<TCountEstimate> Matches(bool Wait);
    // The criteria row as a request: values as text, operators, match mode, Omit.
    TCriteriaRequest CurrentRequest() const;
    // Writes a request into the criteria row (fields matched by name; values that no longer
    // convert are left blank) and takes its operators, match mode and Omit.
    void RestoreRequest(const TCriteriaRequest& Request);
    // Puts a search back: its last request into the criteria row, the others kept.
    void RestoreSearch(const TCriteriaSearch& Search);
    // The filter text of every request with the saved filter around it, "" when none gives a
    // condition; Lines receives the display lines (with a heading per request when there are
    // several or one is Omit).
    std::string ComposeFilterText(std::vector<std::string>& Lines);
    // When a typed operator or a whole-day date applies to the criterion of column Name:
    // true, with Condition ("" when it builds nothing) and FLineText set.
    bool BuildOptInCondition(const TSvkData& Record, const std::string& Name,
                             const std::string& Label, const std::string& Value,
                             std::string& Condition);
    // Leaves the requests of the search being entered (ClearFilter's part of them).
    void DropRequests();
    // The options a saved search keeps, as the tool has them now; and set from one.
    TSearchOptions SearchOptions() const;
    void SetSearchOptions(const TSearchOptions& Options);
    // Each saved request laid out as the criteria table's fields, matched by name, its values
    // tried in those fields; false with Why (naming the request and criterion) when a saved
    // criterion cannot be applied as it was saved.
    bool MatchSavedSearch(const TCriteriaSearch& Saved, TCriteriaSearch& Matched, std::string& Why);

    // Ends criteria or filtered mode after the target or the swapped data source has gone:
    // touches neither object that went, and leaves the component inactive.
    void DropCriteriaMode(bool TargetGone, bool SourceGone);
    // Writes the target's filter text, options and Filtered back, swallowing any refusal; for
    // the paths that already carry an error or may not raise one.
    void RestoreTargetSettings(const std::string& Filter, TFilterOptions Options, bool Filtered);
    // Frees the criterion records hung on the criteria table's fields.
    void FreeCriterionRecords();
    // Keeps free notification of Component only while a reference of this one names it.
    void Track(TComponent* Component);
    void Untrack(TComponent* Component);

    bool FTypedOperators = false;
    bool FWholeDayDates = false;
    bool FModifyLast = false;
    bool FAccentInsensitive = false;
    bool FOmit = false;
    TCriteriaSearch FRequests;             // kept requests of the search being entered
    TCriteriaSearch FLastSearch;           // the last accepted search
    TSearchOptions FLastSearchOptions;     // the options it was built under
    TDataSet* FLastSearchTarget = nullptr; // the dataset it filtered (compared, never used)
};
