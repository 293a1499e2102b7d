// Grid benchmark: TDBGrid over a 1,000,000-row TkbmMemTable against a plain QTableView over a
// QAbstractTableModel holding the same texts in vectors: opening, scrolling page by page with
// the scroll bar and paging with the PageDown key, each page painted. Prints the ratios.
#include "bench_size.h"
#include "data_source.h"
#include "db_grid.h"
#include "field.h"
#include "forms.h"
#include "mem_table.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int RowCount = BenchSize(1'000'000);
const int Pages = BenchSize(200, 5);
constexpr int ViewWidth = 700, ViewHeight = 420;

// A memory table that loads its rows straight into its store when opened.
class TFilledTable : public TkbmMemTable {
  public:
    using TkbmMemTable::TkbmMemTable;

  protected:
    void InternalOpen() override {
        TRecordStore& S = MutableStore();
        S.Reserve(RowCount);
        static const char* const Ways[] = {"UPS", "US Mail", "Fed Ex", "DHL", "Emery"};
        for (int R = 0; R < RowCount; ++R) {
            const size_t Row = S.InsertRow(S.RowCount());
            S.Set(Row, 0, TValue{int64_t(1000 + R)});
            S.Set(Row, 1, TValue{int64_t(1221 + R % 977)});
            S.Set(Row, 2, TValue{int64_t(1'600'000'000 + int64_t(R) * 3607)});
            S.Set(Row, 3, TValue{int64_t(2 + R % 41)});
            S.Set(Row, 4, TValue{std::string(Ways[R % 5])});
            S.Set(Row, 5, TValue{double(R % 100000) / 4.0});
            if (R % 7 != 0) {
                S.Set(Row, 6, TValue{"PO-" + std::to_string(R % 99991)});
            }
        }
    }
};

// The peer: every cell's text ready in a vector per column.
class TPlainModel : public QAbstractTableModel {
  public:
    std::vector<std::vector<std::string>> Columns;
    std::vector<QString> Titles;
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override {
        return Parent.isValid() || Columns.empty() ? 0 : int(Columns[0].size());
    }
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override {
        return Parent.isValid() ? 0 : int(Columns.size());
    }
    QVariant data(const QModelIndex& Index, int Role) const override {
        if (Role != Qt::DisplayRole) {
            return QVariant();
        }
        return QString::fromStdString(Columns[Index.column()][Index.row()]);
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
        if (Role != Qt::DisplayRole) {
            return QVariant();
        }
        return Orientation == Qt::Horizontal ? QVariant(Titles[Section]) : QVariant(Section + 1);
    }
};

struct TWorld {
    std::unique_ptr<TApplication> App;
    std::unique_ptr<TForm> Form;
    TFilledTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TPlainModel Plain;
    // What the grid shows, given to the peer too, so that both paint the same cells per page.
    QFont CellFont, TitleFont;
    int RowHeight = 0;

    TWorld() {
        App = std::make_unique<TApplication>();
        App->Initialize();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, ViewWidth + 40, ViewHeight + 40);
        Table = new TFilledTable(Form.get());
        const std::pair<const char*, TFieldType> Defs[] = {
            {"OrderNo", ftInteger}, {"CustNo", ftInteger}, {"SaleDate", ftDateTime},
            {"EmpNo", ftInteger},   {"ShipVIA", ftString}, {"ItemsTotal", ftCurrency},
            {"PO", ftString}};
        for (const auto& [Name, Type] : Defs) {
            Table->FieldDefs().Add(Name, Type, Type == ftString ? 15 : 0);
        }
        Table->CreateTable();
        Table->Open();
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
        // The same texts for the peer, as the dataset prints them.
        Plain.Columns.resize(Table->FieldCount());
        for (int C = 0; C < Table->FieldCount(); ++C) {
            TField* F = Table->Fields(C);
            Plain.Titles.push_back(QString::fromStdString(F->FieldName()));
            auto& Column = Plain.Columns[C];
            Column.reserve(RowCount);
            for (int R = 1; R <= RowCount; ++R) {
                Column.push_back(Table->TextAt(R, F));
            }
        }
        Form->Show();
        QCoreApplication::processEvents();
    }

    // The first view of each kind loads fonts and styles; neither side is timed with that.
    void WarmUp();

    // main frees it before returning: left to the exit handlers, the form would go after Qt's
    // own program-wide objects.
    static std::unique_ptr<TWorld>& Instance() {
        static std::unique_ptr<TWorld> World;
        return World;
    }
    static TWorld& Get() {
        if (!Instance()) {
            Instance() = std::make_unique<TWorld>();
        }
        return *Instance();
    }
};

// Scrolls page by page with the scroll bar, painting each page.
void ScrollPages(QTableView* View) {
    QScrollBar* Bar = View->verticalScrollBar();
    Bar->setValue(0);
    for (int P = 0; P < Pages; ++P) {
        Bar->setValue(Bar->value() + Bar->pageStep());
        QCoreApplication::processEvents();
        QPixmap Shot = View->grab();
        benchmark::DoNotOptimize(Shot);
    }
}

// Pages with the PageDown key (the current row moves, and with it the dataset's cursor).
void PageDown(QTableView* View) {
    View->setCurrentIndex(View->model()->index(0, 0));
    for (int P = 0; P < Pages; ++P) {
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(View, &Press);
        QCoreApplication::processEvents();
        QPixmap Shot = View->grab();
        benchmark::DoNotOptimize(Shot);
    }
}

struct TGridUnderTest {
    std::unique_ptr<TDBGrid> Grid;
    TGridUnderTest() {
        TWorld& W = TWorld::Get();
        Grid = std::make_unique<TDBGrid>(nullptr);
        Grid->SetParent(W.Form.get());
        Grid->SetBounds(10, 10, ViewWidth, ViewHeight);
        Grid->SetDataSource(W.Source);
    }
    QTableView* View() const { return qobject_cast<QTableView*>(Grid->Widget()); }
};

struct TPlainUnderTest {
    std::unique_ptr<QTableView> View;
    TPlainUnderTest() {
        TWorld& W = TWorld::Get();
        View = std::make_unique<QTableView>(W.Form->Widget());
        View->setGeometry(10, 10, ViewWidth, ViewHeight);
        if (W.RowHeight > 0) {
            View->setFont(W.CellFont);
            View->horizontalHeader()->setFont(W.TitleFont);
            View->verticalHeader()->setDefaultSectionSize(W.RowHeight);
        }
        View->setWordWrap(false); // as the grid: one line per cell
        View->setModel(&W.Plain);
        View->show();
    }
};

void TWorld::WarmUp() {
    {
        TGridUnderTest G;
        QPixmap Shot = G.View()->grab();
        CellFont = G.View()->font();
        TitleFont = G.View()->horizontalHeader()->font();
        RowHeight = G.View()->verticalHeader()->defaultSectionSize();
        std::printf("rows on a page: TDBGrid %d", G.View()->verticalScrollBar()->pageStep());
    }
    TPlainUnderTest P;
    QPixmap Shot = P.View->grab();
    std::printf(", plain view %d (row height %d px)\n", P.View->verticalScrollBar()->pageStep(),
                RowHeight);
}

void BM_OpenDbGrid(benchmark::State& State) {
    TWorld::Get();
    for (auto _ : State) {
        TGridUnderTest G;
        QPixmap Shot = G.View()->grab();
        benchmark::DoNotOptimize(Shot);
    }
}

void BM_OpenPlainView(benchmark::State& State) {
    TWorld::Get();
    for (auto _ : State) {
        TPlainUnderTest P;
        QPixmap Shot = P.View->grab();
        benchmark::DoNotOptimize(Shot);
    }
}

void BM_ScrollDbGrid(benchmark::State& State) {
    TGridUnderTest G;
    for (auto _ : State) {
        ScrollPages(G.View());
    }
}

void BM_ScrollPlainView(benchmark::State& State) {
    TPlainUnderTest P;
    for (auto _ : State) {
        ScrollPages(P.View.get());
    }
}

void BM_PageDownDbGrid(benchmark::State& State) {
    TGridUnderTest G;
    for (auto _ : State) {
        PageDown(G.View());
    }
    // The cursor went along with the current row.
    State.counters["RecNo"] = TWorld::Get().Table->RecNo();
}

void BM_PageDownPlainView(benchmark::State& State) {
    TPlainUnderTest P;
    for (auto _ : State) {
        PageDown(P.View.get());
    }
}

// Keeps every repetition's time per iteration, for the ratios of medians printed at the end
// (the machine may be busy: the median of several runs, and CPU time beside wall time).
class TRatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, std::vector<double>> Real, Cpu;
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs) {
            if (R.run_type == Run::RT_Iteration) {
                Real[R.run_name.function_name].push_back(R.GetAdjustedRealTime());
                Cpu[R.run_name.function_name].push_back(R.GetAdjustedCPUTime());
            }
        }
        ConsoleReporter::ReportRuns(Runs);
    }
    static double Median(std::vector<double> V) {
        std::sort(V.begin(), V.end());
        return V.empty() ? 0 : V[V.size() / 2];
    }
};

} // namespace

BENCHMARK(BM_OpenDbGrid)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);
BENCHMARK(BM_OpenPlainView)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);
BENCHMARK(BM_ScrollDbGrid)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_ScrollPlainView)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_PageDownDbGrid)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_PageDownPlainView)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

int main(int argc, char** argv) {
    // Headless unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    benchmark::Initialize(&argc, argv);
    TWorld::Get().WarmUp();
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf(
        "\n%d rows, %d pages per scrolling run; medians, TDBGrid against a plain QTableView:\n",
        RowCount, Pages);
    for (const char* Kind : {"Open", "Scroll", "PageDown"}) {
        const std::string Ours = std::string("BM_") + Kind + "DbGrid";
        const std::string Peer = std::string("BM_") + Kind + "PlainView";
        if (!Reporter.Real.count(Ours) || !Reporter.Real.count(Peer)) {
            continue;
        }
        const double OursReal = TRatioReporter::Median(Reporter.Real[Ours]);
        const double PeerReal = TRatioReporter::Median(Reporter.Real[Peer]);
        const double OursCpu = TRatioReporter::Median(Reporter.Cpu[Ours]);
        const double PeerCpu = TRatioReporter::Median(Reporter.Cpu[Peer]);
        std::printf(
            "  %-9s wall %9.2f ms vs %9.2f ms  ratio %.2f | cpu %9.2f ms vs %9.2f ms  ratio %.2f\n",
            Kind, OursReal, PeerReal, OursReal / PeerReal, OursCpu, PeerCpu, OursCpu / PeerCpu);
    }
    benchmark::Shutdown();
    TWorld::Instance().reset();
    return 0;
}
