// The private part of the form-file reader, shared by its lexer, its value reader and its
// object reader: the tokens of the text, the value reader and the limit on nesting.
#pragma once

#include "class_registry.h"

#include <cstdint>
#include <string>

namespace form_file_detail {

enum TTokKind { tkEnd, tkIdent, tkInteger, tkFloat, tkString, tkBinary, tkSymbol };

struct TToken {
    TTokKind Kind = tkEnd;
    std::string Text; // identifier, string value, binary bytes or the symbol
    int64_t Int = 0;
    double Float = 0;
    int Line = 0;
};

// Raises EFormFileError as "File:Line: What".
[[noreturn]] void FailAt(const std::string& File, int Line, const std::string& What);

// ", found ..." naming the token for a message about what was expected instead.
std::string Found(const TToken& T);

// Splits the text into tokens with their line numbers, one token of look-ahead.
class TTokenizer {
  public:
    TTokenizer(const std::string& Text, const std::string& File) : FText(Text), FFile(File) {}

    [[noreturn]] void Fail(int Line, const std::string& What) const { FailAt(FFile, Line, What); }

    const TToken& Peek() {
        if (!FHasPeek) {
            FPeek = Scan();
            FHasPeek = true;
        }
        return FPeek;
    }
    TToken Next() {
        Peek();
        FHasPeek = false;
        return FPeek;
    }

  private:
    TToken Scan();
    void SkipBlanks();
    TToken ScanNumber(TToken& T);
    TToken ScanString(TToken& T);
    TToken ScanBinary(TToken& T);

    const std::string& FText;
    std::string FFile;
    size_t FPos = 0;
    int FLine = 1;
    TToken FPeek;
    bool FHasPeek = false;
};

// Reads property values (numbers, strings, identifiers, sets, lists, collections) from the
// tokens, and keeps the count of nested objects and values that bounds the recursion.
class TValueReader {
  public:
    explicit TValueReader(TTokenizer& Tok) : FTok(Tok) {}

    TPropValue ReadValue();
    TToken ExpectIdent(const std::string& What);
    void ExpectSymbol(const std::string& S, const std::string& What);

    // Counts one level of nested objects or values for as long as it lives.
    class TNesting {
      public:
        TNesting(TValueReader& Reader, int Line);
        ~TNesting() { --FReader.FDepth; }
        TNesting(const TNesting&) = delete;
        TNesting& operator=(const TNesting&) = delete;

      private:
        TValueReader& FReader;
    };

  private:
    TPropValue ReadSet(TPropValue& V);
    TPropValue ReadList(TPropValue& V);
    TPropValue ReadCollection(TPropValue& V);

    TTokenizer& FTok;
    int FDepth = 0;
};

} // namespace form_file_detail
