// Components: who hears of a removal while the owner lives (the owner and every component it
// owns, once each, even when a handler frees another) and while the owner itself goes (the
// owner, and those that asked for free notification), and the order of freeing.
#include "component.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Writes "<hearer> hears <gone>" for every opRemove it is told of.
class TRecorder : public TComponent {
  public:
    TRecorder(TComponent* Owner, const std::string& Name, std::vector<std::string>& Log)
        : TComponent(Owner), FLog(Log) {
        SetName(Name);
    }
    // Frees what it owns while it is still whole, as a form or a data module does.
    ~TRecorder() override {
        BeginDestroy();
        while (ComponentCount() > 0) {
            delete Components(ComponentCount() - 1);
        }
        FLog.push_back(Name() + " freed");
    }
    std::function<void(TComponent*)> OnRemove; // runs after the line is written

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) {
            FLog.push_back(Name() + " hears " + AComponent->Name());
            if (OnRemove) {
                OnRemove(AComponent);
            }
        }
    }

  private:
    std::vector<std::string>& FLog;
};

using TLog = std::vector<std::string>;

TEST(Component, RemovalIsHeardByTheOwnerAndEachOfItsComponentsOnce) {
    TLog Log;
    auto* Owner = new TRecorder(nullptr, "Owner", Log);
    auto* A = new TRecorder(Owner, "A", Log);
    new TRecorder(Owner, "B", Log);
    auto* C = new TRecorder(Owner, "C", Log);
    new TRecorder(Owner, "D", Log);
    delete C;
    EXPECT_EQ(Log, (TLog{"Owner hears C", "A hears C", "B hears C", "D hears C", "C freed"}));

    // A handler that frees another component: each component still there hears once, the one
    // going as well.
    Log.clear();
    A->OnRemove = [Owner](TComponent* Gone) {
        if (Gone->Name() == "D") {
            delete Owner->FindComponent("B");
        }
    };
    delete Owner->FindComponent("D");
    EXPECT_EQ(Log, (TLog{"Owner hears D", "A hears D", "Owner hears B", "A hears B",
                         "D hears B", "B freed", "D freed"}));
    A->OnRemove = nullptr;
    Log.clear();
    delete Owner;
    EXPECT_EQ(Log, (TLog{"Owner hears A", "A freed", "Owner freed"}));
}

TEST(Component, FreeingTheOwnerTellsOnlyThoseThatAskedForIt) {
    TLog Log;
    auto* Other = new TRecorder(nullptr, "Other", Log); // of another owner
    auto* Owner = new TRecorder(nullptr, "Owner", Log);
    auto* First = new TRecorder(Owner, "First", Log);
    auto* Second = new TRecorder(Owner, "Second", Log);
    auto* Third = new TRecorder(Owner, "Third", Log);
    First->FreeNotification(Third); // First goes last and must not keep Third
    Other->FreeNotification(Second);
    Second->FreeNotification(First);
    Second->RemoveFreeNotification(First); // asked and taken back: not told
    delete Owner;
    // Last made, first freed; Other stays.
    EXPECT_EQ(Log, (TLog{"First hears Third", "Owner hears Third", "Third freed",
                         "Other hears Second", "Owner hears Second", "Second freed",
                         "Owner hears First", "First freed", "Owner freed"}));
    Log.clear();
    delete Other;
    EXPECT_EQ(Log, (TLog{"Other freed"})); // its link to Second went with Second
}

} // namespace
