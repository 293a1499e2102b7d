// PostgreSQL's scanner and parser through libpg_query: the tokens come as a protocol buffer,
// the parse tree as JSON; both are turned into plain values here and the library's results freed.
#include "postgres_sql_text.h"

#include <pg_query.h>
#include <pg_query/pg_query.pb-c.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Bytes from 0x80 up belong to non-ASCII UTF-8 characters, which PostgreSQL accepts in bare names.
// Digits are left out because a name cannot start with one.
bool WordStart(unsigned char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || C >= 0x80;
}

// The scanner says what a token is; whether it was written bare (not "quoted", not U&"...")
// is read from its first byte.
bool WrittenBare(const std::string& Sql, int Start) {
    // The bounds are checked first, so an offset outside the text answers false instead of reading
    // past it.
    return Start >= 0 && size_t(Start) < Sql.size() &&
           WordStart(static_cast<unsigned char>(Sql[size_t(Start)]));
}

} // namespace

std::optional<std::vector<TSqlToken>> ScanPostgresSql(const std::string& Sql) {
    PgQueryScanResult Result = pg_query_scan(Sql.c_str());
    if (Result.error != nullptr) {
        pg_query_free_scan_result(Result);
        return std::nullopt;
    }
    // Unpacking builds a separate message, which needs its own free call besides that of the scan
    // result.
    PgQuery__ScanResult* Scan = pg_query__scan_result__unpack(
        nullptr, Result.pbuf.len, reinterpret_cast<const uint8_t*>(Result.pbuf.data));
    std::vector<TSqlToken> Tokens;
    if (Scan != nullptr) {
        Tokens.reserve(Scan->n_tokens);
        for (size_t I = 0; I < Scan->n_tokens; ++I) {
            const PgQuery__ScanToken* T = Scan->tokens[I];
            TSqlToken Token;
            Token.Start = T->start;
            Token.End = T->end;
            const bool Ident = T->token == PG_QUERY__TOKEN__IDENT;
            const bool AnyKeyword = T->keyword_kind != PG_QUERY__KEYWORD_KIND__NO_KEYWORD;
            // A quoted name is also an IDENT token, but it starts with a quote mark and so is not
            // a Word.
            Token.Word = (Ident || AnyKeyword) && WrittenBare(Sql, T->start);
            // Unreserved keywords can serve as plain names, so they count as words but not as
            // keywords: select sets both flags, a column called name only Word.
            Token.Keyword =
                AnyKeyword && T->keyword_kind != PG_QUERY__KEYWORD_KIND__UNRESERVED_KEYWORD;
            Token.Typecast = T->token == PG_QUERY__TOKEN__TYPECAST;
            Token.Using = T->token == PG_QUERY__TOKEN__USING;
            Token.Dot = T->token == PG_QUERY__TOKEN__ASCII_46;
            Token.OpenParen = T->token == PG_QUERY__TOKEN__ASCII_40;
            Token.CloseParen = T->token == PG_QUERY__TOKEN__ASCII_41;
            Tokens.push_back(Token);
        }
        pg_query__scan_result__free_unpacked(Scan, nullptr);
    }
    pg_query_free_scan_result(Result);
    // A failed unpack gives nullopt, so the caller can tell it from a text that holds no tokens.
    if (Scan == nullptr) {
        return std::nullopt;
    }
    return Tokens;
}

std::optional<QJsonArray> ParsePostgresSql(const std::string& Sql) {
    PgQueryParseResult Result = pg_query_parse(Sql.c_str());
    if (Result.error != nullptr || Result.parse_tree == nullptr) {
        pg_query_free_parse_result(Result);
        return std::nullopt;
    }
    // QByteArray copies the JSON text, and the document is built before the library's result is
    // freed.
    const QJsonDocument Tree = QJsonDocument::fromJson(QByteArray(Result.parse_tree));
    pg_query_free_parse_result(Result);
    if (!Tree.isObject()) {
        return std::nullopt;
    }
    // One element per statement, each holding its tree under stmt. A missing list becomes an empty
    // array, not nullopt.
    return Tree.object().value(QLatin1String("stmts")).toArray();
}

// Splits by tokens without needing a full parse, so statements are counted even in a text the
// grammar rejects: SELECT 1; SELECT 2 gives 2. A scanner error gives 0, which GuardPostgresRead
// does not treat as too many.
int PostgresStatementCount(const std::string& Sql) {
    PgQuerySplitResult Result = pg_query_split_with_scanner(Sql.c_str());
    const int Count = Result.error != nullptr ? 0 : Result.n_stmts;
    pg_query_free_split_result(Result);
    return Count;
}
