// The feedback on a long read: the busy cursor at once, the progress window once the read has
// lasted a moment, and its Cancel button, clicked with the mouse, stopping the read.
#include "long_operation_feedback.h"
#include "ui_test_support.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(LongOperationFeedback, BusyCursorAtOnceThenAProgressWindowWhoseCancelStopsTheRead) {
    TTestApplication App;
    TLongOperationFeedback Feedback(50);
    TLongOperationObserver* Before = SetLongOperationObserver(&Feedback);
    Screen->SetCursor(crArrow);
    {
        const TLongOperation Reading("Reading table 'orders.db'", 100000);
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        ReportLongOperation(4096);
        EXPECT_EQ(Feedback.Window(), nullptr) << "no window for a short read";
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        ReportLongOperation(8192);
        QProgressDialog* Window = Feedback.Window();
        ASSERT_NE(Window, nullptr);
        EXPECT_TRUE(Window->isVisible());
        EXPECT_EQ(Window->maximum(), 100000);
        EXPECT_EQ(Window->value(), 8192);
        EXPECT_TRUE(Window->labelText().contains("orders.db"));
        QPushButton* Cancel = Window->findChild<QPushButton*>();
        ASSERT_NE(Cancel, nullptr);
        QTest::mouseClick(Cancel, Qt::LeftButton);
        EXPECT_THROW(ReportLongOperation(12288), EOperationCancelled);
    }
    EXPECT_EQ(Feedback.Window(), nullptr);
    EXPECT_EQ(Screen->Cursor(), crArrow);
    SetLongOperationObserver(Before);
}

// The window is titled by the operation it waits for, its text saying the rest: a count, a far
// jump, a read and an export each have their own title.
TEST(LongOperationFeedback, TheProgressWindowIsTitledByItsOperation) {
    TTestApplication App;
    TLongOperationFeedback Feedback(0);
    TLongOperationObserver* Before = SetLongOperationObserver(&Feedback);
    const std::pair<const char*, const char*> Cases[] = {
        {"Counting the records", "Counting"},     {"Moving to record 2500001", "Moving"},
        {"Reading table 'orders.db'", "Reading"}, {"Reading the result of 'Query1'", "Reading"},
        {"Exporting 12 records", "Exporting"},
    };
    for (const auto& [What, Title] : Cases) {
        SCOPED_TRACE(What);
        QString Shown;
        QString Said;
        {
            const TLongOperation Operation(What, 0);
            WaitInLongOperation([&](int) {
                if (QProgressDialog* Window = Feedback.Window(); Window && Window->isVisible()) {
                    Shown = Window->windowTitle();
                    Said = Window->labelText();
                    return true;
                }
                return false;
            });
        }
        EXPECT_EQ(Shown.toStdString(), Title);
        EXPECT_EQ(Said.toStdString(), std::string(What) + "...");
        EXPECT_EQ(Feedback.Window(), nullptr);
    }
    SetLongOperationObserver(Before);
}

} // namespace
