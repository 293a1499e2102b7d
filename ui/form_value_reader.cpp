// The form-file value reader: numbers, 'strings' joined by '+', identifiers, [sets],
// (lists), <collections> of items, with a limit on how deeply objects and values nest.
#include "form_reader_private.h"

#include <utility>

namespace form_file_detail {

namespace {

// Deeper than any form a designer writes, shallow enough that the recursive reading cannot run
// out of stack.
constexpr int MaxNesting = 200;

} // namespace

// Returns a fragment that starts with a comma, to be added to an 'expected ...' message.
// Identifiers and symbols are quoted, while numbers, strings and binary data are named by kind
// alone, which keeps long contents out of the message.
std::string Found(const TToken& T) {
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

// The count goes up before the test, so level 200 is accepted and level 201 fails. Objects and
// bracketed values share it: a list directly inside an object at depth 3 is level 4.
TValueReader::TNesting::TNesting(TValueReader& Reader, int Line) : FReader(Reader) {
    if (++FReader.FDepth > MaxNesting) {
        FReader.FTok.Fail(Line, "objects or values nested too deeply (more than " +
                                    std::to_string(MaxNesting) + " levels)");
    }
}

// What completes the words 'expected ...'. The token is returned by value, because the next scan
// overwrites the tokenizer's own copy.
TToken TValueReader::ExpectIdent(const std::string& What) {
    TToken T = FTok.Next();
    if (T.Kind != tkIdent) {
        FTok.Fail(T.Line, "expected " + What + Found(T));
    }
    return T;
}

void TValueReader::ExpectSymbol(const std::string& S, const std::string& What) {
    TToken T = FTok.Next();
    if (T.Kind != tkSymbol || T.Text != S) {
        FTok.Fail(T.Line, "expected " + What + Found(T));
    }
}

// Reads one value and leaves the token after it unread. V.Line is the line of the value's first
// token, which ReadList uses to say where an unclosed list began.
TPropValue TValueReader::ReadValue() {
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
            // A string must follow the '+': 'ab' + 'cd' gives abcd, while 'ab' + 5 fails at the
            // line of the 5.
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
        // Numbers, strings and identifiers cannot recurse and take no level. This one is released
        // when the helper returns.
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

TPropValue TValueReader::ReadSet(TPropValue& V) {
    V.Kind = TPropValue::pkSet;
    // The empty set is handled here because the loop wants a member after each comma. For the same
    // reason [a,] fails at the ']'.
    if (FTok.Peek().Kind == tkSymbol && FTok.Peek().Text == "]") {
        FTok.Next();
        // V is a reference parameter, so a plain return would copy it.
        return std::move(V);
    }
    while (true) {
        TToken M = FTok.Next();
        if (M.Kind == tkIdent) {
            V.Members.push_back(M.Text);
        } else if (M.Kind == tkInteger) {
            // Numbers are kept as decimal text beside the names, so [akLeft, 3] yields the strings
            // akLeft and 3.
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

// Elements stand side by side without separators: (1 (2 3)) gives a list of two, the second a list
// itself. The next token is only peeked at, so ReadValue still finds the start of the element.
TPropValue TValueReader::ReadList(TPropValue& V) {
    V.Kind = TPropValue::pkList;
    while (true) {
        const TToken& T = FTok.Peek();
        if (T.Kind == tkSymbol && T.Text == ")") {
            FTok.Next();
            return std::move(V); // moved: a copy at each level made deep lists quadratic
        }
        // Caught here so that the message can name the opening line; ReadValue would only say that
        // a value was expected.
        if (T.Kind == tkEnd) {
            FTok.Fail(T.Line,
                      "expected ')' to close the list opened on line " + std::to_string(V.Line));
        }
        V.List.push_back(ReadValue());
    }
}

// Reads groups of 'item name = value ... end' up to '>'. Each item becomes a vector of name and
// value pairs in file order, with repeated names kept, and a value may itself be a collection.
TPropValue TValueReader::ReadCollection(TPropValue& V) {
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
            // The end of the file lands here too, so an item without its 'end' fails instead of
            // looping.
            if (P.Kind != tkIdent) {
                FTok.Fail(P.Line,
                          "expected a property name or 'end' in a collection item" + Found(P));
            }
            ExpectSymbol("=", "'=' after the property name '" + P.Text + "'");
            Props.emplace_back(P.Text, ReadValue());
        }
        V.Items.push_back(std::move(Props));
    }
}

} // namespace form_file_detail
