// Start-up figures as whole processes: the first-paint watch, the plain Qt peer program and the
// timing of a child's start to its first paint.
#include "first_paint.h"

#include <QApplication>
#include <QEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

// Times a program by running it as a child and scanning its output for a word the child prints
// after its view has painted. In the child, RunPlainQtPeer reads the rows before it creates a
// view, fills a model and puts a TFirstPaint filter on the view's viewport; the filter queues
// SayPaintedAndQuit, which prints the word and ends the loop. In the parent, TimeToPaint forks,
// reads the pipe to its end and reaps the child. The word "painted" must stay the same in both
// halves.
TFirstPaint::TFirstPaint(QTableView* View, std::function<void()> Painted,
                         std::function<bool()> Ready)
    : FView(View), FPainted(std::move(Painted)), FReady(std::move(Ready)) {}

bool TFirstPaint::eventFilter(QObject*, QEvent* E) {
    // Without a Ready function, a view with no model or an empty one is not ready, so paints of an
    // empty table are passed over and a later one counts.
    const bool Ready = FReady ? FReady() : FView->model() && FView->model()->rowCount() > 0;
    if (E->type() == QEvent::Paint && !FDone && Ready) {
        FDone = true;
        // The filter sees the event before the viewport handles it, so a zero timer holds Painted
        // back until this paint is over and the loop runs again.
        QTimer::singleShot(0, FPainted);
    }
    return false;
}

void SayPaintedAndQuit() {
    std::printf("painted\n");
    // Standard output is a pipe here and therefore block-buffered; unflushed, the line would
    // arrive only at exit and the shutdown would be timed too.
    std::fflush(stdout);
    QApplication::quit();
}

namespace {

// The titles and the text of each value of the first rows, from one client library.
struct TFirstRows {
    QStringList Titles;
    std::vector<QList<QStandardItem*>> Rows;
};

TFirstRows SqliteRows(const std::string& Path, const std::string& Select) {
    TFirstRows R;
    sqlite3* Db = nullptr;
    sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Db, Select.c_str(), -1, &S, nullptr);
    const int Cols = sqlite3_column_count(S);
    for (int C = 0; C < Cols; ++C) {
        R.Titles << QString::fromUtf8(sqlite3_column_name(S, C));
    }
    while (sqlite3_step(S) == SQLITE_ROW) {
        QList<QStandardItem*> Row;
        for (int C = 0; C < Cols; ++C) {
            const auto* T = reinterpret_cast<const char*>(sqlite3_column_text(S, C));
            // An SQL NULL comes back as a null pointer and is shown as empty text, as PQgetvalue
            // gives it in LibpqRows. The items have no owner until the model takes them in
            // appendRow.
            Row << new QStandardItem(QString::fromUtf8(T ? T : ""));
        }
        R.Rows.push_back(Row);
    }
    sqlite3_finalize(S);
    sqlite3_close(Db);
    return R;
}

TFirstRows LibpqRows(const std::string& Url, const std::string& Select) {
    TFirstRows R;
    PGconn* C = PQconnectdb(Url.c_str());
    PGresult* Result = PQexec(C, Select.c_str());
    for (int Col = 0; Col < PQnfields(Result); ++Col) {
        R.Titles << QString::fromUtf8(PQfname(Result, Col));
    }
    for (int Row = 0; Row < PQntuples(Result); ++Row) {
        QList<QStandardItem*> Items;
        for (int Col = 0; Col < PQnfields(Result); ++Col) {
            Items << new QStandardItem(QString::fromUtf8(PQgetvalue(Result, Row, Col)));
        }
        R.Rows.push_back(Items);
    }
    PQclear(Result);
    PQfinish(C);
    return R;
}

} // namespace

int RunPlainQtPeer(int argc, char** argv, const std::string& Library, const std::string& Location,
                   const std::string& Table) {
    QApplication App(argc, argv);
    const std::string Select = "SELECT * FROM \"" + Table + "\" LIMIT 50";
    TFirstRows Read =
        Library == "libpq" ? LibpqRows(Location, Select) : SqliteRows(Location, Select);
    QStandardItemModel Model;
    Model.setHorizontalHeaderLabels(Read.Titles);
    for (const QList<QStandardItem*>& Row : Read.Rows) {
        Model.appendRow(Row);
    }
    QTableView View;
    View.setModel(&Model);
    View.resize(1100, 720);
    TFirstPaint Watch(&View, SayPaintedAndQuit);
    // A table view paints its cells on the viewport, so the filter goes there, and before show()
    // so that it cannot miss the first paint.
    View.viewport()->installEventFilter(&Watch);
    View.show();
    return App.exec();
}

TChildRun TimeToPaint(const std::string& Program, const std::vector<std::string>& Args) {
    int Pipe[2];
    if (pipe(Pipe) != 0) {
        std::exit(1);
    }
    std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
    for (const std::string& A : Args) {
        Argv.push_back(const_cast<char*>(A.c_str()));
    }
    // execv finds the end of the arguments by this null pointer. The array is complete before the
    // fork, so the child has nothing to allocate.
    Argv.push_back(nullptr);
    TChildRun Run;
    // The clock starts before the fork, so process creation and library loading count as part of
    // the start.
    const auto Start = std::chrono::steady_clock::now();
    const pid_t Child = fork();
    if (Child == 0) {
        dup2(Pipe[1], STDOUT_FILENO);
        close(Pipe[0]);
        execv(Program.c_str(), Argv.data());
        // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
        // unflushed, so their text is not written twice.
        _exit(127);
    }
    // The parent must give up its own write end, or read would never report the end of the output
    // after the child exits.
    close(Pipe[1]);
    char Buffer[256];
    bool Painted = false;
    for (;;) {
        const ssize_t N = read(Pipe[0], Buffer, sizeof Buffer);
        if (N <= 0) {
            break;
        }
        Run.Output.append(Buffer, size_t(N));
        // The whole output so far is searched, so a word split between two reads, "pai" and then
        // "nted", is still found.
        if (!Painted && Run.Output.find("painted") != std::string::npos) {
            Painted = true;
            Run.Seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        }
    }
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    if (!Painted) {
        std::fprintf(stderr, "%s %s never painted its rows\n", Program.c_str(),
                     Args.empty() ? "" : Args[0].c_str());
        std::exit(1);
    }
    return Run;
}

// Takes a copy, so the caller's order is kept. V must not be empty; of an even count the upper
// middle is taken, so 1, 2, 3, 4 gives 3.
double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}
