// The base of the criteria tool: construction and destruction, the operator menu with its
// visibility rules, the match mode, the menu's click handler and the owner's key handler.
#include "cust_query_tools.h"

#include "dialogs.h"
#include "forms.h"

namespace {

// Menu positions that the handlers below refer to.
enum : int {
    // Each number is the place of the item's caption in RelOpCaptions and its slot in FRelOpItems,
    // so the three must change together. Places 2 and 7 are separators that no handler names.
    miMatchAll = 0,
    miMatchAny = 1,
    miEqualTo = 3,
    miNotEqualTo = 4,
    miGreaterThan = 5,
    miLesserThan = 6,
    miBetween = 8,
    miNotBetween = 9,
    miIn = 10,
    miNotIn = 11,
    miLineIn = 12,
    miContains = 13,
    miNotContains = 14,
    miLike = 15,
    miNotLike = 16,
    miLineLike = 17,
    miIsNull = 18,
    miIsNotNull = 19,
    miLineNull = 20,
    miAscOrder = 21,
    miDescOrder = 22,
    miClearOrder = 23
};

// A caption left out would leave a null pointer in the last slot, and one put in the middle would
// shift each later item away from its mi number.
const char* const RelOpCaptions[TCustQueryTools::RelOpItemCount] = {"Match All",
                                                                    "Match Any",
                                                                    "-",
                                                                    "Equal To",
                                                                    "Not Equal To",
                                                                    "Greater Than",
                                                                    "Lesser Than",
                                                                    "-",
                                                                    "Between",
                                                                    "Not Between",
                                                                    "In",
                                                                    "Not In",
                                                                    "-",
                                                                    "Contains",
                                                                    "Not Contains",
                                                                    "Like",
                                                                    "Not Like",
                                                                    "-",
                                                                    "Is NULL",
                                                                    "Is Not NULL",
                                                                    "-",
                                                                    "Ascending Order",
                                                                    "Descending Order",
                                                                    "Clear Order"};

// The operator text and kind of the items that need no input.
struct TPlainOp {
    int Index;
    const char* OpText;
    TQTOpKind OpKind;
};
// CheckOperator in saved_search.cpp accepts these texts letter for letter, blanks included. A text
// changed here alone would make a search saved with it unreadable.
const TPlainOp PlainOps[] = {{miEqualTo, " = ", okCompare},
                             {miNotEqualTo, " <> ", okCompare},
                             {miGreaterThan, " > ", okCompare},
                             {miLesserThan, " < ", okCompare},
                             {miContains, "C", okContains},
                             {miNotContains, "!C", okContains},
                             {miLike, "L", okLike},
                             {miNotLike, "!L", okLike},
                             {miIsNull, "N", okNull},
                             {miIsNotNull, "!N", okNull}};

// The items that ask for the rest of the operator in the input box.
struct TInputOp {
    int Index;
    const char* Caption;
    const char* Prompt;
    const char* Code;
    TQTOpKind OpKind;
};
// Each Code is exactly two characters, since CheckOperator cuts an operator text after the second
// one: " B" and an entry of 20 make " B20", read back as code " B" and operand 20.
const TInputOp InputOps[] = {
    {miBetween, "Between", "FROM Entered in the Field. TO to be Entered Here", " B", okBetween},
    {miNotBetween, "Not Between", "FROM Entered in the Field. TO to be Entered Here", "!B",
     okBetween},
    {miIn, "In : Enter List Seperated by Comma", "Strings in Quotes", " I", okInList},
    {miNotIn, "Not In : Enter List Seperated by Comma", "Strings in Quotes", "!I", okInList}};

} // namespace

TCustQueryTools::TCustQueryTools(TComponent* AOwner) : TComponent(AOwner) {
    // Every item starts shown, which matches all 16 members; the first other set updates them.
    FVisibleRelOps = TQTRelOps::All();
    FRelOpMenu = new TPopupMenu(this);
    for (int I = 0; I < RelOpItemCount; ++I) {
        FRelOpItems[I] = new TMenuItem(this);
    }
    for (int I = 0; I < RelOpItemCount; ++I) {
        FRelOpItems[I]->SetCaption(RelOpCaptions[I]);
    }
    // The order of adding gives each item its MenuIndex, which RelOpMenuClick compares with the mi
    // numbers. The handler holds a bare this, so the items must not outlive the tool.
    for (int I = 0; I < RelOpItemCount; ++I) {
        FRelOpItems[I]->OnClick = [this](TObject* Sender) { RelOpMenuClick(Sender); };
        FRelOpMenu->Items()->Add(FRelOpItems[I]);
    }
    FCriteriaList = std::make_unique<TStringList>();
    FCriteriaTable = new TkbmMemTable(this);
    // Comes after the items exist, because it shows and hides two of them; the menu therefore
    // starts with Match Any on offer.
    SetMatchMode(mmMatchAll);
    FState = qsInactive;
    FCaseSensitive = false;
}

TCustQueryTools::~TCustQueryTools() {
    // No handler left anywhere may call this object.
    UnhookOwnerKeyDown(dynamic_cast<TCustomForm*>(Owner()));
    FCriteriaTable->Close();
    FCriteriaTable->DestroyFields();
    delete FCriteriaTable;
    FCriteriaTable = nullptr;
    FCriteriaList.reset();
    // Taken by reference so that the slot in the array is nulled, not a copy of its pointer.
    for (TMenuItem*& Item : FRelOpItems) {
        delete Item;
        Item = nullptr;
    }
    delete FRelOpMenu;
    FRelOpMenu = nullptr;
}

// Both items are set in either branch, so the outcome does not depend on the mode before, and the
// constructor can use it for the first setting. A value other than mmMatchAll counts as
// mmMatchAny.
void TCustQueryTools::SetMatchMode(TQTMatchMode Value) {
    // The menu always offers the mode that is not in force.
    if (Value == mmMatchAll) {
        FMatchMode = mmMatchAll;
        FRelOpItems[miMatchAll]->SetVisible(false);
        FRelOpItems[miMatchAny]->SetVisible(true);
    } else {
        FMatchMode = mmMatchAny;
        FRelOpItems[miMatchAll]->SetVisible(true);
        FRelOpItems[miMatchAny]->SetVisible(false);
    }
}

void TCustQueryTools::SetVisibleRelOps(TQTRelOps Value) {
    // Bound through a data source or a grid, only the nine operators the builder knows remain.
    if (FSourceKind == 1 || FSourceKind == 3) {
        // 511 has bits 0 to 8 set, which are roNotEqual to roNotIn. A full set of 65535 is cut to
        // 511, so the contains, like and order items go while both null tests stay.
        Value = Value * TQTRelOps::FromBits(511);
    }
    if (Value == FVisibleRelOps) {
        return;
    }
    FVisibleRelOps = Value;
    auto Show = [this](int Index, bool Visible) { FRelOpItems[Index]->SetVisible(Visible); };
    auto Shown = [this](int Index) { return FRelOpItems[Index]->Visible(); };
    // The set has no member for Equal To, so its item is left alone here, as are the two match
    // items, which belong to SetMatchMode.
    Show(miNotEqualTo, Value.Contains(roNotEqual));
    Show(miGreaterThan, Value.Contains(roGreaterThan));
    Show(miLesserThan, Value.Contains(roLesserThan));
    Show(miBetween, Value.Contains(roBetween));
    Show(miNotBetween, Value.Contains(roNotBetween));
    Show(miIn, Value.Contains(roIn));
    Show(miNotIn, Value.Contains(roNotIn));
    // A separator stays while one item of its group is shown. It reads the items back, so the four
    // lines above must run first: with roIn alone, miIn is visible and so is the line.
    Show(miLineIn, Shown(miBetween) || Shown(miNotBetween) || Shown(miIn) || Shown(miNotIn));
    Show(miContains, Value.Contains(roContains));
    Show(miNotContains, Value.Contains(roNotContains));
    Show(miLike, Value.Contains(roLike));
    Show(miNotLike, Value.Contains(roNotLike));
    Show(miLineLike,
         Shown(miContains) || Shown(miNotContains) || Shown(miLike) || Shown(miNotLike));
    Show(miIsNull, Value.Contains(roIsNull));
    Show(miIsNotNull, Value.Contains(roIsNotNull));
    Show(miLineNull, Shown(miIsNull) || Shown(miIsNotNull));
    Show(miAscOrder, Value.Contains(roAscOrder));
    Show(miDescOrder, Value.Contains(roDescOrder));
    Show(miClearOrder, Value.Contains(roClearOrder));
}

// Tells the items apart by position alone. The match modes are settled here; an operator goes to
// the virtual SetRelOp, so what is stored is up to the overriding class.
void TCustQueryTools::RelOpMenuClick(TObject* Sender) {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    if (!Item) {
        return;
    }
    const int Index = Item->MenuIndex();
    if (Index == miMatchAll) {
        SetMatchMode(mmMatchAll);
        return;
    }
    if (Index == miMatchAny) {
        SetMatchMode(mmMatchAny);
        return;
    }
    for (const TPlainOp& Op : PlainOps) {
        if (Op.Index == Index) {
            SetRelOp(Index, Op.OpText, Op.OpKind);
            return;
        }
    }
    for (const TInputOp& Op : InputOps) {
        if (Op.Index == Index) {
            // Cancel gives the empty text, so the bare code is stored then.
            const std::string Entered = InputBox(Op.Caption, Op.Prompt, "");
            // The entry follows the code unchanged: Not In with 1,2 passes "!I1,2".
            SetRelOp(Index, std::string(Op.Code) + Entered, Op.OpKind);
            return;
        }
    }
    // Separators and the three order items do nothing.
}

void TCustQueryTools::OwnerKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    if (Shift.Contains(ssCtrl) && Shift.Contains(ssAlt)) {
        TWinControl* Control = FocusedControl();
        auto* Form = dynamic_cast<TCustomForm*>(Owner());
        // Without a focused control there is no place to open the menu at.
        if (Control && Form) {
            // The control's place in its parent plus the form's outer place on the screen.
            const int X = Control->Left() + Control->Width() + Form->Left();
            const int Y = Control->Top() + Form->Top();
            FRelOpMenu->Popup(X, Y);
        }
    }
    // Runs whether or not the menu was opened. Key is the same reference, so a change made by the
    // saved handler reaches the form. The test covers a form that had no handler when this tool
    // was hooked.
    if (FSavedKeyDown) {
        FSavedKeyDown(Sender, Key, Shift);
    }
}

void TCustQueryTools::SetRelOp(int, const std::string&, TQTOpKind) {}

// Screen can be null, and OwnerKeyDown then opens no menu but still passes the key on.
TWinControl* TCustQueryTools::FocusedControl() {
    return Screen ? Screen->ActiveControl() : nullptr;
}
