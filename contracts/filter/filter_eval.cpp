// The evaluator nodes: one template per kind of test, instantiated per operator, so that the
// inner loops compare plain values with no call or branch on the operator per row; a text
// test reads codes where the column is a dictionary.
#include "filter_eval.h"

#include "filter_text_match.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

template <TFilterCompareOp Op, class T> inline bool Holds(const T& A, const T& B) {
    if constexpr (Op == fcEqual) {
        return A == B;
    } else if constexpr (Op == fcNotEqual) {
        return A != B;
    } else if constexpr (Op == fcLess) {
        return A < B;
    } else if constexpr (Op == fcGreater) {
        return A > B;
    } else if constexpr (Op == fcLessEqual) {
        return A <= B;
    } else {
        return A >= B;
    }
}

void CheckColumn(const TRecordStore& Store, int Column, TStorageClass Class) {
    bool Ok = Column >= 0 && size_t(Column) < Store.ColumnCount();
    if (Ok) {
        const TColumn& C = Store.Column(size_t(Column));
        Ok = C.Class() == Class && C.Size() >= Store.RowCount();
    }
    if (!Ok) {
        throw EDatabaseError("Filter: the record store has no column " + std::to_string(Column) +
                             " of the kind the filter was compiled for");
    }
}

// Hands Body the view of Spec over the block at Begin and whether its test is cheap. A spec
// whose view depends on how the store holds the column (a text column's layout) chooses it in
// its own Visit; the others have a single Bind.
template <class Spec, class F>
void VisitView(const Spec& S, const TRecordStore& Store, size_t Begin, F&& Body) {
    if constexpr (requires { S.Visit(Store, Begin, Body); }) {
        S.Visit(Store, Begin, Body);
    } else {
        Body(S.Bind(Store, Begin), std::bool_constant<Spec::Cheap>{});
    }
}

// A leaf: Spec names the column(s) and constant and binds to a store as a View, a small
// value with raw pointers whose call operator tests one row.
template <class Spec> class TLeaf final : public TFilterEval {
  public:
    explicit TLeaf(Spec S) : FSpec(std::move(S)) {}

    void Eval(const TRecordStore& Store, size_t Begin, size_t Count, uint8_t* Out) const override {
        VisitView(FSpec, Store, Begin, [&](const auto& V, auto) {
            for (size_t I = 0; I < Count; ++I) {
                Out[I] = V(I);
            }
        });
    }
    void Refine(const TRecordStore& Store, size_t Begin, size_t Count,
                uint8_t* Mask) const override {
        Combine<1>(Store, Begin, Count, Mask);
    }
    void Extend(const TRecordStore& Store, size_t Begin, size_t Count,
                uint8_t* Mask) const override {
        Combine<0>(Store, Begin, Count, Mask);
    }
    int Cost() const override { return Spec::CostPerRow; }
    void CheckStore(const TRecordStore& Store) const override { FSpec.Check(Store); }

  private:
    Spec FSpec;

    // Refine (Open 1: Mask &= test) and Extend (Open 0: Mask |= test). A cheap test runs on
    // every row, which costs less than choosing the rows; the others only where Mask is Open.
    template <uint8_t Open>
    void Combine(const TRecordStore& Store, size_t Begin, size_t Count, uint8_t* Mask) const {
        VisitView(FSpec, Store, Begin, [&](const auto& V, auto Cheap) {
            if constexpr (decltype(Cheap)::value) {
                for (size_t I = 0; I < Count; ++I) {
                    if constexpr (Open) {
                        Mask[I] &= uint8_t(V(I));
                    } else {
                        Mask[I] |= uint8_t(V(I));
                    }
                }
            } else {
                TestOpen(V, Count, Mask, Open);
            }
        });
    }

    // Tests the rows whose mask byte is Open and stores the outcome there. The rows are
    // gathered first, so that the loop neither branches on the mask nor waits for memory: the
    // values a few rows ahead are fetched while the current one is compared.
    template <class TView>
    static void TestOpen(const TView& V, size_t Count, uint8_t* Mask, uint8_t Open) {
        static_assert(FilterBlockSize <= 65536, "row offsets within a block are 16-bit");
        uint16_t Rows[FilterBlockSize];
        size_t N = 0;
        for (size_t I = 0; I < Count; ++I) {
            Rows[N] = uint16_t(I);
            N += Mask[I] == Open;
        }
        constexpr size_t Ahead = 16;
        for (size_t K = 0; K < N; ++K) {
            if (K + Ahead < N) {
                V.Prefetch(Rows[K + Ahead]);
            }
            Mask[Rows[K]] = V(Rows[K]);
        }
    }
};

template <class Spec> TFilterEvalPtr MakeLeaf(Spec S) {
    return std::make_unique<TLeaf<Spec>>(std::move(S));
}

struct TNullSpec {
    static constexpr bool Cheap = true;
    static constexpr int CostPerRow = 1;
    int Column;
    bool WantNull;
    struct TView {
        const uint8_t* Nulls;
        uint8_t Want;
        bool operator()(size_t I) const { return (Nulls[I] != 0) == Want; }
    };
    TView Bind(const TRecordStore& S, size_t Begin) const {
        return {S.Column(size_t(Column)).Nulls() + Begin, uint8_t(WantNull)};
    }
    void Check(const TRecordStore& S) const {
        if (Column < 0 || size_t(Column) >= S.ColumnCount() ||
            S.Column(size_t(Column)).Size() < S.RowCount()) {
            CheckColumn(S, -1, TStorageClass::scInteger); // throws
        }
    }
};

template <TFilterCompareOp Op, class T> struct TNumberSpec {
    static constexpr bool Cheap = true;
    static constexpr int CostPerRow = 1;
    int Column;
    T Constant;
    struct TView {
        const T* Values;
        const uint8_t* Nulls;
        T Constant;
        bool operator()(size_t I) const { return (Nulls[I] == 0) & Holds<Op>(Values[I], Constant); }
    };
    TView Bind(const TRecordStore& S, size_t Begin) const {
        const TColumn& C = S.Column(size_t(Column));
        if constexpr (std::is_same_v<T, double>) {
            return {C.Floats() + Begin, C.Nulls() + Begin, Constant};
        } else {
            return {C.Ints() + Begin, C.Nulls() + Begin, Constant};
        }
    }
    void Check(const TRecordStore& S) const {
        CheckColumn(S, Column,
                    std::is_same_v<T, double> ? TStorageClass::scFloat : TStorageClass::scInteger);
    }
};

// A text column against a constant. In the dictionary layout the constant is tested once per
// distinct value, into a table by code that each row then reads; in the arena layout each
// row's bytes are compared.
template <TFilterCompareOp Op, bool Prefix, TFilterFold Fold> struct TTextSpec {
    static constexpr int CostPerRow = 4;
    static constexpr bool Ordering = Op != fcEqual && Op != fcNotEqual;
    int Column;
    TTextConstant Constant;
    // Outcome per code of the dictionary seen last, and how many of its values were tested:
    // filled as rows are read, which is safe as datasets are used from one thread only.
    mutable std::vector<uint8_t> FTable;
    mutable uint64_t FGeneration = 0;
    mutable uint32_t FTested = 0;

    TTextSpec(int AColumn, std::string_view AConstant)
        : Column(AColumn), Constant(AConstant, Fold) {}
    TTextSpec(const TTextSpec& Other) : Column(Other.Column), Constant(Other.Constant) {}

    // Values come from an arena, so eight bytes can always be read at their start.
    static bool Test(std::string_view V, const TTextKey& K) {
        if constexpr (Ordering) {
            return Holds<Op>(V.compare(std::string_view(K.Data, K.N)), 0);
        } else {
            const bool Same = TextMatches<Prefix, Fold>(V.data(), V.size(), true, K);
            return Op == fcEqual ? Same : !Same;
        }
    }

    const uint8_t* Table(const TTextColumn& T) const {
        if (FGeneration != T.Generation()) {
            FGeneration = T.Generation();
            FTested = 0;
            FTable.clear();
        }
        const uint32_t N = T.EntryCount();
        if (FTable.size() < std::max<size_t>(N, 1)) {
            FTable.resize(std::max<size_t>(N, 1), 0);
        }
        // Code 0 is the rows without a value, which no comparison selects.
        for (FTested = std::max<uint32_t>(FTested, 1); FTested < N; ++FTested) {
            FTable[FTested] = uint8_t(Test(T.Entry(FTested), Constant.Key()));
        }
        return FTable.data();
    }

    // A null row has code 0, whose outcome is 0: the null flags need not be read.
    template <class TCode> struct TCodeView {
        const TCode* Codes;
        const uint8_t* Table;
        bool operator()(size_t I) const { return Table[Codes[I]] != 0; }
    };
    struct TArenaView {
        const uint32_t* Offsets;
        const char* Bytes;
        const uint8_t* Nulls;
        TTextKey K;
        void Prefetch(size_t I) const { __builtin_prefetch(Bytes + Offsets[I]); }
        bool operator()(size_t I) const {
            return !Nulls[I] && Test(TTextArena::Decode(Bytes + Offsets[I]), K);
        }
    };

    template <class F> void Visit(const TRecordStore& S, size_t Begin, F&& Body) const {
        const TColumn& C = S.Column(size_t(Column));
        const TTextColumn& T = C.Texts();
        const uint8_t* Nulls = C.Nulls() + Begin;
        if (!T.IsDictionary()) {
            Body(TArenaView{T.Offsets() + Begin, T.ArenaData(), Nulls, Constant.Key()},
                 std::false_type{});
            return;
        }
        const uint8_t* Tab = Table(T);
        switch (T.CodeWidth()) {
        case 1:
            Body(TCodeView<uint8_t>{T.Codes8() + Begin, Tab}, std::true_type{});
            return;
        case 2:
            Body(TCodeView<uint16_t>{T.Codes16() + Begin, Tab}, std::true_type{});
            return;
        default:
            Body(TCodeView<uint32_t>{T.Codes32() + Begin, Tab}, std::true_type{});
            return;
        }
    }
    void Check(const TRecordStore& S) const { CheckColumn(S, Column, TStorageClass::scText); }
};

template <TFilterCompareOp Op, TFilterFold Fold> struct TTextFieldSpec {
    static constexpr bool Cheap = false;
    static constexpr int CostPerRow = 6;
    int Left;
    int Right;
    struct TView {
        const TTextColumn* L;
        const TTextColumn* R;
        const uint8_t* LN;
        const uint8_t* RN;
        size_t Begin;
        void Prefetch(size_t) const {}
        bool operator()(size_t I) const {
            if (LN[I] | RN[I]) {
                return false;
            }
            const std::string_view A = L->At(Begin + I);
            const std::string_view B = R->At(Begin + I);
            if constexpr (Fold != ffNone) {
                const bool Same = TextEqualFolded(A, B, Fold);
                return Op == fcEqual ? Same : !Same;
            } else {
                return Holds<Op>(A.compare(B), 0);
            }
        }
    };
    TView Bind(const TRecordStore& S, size_t Begin) const {
        const TColumn& A = S.Column(size_t(Left));
        const TColumn& B = S.Column(size_t(Right));
        return {&A.Texts(), &B.Texts(), A.Nulls() + Begin, B.Nulls() + Begin, Begin};
    }
    void Check(const TRecordStore& S) const {
        CheckColumn(S, Left, TStorageClass::scText);
        CheckColumn(S, Right, TStorageClass::scText);
    }
};

// One side of a comparison of two number columns, read as double: every stored integer of
// ours (32-bit numbers, seconds since 1970) is exact in a double.
struct TNumberSide {
    int Column;
    TStorageClass Class;
    int64_t Scale;
    struct TView {
        const double* F;
        const int64_t* I;
        double Scale;
        double operator()(size_t Row) const { return F ? F[Row] : double(I[Row]) * Scale; }
    };
    TView Bind(const TRecordStore& S, size_t Begin) const {
        const TColumn& C = S.Column(size_t(Column));
        if (Class == TStorageClass::scFloat) {
            return {C.Floats() + Begin, nullptr, 1.0};
        }
        return {nullptr, C.Ints() + Begin, double(Scale)};
    }
};

template <TFilterCompareOp Op> struct TNumberFieldSpec {
    static constexpr bool Cheap = true;
    static constexpr int CostPerRow = 2;
    TNumberSide L;
    TNumberSide R;
    struct TView {
        TNumberSide::TView L;
        TNumberSide::TView R;
        const uint8_t* LN;
        const uint8_t* RN;
        bool operator()(size_t I) const { return ((LN[I] | RN[I]) == 0) & Holds<Op>(L(I), R(I)); }
    };
    TView Bind(const TRecordStore& S, size_t Begin) const {
        return {L.Bind(S, Begin), R.Bind(S, Begin), S.Column(size_t(L.Column)).Nulls() + Begin,
                S.Column(size_t(R.Column)).Nulls() + Begin};
    }
    void Check(const TRecordStore& S) const {
        CheckColumn(S, L.Column, L.Class);
        CheckColumn(S, R.Column, R.Class);
    }
};

// Calls Make.template operator()<Op>() with Op as a compile-time constant.
template <class F> TFilterEvalPtr WithOp(TFilterCompareOp Op, F&& Make) {
    switch (Op) {
    case fcEqual:
        return Make.template operator()<fcEqual>();
    case fcNotEqual:
        return Make.template operator()<fcNotEqual>();
    case fcLess:
        return Make.template operator()<fcLess>();
    case fcGreater:
        return Make.template operator()<fcGreater>();
    case fcLessEqual:
        return Make.template operator()<fcLessEqual>();
    case fcGreaterEqual:
        break;
    }
    return Make.template operator()<fcGreaterEqual>();
}

// Inverts a mask in place: 1 - m.
void Invert(uint8_t* Mask, size_t Count) {
    for (size_t I = 0; I < Count; ++I) {
        Mask[I] ^= 1;
    }
}

// AND and OR: the children run cheapest first, so that the cheap tests settle most rows before
// the costly ones are asked.
class TJunction : public TFilterEval {
  public:
    explicit TJunction(std::vector<TFilterEvalPtr> Children) : FChildren(std::move(Children)) {
        std::stable_sort(
            FChildren.begin(), FChildren.end(),
            [](const TFilterEvalPtr& A, const TFilterEvalPtr& B) { return A->Cost() < B->Cost(); });
    }
    int Cost() const final {
        int Sum = 0;
        for (const auto& C : FChildren) {
            Sum += C->Cost();
        }
        return Sum;
    }
    void CheckStore(const TRecordStore& S) const final {
        for (const auto& C : FChildren) {
            C->CheckStore(S);
        }
    }

  protected:
    // Mask |= Step(!Mask) (MergeOr) or Mask &= Step(!Mask): Step, the junction's own Refine or
    // Extend, then works only on the rows whose outcome Mask leaves open.
    template <bool MergeOr, class TStep>
    static void OnComplement(size_t N, uint8_t* Mask, const TStep& Step) {
        uint8_t Open[FilterBlockSize];
        for (size_t I = 0; I < N; ++I) {
            Open[I] = Mask[I] ^ 1;
        }
        Step(Open);
        for (size_t I = 0; I < N; ++I) {
            if constexpr (MergeOr) {
                Mask[I] |= Open[I];
            } else {
                Mask[I] &= Open[I];
            }
        }
    }

    std::vector<TFilterEvalPtr> FChildren;
};

class TAnd final : public TJunction {
  public:
    using TJunction::TJunction;
    void Eval(const TRecordStore& S, size_t B, size_t N, uint8_t* Out) const override {
        FChildren[0]->Eval(S, B, N, Out);
        for (size_t I = 1; I < FChildren.size(); ++I) {
            FChildren[I]->Refine(S, B, N, Out);
        }
    }
    void Refine(const TRecordStore& S, size_t B, size_t N, uint8_t* Mask) const override {
        for (const auto& C : FChildren) {
            C->Refine(S, B, N, Mask);
        }
    }
    // Mask |= a & b: the conjunction is worked out only where Mask is still 0.
    void Extend(const TRecordStore& S, size_t B, size_t N, uint8_t* Mask) const override {
        OnComplement<true>(N, Mask, [&](uint8_t* Open) { Refine(S, B, N, Open); });
    }
};

class TOr final : public TJunction {
  public:
    using TJunction::TJunction;
    void Eval(const TRecordStore& S, size_t B, size_t N, uint8_t* Out) const override {
        FChildren[0]->Eval(S, B, N, Out);
        for (size_t I = 1; I < FChildren.size(); ++I) {
            FChildren[I]->Extend(S, B, N, Out);
        }
    }
    // Mask &= a | b: the disjunction is worked out only where Mask is still 1.
    void Refine(const TRecordStore& S, size_t B, size_t N, uint8_t* Mask) const override {
        OnComplement<false>(N, Mask, [&](uint8_t* Open) { Extend(S, B, N, Open); });
    }
    void Extend(const TRecordStore& S, size_t B, size_t N, uint8_t* Mask) const override {
        for (const auto& C : FChildren) {
            C->Extend(S, B, N, Mask);
        }
    }
};

class TNot final : public TFilterEval {
  public:
    explicit TNot(TFilterEvalPtr Child) : FChild(std::move(Child)) {}
    void Eval(const TRecordStore& S, size_t B, size_t N, uint8_t* Out) const override {
        FChild->Eval(S, B, N, Out);
        Invert(Out, N);
    }
    // Mask &= !c: c is tested where Mask is 1.
    void Refine(const TRecordStore& S, size_t B, size_t N, uint8_t* Mask) const override {
        Invert(Mask, N);
        FChild->Extend(S, B, N, Mask);
        Invert(Mask, N);
    }
    // Mask |= !c: c is tested where Mask is 0.
    void Extend(const TRecordStore& S, size_t B, size_t N, uint8_t* Mask) const override {
        Invert(Mask, N);
        FChild->Refine(S, B, N, Mask);
        Invert(Mask, N);
    }
    int Cost() const override { return FChild->Cost(); }
    void CheckStore(const TRecordStore& S) const override { FChild->CheckStore(S); }

  private:
    TFilterEvalPtr FChild;
};

} // namespace

TFilterEvalPtr MakeFilterNullTest(int Column, bool WantNull) {
    return MakeLeaf(TNullSpec{Column, WantNull});
}

TFilterEvalPtr MakeFilterIntCompare(int Column, TFilterCompareOp Op, int64_t Constant) {
    return WithOp(Op, [&]<TFilterCompareOp O>() {
        return MakeLeaf(TNumberSpec<O, int64_t>{Column, Constant});
    });
}

TFilterEvalPtr MakeFilterFloatCompare(int Column, TFilterCompareOp Op, double Constant) {
    return WithOp(Op, [&]<TFilterCompareOp O>() {
        return MakeLeaf(TNumberSpec<O, double>{Column, Constant});
    });
}

// Calls Make.template operator()<Fold>() with Fold as a compile-time constant.
template <class F> TFilterEvalPtr WithFold(TFilterFold Fold, F&& Make) {
    switch (Fold) {
    case ffCase:
        return Make.template operator()<ffCase>();
    case ffAccents:
        return Make.template operator()<ffAccents>();
    case ffCaseAndAccents:
        return Make.template operator()<ffCaseAndAccents>();
    case ffNone:
        break;
    }
    return Make.template operator()<ffNone>();
}

TFilterEvalPtr MakeFilterTextCompare(int Column, TFilterCompareOp Op, bool Prefix, TFilterFold Fold,
                                     std::string_view Constant) {
    if (Op != fcEqual && Op != fcNotEqual) {
        return WithOp(Op, [&]<TFilterCompareOp O>() {
            return MakeLeaf(TTextSpec<O, false, ffNone>{Column, Constant});
        });
    }
    return WithFold(Fold, [&]<TFilterFold F>() {
        if (Prefix) {
            return Op == fcEqual ? MakeLeaf(TTextSpec<fcEqual, true, F>{Column, Constant})
                                 : MakeLeaf(TTextSpec<fcNotEqual, true, F>{Column, Constant});
        }
        return Op == fcEqual ? MakeLeaf(TTextSpec<fcEqual, false, F>{Column, Constant})
                             : MakeLeaf(TTextSpec<fcNotEqual, false, F>{Column, Constant});
    });
}

TFilterEvalPtr MakeFilterTextFieldCompare(int Left, int Right, TFilterCompareOp Op,
                                          TFilterFold Fold) {
    if (Fold != ffNone && (Op == fcEqual || Op == fcNotEqual)) {
        return WithFold(Fold, [&]<TFilterFold F>() {
            return Op == fcEqual ? MakeLeaf(TTextFieldSpec<fcEqual, F>{Left, Right})
                                 : MakeLeaf(TTextFieldSpec<fcNotEqual, F>{Left, Right});
        });
    }
    return WithOp(Op, [&]<TFilterCompareOp O>() {
        return MakeLeaf(TTextFieldSpec<O, ffNone>{Left, Right});
    });
}

TFilterEvalPtr MakeFilterNumberFieldCompare(int Left, TStorageClass LeftClass, int64_t LeftScale,
                                            int Right, TStorageClass RightClass, int64_t RightScale,
                                            TFilterCompareOp Op) {
    const TNumberSide L{Left, LeftClass, LeftScale};
    const TNumberSide R{Right, RightClass, RightScale};
    return WithOp(Op, [&]<TFilterCompareOp O>() { return MakeLeaf(TNumberFieldSpec<O>{L, R}); });
}

TFilterEvalPtr MakeFilterAnd(std::vector<TFilterEvalPtr> Children) {
    return std::make_unique<TAnd>(std::move(Children));
}

TFilterEvalPtr MakeFilterOr(std::vector<TFilterEvalPtr> Children) {
    return std::make_unique<TOr>(std::move(Children));
}

TFilterEvalPtr MakeFilterNot(TFilterEvalPtr Child) {
    return std::make_unique<TNot>(std::move(Child));
}
