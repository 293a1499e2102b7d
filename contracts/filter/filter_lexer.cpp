// Splitting a filter text into tokens, with the position of each for error messages.
#include "filter_lexer.h"

#include "filter.h"

#include "db_types.h"
#include "unicode_text.h"

#include <cstdio>

namespace {

// Letters, digits and blanks are matched by fixed ASCII ranges, whatever the locale, so a byte of
// a multi-byte character is none of them and outside quotes and brackets ends up as an unexpected
// character.
bool IsLetter(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v';
}

// Only A is folded to upper case, so Keyword must be given in upper case: "aNd" matches "AND".
bool SameWord(std::string_view A, std::string_view Keyword) {
    if (A.size() != Keyword.size()) {
        return false;
    }
    for (size_t I = 0; I < A.size(); ++I) {
        char C = A[I];
        if (C >= 'a' && C <= 'z') {
            C = char(C - 'a' + 'A');
        }
        if (C != Keyword[I]) {
            return false;
        }
    }
    return true;
}

// The whole UTF-8 sequence that starts at Offset, so that a message never shows half a
// character.
std::string CharAt(std::string_view Text, size_t Offset) {
    size_t End = Offset + 1;
    // Continuation bytes have 10 as their top two bits; for the three bytes E2 82 AC, End stops at
    // Offset + 3.
    while (End < Text.size() && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80) {
        ++End;
    }
    return std::string(Text.substr(Offset, End - Offset));
}

} // namespace

// Adds one for each byte before Offset that starts a character; an Offset past the end gives the
// position just after the last character. It scans from the start of the text, which the lexer
// accepts only when it is about to throw.
int FilterCharPosition(std::string_view Text, size_t Offset) {
    int Pos = 1;
    for (size_t I = 0; I < Offset && I < Text.size(); ++I) {
        if ((static_cast<unsigned char>(Text[I]) & 0xC0) != 0x80) {
            ++Pos;
        }
    }
    return Pos;
}

// The reverse of how Next reads a field: the name a]b becomes [a]]b], which reads back as a]b.
std::string BracketedFieldName(std::string_view Name) {
    std::string Result = "[";
    for (char C : Name) {
        Result += C;
        if (C == ']') {
            Result += ']';
        }
    }
    return Result + "]";
}

std::string DescribeFilterToken(const TFilterToken& Token) {
    switch (Token.Kind) {
    case tkEnd:
        return "the end of the text";
    case tkField: {
        std::string Quoted = "'";
        Quoted += BracketedFieldName(Token.Text);
        return Quoted + "'";
    }
    // Quotes are doubled again, so the message shows the string in filter syntax: it's appears as
    // 'it''s'.
    case tkString: {
        std::string Quoted = "'";
        for (char C : Token.Text) {
            Quoted += C;
            if (C == '\'') {
                Quoted += C;
            }
        }
        return "string " + Quoted + "'";
    }
    default:
        return "'" + Token.Text + "'";
    }
}

TFilterLexer::TFilterLexer(std::string_view Text) : FText(Text) {
    // Bytes that are not UTF-8 would be compared one way in memory and another by a database,
    // so they are refused wherever they stand.
    if (const size_t Bad = IllFormedUtf8At(Text); Bad != std::string_view::npos) {
        const int Pos = FilterCharPosition(Text, Bad);
        throw EFilterError("Filter: bytes that are not UTF-8 at position " + std::to_string(Pos),
                           Pos);
    }
}

// Offset must not go down from call to call: the counters only move forward, and an earlier Offset
// would get the later position back.
int TFilterLexer::PositionAt(size_t Offset) {
    // Counted on from the previous token's, so the whole text is counted once.
    for (; FCountedTo < Offset; ++FCountedTo) {
        if ((static_cast<unsigned char>(FText[FCountedTo]) & 0xC0) != 0x80) {
            ++FCountedPosition;
        }
    }
    return FCountedPosition;
}

TFilterToken TFilterLexer::Next() {
    const std::string_view Text = FText;
    // Always throws, and the branches below rely on that: after a failed search for "]", for
    // example, Close would not be usable.
    auto Fail = [&](const std::string& What, size_t Offset) {
        const int Pos = FilterCharPosition(Text, Offset);
        throw EFilterError("Filter: " + What + " at position " + std::to_string(Pos), Pos);
    };
    size_t& I = FOffset;
    const size_t N = Text.size();
    while (I < N) {
        const char C = Text[I];
        if (IsBlank(C)) {
            ++I;
            continue;
        }
        TFilterToken T;
        T.Position = PositionAt(I);
        const size_t Start = I;
        if (C == '[') {
            // "]]" inside the brackets stands for one "]", so that any column can be named;
            // a "]" after a field name was refused before, so no text changes its meaning.
            T.Kind = tkField;
            // In [a]]b] the first "]" found is doubled, so "a" and "]" are added and the search
            // resumes at b; the next one is single and ends the name a]b.
            size_t From = I + 1;
            for (;;) {
                const size_t Close = Text.find(']', From);
                if (Close == std::string_view::npos) {
                    Fail("missing ']' after field name", Start);
                }
                T.Text.append(Text.substr(From, Close - From));
                if (Close + 1 < N && Text[Close + 1] == ']') {
                    T.Text += ']';
                    From = Close + 2;
                    continue;
                }
                I = Close + 1;
                break;
            }
            // Starts as true so that [] is refused like [ ]. Blanks around a real name are kept as
            // part of it.
            bool Blank = true;
            for (char Ch : T.Text) {
                Blank = Blank && IsBlank(Ch);
            }
            if (Blank) {
                Fail("empty field name", Start);
            }
        } else if (C == '\'') {
            T.Kind = tkString;
            ++I;
            for (;;) {
                if (I >= N) {
                    Fail("unterminated string", Start);
                }
                // A quote followed by another is text, a single one closes: '' is the empty string
                // and '''' is one quote.
                if (Text[I] == '\'') {
                    if (I + 1 < N && Text[I + 1] == '\'') {
                        T.Text += '\'';
                        I += 2;
                        continue;
                    }
                    ++I;
                    break;
                }
                T.Text += Text[I];
                ++I;
            }
        } else if (IsDigit(C) || ((C == '-' || C == '.') && I + 1 < N && IsDigit(Text[I + 1])) ||
                   (C == '-' && I + 2 < N && Text[I + 1] == '.' && IsDigit(Text[I + 2]))) {
            // A minus belongs to the number whenever a digit, or a point and a digit, follows, so
            // 5-3 gives the two tokens 5 and -3.
            T.Kind = tkNumber;
            if (C == '-') {
                ++I;
            }
            // May take no digits, as in .5 or -.5. Only one point is accepted: 1.2.3 splits into
            // 1.2 and .3, while 5. is a single token.
            while (I < N && IsDigit(Text[I])) {
                ++I;
            }
            if (I < N && Text[I] == '.') {
                ++I;
                while (I < N && IsDigit(Text[I])) {
                    ++I;
                }
            }
            T.Text = std::string(Text.substr(Start, I - Start));
        } else if (C == '=' || C == '<' || C == '>') {
            T.Kind = tkCompare;
            ++I;
            // Takes the longer operator where there is one; other pairs split, so =< gives = and
            // then <.
            if (I < N && ((C == '<' && (Text[I] == '>' || Text[I] == '=')) ||
                          (C == '>' && Text[I] == '='))) {
                ++I;
            }
            T.Text = std::string(Text.substr(Start, I - Start));
        } else if (C == '(') {
            T.Kind = tkOpen;
            T.Text = "(";
            ++I;
        } else if (C == ')') {
            T.Kind = tkClose;
            T.Text = ")";
            ++I;
        } else if (IsLetter(C)) {
            // The whole run is taken before the keywords are compared, so AND1 is an unknown word
            // and not AND followed by 1.
            while (I < N && (IsLetter(Text[I]) || IsDigit(Text[I]))) {
                ++I;
            }
            T.Text = std::string(Text.substr(Start, I - Start));
            if (SameWord(T.Text, "AND")) {
                T.Kind = tkAnd;
            } else if (SameWord(T.Text, "OR")) {
                T.Kind = tkOr;
            } else if (SameWord(T.Text, "NOT")) {
                T.Kind = tkNot;
            } else if (SameWord(T.Text, "NULL")) {
                T.Kind = tkNull;
            } else {
                Fail("unknown word '" + T.Text + "' (field names go in square brackets)", Start);
            }
        } else if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) {
            // Control characters other than the blanks show as nothing: named by their code.
            char Code[8];
            std::snprintf(Code, sizeof Code, "U+%04X", unsigned(static_cast<unsigned char>(C)));
            Fail(std::string("unexpected character ") + Code, Start);
        } else {
            // A byte of 0x80 or above also lands here; as the constructor has checked the text, it
            // starts a whole character for CharAt to copy.
            Fail("unexpected character '" + CharAt(Text, I) + "'", Start);
        }
        return T;
    }
    // Reached when nothing but blanks is left. FOffset stays at the end, so later calls return the
    // same token, placed one past the last character, trailing blanks included.
    TFilterToken End;
    End.Kind = tkEnd;
    End.Position = PositionAt(N);
    return End;
}

std::vector<TFilterToken> TokenizeFilter(std::string_view Text) {
    std::vector<TFilterToken> Tokens;
    TFilterLexer Lexer(Text);
    // The first token is read before the test, so back() has an element even for an empty text,
    // which gives just tkEnd.
    do {
        Tokens.push_back(Lexer.Next());
    } while (Tokens.back().Kind != tkEnd);
    return Tokens;
}
