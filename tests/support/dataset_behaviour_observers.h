// Observers for the dataset behaviour suite: a recorder of a dataset's events by name and a
// data link that counts the notifications it hears.
#pragma once

#include "data_set.h"
#include "data_source.h"

#include <functional>
#include <string>
#include <vector>

// Turns a dataset's callbacks into data a test can compare. Hook fills the event slots of one
// dataset with handlers that append the event's name to Events, so order and repeats show.
// TCountingLink instead overrides the notifications of a data link, adding one to a counter for
// each call. Neither resets itself, so a test compares against an earlier reading or starts with a
// new object.
struct TEventRecorder {
    std::vector<std::string> Events;
    void Hook(TDataSet& D) {
        // Builds one handler per name; each keeps the recorder's address, so a copy of the
        // recorder would not receive the events.
        auto Rec = [this](const char* Name) {
            return [this, Name](TDataSet*) { Events.push_back(Name); };
        };
        D.SetBeforeInsert(Rec("BeforeInsert"));
        D.SetAfterInsert(Rec("AfterInsert"));
        D.SetBeforeEdit(Rec("BeforeEdit"));
        D.SetAfterEdit(Rec("AfterEdit"));
        D.SetBeforePost(Rec("BeforePost"));
        D.SetAfterPost(Rec("AfterPost"));
        D.SetBeforeCancel(Rec("BeforeCancel"));
        D.SetAfterCancel(Rec("AfterCancel"));
        D.SetBeforeDelete(Rec("BeforeDelete"));
        D.SetAfterDelete(Rec("AfterDelete"));
        D.SetBeforeScroll(Rec("BeforeScroll"));
        D.SetAfterScroll(Rec("AfterScroll"));
        D.SetOnNewRecord(Rec("OnNewRecord"));
        D.SetBeforeOpen(Rec("BeforeOpen"));
        D.SetAfterOpen(Rec("AfterOpen"));
        D.SetBeforeClose(Rec("BeforeClose"));
        D.SetAfterClose(Rec("AfterClose"));
    }
};

// A link that counts what it hears.
class TCountingLink : public TDataLink {
  public:
    int Active = 0, Changed = 0, Scrolled = 0, Record = 0, Layout = 0, Editing = 0, Update = 0;
    int Total() const { return Active + Changed + Scrolled + Record + Layout + Editing + Update; }
    std::function<void()> OnUpdate; // runs in UpdateData

  protected:
    void ActiveChanged() override { ++Active; }
    void DataSetChanged() override { ++Changed; }
    void DataSetScrolled(int) override { ++Scrolled; }
    void RecordChanged(TField*) override { ++Record; }
    void LayoutChanged() override { ++Layout; }
    void EditingChanged() override { ++Editing; }
    void UpdateData() override {
        ++Update;
        // An unset std::function would throw if called; the call is counted before this, even if
        // OnUpdate throws.
        if (OnUpdate) {
            OnUpdate();
        }
    }
};
