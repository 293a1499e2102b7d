// Writes the documentation's pictures, offscreen, from the real forms: the launcher, and each
// demonstration while browsing, in criteria mode with a criterion typed, and after Execute.
// Usage: demo_screenshots <output folder>; run beside Project1 (its form files and database).
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "db_controls.h"
#include "db_grid.h"
#include "demo_support.h"
#include "forms.h"
#include "std_controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

std::string OutDir;

void Settle() {
    for (int I = 0; I < 5; ++I) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

void Save(TCustomForm* Form, const std::string& Name) {
    Settle();
    const std::string Path = OutDir + "/" + Name + ".png";
    if (!Form->Widget()->grab().save(QString::fromStdString(Path))) {
        throw std::runtime_error("cannot write " + Path);
    }
    std::printf("wrote %s\n", Path.c_str());
}

void ClickOn(TControl* Control) {
    QTest::mouseClick(Control->Widget(), Qt::LeftButton);
    Settle();
}

// Types Text into Control as a user would, key by key into whatever has the focus.
void TypeKeys(const std::string& Text) {
    for (char C : Text) {
        QTest::keyClicks(QApplication::focusWidget(), QString(QChar(C)));
    }
    Settle();
}

void TypeInto(TWinControl* Control, const std::string& Text) {
    Control->SetFocus();
    Settle();
    TypeKeys(Text);
}

// Types Text into the grid's cell of column Col in its first row: F2 opens the cell editor,
// Return writes the text into the row.
void TypeIntoCell(TDBGrid* Grid, int Col, const std::string& Text, bool Leave) {
    Grid->SetFocus();
    Grid->SetSelectedIndex(Col);
    Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    TypeKeys(Text);
    if (Leave) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Settle();
    }
}

template <class TDemo> TDemo* OpenDemo() {
    auto* Demo = new TDemo(Form5);
    Demo->Show();
    if (!QTest::qWaitForWindowExposed(Demo->Widget())) {
        throw std::runtime_error("the demonstration's window did not show");
    }
    Settle();
    return Demo;
}

int ColumnOf(TDBGrid* Grid, const std::string& FieldName) {
    for (int I = 0; I < Grid->ColumnCount(); ++I) {
        if (Grid->Columns(I).FieldName() == FieldName) {
            return I;
        }
    }
    throw std::runtime_error("the grid has no column " + FieldName);
}

void Demo1() {
    TForm1* F = OpenDemo<TForm1>();
    Save(F, "demo1-browse");
    ClickOn(F->GetButt);
    TypeInto(F->DBEdit7, "Visa");
    Save(F, "demo1-criteria");
    ClickOn(F->SetButt);
    Save(F, "demo1-execute");
    delete F;
}

void Demo2() {
    TForm3* F = OpenDemo<TForm3>();
    Save(F, "demo2-browse");
    ClickOn(F->GetButt);
    TypeIntoCell(F->DBGrid1, ColumnOf(F->DBGrid1, "PaymentMethod"), "Visa", true);
    TypeIntoCell(F->DBGrid1, ColumnOf(F->DBGrid1, "ShipVIA"), "UPS", false);
    Save(F, "demo2-criteria");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ClickOn(F->SetButt);
    F->DBGrid1->SetSelectedIndex(0); // back to the first columns
    Save(F, "demo2-execute");
    delete F;
}

void Demo3() {
    TForm4* F = OpenDemo<TForm4>();
    Save(F, "demo3-browse");
    ClickOn(F->Button1);
    TypeIntoCell(F->DBGrid1, ColumnOf(F->DBGrid1, "LastName"), "Petrov", false);
    Save(F, "demo3-criteria");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ClickOn(F->Button2);
    Save(F, "demo3-execute");
    delete F;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    OutDir = argv[1];
    TApplication App;
    try {
        Application->Initialize();
        ApplyDemoApplicationIcon();
        Form5 = Application->CreateForm<TForm5>();
        dmDemo = Application->CreateForm<TdmDemo>();
        Form5->Show();
        if (!QTest::qWaitForWindowExposed(Form5->Widget())) {
            throw std::runtime_error("the launcher's window did not show");
        }
        Save(Form5, "launcher");
        Demo1();
        Demo2();
        Demo3();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "demo_screenshots: %s\n", E.what());
        return 1;
    }
    return 0;
}
