// The peer of the browser's start-up figures as a program of its own: a plain Qt program,
// linked with Qt and the client libraries only, that reads a table's first page and shows it
// in a QTableView (support/first_paint.cpp), saying "painted" once the rows are painted.
//   plain_qt_table sqlite FILE TABLE | plain_qt_table libpq postgresql://... TABLE
#include "first_paint.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "sqlite" && std::string(argv[1]) != "libpq")) {
        std::fprintf(stderr, "usage: plain_qt_table sqlite|libpq LOCATION TABLE\n");
        return 2;
    }
    return RunPlainQtPeer(1, argv, argv[1], argv[2], argv[3]);
}
