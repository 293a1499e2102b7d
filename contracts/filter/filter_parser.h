// The syntax tree of a filter text: OR of ANDs of NOTs of comparisons, each comparison
// between two operands (a field, a quoted string, a number or NULL).
#pragma once

#include "filter_lexer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TFilterNodeKind : uint8_t { fnOr, fnAnd, fnNot, fnCompare };

enum TFilterOperandKind : uint8_t { fpField, fpString, fpNumber, fpNull };

enum TFilterCompareOp : uint8_t {
    fcEqual,
    fcNotEqual,
    fcLess,
    fcGreater,
    fcLessEqual,
    fcGreaterEqual
};

struct TFilterOperand {
    TFilterOperandKind Kind = fpNull;
    std::string Text; // field name, string contents or number as written
    int Position = 0; // 1-based
};

struct TFilterNode {
    TFilterNodeKind Kind = fnCompare;
    std::vector<std::unique_ptr<TFilterNode>> Children; // fnOr, fnAnd: two or more; fnNot: one
    // fnCompare:
    TFilterOperand Left;
    TFilterOperand Right;
    TFilterCompareOp Op = fcEqual;
    int OpPosition = 0;
};

// Parses a filter text; NOT binds tightest, then AND, then OR. Returns nullptr for a text
// without tokens. Throws EFilterError at the first syntax fault.
std::unique_ptr<TFilterNode> ParseFilter(std::string_view Text);

// The operator as written ("<>").
const char* FilterCompareOpText(TFilterCompareOp Op);
