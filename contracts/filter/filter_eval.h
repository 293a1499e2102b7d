// The evaluator of a compiled filter: typed nodes that test a block of store rows at a time
// into a byte mask, reading the store's columns directly (a text column's codes where it is a
// dictionary).
#pragma once

#include "filter_parser.h"
#include "filter_text_match.h"
#include "record_store.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Rows are tested in blocks of this many, so that a node's masks stay in the first-level cache.
constexpr size_t FilterBlockSize = 1024;

// One node over rows [Begin, Begin + Count) of a store, Count <= FilterBlockSize. Mask bytes
// are 0 or 1. Refine and Extend test only the rows whose outcome is still open, so that an
// expensive test is skipped where a cheaper one has already decided.
class TFilterEval {
  public:
    virtual ~TFilterEval() = default;
    // Out[i] = test(row Begin + i).
    virtual void Eval(const TRecordStore& Store, size_t Begin, size_t Count,
                      uint8_t* Out) const = 0;
    // Mask[i] &= test(row); rows where Mask[i] is 0 need not be tested.
    virtual void Refine(const TRecordStore& Store, size_t Begin, size_t Count,
                        uint8_t* Mask) const = 0;
    // Mask[i] |= test(row); rows where Mask[i] is 1 need not be tested.
    virtual void Extend(const TRecordStore& Store, size_t Begin, size_t Count,
                        uint8_t* Mask) const = 0;
    // Rough work per row, to test cheap conditions first.
    virtual int Cost() const = 0;
    // Throws EDatabaseError when Store does not have the columns this node reads.
    virtual void CheckStore(const TRecordStore& Store) const = 0;
};

using TFilterEvalPtr = std::unique_ptr<TFilterEval>;

// Holds where the column's value is null (WantNull) or where it is not.
TFilterEvalPtr MakeFilterNullTest(int Column, bool WantNull);
// Non-null integer-class values compared with Constant (value Op Constant).
TFilterEvalPtr MakeFilterIntCompare(int Column, TFilterCompareOp Op, int64_t Constant);
// Non-null float-class values compared with Constant.
TFilterEvalPtr MakeFilterFloatCompare(int Column, TFilterCompareOp Op, double Constant);
// Non-null text values compared with Constant. = and <> compare the whole value, or with
// Prefix its leading part (Constant is then the text before the *), both under Fold; the
// ordering operators compare by character code, with neither Prefix nor Fold.
TFilterEvalPtr MakeFilterTextCompare(int Column, TFilterCompareOp Op, bool Prefix, TFilterFold Fold,
                                     std::string_view Constant);
// Two text columns; Fold only with = and <>.
TFilterEvalPtr MakeFilterTextFieldCompare(int Left, int Right, TFilterCompareOp Op,
                                          TFilterFold Fold);
// Two number columns of any storage class, each value multiplied by its scale first (to compare
// a date in days with a date-time in seconds).
TFilterEvalPtr MakeFilterNumberFieldCompare(int Left, TStorageClass LeftClass, int64_t LeftScale,
                                            int Right, TStorageClass RightClass, int64_t RightScale,
                                            TFilterCompareOp Op);
// Combinations of two or more children (And, Or) and the negation of one; two-valued.
TFilterEvalPtr MakeFilterAnd(std::vector<TFilterEvalPtr> Children);
TFilterEvalPtr MakeFilterOr(std::vector<TFilterEvalPtr> Children);
TFilterEvalPtr MakeFilterNot(TFilterEvalPtr Child);
