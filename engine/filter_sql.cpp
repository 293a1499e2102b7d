// Translation of a bound filter into SQL. Every node is written in two forms, one true exactly
// where the filter holds and one true exactly where it does not, so that NOT stays two-valued
// although SQL's own NOT of a comparison with NULL is unknown: NOT (F) is F's negative form.
// SQL's AND and OR keep "true exactly where" intact, unknown acting as false in a WHERE.
#include "filter_sql.h"

#include "sqlite_filter_fold.h"
#include "value_format.h"

namespace {

const char* SqlOp(TFilterCompareOp Op) {
    static const char* const Ops[] = {"=", "<>", "<", ">", "<=", ">="};
    return Ops[Op];
}

bool IsDateLike(TFieldType T) {
    return T == ftDate || T == ftDateTime || T == ftTime;
}

class TTranslator {
  public:
    TTranslator(const TSqlFilterDialect& D, const TSqlColumnName& Name, std::string& Sql,
                std::vector<TSqlParam>& Params)
        : D(D), Name(Name), Out(Sql), Params(Params) {}

    // Appends Node's form (the negative form when Negated); false, with Out and Params as they
    // were, when some part of it cannot be translated exactly.
    bool Write(const TBoundFilter& Node, bool Negated) {
        const size_t Length = Out.size();
        const size_t Count = Params.size();
        if (WriteNode(Node, Negated)) {
            return true;
        }
        Out.resize(Length);
        Params.resize(Count);
        return false;
    }

  private:
    const TSqlFilterDialect& D;
    const TSqlColumnName& Name;
    std::string& Out;
    std::vector<TSqlParam>& Params;

    bool WriteNode(const TBoundFilter& N, bool Negated) {
        switch (N.Kind) {
        case bfNot:
            return Write(N.Children[0], !Negated);
        case bfAnd:
        case bfOr: {
            // De Morgan: the negative form of an AND is the OR of the negative forms.
            const bool And = (N.Kind == bfAnd) != Negated;
            Out += "(";
            for (size_t I = 0; I < N.Children.size(); ++I) {
                if (I > 0) {
                    Out += And ? " AND " : " OR ";
                }
                if (!Write(N.Children[I], Negated)) {
                    return false;
                }
            }
            Out += ")";
            return true;
        }
        case bfNullTest:
            Out += N.WantNull != Negated ? Blank(N.Left) : NotBlank(N.Left);
            return true;
        default:
            break;
        }
        std::string Test;
        if (!Comparison(N, Test)) {
            return false;
        }
        // A comparison holds only where every column it reads is not blank.
        std::vector<const TFilterColumn*> Columns{&N.Left};
        if (N.Kind == bfTextFields || N.Kind == bfNumberFields) {
            Columns.push_back(&N.Right);
        }
        Out += "(";
        for (const TFilterColumn* C : Columns) {
            Out += Negated ? Blank(*C) + " OR " : EmptyTextExcluded(*C);
        }
        Out += Negated ? "NOT " + Test + ")" : Test + ")";
        return true;
    }

    std::string Column(const TFilterColumn& C) const { return Name(C); }
    // The column's value as a comparison reads it (a blank test reads the column itself).
    std::string Value(const TFilterColumn& C) const { return D.StoredValue(Column(C), C.DataType); }

    std::string Blank(const TFilterColumn& C) const {
        const std::string N = Column(C);
        if (D.MayHoldEmptyText(C.DataType)) {
            return "(" + N + " IS NULL OR " + N + " = '')";
        }
        return "(" + N + " IS NULL)";
    }

    std::string NotBlank(const TFilterColumn& C) const {
        const std::string N = Column(C);
        if (D.MayHoldEmptyText(C.DataType)) {
            return "(" + N + " IS NOT NULL AND " + N + " <> '')";
        }
        return "(" + N + " IS NOT NULL)";
    }

    // In a positive form a NULL column already makes the comparison unknown; only the empty
    // text, which the records read as blank, needs excluding.
    std::string EmptyTextExcluded(const TFilterColumn& C) const {
        return D.MayHoldEmptyText(C.DataType) ? Column(C) + " <> '' AND " : std::string();
    }

    void Param(TFieldType Type, TValue Value) { Params.push_back({Type, std::move(Value)}); }

    // The comparison itself, for records whose columns are not blank; never unknown there.
    bool Comparison(const TBoundFilter& N, std::string& Test) {
        const std::string L = Column(N.Left);
        switch (N.Kind) {
        case bfIntCompare:
            if ((N.Left.DataType == ftDate && !D.DateInRange(N.Int)) ||
                (N.Left.DataType == ftDateTime && !D.DateInRange(DateOfDateTime(N.Int)))) {
                return false;
            }
            Test = D.ByCode(Value(N.Left), N.Left.DataType) + " " + SqlOp(N.Op) + " ?";
            Param(N.Left.DataType, N.Int);
            return true;
        case bfFloatCompare:
            Test = L + " " + SqlOp(N.Op) + " ?";
            Param(N.Left.DataType, N.Float);
            return true;
        case bfTextCompare:
            return TextComparison(N, L, Test);
        case bfTextFields: {
            const std::string R = Column(N.Right);
            if (N.Fold != ffNone) {
                Test = D.FoldedCompare(L, SqlOp(N.Op), R, N.Fold);
                if (Test.empty()) {
                    return false;
                }
            } else {
                Test = D.ByCode(L, ftString) + " " + SqlOp(N.Op) + " " + D.ByCode(R, ftString);
            }
            return true;
        }
        case bfNumberFields: {
            std::string R = Column(N.Right);
            std::string Left = L;
            if (IsDateLike(N.Left.DataType)) {
                Left = Value(N.Left);
                R = Value(N.Right);
                const bool Promoted = N.LeftScale != 1 || N.RightScale != 1;
                if (N.LeftScale != 1) {
                    Left = D.DateAsDateTime(Left);
                }
                if (N.RightScale != 1) {
                    R = D.DateAsDateTime(R);
                }
                Left = D.ByCode(Left, Promoted ? ftDateTime : N.Left.DataType);
                R = D.ByCode(R, Promoted ? ftDateTime : N.Right.DataType);
            }
            Test = Left + " " + SqlOp(N.Op) + " " + R;
            return true;
        }
        default:
            return false;
        }
    }

    bool TextComparison(const TBoundFilter& N, const std::string& L, std::string& Test) {
        if (N.Fold != ffNone && !N.Prefix) {
            Test = D.FoldedCompare(L, SqlOp(N.Op), D.TextParameter(), N.Fold);
            if (Test.empty()) {
                return false;
            }
            Param(ftString, N.Text);
            return true;
        }
        std::string Value = L;
        std::string Constant = D.TextParameter();
        if (N.Fold != ffNone) {
            Value = D.Folded(L, N.Fold);
            if (Value.empty()) {
                return false;
            }
            Constant = D.Folded(Constant, N.Fold);
        } else {
            Value = D.ByCode(Value, ftString);
        }
        if (N.Prefix) {
            // The leading characters, as many as the (folded) constant has.
            Test = "substr(" + Value + ", 1, length(" + Constant + ")) " + SqlOp(N.Op) + " " +
                   Constant;
            Param(ftString, N.Text);
            Param(ftString, N.Text);
            return true;
        }
        Test = Value + " " + SqlOp(N.Op) + " " + Constant;
        Param(ftString, N.Text);
        return true;
    }
};

// Years 0000 to 9999 print with four digits, so their text forms sort as the dates do.
bool FourDigitYear(int64_t Days) {
    return Days >= EncodeDate(1, 1, 1) && Days <= EncodeDate(9999, 12, 31);
}

class TSqliteDialect final : public TSqlFilterDialect {
  public:
    // Strings, and the text forms of dates and times, compare by their bytes: UTF-8 keeps the
    // order of the character codes.
    std::string ByCode(const std::string& Expr, TFieldType Type) const override {
        return Type == ftString || IsDateLike(Type) ? Expr + " COLLATE BINARY" : Expr;
    }
    std::string Folded(const std::string& Expr, TFilterFold Fold) const override {
        return SqliteFoldCall(Fold, Expr);
    }
    std::string FoldedCompare(const std::string& Left, const char* Op, const std::string& Right,
                              TFilterFold Fold) const override {
        return SqliteFoldCollation(Fold, Left) + " " + Op + " " + Right;
    }
    std::string TextParameter() const override { return "?"; }
    // A number in a date, date-time or time column is read as SQLite's own date functions
    // read it with 'auto' (a Julian day, or else Unix seconds), as the engine reads it into a
    // record (sqlite_numeric_time.h); a text through the same function too, since other
    // programs write forms the engine reads as the same moment ('2024-02-01' in a date-time
    // column, a 'T' between date and time, a time of day in a date column).
    std::string StoredValue(const std::string& Expr, TFieldType Type) const override {
        if (!IsDateLike(Type)) {
            return Expr;
        }
        const char* Fn = Type == ftDate ? "date(" : Type == ftTime ? "time(" : "datetime(";
        return "(CASE WHEN typeof(" + Expr + ") IN ('integer', 'real') THEN " + Fn + Expr +
               ", 'auto') ELSE " + Fn + Expr + ") END)";
    }
    std::string DateAsDateTime(const std::string& Expr) const override {
        return "(" + Expr + " || ' 00:00:00')";
    }
    // Any SQLite column can hold text, and the engine reads an empty one as blank.
    bool MayHoldEmptyText(TFieldType) const override { return true; }
    bool DateInRange(int64_t Days) const override { return FourDigitYear(Days); }
};

class TPostgresDialect final : public TSqlFilterDialect {
  public:
    std::string ByCode(const std::string& Expr, TFieldType Type) const override {
        return Type == ftString ? Expr + " COLLATE \"C\"" : Expr;
    }
    std::string Folded(const std::string&, TFilterFold) const override { return {}; }
    std::string FoldedCompare(const std::string&, const char*, const std::string&,
                              TFilterFold) const override {
        return {};
    }
    std::string TextParameter() const override { return "CAST(? AS text)"; }
    std::string StoredValue(const std::string& Expr, TFieldType) const override { return Expr; }
    std::string DateAsDateTime(const std::string& Expr) const override {
        return "CAST(" + Expr + " AS timestamp)";
    }
    bool MayHoldEmptyText(TFieldType Type) const override {
        return Type == ftString || Type == ftMemo;
    }
    bool DateInRange(int64_t Days) const override { return FourDigitYear(Days); }
};

} // namespace

const TSqlFilterDialect& SqliteFilterDialect() {
    static const TSqliteDialect D;
    return D;
}

const TSqlFilterDialect& PostgresFilterDialect() {
    static const TPostgresDialect D;
    return D;
}

TSqlFilter TranslateFilter(const TBoundFilter* Bound, const TSqlFilterDialect& Dialect,
                           const TSqlColumnName& ColumnName) {
    TSqlFilter R;
    if (!Bound) {
        return R;
    }
    TTranslator T(Dialect, ColumnName, R.Where, R.Params);
    if (T.Write(*Bound, false)) {
        R.Placement = fpDatabase;
        return R;
    }
    // Of an AND, the conjuncts that translate go to the database and the others stay here.
    if (Bound->Kind == bfAnd) {
        std::vector<TBoundFilter> Left;
        for (const TBoundFilter& C : Bound->Children) {
            const std::string Joiner = R.Where.empty() ? "" : " AND ";
            const size_t Length = R.Where.size();
            R.Where += Joiner;
            if (!T.Write(C, false)) {
                R.Where.resize(Length);
                Left.push_back(C);
            }
        }
        if (!R.Where.empty()) {
            R.Residual = std::make_unique<TBoundFilter>();
            if (Left.size() == 1) {
                *R.Residual = std::move(Left[0]);
            } else {
                R.Residual->Kind = bfAnd;
                R.Residual->Children = std::move(Left);
            }
            R.Placement = fpPartly;
            return R;
        }
    }
    R.Where.clear();
    R.Params.clear();
    R.Residual = std::make_unique<TBoundFilter>(*Bound);
    R.Placement = fpInMemory;
    return R;
}
