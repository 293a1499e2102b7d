// What the browser's window remembers of each table between runs: the options, the column a
// lookup shows, the splitter, the grid's column widths and the last search.
#include "browser_form.h"

#include "browse_settings.h"
#include "criteria_lines.h"
#include "sievora.h"

#include "db_grid.h"
#include "dialogs.h"
#include "menus.h"
#include "std_controls.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>

namespace {

// The checkable entries of the Options menu, with the state a table starts with.
const std::pair<const char*, bool> Options[] = {{"Typed Operators", true},
                                                {"Whole-Day Dates", true},
                                                {"Modify Last Search", false},
                                                {"Ignore Accents", false},
                                                {"Case Sensitive", false}};

// The functions here rely on the grid's widget being a QTableView; for another class the cast
// gives null.
QTableView* ViewOf(const TDBGrid* Grid) {
    return qobject_cast<QTableView*>(Grid->Widget());
}

QStringList Listed(const std::vector<std::string>& Lines) {
    QStringList R;
    for (const std::string& L : Lines) {
        R << QString::fromStdString(L);
    }
    return R;
}

} // namespace

void TBrowserForm::UpdateCaption() {
    SetCaption(FTableName.empty() ? "Sievora Browse - " + FLocation
                                  : FTableName + " - " + FLocation + " - Sievora Browse");
}

// Reads the settings afresh under the given table's name, not FTableName, and maps each referring
// column to the column shown for it, as ChooseLookupColumn stores them. The map is empty when
// nothing was chosen.
std::map<std::string, std::string> TBrowserForm::RememberedLookups(const std::string& Table) const {
    std::map<std::string, std::string> R;
    const QVariantMap Kept = TBrowseSettings(FSettingsKey, Table).Value("lookups").toMap();
    for (auto It = Kept.begin(); It != Kept.end(); ++It) {
        R[It.key().toStdString()] = It.value().toString().toStdString();
    }
    return R;
}

// Brings the window to the stored state of FTableName, so that name and FSettingsKey must be set
// before the call. FRestoring stays true throughout, since the setters used here also trigger the
// saving code.
void TBrowserForm::RestoreTableSettings() {
    FRestoring = true;
    const TBrowseSettings Settings(FSettingsKey, FTableName);
    for (const auto& [Name, Default] : Options) {
        // A changed check mark emits toggled, which runs SaveOptions. Without FRestoring, the
        // first change would store the entries not yet restored, still as the previous table left
        // them, under this table.
        Action(Name)->setChecked(Settings.Value(std::string("options/") + Name, Default).toBool());
    }
    const QVariantList Sizes = Settings.Value("splitter").toList();
    // A table without a stored splitter gives an empty list and keeps the present split.
    if (Sizes.size() == 2) {
        FSplitter->setSizes({Sizes[0].toInt(), Sizes[1].toInt()});
    }
    // Widths are found by title alone, so one left from the previous table would be applied to a
    // column of the same title here.
    FColumnWidths.clear();
    const QVariantMap Widths = Settings.Value("column widths").toMap();
    for (auto It = Widths.begin(); It != Widths.end(); ++It) {
        FColumnWidths[It.key().toStdString()] = It.value().toInt();
    }
    RestoreColumnWidths();
    // With nothing stored this asks for "" and ascending, the table's own order. FRestoring keeps
    // ApplySort from writing the sort back.
    ApplySort(Settings.Value("sort").toString().toStdString(),
              Settings.Value("sort descending").toBool());
    FRememberedSearch = Settings.Value("last search").toString().toStdString();
    const QStringList Lines = Settings.Value("last search lines").toStringList();
    std::vector<std::string> Shown;
    for (const QString& L : Lines) {
        Shown.push_back(L.toStdString());
    }
    // Set even when no lines are stored, so the previous table's criteria do not stay in the list.
    FCriteriaBox->SetItems(Shown);
    FRestoring = false;
}

// Stores all the options at each toggle, not just the changed one. Nothing is stored while
// settings are being restored or no table is open.
void TBrowserForm::SaveOptions() {
    if (FRestoring || FTableName.empty()) {
        return;
    }
    TBrowseSettings Settings(FSettingsKey, FTableName);
    for (const auto& [Name, Default] : Options) {
        Settings.SetValue(std::string("options/") + Name, Action(Name)->isChecked());
    }
}

void TBrowserForm::SaveSplitter() {
    if (FRestoring || FTableName.empty()) {
        return;
    }
    const QList<int> Sizes = FSplitter->sizes();
    TBrowseSettings(FSettingsKey, FTableName)
        .SetValue("splitter", QVariantList{Sizes[0], Sizes[1]});
}

void TBrowserForm::SaveColumnWidth(int Column, int Width) {
    // A section being hidden is reported with width 0, which is not a width to come back to.
    if (FRestoring || FTableName.empty() || Width <= 0) {
        return;
    }
    // The title is the key rather than the index, so a width still finds its column when the
    // columns come in another order.
    const QString Title = ViewOf(FGrid)->model()->headerData(Column, Qt::Horizontal).toString();
    FColumnWidths[Title.toStdString()] = Width;
    TBrowseSettings Settings(FSettingsKey, FTableName);
    // The map is stored as one value, so it is read, changed in one entry and written whole; the
    // widths of other titles are kept.
    QVariantMap Widths = Settings.Value("column widths").toMap();
    Widths[Title] = Width;
    Settings.SetValue("column widths", Widths);
}

void TBrowserForm::RestoreColumnWidths() {
    QTableView* View = ViewOf(FGrid);
    // RestoreTableSettings calls this with the flag already true and still needs it so for
    // ApplySort; putting back the old value instead of false keeps it that way.
    const bool Was = FRestoring;
    FRestoring = true;
    for (int C = 0; C < View->model()->columnCount(); ++C) {
        const auto It = FColumnWidths.find(
            View->model()->headerData(C, Qt::Horizontal).toString().toStdString());
        // A column without a remembered width keeps the one it has, and one already at its width
        // is not resized again.
        if (It != FColumnWidths.end() && View->columnWidth(C) != It->second) {
            View->setColumnWidth(C, It->second);
        }
    }
    FRestoring = Was;
}

// Without a last search it returns early, and the one stored before stays.
void TBrowserForm::RememberSearch() {
    if (!FSvr || FSvr->LastSearch().empty()) {
        return;
    }
    FRememberedSearch = FSvr->LastSearch();
    TBrowseSettings Settings(FSettingsKey, FTableName);
    // The search and its readable lines are stored together, because RestoreTableSettings fills
    // FRememberedSearch from one and the criteria list from the other.
    Settings.SetValue("last search", QString::fromStdString(FRememberedSearch));
    Settings.SetValue("last search lines", Listed(FCriteriaBox->Items()));
}

void TBrowserForm::ChooseLookupColumn() {
    if (FCurrent.Lookups.empty()) {
        MessageDlg("No column of '" + FTableName + "' refers to another table.", mtInformation,
                   {mbOK}, 0);
        return;
    }
    // One entry per foreign key and readable column: "team: team_name (teams)".
    TPopupMenu Menu(nullptr);
    // Filled by the clicked entry: first the referring column, then the column to show. It is read
    // right after Popup, which counts on the click being handled before Popup returns.
    std::pair<std::string, std::string> Chosen;
    for (const TBrowseLookup& L : FCurrent.Lookups) {
        for (const std::string& Column : L.TextColumns) {
            auto* Item = new TMenuItem(&Menu);
            Item->SetCaption(
                LiteralCaption(L.Column + ": " + Column + " (" + L.ReferencedTable + ")"));
            // Column is copied because the loop variable is gone by the time of the click. Chosen
            // and L are held by reference, so FCurrent.Lookups must not change while the menu is
            // open.
            Item->OnClick = [&Chosen, &L, Column](TObject*) { Chosen = {L.Column, Column}; };
            Menu.Items()->Add(Item);
        }
    }
    const QPoint At = FGrid->Widget()->mapToGlobal(QPoint(0, 0));
    Menu.Popup(At.x(), At.y());
    // Still empty when the menu was closed without a choice; nothing is stored then and the table
    // is not opened again.
    if (Chosen.first.empty()) {
        return;
    }
    TBrowseSettings Settings(FSettingsKey, FTableName);
    QVariantMap Kept = Settings.Value("lookups").toMap();
    // Replaces an earlier choice for the same column and leaves those of the table's other
    // lookups.
    Kept[QString::fromStdString(Chosen.first)] = QString::fromStdString(Chosen.second);
    Settings.SetValue("lookups", Kept);
    OpenTable(FTableName); // the lookup field is made again with its new column
}

// Needs the actions, the splitter and the grid to exist. Meant to run once: each further call
// would add the connections again and store every change twice.
void TBrowserForm::ConnectSettings() {
    for (const auto& [Name, Default] : Options) {
        // Toggled also fires when code sets the check mark, not only on a click, which is why
        // SaveOptions tests FRestoring.
        QObject::connect(Action(Name), &QAction::toggled, Action(Name), [this] { SaveOptions(); });
    }
    QObject::connect(FSplitter, &QSplitter::splitterMoved, FSplitter, [this] { SaveSplitter(); });
    // A width is the user's when a mouse button is held: the grid sets its own with none.
    QObject::connect(ViewOf(FGrid)->horizontalHeader(), &QHeaderView::sectionResized, FSplitter,
                     [this](int Column, int, int Width) {
                         if (QGuiApplication::mouseButtons() != Qt::NoButton) {
                             SaveColumnWidth(Column, Width);
                         }
                     });
}
