// TCustQueryTools: the base of the criteria tool. It owns the criteria table, the criteria list
// and the operator menu, and holds the menu's setters, its click handler and the key handler.
#pragma once

#include "query_types.h"

#include "mem_table.h"
#include "menus.h"
#include "string_list.h"
#include "ui_types.h"

#include <cstdint>
#include <memory>
#include <string>

class TCustomForm;
class TDataSet;
class TDataSource;
class TWinControl;

class TCustQueryTools : public TComponent {
  public:
    // The owner is meant to be the form that holds the bound controls.
    explicit TCustQueryTools(TComponent* AOwner);
    // Frees the criteria table (closed and without fields), the list, the 24 items, the menu.
    ~TCustQueryTools() override;

    // The match mode; the setter also shows the menu item of the other mode and hides its own.
    TQTMatchMode MatchMode() const { return FMatchMode; }
    void SetMatchMode(TQTMatchMode Value);
    // Operators offered by the menu; a TSievora keeps members roNotEqual to roNotIn only.
    TQTRelOps VisibleRelOps() const { return FVisibleRelOps; }
    void SetVisibleRelOps(TQTRelOps Value);

    // Display lines of the last SetFilter (the list itself).
    TStringList* CriteriaList() const { return FCriteriaList.get(); }
    // The criteria state.
    TQTState State() const { return FState; }

    // OnClick of all 24 menu items; Sender is the chosen item.
    void RelOpMenuClick(TObject* Sender);
    // The owner form's key handler during criteria mode: Ctrl+Alt with any key opens the
    // operator menu beside the focused control; then the saved handler gets the key unchanged.
    void OwnerKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    // Number of items of the operator menu.
    static constexpr int RelOpItemCount = 24;

    // Shared by a tool and the handler it puts into the form's OnKeyDown (owner_key_chain.cpp).
    struct TOwnerKeyLinkState;

  protected:
    // Stores an operator chosen from the menu; does nothing here.
    virtual void SetRelOp(int MenuIndex, const std::string& OpText, TQTOpKind OpKind);
    // The control that has the focus (Screen's active control), or null.
    static TWinControl* FocusedControl();
    // Saves Form's OnKeyDown in FSavedKeyDown and puts a handler calling OwnerKeyDown there.
    void HookOwnerKeyDown(TCustomForm* Form);
    // Takes that handler out of Form's key-handler chain wherever it sits, later tools' links
    // before it included, giving the chain the handler saved here; Form may be null (gone).
    void UnhookOwnerKeyDown(TCustomForm* Form);

    // Fields in the order of the component's design.
    TkbmMemTable* FCriteriaTable = nullptr; // owned; one object for the whole life
    TKeyEvent FSavedKeyDown;                // owner's OnKeyDown at the last successful GetCriteria
    std::string FVersion;                   // whatever was written to Version; never read
    TDataSet* FTargetDataSet = nullptr;     // not owned: the dataset mirrored and filtered
    TDataSource* FActiveSource = nullptr;   // not owned: the data source whose DataSet is swapped
    TQTRelOps FVisibleRelOps;
    uint8_t FSourceKind = 0; // 1: bound through DataSource, 3: through Grid
    TQTMatchMode FMatchMode = mmMatchAll;
    std::unique_ptr<TStringList> FCriteriaList;
    std::string FLineLabel; // at most 255 characters (see short_text.h)
    std::string FLineText;  // at most 255 characters
    TQTState FState = qsInactive;
    bool FCaseSensitive = false;
    TPopupMenu* FRelOpMenu = nullptr;            // owned
    TMenuItem* FRelOpItems[RelOpItemCount] = {}; // owned, in menu order
    bool FApplied = false;

  private:
    std::shared_ptr<TOwnerKeyLinkState> FKeyLink; // set while this tool is in the key chain
};
