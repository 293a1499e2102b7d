// Numbering the ? marks by the server's scanner, and bound values in the server's text forms.
#include "postgres_bound.h"

#include "postgres_sql_text.h"

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cmath>
#include <map>

namespace {

bool NameByte(char C) {
    const auto U = static_cast<unsigned char>(C);
    return (U >= 'a' && U <= 'z') || (U >= 'A' && U <= 'Z') || (U >= '0' && U <= '9') || U == '_' ||
           U == '$' || U >= 0x80;
}

bool ParamMark(std::string_view Token) {
    if (Token.size() < 2 || Token[0] != '$') {
        return false;
    }
    for (char C : Token.substr(1)) {
        if (C < '0' || C > '9') {
            return false;
        }
    }
    return true;
}

// Sql with its ? marks numbered, and how many it holds; no text when the scanner refuses it or
// it numbers marks of its own.
struct TNumbered {
    std::optional<std::string> Sql;
    size_t Marks = 0;
};

TNumbered Numbered(const std::string& Sql) {
    const auto Tokens = ScanPostgresSql(Sql);
    if (!Tokens) {
        return {};
    }
    TNumbered N;
    std::string Out;
    Out.reserve(Sql.size() + 16);
    size_t Copied = 0;
    for (const TSqlToken& T : *Tokens) {
        const std::string_view Text(Sql.data() + T.Start, size_t(T.End - T.Start));
        if (ParamMark(Text)) {
            return {};
        }
        // Only a token that is the single character ?: one inside a literal, a quoted name or a
        // comment is part of that token, and ?| or @? are operators of their own.
        if (Text != "?") {
            continue;
        }
        Out.append(Sql, Copied, size_t(T.Start) - Copied);
        // $n read on its own: not joined to a name or number before or after it.
        if (!Out.empty() && NameByte(Out.back())) {
            Out += ' ';
        }
        Out += '$';
        Out += std::to_string(++N.Marks);
        Copied = size_t(T.End);
        if (Copied < Sql.size() && NameByte(Sql[Copied])) {
            Out += ' ';
        }
    }
    Out.append(Sql, Copied, std::string::npos);
    N.Sql = std::move(Out);
    return N;
}

} // namespace

std::optional<std::string> NumberedMarks(const std::string& Sql, size_t Count) {
    // The reader's statements repeat in a few shapes: each text is scanned once per thread.
    thread_local std::map<std::string, TNumbered> Seen;
    auto It = Seen.find(Sql);
    if (It == Seen.end()) {
        if (Seen.size() >= 256) {
            Seen.clear();
        }
        It = Seen.emplace(Sql, Numbered(Sql)).first;
    }
    if (It->second.Marks != Count) {
        return std::nullopt;
    }
    return It->second.Sql;
}

std::optional<TPostgresBound> BoundTexts(const std::vector<QVariant>& Params) {
    TPostgresBound B;
    B.Texts.resize(Params.size());
    std::vector<bool> Null(Params.size());
    for (size_t I = 0; I < Params.size(); ++I) {
        const QVariant& P = Params[I];
        std::string& Text = B.Texts[I];
        Null[I] = P.isNull();
        switch (P.typeId()) {
        case QMetaType::Bool:
            Text = P.toBool() ? "true" : "false";
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long:
            Text = std::to_string(P.toLongLong());
            break;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::ULong:
            Text = std::to_string(P.toULongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double D = P.toDouble();
            if (std::isnan(D)) {
                Text = "NaN";
            } else if (std::isinf(D)) {
                Text = D > 0 ? "Infinity" : "-Infinity";
            } else {
                char Buffer[32];
                const auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, D);
                Text.assign(Buffer, R.ptr);
            }
            break;
        }
        case QMetaType::QString: {
            const QString& S = *static_cast<const QString*>(P.constData());
            Null[I] = Null[I] || S.isNull();
            Text = S.toStdString();
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray& Bytes = *static_cast<const QByteArray*>(P.constData());
            Null[I] = Null[I] || Bytes.isNull();
            Text = "\\x" + Bytes.toHex().toStdString();
            break;
        }
        default:
            if (!Null[I]) {
                return std::nullopt;
            }
        }
        if (!Null[I] && Text.find('\0') != std::string::npos) {
            return std::nullopt; // a value in text form ends at its first NUL
        }
    }
    B.Values.resize(Params.size());
    for (size_t I = 0; I < Params.size(); ++I) {
        B.Values[I] = Null[I] ? nullptr : B.Texts[I].c_str();
    }
    return B;
}

std::optional<TServerStatement> ServerStatement(PGconn* Conn, const std::string& Sql,
                                                const std::vector<QVariant>& Params) {
    // Bound values travel as text in the server's own $n marks. The scanner reads literals as
    // a session with standard strings does (the default); a session without them, a text the
    // scanner cannot number and a value without a text form here go through Qt SQL instead.
    TServerStatement S;
    if (Params.empty()) {
        S.Text = Sql;
        return S;
    }
    const char* Standard = PQparameterStatus(Conn, "standard_conforming_strings");
    std::optional<std::string> Numbered;
    std::optional<TPostgresBound> Bound;
    if (Standard == nullptr || std::string_view(Standard) != "on" ||
        !(Numbered = NumberedMarks(Sql, Params.size())) || !(Bound = BoundTexts(Params))) {
        return std::nullopt;
    }
    S.Text = std::move(*Numbered);
    S.Bound = std::move(*Bound);
    return S;
}
