// TDBEdit: a one-line edit that shows its field, puts the dataset into edit state when the
// user types and writes the text into the field when it loses the focus or the record is posted.
#include "db_control_support.h"
#include "db_controls.h"
#include "db_field_control.h"
#include "field.h"
#include "forms.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

struct TDBEdit::TPrivate {
    // The Qt edit; it reports keys and focus loss to its owner while the owner is alive.
    class TLineEdit : public QLineEdit {
      public:
        explicit TLineEdit(TPrivate* AOwner) : Owner(AOwner) {}
        TPrivate* Owner;

      protected:
        void keyPressEvent(QKeyEvent* E) override {
            if (Owner && !Owner->KeyMayGoOn(E)) {
                E->accept();
                return;
            }
            QLineEdit::keyPressEvent(E);
        }
        void focusOutEvent(QFocusEvent* E) override {
            QLineEdit::focusOutEvent(E);
            if (!Owner || E->reason() == Qt::ActiveWindowFocusReason ||
                E->reason() == Qt::PopupFocusReason) {
                return;
            }
            Owner->Self->UpdateRecordFromText();
        }
    };

    explicit TPrivate(TDBEdit* ASelf)
        : Self(ASelf), Edit(new TLineEdit(this)), Link(ASelf->FieldLink()) {}

    TDBEdit* Self;
    TLineEdit* Edit;
    TFieldDataLink& Link;
    bool ReadOnly = false;
    bool InUpdate = false; // a refusal's message box must not start another check

    bool CanModify() const { return !ReadOnly && FieldLinkWritable(Link); }

    // Shows the field's value and forgets what was typed.
    void DataChange() {
        TField* F = Link.Field();
        const QString Shown = F ? DbQ(F->DisplayText()) : QString();
        // Setting the same text again would lose the selection (the first key typed over a
        // selection puts the record into edit state, which shows the field again).
        // The length first: setText cuts what is longer than maxLength.
        const int MaxLength = LineEditMaxLength(F, Shown);
        if (Edit->maxLength() != MaxLength) {
            Edit->setMaxLength(MaxLength);
        }
        if (Edit->text() != Shown) {
            Edit->setText(Shown);
        }
        Edit->setReadOnly(!CanModify());
        Link.Reset();
    }

    // Puts the dataset into edit state; false when the record cannot be changed now.
    bool StartEdit() { return !ReadOnly && StartFieldEdit(Link); }

    // Keys that change the text need the record in edit state first; Escape takes back what
    // was typed and then goes on to the form.
    bool KeyMayGoOn(QKeyEvent* E) {
        if (E->key() == Qt::Key_Escape) {
            if (Link.IsModified()) {
                DataChange();
                Edit->selectAll();
            }
            return true;
        }
        const bool Changes = E->matches(QKeySequence::Paste) || E->matches(QKeySequence::Cut) ||
                             E->matches(QKeySequence::Undo) || E->matches(QKeySequence::Redo) ||
                             E->key() == Qt::Key_Backspace || E->key() == Qt::Key_Delete ||
                             E->matches(QKeySequence::DeleteEndOfWord) ||
                             E->matches(QKeySequence::DeleteStartOfWord) ||
                             (!E->text().isEmpty() && E->text().at(0).isPrint() &&
                              !(E->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
        if (!Changes) {
            return true;
        }
        if (!KeyFitsField(E, Link.Field())) {
            return false;
        }
        return StartEdit();
    }

    // Writes the text into the field; throws what the field throws (the field keeps its value).
    void WriteText() {
        TField* F = Link.Field();
        if (!F || !Link.IsModified()) {
            return;
        }
        F->SetAsString(DbS(Edit->text()));
        Link.Reset();
    }
};

TDBEdit::TDBEdit(TComponent* AOwner)
    : TDBFieldControl(AOwner), P(std::make_unique<TPrivate>(this)) {
    SetWidget(P->Edit);
    SetColor(clWindow); // an edit paints in the window colour, not its form's
    P->Link.OnDataChange = [this] { P->DataChange(); };
    P->Link.OnActiveChange = [this] { P->DataChange(); };
    P->Link.OnEditingChange = [this] { P->Edit->setReadOnly(!P->CanModify()); };
    P->Link.OnUpdateData = [this] { P->WriteText(); };
    QObject::connect(P->Edit, &QLineEdit::textEdited, P->Edit, [this](const QString&) {
        // Text can also change by means that pass no key (a context-menu paste).
        if (!P->Link.Editing() && !P->StartEdit()) {
            P->DataChange();
            return;
        }
        P->Link.Modified();
    });
    P->DataChange();
}

TDBEdit::~TDBEdit() {
    P->Edit->Owner = nullptr; // the widget may outlive this part of the control
    QObject::disconnect(P->Edit, &QLineEdit::textEdited, nullptr, nullptr);
}

void TDBEdit::FieldLinkChanged() {
    P->DataChange();
}

std::string TDBEdit::Text() const {
    return DbS(P->Edit->text());
}

void TDBEdit::SetText(const std::string& V) {
    // As if typed: the record goes into edit state and the text is written on leaving.
    if (!P->StartEdit()) {
        return;
    }
    P->Edit->setText(DbQ(V));
    P->Link.Modified();
}

bool TDBEdit::UpdateRecordFromText() {
    return WriteTextShowingRefusal(
        P->InUpdate, P->Edit, [this] { P->WriteText(); }, [this] { P->Edit->selectAll(); });
}

bool TDBEdit::ReadOnly() const {
    return P->ReadOnly;
}

void TDBEdit::SetReadOnly(bool V) {
    P->ReadOnly = V;
    P->Edit->setReadOnly(!P->CanModify());
}
