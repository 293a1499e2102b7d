// TDBRadioGroup: a group of radio buttons whose marked button shows its field's value; a
// click writes that button's value (or its caption when it has none) into the field.
#include "db_control_support.h"
#include "db_controls.h"
#include "field.h"
#include "forms.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

struct TDBRadioGroup::TPrivate {
    explicit TPrivate(TDBRadioGroup* ASelf) : Self(ASelf), Link(ASelf->FieldLink()) {}
    TDBRadioGroup* Self;
    QGroupBox* Box = new QGroupBox;
    QVBoxLayout* Column = new QVBoxLayout(Box);
    QButtonGroup* Group = new QButtonGroup(Box);
    std::vector<QRadioButton*> Buttons;
    std::vector<std::string> Items, Values;
    TFieldDataLink& Link;
    int ItemIndex = -1;

    // The value a button stands for.
    std::string ButtonValue(int Index) const {
        if (Index < int(Values.size()) && !Values[Index].empty()) {
            return Values[Index];
        }
        return Index < int(Items.size()) ? Items[Index] : std::string();
    }

    void Mark(int Index) {
        ItemIndex = Index;
        // An exclusive group cannot show no button marked; lift that for the moment.
        Group->setExclusive(false);
        for (int I = 0; I < int(Buttons.size()); ++I) {
            Buttons[I]->setChecked(I == Index);
        }
        Group->setExclusive(true);
        // Tab enters the group on its marked button (the first when none is) and leaves it
        // from there; the arrow keys move among the buttons.
        const int TabButton = Index >= 0 ? Index : 0;
        for (int I = 0; I < int(Buttons.size()); ++I) {
            Buttons[I]->setFocusPolicy(I == TabButton && Self->TabStop() ? Qt::StrongFocus
                                                                         : Qt::ClickFocus);
        }
    }

    void DataChange() {
        TField* F = Link.Field();
        int Found = -1;
        if (F) {
            const std::string Value = F->AsString();
            for (int I = 0; I < int(Items.size()); ++I) {
                if (ButtonValue(I) == Value) {
                    Found = I;
                    break;
                }
            }
        }
        Mark(Found);
    }

    void RebuildButtons() {
        for (QRadioButton* B : Buttons) {
            Group->removeButton(B);
            delete B;
        }
        Buttons.clear();
        for (int I = 0; I < int(Items.size()); ++I) {
            auto* B = new QRadioButton(DbQ(Items[I]), Box);
            Group->addButton(B, I);
            Column->addWidget(B);
            Buttons.push_back(B);
        }
        DataChange();
        if (TCustomForm* Form = Self->ParentForm()) {
            Form->UpdateTabOrder(); // the new buttons take the group's place in the chain
        }
    }
};

TDBRadioGroup::TDBRadioGroup(TComponent* AOwner)
    : TDBFieldControl(AOwner), P(std::make_unique<TPrivate>(this)) {
    P->Column->setContentsMargins(8, 4, 8, 4);
    P->Column->setSpacing(0);
    SetWidget(P->Box);
    QObject::connect(P->Group, &QButtonGroup::idClicked, P->Box, [this](int Id) { ClickItem(Id); });
    P->Link.OnDataChange = [this] { P->DataChange(); };
    P->Link.OnActiveChange = [this] { P->DataChange(); };
}

TDBRadioGroup::~TDBRadioGroup() {
    QObject::disconnect(P->Group, &QButtonGroup::idClicked, nullptr, nullptr);
}

void TDBRadioGroup::FieldLinkChanged() {
    P->DataChange();
}

const std::vector<std::string>& TDBRadioGroup::Items() const {
    return P->Items;
}

void TDBRadioGroup::SetItems(const std::vector<std::string>& V) {
    P->Items = V;
    P->RebuildButtons();
}

const std::vector<std::string>& TDBRadioGroup::Values() const {
    return P->Values;
}

void TDBRadioGroup::SetValues(const std::vector<std::string>& V) {
    P->Values = V;
    P->DataChange();
}

int TDBRadioGroup::ItemIndex() const {
    return P->ItemIndex;
}

void TDBRadioGroup::ClickItem(int Index) {
    if (Index < 0 || Index >= int(P->Items.size())) {
        return;
    }
    // The same check as the edit's and the memo's: a lookup field follows its key and a
    // calculated one is computed, so only an ordinary data field takes the click.
    if (StartFieldEdit(P->Link)) {
        SafeCall([&] { P->Link.Field()->SetAsString(P->ButtonValue(Index)); });
    }
    // The marks always end up showing the field, whether the click was taken or not.
    P->DataChange();
}
