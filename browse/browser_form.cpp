// The browser's window: building it, laying it out as it is resized, the table it shows and
// its status line; the actions are in browser_actions.cpp.
#include "browser_form.h"

#include "browse_database.h"
#include "browse_panes.h"
#include "catalog.h"
#include "sievora.h"
#include "status_text.h"

#include "data_source.h"
#include "database_aliases.h"
#include "db_controls.h"
#include "db_grid.h"
#include "db_grid_editor.h"
#include "db_memo.h"
#include "dialogs.h"
#include "field.h"
#include "long_operation.h"
#include "std_controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int Margin = 8;
constexpr int ListWidth = 260;
constexpr int StatusHeight = 22;
constexpr int ButtonHeight = 25;
constexpr int GridMinimumHeight = 90; // a heading and a few rows, however the splitter is moved

// Runs a function whenever the watched widget is resized.
class TResizeWatcher : public QObject {
  public:
    explicit TResizeWatcher(std::function<void()> F) : FResized(std::move(F)) {}
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::Resize) {
            FResized();
        }
        return false;
    }

  private:
    std::function<void()> FResized;
};

QString Q(const std::string& S) {
    return QString::fromStdString(S);
}

} // namespace

// Tells the window when the shown dataset's records, record or state change.
struct TBrowserForm::TStatusLink : public TDataLink {
    enum TChange { chRecords, chCursor, chField, chCount };
    std::function<void(TChange)> Changed;

  protected:
    void ActiveChanged() override { Changed(chRecords); }
    void DataSetChanged() override { Changed(chRecords); }
    void DataSetScrolled(int) override { Changed(chCursor); }
    void RecordChanged(TField* F) override { Changed(F ? chField : chCursor); }
    void EditingChanged() override { Changed(chCursor); }
    void RecordCountChanged() override { Changed(chCount); }
};

TBrowserForm::TBrowserForm(TComponent* AOwner, std::string Alias)
    : TForm(AOwner), FAlias(std::move(Alias)), FLocation(ShownBrowseLocation(FAlias)),
      FSettingsKey(BrowseSettingsKey(FAlias)), FStatusLink(std::make_unique<TStatusLink>()),
      FTableLink(std::make_unique<TStatusLink>()) {
    SetName("BrowserForm");
    UpdateCaption();
    SetBounds(80, 60, 1100, 720);
    BuildMenus();
    BuildControls();
    FStatusLink->Changed = [this](TStatusLink::TChange Change) {
        // A criteria value that changed is counted again; the table's own records are counted
        // when they change (a paged table asks its database), not when the cursor moves.
        if (Change == TStatusLink::chField && FSvr && FSvr->State() == qsCriteria && !FCounting) {
            FCountTimer->start();
            return;
        }
        // Rows read whole in the background wait for an edit to end, and are taken outside
        // the dataset's own calls.
        if (FCurrent.Table && FCurrent.Table->Paging() &&
            FCurrent.Table->BackgroundReadOutcome() == boRead) {
            FTakeTimer->start();
        }
        if ((Change == TStatusLink::chRecords || Change == TStatusLink::chCount) &&
            FCurrent.Table && FCurrent.Source->DataSet() == FCurrent.Table) {
            CountAll();
        }
        if (Change == TStatusLink::chRecords) {
            RestoreColumnWidths(); // the grid may have made its columns again
            ShowSortMarker();
        }
        UpdateStatus();
    };
    FTableLink->Changed = [this](TStatusLink::TChange Change) {
        // While the criteria row is shown the status link follows it, not the table: the
        // table's count, when it arrives, is taken from here (the criteria's count with it,
        // when it was the table's estimate).
        if ((Change != TStatusLink::chRecords && Change != TStatusLink::chCount) ||
            !FCurrent.Table || FCurrent.Source->DataSet() == FCurrent.Table) {
            return;
        }
        CountAll();
        if (FSvr && FSvr->State() == qsCriteria && FLiveMatches &&
            FLiveMatches->Kind != TCountEstimate::ceExact) {
            FCountTimer->start();
        }
        UpdateStatus();
    };
    // Each keystroke in a criteria edit, memo or grid cell is counted (coalesced by the timer):
    // whichever text control of this window takes the focus is watched from then on.
    FFocusWatch = QObject::connect(qApp, &QApplication::focusChanged, Widget(),
                                   [this](QWidget*, QWidget* Now) { WatchTyping(Now); });
    FResizeWatcher = std::make_unique<TResizeWatcher>([this] { Relayout(); });
    Widget()->installEventFilter(FResizeWatcher.get());
    FillTableChooser();
    ConnectSettings();
}

TBrowserForm::~TBrowserForm() {
    // The panes outlive this part of the form, and are resized as they go.
    QObject::disconnect(FFocusWatch);
    FFormPane->Resized = nullptr;
    FGridPane->Resized = nullptr;
    Widget()->removeEventFilter(FResizeWatcher.get());
    CloseTable();
}

void TBrowserForm::BuildControls() {
    FTableChooser = new QComboBox(Widget());
    FTableChooser->setObjectName("TableChooser");
    QObject::connect(
        FTableChooser, qOverload<int>(&QComboBox::activated), FTableChooser, [this](int Index) {
            const std::string Name = FTableChooser->itemData(Index).toString().toStdString();
            if (Name != FTableName) {
                SafeCall([&] { OpenTable(Name); });
            }
        });
    struct TButtonSpec {
        TButton*& Button;
        const char* Caption;
        void (TBrowserForm::*Run)();
    };
    const TButtonSpec Buttons[] = {{FGetButton, "Get Criteria", &TBrowserForm::GetCriteria},
                                   {FExecuteButton, "Execute", &TBrowserForm::Execute},
                                   {FClearButton, "Clear", &TBrowserForm::ClearCriteria}};
    for (const TButtonSpec& B : Buttons) {
        B.Button = new TButton(this);
        B.Button->SetParent(this);
        B.Button->SetCaption(B.Caption);
        B.Button->SetTabStop(false);
        B.Button->OnClick = [this, Run = B.Run](TObject*) { (this->*Run)(); };
    }
    FNavigator = new TDBNavigator(this);
    FNavigator->SetParent(this);
    FNavigator->SetTabStop(false);
    // The record form above, the grid below, in a splitter the user can move; the form scrolls
    // when it needs more room than it gets, so the grid and the status line stay in view.
    FSplitter = new QSplitter(Qt::Vertical, Widget());
    FSplitter->setObjectName("FormGridSplitter");
    FSplitter->setChildrenCollapsible(false);
    FFormPane = new TScrollPane(this);
    FFormPane->SetParent(this);
    FFormPane->Resized = [this] { LayoutRecordForm(); };
    FGridPane = new TPane(this);
    FGridPane->SetParent(this);
    FGridPane->Resized = [this] { LayoutGridPane(); };
    FFormPane->Widget()->setMinimumHeight(40);
    FGridPane->Widget()->setMinimumHeight(GridMinimumHeight);
    FSplitter->addWidget(FFormPane->Widget());
    FSplitter->addWidget(FGridPane->Widget());
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FGrid = new TDBGrid(this);
    FGrid->SetParent(FGridPane);
    FGrid->SetOnTitleClick([this](int Column) { SortByColumn(Column); });
    // Cells are selected in blocks, to be copied as tab-separated text.
    qobject_cast<QTableView*>(FGrid->Widget())
        ->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FCriteriaHeading = new TLabel(this);
    FCriteriaHeading->SetParent(FGridPane);
    FCriteriaHeading->SetCaption("Last search");
    FCriteriaBox = new TListBox(this);
    FCriteriaBox->SetParent(FGridPane);
    FCriteriaBox->SetTabStop(false);
    FStatus = new TLabel(this);
    FStatus->SetParent(this);
    FPosition = new TLabel(this);
    FPosition->SetParent(this);
    FPosition->Widget()->setProperty("alignment",
                                     QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter));
    FCountTimer = new QTimer(Widget());
    FCountTimer->setSingleShot(true);
    FCountTimer->setInterval(0); // keystrokes that arrive together are counted once
    QObject::connect(FCountTimer, &QTimer::timeout, FCountTimer,
                     [this] { SafeCall([this] { LiveCount(); }); });
    FTakeTimer = new QTimer(Widget());
    FTakeTimer->setSingleShot(true);
    FTakeTimer->setInterval(0);
    QObject::connect(FTakeTimer, &QTimer::timeout, FTakeTimer,
                     [this] { SafeCall([this] { TakeWholeRead(); }); });
    FWholeReadRetry = new QTimer(Widget());
    FWholeReadRetry->setSingleShot(true);
    QObject::connect(FWholeReadRetry, &QTimer::timeout, FWholeReadRetry,
                     [this] { SafeCall([this] { StartWholeRead(); }); });
}

QAction* TBrowserForm::Action(const std::string& Text) const {
    for (QAction* A : FActions) {
        if (A->objectName().toStdString() == Text) {
            return A;
        }
    }
    return nullptr;
}

void TBrowserForm::FillTableChooser() {
    FTableChooser->clear();
    for (const TCatalogObject& O : CatalogTables(FAlias)) {
        FTableChooser->addItem(Q(O.Name + (O.Kind == ckView ? "  (view)" : "")), Q(O.Name));
    }
}

void TBrowserForm::CloseTable() {
    if (FSvr) {
        FSvr->ClearFilter();
        delete FSvr;
        FSvr = nullptr;
    }
    FFirstPaintWatch.reset();
    FWholeReadPlanned = false;
    FWholeReadRetry->stop();
    FWholeReadTries = 0;
    FGrid->SetDataSource(nullptr);
    FNavigator->SetDataSource(nullptr);
    FStatusLink->SetDataSource(nullptr);
    FTableLink->SetDataSource(nullptr);
    FRecord = TRecordControls();
    FCurrent = TBrowseTable();
    FTableOwner.reset();
    FTableName.clear();
}

bool TBrowserForm::OpenTable(const std::string& Name) {
    const std::string Table = Name; // Name may be this window's own, which closing clears
    CloseTable();
    auto Owner = std::make_unique<TComponent>(nullptr);
    try {
        FCurrent = OpenBrowseTable(Owner.get(), FAlias, Table, RememberedLookups(Table));
    } catch (const std::exception& E) {
        FCurrent = TBrowseTable();
        MessageDlg("Cannot open '" + Table + "'.\n\n" + E.what(), mtError, {mbOK}, 0);
        return false;
    }
    FTableOwner = std::move(Owner);
    FTableName = Table;
    FRecord.Build(FTableOwner.get(), FFormPane, FCurrent);
    for (const TRecordControl& R : FRecord.Items()) {
        R.Control->SetVisible(true);
        R.Label->SetVisible(true);
    }
    FGrid->SetDataSource(FCurrent.Source);
    FNavigator->SetDataSource(FCurrent.Source);
    FStatusLink->SetDataSource(FCurrent.Source);
    auto* TableSource = new TDataSource(FTableOwner.get());
    TableSource->SetDataSet(FCurrent.Table);
    FTableLink->SetDataSource(TableSource);
    FSvr = new TSievora(this);
    FSvr->SetDataSource(FCurrent.Source);
    const int Index = FTableChooser->findData(Q(Table));
    FTableChooser->setCurrentIndex(Index);
    FCriteriaBox->Clear();
    UpdateTabOrder();
    Relayout();
    InitialSplit();
    RestoreTableSettings();
    UpdateCaption();
    CountAll();
    UpdateStatus();
    ReadWholeAfterFirstPaint();
    return true;
}

bool TBrowserForm::OpenDatabase(const std::string& Location) {
    // A location that cannot be opened leaves the window on the database and table it showed.
    const std::string PreviousTable = FTableName;
    const TAliasDef Previous = AliasDefinition(FAlias);
    CloseTable();
    std::string Alias;
    try {
        Alias = BrowseAliasName(Location);
        if (Alias == FAlias) {
            DefineBrowseAlias(FAlias, Location);
        } else {
            DefineBrowseAlias(Alias, Location);
            RemoveAlias(FAlias);
        }
    } catch (const std::exception& E) {
        MessageDlg("Cannot open the database.\n\n" + std::string(E.what()), mtError, {mbOK}, 0);
        if (Alias == FAlias) {
            DefineAlias(FAlias, Previous);
        } else if (!Alias.empty() && AliasDefined(Alias)) {
            RemoveAlias(Alias);
        }
        if (!PreviousTable.empty()) {
            OpenTable(PreviousTable);
        }
        return false;
    }
    FAlias = Alias;
    FLocation = ShownBrowseLocation(FAlias);
    FSettingsKey = BrowseSettingsKey(FAlias);
    FillTableChooser();
    UpdateCaption();
    if (FTableChooser->count() == 0) {
        MessageDlg("The database '" + FLocation + "' holds no table.", mtInformation, {mbOK}, 0);
        UpdateStatus();
        return false;
    }
    return OpenTable(FTableChooser->itemData(0).toString().toStdString());
}

void TBrowserForm::Relayout() {
    const int W = ClientWidth();
    const int H = ClientHeight();
    const int BarHeight = FMenuBar->sizeHint().height();
    FMenuBar->setGeometry(0, 0, W, BarHeight);
    int Y = BarHeight + Margin;
    FTableChooser->setGeometry(Margin, Y, 240, ButtonHeight);
    int X = Margin + 240 + Margin;
    for (TButton* B : {FGetButton, FExecuteButton, FClearButton}) {
        B->SetBounds(X, Y, 96, ButtonHeight);
        X += 96 + 4;
    }
    // A narrow window puts the navigator on a row of its own rather than cutting it off.
    if (X + Margin + 240 > W - Margin) {
        X = Margin;
        Y += ButtonHeight + 4;
    } else {
        X += Margin;
    }
    FNavigator->SetBounds(X, Y, 240, ButtonHeight);
    Y += ButtonHeight + Margin;
    const int SplitterBottom = H - StatusHeight;
    FSplitter->setGeometry(Margin, Y, std::max(0, W - 2 * Margin), std::max(0, SplitterBottom - Y));
    constexpr int PositionWidth = 220;
    FStatus->SetBounds(Margin, H - StatusHeight, W - 3 * Margin - PositionWidth, StatusHeight - 4);
    FPosition->SetBounds(W - Margin - PositionWidth, H - StatusHeight, PositionWidth,
                         StatusHeight - 4);
}

void TBrowserForm::LayoutRecordForm() {
    const int Width = FFormPane->ViewportWidth();
    FFormHeight = FRecord.Layout(0, 4, std::max(0, Width - 4)) + 4;
    FFormPane->SetContentHeight(FFormHeight);
}

void TBrowserForm::LayoutGridPane() {
    const int W = FGridPane->Widget()->width();
    const int H = FGridPane->Widget()->height();
    // The last search takes a third of a narrow window, never more than its usual width.
    const int List = std::min(ListWidth, W / 3);
    const int Gap = Margin;
    FGrid->SetBounds(0, Margin / 2, std::max(0, W - List - Gap), std::max(0, H - Margin / 2));
    FCriteriaHeading->SetBounds(W - List, Margin / 2, List, 16);
    FCriteriaBox->SetBounds(W - List, Margin / 2 + 18, List, std::max(0, H - Margin / 2 - 18));
}

void TBrowserForm::InitialSplit() {
    // The room the form needs at the splitter's width (the pane may not have its size yet).
    const int Scrollbar = FFormPane->ScrollArea()->verticalScrollBar()->sizeHint().width();
    FFormHeight = FRecord.Layout(0, 4, std::max(0, FSplitter->width() - Scrollbar - 4)) + 4;
    const int Total = FSplitter->height() - FSplitter->handleWidth();
    if (Total <= 0) {
        return;
    }
    const int Form = std::clamp(FFormHeight, 40, std::max(40, Total / 2));
    FSplitter->setSizes({Form, std::max(GridMinimumHeight, Total - Form)});
}

void TBrowserForm::CountAll() {
    TTable* T = FCurrent.Table;
    if (T && T->Paging() && !(T->Filtered() && !T->Filter().empty())) {
        // What the database tells at once; the exact count follows (RecordCountChanged).
        const TCountEstimate Count = T->RecordCountEstimate();
        FTotal = FVisible = int64_t(Count.Records);
        FTotalKind = Count.Kind;
        return;
    }
    FTotal = T ? static_cast<int64_t>(T->CountMatching("", {})) : 0;
    FVisible = T ? T->RecordCount() : 0;
    FTotalKind = TCountEstimate::ceExact;
}

std::string TBrowserForm::PositionText() const {
    return FPosition->Caption();
}

std::string TBrowserForm::StatusLine() const {
    return StripHotkey(FStatus->Caption()); // as shown: a name's "&" is doubled in the caption
}

void TBrowserForm::UpdateStatus() {
    if (!FSvr || !FCurrent.Table) {
        FStatus->SetCaption("No table");
        FPosition->SetCaption("");
        return;
    }
    const TCountEstimate Total{size_t(std::max<int64_t>(FTotal, 0)), FTotalKind};
    const TQTState State = FSvr->State();
    std::optional<TCountEstimate> Matching = Total;
    if (State == qsCriteria) {
        Matching = FLiveMatches;
    } else if (State == qsFiltered) {
        Matching = TCountEstimate{size_t(std::max<int64_t>(FVisible, 0)), TCountEstimate::ceExact};
    }
    std::string Line =
        Matching ? StatusText(State, *Matching, Total) : StatusText(State, -1, Total);
    if (State == qsCriteria && FSvr->RequestCount() > 1) {
        Line += "  (request " + std::to_string(FSvr->RequestCount()) + ")";
    }
    if (State == qsCriteria && FSvr->Omit()) {
        Line += "  [Omit]";
    }
    FStatus->SetCaption(Line);
    TDataSet* Shown = FCurrent.Source->DataSet();
    // NULL apart from an empty text in the table's records; the criteria row's blanks are
    // only criteria not typed.
    FGrid->SetShowNulls(Shown == FCurrent.Table);
    std::string Position;
    if (Shown == FCurrent.Table && !Shown->IsEmpty()) {
        // A paged table's count may not be known yet: its estimate, said as one, and the
        // record numbered as it stands (after Last, from the estimated end), never waiting.
        Position = "Record " + GroupedCount(Shown->ShownRecNo()) + " of " +
                   CountWords(Shown->RecordCountEstimate());
    }
    FPosition->SetCaption(Position);
    Action("Omit This Request")->setChecked(State == qsCriteria && FSvr->Omit());
}

void TBrowserForm::WatchTyping(QWidget* Now) {
    if (!Now || Now->window() != Widget() || Now->property("sievoraWatched").toBool()) {
        return;
    }
    const auto Typed = [this] {
        if (FSvr && FSvr->State() == qsCriteria) {
            FCountTimer->start();
        }
    };
    if (auto* Line = qobject_cast<QLineEdit*>(Now)) {
        QObject::connect(Line, &QLineEdit::textEdited, Line, Typed);
    } else if (auto* Text = qobject_cast<QPlainTextEdit*>(Now)) {
        QObject::connect(Text, &QPlainTextEdit::textChanged, Text, Typed);
    } else {
        return;
    }
    Now->setProperty("sievoraWatched", true);
}

namespace {

// Writes Text into Field through Write when it reads as a value of Field; false when not.
bool WriteWhenValid(TField* Field, const std::string& Text, const std::function<void()>& Write) {
    try {
        Field->ValidateText(Text);
    } catch (const std::exception&) {
        return false;
    }
    Write();
    return true;
}

} // namespace

bool TBrowserForm::WriteFocusedText() {
    TWinControl* Active = Screen->ActiveControl();
    FCounting = true;
    bool Valid = true;
    try {
        if (auto* Edit = dynamic_cast<TDBEdit*>(Active); Edit && Edit->Field()) {
            Valid = WriteWhenValid(Edit->Field(), Edit->Text(),
                                   [Edit] { Edit->UpdateRecordFromText(); });
        } else if (auto* Memo = dynamic_cast<TDBMemo*>(Active); Memo && Memo->Field()) {
            Valid = WriteWhenValid(Memo->Field(), Memo->Text(),
                                   [Memo] { Memo->UpdateRecordFromText(); });
        } else if (auto* Cell = dynamic_cast<TInplaceEdit*>(Active);
                   Cell && Cell->EditField() && !Cell->IsList() && Cell->Modified()) {
            Valid =
                WriteWhenValid(Cell->EditField(), Cell->Text(), [Cell] { Cell->WriteToField(); });
        }
    } catch (const std::exception&) {
        Valid = false;
    }
    FCounting = false;
    return Valid;
}

void TBrowserForm::LiveCount() {
    if (InLongOperation()) {
        // Typed while an operation of the data layer waits (its events run): counted after it.
        QTimer::singleShot(50, FCountTimer, [this] { FCountTimer->start(); });
        return;
    }
    if (!FSvr || FSvr->State() != qsCriteria) {
        UpdateStatus();
        return;
    }
    // The focused control's text is counted as typed, when it reads as a value of its field.
    if (!WriteFocusedText()) {
        FLiveMatches.reset();
        UpdateStatus();
        return;
    }
    // Never waits for the table's own count (nothing typed yet): its estimate until it arrives.
    FLiveMatches = FSvr->CountMatchesNow();
    UpdateStatus();
}
