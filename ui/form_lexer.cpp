// The form-file lexer: identifiers, numbers (decimal, hexadecimal, floating), strings with
// #-character codes, {binary} data and symbols, each with the line it starts on.
#include "form_reader_private.h"

#include <cctype>

namespace form_file_detail {

// Cuts form-file text into tokens, one for each Scan() call, and reports bad input by throwing an
// EFormFileError whose text starts with file and line. Scan() skips blanks and comments, then
// chooses by the next character: names, symbols and the end are handled in place, the rest by
// ScanNumber, ScanString or ScanBinary. They all share FPos and FLine, starting on the token's
// first character and leaving FPos just past its last. FLine moves only where a newline can be
// consumed, in SkipBlanks and ScanBinary. The scanners rely on Fail not returning.
void FailAt(const std::string& File, int Line, const std::string& What) {
    throw EFormFileError(File + ":" + std::to_string(Line) + ": " + What);
}

namespace {

// Writes one code point as one to four UTF-8 bytes: 0x20AC becomes E2 82 AC. The last branch takes
// everything from 0x10000 up, so the caller must first reject codes above 0x10FFFF, as ScanString
// does.
void AppendUtf8(std::string& Out, uint32_t Code) {
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

} // namespace

TToken TTokenizer::Scan() {
    SkipBlanks();
    TToken T;
    // Taken after SkipBlanks, so it is the line where the token starts, even if binary data then
    // runs over several lines.
    T.Line = FLine;
    // FPos stays put here, so further calls keep returning tkEnd.
    if (FPos >= FText.size()) {
        T.Kind = tkEnd;
        return T;
    }
    char C = FText[FPos];
    if (std::isalpha(static_cast<unsigned char>(C)) || C == '_') {
        size_t Start = FPos;
        // Dots are part of a name, so Font.Size is a single tkIdent rather than three tokens.
        while (FPos < FText.size() && (std::isalnum(static_cast<unsigned char>(FText[FPos])) ||
                                       FText[FPos] == '_' || FText[FPos] == '.')) {
            ++FPos;
        }
        T.Kind = tkIdent;
        T.Text = FText.substr(Start, FPos - Start);
        if (T.Text.back() == '.') {
            Fail(T.Line, "a name may not end with '.' ('" + T.Text + "')");
        }
        return T;
    }
    // A sign belongs to a number only when a digit or '$' follows directly. Otherwise '+' becomes
    // a symbol below, while '-' is not in the symbol list and fails.
    if (std::isdigit(static_cast<unsigned char>(C)) || C == '$' ||
        ((C == '-' || C == '+') && FPos + 1 < FText.size() &&
         (std::isdigit(static_cast<unsigned char>(FText[FPos + 1])) || FText[FPos + 1] == '$'))) {
        return ScanNumber(T);
    }
    if (C == '\'' || C == '#') {
        return ScanString(T);
    }
    if (C == '{') {
        return ScanBinary(T);
    }
    if (std::string("=:[](),<>+").find(C) != std::string::npos) {
        ++FPos;
        T.Kind = tkSymbol;
        T.Text = std::string(1, C);
        return T;
    }
    Fail(FLine, std::string("unexpected character '") + C + "'");
}

void TTokenizer::SkipBlanks() {
    while (FPos < FText.size()) {
        char C = FText[FPos];
        if (C == '\n') {
            ++FLine;
            ++FPos;
        } else if (C == ' ' || C == '\t' || C == '\r' || C == '\f') {
            ++FPos;
        } else if (C == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
            // Stops on the newline without consuming it, so that the outer loop counts the line.
            while (FPos < FText.size() && FText[FPos] != '\n') {
                ++FPos;
            }
        } else {
            break;
        }
    }
}

TToken TTokenizer::ScanNumber(TToken& T) {
    bool Negative = false;
    if (FText[FPos] == '-' || FText[FPos] == '+') {
        Negative = FText[FPos] == '-';
        ++FPos;
    }
    // Reading here without a bounds check relies on Scan(), which accepts a sign only when another
    // character follows it.
    if (FText[FPos] == '$') {
        ++FPos;
        size_t Start = FPos;
        while (FPos < FText.size() && std::isxdigit(static_cast<unsigned char>(FText[FPos]))) {
            ++FPos;
        }
        if (Start == FPos) {
            Fail(T.Line, "expected hexadecimal digits after '$'");
        }
        // A hexadecimal number is a 64-bit pattern: $FFFFFFFFFFFFFFFF is -1.
        size_t First = Start;
        // Leading zeros do not count towards the 16-digit limit. One digit is kept, so $0000 still
        // leaves "0" to convert.
        while (First + 1 < FPos && FText[First] == '0') {
            ++First;
        }
        // Sixteen hexadecimal digits fill exactly 64 bits, so after this check stoull cannot
        // overflow.
        if (FPos - First > 16) {
            Fail(T.Line, "number out of range: $" + FText.substr(Start, FPos - Start));
        }
        uint64_t Bits = std::stoull(FText.substr(First, FPos - First), nullptr, 16);
        // Unsigned subtraction is well defined: -$1 gives all bits set, which is stored as -1.
        if (Negative) {
            Bits = 0 - Bits; // wraps, as the pattern does
        }
        T.Kind = tkInteger;
        T.Int = static_cast<int64_t>(Bits);
        return T;
    }
    size_t Start = FPos;
    bool IsFloat = false;
    while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]))) {
        ++FPos;
    }
    // The dot is taken only with a digit after it, so 2.5 is a float but in "5." the number ends
    // before the dot.
    if (FPos + 1 < FText.size() && FText[FPos] == '.' &&
        std::isdigit(static_cast<unsigned char>(FText[FPos + 1]))) {
        IsFloat = true;
        ++FPos;
        while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]))) {
            ++FPos;
        }
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
        // An 'e' without exponent digits is given back. For "2e+" FPos returns to the 'e', and the
        // check below then reports a malformed number.
        size_t Save = FPos;
        ++FPos;
        if (FPos < FText.size() && (FText[FPos] == '-' || FText[FPos] == '+')) {
            ++FPos;
        }
        if (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]))) {
            IsFloat = true;
            while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]))) {
                ++FPos;
            }
        } else {
            FPos = Save;
        }
    }
    // A number may not run straight into a name. "12ab" fails here, and the message quotes "12a",
    // up to the first offending character.
    if (FPos < FText.size() &&
        (std::isalpha(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '_')) {
        Fail(T.Line, "malformed number '" + FText.substr(Start, FPos - Start + 1) + "'");
    }
    std::string Digits = FText.substr(Start, FPos - Start);
    // The library throws out_of_range for values such as 1e999; it is turned into a form-file
    // error so that the file and line are reported.
    try {
        if (IsFloat) {
            T.Kind = tkFloat;
            T.Float = std::stod(Digits) * (Negative ? -1 : 1);
        } else {
            T.Kind = tkInteger;
            // With its sign, so that the lowest value is read as well.
            T.Int = std::stoll(Negative ? "-" + Digits : Digits);
        }
    } catch (const std::out_of_range&) {
        Fail(T.Line, "number out of range: " + std::string(Negative ? "-" : "") + Digits);
    }
    return T;
}

// 'text', with '' for a quote, joined directly with #13-style character codes.
TToken TTokenizer::ScanString(TToken& T) {
    T.Kind = tkString;
    // Each pass reads one quoted part or one character code, and they join only without blanks
    // between them: 'a'#13'b' is one token of three characters.
    while (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#')) {
        if (FText[FPos] == '\'') {
            ++FPos;
            while (true) {
                if (FPos >= FText.size() || FText[FPos] == '\n') {
                    Fail(T.Line, "unterminated string");
                }
                if (FText[FPos] == '\'') {
                    // A doubled quote must be tested before the closing one, or 'It''s' would end
                    // after "It".
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
                        T.Text += '\'';
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                T.Text += FText[FPos++];
            }
        } else {
            ++FPos;
            bool Hex = FPos < FText.size() && FText[FPos] == '$';
            if (Hex) {
                ++FPos;
            }
            size_t Start = FPos;
            while (FPos < FText.size() &&
                   (Hex ? std::isxdigit(static_cast<unsigned char>(FText[FPos]))
                        : std::isdigit(static_cast<unsigned char>(FText[FPos])))) {
                ++FPos;
            }
            // At most seven digits, leading zeros included, keeps the value within 32 bits in
            // either base, so stoul cannot overflow before the range check.
            if (Start == FPos || FPos - Start > 7) {
                Fail(T.Line, "expected a character code after '#'");
            }
            uint32_t Code = static_cast<uint32_t>(
                std::stoul(FText.substr(Start, FPos - Start), nullptr, Hex ? 16 : 10));
            if (Code > 0x10FFFF) {
                Fail(T.Line, "character code out of range");
            }
            // Codes are stored as UTF-8, so #233 adds the two bytes C3 A9, while quoted characters
            // are copied byte for byte.
            AppendUtf8(T.Text, Code);
        }
    }
    return T;
}

// Gathers all digits first and pairs them afterwards, so blanks and line breaks may fall even
// inside a byte: {0 1 FF} gives the bytes 01 and FF. The bytes go into T.Text, which may then hold
// zeros, so its size must be used rather than a terminator. Empty braces give an empty text.
TToken TTokenizer::ScanBinary(TToken& T) {
    ++FPos;
    T.Kind = tkBinary;
    std::string Hex;
    while (FPos < FText.size() && FText[FPos] != '}') {
        char C = FText[FPos++];
        if (C == '\n') {
            ++FLine;
        } else if (std::isxdigit(static_cast<unsigned char>(C))) {
            Hex += C;
        } else if (!std::isspace(static_cast<unsigned char>(C))) {
            // Reports the current line, where the bad character stands; the other errors here name
            // the line of the opening brace.
            Fail(FLine, std::string("unexpected character '") + C + "' in binary data");
        }
    }
    if (FPos >= FText.size()) {
        Fail(T.Line, "unterminated binary data: expected '}'");
    }
    ++FPos;
    if (Hex.size() % 2) {
        Fail(T.Line, "binary data with an odd number of hex digits");
    }
    for (size_t I = 0; I < Hex.size(); I += 2) {
        T.Text += static_cast<char>(std::stoi(Hex.substr(I, 2), nullptr, 16));
    }
    return T;
}

} // namespace form_file_detail
