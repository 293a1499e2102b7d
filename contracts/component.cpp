// Ownership and notification of components.
#include "component.h"
#include "same_text.h"

#include <algorithm>
#include <cctype>

namespace {

// Takes C out of List (it is there at most once). Searched from the end, where the component
// freed next mostly sits, since components go in the reverse order of their making.
void DropLast(std::vector<TComponent*>& List, TComponent* C) {
    auto It = std::find(List.rbegin(), List.rend(), C);
    if (It != List.rend()) {
        List.erase(std::next(It).base());
    }
}

} // namespace

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) {
        AOwner->InsertComponent(this);
    }
}

void TComponent::BeginDestroy() {
    if (FDestroying) {
        return;
    }
    FDestroying = true;
    // Referrers across owners hear of it first, while this object is still whole.
    while (!FFreeNotifies.empty()) {
        TComponent* Other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        DropLast(Other->FFreeNotifies, this);
        Other->Notification(this, opRemove);
    }
    if (FOwner) {
        FOwner->RemoveComponent(this);
    }
}

TComponent::~TComponent() {
    BeginDestroy();
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        delete Last; // its destructor removes it from FComponents
    }
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    if (AName.empty()) {
        return nullptr;
    }
    for (TComponent* C : FComponents) {
        if (SameText(C->Name(), AName)) {
            return C;
        }
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (AComponent->FOwner) {
        AComponent->FOwner->RemoveComponent(AComponent);
    }
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    for (TComponent* C : std::vector<TComponent*>(FComponents)) {
        C->Notification(AComponent, opInsert);
    }
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner != this) {
        return;
    }
    Notification(AComponent, opRemove);
    // Every other component of the owner hears of the removal too, except while the owner
    // itself goes: its components are then freed one after another, and those that refer to
    // one another have asked for free notification, which tells each of them directly. As
    // the platform does, and it keeps freeing N components linear instead of N times N.
    if (!FDestroying) {
        // A handler may free components: go on after the one just told, wherever it is now.
        for (size_t I = 0; I < FComponents.size();) {
            TComponent* C = FComponents[I];
            if (C != AComponent) {
                C->Notification(AComponent, opRemove);
            }
            if (I < FComponents.size() && FComponents[I] == C) {
                ++I;
            } else {
                auto It = std::find(FComponents.begin(), FComponents.end(), C);
                I = It == FComponents.end() ? I : size_t(It - FComponents.begin()) + 1;
            }
        }
    }
    DropLast(FComponents, AComponent);
    AComponent->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) {
        return;
    }
    auto Add = [](std::vector<TComponent*>& List, TComponent* C) {
        if (std::find(List.begin(), List.end(), C) == List.end()) {
            List.push_back(C);
        }
    };
    Add(FFreeNotifies, AComponent);
    Add(AComponent->FFreeNotifies, this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) {
        return;
    }
    DropLast(FFreeNotifies, AComponent);
    DropLast(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::SetParentComponent(TComponent*) {}
