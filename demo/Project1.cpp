// Project1: the demonstration program's entry. Its one setting is where the sample database
// lies: "--database LOCATION" or the environment variable SIEVORA_DATABASE, LOCATION being an
// SQLite file or a postgresql://user@host:port/name URL; by default dbdemos.sqlite beside it.
#include "database_location.h"
#include "db_types.h"
#include "demo_startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const char* FromEnvironment = std::getenv("SIEVORA_DATABASE");
    std::string Location = FromEnvironment ? FromEnvironment : "";
    for (int I = 1; I < argc; ++I) {
        if (std::strcmp(argv[I], "--database") == 0 && I + 1 < argc) {
            Location = argv[++I];
        } else if (std::strncmp(argv[I], "--database=", 11) == 0) {
            Location = argv[I] + 11;
        } else {
            std::fprintf(stderr, "usage: %s [--database FILE|postgresql://user@host:port/name]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!Location.empty()) {
        try {
            DefineAliasFromLocation("DBDEMOS", Location);
        } catch (const EDatabaseError& E) {
            std::fprintf(stderr, "%s: %s\n", argv[0], E.what());
            return 2;
        }
    }
    return RunDemo();
}
