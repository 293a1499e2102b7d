// TControl and TWinControl: a Qt widget at a stored pixel position inside its parent's widget,
// with the platform's parent font and colour, visibility, tab order and focus.
#include "controls.h"

#include "forms.h"
#include "qt_bridge.h"
#include "ui_internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace {

// Every live control by its widget: focus and key events arrive as widgets, handlers want
// controls.
QHash<const QWidget*, TControl*>& WidgetMap() {
    static QHash<const QWidget*, TControl*> Map;
    return Map;
}

} // namespace

TWinControl*& LastFocusedControl() {
    static TWinControl* Last = nullptr;
    return Last;
}

// ---------------------------------------------------------------------------------------------
// Colours and fonts

QPalette::ColorRole SystemColorRole(TColor Color) {
    if ((static_cast<uint32_t>(Color) & 0xFF000000u) != 0xFF000000u) {
        return QPalette::NoRole;
    }
    switch (Color & 0xFF) {
    case 0x00: // clScrollBar
        return QPalette::Mid;
    case 0x01: // clBackground
        return QPalette::Dark;
    case 0x02: // clActiveCaption
    case 0x0D: // clHighlight
        return QPalette::Highlight;
    case 0x04: // clMenu
    case 0x0F: // clBtnFace
        return QPalette::Window;
    case 0x05: // clWindow
        return QPalette::Base;
    case 0x06: // clWindowFrame
    case 0x15: // cl3DDkShadow
        return QPalette::Shadow;
    case 0x07: // clMenuText
    case 0x08: // clWindowText
        return QPalette::WindowText;
    case 0x09: // clCaptionText
    case 0x0E: // clHighlightText
        return QPalette::HighlightedText;
    case 0x10: // clBtnShadow
        return QPalette::Dark;
    case 0x11: // clGrayText
        return QPalette::PlaceholderText;
    case 0x12: // clBtnText
        return QPalette::ButtonText;
    case 0x14: // clBtnHighlight
        return QPalette::Light;
    case 0x16: // cl3DLight
        return QPalette::Midlight;
    case 0x17: // clInfoText
        return QPalette::ToolTipText;
    case 0x18: // clInfoBk
        return QPalette::ToolTipBase;
    default:
        return QPalette::Window;
    }
}

QColor ColorToQColor(TColor Color) {
    QPalette::ColorRole Role = SystemColorRole(Color);
    if (Role != QPalette::NoRole) {
        return QApplication::palette().color(QPalette::Active, Role);
    }
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

QFont FontToQFont(const TFont& Font) {
    QFont F;
    const std::string& N = Font.Name;
    if (N == "MS Sans Serif" || N == "Microsoft Sans Serif" || N == "Tahoma" || N == "Arial" ||
        N == "Segoe UI" || N.empty()) {
        // Liberation Sans has the narrow metrics these layouts were made for; the desktop's
        // sans font stands in where it is missing.
        F.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
        F.setStyleHint(QFont::SansSerif);
    } else if (N == "Courier New" || N == "Courier" || N == "Fixedsys") {
        F.setFamily(QStringLiteral("Monospace"));
        F.setStyleHint(QFont::Monospace);
    } else if (N == "Times New Roman" || N == "MS Serif") {
        F.setFamily(QStringLiteral("Serif"));
        F.setStyleHint(QFont::Serif);
    } else {
        F.setFamily(ToQString(N));
    }
    // A positive Height is the cell height, internal leading included; the character height is
    // about four fifths of it.
    int Pixels = Font.Height < 0 ? -Font.Height : (Font.Height * 4 + 2) / 5;
    F.setPixelSize(std::max(1, Pixels));
    F.setBold(Font.Style & (1u << fsBold));
    F.setItalic(Font.Style & (1u << fsItalic));
    F.setUnderline(Font.Style & (1u << fsUnderline));
    F.setStrikeOut(Font.Style & (1u << fsStrikeOut));
    return F;
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    if (LastFocusedControl() == this) {
        LastFocusedControl() = nullptr;
    }
    if (FParent) {
        FParent->RemoveControl(this);
        FParent = nullptr;
    }
    if (FWidget) {
        WidgetMap().remove(FWidget);
        QObject::disconnect(FWidget, &QObject::destroyed, nullptr, nullptr);
        delete FWidget;
        FWidget = nullptr;
    }
}

TControl* TControl::FromWidget(const QWidget* Widget) {
    const auto& Map = WidgetMap();
    for (const QWidget* W = Widget; W; W = W->parentWidget()) {
        auto It = Map.constFind(W);
        if (It != Map.constEnd()) {
            return It.value();
        }
    }
    return nullptr;
}

void TControl::SetWidget(QWidget* AWidget) {
    FWidget = AWidget;
    WidgetMap().insert(AWidget, this);
    QObject::connect(AWidget, &QObject::destroyed, [this, AWidget]() {
        WidgetMap().remove(AWidget);
        if (FWidget == AWidget) {
            FWidget = nullptr;
        }
    });
    if (FParent) {
        AWidget->setParent(FParent->ClientWidget());
    }
    if (!AWidget->isWindow()) {
        AWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
    }
    AWidget->setEnabled(FEnabled);
    if (auto* W = dynamic_cast<TWinControl*>(this)) {
        W->ApplyFocusPolicy();
    } else {
        AWidget->setFocusPolicy(Qt::NoFocus);
    }
    FontChanged();
    ColorChanged();
    CaptionChanged();
    if (AWidget->parentWidget()) {
        AWidget->setVisible(FVisible);
    }
}

void TControl::StoreBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) {
        return;
    }
    if (FParent) {
        FParent->RemoveControl(this);
    }
    FParent = AParent;
    if (FWidget) {
        FWidget->setParent(AParent ? AParent->ClientWidget() : nullptr);
        if (AParent) {
            FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
        }
    }
    if (AParent) {
        AParent->InsertControl(this);
        if (FParentFont) {
            FFont = AParent->Font();
            FontChanged();
        }
        if (FParentColor) {
            FColor = AParent->Color();
            ColorChanged();
        }
        if (FWidget) {
            FWidget->setVisible(FVisible);
        }
    }
}

void TControl::SetParentComponent(TComponent* AParent) {
    if (auto* W = dynamic_cast<TWinControl*>(AParent)) {
        SetParent(W);
    }
}

TCustomForm* TControl::ParentForm() const {
    const TControl* C = this;
    while (C->FParent) {
        C = C->FParent;
    }
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(C));
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    StoreBounds(ALeft, ATop, AWidth, AHeight);
    if (FWidget && !FWidget->isWindow()) {
        FWidget->setGeometry(ALeft, ATop, AWidth, AHeight);
    }
}

void TControl::SetVisible(bool V) {
    FVisible = V;
    if (!FWidget) {
        return;
    }
    // A control without a parent has no place yet: showing its widget would open a window.
    if (FWidget->parentWidget() || dynamic_cast<TCustomForm*>(this)) {
        FWidget->setVisible(V);
    }
}

void TControl::SetEnabled(bool V) {
    FEnabled = V;
    if (FWidget) {
        FWidget->setEnabled(V);
    }
}

void TControl::SetCaption(const std::string& V) {
    FCaption = V;
    CaptionChanged();
}

void TControl::CaptionChanged() {
    if (!FWidget) {
        return;
    }
    if (FWidget->isWindow()) {
        FWidget->setWindowTitle(ToQString(FCaption));
    } else if (auto* B = qobject_cast<QAbstractButton*>(FWidget)) {
        B->setText(ToQString(FCaption));
    } else if (auto* L = qobject_cast<QLabel*>(FWidget)) {
        L->setText(ToQString(FCaption));
    } else if (auto* G = qobject_cast<QGroupBox*>(FWidget)) {
        G->setTitle(ToQString(FCaption));
    }
}

void TControl::SetHint(const std::string& V) {
    FHint = V;
    if (FWidget) {
        FWidget->setToolTip(FShowHint ? ToQString(V) : QString());
    }
}

void TControl::SetShowHint(bool V) {
    FShowHint = V;
    SetHint(FHint);
}

void TControl::SetColor(TColor V) {
    FColor = V;
    FParentColor = false;
    ColorChanged();
    if (auto* W = dynamic_cast<TWinControl*>(this)) {
        for (int I = 0; I < W->ControlCount(); ++I) {
            TControl* C = W->Controls(I);
            if (C->FParentColor) {
                C->FColor = V;
                C->ColorChanged();
            }
        }
    }
}

void TControl::SetParentColor(bool V) {
    FParentColor = V;
    if (V && FParent) {
        FColor = FParent->Color();
        ColorChanged();
    }
}

void TControl::ColorChanged() {
    ApplyPalette();
}

void TControl::ApplyPalette() {
    if (!FWidget) {
        return;
    }
    // Only the roles this control decides are set; the others come from the parent widget's
    // palette as Qt propagates it, which is what ParentColor means (a form has no parent: it
    // paints its own colour).
    QPalette P;
    P.setResolveMask(0);
    QColor Text = ColorToQColor(FFont.Color);
    P.setColor(QPalette::WindowText, Text);
    P.setColor(QPalette::Text, Text);
    P.setColor(QPalette::ButtonText, Text);
    bool OwnColor = !FParentColor || dynamic_cast<TCustomForm*>(this);
    if (OwnColor) {
        QColor C = ColorToQColor(FColor);
        P.setColor(QPalette::Window, C);
        P.setColor(QPalette::Base, C);
    }
    AdjustPalette(P);
    FWidget->setPalette(P);
    if (OwnColor && !FWidget->isWindow()) {
        FWidget->setAutoFillBackground(true);
    }
}

void TControl::SetFont(const TFont& V) {
    FFont = V;
    FParentFont = false;
    FontChanged();
}

void TControl::SetParentFont(bool V) {
    FParentFont = V;
    if (V && FParent) {
        FFont = FParent->Font();
        FontChanged();
    }
}

void TControl::FontChanged() {
    if (FWidget) {
        FWidget->setFont(FontToQFont(FFont));
        ApplyPalette();
    }
    if (auto* W = dynamic_cast<TWinControl*>(this)) {
        for (int I = 0; I < W->ControlCount(); ++I) {
            TControl* C = W->Controls(I);
            if (C->FParentFont) {
                C->FFont = FFont;
                C->FontChanged();
            }
        }
    }
}

void TControl::Click() {
    if (OnClick) {
        SafeCall([this]() { OnClick(this); });
    }
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Children that outlive their parent (other owners) lose their place, not their widget.
    while (!FControls.empty()) {
        FControls.back()->SetParent(nullptr);
    }
}

QWidget* TWinControl::ClientWidget() const {
    return Widget();
}

void TWinControl::InsertControl(TControl* AControl) {
    if (std::find(FControls.begin(), FControls.end(), AControl) != FControls.end()) {
        return;
    }
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        // A new child goes to the end of the tab order, as the platform does.
        W->FTabOrder = static_cast<int>(TabList().size());
    }
    FControls.push_back(AControl);
}

void TWinControl::RemoveControl(TControl* AControl) {
    // From the end: a form frees its controls in the reverse order of their making.
    auto It = std::find(FControls.rbegin(), FControls.rend(), AControl);
    if (It == FControls.rend()) {
        return;
    }
    FControls.erase(std::next(It).base());
    // A parent that is going needs no tab order; renumbering at each removal made freeing a
    // form quadratic in its controls.
    if (!Destroying() && dynamic_cast<TWinControl*>(AControl)) {
        std::vector<TWinControl*> List = TabList();
        for (size_t I = 0; I < List.size(); ++I) {
            List[I]->FTabOrder = static_cast<int>(I);
        }
    }
}

std::vector<TWinControl*> TWinControl::TabList() const {
    std::vector<TWinControl*> List;
    for (TControl* C : FControls) {
        if (auto* W = dynamic_cast<TWinControl*>(C)) {
            List.push_back(W);
        }
    }
    std::stable_sort(List.begin(), List.end(), [](const TWinControl* A, const TWinControl* B) {
        return A->FTabOrder < B->FTabOrder;
    });
    return List;
}

void TWinControl::SetTabOrder(int V) {
    TWinControl* P = Parent();
    // While a form file is read the stored numbers are kept as they are; they are complete,
    // and ordering by them gives the stored order.
    if (!P || Loading() || (P->Loading())) {
        FTabOrder = V;
        return;
    }
    std::vector<TWinControl*> List = P->TabList();
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
    int Pos = std::clamp(V, 0, static_cast<int>(List.size()));
    List.insert(List.begin() + Pos, this);
    for (size_t I = 0; I < List.size(); ++I) {
        List[I]->FTabOrder = static_cast<int>(I);
    }
    if (TCustomForm* F = ParentForm()) {
        F->UpdateTabOrder();
    }
}

void TWinControl::SetTabStop(bool V) {
    FTabStop = V;
    ApplyFocusPolicy();
}

void TWinControl::ApplyFocusPolicy() {
    QWidget* W = Widget();
    if (!W) {
        return;
    }
    // Containers (plain widgets, frames, group boxes) never take the focus themselves; their
    // children do. A control that is left out of the tab chain still takes it on a click.
    if (W->isWindow() || W->focusPolicy() == Qt::NoFocus) {
        return;
    }
    W->setFocusPolicy(FTabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::UpdateTabOrder() {
    std::vector<QWidget*> Chain;
    std::function<void(const TWinControl*)> Walk = [&](const TWinControl* Parent) {
        for (TWinControl* C : Parent->TabList()) {
            QWidget* W = C->Widget();
            if (W && W->focusPolicy() != Qt::NoFocus) {
                Chain.push_back(W);
            } else if (W) {
                // A container's own parts (a radio group's buttons) stand at its place.
                for (QWidget* Part : W->findChildren<QWidget*>()) {
                    if (Part->focusPolicy() != Qt::NoFocus && FromWidget(Part) == C) {
                        Chain.push_back(Part);
                    }
                }
            }
            Walk(C);
        }
    };
    Walk(this);
    for (size_t I = 1; I < Chain.size(); ++I) {
        if (Chain[I - 1]->window() == Chain[I]->window()) {
            QWidget::setTabOrder(Chain[I - 1], Chain[I]);
        }
    }
}

bool TWinControl::Focused() const {
    if (!Widget()) {
        return false;
    }
    QWidget* F = QApplication::focusWidget();
    if (!F) {
        F = Widget()->window()->focusWidget();
    }
    return F && TControl::FromWidget(F) == this;
}

bool TWinControl::CanFocus() const {
    QWidget* W = Widget();
    return W && W->isVisible() && W->isEnabled() && W->focusPolicy() != Qt::NoFocus;
}

void TWinControl::SetFocus() {
    if (Widget()) {
        Widget()->setFocus(Qt::OtherFocusReason);
    }
}
