// Binding a parsed filter to a dataset's fields (field names resolved, constants converted
// to their field's type once, each comparison reduced to the typed test that fits its column)
// and compiling the bound tree into evaluator nodes.
#include "filter_bound.h"

#include "filter_eval.h"
#include "filter_parser.h"
#include "value_format.h"

#include <cstring>

namespace {

// The position goes into the message and also travels as its own argument, so a caller can use it
// without parsing text. Because the function never returns, callers go on after the check without
// a fallback: Field dereferences its optional and BindCompare reads V on that ground.
[[noreturn]] void Fail(const std::string& What, int Position) {
    throw EFilterError("Filter: " + What + " at position " + std::to_string(Position), Position);
}

// An empty string is blank too, since the loop then finds nothing to object to.
bool IsBlank(const std::string& S) {
    for (char C : S) {
        if (C != ' ' && C != '\t' && C != '\r' && C != '\n' && C != '\f' && C != '\v') {
            return false;
        }
    }
    return true;
}

// Types that hold no value a comparison can use. A memo holds text and compares as text.
bool IsOpaque(TFieldType T) {
    // ftUnknown is also the default of TFilterColumn, so a column whose type was left unset is
    // refused in comparisons.
    return T == ftBytes || T == ftBlob || T == ftGraphic || T == ftUnknown;
}

bool IsTextFamily(TFieldType T) {
    return T == ftString || T == ftMemo;
}

// Which field types compare with each other; date and date-time share a family, compared in
// seconds.
enum TTypeFamily : uint8_t { tfText, tfNumber, tfBoolean, tfDate, tfTime, tfOpaque };

// Numeric types are settled first, so the switch lists only the rest. Two tfOpaque fields would
// count as one family in BindFields, which therefore relies on Field having refused the types of
// IsOpaque beforehand.
TTypeFamily FamilyOf(TFieldType T) {
    if (IsNumericType(T)) {
        return tfNumber;
    }
    switch (T) {
    case ftString:
    case ftMemo:
        return tfText;
    case ftBoolean:
        return tfBoolean;
    case ftDate:
    case ftDateTime:
        return tfDate;
    case ftTime:
        return tfTime;
    default:
        return tfOpaque;
    }
}

// a < b is b > a.
TFilterCompareOp Mirror(TFilterCompareOp Op) {
    // This swaps the sides and does not negate: 5 < [Qty] becomes [Qty] > 5, not >=. Equality and
    // inequality read the same both ways and pass through.
    switch (Op) {
    case fcLess:
        return fcGreater;
    case fcGreater:
        return fcLess;
    case fcLessEqual:
        return fcGreaterEqual;
    case fcGreaterEqual:
        return fcLessEqual;
    default:
        return Op;
    }
}

// Turns the parse tree into a bound tree of the same shape, recursing through OR, AND and NOT down
// to the comparisons. The resolver is held by reference and must outlive the binder.
class TFilterBinder {
  public:
    TFilterBinder(TFilterOptions Options, const TFilterResolver& Resolve)
        : FOptions(Options), FResolve(Resolve) {}

    TBoundFilter Bind(const TFilterNode& Node) {
        switch (Node.Kind) {
        case fnOr:
        case fnAnd:
        case fnNot: {
            TBoundFilter B;
            B.Kind = Node.Kind == fnOr ? bfOr : Node.Kind == fnAnd ? bfAnd : bfNot;
            B.Children.reserve(Node.Children.size());
            for (const auto& C : Node.Children) {
                B.Children.push_back(Bind(*C));
            }
            return B;
        }
        case fnCompare:
            break;
        }
        return BindCompare(Node);
    }

  private:
    TFilterOptions FOptions;
    const TFilterResolver& FResolve;

    // Resolves one operand to its column or throws at the operand's position. Lookup and
    // calculated fields are tested before StoreColumn because theirs is -1 as well, and they would
    // otherwise get the less specific message.
    TFilterColumn Field(const TFilterOperand& O, bool ForNullTest) {
        std::optional<TFilterColumn> C;
        // Calling an empty std::function would throw std::bad_function_call; with this test each
        // name is reported as an unknown field instead.
        if (FResolve) {
            C = FResolve(O.Text);
        }
        if (!C) {
            Fail("unknown field '" + O.Text + "'", O.Position);
        }
        if (C->Kind == fkLookup) {
            Fail("lookup field '" + C->FieldName + "' cannot be used in a filter", O.Position);
        }
        if (C->Kind == fkCalculated) {
            Fail("calculated field '" + C->FieldName + "' cannot be used in a filter", O.Position);
        }
        if (C->StoreColumn < 0) {
            Fail("field '" + C->FieldName + "' has no stored values to filter on", O.Position);
        }
        // A null test reads only the null flags, so a blob field may be compared with NULL though
        // not with a value.
        if (!ForNullTest && IsOpaque(C->DataType)) {
            Fail("field '" + C->FieldName + "' of type " + FieldTypeName(C->DataType) +
                     " cannot be compared",
                 O.Position);
        }
        return *C;
    }

    static TBoundFilter Leaf(TBoundFilterKind Kind, const TFilterColumn& F, TFilterCompareOp Op) {
        TBoundFilter B;
        B.Kind = Kind;
        B.Left = F;
        B.Op = Op;
        return B;
    }

    // Serves both the NULL keyword and empty constants. The operator is checked here because an
    // empty constant arrives with whatever operator was written, so [Qty] < '' ends in this error.
    // BuildEval later reads WantNull, not Op.
    TBoundFilter NullTest(const TFilterColumn& F, TFilterCompareOp Op, int Position,
                          const char* What) {
        if (Op != fcEqual && Op != fcNotEqual) {
            Fail(std::string(What) + " can only be compared with = or <>", Position);
        }
        TBoundFilter B = Leaf(bfNullTest, F, Op);
        B.WantNull = Op == fcEqual;
        return B;
    }

    TBoundFilter BindCompare(const TFilterNode& Node) {
        const TFilterOperand& L = Node.Left;
        const TFilterOperand& R = Node.Right;
        if (L.Kind == fpNull || R.Kind == fpNull) {
            // With NULL on both sides, Other is itself NULL and the next check rejects it, as it
            // does a constant.
            const TFilterOperand& Other = L.Kind == fpNull ? R : L;
            if (Other.Kind != fpField) {
                Fail("NULL must be compared with a field", Node.OpPosition);
            }
            // Tested before Field runs, so an ordering operator against NULL is reported ahead of
            // an unknown field name.
            if (Node.Op != fcEqual && Node.Op != fcNotEqual) {
                Fail("NULL can only be compared with = or <>", Node.OpPosition);
            }
            return NullTest(Field(Other, true), Node.Op, Node.OpPosition, "NULL");
        }
        if (L.Kind == fpField && R.Kind == fpField) {
            return BindFields(Node);
        }
        if (L.Kind != fpField && R.Kind != fpField) {
            Fail("a comparison needs a field", L.Position);
        }
        // Field on the left from here on.
        const bool Swapped = L.Kind != fpField;
        const TFilterOperand& FieldOp = Swapped ? R : L;
        const TFilterOperand& Const = Swapped ? L : R;
        const TFilterCompareOp Op = Swapped ? Mirror(Node.Op) : Node.Op;
        const TFilterColumn F = Field(FieldOp, false);
        // The NULL test, as decided: the empty constant '' on any field, and a blank one on a
        // field that holds no text (blank text is null there, as everywhere else). On a text
        // field any other constant, blanks included, compares as text, since a text field
        // stores a blank value as it was typed.
        const bool TextField = StorageClassOf(F.DataType) == TStorageClass::scText;
        if (TextField ? Const.Text.empty() : IsBlank(Const.Text)) {
            return NullTest(F, Op, Node.OpPosition, "an empty value");
        }
        if (IsTextFamily(F.DataType)) {
            return BindText(F, Op, Const.Text);
        }
        TValue V;
        try {
            V = ParseValue(F.DataType, Const.Text);
        } catch (const EConvertError& E) {
            // Callers are promised EFilterError, so the conversion error is rethrown as one,
            // placed at the constant rather than at the operator.
            Fail(std::string(E.what()) + " for field '" + F.FieldName + "'", Const.Position);
        }
        // The storage class, not the field type, picks the test, since it decides which column
        // array the evaluator reads. ParseValue must yield the matching alternative, or std::get
        // throws.
        switch (StorageClassOf(F.DataType)) {
        case TStorageClass::scInteger: {
            TBoundFilter B = Leaf(bfIntCompare, F, Op);
            B.Int = std::get<int64_t>(V);
            return B;
        }
        case TStorageClass::scFloat: {
            TBoundFilter B = Leaf(bfFloatCompare, F, Op);
            B.Float = std::get<double>(V);
            return B;
        }
        case TStorageClass::scText:
            break;
        }
        return BindText(F, Op, Const.Text);
    }

    TFilterFold Fold() const {
        return FilterFoldOf(FOptions.Contains(foCaseInsensitive),
                            FOptions.Contains(foAccentInsensitive));
    }

    // Folding and the trailing * apply to = and <> only; ordering operators compare the plain
    // bytes and keep a * as an ordinary character.
    TBoundFilter BindText(const TFilterColumn& F, TFilterCompareOp Op, const std::string& Text) {
        TBoundFilter B = Leaf(bfTextCompare, F, Op);
        B.Text = Text;
        if (Op == fcEqual || Op == fcNotEqual) {
            B.Fold = Fold();
            // The length check keeps a lone '*' literal: it matches the one-character text, not
            // every value. 'Ab*' becomes the prefix "Ab", and '**' the prefix "*".
            if (!FOptions.Contains(foNoPartialCompare) && Text.size() >= 2 && Text.back() == '*') {
                B.Prefix = true;
                B.Text.pop_back();
            }
        }
        return B;
    }

    TBoundFilter BindFields(const TFilterNode& Node) {
        const TFilterColumn A = Field(Node.Left, false);
        const TFilterColumn B = Field(Node.Right, false);
        const TTypeFamily FA = FamilyOf(A.DataType);
        const TTypeFamily FB = FamilyOf(B.DataType);
        // Nothing is converted between families, so a number field against a text field is an
        // error even if the text holds digits.
        if (FA != FB) {
            Fail("fields '" + A.FieldName + "' (" + FieldTypeName(A.DataType) + ") and '" +
                     B.FieldName + "' (" + FieldTypeName(B.DataType) + ") cannot be compared",
                 Node.OpPosition);
        }
        if (FA == tfText) {
            TBoundFilter T = Leaf(bfTextFields, A, Node.Op);
            T.Right = B;
            T.Fold = Node.Op == fcEqual || Node.Op == fcNotEqual ? Fold() : ffNone;
            return T;
        }
        // A date counts days, a date-time seconds.
        const bool Seconds = A.DataType == ftDateTime || B.DataType == ftDateTime;
        TBoundFilter N = Leaf(bfNumberFields, A, Node.Op);
        N.Right = B;
        // Only a date facing a date-time is scaled: day 2 becomes 172800 seconds and equals a
        // date-time at that midnight. Two dates keep scale 1 and compare in days.
        N.LeftScale = Seconds && A.DataType == ftDate ? 86400 : 1;
        N.RightScale = Seconds && B.DataType == ftDate ? 86400 : 1;
        return N;
    }
};

// Maps each bound node to one evaluator node, children first. AND and OR nodes sort their children
// by cost, so the order of evaluation need not follow the text.
TFilterEvalPtr BuildEval(const TBoundFilter& B) {
    switch (B.Kind) {
    case bfOr:
    case bfAnd: {
        std::vector<TFilterEvalPtr> Children;
        Children.reserve(B.Children.size());
        for (const TBoundFilter& C : B.Children) {
            Children.push_back(BuildEval(C));
        }
        return B.Kind == bfAnd ? MakeFilterAnd(std::move(Children))
                               : MakeFilterOr(std::move(Children));
    }
    case bfNot:
        // Relies on the binder's rule that a NOT node has exactly one child; the index is not
        // checked.
        return MakeFilterNot(BuildEval(B.Children[0]));
    case bfNullTest:
        return MakeFilterNullTest(B.Left.StoreColumn, B.WantNull);
    case bfIntCompare:
        return MakeFilterIntCompare(B.Left.StoreColumn, B.Op, B.Int);
    case bfFloatCompare:
        return MakeFilterFloatCompare(B.Left.StoreColumn, B.Op, B.Float);
    case bfTextCompare:
        return MakeFilterTextCompare(B.Left.StoreColumn, B.Op, B.Prefix, B.Fold, B.Text);
    case bfTextFields:
        return MakeFilterTextFieldCompare(B.Left.StoreColumn, B.Right.StoreColumn, B.Op, B.Fold);
    case bfNumberFields:
        break;
    }
    return MakeFilterNumberFieldCompare(B.Left.StoreColumn, StorageClassOf(B.Left.DataType),
                                        B.LeftScale, B.Right.StoreColumn,
                                        StorageClassOf(B.Right.DataType), B.RightScale, B.Op);
}

// Column numbers and storage classes are fixed at compile time, so each entry point runs
// CheckStore before reading. That check knows classes, not field names: the store must keep the
// column order the resolver reported. Text tests cache outcomes inside const calls, so one program
// must not run on two threads at once.
class TFilterProgram final : public TCompiledFilter {
  public:
    explicit TFilterProgram(TFilterEvalPtr Root) : FRoot(std::move(Root)) {}

    bool Matches(const TRecordStore& Store, size_t Row) const override {
        FRoot->CheckStore(Store);
        // A row past the end is no match, and the evaluator never reads beyond the columns.
        if (Row >= Store.RowCount()) {
            return false;
        }
        uint8_t M = 0;
        // A single row is evaluated as a block of one, so it takes the same path as SelectRows.
        FRoot->Eval(Store, Row, 1, &M);
        return M != 0;
    }

    void SelectRows(const TRecordStore& Store, std::vector<uint32_t>& Rows) const override {
        FRoot->CheckStore(Store);
        const size_t Total = Store.RowCount();
        uint8_t Mask[FilterBlockSize];
        for (size_t Begin = 0; Begin < Total; Begin += FilterBlockSize) {
            const size_t Count = std::min(FilterBlockSize, Total - Begin);
            FRoot->Eval(Store, Begin, Count, Mask);
            // Every row is written and the end advances only past the matching ones; eight rows
            // none of which matches are passed over at once.
            size_t End = Rows.size();
            // Makes room for the case that the whole block matches, so the writes below need no
            // bounds check. The data pointer is taken afterwards because resizing may move the
            // buffer.
            Rows.resize(End + Count);
            uint32_t* Out = Rows.data();
            size_t I = 0;
            for (; I + 8 <= Count; I += 8) {
                uint64_t Eight;
                // Copying the bytes avoids an unaligned or wrongly typed read of the mask.
                std::memcpy(&Eight, Mask + I, 8);
                if (Eight == 0) {
                    continue;
                }
                for (size_t J = I; J < I + 8; ++J) {
                    Out[End] = uint32_t(Begin + J);
                    // The mask must hold exactly 0 or 1, as it is added to the end. For mask 0, 1,
                    // 0, 1 from row 0, slot 0 gets 0 and then 1, slot 1 gets 2 and then 3, leaving
                    // rows 1 and 3.
                    End += Mask[J];
                }
            }
            // Handles the last rows of a block whose count is not a multiple of eight.
            for (; I < Count; ++I) {
                Out[End] = uint32_t(Begin + I);
                End += Mask[I];
            }
            // Cuts off the unused slots, including a last non-matching row number that may still
            // sit at End.
            Rows.resize(End);
        }
    }

  private:
    TFilterEvalPtr FRoot;
};

} // namespace

std::unique_ptr<TBoundFilter> BindFilter(const std::string& Text, TFilterOptions Options,
                                         const TFilterResolver& Resolve) {
    const std::unique_ptr<TFilterNode> Tree = ParseFilter(Text);
    if (!Tree) {
        return nullptr;
    }
    TFilterBinder Binder(Options, Resolve);
    return std::make_unique<TBoundFilter>(Binder.Bind(*Tree));
}

std::shared_ptr<const TCompiledFilter> CompileBoundFilter(const TBoundFilter& Bound) {
    return std::make_shared<TFilterProgram>(BuildEval(Bound));
}

std::shared_ptr<const TCompiledFilter> TCompiledFilter::Compile(const std::string& Text,
                                                                TFilterOptions Options,
                                                                const TFilterResolver& Resolve) {
    const std::unique_ptr<TBoundFilter> Bound = BindFilter(Text, Options, Resolve);
    // A null result means that there is no filter, not that no row matches, so callers must test
    // it before use.
    return Bound ? CompileBoundFilter(*Bound) : nullptr;
}
