// The screen object: the forms and data modules that exist, the focused control and the
// program-wide cursor.
#include "forms.h"
#include "same_text.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cctype>

namespace {

// Holds plain pointers to forms and data modules and deletes none of them. An entry has to be
// removed before its object dies, or the loops below would follow a dangling pointer.
TScreen TheScreen;


Qt::CursorShape CursorShape(TCursor C) {
    switch (C) {
    case crHourGlass:
        return Qt::WaitCursor;
    case -3: // crCross
        return Qt::CrossCursor;
    case -4: // crIBeam
        return Qt::IBeamCursor;
    case -21: // crHandPoint
        return Qt::PointingHandCursor;
    case -19: // crAppStart
        return Qt::BusyCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

TScreen* Screen = &TheScreen;

TCustomForm* TScreen::ActiveForm() const {
    QWidget* Active = QApplication::activeWindow();
    for (TCustomForm* F : FForms) {
        // Without the null test, a form that has no widget would match whenever Qt reports no
        // active window, since both pointers would be null.
        if (F->Widget() && F->Widget() == Active) {
            return F;
        }
    }
    // No active window (headless, or before activation): a shown modal form, else the form
    // shown last.
    if (QWidget* Modal = QApplication::activeModalWidget()) {
        for (TCustomForm* F : FForms) {
            if (F->Widget() == Modal) {
                return F;
            }
        }
    }
    // AddForm appends, so walking backwards makes the later added of two visible forms win.
    for (auto It = FForms.rbegin(); It != FForms.rend(); ++It) {
        if ((*It)->Widget() && (*It)->Widget()->isVisible()) {
            return *It;
        }
    }
    return nullptr;
}

TWinControl* TScreen::ActiveControl() const {
    TCustomForm* F = ActiveForm();
    return F ? F->ActiveControl() : nullptr;
}

void TScreen::SetCursor(TCursor V) {
    if (V == FCursor) {
        return;
    }
    // Override cursors need Qt's application object, so until one exists the value is only
    // recorded.
    if (!QGuiApplication::instance()) {
        FCursor = V;
        return;
    }
    // Qt stacks override cursors. Taking the old one off before the next goes on keeps this object
    // to one entry at a time, so crHourGlass followed by crDefault leaves none behind.
    if (FCursor != crDefault) {
        QGuiApplication::restoreOverrideCursor();
    }
    FCursor = V;
    if (V != crDefault) {
        QGuiApplication::setOverrideCursor(QCursor(CursorShape(V)));
    }
}

TDataModule* TScreen::FindDataModule(const std::string& Name) const {
    for (TDataModule* D : FDataModules) {
        if (SameText(D->Name(), Name)) {
            return D;
        }
    }
    return nullptr;
}

void TScreen::AddForm(TCustomForm* F) {
    FForms.push_back(F);
}

void TScreen::RemoveForm(TCustomForm* F) {
    // An unknown form is ignored, and the others keep their order, which ActiveForm depends on.
    FForms.erase(std::remove(FForms.begin(), FForms.end(), F), FForms.end());
}

void TScreen::AddDataModule(TDataModule* D) {
    FDataModules.push_back(D);
}

void TScreen::RemoveDataModule(TDataModule* D) {
    FDataModules.erase(std::remove(FDataModules.begin(), FDataModules.end(), D),
                       FDataModules.end());
}
