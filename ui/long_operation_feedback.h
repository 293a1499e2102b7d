// What a user sees while the data layer works long: the busy cursor at once, and when the work
// lasts longer than a moment a progress window whose Cancel stops it.
#pragma once

#include "long_operation.h"

#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

class QElapsedTimer;
class QProgressDialog;

class TLongOperationFeedback final : public TLongOperationObserver {
  public:
    // The progress window appears once an operation has lasted DelayMs.
    explicit TLongOperationFeedback(int DelayMs = 400);
    ~TLongOperationFeedback() override;
    void Begin(const std::string& What, size_t Total) override;
    bool Progress(size_t Done) override;
    void End() override;
    bool Waiting() override;
    // The progress window while it is shown (for tests), else null.
    QProgressDialog* Window() const { return FWindow.get(); }

  private:
    void ShowWindowWhenDue();
    int FDelayMs;
    std::string FWhat;
    size_t FTotal = 0;
    int FSavedCursor = 0;
    std::unique_ptr<QElapsedTimer> FClock;
    std::unique_ptr<QProgressDialog> FWindow;
    QPointer<QWidget> FActiveBefore;
};

// The progress window's title for an operation: its first word, the verb its text begins with
// ("Reading", "Counting", "Moving", "Exporting").
std::string OperationTitle(const std::string& What);

// Installs one feedback for the whole program (TApplication::Initialize does).
void InstallLongOperationFeedback();
