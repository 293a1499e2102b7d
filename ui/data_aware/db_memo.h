// TDBMemo: a data-aware edit of several lines for long text, and TDBCheckBox: a data-aware
// check box for a Boolean field (a blank value shows the third, undecided state).
#pragma once

#include "controls.h"
#include "data_source.h"

#include <memory>
#include <string>

class TField;

class TDBMemo : public TWinControl {
  public:
    explicit TDBMemo(TComponent* AOwner);
    ~TDBMemo() override;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* V);
    const std::string& DataField() const;
    void SetDataField(const std::string& V);
    TField* Field() const;
    // The text on screen.
    std::string Text() const;
    // Writes the typed text into the field; a refusal is shown and the focus stays. Runs on
    // focus loss and when the record is posted.
    bool UpdateRecordFromText();

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    struct TPrivate;
    std::unique_ptr<TPrivate> P;
};

class TDBCheckBox : public TWinControl {
  public:
    explicit TDBCheckBox(TComponent* AOwner);
    ~TDBCheckBox() override;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* V);
    const std::string& DataField() const;
    void SetDataField(const std::string& V);
    TField* Field() const;
    // What is shown: 1 checked (True), 0 unchecked (False), -1 undecided (blank).
    int State() const;

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    struct TPrivate;
    std::unique_ptr<TPrivate> P;
};
