// Feedback on operations of the data layer that may take long (reading a big table whole): the
// platform layer installs an observer that shows the busy cursor at once and, after a moment, a
// progress indication with a way to cancel; the data layer reports how far it got and stops,
// raising EOperationCancelled, when the user cancels.
#pragma once

#include "db_types.h"

#include <cstddef>
#include <functional>
#include <string>

// Raised out of a long operation that the user cancelled.
class EOperationCancelled : public EDatabaseError {
  public:
    using EDatabaseError::EDatabaseError;
};

class TLongOperationObserver {
  public:
    virtual ~TLongOperationObserver() = default;
    // An operation starts (What: "Reading table 'orders.db'", beginning with its verb, which a
    // progress window shows as its title); Total rows when known, else 0.
    virtual void Begin(const std::string& What, size_t Total) = 0;
    // Done rows so far; false when the user asks to cancel.
    virtual bool Progress(size_t Done) = 0;
    virtual void End() = 0;
    // The operation waits for a statement that runs elsewhere (on a connection of its own):
    // called every few milliseconds meanwhile, so that the windows repaint; false when the
    // user asks to cancel.
    virtual bool Waiting() { return Progress(0); }
};

// The observer of every long operation (null: none, the default); returns the one before.
TLongOperationObserver* SetLongOperationObserver(TLongOperationObserver* Observer);

// One long operation, from construction to destruction; operations inside another one report
// as part of it.
class TLongOperation {
  public:
    TLongOperation(const std::string& What, size_t Total);
    ~TLongOperation();
    TLongOperation(const TLongOperation&) = delete;
    TLongOperation& operator=(const TLongOperation&) = delete;
};

// Whether a long operation is in progress on this thread. Code that runs from the events it
// lets through while it waits (timers, queued calls) must not change the datasets it may be
// working on, and should come back once it is over.
bool InLongOperation();
// Reports Done rows of the operation in progress, every few thousand rows (cheap otherwise);
// raises EOperationCancelled when the observer says cancel. Nothing happens outside an
// operation.
void ReportLongOperation(size_t Done);
// Waits inside the operation in progress until Ready(Ms), which waits at most Ms milliseconds,
// says that what it waits for is there; the observer hears between two waits. Raises
// EOperationCancelled when the user cancels (Ready is not asked again). Outside an operation,
// or without an observer, it only waits.
void WaitInLongOperation(const std::function<bool(int Ms)>& Ready);
