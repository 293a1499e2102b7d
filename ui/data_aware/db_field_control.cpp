// The shared part of the one-field data-aware controls and the checks they make before the
// record is changed.
#include "db_field_control.h"

#include "field.h"
#include "forms.h"

TDBFieldControl::TDBFieldControl(TComponent* AOwner) : TWinControl(AOwner) {}

TDBFieldControl::~TDBFieldControl() {
    // The control's own part is gone by now: nothing may call back into it while the link
    // leaves its data source.
    Link.OnDataChange = nullptr;
    Link.OnActiveChange = nullptr;
    Link.OnEditingChange = nullptr;
    Link.OnUpdateData = nullptr;
    Link.SetDataSource(nullptr);
}

TDataSource* TDBFieldControl::DataSource() const {
    return Link.DataSource();
}

void TDBFieldControl::SetDataSource(TDataSource* V) {
    if (V) {
        FreeNotification(V);
    }
    Link.SetDataSource(V);
    FieldLinkChanged();
}

const std::string& TDBFieldControl::DataField() const {
    return Link.FieldName();
}

void TDBFieldControl::SetDataField(const std::string& V) {
    Link.SetFieldName(V);
    FieldLinkChanged();
}

TField* TDBFieldControl::Field() const {
    return Link.Field();
}

void TDBFieldControl::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
}

bool FieldLinkWritable(const TFieldDataLink& Link) {
    TField* F = Link.Field();
    return F && Link.Active() && Link.DataSet()->CanModify() && !F->ReadOnly() &&
           F->FieldKind() == fkData;
}

bool StartFieldEdit(TFieldDataLink& Link) {
    if (!FieldLinkWritable(Link)) {
        return false;
    }
    if (Link.Editing()) {
        return true;
    }
    bool Editing = false;
    SafeCall([&] { Editing = Link.Edit(); });
    return Editing;
}
