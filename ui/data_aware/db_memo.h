// TDBMemo: a data-aware edit of several lines for long text, and TDBCheckBox: a data-aware
// check box for a Boolean field (a blank value shows the third, undecided state).
#pragma once

#include "controls.h"
#include "data_source.h"
#include "db_field_control.h"

#include <memory>
#include <string>

class TField;

class TDBMemo : public TDBFieldControl {
  public:
    explicit TDBMemo(TComponent* AOwner);
    ~TDBMemo() override;
    // The text on screen.
    std::string Text() const;
    // Writes the typed text into the field; a refusal is shown and the focus stays. Runs on
    // focus loss and when the record is posted.
    bool UpdateRecordFromText();

  private:
    void FieldLinkChanged() override;
    struct TPrivate;
    std::unique_ptr<TPrivate> P;
};

class TDBCheckBox : public TDBFieldControl {
  public:
    explicit TDBCheckBox(TComponent* AOwner);
    ~TDBCheckBox() override;
    // What is shown: 1 checked (True), 0 unchecked (False), -1 undecided (blank).
    int State() const;

  private:
    void FieldLinkChanged() override;
    struct TPrivate;
    std::unique_ptr<TPrivate> P;
};
