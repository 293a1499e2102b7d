// Busy cursor and progress window for the data layer's long operations.
#include "long_operation_feedback.h"

#include "forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

std::string OperationTitle(const std::string& What) {
    // The operation's verb, its first word ("Counting the records" -> "Counting"): the message
    // below says the rest.
    const size_t End = What.find(' ');
    return End == std::string::npos ? What : What.substr(0, End);
}

TLongOperationFeedback::TLongOperationFeedback(int DelayMs)
    : FDelayMs(DelayMs), FClock(std::make_unique<QElapsedTimer>()) {}

TLongOperationFeedback::~TLongOperationFeedback() = default;

void TLongOperationFeedback::Begin(const std::string& What, size_t Total) {
    FWhat = What;
    FTotal = Total;
    if (Screen) {
        FSavedCursor = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
    }
    FClock->start();
}

void TLongOperationFeedback::ShowWindowWhenDue() {
    if (!FWindow && FClock->elapsed() >= FDelayMs) {
        // A bar of the rows when their number is known, a busy bar otherwise.
        const int Max = FTotal > 0 && FTotal < size_t(INT32_MAX) ? int(FTotal) : 0;
        FWindow = std::make_unique<QProgressDialog>(QString::fromStdString(FWhat + "..."),
                                                    QStringLiteral("Cancel"), 0, Max);
        FWindow->setWindowTitle(QString::fromStdString(OperationTitle(FWhat)));
        FActiveBefore = QApplication::activeWindow();
        FWindow->setWindowModality(Qt::ApplicationModal);
        FWindow->setMinimumDuration(0);
        FWindow->show();
    }
}

bool TLongOperationFeedback::Progress(size_t Done) {
    ShowWindowWhenDue();
    if (FWindow) {
        if (FWindow->maximum() > 0) {
            FWindow->setValue(int(std::min<size_t>(Done, size_t(FWindow->maximum()))));
        }
        // The window paints and its Cancel is heard while the rows come in.
        QApplication::processEvents();
        return !FWindow->wasCanceled();
    }
    return true;
}

bool TLongOperationFeedback::Waiting() {
    ShowWindowWhenDue();
    if (!FWindow) {
        // Nothing to cancel yet, but the windows keep painting; what the user types waits.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }
    QApplication::processEvents();
    return !FWindow->wasCanceled();
}

void TLongOperationFeedback::End() {
    if (FWindow) {
        FWindow.reset();
        // The window that was active before the progress window is so again, at once, so that
        // the next key goes where the user was typing.
        if (FActiveBefore) {
            QApplication::setActiveWindow(FActiveBefore);
            FActiveBefore->activateWindow();
        }
        FActiveBefore = nullptr;
    }
    if (Screen) {
        Screen->SetCursor(TCursor(FSavedCursor));
    }
}

void InstallLongOperationFeedback() {
    static TLongOperationFeedback Feedback;
    SetLongOperationObserver(&Feedback);
}
