// Which names in a PostgreSQL statement are names of the database's catalog and which the
// statement itself defines (CTE names and column lists, table, column and subquery aliases),
// read from the parser's tree, so that only the catalog's names are ever respelt.
#pragma once

#include <QJsonArray>

#include <string>
#include <vector>

// A name written as one or more dotted parts (a column reference, a table, a target column).
struct TNameSite {
    int Location = 0;          // byte offset of its first part in the text
    std::vector<bool> Catalog; // per part: names something of the catalog (true) or the
                               // statement's own definition (false)
};

// The names in a JOIN ... USING (a, b) list, as the server reads them, and per name whether
// it is a catalog column (the parser gives no position for them).
struct TUsingList {
    std::vector<std::string> Names;
    std::vector<bool> Catalog;
};

struct TStatementNames {
    std::vector<TNameSite> Sites;
    std::vector<TUsingList> UsingLists;
    // Byte ranges [first, second) of statements the tree does not cover (schema changes and
    // other commands): there, every bare name that is no keyword, function or type counts.
    std::vector<std::pair<int, int>> Unresolved;
    // A statement changes the schema (creates, alters or drops something).
    bool ChangesSchema = false;
};

// The names of the parsed statements (ParsePostgresSql's result); TextSize ends the last one.
TStatementNames StatementNames(const QJsonArray& Statements, int TextSize);
