// A TDBGrid on screen (offscreen): its first painted page at each size, and 200 pages
// scrolled with its scroll bar, paged beside read whole.
#include "paged_bench.h"

#include "data_source.h"
#include "db_grid.h"
#include "db_table.h"
#include "forms.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

namespace paged_bench {

// A TDBGrid on a form over the 500,000-row table, scrolled with its scroll bar from the
// middle, 200 pages, each painted: what a user sees, paged against read whole. main frees it
// before returning: left to the exit handlers, the form would go after Qt's own objects.
struct TGridWorld {
    std::unique_ptr<TApplication> App;
    std::unique_ptr<TForm> Form;
    static std::unique_ptr<TGridWorld>& Instance() {
        static std::unique_ptr<TGridWorld> W;
        return W;
    }
    static TGridWorld& Get() {
        if (!Instance()) {
            Instance() = std::make_unique<TGridWorld>();
        }
        return *Instance();
    }
    TGridWorld() {
        App = std::make_unique<TApplication>();
        App->Initialize();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 740, 460);
        Form->Show();
        QCoreApplication::processEvents();
    }
};

void GridScroll(benchmark::State& State, TRowReading Reading, const std::string& Name) {
    TGridWorld& W = TGridWorld::Get();
    auto* T = new TTable(W.Form.get());
    OpenOrders(*T, AliasOf(Small), Reading);
    auto* Source = new TDataSource(W.Form.get());
    Source->SetDataSet(T);
    auto Grid = std::make_unique<TDBGrid>(nullptr);
    Grid->SetParent(W.Form.get());
    Grid->SetBounds(10, 10, 700, 420);
    Grid->SetDataSource(Source);
    auto* View = qobject_cast<QTableView*>(Grid->Widget());
    QCoreApplication::processEvents();
    QScrollBar* Bar = View->verticalScrollBar();
    Timed(State, Name, [&] {
        Bar->setValue(Bar->maximum() / 2);
        for (int P = 0; P < GridPages; ++P) {
            Bar->setValue(Bar->value() + Bar->pageStep());
            QCoreApplication::processEvents();
            QPixmap Shot = View->grab();
            benchmark::DoNotOptimize(Shot);
        }
    });
    Grid.reset();
    delete Source;
    delete T;
}

// From opening the table paged to its grid's first page painted (the count not waited for).
void BM_FirstGridPage(benchmark::State& State) {
    const int Rows = int(State.range(0));
    if (SkippedWithout(State, Rows)) {
        return;
    }
    TGridWorld& W = TGridWorld::Get();
    Timed(State, "first grid page " + std::to_string(Rows), [&] {
        auto* T = new TTable(W.Form.get());
        OpenOrders(*T, AliasOf(Rows), rrPaged);
        auto* Source = new TDataSource(W.Form.get());
        Source->SetDataSet(T);
        auto Grid = std::make_unique<TDBGrid>(nullptr);
        Grid->SetParent(W.Form.get());
        Grid->SetBounds(10, 10, 700, 420);
        Grid->SetDataSource(Source);
        auto* View = qobject_cast<QTableView*>(Grid->Widget());
        QCoreApplication::processEvents();
        QPixmap Shot = View->grab();
        benchmark::DoNotOptimize(Shot);
        Grid.reset();
        delete Source;
        delete T;
    });
}

void BM_GridScrollPaged(benchmark::State& State) {
    GridScroll(State, rrPaged, "grid paged");
}

void BM_GridScrollWhole(benchmark::State& State) {
    GridScroll(State, rrWhole, "grid whole");
}

void FreeGridWorld() {
    TGridWorld::Instance().reset();
}

} // namespace paged_bench
