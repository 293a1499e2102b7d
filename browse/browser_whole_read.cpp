// The browser's table read whole behind its first page: the table opens paged and its first
// rows are painted at once; then every record is read in the background, and the table takes
// those rows when no record is being edited, the cursor, selection, filter and criteria kept.
// A read that fails (its server lost) is tried again a few times.
#include "browser_form.h"

#include "db_grid.h"
#include "long_operation.h"

#include <QEvent>
#include <QTableView>
#include <QTimer>

namespace {

// Runs a function once, after the first paint of the widget it watches.
class TAfterFirstPaint : public QObject {
  public:
    explicit TAfterFirstPaint(std::function<void()> Then) : FThen(std::move(Then)) {}
    bool eventFilter(QObject* Watched, QEvent* E) override {
        if (E->type() == QEvent::Paint && FThen) {
            Watched->removeEventFilter(this);
            // Once this paint is done: the rows are on the screen first.
            QTimer::singleShot(0, this, std::move(FThen));
            FThen = nullptr;
        }
        return false;
    }

  private:
    std::function<void()> FThen;
};

// A whole read that failed is started again this many times, the n-th after n times the pause.
constexpr int WholeReadTries = 5;
constexpr int WholeReadRetryMs = 1000;

} // namespace

void TBrowserForm::ReadWholeAfterFirstPaint() {
    if (!FCurrent.Table || !FCurrent.Table->Paging() || FCurrent.WholeReadLimit == 0) {
        return;
    }
    FWholeReadPlanned = true;
    FFirstPaintWatch = std::make_unique<TAfterFirstPaint>([this] { StartWholeRead(); });
    qobject_cast<QTableView*>(FGrid->Widget())
        ->viewport()
        ->installEventFilter(FFirstPaintWatch.get());
}

void TBrowserForm::StartWholeRead() {
    FWholeReadPlanned = false;
    if (FCurrent.Table && FCurrent.Table->Paging() && FCurrent.WholeReadLimit > 0) {
        FCurrent.Table->ReadWholeInBackground(FCurrent.WholeReadLimit,
                                              [this] { FTakeTimer->start(); });
    }
}

void TBrowserForm::TakeWholeRead() {
    TTable* T = FCurrent.Table;
    // While a record is edited, or the table is in the middle of a call of its own (an export),
    // the rows wait: the end of the edit, or of that call, comes back here.
    if (!T || !T->Paging()) {
        return;
    }
    if (InLongOperation()) {
        // Run from the events of a wait of the data layer (a count, a far jump) that may be
        // working on this very table: taken once that is over.
        QTimer::singleShot(50, FTakeTimer, [this] { FTakeTimer->start(); });
        return;
    }
    if (T->BackgroundReadOutcome() == boFailed) {
        // The server went away meanwhile (a failover, a session ended): the table stays paged,
        // which works as before, and the read is tried again a little later, a few times.
        if (FWholeReadTries < WholeReadTries) {
            ++FWholeReadTries;
            FWholeReadPlanned = true;
            FWholeReadRetry->start(WholeReadRetryMs * FWholeReadTries);
        }
        return;
    }
    T->AdoptWholeRead();
}

bool TBrowserForm::ReadingWhole() const {
    const TTable* T = FCurrent.Table;
    if (!T || !T->Paging()) {
        return false;
    }
    const TBackgroundReadOutcome Outcome = T->BackgroundReadOutcome();
    return FWholeReadPlanned || Outcome == boReading || Outcome == boRead;
}
