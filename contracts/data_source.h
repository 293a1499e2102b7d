// Data sources and data links: the path from a dataset to the controls that show it.
// Writing DataSet re-binds every link of the source to the new dataset.
#pragma once

#include "component.h"
#include "data_set.h"

#include <functional>
#include <string>
#include <vector>

class TDataLink;

class TDataSource : public TComponent {
  public:
    explicit TDataSource(TComponent* AOwner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    // Re-binds every link to ADataSet (free notification keeps the pointer safe).
    void SetDataSet(TDataSet* ADataSet);
    TDataSetState State() const;

    void AddLink(TDataLink* Link);
    void RemoveLink(TDataLink* Link);
    const std::vector<TDataLink*>& Links() const { return FLinks; }

    // Called by the dataset.
    void DataEvent(TDataEvent Event, intptr_t Info);

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FLinks;
};

// A control's connection to a data source. Override the hooks to hear of changes.
class TDataLink {
  public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Source);
    TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    // The source has an open dataset.
    bool Active() const;
    // Asks the control to write pending text into its field (UpdateData) if it has any.
    void UpdateRecord();

    // Called by the data source.
    void DataEvent(TDataEvent Event, intptr_t Info);

  protected:
    virtual void ActiveChanged() {}        // dataset opened, closed or replaced
    virtual void DataSetChanged() {}       // visible records changed (also after replace)
    virtual void DataSetScrolled(int) {}   // cursor moved
    virtual void RecordChanged(TField*) {} // a field (or null: the whole record) changed
    virtual void LayoutChanged() {}        // fields changed
    virtual void EditingChanged() {}       // state changed
    virtual void UpdateData() {}           // write pending control text now
    virtual void RecordCountChanged() {}   // the record count, estimated until now, is known

  private:
    TDataSource* FDataSource = nullptr;
    bool FUpdating = false;
    friend class TDataSource;
};

// A link to one field by name, re-resolved whenever the dataset or its fields change.
class TFieldDataLink : public TDataLink {
  public:
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value);
    TField* Field() const { return FField; }
    // Puts the dataset into dsEdit when it is browsing and may be edited; true when editing.
    bool Edit();
    bool Editing() const;
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    void Reset() { FModified = false; }

    std::function<void()> OnDataChange; // show the field's value
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData; // write the control's text into the field
    std::function<void()> OnActiveChange;

  protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int) override;
    void RecordChanged(TField* Field) override;
    void LayoutChanged() override;
    void EditingChanged() override;
    void UpdateData() override;

  private:
    // Re-resolves Field by name; true when it changed.
    bool UpdateField();
    std::string FFieldName;
    TField* FField = nullptr;
    bool FModified = false;
};
