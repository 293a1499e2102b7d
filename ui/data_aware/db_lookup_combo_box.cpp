// TDBLookupComboBox: a drop-down list of another dataset's rows that shows and sets a key of
// the record: either through a lookup field as DataField, or through ListSource, KeyField and
// ListField.
#include "db_control_support.h"
#include "db_controls.h"
#include "field.h"
#include "forms.h"

#include <QComboBox>
#include <QPalette>
#include <QWheelEvent>

#include <unordered_map>

namespace {

// The link to the record's field; it also hears changes of the key field behind a lookup
// field, which the field link alone would filter out.
class TLookupFieldLink : public TFieldDataLink {
  public:
    TField* MasterField = nullptr;
    std::function<void()> OnMasterChange;

  protected:
    void RecordChanged(TField* F) override {
        TFieldDataLink::RecordChanged(F);
        if (F && F == MasterField && F != Field() && OnMasterChange) {
            OnMasterChange();
        }
    }
};

// The box: the wheel turns the choice only while the box has the focus, as the platform sends
// the wheel to the focused control; a turn over a box that the mouse only passes sets nothing.
class TLookupBox : public QComboBox {
  protected:
    void wheelEvent(QWheelEvent* E) override {
        if (!hasFocus()) {
            E->ignore();
            return;
        }
        QComboBox::wheelEvent(E);
    }
};

// The link to the list's dataset: any change of its records or fields reloads the list.
class TListLink : public TDataLink {
  public:
    std::function<void()> OnChange;

  protected:
    void ActiveChanged() override { Fire(); }
    void DataSetChanged() override { Fire(); }
    void LayoutChanged() override { Fire(); }
    void RecordChanged(TField*) override { Fire(); }

  private:
    void Fire() {
        if (OnChange) {
            OnChange();
        }
    }
};

} // namespace

struct TDBLookupComboBox::TPrivate {
    QComboBox* Combo = new TLookupBox;
    TLookupFieldLink Link;
    TListLink ListLink;
    TDataSource* ListSource = nullptr;  // as set by the user
    TDataSource OwnListSource{nullptr}; // over a lookup field's LookupDataSet
    std::string KeyField, ListField;

    // Resolved binding.
    TField* BoundField = nullptr; // the field the binding was worked out for
    TDataSet* ListDataSet = nullptr;
    std::string ListKeyName, ListTextName;
    std::vector<std::string> Keys, Texts;
    std::unordered_map<std::string, int> IndexOfKey;
    int Index = -1;

    bool LookupMode() const {
        TField* F = Link.Field();
        return F && F->FieldKind() == fkLookup && F->LookupDataSet();
    }

    // The field of the record that holds the key.
    TField* KeyDataField() const {
        TField* F = Link.Field();
        if (!F) {
            return nullptr;
        }
        if (F->FieldKind() == fkLookup) {
            TDataSet* D = Link.DataSet();
            return D ? D->FindField(F->KeyFields()) : nullptr;
        }
        return F;
    }

    // Works out where the list comes from: the lookup field's settings or the list source.
    void Rebind() {
        TField* F = Link.Field();
        BoundField = F;
        Link.MasterField = KeyDataField();
        if (LookupMode()) {
            OwnListSource.SetDataSet(F->LookupDataSet());
            ListLink.SetDataSource(&OwnListSource);
            ListKeyName = F->LookupKeyFields();
            ListTextName = F->LookupResultField();
        } else {
            OwnListSource.SetDataSet(nullptr);
            ListLink.SetDataSource(ListSource);
            ListKeyName = KeyField;
            ListTextName = ListField;
        }
        ReloadList();
    }

    // Reads the list by record number; the list dataset's cursor stays where it is.
    void ReloadList() {
        Keys.clear();
        Texts.clear();
        IndexOfKey.clear();
        TDataSet* L = ListLink.Active() ? ListLink.DataSet() : nullptr;
        TField* K = L ? L->FindField(ListKeyName) : nullptr;
        TField* T = L ? L->FindField(ListTextName) : nullptr;
        if (K && T) {
            const int N = L->RecordCount();
            Keys.reserve(N);
            Texts.reserve(N);
            for (int R = 1; R <= N; ++R) {
                Keys.push_back(L->TextAt(R, K));
                Texts.push_back(L->TextAt(R, T));
                IndexOfKey.emplace(Keys.back(), R - 1); // the first row of a key wins
            }
        }
        QStringList Shown;
        Shown.reserve(int(Texts.size()));
        for (const std::string& S : Texts) {
            Shown.push_back(DbQ(S));
        }
        const QSignalBlocker Quiet(Combo);
        Combo->clear();
        Combo->addItems(Shown);
        DataChange();
    }

    void DataChange() {
        if (Link.Field() != BoundField) {
            Rebind(); // ends by calling DataChange again
            return;
        }
        TField* K = KeyDataField();
        Index = -1;
        if (K && !K->IsNull()) {
            auto It = IndexOfKey.find(K->AsString());
            if (It != IndexOfKey.end()) {
                Index = It->second;
            }
        }
        const QSignalBlocker Quiet(Combo);
        Combo->setCurrentIndex(Index);
    }
};

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner)
    : TWinControl(AOwner), P(std::make_unique<TPrivate>()) {
    SetWidget(P->Combo);
    SetColor(clWindow);
    UseDropDownRows(P->Combo);
    P->Link.OnDataChange = [this] { P->DataChange(); };
    P->Link.OnActiveChange = [this] { P->Rebind(); };
    P->Link.OnMasterChange = [this] { P->DataChange(); };
    P->ListLink.OnChange = [this] { P->ReloadList(); };
    QObject::connect(P->Combo, &QComboBox::activated, P->Combo,
                     [this](int I) { SelectListItem(I); });
}

TDBLookupComboBox::~TDBLookupComboBox() {
    QObject::disconnect(P->Combo, &QComboBox::activated, nullptr, nullptr);
    P->Link.OnDataChange = nullptr;
    P->Link.OnActiveChange = nullptr;
    P->Link.OnMasterChange = nullptr;
    P->ListLink.OnChange = nullptr;
    P->Link.SetDataSource(nullptr);
    P->ListLink.SetDataSource(nullptr);
}

TDataSource* TDBLookupComboBox::DataSource() const {
    return P->Link.DataSource();
}

void TDBLookupComboBox::SetDataSource(TDataSource* V) {
    if (V) {
        FreeNotification(V);
    }
    P->Link.SetDataSource(V);
    P->Rebind();
}

const std::string& TDBLookupComboBox::DataField() const {
    return P->Link.FieldName();
}

void TDBLookupComboBox::SetDataField(const std::string& V) {
    P->Link.SetFieldName(V);
    P->Rebind();
}

TDataSource* TDBLookupComboBox::ListSource() const {
    return P->ListSource;
}

void TDBLookupComboBox::SetListSource(TDataSource* V) {
    if (V) {
        FreeNotification(V);
    }
    P->ListSource = V;
    P->Rebind();
}

const std::string& TDBLookupComboBox::KeyField() const {
    return P->KeyField;
}

void TDBLookupComboBox::SetKeyField(const std::string& V) {
    P->KeyField = V;
    P->Rebind();
}

const std::string& TDBLookupComboBox::ListField() const {
    return P->ListField;
}

void TDBLookupComboBox::SetListField(const std::string& V) {
    P->ListField = V;
    P->Rebind();
}

TField* TDBLookupComboBox::Field() const {
    return P->Link.Field();
}

std::string TDBLookupComboBox::Text() const {
    return P->Index >= 0 ? P->Texts[P->Index] : std::string();
}

std::vector<std::string> TDBLookupComboBox::ListItems() const {
    return P->Texts;
}

int TDBLookupComboBox::ListIndex() const {
    return P->Index;
}

void TDBLookupComboBox::SelectListItem(int Index) {
    if (Index < 0 || Index >= int(P->Keys.size())) {
        return;
    }
    SafeCall([&] {
        TField* K = P->KeyDataField();
        TDataSet* D = P->Link.DataSet();
        if (K && D && P->Link.Active() && D->CanModify() && !K->ReadOnly() && P->Link.Edit()) {
            K->SetAsString(P->Keys[Index]);
        }
    });
    // Shows the key as it now stands, whether the choice was taken or refused.
    P->DataChange();
}

void TDBLookupComboBox::AdjustPalette(QPalette& Palette) const {
    if (!ParentColor()) {
        Palette.setColor(QPalette::Button, ColorToQColor(Color()));
    }
}

void TDBLookupComboBox::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (AComponent == DataSource()) {
            SetDataSource(nullptr);
        }
        if (AComponent == P->ListSource) {
            SetListSource(nullptr);
        }
    }
}
