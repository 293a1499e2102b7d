// TDBNavigator: ten buttons that move through and edit the dataset of a data source, each
// with a drawn glyph, a tooltip and an accessible name, enabled as the dataset's state allows.
#include "db_control_support.h"
#include "db_controls.h"
#include "dialogs.h"
#include "forms.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <array>

namespace {

// Each button's number ties the parts together: it indexes the hints, the buttons and the enabled
// flags, and is cast to TNavigateBtn to choose the glyph and the action, so these must keep one
// order. A click goes through BtnClick to one call on the linked dataset and does not touch the
// buttons itself. The dataset's changes come back through the data link, whose callback makes
// UpdateButtons work out the flags afresh. The callback and the click handlers point into the
// control, so the destructor cuts them first.
constexpr int ButtonCount = 10;

const std::array<const char*, ButtonCount> Hints = {
    "First record",  "Prior record", "Next record", "Last record", "Insert record",
    "Delete record", "Edit record",  "Post edit",   "Cancel edit", "Refresh data"};

// The glyph of a button, drawn on a 16 by 16 grid in the palette's button text colour.
QIcon Glyph(TNavigateBtn Button, const QColor& Ink) {
    // 32 real pixels at a ratio of 2 give the 16 by 16 logical grid that the coordinates below
    // use, so the glyph stays sharp on dense screens.
    QPixmap Pix(32, 32);
    Pix.setDevicePixelRatio(2.0);
    Pix.fill(Qt::transparent);
    QPainter G(&Pix);
    G.setRenderHint(QPainter::Antialiasing);
    G.setPen(Qt::NoPen);
    G.setBrush(Ink);
    auto Triangle = [&](QPointF A, QPointF B, QPointF C) {
        QPainterPath Path;
        Path.moveTo(A);
        Path.lineTo(B);
        Path.lineTo(C);
        Path.closeSubpath();
        G.drawPath(Path);
    };
    // The filled shapes are drawn with the brush and no pen. The tick, the cross and the arc need
    // this pen instead, and set it in their own case.
    QPen Stroke(Ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (Button) {
    case nbFirst:
        G.drawRect(QRectF(4, 4, 2, 8));
        Triangle({12, 4}, {12, 12}, {6.5, 8});
        break;
    case nbPrior:
        Triangle({10.5, 4}, {10.5, 12}, {5, 8});
        break;
    case nbNext:
        Triangle({5.5, 4}, {5.5, 12}, {11, 8});
        break;
    case nbLast:
        Triangle({4, 4}, {4, 12}, {9.5, 8});
        G.drawRect(QRectF(10, 4, 2, 8));
        break;
    case nbInsert:
        G.drawRect(QRectF(7, 3, 2, 10));
        G.drawRect(QRectF(3, 7, 10, 2));
        break;
    case nbDelete:
        G.drawRect(QRectF(3, 7, 10, 2));
        break;
    case nbEdit:
        Triangle({3, 11}, {13, 11}, {8, 5});
        break;
    case nbPost:
        G.setPen(Stroke);
        G.setBrush(Qt::NoBrush);
        G.drawPolyline(QPolygonF({QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5)}));
        break;
    case nbCancel:
        G.setPen(Stroke);
        G.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        G.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        break;
    case nbRefresh:
        G.setPen(Stroke);
        G.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc starts at the top (90) and runs 270 degrees to three o'clock, leaving the upper
        // right quarter open for the arrowhead drawn next at its start.
        G.drawArc(QRectF(3.5, 3.5, 9, 9), 90 * 16, 270 * 16);
        G.setPen(Qt::NoPen);
        G.setBrush(Ink);
        Triangle({8, 1.5}, {8, 6.5}, {11.5, 4});
        break;
    }
    // The painter must let go of the pixmap before the icon copies it.
    G.end();
    return QIcon(Pix);
}

// Hears every change that can alter which buttons apply.
class TNavDataLink : public TDataLink {
  public:
    // May be empty: Fire checks it, and the destructor clears it before the link is detached.
    std::function<void()> OnChange;

  protected:
    void ActiveChanged() override { Fire(); }
    void DataSetChanged() override { Fire(); }
    void DataSetScrolled(int) override { Fire(); }
    void EditingChanged() override { Fire(); }
    void RecordCountChanged() override { Fire(); }

  private:
    void Fire() {
        if (OnChange) {
            OnChange();
        }
    }
};

} // namespace

struct TDBNavigator::TPrivate {
    QWidget* Panel = new QWidget;
    std::array<QToolButton*, ButtonCount> Buttons{};
    TNavDataLink Link;
    bool ConfirmDelete = true;

    // Without an active dataset D is null and each flag comes out false, because every condition
    // tests D first, directly or through CanModify.
    void UpdateButtons() {
        TDataSet* D = Link.Active() ? Link.DataSet() : nullptr;
        const bool Editing = D && (D->State() == dsEdit || D->State() == dsInsert);
        const bool CanModify = D && D->CanModify();
        // The edges by the cursor's place, not only by Bof and Eof: a move that ends on the
        // first or last record without trying to pass it leaves them unset.
        const bool Up = D && !D->Bof() && D->ShownRecNo() > 1;
        // The count as far as known (a paged table's may still be on its way): the edge
        // is the last record only once the count is exact.
        const TCountEstimate Count = D ? D->RecordCountEstimate() : TCountEstimate{};
        // With an exact count of 5, record 4 leaves Next and Last enabled and record 5 disables
        // them, even while Eof is unset. If the count is not exact, Eof alone decides.
        const bool Down =
            D && !D->Eof() &&
            (Count.Kind != TCountEstimate::ceExact || size_t(D->ShownRecNo()) < Count.Records);
        // The order is that of the buttons. Insert stays available during an edit, Edit gives way
        // to Post and Cancel, and Refresh waits until the edit is over. IsEmpty is asked only
        // after CanModify, which guarantees that D is not null.
        const std::array<bool, ButtonCount> On = {Up,
                                                  Up,
                                                  Down,
                                                  Down,
                                                  CanModify,
                                                  CanModify && !D->IsEmpty(),
                                                  CanModify && !Editing,
                                                  CanModify && Editing,
                                                  CanModify && Editing,
                                                  D && !Editing};
        for (int I = 0; I < ButtonCount; ++I) {
            Buttons[I]->setEnabled(On[I]);
        }
    }
};

TDBNavigator::TDBNavigator(TComponent* AOwner)
    : TWinControl(AOwner), P(std::make_unique<TPrivate>()) {
    auto* Row = new QHBoxLayout(P->Panel);
    Row->setContentsMargins(0, 0, 0, 0);
    Row->setSpacing(0);
    const QColor Ink = P->Panel->palette().color(QPalette::ButtonText);
    for (int I = 0; I < ButtonCount; ++I) {
        auto* B = new QToolButton(P->Panel);
        const auto Button = static_cast<TNavigateBtn>(I);
        B->setIcon(Glyph(Button, Ink));
        B->setToolTip(Hints[I]);
        B->setAccessibleName(Hints[I]);
        B->setObjectName(QString("nav_%1").arg(I));
        B->setFocusPolicy(Qt::NoFocus); // the buttons never take the focus from an edit
        B->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        B->setAutoRaise(false);
        // Button is captured by value, since the loop variable is gone when the click comes.
        // BtnClick catches nothing itself, so the click handler wraps it in SafeCall, while code
        // that calls BtnClick directly gets the dataset's exceptions.
        QObject::connect(B, &QToolButton::clicked, B,
                         [this, Button] { SafeCall([&] { BtnClick(Button); }); });
        Row->addWidget(B);
        P->Buttons[I] = B;
    }
    SetWidget(P->Panel);
    SetTabStop(false); // as the platform's navigator: clicking a button leaves the focus alone
    P->Link.OnChange = [this] { P->UpdateButtons(); };
    // No link event has arrived yet, so the starting state is set by hand.
    P->UpdateButtons();
}

TDBNavigator::~TDBNavigator() {
    // The callback goes first, so that events caused by detaching the link cannot run
    // UpdateButtons during destruction.
    P->Link.OnChange = nullptr;
    P->Link.SetDataSource(nullptr);
    for (QToolButton* B : P->Buttons) {
        // The click handlers hold this control's pointer, so they are cut off here in case a
        // button outlives it.
        QObject::disconnect(B, &QToolButton::clicked, nullptr, nullptr);
    }
}

TDataSource* TDBNavigator::DataSource() const {
    return P->Link.DataSource();
}

// Null detaches the navigator. For a real source, FreeNotification asks to be told of its
// destruction, which Notification answers by clearing the link.
void TDBNavigator::SetDataSource(TDataSource* V) {
    if (V) {
        FreeNotification(V);
    }
    P->Link.SetDataSource(V);
    P->UpdateButtons();
}

// Checks only that the dataset is active, not whether the button is enabled, so a call from code
// can reach the dataset with a button that is greyed out.
void TDBNavigator::BtnClick(TNavigateBtn Button) {
    TDataSet* D = P->Link.DataSet();
    if (!D || !D->Active()) {
        return;
    }
    switch (Button) {
    case nbFirst:
        D->First();
        break;
    case nbPrior:
        D->Prior();
        break;
    case nbNext:
        D->Next();
        break;
    case nbLast:
        D->Last();
        break;
    case nbInsert:
        D->Insert();
        break;
    case nbDelete:
        // With ConfirmDelete off the condition is already met at its first half and no box
        // appears.
        if (!P->ConfirmDelete ||
            MessageDlg("Delete record?", mtConfirmation, {mbOK, mbCancel}, 0) != mrCancel) {
            D->Delete();
        }
        break;
    case nbEdit:
        D->Edit();
        break;
    case nbPost:
        D->Post();
        break;
    case nbCancel:
        D->Cancel();
        break;
    case nbRefresh:
        D->Refresh();
        break;
    }
}

// Looks at the button's state only up to the panel, so a disabled panel or form does not hide what
// UpdateButtons decided. A button number outside the array makes at() throw.
bool TDBNavigator::ButtonEnabled(TNavigateBtn Button) const {
    return P->Buttons.at(Button)->isEnabledTo(P->Panel);
}

std::string TDBNavigator::ButtonHint(TNavigateBtn Button) const {
    return Hints.at(Button);
}

bool TDBNavigator::ConfirmDelete() const {
    return P->ConfirmDelete;
}

void TDBNavigator::SetConfirmDelete(bool V) {
    P->ConfirmDelete = V;
}

void TDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    // Only the pointer is compared, so the check does not read from the component being removed.
    if (Operation == opRemove && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
}
