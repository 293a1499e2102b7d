// The browser's window: a table chooser, the record form built for the chosen table, a grid,
// a navigator, the criteria buttons, the status line and the last search's criteria list, with
// every action in a menu under a shortcut.
#pragma once

#include "browse_table.h"
#include "record_controls.h"

#include "forms.h"

#include <QMetaObject>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QWidget;
class QComboBox;
class QMenuBar;
class QSplitter;
class QTimer;
class TButton;
class TDBGrid;
class TDBNavigator;
class TLabel;
class TListBox;
class TPane;
class TScrollPane;
class TSievora;

class TBrowserForm : public TForm {
  public:
    // Alias: an alias defined by DefineBrowseAlias; the window names its database.
    TBrowserForm(TComponent* AOwner, std::string Alias);
    ~TBrowserForm() override;

    // Shows Table (a table or view of the database); false, with the reason shown, when it
    // cannot be read.
    bool OpenTable(const std::string& Name);
    // Opens another database (a file path or a server URL) and its first table.
    bool OpenDatabase(const std::string& Location);

    // The action of a menu entry by its text without "&" ("Get Criteria"), or null.
    QAction* Action(const std::string& Text) const;
    TSievora* Criteria() const { return FSvr; }
    TDBGrid* Grid() const { return FGrid; }
    TDBNavigator* Navigator() const { return FNavigator; }
    TListBox* CriteriaBox() const { return FCriteriaBox; }
    QComboBox* TableChooser() const { return FTableChooser; }
    QMenuBar* MenuBar() const { return FMenuBar; }
    // The record form's scrolling pane and the splitter between it and the grid.
    TScrollPane* FormPane() const { return FFormPane; }
    QSplitter* Splitter() const { return FSplitter; }
    TLabel* StatusLabel() const { return FStatus; }
    std::string PositionText() const;
    std::string StatusLine() const; // the status line as shown
    const TRecordControls& Record() const { return FRecord; }
    const TBrowseTable& Current() const { return FCurrent; }
    const std::string& TableName() const { return FTableName; }
    // Whether the table shown is being read whole behind its first page: the read waits for
    // the first paint, is on its way, or its rows wait for an edit to end.
    bool ReadingWhole() const;

  private:
    void BuildMenus();
    void BuildControls();
    void FillTableChooser();
    void CloseTable();
    void Relayout();
    void LayoutRecordForm();
    void LayoutGridPane();
    // Gives the record form the room it needs, up to about half of the splitter.
    void InitialSplit();
    void UpdateStatus();
    // Counts the table's records, all of them and those its filter shows.
    void CountAll();
    // Counts what the criteria typed so far would give (the focused edit's text included).
    void LiveCount();
    // Counts again on each keystroke in Now when it is a text control of this window.
    void WatchTyping(QWidget* Now);
    // Writes the focused edit's, memo's or grid cell's text into its field when it reads as a
    // value of it; false when it does not (yet).
    bool WriteFocusedText();
    // Has every control write what was typed into its field; false when a value was refused.
    bool FlushTyped();
    void ApplyOptions();
    // --- remembered per database and table (browser_settings.cpp) ---
    // Options, lookup columns, splitter, column widths and the last search of the table.
    std::map<std::string, std::string> RememberedLookups(const std::string& Table) const;
    void ConnectSettings();
    void RestoreTableSettings();
    void SaveOptions();
    void SaveSplitter();
    // Keeps the width the user gave a column (by its title), for this run and later ones.
    void SaveColumnWidth(int Column, int Width);
    void RestoreColumnWidths();
    // Keeps the search just applied, to come back with Modify Last Search in a later run.
    void RememberSearch();
    // Options > Lookup Columns: which column of the referenced table a lookup shows.
    void ChooseLookupColumn();
    void UpdateCaption();
    // --- sorting by a column's title (browser_sorting.cpp) ---
    void SortByColumn(int Column);
    // Orders the table by Field ("" for its own order) and marks the column's title.
    void ApplySort(const std::string& Field, bool Descending);
    void ShowSortMarker();
    // --- the table read whole behind its first page (browser_whole_read.cpp) ---
    // Starts reading the table whole in the background once the grid painted its first rows.
    void ReadWholeAfterFirstPaint();
    void StartWholeRead();
    // Takes the rows read whole when no record is being edited (else once the edit ends).
    void TakeWholeRead();
    // --- record commands (browser_records.cpp) ---
    void GoToRecord();
    // The focused text field's value in a multi-line editor, written back on OK.
    void EditTextInLines();
    void CopyCells();
    void ExportFound();

  public:
    // The selected cells of the grid as tab-separated text, one line per row.
    std::string SelectedCellsText() const;

  private:
    void GetCriteria();
    void Execute();
    void ClearCriteria();
    void NewRequest();
    void ToggleOmit();
    void SaveSearch();
    void ChooseSavedSearch();
    void OperatorMenu();
    void PostRecord();
    void CancelRecord();
    void AskDatabase();
    void ShowOperatorHelp();

    std::string FAlias;
    std::string FLocation; // as shown: without a password
    std::string FTableName;
    std::string FSettingsKey;                 // the database as the settings know it
    std::string FRememberedSearch;            // the last search of an earlier run, "" when none
    bool FRestoring = false;                  // settings are being applied, not changed by the user
    std::map<std::string, int> FColumnWidths; // widths the user gave, by column title
    std::unique_ptr<TComponent> FTableOwner;  // the datasets and record controls of the table
    TBrowseTable FCurrent;
    TRecordControls FRecord;
    TSievora* FSvr = nullptr;
    QMenuBar* FMenuBar = nullptr;
    QComboBox* FTableChooser = nullptr;
    TButton* FGetButton = nullptr;
    TButton* FExecuteButton = nullptr;
    TButton* FClearButton = nullptr;
    TDBNavigator* FNavigator = nullptr;
    QSplitter* FSplitter = nullptr;
    TScrollPane* FFormPane = nullptr;
    TPane* FGridPane = nullptr;
    int FFormHeight = 0; // what the record form needs at its present width
    TDBGrid* FGrid = nullptr;
    TListBox* FCriteriaBox = nullptr;
    TLabel* FCriteriaHeading = nullptr;
    TLabel* FStatus = nullptr;
    TLabel* FPosition = nullptr; // "Record 17 of 34,924"
    QTimer* FCountTimer = nullptr;
    QTimer* FTakeTimer = nullptr;              // takes the rows read whole, outside any call
    std::unique_ptr<QObject> FFirstPaintWatch; // starts the whole read after the first paint
    bool FWholeReadPlanned = false;            // the first paint has not started it yet
    QTimer* FWholeReadRetry = nullptr;         // starts a failed whole read again
    int FWholeReadTries = 0;                   // whole reads of the table that failed
    // What the criteria typed so far would give (an estimate while the table's count is on its
    // way); empty while they are not valid.
    std::optional<TCountEstimate> FLiveMatches;
    int64_t FTotal = 0;                                         // records of the table
    TCountEstimate::TKind FTotalKind = TCountEstimate::ceExact; // an estimate while paged
    int64_t FVisible = 0;                                       // records its filter shows
    bool FCounting = false;
    std::vector<QAction*> FActions;
    struct TStatusLink;
    std::unique_ptr<TStatusLink> FStatusLink;
    // The table itself, also while the grid and the form show the criteria row: its count,
    // known later than the criteria row is shown, is followed from there.
    std::unique_ptr<TStatusLink> FTableLink;
    std::unique_ptr<QObject> FResizeWatcher;
    QMetaObject::Connection FFocusWatch;
};
