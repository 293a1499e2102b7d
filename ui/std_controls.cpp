// The standard controls over Qt widgets, and the dialog keys (Enter and Escape) that click a
// form's default and cancel buttons.
#include "std_controls.h"

#include "forms.h"
#include "qt_bridge.h"
#include "ui_internal.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

// A single mark vanishes and a doubled one becomes one character: "&Save && Exit" gives "Save &
// Exit". A mark at the very end is dropped as well.
std::string StripHotkey(const std::string& Caption) {
    std::string Out;
    for (size_t I = 0; I < Caption.size(); ++I) {
        if (Caption[I] == '&') {
            if (I + 1 < Caption.size() && Caption[I + 1] == '&') {
                Out += '&';
                ++I;
            }
            continue;
        }
        Out += Caption[I];
    }
    return Out;
}

// The inverse of StripHotkey for text that must appear as it is: "A&B" becomes "A&&B", which
// StripHotkey turns back into "A&B".
std::string LiteralCaption(const std::string& Text) {
    std::string Out;
    for (char C : Text) {
        Out += C == '&' ? "&&" : std::string(1, C);
    }
    return Out;
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    auto* B = new QPushButton();
    // Auto-default would let Qt choose a button for Enter inside a dialog. With it off, the choice
    // rests on the Default flag that HandleDialogKey reads.
    B->setAutoDefault(false);
    SetWidget(B);
    // With B as the context object the connection ends when the button widget is destroyed.
    QObject::connect(B, &QPushButton::clicked, B, [this]() { Click(); });
}

void TButton::SetDefault(bool V) {
    FDefault = V;
    if (auto* B = qobject_cast<QPushButton*>(Widget())) {
        B->setDefault(V);
    }
}

// The form gets its result before the inherited Click, so code that runs from there finds the
// result already assigned and can still replace it.
void TButton::Click() {
    if (FModalResult != mrNone) {
        if (TCustomForm* F = ParentForm()) {
            F->SetModalResult(FModalResult);
        }
    }
    TWinControl::Click();
}

// Enter clicks the default button and Escape the cancel button of the form, unless the
// focused control is a button itself (Enter) or a memo, which takes Enter as a line break.
bool HandleDialogKey(TCustomForm* Form, TWinControl* Focused, uint16_t Key) {
    if (Key != VK_RETURN && Key != VK_ESCAPE) {
        return false;
    }
    // Returning false leaves Enter to the focused control itself. Focused may be null, since both
    // casts then give null and the search goes on. Escape is not held back here, so it reaches the
    // cancel button from a memo too.
    if (Key == VK_RETURN && (dynamic_cast<TButton*>(Focused) || dynamic_cast<TMemo*>(Focused))) {
        return false;
    }
    // Searches depth first in child order, so a match inside an earlier container wins over a
    // later sibling, and hidden or disabled buttons are passed over. It is a std::function because
    // the lambda has to call itself. Form must not be null, as Parent is used unchecked.
    std::function<TButton*(TWinControl*)> Find = [&](TWinControl* Parent) -> TButton* {
        for (int I = 0; I < Parent->ControlCount(); ++I) {
            TControl* C = Parent->Controls(I);
            if (auto* B = dynamic_cast<TButton*>(C)) {
                if (((Key == VK_RETURN && B->Default()) || (Key == VK_ESCAPE && B->Cancel())) &&
                    B->Visible() && B->Enabled()) {
                    return B;
                }
            }
            if (auto* W = dynamic_cast<TWinControl*>(C)) {
                if (TButton* Inner = Find(W)) {
                    return Inner;
                }
            }
        }
        return nullptr;
    };
    if (TButton* B = Find(Form)) {
        // The click may run handlers that close the form, so nothing of Form or B is used
        // afterwards.
        B->Click();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// TBitBtn

namespace {

// The settings that SetKind takes over for a kind. KindInfo fills the fields by position, so the
// two must keep the same order; exchanging Default and Cancel here would still compile.
struct TKindInfo {
    const char* Caption;
    QStyle::StandardPixmap Glyph;
    bool Default, Cancel;
    int ModalResult;
};

TKindInfo KindInfo(TBitBtnKind K) {
    switch (K) {
    case bkOK:
        return {"OK", QStyle::SP_DialogOkButton, true, false, mrOk};
    case bkCancel:
        return {"Cancel", QStyle::SP_DialogCancelButton, false, true, mrCancel};
    case bkHelp:
        return {"&Help", QStyle::SP_DialogHelpButton, false, false, mrNone};
    case bkYes:
        return {"&Yes", QStyle::SP_DialogYesButton, true, false, mrYes};
    case bkNo:
        return {"&No", QStyle::SP_DialogNoButton, false, true, mrNo};
    // No modal result is needed, because TBitBtn::Click closes the form itself for this kind.
    case bkClose:
        return {"&Close", QStyle::SP_DialogCloseButton, false, false, mrNone};
    case bkAbort:
        return {"Abort", QStyle::SP_DialogAbortButton, false, true, mrAbort};
    case bkRetry:
        return {"&Retry", QStyle::SP_DialogRetryButton, false, false, mrRetry};
    case bkIgnore:
        return {"&Ignore", QStyle::SP_DialogIgnoreButton, false, false, mrIgnore};
    case bkAll:
        return {"&All", QStyle::SP_DialogYesToAllButton, true, false, mrYes};
    case bkCustom:
        break;
    }
    // Reached for bkCustom, which brings no settings of its own. SP_CustomBase only fills the
    // field, since SetKind gives bkCustom an empty icon without looking the glyph up.
    return {"", QStyle::SP_CustomBase, false, false, mrNone};
}

} // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

void TBitBtn::SetKind(TBitBtnKind V) {
    FKind = V;
    TKindInfo Info = KindInfo(V);
    // Calling TButton's setter directly leaves FCaptionStored false, so a later kind can still
    // change the text: bkOK followed by bkCancel shows "Cancel", but after SetCaption("Save") the
    // text stays "Save".
    if (!FCaptionStored) {
        TButton::SetCaption(Info.Caption);
    }
    // These three overwrite earlier values, even for bkCustom, which resets them to false, false
    // and mrNone. A button that should differ from its kind must be given its own values after
    // SetKind.
    SetDefault(Info.Default);
    SetCancel(Info.Cancel);
    SetModalResult(Info.ModalResult);
    if (auto* B = qobject_cast<QPushButton*>(Widget())) {
        B->setIcon(V == bkCustom ? QIcon() : B->style()->standardIcon(Info.Glyph, nullptr, B));
        // A button with an empty caption shows only its glyph, so the kind's text without marks
        // serves as its accessible name and tooltip, for example "Help" for bkHelp.
        B->setAccessibleName(ToQString(StripHotkey(Caption().empty() ? Info.Caption : Caption())));
        if (Caption().empty()) {
            B->setToolTip(ToQString(StripHotkey(Info.Caption)));
        }
    }
}

void TBitBtn::SetCaption(const std::string& V) {
    // An empty caption counts as stored too, which lets a glyph-only button stay without text when
    // SetKind runs later.
    FCaptionStored = true;
    TButton::SetCaption(V);
    if (Widget()) {
        Widget()->setAccessibleName(ToQString(StripHotkey(V)));
    }
}

void TBitBtn::Click() {
    // The inherited click runs before the form closes. TButton::Click is bypassed, so a
    // ModalResult set on a bkClose button is not passed to the form.
    if (FKind == bkClose) {
        TWinControl::Click();
        if (TCustomForm* F = ParentForm()) {
            F->Close();
        }
        return;
    }
    TButton::Click();
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
    auto* L = new QLabel();
    // Keeps QLabel from detecting rich text, so a caption such as "<b>" is shown as typed.
    L->setTextFormat(Qt::PlainText);
    L->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // AdjustSize measures the bare text, so any margin or indent would leave the label too small
    // for it.
    L->setContentsMargins(0, 0, 0, 0);
    L->setMargin(0);
    L->setIndent(0);
    SetWidget(L);
}

TLabel::~TLabel() {
    // Ends the free notification, so that the focus control does not keep a pointer to a destroyed
    // label.
    SetFocusControl(nullptr);
}

void TLabel::SetAutoSize(bool V) {
    FAutoSize = V;
    AdjustSize();
}

void TLabel::SetFocusControl(TWinControl* V) {
    if (FFocusControl == V) {
        return;
    }
    // The notification moves along with the pointer, so the label hears of the removal of the
    // control it currently holds and of no former one.
    if (FFocusControl) {
        FFocusControl->RemoveFreeNotification(this);
    }
    FFocusControl = V;
    if (V) {
        V->FreeNotification(this);
    }
    // Whether there is a focus control decides if the marks stay in the text, so the text is set
    // anew.
    CaptionChanged();
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) {
        // Cleared directly rather than through SetFocusControl, which would call back into a
        // control that is being removed.
        FFocusControl = nullptr;
        CaptionChanged();
    }
}

void TLabel::SetTransparent(bool V) {
    FTransparent = V;
    ColorChanged();
}

void TLabel::SetWordWrap(bool V) {
    FWordWrap = V;
    if (auto* L = qobject_cast<QLabel*>(Widget())) {
        L->setWordWrap(V);
    }
    AdjustSize();
}

void TLabel::CaptionChanged() {
    auto* L = qobject_cast<QLabel*>(Widget());
    if (!L) {
        return;
    }
    // With a focus control the accelerator is Qt's buddy mnemonic; without one the marks are
    // only removed, as the platform draws them.
    if (FFocusControl && FFocusControl->Widget()) {
        L->setTextFormat(Qt::PlainText);
        L->setText(ToQString(Caption()));
        L->setBuddy(FFocusControl->Widget());
    } else {
        L->setBuddy(nullptr);
        // Without a buddy QLabel draws ampersands literally, so doubled ones must be reduced here
        // too: "A&&B" has to arrive as "A&B".
        L->setText(ToQString(StripHotkey(Caption())));
    }
    AdjustSize();
}

void TLabel::FontChanged() {
    // The inherited call comes first because AdjustSize measures with the widget's font.
    TControl::FontChanged();
    AdjustSize();
}

void TLabel::ColorChanged() {
    TControl::ColorChanged();
    if (Widget()) {
        // The label paints a background only when it is opaque and has a colour of its own;
        // otherwise the parent's shows through.
        Widget()->setAutoFillBackground(!FTransparent && !ParentColor());
    }
}

void TLabel::Loaded() {
    TControl::Loaded();
    // AdjustSize returns early while Loading() holds, so the size that the loaded caption, font
    // and wrapping call for is worked out here.
    AdjustSize();
}

void TLabel::AdjustSize() {
    if (!FAutoSize || !Widget() || Loading()) {
        return;
    }
    QFontMetrics M(Widget()->font());
    QString Text = ToQString(StripHotkey(Caption()));
    QSize S;
    if (FWordWrap) {
        // Wrapping keeps the width and lets the height follow the text. The minimum of 1 keeps the
        // rectangle valid at zero width, and the large height leaves room for every line.
        QRect R = M.boundingRect(QRect(0, 0, std::max(1, Width()), 100000), Qt::TextWordWrap, Text);
        S = QSize(Width(), R.height());
    } else {
        // One line is as high as the font, whatever leading the font's line spacing adds.
        S = QSize(M.horizontalAdvance(Text), M.height());
    }
    // The top-left corner stays put whatever the alignment. The lower bound matters for an empty
    // wrapped caption, whose measured height can be 0: with a font 13 pixels high the label still
    // gets 13.
    SetBounds(Left(), Top(), S.width(), std::max(S.height(), M.height()));
}

// ---------------------------------------------------------------------------------------------
// TMemo

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
    auto* E = new QPlainTextEdit();
    // Tab moves on to the next control instead of entering a tab character.
    E->setTabChangesFocus(true);
    SetWidget(E);
    SetColor(clWindow);
    // Qt's own default shows scroll bars as needed; this call brings the widget in line with
    // ssNone.
    SetScrollBars(ssNone);
}

void TMemo::SetScrollBars(TScrollStyle V) {
    FScrollBars = V;
    if (auto* E = qobject_cast<QPlainTextEdit*>(Widget())) {
        const bool Across = V == ssHorizontal || V == ssBoth;
        const bool Down = V == ssVertical || V == ssBoth;
        E->setHorizontalScrollBarPolicy(Across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        E->setVerticalScrollBarPolicy(Down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
}

std::vector<std::string> TMemo::Lines() const {
    std::vector<std::string> Out;
    auto* E = qobject_cast<QPlainTextEdit*>(Widget());
    if (!E) {
        return Out;
    }
    QString T = E->toPlainText();
    // Splitting an empty string would give one empty line, so an empty memo is answered with no
    // lines. SetLines with a single empty string therefore reads back as an empty list.
    if (T.isEmpty()) {
        return Out;
    }
    for (const QString& Line : T.split(QLatin1Char('\n'))) {
        Out.push_back(FromQString(Line));
    }
    return Out;
}

void TMemo::SetLines(const std::vector<std::string>& V) {
    std::string T;
    for (size_t I = 0; I < V.size(); ++I) {
        // The break goes between lines and not after the last, so Lines returns as many entries as
        // were set: "a" and "" become "a\n" and split into the same two.
        if (I) {
            T += '\n';
        }
        T += V[I];
    }
    SetText(T);
}

std::string TMemo::Text() const {
    auto* E = qobject_cast<QPlainTextEdit*>(Widget());
    return E ? FromQString(E->toPlainText()) : std::string();
}

void TMemo::SetText(const std::string& V) {
    if (auto* E = qobject_cast<QPlainTextEdit*>(Widget())) {
        // setPlainText also discards the undo history.
        E->setPlainText(ToQString(V));
    }
}

bool TMemo::ReadOnly() const {
    auto* E = qobject_cast<QPlainTextEdit*>(Widget());
    return E && E->isReadOnly();
}

void TMemo::SetReadOnly(bool V) {
    if (auto* E = qobject_cast<QPlainTextEdit*>(Widget())) {
        E->setReadOnly(V);
    }
}

void TMemo::SetWordWrap(bool V) {
    FWordWrap = V;
    if (auto* E = qobject_cast<QPlainTextEdit*>(Widget())) {
        // Wrapping affects only the display; Text and Lines still break only at real line breaks.
        E->setLineWrapMode(V ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
}

// ---------------------------------------------------------------------------------------------
// TListBox

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner) {
    auto* L = new QListWidget();
    // Lets Qt take one item's size for all, which holds as long as every item gets the same
    // FItemHeight.
    L->setUniformItemSizes(true);
    SetWidget(L);
    SetColor(clWindow);
}

std::vector<std::string> TListBox::Items() const {
    std::vector<std::string> Out;
    if (auto* L = qobject_cast<QListWidget*>(Widget())) {
        for (int I = 0; I < L->count(); ++I) {
            Out.push_back(FromQString(L->item(I)->text()));
        }
    }
    return Out;
}

void TListBox::SetItems(const std::vector<std::string>& V) {
    // The current row goes with the old items, so a caller that wants to keep ItemIndex must set
    // it again.
    Clear();
    for (const std::string& S : V) {
        AddItem(S);
    }
}

int TListBox::Count() const {
    auto* L = qobject_cast<QListWidget*>(Widget());
    return L ? L->count() : 0;
}

void TListBox::Clear() {
    if (auto* L = qobject_cast<QListWidget*>(Widget())) {
        L->clear();
    }
}

void TListBox::AddItem(const std::string& S) {
    if (auto* L = qobject_cast<QListWidget*>(Widget())) {
        // Giving L as the parent appends the item and makes the list its owner, so Clear frees it.
        auto* Item = new QListWidgetItem(ToQString(S), L);
        Item->setSizeHint(QSize(0, FItemHeight));
    }
}

void TListBox::SetItemHeight(int V) {
    FItemHeight = V;
    if (auto* L = qobject_cast<QListWidget*>(Widget())) {
        // The height is stored per item, so existing ones are updated here, while AddItem uses
        // FItemHeight for later ones.
        for (int I = 0; I < L->count(); ++I) {
            L->item(I)->setSizeHint(QSize(0, V));
        }
    }
}

int TListBox::ItemIndex() const {
    auto* L = qobject_cast<QListWidget*>(Widget());
    // The result is -1 both without a current row and without a list widget.
    return L ? L->currentRow() : -1;
}

void TListBox::SetItemIndex(int V) {
    if (auto* L = qobject_cast<QListWidget*>(Widget())) {
        L->setCurrentRow(V);
    }
}
