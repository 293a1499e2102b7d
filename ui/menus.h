// Popup menus and menu items. Popup shows the visible items at screen coordinates, modally,
// after the automatic separator reduction and accelerator assignment.
#pragma once

#include "ui_types.h"

#include <string>
#include <vector>

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& V) { FCaption = V; }
    bool IsLine() const { return FCaption == "-"; } // a separator line
    bool Visible() const { return FVisible; }
    void SetVisible(bool V) { FVisible = V; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool V) { FEnabled = V; }
    TNotifyEvent OnClick;
    // Runs OnClick with this item as Sender.
    void Click();

    // Child items (the top level of a popup menu is the children of its root item).
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems.at(Index); }
    void Add(TMenuItem* Item);
    void Remove(TMenuItem* Item);
    TMenuItem* ParentItem() const { return FParentItem; }
    // Position among the parent's items.
    int MenuIndex() const;
    // Form files: an item nested in a popup menu or in another item joins its items.
    void SetParentComponent(TComponent* Parent) override;

private:
    std::string FCaption;
    bool FVisible = true;
    bool FEnabled = true;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParentItem = nullptr;
};

enum TMenuAutoFlag : uint8_t { maAutomatic, maManual, maParent };

// One entry as it appears on screen: the item and its caption with the accelerator mark.
struct TShownMenuEntry {
    TMenuItem* Item; // null never; separators are entries whose Item->IsLine()
    std::string Caption;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    TMenuItem* Items() const { return FItems; }
    TMenuAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuAutoFlag V) { FAutoHotkeys = V; }
    TMenuAutoFlag AutoLineReduction() const { return FAutoLineReduction; }
    void SetAutoLineReduction(TMenuAutoFlag V) { FAutoLineReduction = V; }
    // The entries as they would show now: visible items, separators reduced (none first,
    // last or directly after another) when AutoLineReduction is maAutomatic, captions given
    // accelerators when AutoHotkeys is maAutomatic.
    std::vector<TShownMenuEntry> ShownEntries() const;
    // Shows the menu with its top-left corner at screen point (X, Y) and returns when it has
    // closed; a chosen item's OnClick runs before Popup returns.
    void Popup(int X, int Y);

private:
    TMenuItem* FItems;
    TMenuAutoFlag FAutoHotkeys = maAutomatic;
    TMenuAutoFlag FAutoLineReduction = maAutomatic;
};
