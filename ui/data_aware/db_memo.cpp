// TDBMemo and TDBCheckBox: the record goes into edit state with the first change; the memo
// writes its text on focus loss or post, the check box at once, cycling True, False and blank.
#include "db_memo.h"

#include "db_control_support.h"
#include "field.h"
#include "forms.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {

bool MayWrite(const TFieldDataLink& Link) {
    TField* F = Link.Field();
    return F && Link.Active() && Link.DataSet()->CanModify() && !F->ReadOnly() &&
           F->FieldKind() == fkData;
}

// Puts the record into edit state for a change; false when it cannot be changed now.
bool StartEdit(TFieldDataLink& Link) {
    if (!MayWrite(Link)) {
        return false;
    }
    if (Link.Editing()) {
        return true;
    }
    bool Editing = false;
    SafeCall([&] { Editing = Link.Edit(); });
    return Editing;
}

} // namespace

struct TDBMemo::TPrivate {
    class TTextEdit : public QPlainTextEdit {
      public:
        explicit TTextEdit(TPrivate* AOwner) : Owner(AOwner) {}
        TPrivate* Owner;

      protected:
        void keyPressEvent(QKeyEvent* E) override {
            // Tab moves the focus on, as in a one-line edit, instead of typing a tab.
            if (E->key() == Qt::Key_Tab || E->key() == Qt::Key_Backtab) {
                E->ignore();
                return;
            }
            const bool Changes =
                !E->text().isEmpty() && !(E->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (Owner && Changes && !StartEdit(Owner->Link)) {
                E->accept();
                return;
            }
            QPlainTextEdit::keyPressEvent(E);
        }
        void focusOutEvent(QFocusEvent* E) override {
            QPlainTextEdit::focusOutEvent(E);
            if (Owner && E->reason() != Qt::ActiveWindowFocusReason &&
                E->reason() != Qt::PopupFocusReason) {
                Owner->Self->UpdateRecordFromText();
            }
        }
    };

    explicit TPrivate(TDBMemo* ASelf) : Self(ASelf), Edit(new TTextEdit(this)) {
        Edit->setTabChangesFocus(true);
    }

    TDBMemo* Self;
    TTextEdit* Edit;
    TFieldDataLink Link;
    bool Showing = false;  // the text is being set from the field, not typed
    bool InUpdate = false; // a refusal's message box must not start another check

    void DataChange() {
        TField* F = Link.Field();
        const QString Shown = F ? DbQ(F->DisplayText()) : QString();
        if (Edit->toPlainText() != Shown) {
            Showing = true;
            Edit->setPlainText(Shown);
            Showing = false;
        }
        Edit->setReadOnly(!MayWrite(Link));
        Link.Reset();
    }

    void WriteText() {
        TField* F = Link.Field();
        if (F && Link.IsModified()) {
            F->SetAsString(DbS(Edit->toPlainText()));
            Link.Reset();
        }
    }
};

TDBMemo::TDBMemo(TComponent* AOwner) : TWinControl(AOwner), P(std::make_unique<TPrivate>(this)) {
    SetWidget(P->Edit);
    P->Link.OnDataChange = [this] { P->DataChange(); };
    P->Link.OnActiveChange = [this] { P->DataChange(); };
    P->Link.OnEditingChange = [this] { P->Edit->setReadOnly(!MayWrite(P->Link)); };
    P->Link.OnUpdateData = [this] { P->WriteText(); };
    QObject::connect(P->Edit, &QPlainTextEdit::textChanged, P->Edit, [this] {
        if (P->Showing) {
            return;
        }
        // A paste or a drop passes no key; it needs the record in edit state too.
        if (!P->Link.Editing() && !StartEdit(P->Link)) {
            P->DataChange();
            return;
        }
        P->Link.Modified();
    });
    P->DataChange();
}

TDBMemo::~TDBMemo() {
    P->Edit->Owner = nullptr;
    QObject::disconnect(P->Edit, &QPlainTextEdit::textChanged, nullptr, nullptr);
    P->Link.OnDataChange = nullptr;
    P->Link.OnActiveChange = nullptr;
    P->Link.OnEditingChange = nullptr;
    P->Link.OnUpdateData = nullptr;
    P->Link.SetDataSource(nullptr);
}

TDataSource* TDBMemo::DataSource() const {
    return P->Link.DataSource();
}

void TDBMemo::SetDataSource(TDataSource* V) {
    if (V) {
        FreeNotification(V);
    }
    P->Link.SetDataSource(V);
    P->DataChange();
}

const std::string& TDBMemo::DataField() const {
    return P->Link.FieldName();
}

void TDBMemo::SetDataField(const std::string& V) {
    P->Link.SetFieldName(V);
    P->DataChange();
}

TField* TDBMemo::Field() const {
    return P->Link.Field();
}

std::string TDBMemo::Text() const {
    return DbS(P->Edit->toPlainText());
}

bool TDBMemo::UpdateRecordFromText() {
    if (P->InUpdate) {
        return false;
    }
    P->InUpdate = true;
    bool Ok = true;
    try {
        P->WriteText();
    } catch (const std::exception& E) {
        Ok = false;
        DbShowError(E, P->Edit);
        P->Edit->setFocus(Qt::OtherFocusReason);
    }
    P->InUpdate = false;
    return Ok;
}

void TDBMemo::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
}

struct TDBCheckBox::TPrivate {
    QCheckBox* Box = new QCheckBox;
    TFieldDataLink Link;
    bool Showing = false;

    void DataChange() {
        TField* F = Link.Field();
        Showing = true;
        Box->setTristate(true);
        if (!F || F->IsNull()) {
            Box->setCheckState(Qt::PartiallyChecked);
        } else {
            Box->setCheckState(F->AsBoolean() ? Qt::Checked : Qt::Unchecked);
        }
        Box->setEnabled(MayWrite(Link) || !F);
        Showing = false;
    }

    // A click moves True -> False -> blank -> True.
    void Clicked() {
        TField* F = Link.Field();
        if (Showing || !F) {
            return;
        }
        const int Was = F->IsNull() ? -1 : (F->AsBoolean() ? 1 : 0);
        if (!StartEdit(Link)) {
            DataChange();
            return;
        }
        SafeCall([&] {
            if (Was == 1) {
                F->SetAsBoolean(false);
            } else if (Was == 0) {
                F->Clear();
            } else {
                F->SetAsBoolean(true);
            }
        });
        DataChange();
    }
};

TDBCheckBox::TDBCheckBox(TComponent* AOwner)
    : TWinControl(AOwner), P(std::make_unique<TPrivate>()) {
    SetWidget(P->Box);
    P->Link.OnDataChange = [this] { P->DataChange(); };
    P->Link.OnActiveChange = [this] { P->DataChange(); };
    P->Link.OnEditingChange = [this] { P->DataChange(); };
    // The box's own cycling is replaced by the field's: its state always shows the field.
    QObject::connect(P->Box, &QCheckBox::clicked, P->Box, [this] { P->Clicked(); });
    P->DataChange();
}

TDBCheckBox::~TDBCheckBox() {
    QObject::disconnect(P->Box, &QCheckBox::clicked, nullptr, nullptr);
    P->Link.OnDataChange = nullptr;
    P->Link.OnActiveChange = nullptr;
    P->Link.OnEditingChange = nullptr;
    P->Link.SetDataSource(nullptr);
}

TDataSource* TDBCheckBox::DataSource() const {
    return P->Link.DataSource();
}

void TDBCheckBox::SetDataSource(TDataSource* V) {
    if (V) {
        FreeNotification(V);
    }
    P->Link.SetDataSource(V);
    P->DataChange();
}

const std::string& TDBCheckBox::DataField() const {
    return P->Link.FieldName();
}

void TDBCheckBox::SetDataField(const std::string& V) {
    P->Link.SetFieldName(V);
    P->DataChange();
}

TField* TDBCheckBox::Field() const {
    return P->Link.Field();
}

int TDBCheckBox::State() const {
    switch (P->Box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::Unchecked:
        return 0;
    default:
        return -1;
    }
}

void TDBCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
}
