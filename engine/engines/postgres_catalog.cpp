// The server's catalog as the engine's: tables and views, their columns with types, keys and
// generated values, and their foreign keys, read from pg_class, pg_attribute and pg_constraint.
#include "postgres_engine.h"

#include "catalog_query.h"
#include "database_aliases.h"
#include "db_types.h"
#include "identifier_case.h"
#include "postgres_bound.h"
#include "postgres_client.h"

namespace {

// The rows of a catalog query with its ? marks bound, in one round trip through libpq (Qt
// SQL's prepared query costs three: PREPARE, EXECUTE, DEALLOCATE; a table's opening asks the
// catalog a few times). Booleans and integers come as such, other values as text.
std::vector<std::vector<QVariant>> ServerRows(QSqlDatabase& Db, const char* Sql,
                                              const std::vector<QVariant>& Params) {
    PGconn* Conn = PostgresHandle(Db);
    const std::optional<std::string> Numbered =
        Conn ? NumberedMarks(Sql, Params.size()) : std::nullopt;
    const std::optional<TPostgresBound> Bound = Numbered ? BoundTexts(Params) : std::nullopt;
    if (!Bound) {
        return CatalogRows(Db, Sql, Params);
    }
    const TPgResultPtr R(PQexecParams(Conn, Numbered->c_str(), int(Params.size()), nullptr,
                                      Bound->Values.data(), nullptr, nullptr, 0));
    if (PQresultStatus(R.get()) != PGRES_TUPLES_OK) {
        throw EDatabaseError("Cannot read the database's catalog: " +
                             TrimmedMessage(PQresultErrorMessage(R.get())));
    }
    std::vector<std::vector<QVariant>> Rows;
    const int Columns = PQnfields(R.get());
    for (int Row = 0; Row < PQntuples(R.get()); ++Row) {
        std::vector<QVariant> Values;
        for (int C = 0; C < Columns; ++C) {
            if (PQgetisnull(R.get(), Row, C)) {
                Values.emplace_back();
                continue;
            }
            const char* Text = PQgetvalue(R.get(), Row, C);
            switch (PQftype(R.get(), C)) {
            case OidBool:
                Values.emplace_back(Text[0] == 't');
                break;
            case OidInt2:
            case OidInt4:
            case OidInt8:
            case OidOid:
                Values.emplace_back(QByteArray(Text).toLongLong());
                break;
            default:
                Values.emplace_back(QString::fromUtf8(Text));
            }
        }
        Rows.push_back(std::move(Values));
    }
    return Rows;
}

// A table as the catalog finds it again by name (RelationOf): by its own name where the
// search path sees it, else with its schema ("stock.items").
constexpr const char* FoundName =
    "CASE WHEN pg_table_is_visible(c.oid) THEN c.relname ELSE n.nspname || '.' || c.relname END";
constexpr const char* ReferencedName = "CASE WHEN pg_table_is_visible(rc.oid) THEN rc.relname "
                                       "ELSE rn.nspname || '.' || rc.relname END";

// The oid of a table or view by name: a visible one of that name, or else "schema.table".
std::vector<std::vector<QVariant>> RelationOf(QSqlDatabase& Db, const std::string& Name) {
    auto Rows = ServerRows(Db,
                           "SELECT c.oid, c.relkind, n.nspname, c.relname FROM pg_class c "
                           "JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE c.relname = ? AND c.relkind IN ('r', 'v', 'm', 'p', 'f') "
                           "AND pg_table_is_visible(c.oid)",
                           {QString::fromStdString(Name)});
    const size_t Dot = Name.find('.');
    if (Rows.empty() && Dot != std::string::npos) {
        Rows = ServerRows(Db,
                          "SELECT c.oid, c.relkind, n.nspname, c.relname FROM pg_class c "
                          "JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE n.nspname = ? AND c.relname = ? "
                          "AND c.relkind IN ('r', 'v', 'm', 'p', 'f')",
                          {QString::fromStdString(Name.substr(0, Dot)),
                           QString::fromStdString(Name.substr(Dot + 1))});
        if (!Rows.empty()) {
            Rows[0].push_back(true); // named with its schema
        }
    }
    return Rows;
}

} // namespace

std::vector<TCatalogObject> TPostgresEngine::Tables(QSqlDatabase& Db) const {
    std::vector<TCatalogObject> Result;
    const std::string Sql = "SELECT " + std::string(FoundName) +
                            ", c.relkind FROM pg_class c "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') "
                            "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
                            "AND n.nspname NOT LIKE 'pg\\_%' "
                            "ORDER BY NOT pg_table_is_visible(c.oid), 1";
    for (const auto& Row : ServerRows(Db, Sql.c_str(), {})) {
        const QString Kind = Row[1].toString();
        Result.push_back(
            {Row[0].toString().toStdString(),
             Kind == QLatin1String("v") || Kind == QLatin1String("m") ? ckView : ckTable});
    }
    return Result;
}

TCatalogTable TPostgresEngine::Table(QSqlDatabase& Db, const std::string& Name) const {
    TCatalogTable T;
    const auto Rel = RelationOf(Db, Name);
    if (Rel.empty()) {
        return T;
    }
    T.Exists = true;
    const QString Kind = Rel[0][1].toString();
    T.Kind = Kind == QLatin1String("v") || Kind == QLatin1String("m") ? ckView : ckTable;
    T.SqlName = Rel[0].size() > 4 ? QuoteIdentifier(Rel[0][2].toString().toStdString()) + "." +
                                        QuoteIdentifier(Rel[0][3].toString().toStdString())
                                  : QuoteIdentifier(Name);
    for (const auto& Row : ServerRows(
             Db,
             "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
             "a.atttypid, a.atttypmod, COALESCE((SELECT k.n FROM pg_index i CROSS JOIN LATERAL "
             "unnest(i.indkey) WITH ORDINALITY AS k(att, n) WHERE i.indrelid = a.attrelid "
             "AND i.indisprimary AND k.att = a.attnum), 0), "
             "a.attidentity <> '' OR COALESCE(pg_get_expr(d.adbin, d.adrelid) LIKE "
             "'nextval(%', false), a.atthasdef, a.attgenerated <> '' OR a.attidentity = 'a' "
             "FROM pg_attribute a LEFT JOIN pg_attrdef d "
             "ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
             "WHERE a.attrelid = ? AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
             {Rel[0][0].toLongLong()})) {
        TCatalogColumn C;
        C.Name = Row[0].toString().toStdString();
        C.DeclaredType = Row[1].toString().toStdString();
        const unsigned Oid = Row[3].toUInt();
        C.Type = FieldTypeOfPostgres(Oid, Row[4].toInt());
        // Every other type the records hold as its text (enum, uuid, json, arrays, inet...):
        // '' or COLLATE "C" on the column itself would be refused by the server. concat()
        // gives the type's output text, as the records read it (a cast to text may differ:
        // inet's shows the netmask); NULLIF keeps a NULL blank.
        if (C.Type.DataType == ftString && Oid != OidText && Oid != OidVarchar &&
            Oid != OidBpchar && Oid != OidName) {
            C.ComparedSql = "NULLIF(concat(" + QuoteIdentifier(C.Name) + "), '')";
        }
        C.NotNull = Row[2].toBool();
        C.KeyPosition = Row[5].toInt();
        C.AutoValue = Row[6].toBool();
        // An identity GENERATED ALWAYS refuses a value as a generated column does.
        C.Generated = Row[8].toBool();
        C.Defaulted = Row[7].toBool() || C.Generated;
        if (C.AutoValue && C.Type.DataType == ftInteger) {
            C.Type.DataType = ftAutoInc;
        }
        T.Columns.push_back(std::move(C));
    }
    return T;
}

std::vector<TCatalogForeignKey> TPostgresEngine::ForeignKeys(QSqlDatabase& Db,
                                                             const std::string& Table) const {
    std::vector<TCatalogForeignKey> Keys;
    const auto Rel = RelationOf(Db, Table);
    if (Rel.empty()) {
        return Keys;
    }
    std::string Current;
    const std::string Sql =
        "SELECT con.conname, " + std::string(ReferencedName) +
        ", a.attname, ra.attname FROM pg_constraint con "
        "JOIN pg_class rc ON rc.oid = con.confrelid "
        "JOIN pg_namespace rn ON rn.oid = rc.relnamespace "
        "CROSS JOIN LATERAL unnest(con.conkey, con.confkey) WITH ORDINALITY "
        "AS k(col, refcol, n) "
        "JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.col "
        "JOIN pg_attribute ra ON ra.attrelid = con.confrelid AND ra.attnum = k.refcol "
        "WHERE con.contype = 'f' AND con.conrelid = ? ORDER BY con.conname, k.n";
    for (const auto& Row : ServerRows(Db, Sql.c_str(), {Rel[0][0].toLongLong()})) {
        const std::string Name = Row[0].toString().toStdString();
        if (Keys.empty() || Name != Current) {
            Current = Name;
            Keys.push_back({Name, {}, Row[1].toString().toStdString(), {}});
        }
        Keys.back().Columns.push_back(Row[2].toString().toStdString());
        Keys.back().ReferencedColumns.push_back(Row[3].toString().toStdString());
    }
    return Keys;
}
