// Reading a table whole on a connection of its own, on another thread, while the table is
// shown a page at a time: the rows go into a store of their own, handed to the table's thread
// (through its event loop) once they are all in.
#pragma once

#include "db_types.h"
#include "record_store.h"

#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TEngine;
struct TAliasDef;

// What to read and how the rows are stored.
struct TBackgroundReadRequest {
    std::string Sql; // the SELECT of the store's columns, in the table's order
    // A statement giving a row when the table holds too many rows to be read (empty: none).
    std::string TooManySql;
    std::vector<TStorageClass> Classes; // the store's columns
    std::vector<TFieldType> Types;      // the type each store column holds
    std::vector<int> ResultColumns;     // store column c takes result column ResultColumns[c]
    std::string Context;                // "Cannot read table 'x' of database 'y'"
};

enum TBackgroundReadOutcome : uint8_t {
    boReading, // not ended yet
    boRead,    // every row is in
    boTooMany, // the table holds too many rows: nothing was read
    boFailed,  // the database refused, or the engine cannot read natively (Error says)
    boStopped  // given up before its end
};

class TBackgroundRead {
  public:
    // Starts Request on a clone of Source (a connection of Engine, alias definition Def) on a
    // thread of its own; Ended is called on this thread, from its event loop, once the read
    // ended whatever its outcome (never after Stop or destruction).
    TBackgroundRead(const TEngine& Engine, const QSqlDatabase& Source, const TAliasDef& Def,
                    TBackgroundReadRequest Request, std::function<void()> Ended);
    // Stops the read (the statement interrupted) and waits for its thread.
    ~TBackgroundRead();
    TBackgroundRead(const TBackgroundRead&) = delete;
    TBackgroundRead& operator=(const TBackgroundRead&) = delete;

    // boReading until the thread ended (Wait for it).
    TBackgroundReadOutcome Outcome() const;
    // Waits for the read to end, on this thread; the outcome then.
    TBackgroundReadOutcome Wait();
    // The rows read, once boRead (taken once: the read holds none after).
    TRecordStore TakeRows();
    // Why the read failed (boFailed).
    std::string Error() const;

  private:
    struct TJob;
    std::shared_ptr<TJob> FJob;
    std::unique_ptr<class QObject> FReceiver; // lives on this thread
};
