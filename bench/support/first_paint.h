// Start-up figures as whole processes: a window that says "painted" once its view has painted
// rows, a plain Qt program that shows a table's first page read by sqlite3 or libpq in a
// QTableView (the peer of the browser's start), and the time from starting a child to its line.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QTableView;

// Calls Painted once, from the event loop, after View's viewport has painted while Ready holds
// (by default: its model has rows).
class TFirstPaint : public QObject {
  public:
    explicit TFirstPaint(QTableView* View, std::function<void()> Painted,
                         std::function<bool()> Ready = {});
    bool eventFilter(QObject* Watched, QEvent* E) override;

  private:
    QTableView* FView;
    std::function<void()> FPainted;
    std::function<bool()> FReady;
    bool FDone = false;
};

// Prints "painted" and leaves the application's loop, for TimeToPaint.
void SayPaintedAndQuit();

// The plain Qt program: reads the first 50 rows of Table (quoted as a name) with the client
// library alone, Library "sqlite" (Location a file) or "libpq" (Location a postgresql:// URL),
// shows them in a QTableView and says "painted" once they are painted. The program's exit code.
int RunPlainQtPeer(int argc, char** argv, const std::string& Library, const std::string& Location,
                   const std::string& Table);

// A child's run: seconds from its start to its "painted" line, and all it wrote.
struct TChildRun {
    double Seconds = 0;
    std::string Output;
};
// Starts Program with Args, its standard output read; ends this program, saying why, when the
// child never says "painted".
TChildRun TimeToPaint(const std::string& Program, const std::vector<std::string>& Args);

double Median(std::vector<double> V);
