// Respelling the catalog's names in a statement: the server's own scanner finds the tokens,
// its parser (through StatementNames) says which of them name the catalog.
#include "identifier_case.h"

#include "postgres_sql_text.h"
#include "statement_names.h"

#include <algorithm>
#include <map>

std::string QuoteSqlName(const std::string& Name) {
    std::string R = "\"";
    for (char C : Name) {
        R += C;
        if (C == '"') {
            R += '"';
        }
    }
    return R + "\"";
}

std::string FoldName(const std::string& Name) {
    std::string R = Name;
    for (char& C : R) {
        if (C >= 'A' && C <= 'Z') {
            C = char(C - 'A' + 'a');
        }
    }
    return R;
}

namespace {

class TRespelling {
  public:
    TRespelling(const std::string& Sql, const std::vector<TSqlToken>& Tokens,
                const TFoldedNames& Names)
        : FSql(Sql), FTokens(Tokens), FNames(Names) {}

    // The index of the token starting at Offset, or the token count when none does.
    size_t TokenAt(int Offset) const {
        const auto It = std::lower_bound(FTokens.begin(), FTokens.end(), Offset,
                                         [](const TSqlToken& T, int O) { return T.Start < O; });
        return It != FTokens.end() && It->Start == Offset ? size_t(It - FTokens.begin())
                                                          : FTokens.size();
    }

    // Token I, when it is a bare name that the catalog spells otherwise, gets that spelling.
    void Respell(size_t I) {
        const TSqlToken& T = FTokens[I];
        if (!T.Word) {
            return;
        }
        const std::string Folded = FoldName(FSql.substr(size_t(T.Start), size_t(T.End - T.Start)));
        const auto It = FNames.find(Folded);
        if (It != FNames.end() && It->second != Folded) {
            FReplaced[T.Start] = {T.End, QuoteSqlName(It->second)};
        }
    }

    // A dotted name from token I: each part marked as the catalog's is respelt.
    void Site(const TNameSite& S) {
        size_t I = TokenAt(S.Location);
        for (size_t Part = 0; Part < S.Catalog.size() && I < FTokens.size(); ++Part) {
            if (S.Catalog[Part]) {
                Respell(I);
            }
            if (Part + 1 < S.Catalog.size() && !(I + 1 < FTokens.size() && FTokens[I + 1].Dot)) {
                return;
            }
            I += 2;
        }
    }

    // USING ( a, b ): each list in the text is matched to the parser's list of the same names.
    void UsingLists(const std::vector<TUsingList>& Lists) {
        for (size_t I = 0; I + 1 < FTokens.size(); ++I) {
            if (!FTokens[I].Using || !FTokens[I + 1].OpenParen) {
                continue;
            }
            std::vector<size_t> Members;
            std::vector<std::string> Folded;
            size_t J = I + 2;
            for (; J < FTokens.size() && !FTokens[J].CloseParen; J += 2) {
                Members.push_back(J);
                const TSqlToken& T = FTokens[J];
                Folded.push_back(FoldName(FSql.substr(size_t(T.Start), size_t(T.End - T.Start))));
            }
            for (const TUsingList& L : Lists) {
                if (L.Names != Folded) {
                    continue;
                }
                for (size_t K = 0; K < Members.size(); ++K) {
                    if (L.Catalog[K]) {
                        Respell(Members[K]);
                    }
                }
                break;
            }
        }
    }

    // Bytes [Start, End) of a statement the tree does not cover: every bare non-keyword name
    // that is not a function (before "(") or a type (after "::").
    void Unresolved(int Start, int End) {
        for (size_t I = 0; I < FTokens.size(); ++I) {
            const TSqlToken& T = FTokens[I];
            if (T.Start < Start || T.Start >= End || T.Keyword) {
                continue;
            }
            const bool Function = I + 1 < FTokens.size() && FTokens[I + 1].OpenParen;
            const bool Type = I > 0 && FTokens[I - 1].Typecast;
            if (!Function && !Type) {
                Respell(I);
            }
        }
    }

    std::string Text() const {
        std::string Out;
        Out.reserve(FSql.size() + 16 * FReplaced.size());
        size_t At = 0;
        for (const auto& [Start, Replacement] : FReplaced) {
            Out.append(FSql, At, size_t(Start) - At);
            Out += Replacement.second;
            At = size_t(Replacement.first);
        }
        Out.append(FSql, At, std::string::npos);
        return Out;
    }

  private:
    const std::string& FSql;
    const std::vector<TSqlToken>& FTokens;
    const TFoldedNames& FNames;
    std::map<int, std::pair<int, std::string>> FReplaced; // start -> (end, quoted name)
};

} // namespace

TCatalogNameText QuoteCatalogNames(const std::string& Sql, const TFoldedNames& Names) {
    const std::optional<QJsonArray> Tree = ParsePostgresSql(Sql);
    const std::optional<std::vector<TSqlToken>> Tokens = Tree ? ScanPostgresSql(Sql) : std::nullopt;
    if (!Tokens) {
        return {Sql, false};
    }
    const TStatementNames Found = StatementNames(*Tree, int(Sql.size()));
    TRespelling R(Sql, *Tokens, Names);
    for (const TNameSite& S : Found.Sites) {
        R.Site(S);
    }
    R.UsingLists(Found.UsingLists);
    for (const auto& [Start, End] : Found.Unresolved) {
        R.Unresolved(Start, End);
    }
    return {R.Text(), Found.ChangesSchema};
}
