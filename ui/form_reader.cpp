// Form-file reader: a tokenizer with line numbers, a recursive parser that creates and writes
// components as it goes, and a resolver for references that come later in the file.
#include "form_reader.h"
#include "same_text.h"

#include "forms.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// Deeper than any form a designer writes, shallow enough that the recursive reading cannot run
// out of stack.
constexpr int MaxNesting = 200;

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

enum TTokKind { tkEnd, tkIdent, tkInteger, tkFloat, tkString, tkBinary, tkSymbol };

struct TToken {
    TTokKind Kind = tkEnd;
    std::string Text; // identifier, string value, binary bytes or the symbol
    int64_t Int = 0;
    double Float = 0;
    int Line = 0;
};

class TTokenizer {
public:
    TTokenizer(const std::string& Text, const std::string& File) : FText(Text), FFile(File) {}

    [[noreturn]] void Fail(int Line, const std::string& What) const {
        throw EFormFileError(FFile + ":" + std::to_string(Line) + ": " + What);
    }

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
    TToken Scan() {
        SkipBlanks();
        TToken T;
        T.Line = FLine;
        if (FPos >= FText.size()) {
            T.Kind = tkEnd;
            return T;
        }
        char C = FText[FPos];
        if (std::isalpha(static_cast<unsigned char>(C)) || C == '_') {
            size_t Start = FPos;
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

    void SkipBlanks() {
        while (FPos < FText.size()) {
            char C = FText[FPos];
            if (C == '\n') {
                ++FLine;
                ++FPos;
            } else if (C == ' ' || C == '\t' || C == '\r' || C == '\f') {
                ++FPos;
            } else if (C == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
                while (FPos < FText.size() && FText[FPos] != '\n') {
                    ++FPos;
                }
            } else {
                break;
            }
        }
    }

    TToken ScanNumber(TToken& T) {
        bool Negative = false;
        if (FText[FPos] == '-' || FText[FPos] == '+') {
            Negative = FText[FPos] == '-';
            ++FPos;
        }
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
            while (First + 1 < FPos && FText[First] == '0') {
                ++First;
            }
            if (FPos - First > 16) {
                Fail(T.Line, "number out of range: $" + FText.substr(Start, FPos - Start));
            }
            uint64_t Bits = std::stoull(FText.substr(First, FPos - First), nullptr, 16);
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
        if (FPos + 1 < FText.size() && FText[FPos] == '.' &&
            std::isdigit(static_cast<unsigned char>(FText[FPos + 1]))) {
            IsFloat = true;
            ++FPos;
            while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]))) {
                ++FPos;
            }
        }
        if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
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
        if (FPos < FText.size() &&
            (std::isalpha(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '_')) {
            Fail(T.Line, "malformed number '" + FText.substr(Start, FPos - Start + 1) + "'");
        }
        std::string Digits = FText.substr(Start, FPos - Start);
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
    TToken ScanString(TToken& T) {
        T.Kind = tkString;
        while (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#')) {
            if (FText[FPos] == '\'') {
                ++FPos;
                while (true) {
                    if (FPos >= FText.size() || FText[FPos] == '\n') {
                        Fail(T.Line, "unterminated string");
                    }
                    if (FText[FPos] == '\'') {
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
                if (Start == FPos || FPos - Start > 7) {
                    Fail(T.Line, "expected a character code after '#'");
                }
                uint32_t Code = static_cast<uint32_t>(
                    std::stoul(FText.substr(Start, FPos - Start), nullptr, Hex ? 16 : 10));
                if (Code > 0x10FFFF) {
                    Fail(T.Line, "character code out of range");
                }
                AppendUtf8(T.Text, Code);
            }
        }
        return T;
    }

    TToken ScanBinary(TToken& T) {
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

    const std::string& FText;
    std::string FFile;
    size_t FPos = 0;
    int FLine = 1;
    TToken FPeek;
    bool FHasPeek = false;
};

class TResolver : public TReferenceResolver {
public:
    TResolver(TComponent* Root, const std::string& File) : FRoot(Root), FFile(File) {}

    void Resolve(const std::string& Name, int Line, std::function<void(TComponent*)> Assign) override {
        size_t Dot = Name.find('.');
        if (Dot != std::string::npos) {
            std::string Module = Name.substr(0, Dot), Part = Name.substr(Dot + 1);
            if (!SameText(Module, FRoot->Name())) {
                TComponent* Owner = Screen->FindDataModule(Module);
                for (int I = 0; !Owner && I < Screen->FormCount(); ++I) {
                    if (SameText(Screen->Forms(I)->Name(), Module)) {
                        Owner = Screen->Forms(I);
                    }
                }
                if (!Owner) {
                    Fail(Line, "unresolved reference '" + Name + "': no module named '" + Module + "'");
                }
                TComponent* C = Owner->FindComponent(Part);
                if (!C) {
                    Fail(Line, "unresolved reference '" + Name + "': '" + Module + "' has no component '" +
                                   Part + "'");
                }
                Run(Assign, C, Line);
                return;
            }
            FPending.push_back({Part, Name, Line, std::move(Assign)});
            TryNow();
            return;
        }
        FPending.push_back({Name, Name, Line, std::move(Assign)});
        TryNow();
    }

    const std::any* FindMethod(const std::string& Name) const override {
        auto* Table = dynamic_cast<TMethodTable*>(FRoot);
        return Table ? Table->FindMethod(Name) : nullptr;
    }

    // Every reference still open must name a component of the root now.
    void Finish() {
        while (!FPending.empty()) {
            TPending P = std::move(FPending.front());
            FPending.erase(FPending.begin());
            TComponent* C = Find(P.Name);
            if (!C) {
                Fail(P.Line, "unresolved reference '" + P.Written + "': no component of that name");
            }
            Run(P.Assign, C, P.Line);
        }
    }

    [[noreturn]] void Fail(int Line, const std::string& What) const {
        throw EFormFileError(FFile + ":" + std::to_string(Line) + ": " + What);
    }

    // Writers report "line N: what"; the file name goes in front, the line stays.
    [[noreturn]] void Rethrow(const std::exception& E, int Line, const std::string& Context) const {
        std::string Msg = E.what();
        if (Msg.rfind("line ", 0) == 0) {
            size_t Colon = Msg.find(':');
            if (Colon != std::string::npos) {
                std::string Digits = Msg.substr(5, Colon - 5);
                if (!Digits.empty() && Digits.find_first_not_of("0123456789") == std::string::npos) {
                    throw EFormFileError(FFile + ":" + Digits + ":" + Msg.substr(Colon + 1));
                }
            }
        }
        if (Msg.rfind(FFile + ":", 0) == 0) {
            throw EFormFileError(Msg);
        }
        Fail(Line, Context + Msg);
    }

private:
    struct TPending {
        std::string Name, Written;
        int Line;
        std::function<void(TComponent*)> Assign;
    };

    TComponent* Find(const std::string& Name) const {
        if (SameText(Name, FRoot->Name())) {
            return FRoot;
        }
        return FRoot->FindComponent(Name);
    }

    // A reference to a component that already exists is written at once, as the file reads.
    void TryNow() {
        TPending& P = FPending.back();
        if (TComponent* C = Find(P.Name)) {
            TPending Now = std::move(P);
            FPending.pop_back();
            Run(Now.Assign, C, Now.Line);
        }
    }

    void Run(const std::function<void(TComponent*)>& Assign, TComponent* C, int Line) const {
        try {
            Assign(C);
        } catch (const std::exception& E) {
            Rethrow(E, Line, "");
        }
    }

    TComponent* FRoot;
    std::string FFile;
    std::vector<TPending> FPending;
};

class TParser {
public:
    TParser(TComponent* Root, const std::string& Text, const std::string& File)
        : FRoot(Root), FTok(Text, File), FRefs(Root, File), FFile(File) {}

    void Run() {
        FRoot->BeginLoading();
        ReadObject(nullptr);
        if (FTok.Peek().Kind != tkEnd) {
            FTok.Fail(FTok.Peek().Line, "expected the end of the file after the root object's 'end'");
        }
        FRefs.Finish();
        // What a component does once loaded (a dataset opening) may fail as well; that error
        // too names the file and the line of the component's object.
        for (size_t I = 0; I < FCreated.size(); ++I) {
            LoadedOrRethrow(FCreated[I], FCreatedLines[I]);
        }
        LoadedOrRethrow(FRoot, FRootLine);
    }

private:
    void LoadedOrRethrow(TComponent* C, int Line) {
        try {
            C->Loaded();
        } catch (const EFormFileError&) {
            throw;
        } catch (const std::exception& E) {
            FRefs.Rethrow(E, Line, "loading '" + C->Name() + "': ");
        }
    }

    static bool IsObjectWord(const TToken& T) {
        return T.Kind == tkIdent && (T.Text == "object" || T.Text == "inherited" || T.Text == "inline");
    }

    TToken ExpectIdent(const std::string& What) {
        TToken T = FTok.Next();
        if (T.Kind != tkIdent) {
            FTok.Fail(T.Line, "expected " + What + Found(T));
        }
        return T;
    }

    void ExpectSymbol(const std::string& S, const std::string& What) {
        TToken T = FTok.Next();
        if (T.Kind != tkSymbol || T.Text != S) {
            FTok.Fail(T.Line, "expected " + What + Found(T));
        }
    }

    static std::string Found(const TToken& T) {
        switch (T.Kind) {
        case tkEnd:
            return ", found the end of the file";
        case tkIdent:
            return ", found '" + T.Text + "'";
        case tkInteger:
        case tkFloat:
            return ", found a number";
        case tkString:
            return ", found a string";
        case tkBinary:
            return ", found binary data";
        case tkSymbol:
            return ", found '" + T.Text + "'";
        }
        return "";
    }

    // True when Class is Base or registered as descending from it.
    static bool InheritsFrom(const std::string& Class, const std::string& Base) {
        for (const TClassInfo* Info = FindClassInfo(Class); Info;
             Info = FindClassInfo(Info->ParentClassName)) {
            if (SameText(Info->ClassName, Base)) {
                return true;
            }
        }
        return false;
    }

    // The class whose writers act on the root: the stored one when it is registered and the
    // root is one of it (any other would run its writers on the wrong object), otherwise the
    // root's own registered class, for a stored class of the program's own (TForm1).
    std::string RootClass(const std::string& FileClass, int Line) {
        const char* Own = dynamic_cast<TCustomForm*>(FRoot)    ? "TForm"
                          : dynamic_cast<TDataModule*>(FRoot) ? "TDataModule"
                                                              : "TComponent";
        if (FindClassInfo(FileClass)) {
            if (!InheritsFrom(Own, FileClass)) {
                FTok.Fail(Line, "the root object's class '" + FileClass + "' does not fit a " +
                                    Own + ", which the file is read into");
            }
            return FileClass;
        }
        if (std::string(Own) != "TComponent") {
            return Own;
        }
        FTok.Fail(Line, "unknown class '" + FileClass + "'");
    }

    // Counts one level of nested objects or values for as long as it lives.
    class TNesting {
      public:
        TNesting(TParser& Parser, int Line) : FParser(Parser) {
            if (++FParser.FDepth > MaxNesting) {
                FParser.FTok.Fail(Line, "objects or values nested too deeply (more than " +
                                            std::to_string(MaxNesting) + " levels)");
            }
        }
        ~TNesting() { --FParser.FDepth; }
        TNesting(const TNesting&) = delete;
        TNesting& operator=(const TNesting&) = delete;

      private:
        TParser& FParser;
    };

    // object Name: TClass <properties> <objects> end
    void ReadObject(TComponent* Parent) {
        TNesting Level(*this, FTok.Peek().Line);
        TToken Word = FTok.Next();
        if (!IsObjectWord(Word)) {
            FTok.Fail(Word.Line, "expected 'object'" + Found(Word));
        }
        TToken Name = ExpectIdent("a component name");
        if (Name.Text.find('.') != std::string::npos) {
            FTok.Fail(Name.Line, "a component name may not contain '.' ('" + Name.Text + "')");
        }
        ExpectSymbol(":", "':' and a class name after '" + Name.Text + "'");
        TToken Class = ExpectIdent("a class name");
        if (FTok.Peek().Kind == tkSymbol && FTok.Peek().Text == "[") {
            FTok.Next();
            TToken Index = FTok.Next();
            if (Index.Kind != tkInteger) {
                FTok.Fail(Index.Line, "expected a creation index" + Found(Index));
            }
            ExpectSymbol("]", "']'");
        }

        TComponent* Instance = nullptr;
        std::string ClassName;
        if (!Parent) {
            Instance = FRoot;
            FRootLine = Class.Line;
            ClassName = RootClass(Class.Text, Class.Line);
            FRoot->SetName(Name.Text);
        } else {
            const TClassInfo* Info = FindClassInfo(Class.Text);
            if (!Info) {
                FTok.Fail(Class.Line, "unknown class '" + Class.Text + "'");
            }
            if (!Info->Create) {
                FTok.Fail(Class.Line, "class '" + Class.Text + "' cannot be created");
            }
            if (FRoot->FindComponent(Name.Text) || SameText(Name.Text, FRoot->Name())) {
                FTok.Fail(Name.Line, "duplicate component name '" + Name.Text + "'");
            }
            try {
                Instance = Info->Create(FRoot);
                Instance->BeginLoading();
                FCreated.push_back(Instance);
                FCreatedLines.push_back(Class.Line);
                Instance->SetName(Name.Text);
                Instance->SetParentComponent(Parent);
            } catch (const EFormFileError&) {
                throw;
            } catch (const std::exception& E) {
                FRefs.Rethrow(E, Class.Line, "creating '" + Name.Text + "': ");
            }
            ClassName = Class.Text;
        }

        while (true) {
            const TToken& T = FTok.Peek();
            if (T.Kind == tkIdent && T.Text == "end") {
                FTok.Next();
                return;
            }
            if (IsObjectWord(T)) {
                ReadObject(Instance);
                continue;
            }
            if (T.Kind != tkIdent) {
                FTok.Fail(T.Line, "expected a property name, 'object' or 'end'" + Found(T));
            }
            TToken Prop = FTok.Next();
            ExpectSymbol("=", "'=' after the property name '" + Prop.Text + "'");
            TPropValue Value = ReadValue();
            const TPropWriter* Writer = FindPropWriter(ClassName, Prop.Text);
            if (!Writer) {
                FTok.Fail(Prop.Line, "unknown property '" + Prop.Text + "' of class " + ClassName);
            }
            try {
                (*Writer)(Instance, Value, FRefs);
            } catch (const std::exception& E) {
                FRefs.Rethrow(E, Prop.Line, "property '" + Prop.Text + "' of " + Name.Text + ": ");
            }
        }
    }

    TPropValue ReadValue() {
        TToken T = FTok.Next();
        TPropValue V;
        V.Line = T.Line;
        switch (T.Kind) {
        case tkInteger:
            V.Kind = TPropValue::pkInteger;
            V.Int = T.Int;
            return V;
        case tkFloat:
            V.Kind = TPropValue::pkFloat;
            V.Float = T.Float;
            return V;
        case tkString:
        case tkBinary:
            V.Kind = TPropValue::pkString;
            V.Str = T.Text;
            // A long string goes on over several lines joined by '+'.
            while (FTok.Peek().Kind == tkSymbol && FTok.Peek().Text == "+") {
                FTok.Next();
                TToken More = FTok.Next();
                if (More.Kind != tkString) {
                    FTok.Fail(More.Line, "expected a string after '+'" + Found(More));
                }
                V.Str += More.Text;
            }
            return V;
        case tkIdent:
            V.Kind = TPropValue::pkIdent;
            V.Str = T.Text;
            return V;
        case tkSymbol: {
            TNesting Level(*this, T.Line);
            if (T.Text == "[") {
                return ReadSet(V);
            }
            if (T.Text == "(") {
                return ReadList(V);
            }
            if (T.Text == "<") {
                return ReadCollection(V);
            }
            break;
        }
        case tkEnd:
            break;
        }
        FTok.Fail(T.Line, "expected a value" + Found(T));
    }

    TPropValue ReadSet(TPropValue& V) {
        V.Kind = TPropValue::pkSet;
        if (FTok.Peek().Kind == tkSymbol && FTok.Peek().Text == "]") {
            FTok.Next();
            return std::move(V);
        }
        while (true) {
            TToken M = FTok.Next();
            if (M.Kind == tkIdent) {
                V.Members.push_back(M.Text);
            } else if (M.Kind == tkInteger) {
                V.Members.push_back(std::to_string(M.Int));
            } else {
                FTok.Fail(M.Line, "expected a set member" + Found(M));
            }
            TToken Sep = FTok.Next();
            if (Sep.Kind == tkSymbol && Sep.Text == "]") {
                return std::move(V);
            }
            if (Sep.Kind != tkSymbol || Sep.Text != ",") {
                FTok.Fail(Sep.Line, "expected ',' or ']' in a set" + Found(Sep));
            }
        }
    }

    TPropValue ReadList(TPropValue& V) {
        V.Kind = TPropValue::pkList;
        while (true) {
            const TToken& T = FTok.Peek();
            if (T.Kind == tkSymbol && T.Text == ")") {
                FTok.Next();
                return std::move(V); // moved: a copy at each level made deep lists quadratic
            }
            if (T.Kind == tkEnd) {
                FTok.Fail(T.Line, "expected ')' to close the list opened on line " +
                                      std::to_string(V.Line));
            }
            V.List.push_back(ReadValue());
        }
    }

    TPropValue ReadCollection(TPropValue& V) {
        V.Kind = TPropValue::pkCollection;
        while (true) {
            TToken T = FTok.Next();
            if (T.Kind == tkSymbol && T.Text == ">") {
                return std::move(V);
            }
            if (T.Kind != tkIdent || T.Text != "item") {
                FTok.Fail(T.Line, "expected 'item' or '>' in a collection" + Found(T));
            }
            if (FTok.Peek().Kind == tkSymbol && FTok.Peek().Text == "[") {
                FTok.Next();
                FTok.Next();
                ExpectSymbol("]", "']'");
            }
            std::vector<std::pair<std::string, TPropValue>> Props;
            while (true) {
                TToken P = FTok.Next();
                if (P.Kind == tkIdent && P.Text == "end") {
                    break;
                }
                if (P.Kind != tkIdent) {
                    FTok.Fail(P.Line, "expected a property name or 'end' in a collection item" + Found(P));
                }
                ExpectSymbol("=", "'=' after the property name '" + P.Text + "'");
                Props.emplace_back(P.Text, ReadValue());
            }
            V.Items.push_back(std::move(Props));
        }
    }

    TComponent* FRoot;
    TTokenizer FTok;
    TResolver FRefs;
    std::string FFile;
    std::vector<TComponent*> FCreated;
    std::vector<int> FCreatedLines; // the line of each created component's object
    int FRootLine = 1;
    int FDepth = 0;
};

} // namespace

void ReadFormText(TComponent* Root, const std::string& Text, const std::string& FileName) {
    TParser Parser(Root, Text, FileName);
    Parser.Run();
}

void ReadFormFile(TComponent* Root, const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) {
        throw EFormFileError(Path + ": cannot open the form file");
    }
    std::ostringstream S;
    S << In.rdbuf();
    ReadFormText(Root, S.str(), Path);
}
