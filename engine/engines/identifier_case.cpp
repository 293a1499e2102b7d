// A small scanner of PostgreSQL's lexical forms: it only needs to tell names from literals,
// quoted names and comments, and leaves every other character as it is.
#include "identifier_case.h"

namespace {

bool NameStart(unsigned char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || C >= 0x80;
}
bool NamePart(unsigned char C) {
    return NameStart(C) || (C >= '0' && C <= '9') || C == '$';
}

// End of the literal, quoted name or comment starting at I, or I when none starts there.
size_t SkipOpaque(const std::string& S, size_t I) {
    const size_t N = S.size();
    const char C = S[I];
    if (C == '\'' || C == '"') {
        // A doubled quote stands for one; E'..' strings also take a backslash escape.
        const bool Escapes = C == '\'' && I > 0 && (S[I - 1] == 'E' || S[I - 1] == 'e');
        size_t J = I + 1;
        while (J < N) {
            if (Escapes && S[J] == '\\') {
                J += 2;
                continue;
            }
            if (S[J] == C) {
                if (J + 1 < N && S[J + 1] == C) {
                    J += 2;
                    continue;
                }
                return J + 1;
            }
            ++J;
        }
        return N;
    }
    if (C == '-' && I + 1 < N && S[I + 1] == '-') {
        const size_t End = S.find('\n', I);
        return End == std::string::npos ? N : End;
    }
    if (C == '/' && I + 1 < N && S[I + 1] == '*') {
        int Depth = 0;
        size_t J = I;
        while (J + 1 < N) {
            if (S[J] == '/' && S[J + 1] == '*') {
                ++Depth;
                J += 2;
            } else if (S[J] == '*' && S[J + 1] == '/') {
                J += 2;
                if (--Depth == 0) {
                    return J;
                }
            } else {
                ++J;
            }
        }
        return N;
    }
    if (C == '$') {
        // $tag$ ... $tag$ (the tag may be empty); a $1 parameter is not one.
        size_t J = I + 1;
        while (J < N && NamePart(static_cast<unsigned char>(S[J])) && S[J] != '$') {
            ++J;
        }
        if (J < N && S[J] == '$' && (J == I + 1 || !(S[I + 1] >= '0' && S[I + 1] <= '9'))) {
            const std::string Tag = S.substr(I, J - I + 1);
            const size_t End = S.find(Tag, J + 1);
            return End == std::string::npos ? N : End + Tag.size();
        }
    }
    return I;
}

} // namespace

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

std::string QuoteCatalogNames(const std::string& Sql, const TFoldedNames& Names,
                              const std::unordered_set<std::string>& Keywords) {
    std::string Out;
    Out.reserve(Sql.size() + 16);
    const size_t N = Sql.size();
    size_t I = 0;
    while (I < N) {
        const size_t Opaque = SkipOpaque(Sql, I);
        if (Opaque != I) {
            Out.append(Sql, I, Opaque - I);
            I = Opaque;
            continue;
        }
        const unsigned char C = static_cast<unsigned char>(Sql[I]);
        const bool AfterNamePart = I > 0 && NamePart(static_cast<unsigned char>(Sql[I - 1]));
        if (!NameStart(C) || AfterNamePart) {
            // A digit run such as 1e5 or a parameter $1 goes through with what follows it.
            Out += Sql[I++];
            continue;
        }
        size_t End = I + 1;
        while (End < N && NamePart(static_cast<unsigned char>(Sql[End]))) {
            ++End;
        }
        // E'...' is a string with escapes, U&"..." a quoted name: the scanner handles the quote.
        const std::string Word = Sql.substr(I, End - I);
        const std::string Folded = FoldName(Word);
        size_t Next = End;
        while (Next < N &&
               (Sql[Next] == ' ' || Sql[Next] == '\t' || Sql[Next] == '\r' || Sql[Next] == '\n')) {
            ++Next;
        }
        const bool Function = Next < N && Sql[Next] == '(';
        const bool Type = I >= 2 && Sql[I - 1] == ':' && Sql[I - 2] == ':';
        const auto It = Names.find(Folded);
        if (It != Names.end() && It->second != Folded && !Function && !Type &&
            Keywords.count(Folded) == 0) {
            Out += QuoteSqlName(It->second);
        } else {
            Out += Word;
        }
        I = End;
    }
    return Out;
}
