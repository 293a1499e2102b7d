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

#include <exception>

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
            if (Owner && Changes && !StartFieldEdit(Owner->Link)) {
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

    explicit TPrivate(TDBMemo* ASelf)
        : Self(ASelf), Edit(new TTextEdit(this)), Link(ASelf->FieldLink()) {
        Edit->setTabChangesFocus(true);
    }

    TDBMemo* Self;
    TTextEdit* Edit;
    TFieldDataLink& Link;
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
        Edit->setReadOnly(!FieldLinkWritable(Link));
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

TDBMemo::TDBMemo(TComponent* AOwner)
    : TDBFieldControl(AOwner), P(std::make_unique<TPrivate>(this)) {
    SetWidget(P->Edit);
    P->Link.OnDataChange = [this] { P->DataChange(); };
    P->Link.OnActiveChange = [this] { P->DataChange(); };
    P->Link.OnEditingChange = [this] { P->Edit->setReadOnly(!FieldLinkWritable(P->Link)); };
    P->Link.OnUpdateData = [this] { P->WriteText(); };
    QObject::connect(P->Edit, &QPlainTextEdit::textChanged, P->Edit, [this] {
        if (P->Showing) {
            return;
        }
        // A paste or a drop passes no key; it needs the record in edit state too.
        if (!P->Link.Editing() && !StartFieldEdit(P->Link)) {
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
}

void TDBMemo::FieldLinkChanged() {
    P->DataChange();
}

std::string TDBMemo::Text() const {
    return DbS(P->Edit->toPlainText());
}

bool TDBMemo::UpdateRecordFromText() {
    return WriteTextShowingRefusal(P->InUpdate, P->Edit, [this] { P->WriteText(); });
}

struct TDBCheckBox::TPrivate {
    explicit TPrivate(TFieldDataLink& ALink) : Link(ALink) {}

    QCheckBox* Box = new QCheckBox;
    TFieldDataLink& Link;
    bool Showing = false;

    // 1 for True, 0 for False, -1 for blank; a text field may hold a text that is neither
    // (a criterion typed as "<>"), shown as undecided too.
    int FieldState() const {
        TField* F = Link.Field();
        if (!F || F->IsNull()) {
            return -1;
        }
        try {
            return F->AsBoolean() ? 1 : 0;
        } catch (const std::exception&) {
            return -1;
        }
    }

    void DataChange() {
        TField* F = Link.Field();
        Showing = true;
        Box->setTristate(true);
        const int State = FieldState();
        Box->setCheckState(State < 0 ? Qt::PartiallyChecked : State ? Qt::Checked : Qt::Unchecked);
        Box->setEnabled(FieldLinkWritable(Link) || !F);
        Showing = false;
    }

    // A click moves True -> False -> blank -> True.
    void Clicked() {
        TField* F = Link.Field();
        if (Showing || !F) {
            return;
        }
        const int Was = FieldState();
        if (!StartFieldEdit(Link)) {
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
    : TDBFieldControl(AOwner), P(std::make_unique<TPrivate>(FieldLink())) {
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
}

void TDBCheckBox::FieldLinkChanged() {
    P->DataChange();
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
