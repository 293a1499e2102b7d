// The criteria tools' places in their form's OnKeyDown: each tool puts a link there that calls
// its OwnerKeyDown, and takes that link out again wherever later tools have put it in the chain.
#include "cust_query_tools.h"

#include "forms.h"

// The state a link shares with its tool: the tool while it is in the chain; once the tool has
// left (or gone) a link that someone still holds only passes the key on.
struct TCustQueryTools::TOwnerKeyLinkState {
    TCustQueryTools* Tool;
    TKeyEvent Next;
};

namespace {

// The handler put into a form's OnKeyDown; a type of its own, so that a chain of them can be
// followed through the handlers that each tool saved.
struct TOwnerKeyLink {
    std::shared_ptr<TCustQueryTools::TOwnerKeyLinkState> State;
    void operator()(TObject* Sender, uint16_t& Key, TShiftState Shift) const;
};

} // namespace

void TOwnerKeyLink::operator()(TObject* Sender, uint16_t& Key, TShiftState Shift) const {
    // Held by value, so that the link stays alive while a tool leaves from inside the handler.
    const std::shared_ptr<TCustQueryTools::TOwnerKeyLinkState> Keep = State;
    if (Keep->Tool) {
        Keep->Tool->OwnerKeyDown(Sender, Key, Shift);
    } else if (Keep->Next) {
        Keep->Next(Sender, Key, Shift);
    }
}

void TCustQueryTools::HookOwnerKeyDown(TCustomForm* Form) {
    UnhookOwnerKeyDown(Form);
    FSavedKeyDown = Form->OnKeyDown;
    FKeyLink = std::make_shared<TOwnerKeyLinkState>(TOwnerKeyLinkState{this, {}});
    Form->OnKeyDown = TOwnerKeyLink{FKeyLink};
}

void TCustQueryTools::UnhookOwnerKeyDown(TCustomForm* Form) {
    if (!FKeyLink) {
        return;
    }
    // Follow the chain from the form through each tool's saved handler down to this tool's
    // link, and put the handler this tool saved in its place.
    TKeyEvent* Slot = Form ? &Form->OnKeyDown : nullptr;
    while (Slot) {
        const TOwnerKeyLink* Link = Slot->target<TOwnerKeyLink>();
        if (!Link) {
            break; // the end of the chain, or a handler set by someone else over it
        }
        const std::shared_ptr<TOwnerKeyLinkState> State = Link->State;
        if (State->Tool == this) {
            *Slot = FSavedKeyDown;
            break;
        }
        Slot = State->Tool ? &State->Tool->FSavedKeyDown : &State->Next;
    }
    // A copy of the link kept elsewhere (a handler set over the chain that calls the one it
    // replaced) now only passes keys on.
    FKeyLink->Next = FSavedKeyDown;
    FKeyLink->Tool = nullptr;
    FKeyLink.reset();
}
