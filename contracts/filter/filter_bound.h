// A filter text bound to a dataset's fields: the syntax tree with every name resolved, every
// constant converted to its field's type and every comparison reduced to one typed test. The
// in-memory evaluator is compiled from it, and a database translation reads the same tree, so
// both see exactly one meaning of the text.
#pragma once

#include "filter.h"
#include "filter_parser.h"
#include "filter_text_match.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TBoundFilterKind : uint8_t {
    bfOr,           // Children: two or more
    bfAnd,          // Children: two or more
    bfNot,          // Children: one
    bfNullTest,     // Left is blank (WantNull) or not blank
    bfIntCompare,   // Left (integer storage) Op Int; blank is false
    bfFloatCompare, // Left (float storage) Op Float; blank is false
    bfTextCompare,  // Left (text) Op Text under Fold, Prefix: on its leading part; blank is false
    bfTextFields,   // Left Op Right, both text, under Fold (= and <> only)
    bfNumberFields  // Left * LeftScale Op Right * RightScale, any number storage; blank is false
};

struct TBoundFilter {
    TBoundFilterKind Kind = bfNullTest;
    std::vector<TBoundFilter> Children;
    TFilterColumn Left;
    TFilterColumn Right;
    TFilterCompareOp Op = fcEqual;
    bool WantNull = false;
    bool Prefix = false;       // bfTextCompare: = and <> on the value's leading part
    TFilterFold Fold = ffNone; // what = and <> on text ignore (case, accents)
    int64_t Int = 0;           // bfIntCompare: days, seconds, 0/1 or the number
    double Float = 0;          // bfFloatCompare
    std::string Text;      // bfTextCompare: the constant as written (for a prefix, before the *)
    int64_t LeftScale = 1; // bfNumberFields: a date in days against a date-time in seconds
    int64_t RightScale = 1;
};

// Parses and binds Text. Throws EFilterError as TCompiledFilter::Compile does; returns
// nullptr for a text that is empty or only blanks.
std::unique_ptr<TBoundFilter> BindFilter(const std::string& Text, TFilterOptions Options,
                                         const TFilterResolver& Resolve);

// The compiled in-memory form of a bound filter.
std::shared_ptr<const TCompiledFilter> CompileBoundFilter(const TBoundFilter& Bound);
