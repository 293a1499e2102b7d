// Message boxes and the one-line input box: through the scripted seam, and as the real Qt
// dialogs answered by a timer armed before they open.
#include "dialogs.h"
#include "ui_test_support.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Tests message boxes and the input box in two ways. With a scripted object in place the calls
// return queued answers and are recorded. Without one, real dialogs open and block the caller, so
// each test first arms WhenModal, whose timer fires inside the dialog's own event loop, reads the
// widgets and closes the dialog. Arming must therefore come before the blocking call, and the
// results are checked after it returns.
class DialogsTest : public ::testing::Test {
protected:
    // Runs Action on the modal dialog once it is open.
    static void WhenModal(std::function<void(QWidget*)> Action) {
        // The pending timer holds the poll; the poll itself only a weak reference, so nothing
        // is left behind once Action has run.
        auto Poll = std::make_shared<std::function<void()>>();
        // If the function held a strong reference to itself, the two would keep each other alive
        // for good.
        std::weak_ptr<std::function<void()>> Weak = Poll;
        *Poll = [Weak, Action]() {
            QWidget* W = QApplication::activeModalWidget();
            if (!W || !W->isVisible()) {
                // Tries again in 10 ms. The lock succeeds because the timer callback now running
                // still holds the poll, and the new timer takes over that ownership.
                QTimer::singleShot(10, [Self = Weak.lock()]() { (*Self)(); });
                return;
            }
            Action(W);
        };
        // Even with no delay this waits for an event loop to run, which here is the dialog's.
        QTimer::singleShot(0, [Poll]() { (*Poll)(); });
    }

    TTestApplication App;
};

TEST_F(DialogsTest, ScriptedSeamAnswersAndRecords) {
    TScriptedDialogs Dialogs;
    // Only one answer is queued for two message boxes, so the second falls back to its first
    // button and counts as the one in Unanswered.
    Dialogs.QueueMessageAnswer(mrCancel);
    EXPECT_EQ(MessageDlg("Really?", mtConfirmation, {mbOK, mbCancel}, 0), mrCancel);
    // Without a queued answer the first button answers.
    EXPECT_EQ(MessageDlg("No field", mtWarning, {mbOK}, 0), mrOk);
    ASSERT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Dialogs.Messages[1].Msg, "No field");
    EXPECT_EQ(Dialogs.Messages[1].DlgType, mtWarning);
    EXPECT_EQ(Dialogs.Messages[1].Buttons, (TMsgDlgButtons{mbOK}));
    EXPECT_EQ(Dialogs.Unanswered, 1);

    Dialogs.QueueInputOk("100");
    Dialogs.QueueInputCancel();
    EXPECT_EQ(InputBox("Between", "FROM Entered in the Field. TO to be Entered Here", ""), "100");
    // A cancelled input returns an empty string, not the start value that was passed in.
    EXPECT_EQ(InputBox("In", "Strings in Quotes", "start"), "");
    ASSERT_EQ(Dialogs.Inputs.size(), 2u);
    EXPECT_EQ(Dialogs.Inputs[0].Caption, "Between");
    EXPECT_EQ(Dialogs.Inputs[1].Prompt, "Strings in Quotes");
    EXPECT_EQ(Dialogs.Inputs[1].Value, "start");
}

TEST_F(DialogsTest, SeamIsPutBackWhenTheScriptGoes) {
    // Nested scripts must go in reverse order, each putting back the seam it found: Inner gives
    // way to Outer, and Outer to this one.
    TDialogSeam* Real = DialogSeam();
    {
        TScriptedDialogs Outer;
        {
            TScriptedDialogs Inner;
            EXPECT_EQ(DialogSeam(), &Inner);
        }
        EXPECT_EQ(DialogSeam(), &Outer);
    }
    EXPECT_EQ(DialogSeam(), Real);
}

TEST_F(DialogsTest, RealWarningBoxHasItsIconCaptionTextAndButton) {
    // The action copies what it reads into these locals, because the box is to be examined after
    // MessageDlg has returned.
    QString Title, Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    WhenModal([&](QWidget* W) {
        auto* Box = qobject_cast<QMessageBox*>(W);
        ASSERT_NE(Box, nullptr);
        Title = Box->windowTitle();
        Text = Box->text();
        Icon = Box->icon();
        for (QAbstractButton* B : Box->buttons()) {
            Buttons << B->text();
        }
        // The click ends the dialog, so it comes after everything has been read.
        Box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageDlg("Nothing to search for", mtWarning, {mbOK}, 0), mrOk);
    EXPECT_EQ(Title, "Warning");
    EXPECT_EQ(Text, "Nothing to search for");
    EXPECT_EQ(Icon, QMessageBox::Warning);
    EXPECT_EQ(Buttons.size(), 1);
}

TEST_F(DialogsTest, RealMessageBoxCaptionsAndResults) {
    struct TCase {
        TMsgDlgType Type;
        const char* Title;
        QMessageBox::StandardButton Press;
        int Result;
    };
    for (const TCase& C : {TCase{mtError, "Error", QMessageBox::Ok, mrOk},
                           TCase{mtInformation, "Information", QMessageBox::Ok, mrOk},
                           TCase{mtConfirmation, "Confirm", QMessageBox::No, mrNo},
                           TCase{mtConfirmation, "Confirm", QMessageBox::Yes, mrYes}}) {
        QString Title;
        WhenModal([&](QWidget* W) {
            auto* Box = qobject_cast<QMessageBox*>(W);
            ASSERT_NE(Box, nullptr);
            Title = Box->windowTitle();
            ASSERT_NE(Box->button(C.Press), nullptr);
            Box->button(C.Press)->click();
        });
        // The button pressed must be among those offered: a confirmation gets Yes and No, the
        // other types only OK.
        TMsgDlgButtons Buttons = C.Type == mtConfirmation ? TMsgDlgButtons{mbYes, mbNo} : TMsgDlgButtons{mbOK};
        EXPECT_EQ(MessageDlg("text", C.Type, Buttons, 0), C.Result) << C.Title;
        EXPECT_EQ(Title, C.Title);
    }
}

TEST_F(DialogsTest, RealInputBoxReturnsTheTypedLineOnOk) {
    QString Title, Prompt;
    bool OkIsDefault = false;
    WhenModal([&](QWidget* W) {
        Title = W->windowTitle();
        Prompt = W->findChild<QLabel*>()->text();
        auto* Edit = W->findChild<QLineEdit*>();
        auto* Box = W->findChild<QDialogButtonBox*>();
        OkIsDefault = Box->button(QDialogButtonBox::Ok)->isDefault();
        QTest::keyClicks(Edit, "100");
        // Return is sent to the edit instead of clicking OK, so this also shows that the default
        // button accepts the line.
        QTest::keyClick(Edit, Qt::Key_Return); // the default button
    });
    EXPECT_EQ(InputBox("Between", "FROM Entered in the Field. TO to be Entered Here", ""), "100");
    EXPECT_EQ(Title, "Between");
    EXPECT_EQ(Prompt, "FROM Entered in the Field. TO to be Entered Here");
    EXPECT_TRUE(OkIsDefault);
}

TEST_F(DialogsTest, RealInputBoxCancelOrCloseReturnsEmpty) {
    for (bool UseClose : {false, true}) {
        WhenModal([&](QWidget* W) {
            // Text is typed first, so an empty result proves that it was dropped.
            QTest::keyClicks(W->findChild<QLineEdit*>(), "typed");
            if (UseClose) {
                W->close();
            } else {
                W->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            }
        });
        EXPECT_EQ(InputBox("In", "Strings in Quotes", ""), "") << (UseClose ? "close" : "cancel");
    }
}

// The limit counts whole characters, not UTF-16 units or UTF-8 bytes. Each emoji here takes two
// units in a QString and four bytes in the result.
TEST_F(DialogsTest, RealInputBoxTakesAtMost255CharactersNeverHalfOfOne) {
    struct TCase {
        QString Typed;
        std::string Expected;
    };
    QString Long(300, QChar('x'));
    QString Emoji;
    for (int I = 0; I < 300; ++I) {
        // 300 emoji make 600 units; 255 of them are kept, which is 1020 bytes.
        Emoji += QString::fromUcs4(U"\U0001F600", 1);
    }
    // 254 letters and two emoji are 256 characters, so only the last emoji goes, leaving 258
    // bytes. A cut after 255 units would split the first emoji in half.
    QString Mixed = QString(254, QChar('a')) + QString::fromUcs4(U"\U0001F600\U0001F600", 2);
    for (const TCase& C : {TCase{Long, std::string(255, 'x')},
                           TCase{QString(255, QChar('y')), std::string(255, 'y')},
                           TCase{Emoji, [] {
                                     std::string S;
                                     for (int I = 0; I < 255; ++I) {
                                         S += "\xF0\x9F\x98\x80";
                                     }
                                     return S;
                                 }()},
                           TCase{Mixed, std::string(254, 'a') + "\xF0\x9F\x98\x80"}}) {
        WhenModal([&](QWidget* W) {
            auto* Edit = W->findChild<QLineEdit*>();
            // Inserts the whole text in one step, as pasting does, so the limit has to cut a long
            // text and not just refuse further keys.
            Edit->insert(C.Typed);
            W->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        std::string Got = InputBox("Long", "Type", "");
        // These sizes are bytes, and comparing them first gives a short message before the long
        // strings are printed.
        EXPECT_EQ(Got.size(), C.Expected.size());
        EXPECT_EQ(Got, C.Expected);
    }
}

} // namespace
