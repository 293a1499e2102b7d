// The grid's cell editor: a line edit over the current cell, or the lookup list of a lookup
// column; it writes into the field only what the user changed.
#include "db_grid_editor.h"

#include "data_set.h"
#include "db_control_support.h"
#include "db_grid.h"
#include "field.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The cell's line: a key that types a character the field cannot hold is refused as typed.
class TCellLine : public QLineEdit {
  public:
    TCellLine(QWidget* Parent, const TField* AField) : QLineEdit(Parent), Field(AField) {}
    const TField* Field;

  protected:
    void keyPressEvent(QKeyEvent* E) override {
        if (!KeyFitsField(E, Field)) {
            E->accept();
            return;
        }
        QLineEdit::keyPressEvent(E);
    }
};

} // namespace

TInplaceEdit::TInplaceEdit(TDBGrid* Grid, QWidget* ParentWidget, TField* Field)
    : TWinControl(nullptr), FGrid(Grid), FField(Field) {
    SetName("InplaceEditor");
    QWidget* W = nullptr;
    if (Field && Field->FieldKind() == fkLookup && Field->LookupDataSet()) {
        FCombo = new QComboBox(ParentWidget);
        UseDropDownRows(FCombo);
        TDataSet* L = Field->LookupDataSet();
        TField* K = L->Active() ? L->FindField(Field->LookupKeyFields()) : nullptr;
        TField* T = L->Active() ? L->FindField(Field->LookupResultField()) : nullptr;
        if (K && T) {
            const int N = L->RecordCount();
            QStringList Texts;
            Texts.reserve(N);
            for (int R = 1; R <= N; ++R) {
                FKeys.push_back(L->TextAt(R, K));
                Texts.push_back(DbQ(L->TextAt(R, T)));
            }
            FCombo->addItems(Texts);
        }
        W = FCombo;
    } else {
        FLine = new TCellLine(ParentWidget, Field);
        FLine->setFrame(false);
        W = FLine;
        QObject::connect(FLine, &QLineEdit::textEdited, FLine, [this](const QString&) {
            if (StartEditing && !StartEditing()) {
                LoadFromField();
            }
        });
    }
    SetWidget(W);
    SetParent(Grid); // the grid's client widget is its viewport, where Qt keeps editors
    // A list starts on its first entry; it must show the cell's own value (none when blank),
    // or leaving the cell would write a key that nobody chose.
    LoadFromField();
}

TInplaceEdit::~TInplaceEdit() = default;

void TInplaceEdit::LoadFromField() {
    if (FCombo) {
        FLoadedIndex = -1;
        TDataSet* D = FField ? FField->DataSet() : nullptr;
        TField* KeyField = D ? D->FindField(FField->KeyFields()) : nullptr;
        if (KeyField && !KeyField->IsNull()) {
            const std::string Key = KeyField->AsString();
            for (size_t I = 0; I < FKeys.size(); ++I) {
                if (FKeys[I] == Key) {
                    FLoadedIndex = int(I);
                    break;
                }
            }
        }
        FCombo->setCurrentIndex(FLoadedIndex);
        return;
    }
    FLoadedText = FField ? FField->DisplayText() : std::string();
    const QString Shown = DbQ(FLoadedText);
    FLine->setMaxLength(LineEditMaxLength(FField, Shown)); // before setText, which cuts to it
    FLine->setText(Shown);
}

bool TInplaceEdit::Modified() const {
    if (FCombo) {
        return FCombo->currentIndex() != FLoadedIndex;
    }
    return DbS(FLine->text()) != FLoadedText;
}

bool TInplaceEdit::WriteToField() {
    if (!FField || !Modified()) {
        return false;
    }
    if (StartEditing && !StartEditing()) {
        return false;
    }
    if (FCombo) {
        const int I = FCombo->currentIndex();
        TDataSet* D = FField->DataSet();
        TField* KeyField = D ? D->FindField(FField->KeyFields()) : nullptr;
        if (!KeyField || I < 0 || I >= int(FKeys.size())) {
            return false;
        }
        KeyField->SetAsString(FKeys[I]);
        FLoadedIndex = I;
        return true;
    }
    const std::string Typed = DbS(FLine->text());
    FField->SetAsString(Typed);
    FLoadedText = Typed;
    return true;
}

std::string TInplaceEdit::Text() const {
    if (FCombo) {
        return DbS(FCombo->currentText());
    }
    return DbS(FLine->text());
}
