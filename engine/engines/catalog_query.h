// Catalog queries of the engines: one prepared query with bound values, every row at once.
#pragma once

#include <QSqlDatabase>
#include <QVariant>

#include <vector>

// The rows of Sql run with Params bound in order; raises EDatabaseError with the engine's text.
std::vector<std::vector<QVariant>> CatalogRows(QSqlDatabase& Db, const char* Sql,
                                               const std::vector<QVariant>& Params);
