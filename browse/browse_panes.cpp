// The browser's panes over Qt widgets: a QScrollArea that keeps the focused control in view.
#include "browse_panes.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Calls a function on every resize of the widgets it watches.
class TResizeFilter : public QObject {
  public:
    TResizeFilter(QObject* Parent, std::function<void()> F) : QObject(Parent), FRun(std::move(F)) {}
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::Resize && FRun) {
            FRun();
        }
        return false;
    }

  private:
    std::function<void()> FRun;
};

} // namespace

TPane::TPane(TComponent* AOwner) : TWinControl(AOwner) {
    auto* W = new QWidget();
    W->setFocusPolicy(Qt::NoFocus);
    W->installEventFilter(new TResizeFilter(W, [this] {
        if (Resized) {
            Resized();
        }
    }));
    SetWidget(W);
}

TScrollPane::TScrollPane(TComponent* AOwner) : TWinControl(AOwner) {
    auto* Area = new QScrollArea();
    Area->setFocusPolicy(Qt::NoFocus);
    Area->setFrameShape(QFrame::NoFrame);
    Area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Area->setWidgetResizable(false);
    FContent = new QWidget();
    FContent->setObjectName("RecordForm");
    Area->setWidget(FContent);
    Area->viewport()->installEventFilter(new TResizeFilter(Area, [this] {
        if (Resized) {
            Resized();
        }
    }));
    // A control reached by Tab or by a shortcut is scrolled into view, whatever moved the focus.
    QWidget* Content = FContent;
    QObject::connect(qApp, &QApplication::focusChanged, Area,
                     [Area, Content](QWidget*, QWidget* Now) {
                         if (Now && Now != Content && Content->isAncestorOf(Now)) {
                             Area->ensureWidgetVisible(Now, 8, 8);
                         }
                     });
    SetWidget(Area);
}

QWidget* TScrollPane::ClientWidget() const {
    return FContent;
}

QScrollArea* TScrollPane::ScrollArea() const {
    return static_cast<QScrollArea*>(Widget());
}

int TScrollPane::ViewportWidth() const {
    return ScrollArea()->viewport()->width();
}

void TScrollPane::SetContentHeight(int Height) {
    FContent->resize(ViewportWidth(), Height);
}
