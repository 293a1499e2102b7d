// The criteria tool with the real Qt menu and dialogs instead of the scripted seam: Ctrl+Alt
// opens a real popup menu at the computed place, a choice made in it (also one that asks for
// a bound in the real input box) reaches the focused edit's field, and the filter error shows
// in a real message box.
#include "criteria_form.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Answers whatever popup or modal window shows while it is armed, every few milliseconds.
class TWindowAnswerer {
  public:
    std::function<void(QMenu*)> OnMenu;
    std::function<void(QWidget*)> OnModal;
    TWindowAnswerer() {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                if (Menu->isVisible() && OnMenu) {
                    OnMenu(Menu);
                }
            } else if (QWidget* Modal = QApplication::activeModalWidget()) {
                if (Modal->isVisible() && OnModal) {
                    OnModal(Modal);
                }
            }
        });
        FTimer.start();
    }

  private:
    QTimer FTimer;
};

QAction* ActionCaptioned(QMenu* Menu, const QString& Caption) {
    for (QAction* A : Menu->actions()) {
        if (QString(A->text()).remove('&') == Caption) {
            return A;
        }
    }
    return nullptr;
}

class RealDialogs : public TCriteriaForm {
  protected:
    void SetUp() override {
        TCriteriaForm::SetUp();
        SetDialogSeam(nullptr); // the scripted seam puts the real one back when it goes
    }
    // Ctrl+Alt+F9 on Edit; the first menu that opens gets Caption chosen, later ones are closed.
    void Choose(TDBEdit* Edit, const QString& Caption, TWindowAnswerer& Answerer) {
        Focus(Edit);
        Menus = 0;
        Answerer.OnMenu = [this, Caption](QMenu* Menu) {
            if (Menus++ == 0) {
                MenuAt = Menu->geometry().topLeft();
                QAction* A = ActionCaptioned(Menu, Caption);
                ASSERT_NE(A, nullptr) << Caption.toStdString();
                Menu->setActiveAction(A);
                QTest::keyClick(Menu, Qt::Key_Return);
            } else {
                Menu->close();
            }
        };
        QTest::keyClick(Edit->Widget(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
        Answerer.OnMenu = nullptr;
    }
    int Menus = 0;
    QPoint MenuAt;
};

TEST_F(RealDialogs, ARealMenuOpensAtTheComputedPlaceAndItsChoiceReachesTheField) {
    ASSERT_TRUE(Svr->GetCriteria());
    TWindowAnswerer Answerer;
    Choose(CustEdit, "Greater Than", Answerer);
    EXPECT_GE(Menus, 1);
    EXPECT_EQ(MenuAt, QPoint(CustEdit->Left() + CustEdit->Width() + Form->Left(),
                             CustEdit->Top() + Form->Top()));
    EXPECT_EQ(Svr->Criterion("CustNo")->OpText, " > ");
    EXPECT_EQ(Svr->Criterion("CustNo")->OpKind, okCompare);
}

TEST_F(RealDialogs, TheRealInputBoxGivesTheUpperBound) {
    ASSERT_TRUE(Svr->GetCriteria());
    TWindowAnswerer Answerer;
    QString Title, Prompt;
    Answerer.OnModal = [&](QWidget* Modal) {
        auto* Dialog = qobject_cast<QDialog*>(Modal);
        if (!Dialog) {
            return;
        }
        Title = Dialog->windowTitle();
        auto* Line = Dialog->findChild<QLineEdit*>();
        ASSERT_NE(Line, nullptr);
        Line->setText("2000");
        Dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
    Choose(CustEdit, "Between", Answerer);
    EXPECT_EQ(Title, "Between");
    EXPECT_EQ(Svr->Criterion("CustNo")->OpText, " B2000");
    EXPECT_EQ(Svr->Criterion("CustNo")->OpKind, okBetween);

    // Cancelled: the bare code, and still the field of the edit that had the focus.
    Answerer.OnModal = [&](QWidget* Modal) {
        if (auto* Dialog = qobject_cast<QDialog*>(Modal)) {
            Dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        }
    };
    Choose(ShipEdit, "Not In", Answerer);
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpText, "!I");
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpKind, okInList);
}

TEST_F(RealDialogs, TheFilterErrorShowsInARealMessageBox) {
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->SetOperator("CustNo", " I", okInList);
    TWindowAnswerer Answerer;
    QString Text, Title;
    Answerer.OnModal = [&](QWidget* Modal) {
        if (auto* Box = qobject_cast<QMessageBox*>(Modal)) {
            Text = Box->text();
            Title = Box->windowTitle();
            Box->button(QMessageBox::Ok)->click();
        }
    };
    EXPECT_FALSE(Svr->SetFilter());
    EXPECT_EQ(Title, "Warning");
    EXPECT_EQ(Text, "Filter Error\r\n\r\nCriteria entered does not seem to be valid\r\nCriteria to "
                    "be entered again.");
    EXPECT_EQ(Svr->State(), qsInactive);
}

} // namespace
