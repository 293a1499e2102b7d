// The catalog's names (tables, views, their columns, schemas) of a PostgreSQL connection, read
// once per connection and kept until a schema change is seen.
#pragma once

#include "identifier_case.h"

#include <QSqlDatabase>

#include <memory>

struct pg_conn;

// The names by their folded form, as QuoteCatalogNames takes them: read from the catalog on
// the first use of a connection (Conn, the libpq handle behind Db), from memory afterwards.
std::shared_ptr<const TFoldedNames> CatalogNamesOf(QSqlDatabase& Db, pg_conn* Conn);

// The schema may have changed (a statement of ours created, altered or dropped something,
// or the server did not know a name): every connection reads its names again on next use.
void ForgetCatalogNames();
