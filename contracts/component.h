// Components in the manner of the platform: a name, an owner that frees what it owns,
// and notifications that keep references between components from dangling.
#pragma once

#include <string>
#include <vector>

enum TOperation { opInsert, opRemove };

class TComponent {
public:
    // Creates the component and inserts it into Owner's list (Owner may be null).
    explicit TComponent(TComponent* AOwner = nullptr);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    // Sends opRemove to the owner's components and to free-notification referrers,
    // then frees every owned component (last inserted first).
    virtual ~TComponent();

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TComponent* Owner() const { return FOwner; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(Index); }
    // Owned component with this name (case-insensitive), or null.
    TComponent* FindComponent(const std::string& AName) const;

    // Moves a component into this owner's list (used when a component changes owner).
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

    // Asks AComponent to tell this one (through Notification opRemove) when it goes,
    // whatever its owner; the link is dropped on either side's destruction.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Told of components inserted into or removed from the owner, and of free-notification
    // partners that are going.
    virtual void Notification(TComponent* AComponent, TOperation Operation);

    // The parent in a form file's nesting (a control's container, a field's dataset).
    virtual void SetParentComponent(TComponent* Parent);

    // True from the start of destruction.
    bool Destroying() const { return FDestroying; }

    // True while a form file is being read into the component. Properties whose effect needs
    // the whole file (a dataset's Active) wait for Loaded, which the reader calls on every
    // component it created, in creation order, once the file has been read.
    bool Loading() const { return FLoading; }
    void BeginLoading() { FLoading = true; }
    virtual void Loaded() { FLoading = false; }

protected:
    // Call first thing in a derived destructor that needs its state to run notifications.
    void BeginDestroy();

private:
    std::string FName;
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    bool FDestroying = false;
    bool FLoading = false;
};

