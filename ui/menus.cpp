// Popup menus: the entries as shown (separator reduction, automatic accelerators) and the
// modal popup through the dialog seam.
#include "menus.h"

#include "dialogs.h"
#include "forms.h"

#include <algorithm>
#include <cctype>
#include <set>

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    if (FParentItem) {
        FParentItem->Remove(this);
    }
    for (TMenuItem* Child : FItems) {
        Child->FParentItem = nullptr;
    }
    FItems.clear();
}

void TMenuItem::Click() {
    if (OnClick) {
        SafeCall([this]() { OnClick(this); });
    }
}

void TMenuItem::Add(TMenuItem* Item) {
    if (Item->FParentItem) {
        Item->FParentItem->Remove(Item);
    }
    FItems.push_back(Item);
    Item->FParentItem = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    if (It != FItems.end()) {
        FItems.erase(It);
        Item->FParentItem = nullptr;
    }
}

int TMenuItem::MenuIndex() const {
    if (!FParentItem) {
        return -1;
    }
    const auto& Siblings = FParentItem->FItems;
    auto It = std::find(Siblings.begin(), Siblings.end(), this);
    return It == Siblings.end() ? -1 : static_cast<int>(It - Siblings.begin());
}

void TMenuItem::SetParentComponent(TComponent* Parent) {
    if (auto* Menu = dynamic_cast<TPopupMenu*>(Parent)) {
        Menu->Items()->Add(this);
    } else if (auto* Item = dynamic_cast<TMenuItem*>(Parent)) {
        Item->Add(this);
    }
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(this)) {}

TPopupMenu::~TPopupMenu() = default; // the root item is owned, so freed with the menu

namespace {

// The accelerator character of a caption: the one after a single '&', or 0.
char AcceleratorOf(const std::string& Caption) {
    for (size_t I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption[I] == '&') {
            if (Caption[I + 1] == '&') {
                ++I;
                continue;
            }
            return static_cast<char>(std::toupper(static_cast<unsigned char>(Caption[I + 1])));
        }
    }
    return 0;
}

bool CanBeAccelerator(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) != 0;
}

} // namespace

std::vector<TShownMenuEntry> TPopupMenu::ShownEntries() const {
    std::vector<TShownMenuEntry> Shown;
    TMenuItem* PendingLine = nullptr;
    for (int I = 0; I < FItems->Count(); ++I) {
        TMenuItem* Item = FItems->Items(I);
        if (!Item->Visible()) {
            continue;
        }
        if (FAutoLineReduction != maAutomatic) {
            Shown.push_back({Item, Item->Caption()});
            continue;
        }
        // Of a run of separators only the last one before a shown item stays, and never at
        // the top.
        if (Item->IsLine()) {
            PendingLine = Item;
            continue;
        }
        if (PendingLine && !Shown.empty()) {
            Shown.push_back({PendingLine, PendingLine->Caption()});
        }
        PendingLine = nullptr;
        Shown.push_back({Item, Item->Caption()});
    }
    if (FAutoHotkeys != maAutomatic) {
        return Shown;
    }
    // Captions that carry a mark keep it unless an earlier one took the character; every other
    // caption gets the first of its letters and digits that no entry uses yet.
    std::set<char> Used;
    std::vector<bool> Needs(Shown.size(), false);
    for (size_t I = 0; I < Shown.size(); ++I) {
        if (Shown[I].Item->IsLine()) {
            continue;
        }
        char A = AcceleratorOf(Shown[I].Caption);
        if (A && !Used.count(A)) {
            Used.insert(A);
        } else {
            Needs[I] = true;
        }
    }
    for (size_t I = 0; I < Shown.size(); ++I) {
        if (!Needs[I]) {
            continue;
        }
        std::string& Caption = Shown[I].Caption;
        if (AcceleratorOf(Caption)) {
            // A taken mark is dropped (doubled ampersands stay as they are).
            std::string Plain;
            for (size_t J = 0; J < Caption.size(); ++J) {
                if (Caption[J] == '&' && J + 1 < Caption.size() && Caption[J + 1] == '&') {
                    Plain += "&&";
                    ++J;
                } else if (Caption[J] != '&') {
                    Plain += Caption[J];
                }
            }
            Caption = Plain;
        }
        for (size_t J = 0; J < Caption.size(); ++J) {
            if (Caption[J] == '&') {
                ++J; // skip a doubled ampersand
                continue;
            }
            char Upper = static_cast<char>(std::toupper(static_cast<unsigned char>(Caption[J])));
            if (CanBeAccelerator(Caption[J]) && !Used.count(Upper)) {
                Used.insert(Upper);
                Caption.insert(Caption.begin() + static_cast<std::ptrdiff_t>(J), '&');
                break;
            }
        }
    }
    return Shown;
}

void TPopupMenu::Popup(int X, int Y) {
    TMenuItem* Chosen = DialogSeam()->PopupMenu(this, X, Y);
    if (Chosen) {
        Chosen->Click();
    }
}
