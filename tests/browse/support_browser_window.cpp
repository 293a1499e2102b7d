// The browser tests' window driving (see browser_window.h).
#include "browser_window.h"

#include "db_controls.h"
#include "db_table.h"

#include <QApplication>
#include <QTest>

void TBrowserWindowTest::ShowBrowser(const std::string& Alias, const std::string& Table) {
    Form = new TBrowserForm(nullptr, Alias);
    ASSERT_TRUE(Form->OpenTable(Table));
    Form->Show();
    QWidget* Window = Form->Widget()->window();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    SettleReading();
}

void TBrowserWindowTest::SettleReading() {
    // While a record is edited the rows read wait for its end: nothing to wait for then.
    const auto Settled = [this] {
        const TTable* T = Form->Current().Table;
        return !Form->ReadingWhole() || (T && T->State() != dsBrowse);
    };
    ASSERT_TRUE(QTest::qWaitFor(Settled, 30000)) << "the table was never read whole";
}

void TBrowserWindowTest::TearDown() {
    delete Form;
    Form = nullptr;
}

void TBrowserWindowTest::Press(int Key, Qt::KeyboardModifiers Mods) {
    QWidget* Target = QApplication::focusWidget() ? QApplication::focusWidget() : Form->Widget();
    QTest::keyClick(Target, Qt::Key(Key), Mods);
    QApplication::processEvents();
    SettleReading();
}

void TBrowserWindowTest::ChooseTable(int Down) {
    Press(Qt::Key_T, Qt::ControlModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QWidget* List = QApplication::focusWidget(); // the popup's list has the focus
    ASSERT_NE(List, nullptr);
    for (int I = 0; I < Down; ++I) {
        QTest::keyClick(List, Qt::Key_Down);
    }
    QTest::keyClick(List, Qt::Key_Return);
    QApplication::processEvents();
    // Offscreen, the window is not made active again when the popup closes.
    Form->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    SettleReading();
}

void TBrowserWindowTest::TypeInto(const std::string& Field, const std::string& Text) {
    TWinControl* C = Form->Record().ControlOf(Field);
    ASSERT_NE(C, nullptr) << Field;
    QTest::mouseClick(C->Widget(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), C->Widget()) << Field;
    QTest::keyClick(C->Widget(), Qt::Key_A, Qt::ControlModifier);
    if (Text.empty()) {
        QTest::keyClick(C->Widget(), Qt::Key_Delete);
    }
    for (const QChar Ch : QString::fromStdString(Text)) {
        if (Ch.unicode() < 128) {
            QTest::keyClick(C->Widget(), Ch.toLatin1());
        } else {
            // A letter beyond ASCII, as a keyboard layout that has it types it.
            QTest::sendKeyEvent(QTest::Click, C->Widget(), Qt::Key_unknown, QString(Ch),
                                Qt::NoModifier);
        }
    }
    QTest::qWait(5); // the live count runs from the event loop
}

std::string TBrowserWindowTest::EditText(const std::string& Field) const {
    auto* Edit = dynamic_cast<TDBEdit*>(Form->Record().ControlOf(Field));
    return Edit ? Edit->Text() : "(no edit for " + Field + ")";
}

void TBrowserWindowTest::ReadPaged(size_t PageSize) {
    TTable* T = Form->Current().Table;
    T->Close();
    T->SetRowReading(rrPaged);
    T->SetPageSize(PageSize);
    T->SetCachedPages(3);
    T->Open();
    ASSERT_TRUE(T->Paging());
}
