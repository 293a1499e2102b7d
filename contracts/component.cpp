// Ownership and notification of components.
#include "component.h"
#include "same_text.h"

#include <algorithm>
#include <cctype>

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
        auto& Back = Other->FFreeNotifies;
        Back.erase(std::remove(Back.begin(), Back.end(), this), Back.end());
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
    auto It = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (It == FComponents.end()) {
        return;
    }
    // Every component of the owner, and the owner itself, hears of the removal.
    Notification(AComponent, opRemove);
    for (TComponent* C : std::vector<TComponent*>(FComponents)) {
        if (C != AComponent && std::find(FComponents.begin(), FComponents.end(), C) != FComponents.end()) {
            C->Notification(AComponent, opRemove);
        }
    }
    FComponents.erase(std::find(FComponents.begin(), FComponents.end(), AComponent));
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
    auto Drop = [](std::vector<TComponent*>& List, TComponent* C) {
        List.erase(std::remove(List.begin(), List.end(), C), List.end());
    };
    Drop(FFreeNotifies, AComponent);
    Drop(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::SetParentComponent(TComponent*) {}
