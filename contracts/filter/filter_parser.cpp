// Recursive-descent parser of the filter language, building the syntax tree.
#include "filter_parser.h"

#include "db_types.h"

namespace {

// Deep enough for any text a person or the criteria tool writes, shallow enough that neither
// the parser nor the evaluator can run out of stack.
constexpr int MaxNesting = 200;

// Turns a filter text into a tree by recursive descent, with one method per level of binding.
// ParseAll starts at ParseOr, which calls ParseAnd, then ParseNot, then ParsePrimary, and a
// parenthesis leads from there back to ParseOr. They share the token in FNext: Peek looks at it,
// Take hands it over and reads the next. Depth passes down unchanged except through a NOT or a
// parenthesis, each adding one. A syntax fault leaves through Fail as an exception, so no
// half-built tree is returned.
class TParser {
  public:
    // Tokens are read as the parser goes: one is looked at ahead, none is kept after.
    explicit TParser(std::string_view Text) : FLexer(Text), FNext(FLexer.Next()) {}

    std::unique_ptr<TFilterNode> ParseAll() {
        if (Peek().Kind == tkEnd) {
            return nullptr;
        }
        auto Root = ParseOr(0);
        // ParseOr stops at the first token it can't use. In "a = 1 b = 2" that is the second
        // field, and a stray ')' ends up here too.
        if (Peek().Kind != tkEnd) {
            Fail("unexpected " + DescribeFilterToken(Peek()), Peek().Position);
        }
        return Root;
    }

  private:
    // FLexer must stay declared before FNext: members are initialised in declaration order, and
    // FNext takes its first token from FLexer.
    TFilterLexer FLexer;
    TFilterToken FNext;

    const TFilterToken& Peek() const { return FNext; }
    // Callers check the token's kind before taking it, so the end token is never taken.
    TFilterToken Take() {
        TFilterToken Taken = std::move(FNext);
        FNext = FLexer.Next();
        return Taken;
    }

    [[noreturn]] static void Fail(const std::string& What, int Position) {
        throw EFilterError("Filter: " + What + " at position " + std::to_string(Position),
                           Position);
    }

    // Children of the same kind are merged, so a long chain stays one flat node.
    static std::unique_ptr<TFilterNode> Join(TFilterNodeKind Kind,
                                             std::unique_ptr<TFilterNode> Left,
                                             std::unique_ptr<TFilterNode> Right) {
        // For "a = 1 OR b = 2 OR c = 3" the first call wraps a in a new fnOr and adds b; the
        // second finds Left already an fnOr and appends c, giving three children.
        if (Left->Kind != Kind) {
            auto Node = std::make_unique<TFilterNode>();
            Node->Kind = Kind;
            Node->Children.push_back(std::move(Left));
            Left = std::move(Node);
        }
        // A parenthesised group leaves no node of its own, so the right side can be of the same
        // kind, as in "a = 1 OR (b = 2 OR c = 3)"; its children move over in order.
        if (Right->Kind == Kind) {
            for (auto& C : Right->Children) {
                Left->Children.push_back(std::move(C));
            }
        } else {
            Left->Children.push_back(std::move(Right));
        }
        return Left;
    }

    std::unique_ptr<TFilterNode> ParseOr(int Depth) {
        auto Left = ParseAnd(Depth);
        while (Peek().Kind == tkOr) {
            Take();
            Left = Join(fnOr, std::move(Left), ParseAnd(Depth));
        }
        return Left;
    }

    // Operands come from ParseNot, so "NOT a = 1 AND b = 2" negates the first comparison alone.
    std::unique_ptr<TFilterNode> ParseAnd(int Depth) {
        auto Left = ParseNot(Depth);
        while (Peek().Kind == tkAnd) {
            Take();
            Left = Join(fnAnd, std::move(Left), ParseNot(Depth));
        }
        return Left;
    }

    std::unique_ptr<TFilterNode> ParseNot(int Depth) {
        if (Peek().Kind == tkNot) {
            // NOT and '(' count against the same limit: 200 levels in any mix pass, the next one
            // fails. Chains of AND and OR loop instead of recursing and add nothing.
            if (Depth >= MaxNesting) {
                Fail("expression nested too deeply", Peek().Position);
            }
            Take();
            auto Node = std::make_unique<TFilterNode>();
            Node->Kind = fnNot;
            Node->Children.push_back(ParseNot(Depth + 1));
            return Node;
        }
        return ParsePrimary(Depth);
    }

    std::unique_ptr<TFilterNode> ParsePrimary(int Depth) {
        const TFilterToken& T = Peek();
        if (T.Kind == tkOpen) {
            if (Depth >= MaxNesting) {
                Fail("expression nested too deeply", T.Position);
            }
            // T refers to FNext, which Take overwrites, so the position is copied first for the
            // "unclosed" message.
            const int OpenPos = T.Position;
            Take();
            auto Inner = ParseOr(Depth + 1);
            if (Peek().Kind != tkClose) {
                if (Peek().Kind == tkEnd) {
                    Fail("unclosed '('", OpenPos);
                }
                Fail("expected ')' but found " + DescribeFilterToken(Peek()), Peek().Position);
            }
            Take();
            return Inner;
        }
        if (!IsOperand(T.Kind)) {
            Fail("expected a condition but found " + DescribeFilterToken(T), T.Position);
        }
        auto Node = std::make_unique<TFilterNode>();
        Node->Kind = fnCompare;
        Node->Left = ReadOperand();
        // Op also refers to FNext: its text and position must be read before the Take below.
        const TFilterToken& Op = Peek();
        if (Op.Kind != tkCompare) {
            Fail("expected a comparison operator but found " + DescribeFilterToken(Op),
                 Op.Position);
        }
        Node->Op = OpOf(Op.Text);
        Node->OpPosition = Op.Position;
        Take();
        if (!IsOperand(Peek().Kind)) {
            Fail(std::string("missing value after '") + FilterCompareOpText(Node->Op) +
                     "', found " + DescribeFilterToken(Peek()),
                 Peek().Position);
        }
        Node->Right = ReadOperand();
        return Node;
    }

    static bool IsOperand(TFilterTokenKind K) {
        return K == tkField || K == tkString || K == tkNumber || K == tkNull;
    }

    TFilterOperand ReadOperand() {
        TFilterToken T = Take();
        TFilterOperand O;
        O.Position = T.Position;
        O.Text = std::move(T.Text);
        switch (T.Kind) {
        case tkField:
            O.Kind = fpField;
            break;
        case tkString:
            O.Kind = fpString;
            break;
        case tkNumber:
            O.Kind = fpNumber;
            break;
        // Callers let through operand kinds alone, so what remains here is tkNull.
        default:
            O.Kind = fpNull;
            break;
        }
        return O;
    }

    static TFilterCompareOp OpOf(const std::string& Text) {
        if (Text == "=") {
            return fcEqual;
        }
        if (Text == "<>") {
            return fcNotEqual;
        }
        if (Text == "<") {
            return fcLess;
        }
        if (Text == ">") {
            return fcGreater;
        }
        if (Text == "<=") {
            return fcLessEqual;
        }
        // Whatever is none of the five texts above counts as ">=", so a new operator needs its own
        // test before this line.
        return fcGreaterEqual;
    }
};

} // namespace

const char* FilterCompareOpText(TFilterCompareOp Op) {
    // Indexed by the enum's value, so the order must be that of TFilterCompareOp: fcNotEqual is 1
    // and gives "<>".
    static const char* const Texts[] = {"=", "<>", "<", ">", "<=", ">="};
    return Texts[Op];
}

std::unique_ptr<TFilterNode> ParseFilter(std::string_view Text) {
    return TParser(Text).ParseAll();
}
