// A source that keeps only some of a dataset's records in its store at a time (a big table
// read a page at a time): the dataset asks it how many records are visible and in which store
// row a record is, and it reads the record in when it is not there.
#pragma once

#include "db_types.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

inline constexpr size_t PagedNoRecord = std::numeric_limits<size_t>::max();

class TPagedRecords {
  public:
    virtual ~TPagedRecords() = default;
    // Visible records, the dataset's filter applied.
    virtual size_t Count() const = 0;
    // Count() as far as it is known now without asking the database for a walk; when not
    // exact, the count is asked in the background and the dataset hears when it is known.
    virtual TCountEstimate EstimatedCount() const = 0;
    // Whether visible record Index exists; answered without counting every record where the
    // pages read tell.
    virtual bool HasRecord(size_t Index) const = 0;
    // The index of the last visible record (PagedNoRecord when there is none), found without
    // counting the records where the source can: it may then number them from an estimated
    // end (CountedFromEnd) until the count is known.
    virtual size_t LastRecord() const = 0;
    // Whether the indices are numbered from an estimated place: counted back from an
    // estimated end (the last record is Count estimated - 1), or around a record found far
    // from both ends (CountedFromFound): each index then moves by the same amount when the
    // count, or that record's place, is known, and the dataset hears it
    // (TDataSet::RecordsRenumbered). ExactPlaces() and Count() end it.
    virtual bool CountedFromEnd() const = 0;
    // Whether the indices are numbered around a record found far from both ends, its place
    // (the records before it) not known yet; CountedFromEnd() is true then too.
    virtual bool CountedFromFound() const { return false; }
    // Gives every index its exact place, waiting for what that needs (the count, or the
    // place of the record found), and renumbers; nothing when the indices are exact.
    virtual void ExactPlaces() const { Count(); }
    // The store row holding visible record Index (0-based, < Count()), read in when needed.
    // Reading in may replace other rows of the store; a row number stays good until the next
    // call.
    virtual size_t StoreRow(size_t Index) const = 0;
    // Visible record Index was posted and its store row holds the new values. Returns the
    // record's index now, or PagedNoRecord when it no longer matches the filter.
    virtual size_t Edited(size_t Index) = 0;
    // A new record with Values was posted where visible record Index stood (Count() when
    // appended). Returns its index, or PagedNoRecord when it does not match the filter.
    virtual size_t Inserted(size_t Index, const std::vector<TValue>& Values) = 0;
    // Visible record Index was deleted.
    virtual void Deleted(size_t Index) = 0;
    // The filter or Filtered changed: select the records again.
    virtual void FilterChanged() = 0;
    // For a lookup into the dataset: the store row of a record, filtered or not, whose store
    // columns Columns hold Keys (read in when needed); PagedNoRecord when there is none.
    virtual size_t FindRecord(const std::vector<int>& Columns, const TValue* Keys) const = 0;
    // For Locate: the visible index of the first visible record whose store columns Columns
    // match Keys (LocateMatches, with Caseless and Partial for text columns), found without
    // reading every record; PagedNoRecord when none; nothing when the dataset must look
    // through its records itself. Moving: the cursor goes there next, so the source may
    // number its records from the end to place it without counting them.
    // For Lookup: the store row of the first visible record whose store columns Columns
    // match Keys, as LocateRecord finds it but never changing the numbering (the row is good
    // until the next call); PagedNoRecord when none; nothing when the dataset must find its
    // visible index instead (LocateRecord without Moving).
    virtual std::optional<size_t> LookupRecord(const std::vector<int>& Columns,
                                               const std::vector<TValue>& Keys, bool Caseless,
                                               bool Partial) const {
        (void)Columns, (void)Keys, (void)Caseless, (void)Partial;
        return std::nullopt;
    }
    virtual std::optional<size_t> LocateRecord(const std::vector<int>& Columns,
                                               const std::vector<TValue>& Keys, bool Caseless,
                                               bool Partial, bool Moving) const = 0;
};
