// TDBFieldControl: what every data-aware control showing one field shares: its field link, the
// DataSource and DataField properties, and letting go of a data source that is freed.
#pragma once

#include "controls.h"
#include "data_source.h"

#include <string>

class TField;

class TDBFieldControl : public TWinControl {
  public:
    ~TDBFieldControl() override;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* V);
    const std::string& DataField() const;
    void SetDataField(const std::string& V);
    // The field the control is bound to, or null.
    TField* Field() const;

  protected:
    explicit TDBFieldControl(TComponent* AOwner);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Shows the field again after the data source or the field name changed.
    virtual void FieldLinkChanged() = 0;
    TFieldDataLink& FieldLink() { return Link; }
    const TFieldDataLink& FieldLink() const { return Link; }

  private:
    TFieldDataLink Link;
};

// Whether the linked field may be written now: the dataset takes changes and the field is an
// ordinary data field that is not read-only.
bool FieldLinkWritable(const TFieldDataLink& Link);

// Puts the record into edit state for a change; false when it cannot be changed now (a refusal
// of the dataset is shown, not thrown).
bool StartFieldEdit(TFieldDataLink& Link);
