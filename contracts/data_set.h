// The dataset: a cursor over the visible records of a record store, with states, navigation,
// editing, events, fields, a filter and the data sources that carry its changes to controls.
#pragma once

#include "component.h"
#include "db_types.h"
#include "field_defs.h"
#include "locate_match.h"
#include "record_store.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDataSet;
class TDataSource;
class TField;
class TCompiledFilter;
class TPagedRecords;
struct TBoundFilter;

using TDataSetNotifyEvent = std::function<void(TDataSet*)>;

// Throws EDatabaseError with Message, prefixed by "Name: " when Component has a name.
[[noreturn]] void DatabaseError(const std::string& Message, const TComponent* Component = nullptr);

// What a dataset tells its data sources and through them their links.
enum TDataEvent : uint8_t {
    deFieldChange,      // a field of the current record changed (Info: the TField*)
    deRecordChange,     // the current record's values changed as a whole
    deDataSetChange,    // the visible records changed (open, filter, post, delete, refresh)
    deDataSetScroll,    // the cursor moved
    deLayoutChange,     // the fields changed
    deUpdateRecord,     // links must write pending control text into their fields now
    deUpdateState,      // State changed
    deActiveChange,     // opened or closed
    deRecordCountChange // the record count became known (it was an estimate until then)
};

#define SV_EVENT(Type, Name)                                                                       \
  public:                                                                                          \
    const Type& Name() const {                                                                     \
        return F##Name;                                                                            \
    }                                                                                              \
    void Set##Name(Type Value) {                                                                   \
        F##Name = std::move(Value);                                                                \
    }                                                                                              \
                                                                                                   \
  private:                                                                                         \
    Type F##Name;

class TDataSet : public TComponent {
  public:
    explicit TDataSet(TComponent* AOwner = nullptr);
    ~TDataSet() override;

    // --- lifecycle ---------------------------------------------------------------
    // Compiles a filter text that was set while closed (a rejected one raises and the dataset
    // stays closed) and opens the lookup datasets of lookup fields.
    void Open();
    // Drops a pending edit (without Cancel's events) and the records' view; default fields
    // (made from FieldDefs at Open) are destroyed, persistent ones stay.
    void Close();
    bool Active() const { return FState != dsInactive; }
    // While a form file is being read the value waits for Loaded, so that the persistent
    // fields and lookup datasets that the file gives later are in place when it opens.
    void SetActive(bool Value);
    void Loaded() override;
    TDataSetState State() const { return FState; }

    // --- navigation over visible records (RecNo is 1-based; 0 when empty) ----------
    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int Distance); // returns the distance moved
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    // Exact: on a paged table numbered from its end (after Last or a Locate near the end,
    // before the count is known) it waits for the count.
    int RecNo() const;
    void SetRecNo(int Value);
    // The current record's number as a grid or a navigator shows it, never waiting: RecNo,
    // or on a paged table numbered from its end the number counted back from the estimated
    // count (RecordCountEstimate), which moves when the count is known.
    int ShownRecNo() const;
    // Moves to record Value as ShownRecNo numbers them (a grid's row), never waiting.
    void SetShownRecNo(int Value);
    // Whether ShownRecNo is numbered from an estimated place rather than from the first
    // record: counted back from the estimated count (a paged table after Last, its count not
    // known yet), or around a record that Locate found far from the start (NumberedFromFound).
    bool NumberedFromEnd() const;
    // Whether ShownRecNo is numbered around a record that Locate found, its exact place (the
    // records before it) not known yet; it moves when that is known. NumberedFromEnd too.
    bool NumberedFromFound() const;
    // Every renumbering since Open added together (RecordsRenumbered): a record's ShownRecNo
    // less this stays the same while it is renumbered.
    long long RenumberedBy() const;
    // Visible records; in dsInsert the pending new record counts too (it is shown at RecNo()).
    int RecordCount() const;
    // The record count as far as it is known now, never waiting: a paged table whose count
    // has not been read yet gives an estimate and counts in the background; links hear
    // deRecordCountChange when the count is known. Exact otherwise, as RecordCount.
    TCountEstimate RecordCountEstimate() const;
    bool IsEmpty() const;
    // Whether only some records are held at a time and the others are read when reached (a
    // big table read a page at a time): reaching a far record may then take the database a
    // while, and the count may not be known yet.
    bool ReadsInPages() const { return PagedRecords() != nullptr; }

    // --- finding records -------------------------------------------------------------
    // Moves to the first visible record whose KeyFields (names separated by ';') hold
    // KeyValues (one per field, in each field's type; blank matches blank); the options apply
    // to text fields. A pending edit is posted first. False, the cursor left where it was,
    // when no record matches; a paged table asks its database.
    bool Locate(const std::string& KeyFields, const std::vector<TValue>& KeyValues,
                TLocateOptions Options = {});
    // The values of ResultFields (';'-separated) in the first visible record whose KeyFields
    // hold KeyValues, without moving or posting; empty when no record matches.
    std::vector<TValue> Lookup(const std::string& KeyFields, const std::vector<TValue>& KeyValues,
                               const std::string& ResultFields) const;

    // --- editing --------------------------------------------------------------------
    // Events: BeforeInsert, BeforeScroll, (dsInsert) OnNewRecord, AfterInsert, AfterScroll.
    void Insert(); // new empty record before the current one
    void Append(); // new empty record after the last one
    // BeforeEdit, (dsEdit) AfterEdit; on an empty dataset it starts an Insert instead.
    void Edit();
    // Writes the buffer: controls first write their pending text (deUpdateRecord), then
    // Required fields are checked ("Field 'CustNo' must have a value"), then InternalPost.
    // A refused post keeps the state and the typed values. BeforePost runs before the check.
    // While filtered, a posted record that does not match leaves the visible records.
    void Post();
    void Cancel(); // BeforeCancel, AfterCancel; nothing in dsBrowse
    // BeforeDelete, BeforeScroll, AfterDelete, AfterScroll; in dsInsert it cancels instead.
    void Delete();
    // Posts a pending edit or insert (used before moving or closing).
    void CheckBrowseMode();
    // Reads the records again from where they come from (a table's rows from its database);
    // a pending edit is posted first, the filter applies to the new records and the cursor
    // keeps its record number as far as there are records.
    void Refresh();
    // Whether records may be changed; false for read-only results.
    virtual bool CanModify() const { return true; }

    // --- fields -------------------------------------------------------------------------
    TFieldDefs& FieldDefs() { return FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField* Fields(int Index) const { return FFields.at(Index); }
    // Raises EDatabaseError "Field 'X' not found" (naming the dataset when it has a name).
    TField* FieldByName(const std::string& Name) const;
    TField* FindField(const std::string& Name) const; // exact spelling first, else any letter case; null
    // Creates one field per definition, owned by the dataset, replacing the existing fields.
    // Raises "Cannot perform this operation on an open dataset" when open.
    void CreateFieldsFromDefs();
    // Destroys every field; raises the same error when open.
    void DestroyFields();
    // True when the fields were given from outside (persistent fields).
    bool HasPersistentFields() const { return FPersistentFields; }

    // --- filter ------------------------------------------------------------------------------
    const std::string& Filter() const { return FFilter; }
    // On an active dataset the text is parsed, bound and compiled at once; a rejected text
    // raises EFilterError (message with position) and changes nothing. An empty text means no
    // filter. While Filtered, the visible records change and the cursor goes to the first.
    void SetFilter(const std::string& Value);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool Value);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions Value);
    // How many records Text under Options would select, without applying it; an empty text
    // counts every record. Raises EFilterError for a text that SetFilter would refuse.
    virtual size_t CountMatching(const std::string& Text, TFilterOptions Options) const;
    // Text bound to this dataset's fields as a filter of these options would bind it (for a
    // database to evaluate); null for an empty text. Throws EFilterError as SetFilter does.
    std::unique_ptr<TBoundFilter> BindFilterText(const std::string& Text,
                                                 TFilterOptions Options) const;

    // --- order ------------------------------------------------------------------------------
    // Shows the visible records ordered by the data field FieldName (values as stored: text by
    // character code, blanks first; reversed when Descending), ties in the records' own order;
    // "" gives back the records' own order. Kept through filtering and Refresh; a record posted
    // keeps its place until the order is set again. The cursor goes to the first record.
    // Raises EDatabaseError for a field that is not a data field of this dataset.
    virtual void SetSortOrder(const std::string& FieldName, bool Descending);
    const std::string& SortField() const { return FSortField; }
    bool SortDescending() const { return FSortDescending; }

    // --- controls ------------------------------------------------------------------------------
    void DisableControls(); // nested
    void EnableControls();  // the last one refreshes every control once
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // --- reading any visible record without moving the cursor (for grids) -----------------
    // RecNo is 1-based among visible records. The current record in dsEdit/dsInsert reads
    // the edit buffer (in dsInsert the new record is record RecNo() and the later ones move up
    // by one, as a grid shows them). Lookup fields give their looked-up result, calculated
    // fields run OnCalcFields for that record. Null when RecNo is out of range.
    TValue ValueAt(int RecNo, const TField* Field) const;
    std::string TextAt(int RecNo, const TField* Field) const;
    // Whether Field is NULL at RecNo as the database holds it: blank, and not a text read from
    // the database as the empty one (both are blank to IsNull, filters and posts). A lookup
    // field is NULL where its keys are; a calculated one never is.
    bool HoldsNullAt(int RecNo, const TField* Field) const;

    // --- events ---------------------------------------------------------------------------------
    SV_EVENT(TDataSetNotifyEvent, BeforeOpen)
    SV_EVENT(TDataSetNotifyEvent, AfterOpen)
    SV_EVENT(TDataSetNotifyEvent, BeforeClose)
    SV_EVENT(TDataSetNotifyEvent, AfterClose)
    SV_EVENT(TDataSetNotifyEvent, BeforeInsert)
    SV_EVENT(TDataSetNotifyEvent, AfterInsert)
    SV_EVENT(TDataSetNotifyEvent, BeforeEdit)
    SV_EVENT(TDataSetNotifyEvent, AfterEdit)
    SV_EVENT(TDataSetNotifyEvent, BeforePost)
    SV_EVENT(TDataSetNotifyEvent, AfterPost)
    SV_EVENT(TDataSetNotifyEvent, BeforeCancel)
    SV_EVENT(TDataSetNotifyEvent, AfterCancel)
    SV_EVENT(TDataSetNotifyEvent, BeforeDelete)
    SV_EVENT(TDataSetNotifyEvent, AfterDelete)
    SV_EVENT(TDataSetNotifyEvent, BeforeScroll)
    SV_EVENT(TDataSetNotifyEvent, AfterScroll)
    SV_EVENT(TDataSetNotifyEvent, OnNewRecord)
    // Sets the calculated fields of the record being read (their SetValue works only here).
    SV_EVENT(TDataSetNotifyEvent, OnCalcFields)

  public:
    // --- for fields, data sources and lookups ----------------------------------------------------
    // Value of a field in the current record (edit buffer when editing).
    TValue FieldValue(const TField* Field) const;
    // Writes into the edit buffer and raises deFieldChange.
    void SetFieldValue(TField* Field, const TValue& Value);
    // Looks up the record whose LookupKeyField value equals Key; returns ResultField's value,
    // null when none. Uses a hash of the key column, rebuilt when the dataset changed.
    TValue LookupValue(const std::string& KeyFieldName, const TValue& Key,
                       const std::string& ResultFieldName) const;
    // Store row behind a visible record number (1-based); SIZE_MAX for the pending new
    // record of dsInsert and for numbers out of range.
    size_t StoreRowOf(int RecNo) const;
    const TRecordStore& Store() const { return FStore; }

    void AddField(TField* Field);    // called by TField::SetDataSet
    void RemoveField(TField* Field); // called by TField::SetDataSet(nullptr) and ~TField
    void AddDataSource(TDataSource* Source);
    void RemoveDataSource(TDataSource* Source);
    // Sends Event to every data source. While controls are disabled only deUpdateRecord goes
    // out (typed text is never lost); the final EnableControls sends deActiveChange,
    // deLayoutChange or deUpdateState if one happened meanwhile, then one deDataSetChange.
    void DataEvent(TDataEvent Event, intptr_t Info = 0);

  protected:
    // Stores the order without applying it (a subclass that orders its records itself).
    void StoreSortOrder(const std::string& FieldName, bool Descending) {
        FSortField = FieldName;
        FSortDescending = Descending;
    }
    // Subclass hooks, in the order Open calls them: InternalInitFieldDefs fills FieldDefs from
    // the source; the base then gives the store one column per definition (storage class of its
    // type); InternalOpen fills the store rows (MutableStore(): Reserve, InsertRow, Set, or the
    // columns' vectors directly, keeping Nulls the same length); then the base creates default
    // fields (no fields given) or binds the persistent ones to the definitions by name.
    // An InternalOpen that (re)defines FieldDefs itself must Reset the store to match.
    virtual void InternalOpen() {}
    virtual void InternalClose() {}
    // Called with the final values before a posted record enters the store; throws to refuse
    // (leaving Values as they were). An insert may fill in values that the database gave
    // (a key the server generated).
    virtual void InternalPost(std::vector<TValue>& /*Values*/, bool /*Inserting*/,
                              size_t /*StoreRow*/) {}
    virtual void InternalDelete(size_t /*StoreRow*/) {}
    // Called when an edit or insert is cancelled, before the record goes back to browsing.
    virtual void InternalCancel() {}
    // Called before InternalOpen so that a subclass can define its fields from its source.
    virtual void InternalInitFieldDefs() {}
    // Refills the store from the source for Refresh; the records of a dataset that has no
    // source other than itself stay as they are.
    virtual void InternalRefresh() {}
    TRecordStore& MutableStore() { return FStore; }
    // The paged source numbered its records again, each By more than before (its count, which
    // its end was estimated from, is known): the cursor and a pending insert keep their record.
    void RecordsRenumbered(long long By);
    // Hands the visible records to a source that keeps only some of them in the store (null:
    // every record is in the store, the usual way). Set it in InternalOpen; Close drops it.
    void SetPagedRecords(TPagedRecords* Records);
    TPagedRecords* PagedRecords() const;
    // Call when store rows were given other records' values (a page read in over another):
    // lookups into this dataset and cached calculated values are made again.
    void StoreRowsReplaced();
    // Call after changing the store outside Open/Post/Delete (a refresh): lookups into this
    // dataset rebuild their hash, the filter re-selects, the cursor is kept in range and the
    // controls refresh.
    void NotifyStoreChanged();

  private:
    struct TPrivate;
    friend struct TDataSetAccess;

    // Shared steps of the public calls above.
    // One field per definition: Open's default fields and CreateFieldsFromDefs.
    void AddFieldsFromDefs();
    void FreeFields();         // detaches and deletes every field
    void CursorToFirst();      // cursor on the first visible record (none when empty)
    void SelectVisibleRows();  // the visible rows for FFiltered and the compiled filter
    void RefilterAndGoFirst(); // re-selects, then scrolls to the first record with its events
    void SortVisibleRows();    // orders P->Visible by the sort field (see SetSortOrder)
    void ChangeFilter(const std::string& Text, TFilterOptions Options);
    void StartInsert(bool Appending); // Insert and Append
    // The visible index of the first record matching, or -1 (Locate and Lookup).
    int FindRecordIndex(const std::string& KeyFields, const std::vector<TValue>& KeyValues,
                        TLocateOptions Options, bool Moving) const;
    // A paged source numbering its records from an estimated end counts them first (an
    // exact number, a write or a move from the start needs the records' absolute places).
    void ExactPositions() const;
    // SetRecNo (Shown: Value as ShownRecNo numbers the records).
    void MoveToRecNo(int Value, bool Shown);
    // Back to dsBrowse after Post, Cancel or Delete: drops the buffer and tells the sources.
    void ReturnToBrowse(TDataSetState Old, bool StoreChanged);
    std::unique_ptr<TPrivate> P; // implementation details: buffers, visible rows, lookup caches

    TDataSetState FState = dsInactive;
    bool FEof = true;
    bool FBof = true;
    TFieldDefs FFieldDefs;
    std::vector<TField*> FFields;
    bool FPersistentFields = false;
    std::string FFilter;
    bool FFiltered = false;
    std::string FSortField;
    bool FSortDescending = false;
    TFilterOptions FFilterOptions;
    int FDisableCount = 0;
    bool FStreamedActive = false;
    TRecordStore FStore;
};
