// The end-to-end fixture: a copy of the sample database behind the alias DBDEMOS, the real
// launcher and data module, and user-like helpers.
#include "demo_fixture.h"

#include "database_aliases.h"
#include "db_grid.h"
#include "std_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

namespace {

// The test program's QApplication, made before any test and destroyed after the last one while
// Qt's own globals still exist (a QApplication destroyed among the exit handlers can touch
// globals that went before it).
class TQtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!QApplication::instance()) {
            static int Argc = 1;
            static char Name[] = "demo_test";
            static char* Argv[] = {Name, nullptr};
            FApp = new QApplication(Argc, Argv);
        }
    }
    void TearDown() override {
        delete FApp;
        FApp = nullptr;
    }

  private:
    QApplication* FApp = nullptr;
};

[[maybe_unused]] ::testing::Environment* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

} // namespace

void TDemoFixture::SetUp() {
    FDb = std::make_unique<TTestDatabase>("DBDEMOS");
    Dialogs = std::make_unique<TScriptedDialogs>();
    Launcher = App->CreateForm<TForm5>();
    Module = App->CreateForm<TdmDemo>();
    Launcher->Show();
    Launcher->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Launcher->Widget()));
    TotalOrders = SqlCount("SELECT count(*) FROM \"orders.db\"");
    ASSERT_GT(TotalOrders, 0);
}

void TDemoFixture::TearDown() {
    delete Launcher;
    delete Module;
    Launcher = nullptr;
    Module = nullptr;
    Dialogs.reset();
    // The copy goes with the test; the alias leads to the program's own database again.
    FDb.reset();
}

std::vector<std::string> TDemoFixture::SqlColumn(const std::string& Sql) const {
    return SqlColumnAt(FDb->Location(), Sql);
}

void TDemoFixture::SqlExec(const std::string& Sql) const {
    SqlExecAt(FDb->Location(), Sql);
}

int TDemoFixture::SqlCount(const std::string& Sql) const {
    std::vector<std::string> V = SqlColumn(Sql);
    if (V.size() != 1) {
        throw std::runtime_error("expected one value from: " + Sql);
    }
    return std::stoi(V[0]);
}

void TDemoFixture::Focus(TWinControl* Control) {
    Control->SetFocus();
    for (int I = 0; I < 100 && Screen->ActiveControl() != Control; ++I) {
        QTest::qWait(10);
    }
    ASSERT_EQ(Screen->ActiveControl(), Control);
}

void TDemoFixture::ClickOn(TControl* Control) {
    QTest::mouseClick(Control->Widget(), Qt::LeftButton);
    QApplication::processEvents();
}

void TDemoFixture::ClickRadio(TControl* Group, const std::string& Caption) {
    for (QRadioButton* B : Group->Widget()->findChildren<QRadioButton*>()) {
        if (B->text().remove('&').toStdString() == Caption) {
            // On the indicator: a wide button takes clicks only on its indicator and text.
            QTest::mouseClick(B, Qt::LeftButton, Qt::NoModifier, QPoint(8, B->height() / 2));
            QApplication::processEvents();
            return;
        }
    }
    ADD_FAILURE() << "no radio button '" << Caption << "'";
}

void TDemoFixture::TypeInto(TWinControl* Control, const std::string& Text) {
    Focus(Control);
    for (char C : Text) {
        QTest::keyClicks(QApplication::focusWidget(), QString(QChar(C)));
    }
}

void TDemoFixture::Retype(TWinControl* Edit, const std::string& Text) {
    Focus(Edit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    TypeInto(Edit, Text);
}

void TDemoFixture::Press(TDBNavigator* Navigator, TNavigateBtn Button) {
    QList<QToolButton*> Buttons = Navigator->Widget()->findChildren<QToolButton*>();
    ASSERT_GT(Buttons.size(), int(Button));
    ASSERT_TRUE(Buttons[Button]->isEnabled()) << "navigator button " << int(Button);
    QTest::mouseClick(Buttons[Button], Qt::LeftButton);
    QApplication::processEvents();
}

void TDemoFixture::ChooseOperator(const std::string& Caption) {
    const size_t Before = Dialogs->Popups.size();
    Dialogs->QueuePopupChoice(Caption);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_GT(Dialogs->Popups.size(), Before) << "Ctrl+Alt opened no menu";
    // The scripted choice went to the first menu that opened (the Alt key itself goes down
    // with Ctrl held, and then F9 does); any later one was closed without a choice.
    EXPECT_EQ(Dialogs->PendingAnswers(), 0u);
}

int TDemoFixture::ColumnOf(TDBGrid* Grid, const std::string& FieldName) {
    for (int I = 0; I < Grid->ColumnCount(); ++I) {
        if (Grid->Columns(I).FieldName() == FieldName) {
            return I;
        }
    }
    return -1;
}

void TDemoFixture::TypeIntoCell(TDBGrid* Grid, const std::string& FieldName,
                                const std::string& Text) {
    const int Col = ColumnOf(Grid, FieldName);
    ASSERT_GE(Col, 0) << "the grid has no column " << FieldName;
    Focus(Grid);
    Grid->SetSelectedIndex(Col);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    TWinControl* Editor = Grid->InplaceEditor();
    ASSERT_NE(Editor, nullptr) << "F2 opened no cell editor";
    for (char C : Text) {
        QTest::keyClicks(QApplication::focusWidget(), QString(QChar(C)));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

void TDemoFixture::RunModal(TButton* Button, const std::function<void(TCustomForm*)>& Body) {
    const int FormsBefore = Screen->FormCount();
    bool Ran = false;
    QTimer::singleShot(0, [&] {
        TCustomForm* Demo = nullptr;
        for (int I = 0; I < 200 && !Demo; ++I) {
            for (int F = 0; F < Screen->FormCount(); ++F) {
                if (Screen->Forms(F)->Modal()) {
                    Demo = Screen->Forms(F);
                }
            }
            if (!Demo) {
                QTest::qWait(10);
            }
        }
        if (!Demo) {
            ADD_FAILURE() << "no modal form was shown";
            return;
        }
        Ran = true;
        EXPECT_EQ(Demo->Owner(), Launcher);
        EXPECT_EQ(QApplication::activeModalWidget(), Demo->Widget()->window());
        Demo->Widget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Demo->Widget()));
        Body(Demo);
        if (Demo->Widget()->isVisible()) {
            Demo->Widget()->close(); // the title bar's close box
        }
    });
    ClickOn(Button);
    EXPECT_TRUE(Ran);
    EXPECT_EQ(Screen->FormCount(), FormsBefore) << "the demonstration was not freed";
}
