// The form and helpers of the TDBGrid tests: a grid over the in-memory orders, its view,
// typing as a user does and clicking rows.
#pragma once

#include "db_controls.h"
#include "db_grid.h"
#include "db_test_fixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

class DbGridTest : public DbFormTest {
  protected:
    TDBGrid* Grid = nullptr;

    void SetUp() override {
        DbFormTest::SetUp();
        Grid = Place<TDBGrid>(10, 10, 520, 300);
        Grid->SetDataSource(dsOrders);
    }

    QTableView* View() const { return qobject_cast<QTableView*>(Grid->Widget()); }

    std::vector<std::string> FieldNames() const {
        std::vector<std::string> Names;
        for (int I = 0; I < Grid->ColumnCount(); ++I) {
            Names.push_back(Grid->Columns(I).FieldName());
        }
        return Names;
    }

    std::vector<std::string> Titles() const {
        std::vector<std::string> Out;
        for (int C = 0; C < View()->model()->columnCount(); ++C) {
            Out.push_back(View()->model()->headerData(C, Qt::Horizontal).toString().toStdString());
        }
        return Out;
    }

    // Focuses the grid at a cell (Col: the model's column).
    void FocusCell(int Row, int Col) {
        ShowForm();
        Grid->SetFocus();
        View()->setCurrentIndex(View()->model()->index(Row, Col));
        ASSERT_TRUE(Grid->Focused());
    }

    QLineEdit* EditorLine() const {
        return Grid->InplaceEditor() ? qobject_cast<QLineEdit*>(Grid->InplaceEditor()->Widget())
                                     : nullptr;
    }

    // Types as a user does: each key goes to whatever has the focus then (the first key opens
    // the cell editor, which takes the focus).
    static void Type(const std::string& Text) {
        for (char C : Text) {
            QTest::keyClick(QApplication::focusWidget(), C);
        }
    }

    // Return in the cell editor: Qt ends the edit once the key has been handled.
    static void PressReturn() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    void ClickRow(int Row) {
        const QRect R = View()->visualRect(View()->model()->index(Row, 0));
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, R.center());
    }
};
