// sievora-browse [DATABASE] [TABLE]: a query-by-form browser for an SQLite file or a PostgreSQL
// database (postgresql://...); with no argument it opens the demonstration's database.
#include "browse_startup.h"

int main(int argc, char** argv) {
    return RunBrowser(argc, argv);
}
