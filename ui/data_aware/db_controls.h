// Data-aware controls: edits, navigator, lookup combo box, radio group. Each reaches its field
// through a TFieldDataLink, so writing a data source's DataSet re-binds them all.
#pragma once

#include "controls.h"
#include "data_source.h"
#include "db_field_control.h"

#include <memory>
#include <string>
#include <vector>

class TField;

class TDBEdit : public TDBFieldControl {
  public:
    explicit TDBEdit(TComponent* AOwner);
    ~TDBEdit() override;
    // The text on screen.
    std::string Text() const;
    void SetText(const std::string& V);
    // Writes the typed text into the field; a value that does not convert is refused with the
    // field's message (shown through the dialog seam) and the focus stays. Runs on focus loss.
    bool UpdateRecordFromText();
    // A read-only edit refuses typing whatever the dataset allows.
    bool ReadOnly() const;
    void SetReadOnly(bool V);

  private:
    void FieldLinkChanged() override;
    struct TPrivate;
    std::unique_ptr<TPrivate> P;
};

enum TNavigateBtn : uint8_t {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};

class TDBNavigator : public TWinControl {
  public:
    explicit TDBNavigator(TComponent* AOwner);
    ~TDBNavigator() override;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* V);
    // Acts as a click on that button (delete asks for confirmation through the dialog seam).
    void BtnClick(TNavigateBtn Button);
    bool ButtonEnabled(TNavigateBtn Button) const;
    // The hint (tooltip and accessible name) of a button: "First record" ... "Refresh data".
    std::string ButtonHint(TNavigateBtn Button) const;
    // Whether Delete asks "Delete record?" first (on by default).
    bool ConfirmDelete() const;
    void SetConfirmDelete(bool V);

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    struct TPrivate;
    std::unique_ptr<TPrivate> P;
};

class TDBLookupComboBox : public TWinControl {
  public:
    explicit TDBLookupComboBox(TComponent* AOwner);
    ~TDBLookupComboBox() override;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* V);
    const std::string& DataField() const;
    void SetDataField(const std::string& V);
    TDataSource* ListSource() const;
    void SetListSource(TDataSource* V);
    const std::string& KeyField() const;
    void SetKeyField(const std::string& V);
    const std::string& ListField() const;
    void SetListField(const std::string& V);
    TField* Field() const;
    // The text shown (the list field of the current key).
    std::string Text() const;
    // The list as offered (list field values in list order).
    std::vector<std::string> ListItems() const;
    // Chooses the entry at Index as a user would: sets the key field of the record.
    void SelectListItem(int Index);
    // The entry showing the current key, -1 when none matches.
    int ListIndex() const;

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The box paints its field in Color, as an edit does (a style may draw it as a button).
    void AdjustPalette(QPalette& Palette) const override;

  private:
    struct TPrivate;
    std::unique_ptr<TPrivate> P;
};

class TDBRadioGroup : public TDBFieldControl {
  public:
    explicit TDBRadioGroup(TComponent* AOwner);
    ~TDBRadioGroup() override;
    const std::vector<std::string>& Items() const;
    void SetItems(const std::vector<std::string>& V);
    const std::vector<std::string>& Values() const;
    void SetValues(const std::vector<std::string>& V);
    // The marked button, -1 when no value matches.
    int ItemIndex() const;
    // Clicks the button at Index as a user would: sets the field.
    void ClickItem(int Index);

  private:
    void FieldLinkChanged() override;
    struct TPrivate;
    std::unique_ptr<TPrivate> P;
};

// Registers TDBEdit, TDBNavigator, TDBLookupComboBox, TDBRadioGroup and TDBGrid with the
// form-file class registry; runs once however often it is called.
void RegisterDbControlClasses();
