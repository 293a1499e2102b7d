// The browser's actions: its menus with their keys, the search and record commands, saved
// searches and the help on typed operators.
#include "browser_form.h"

#include "browse_settings.h"
#include "criteria_lines.h"
#include "saved_searches.h"
#include "sievora.h"

#include "data_source.h"
#include "db_controls.h"
#include "dialogs.h"
#include "menus.h"
#include "std_controls.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Turns menu choices into work on the open table: a table of entries becomes the menu bar, and the
// handlers pass commands to the search component FSvr, the navigator or the shown dataset. A
// search runs from GetCriteria, which brings up the criteria row, through optional NewRequest and
// ToggleOmit, to Execute, which filters the table and remembers the search. Text still in a
// control must reach its record before a command uses it, so such handlers call FlushTyped first
// and stop when it fails. FSvr is null while no table is open, hence the checks at their start.
// Handlers finish in UpdateStatus, directly or through LiveCount, when the search state may have
// changed.
QString Q(const std::string& S) {
    return QString::fromStdString(S);
}

} // namespace

// Builds the menu bar in one pass over Entries, so the order of the entries is the order of the
// menus and of their items. An entry whose Run is nullptr is a plain check mark: nothing happens
// when it is clicked, and ApplyOptions reads its state later.
void TBrowserForm::BuildMenus() {
    FMenuBar = new QMenuBar(Widget());
    struct TEntry {
        const char* Menu;
        const char* Text;
        QKeySequence Keys;
        std::function<void()> Run;
        bool Checkable = false;
    };
    // The keys avoid those that a line edit takes for itself (Ctrl+E, Ctrl+Delete, ...) and
    // every Ctrl+Alt combination, which opens the operator menu.
    const TEntry Entries[] = {
        {"&File", "Open Database...", QKeySequence(Qt::CTRL | Qt::Key_O),
         [this] { AskDatabase(); }},
        {"&File", "Choose Table...", QKeySequence(Qt::CTRL | Qt::Key_T),
         [this] {
             // The focus goes to the chooser first so that the arrow keys work in the opened list;
             // picking an item there opens the table through the chooser's activated signal.
             FTableChooser->setFocus();
             FTableChooser->showPopup();
         }},
        {"&File", "Export Found Records...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
         [this] { ExportFound(); }},
        {"&File", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { Close(); }},
        {"&Record", "First Record", QKeySequence(Qt::ALT | Qt::Key_Home),
         [this] { FNavigator->BtnClick(nbFirst); }},
        {"&Record", "Prior Record", QKeySequence(Qt::ALT | Qt::Key_PageUp),
         [this] { FNavigator->BtnClick(nbPrior); }},
        {"&Record", "Next Record", QKeySequence(Qt::ALT | Qt::Key_PageDown),
         [this] { FNavigator->BtnClick(nbNext); }},
        {"&Record", "Last Record", QKeySequence(Qt::ALT | Qt::Key_End),
         [this] { FNavigator->BtnClick(nbLast); }},
        {"&Record", "Go to Record...", QKeySequence(Qt::CTRL | Qt::Key_G),
         [this] { GoToRecord(); }},
        {"&Record", "Edit in Several Lines...", QKeySequence(Qt::SHIFT | Qt::Key_F2),
         [this] { EditTextInLines(); }},
        {"&Record", "Copy Cells", QKeySequence(QKeySequence::Copy), [this] { CopyCells(); }},
        {"&Record", "New Record", QKeySequence(Qt::ALT | Qt::Key_Insert),
         [this] { FNavigator->BtnClick(nbInsert); }},
        {"&Record", "Delete Record", QKeySequence(Qt::ALT | Qt::Key_Delete),
         [this] { FNavigator->BtnClick(nbDelete); }},
        {"&Record", "Save Record", QKeySequence(Qt::CTRL | Qt::Key_Return),
         [this] { PostRecord(); }},
        {"&Record", "Cancel Changes", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
         [this] { CancelRecord(); }},
        {"&Record", "Refresh", QKeySequence(Qt::Key_F5),
         [this] { FNavigator->BtnClick(nbRefresh); }},
        {"&Search", "Get Criteria", QKeySequence(Qt::Key_F7), [this] { GetCriteria(); }},
        {"&Search", "Execute", QKeySequence(Qt::Key_F8), [this] { Execute(); }},
        {"&Search", "Clear", QKeySequence(Qt::Key_F9), [this] { ClearCriteria(); }},
        {"&Search", "New Request", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewRequest(); }},
        {"&Search", "Omit This Request", QKeySequence(Qt::CTRL | Qt::Key_M),
         [this] { ToggleOmit(); }, true},
        {"&Search", "Operator Menu", QKeySequence(), [this] { OperatorMenu(); }},
        {"&Search", "Save Search...", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveSearch(); }},
        {"&Search", "Saved Searches...", QKeySequence(Qt::CTRL | Qt::Key_L),
         [this] { ChooseSavedSearch(); }},
        {"&Options", "Typed Operators", QKeySequence(Qt::CTRL | Qt::Key_1), nullptr, true},
        {"&Options", "Whole-Day Dates", QKeySequence(Qt::CTRL | Qt::Key_2), nullptr, true},
        {"&Options", "Modify Last Search", QKeySequence(Qt::CTRL | Qt::Key_3), nullptr, true},
        {"&Options", "Ignore Accents", QKeySequence(Qt::CTRL | Qt::Key_4), nullptr, true},
        {"&Options", "Case Sensitive", QKeySequence(Qt::CTRL | Qt::Key_5), nullptr, true},
        {"&Options", "Lookup Columns...", QKeySequence(Qt::CTRL | Qt::Key_6),
         [this] { ChooseLookupColumn(); }},
        {"&Help", "Typed Operators...", QKeySequence(Qt::Key_F1), [this] { ShowOperatorHelp(); }},
    };
    // Menus made so far, found again by their title. "&File" is added at its first entry, and the
    // later "&File" entries find it here instead of adding a second menu.
    std::vector<std::pair<std::string, QMenu*>> Menus;
    for (const TEntry& E : Entries) {
        QMenu* Menu = nullptr;
        for (auto& [Name, M] : Menus) {
            if (Name == E.Menu) {
                Menu = M;
            }
        }
        if (!Menu) {
            Menu = FMenuBar->addMenu(Q(E.Menu));
            Menus.emplace_back(E.Menu, Menu);
        }
        QAction* A = Menu->addAction(Q(E.Text));
        // Action() finds an action by this name, not by its visible text, so the lookup still
        // works for an entry whose text is changed below. Action() returns null for an unknown
        // name and its callers use the result unchecked: a text changed in Entries must be changed
        // in those calls too.
        A->setObjectName(Q(E.Text));
        A->setShortcut(E.Keys);
        A->setCheckable(E.Checkable);
        if (E.Keys.isEmpty()) {
            // Not a shortcut of its own: any key with Ctrl and Alt held opens it.
            A->setText(Q(std::string(E.Text) + "\tCtrl+Alt+Key"));
        }
        if (E.Run) {
            // Run is copied into the connection because Entries is gone when this method returns.
            // With A as the context object, the connection ends with the action.
            QObject::connect(A, &QAction::triggered, A, [Run = E.Run] { SafeCall(Run); });
        }
        FActions.push_back(A);
    }
    // What users of such tools expect: operators typed with the value, and a date as its day.
    Action("Typed Operators")->setChecked(true);
    Action("Whole-Day Dates")->setChecked(true);
}

// Makes the controls write their typed text into the shown dataset, which is the criteria row
// during a search and the table otherwise. Returns false only when a value was refused; the error
// has been shown by then, so callers just return. With no active dataset there is nothing to write
// and the result is true.
bool TBrowserForm::FlushTyped() {
    TDataSet* D = FCurrent.Source ? FCurrent.Source->DataSet() : nullptr;
    if (!D || !D->Active()) {
        return true;
    }
    try {
        D->DataEvent(deUpdateRecord);
        return true;
    } catch (const std::exception& E) {
        Application->HandleException(E);
        return false;
    }
}

// Copies the five option checks into FSvr, which must not be null. A check changed in the menu has
// no effect on FSvr until this runs.
void TBrowserForm::ApplyOptions() {
    FSvr->SetTypedOperators(Action("Typed Operators")->isChecked());
    FSvr->SetWholeDayDates(Action("Whole-Day Dates")->isChecked());
    FSvr->SetModifyLast(Action("Modify Last Search")->isChecked());
    FSvr->SetAccentInsensitive(Action("Ignore Accents")->isChecked());
    FSvr->SetCaseSensitive(Action("Case Sensitive")->isChecked());
}

void TBrowserForm::GetCriteria() {
    if (!FSvr || !FlushTyped()) {
        return;
    }
    if (FCurrent.Table->State() != dsBrowse && FCurrent.Table->State() != dsInactive) {
        // A pending edit of the table is saved first; a refusal keeps it and stops here.
        FCurrent.Table->Post();
    }
    // Must come before the test below, which asks FSvr for ModifyLast as just set from the menu.
    ApplyOptions();
    // The last search of an earlier run comes back when none was made in this one.
    const bool Earlier =
        FSvr->ModifyLast() && FSvr->LastSearch().empty() && !FRememberedSearch.empty();
    // With Modify Last Search on, no search made yet and a remembered one at hand, the remembered
    // search is loaded; in the other cases FSvr starts the criteria itself.
    if (Earlier ? FSvr->LoadSearch(FRememberedSearch) : FSvr->GetCriteria()) {
        if (!FRecord.Items().empty()) {
            FRecord.Items().front().Control->SetFocus();
        }
        LiveCount();
    }
    UpdateStatus();
}

// Filters the table by the typed criteria. The list of criteria and the remembered search change
// only when SetFilter succeeds, so a failed search leaves the previous one in both. ApplyOptions
// is not called here: the search runs with the options FSvr already has.
void TBrowserForm::Execute() {
    if (!FSvr || !FlushTyped()) {
        return;
    }
    if (FSvr->SetFilter()) {
        FCriteriaBox->SetItems(ReadableCriteria(FSvr->CriteriaList()->Items()));
        RememberSearch();
    }
    UpdateStatus();
}

// Typed text is not flushed, since it is about to be dropped and a value that does not fit its
// field must not block clearing.
void TBrowserForm::ClearCriteria() {
    if (FSvr) {
        FSvr->ClearFilter();
    }
    UpdateStatus();
}

void TBrowserForm::NewRequest() {
    // The order matters: the typed values go into the current request before FSvr moves on to a
    // new one. LiveCount then updates the status line as well.
    if (FSvr && FlushTyped() && FSvr->NewRequest()) {
        LiveCount();
    }
}

void TBrowserForm::ToggleOmit() {
    if (FSvr && FSvr->State() == qsCriteria) {
        FSvr->SetOmit(!FSvr->Omit());
        LiveCount();
    } else {
        // Qt flips a checkable action before its handler runs. Outside criteria entry the omit
        // flag stays as it was, and with a table open UpdateStatus sets the check mark back.
        UpdateStatus();
    }
}

void TBrowserForm::SaveSearch() {
    if (!FSvr || FSvr->LastSearch().empty()) {
        MessageDlg("Execute a search first; then it can be saved.", mtInformation, {mbOK}, 0);
        return;
    }
    const std::string Name = InputBox("Save Search", "Name of the search", "");
    if (Name.empty()) {
        return;
    }
    // Stored under this database's settings key and table name, so the same search name can be
    // used for another table.
    TSavedSearches(FSettingsKey, FTableName).Save(Name, FSvr->LastSearch());
    // The order the records were shown in goes with the search.
    TBrowseSettings(FSettingsKey, FTableName)
        .SetValue("search sort/" + Name,
                  QStringList{QString::fromStdString(FCurrent.Table->SortField()),
                              FCurrent.Table->SortDescending() ? "descending" : "ascending"});
}

// Offers the saved searches in a popup menu, then applies the chosen one with its sort order and
// options. Closing the menu without a choice leaves Chosen empty and changes nothing.
void TBrowserForm::ChooseSavedSearch() {
    TSavedSearches Saved(FSettingsKey, FTableName);
    const std::vector<std::string> Names = Saved.Names();
    if (!FSvr || Names.empty()) {
        MessageDlg("No search of this table has been saved yet.", mtInformation, {mbOK}, 0);
        return;
    }
    TPopupMenu Menu(nullptr);
    std::string Chosen;
    for (const std::string& Name : Names) {
        auto* Item = new TMenuItem(&Menu);
        // LiteralCaption keeps an ampersand in a name such as "R&D" from being taken as a hotkey
        // mark. The handler stores the plain name, which is the one Find needs.
        Item->SetCaption(LiteralCaption(Name));
        Item->OnClick = [&Chosen, Name](TObject*) { Chosen = Name; };
        Menu.Items()->Add(Item);
    }
    const QPoint At = FCriteriaBox->Widget()->mapToGlobal(QPoint(0, 0));
    // Chosen is read right after this call, and the handlers hold a reference to it, so the code
    // depends on Popup returning only once the menu is done.
    Menu.Popup(At.x(), At.y());
    if (!Chosen.empty()) {
        // Goes before ApplySearch, because the search brings its own options; the other way round
        // the menu's checks would overwrite them.
        ApplyOptions();
        if (FSvr->ApplySearch(Saved.Find(Chosen))) {
            FCriteriaBox->SetItems(ReadableCriteria(FSvr->CriteriaList()->Items()));
            RememberSearch();
            const QStringList Sort = TBrowseSettings(FSettingsKey, FTableName)
                                         .Value("search sort/" + Chosen)
                                         .toStringList();
            // SaveSearch writes two items, for example "LastName" and "descending". A search with
            // no stored order gives an empty list, and the current order stays.
            if (Sort.size() == 2) {
                ApplySort(Sort[0].toStdString(), Sort[1] == "descending");
            }
            // A search comes with the options it was saved under; the menu shows them.
            Action("Typed Operators")->setChecked(FSvr->TypedOperators());
            // Modify Last Search is not set from the search; it keeps the user's choice.
            Action("Whole-Day Dates")->setChecked(FSvr->WholeDayDates());
            Action("Ignore Accents")->setChecked(FSvr->AccentInsensitive());
            Action("Case Sensitive")->setChecked(FSvr->CaseSensitive());
        }
        UpdateStatus();
    }
}

void TBrowserForm::OperatorMenu() {
    if (!FSvr || FSvr->State() == qsInactive) {
        return;
    }
    // Key 0 with Ctrl and Alt stands for the key press that opens the menu from the keyboard, so
    // both ways share one path. It is a variable because the handler takes the key as something it
    // may change.
    uint16_t Key = 0;
    FSvr->OwnerKeyDown(this, Key, TShiftState{ssCtrl, ssAlt});
}

// Saves the table's pending edit or new record. The dataset is compared with the table because the
// source shows the criteria row during a search, and that row is not a record to post.
void TBrowserForm::PostRecord() {
    if (!FCurrent.Table || !FlushTyped()) {
        return;
    }
    TDataSet* D = FCurrent.Source->DataSet();
    if (D == FCurrent.Table && (D->State() == dsEdit || D->State() == dsInsert)) {
        D->Post(); // a refusal is shown by the caller's handler; the typed values stay
    }
}

// Works on whichever dataset is shown, the criteria row included, and does not flush typed text
// first, as that text is being given up.
void TBrowserForm::CancelRecord() {
    if (FCurrent.Source && FCurrent.Source->DataSet()) {
        FCurrent.Source->DataSet()->Cancel();
    }
}

// The box starts with the current location, and an empty answer leaves the database as it is. The
// result of OpenDatabase is not needed: it reports a failure itself and goes back to the earlier
// table if there was one.
void TBrowserForm::AskDatabase() {
    const std::string Location =
        InputBox("Open Database", "An SQLite file, or postgresql://user@host:port/name", FLocation);
    if (!Location.empty()) {
        OpenDatabase(Location);
    }
}

// The text is fixed and does not depend on whether Typed Operators is checked; it has to be kept
// in step with the operators FSvr understands.
void TBrowserForm::ShowOperatorHelp() {
    MessageDlg("With Typed Operators on, a criterion may start with its operator:\n\n"
               "  >100   >=100   <100   <=100   <>x   the comparison\n"
               "  100..200                        from 100 to 200\n"
               "  a;b;c                           any of the items\n"
               "  =                               is blank\n"
               "  <>                              is not blank\n"
               "  =x                              exactly x, whatever x holds\n\n"
               "An operator chosen from the operator menu (Ctrl+Alt with any key) wins.",
               mtInformation, {mbOK}, 0);
}
