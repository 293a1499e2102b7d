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

// The orders table of Rows rows opened as Reading says, shown by a TDBGrid on the form and
// painted once; freed, grid first, when it goes.
struct TGridOnForm {
    TTable* Table;
    TDataSource* Source;
    std::unique_ptr<TDBGrid> Grid;
    QTableView* View;
    TGridOnForm(int Rows, TRowReading Reading) {
        TGridWorld& W = TGridWorld::Get();
        Table = new TTable(W.Form.get());
        OpenOrders(*Table, AliasOf(Rows), Reading);
        Source = new TDataSource(W.Form.get());
        Source->SetDataSet(Table);
        Grid = std::make_unique<TDBGrid>(nullptr);
        Grid->SetParent(W.Form.get());
        Grid->SetBounds(10, 10, 700, 420);
        Grid->SetDataSource(Source);
        View = qobject_cast<QTableView*>(Grid->Widget());
        QCoreApplication::processEvents();
    }
    ~TGridOnForm() {
        Grid.reset();
        delete Source;
        delete Table;
    }
};

void GridScroll(benchmark::State& State, TRowReading Reading, const std::string& Name) {
    TGridOnForm Shown(Small, Reading);
    QScrollBar* Bar = Shown.View->verticalScrollBar();
    Timed(State, Name, [&] {
        Bar->setValue(Bar->maximum() / 2);
        for (int P = 0; P < GridPages; ++P) {
            Bar->setValue(Bar->value() + Bar->pageStep());
            QCoreApplication::processEvents();
            QPixmap Shot = Shown.View->grab();
            benchmark::DoNotOptimize(Shot);
        }
    });
}

// From opening the table paged to its grid's first page painted (the count not waited for).
void BM_FirstGridPage(benchmark::State& State) {
    const int Rows = int(State.range(0));
    if (SkippedWithout(State, Rows)) {
        return;
    }
    Timed(State, "first grid page " + std::to_string(Rows), [&] {
        TGridOnForm Shown(Rows, rrPaged);
        QPixmap Shot = Shown.View->grab();
        benchmark::DoNotOptimize(Shot);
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
