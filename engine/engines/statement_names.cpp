// Walks the parser's tree of a statement with the scopes of SQL: each SELECT sees the relations
// of its FROM list and those of the SELECTs around it, a WITH clause's names are seen where SQL
// lets them be. A name the statement defines keeps its spelling at its definition and wherever
// it is used; a name of the catalog (table, column, schema) is marked as such.
#include "statement_names.h"

#include <QJsonObject>

#include <set>

namespace {

using TNames = std::set<std::string>;

struct TRelation {
    std::string Name; // as the server reads it: the alias, or the table's own name
    bool Own = false; // the statement names it (an alias, a CTE): the qualifier keeps its spelling
    TNames Columns;   // columns whose names the statement gives (column lists, output aliases)
};

struct TScope {
    const TScope* Outer = nullptr;
    std::vector<TRelation> Relations;
    TNames Outputs;      // the SELECT's own output aliases, seen by its ORDER BY and GROUP BY
    bool InSort = false; // walking ORDER BY or GROUP BY
};

struct TCte {
    std::string Name;
    TNames Columns;
};

std::string Text(const QJsonValue& V) {
    return V.toString().toStdString();
}

// The text of a String node ({"String": {"sval": ...}}); empty for other nodes.
std::string StringNode(const QJsonValue& V) {
    return Text(
        V.toObject().value(QLatin1String("String")).toObject().value(QLatin1String("sval")));
}

TNames StringNodes(const QJsonValue& List) {
    TNames Names;
    for (const QJsonValue& V : List.toArray()) {
        Names.insert(StringNode(V));
    }
    return Names;
}

int LocationOf(const QJsonObject& O) {
    return O.value(QLatin1String("location")).toInt(-1);
}

// The type and body of a node written as {"Type": {...}}; empty type for other values.
std::pair<QString, QJsonObject> Typed(const QJsonValue& V) {
    const QJsonObject O = V.toObject();
    if (O.size() == 1 && O.begin().value().isObject()) {
        const QString Key = O.begin().key();
        if (!Key.isEmpty() && Key[0].isUpper()) {
            return {Key, O.begin().value().toObject()};
        }
    }
    return {};
}

class TNameWalker {
  public:
    explicit TNameWalker(TStatementNames& Out) : FOut(Out) {}

    // A statement at the top of the text; false when the tree does not cover its kind.
    bool Statement(const QJsonValue& Stmt) {
        const auto [Type, Body] = Typed(Stmt);
        if (Type == QLatin1String("SelectStmt")) {
            if (Body.contains(QLatin1String("intoClause"))) {
                FOut.ChangesSchema = true;
            }
            Select(Body, nullptr);
            return true;
        }
        if (Type == QLatin1String("InsertStmt") || Type == QLatin1String("UpdateStmt") ||
            Type == QLatin1String("DeleteStmt")) {
            Change(Type, Body, nullptr);
            return true;
        }
        if (Type == QLatin1String("ExplainStmt")) {
            return Statement(Body.value(QLatin1String("query")));
        }
        static const char* const Harmless[] = {"TransactionStmt", "VariableSetStmt",
                                               "VariableShowStmt"};
        bool Known = false;
        for (const char* H : Harmless) {
            Known = Known || Type == QLatin1String(H);
        }
        FOut.ChangesSchema = FOut.ChangesSchema || !Known;
        return false;
    }

  private:
    // Any node: a SELECT opens a scope of its own inside S, a column reference is resolved in S.
    void Node(const QJsonValue& V, TScope& S) {
        if (V.isArray()) {
            for (const QJsonValue& Item : V.toArray()) {
                Node(Item, S);
            }
            return;
        }
        if (!V.isObject()) {
            return;
        }
        const auto [Type, Body] = Typed(V);
        if (Type == QLatin1String("SelectStmt")) {
            Select(Body, &S);
        } else if (Type == QLatin1String("ColumnRef")) {
            ColumnRef(Body, S);
        } else if (Type == QLatin1String("RangeVar")) {
            RangeVar(Body, S);
        } else if (Type == QLatin1String("InsertStmt") || Type == QLatin1String("UpdateStmt") ||
                   Type == QLatin1String("DeleteStmt")) {
            Change(Type, Body, &S);
        } else {
            const QJsonObject O = Type.isEmpty() ? V.toObject() : Body;
            for (auto It = O.begin(); It != O.end(); ++It) {
                Node(It.value(), S);
            }
        }
    }

    // A SELECT (or a set operation of SELECTs); returns the names of its output columns that
    // the statement defines (aliases, and columns of its own relations passed through).
    TNames Select(const QJsonObject& O, const TScope* Outer) {
        const size_t Mark = FCtes.size();
        With(O.value(QLatin1String("withClause")).toObject(), Outer);
        TScope S;
        S.Outer = Outer;
        TNames Outputs;
        if (O.value(QLatin1String("op")).toString() != QLatin1String("SETOP_NONE") &&
            O.contains(QLatin1String("larg"))) {
            Outputs = Select(O.value(QLatin1String("larg")).toObject(), Outer);
            Select(O.value(QLatin1String("rarg")).toObject(), Outer);
            S.Outputs = Outputs;
        } else {
            for (const QJsonValue& Item : O.value(QLatin1String("fromClause")).toArray()) {
                FromItem(Item, S);
            }
            for (const QJsonValue& T : O.value(QLatin1String("targetList")).toArray()) {
                const QJsonObject Target = Typed(T).second;
                if (Target.contains(QLatin1String("name"))) {
                    S.Outputs.insert(Text(Target.value(QLatin1String("name"))));
                }
            }
            Outputs = S.Outputs;
            for (const QJsonValue& T : O.value(QLatin1String("targetList")).toArray()) {
                const QJsonObject Target = Typed(T).second;
                const auto [ValueType, Value] = Typed(Target.value(QLatin1String("val")));
                if (ValueType == QLatin1String("ColumnRef") &&
                    !Target.contains(QLatin1String("name"))) {
                    const TNames Passed = ColumnRef(Value, S);
                    Outputs.insert(Passed.begin(), Passed.end());
                } else {
                    Node(Target.value(QLatin1String("val")), S);
                }
            }
        }
        for (auto It = O.begin(); It != O.end(); ++It) {
            const QString Key = It.key();
            if (Key == QLatin1String("withClause") || Key == QLatin1String("larg") ||
                Key == QLatin1String("rarg") || Key == QLatin1String("fromClause") ||
                Key == QLatin1String("targetList")) {
                continue;
            }
            S.InSort = Key == QLatin1String("sortClause") || Key == QLatin1String("groupClause");
            Node(It.value(), S);
        }
        FCtes.resize(Mark);
        return Outputs;
    }

    // INSERT, UPDATE or DELETE: its target table, the columns it sets (always the table's),
    // and the rest in a scope that sees the target. Returns its RETURNING aliases.
    TNames Change(const QString& Type, const QJsonObject& O, const TScope* Outer) {
        const size_t Mark = FCtes.size();
        With(O.value(QLatin1String("withClause")).toObject(), Outer);
        TScope S;
        S.Outer = Outer;
        RangeVar(O.value(QLatin1String("relation")).toObject(), S, true);
        const QJsonObject Conflict = O.value(QLatin1String("onConflictClause")).toObject();
        for (const QJsonValue& List :
             {O.value(QLatin1String("cols")), Conflict.value(QLatin1String("targetList")),
              Type == QLatin1String("UpdateStmt") ? O.value(QLatin1String("targetList"))
                                                  : QJsonValue()}) {
            for (const QJsonValue& T : List.toArray()) {
                const QJsonObject Target = Typed(T).second;
                FOut.Sites.push_back({LocationOf(Target), {true}});
            }
        }
        for (const QString& Key : {QStringLiteral("fromClause"), QStringLiteral("usingClause")}) {
            for (const QJsonValue& Item : O.value(Key).toArray()) {
                FromItem(Item, S);
            }
        }
        if (O.contains(QLatin1String("selectStmt"))) {
            TScope Source;
            Source.Outer = Outer;
            Node(O.value(QLatin1String("selectStmt")), Source);
        }
        TNames Outputs;
        for (const QJsonValue& T : O.value(QLatin1String("returningList")).toArray()) {
            const QJsonObject Target = Typed(T).second;
            if (Target.contains(QLatin1String("name"))) {
                Outputs.insert(Text(Target.value(QLatin1String("name"))));
            }
        }
        for (const QString& Key : {QStringLiteral("targetList"), QStringLiteral("whereClause"),
                                   QStringLiteral("returningList")}) {
            for (const QJsonValue& T : O.value(Key).toArray()) {
                Node(Typed(T).second.value(QLatin1String("val")), S);
            }
            if (!O.value(Key).isArray()) {
                Node(O.value(Key), S);
            }
        }
        Node(Conflict.value(QLatin1String("whereClause")), S);
        for (const QJsonValue& T : Conflict.value(QLatin1String("targetList")).toArray()) {
            Node(Typed(T).second.value(QLatin1String("val")), S);
        }
        FCtes.resize(Mark);
        return Outputs;
    }

    // A WITH clause: its names are seen after their definition, or everywhere in it when it is
    // RECURSIVE.
    void With(const QJsonObject& W, const TScope* Outer) {
        const QJsonArray Ctes = W.value(QLatin1String("ctes")).toArray();
        const bool Recursive = W.value(QLatin1String("recursive")).toBool();
        const size_t First = FCtes.size();
        if (Recursive) {
            for (const QJsonValue& C : Ctes) {
                const QJsonObject Cte = Typed(C).second;
                FCtes.push_back({Text(Cte.value(QLatin1String("ctename"))),
                                 StringNodes(Cte.value(QLatin1String("aliascolnames")))});
            }
        }
        for (qsizetype I = 0; I < Ctes.size(); ++I) {
            const QJsonObject Cte = Typed(Ctes[I]).second;
            const auto [QueryType, Query] = Typed(Cte.value(QLatin1String("ctequery")));
            TNames Columns = StringNodes(Cte.value(QLatin1String("aliascolnames")));
            const TNames Outputs = QueryType == QLatin1String("SelectStmt")
                                       ? Select(Query, Outer)
                                       : Change(QueryType, Query, Outer);
            Columns.insert(Outputs.begin(), Outputs.end());
            if (Recursive) {
                FCtes[First + size_t(I)].Columns = Columns;
            } else {
                FCtes.push_back({Text(Cte.value(QLatin1String("ctename"))), Columns});
            }
        }
    }

    const TCte* CteNamed(const std::string& Name) const {
        for (auto It = FCtes.rbegin(); It != FCtes.rend(); ++It) {
            if (It->Name == Name) {
                return &*It;
            }
        }
        return nullptr;
    }

    static const TRelation* RelationNamed(const TScope& S, const std::string& Name) {
        for (const TScope* At = &S; At != nullptr; At = At->Outer) {
            for (const TRelation& R : At->Relations) {
                if (!R.Name.empty() && R.Name == Name) {
                    return &R;
                }
            }
        }
        return nullptr;
    }

    // A table reference: a CTE's name (unqualified) or an alias of the scope keeps its
    // spelling; otherwise each part is the catalog's. In a FROM list it joins the scope.
    void RangeVar(const QJsonObject& O, TScope& S, bool InFrom = false) {
        if (O.isEmpty()) {
            return;
        }
        const std::string Name = Text(O.value(QLatin1String("relname")));
        const bool Qualified = O.contains(QLatin1String("schemaname"));
        const TCte* Cte = Qualified ? nullptr : CteNamed(Name);
        const bool Alias = !Qualified && !InFrom && RelationNamed(S, Name) != nullptr;
        TNameSite Site{LocationOf(O), {}};
        for (const char* Part : {"catalogname", "schemaname"}) {
            if (O.contains(QLatin1String(Part))) {
                Site.Catalog.push_back(true);
            }
        }
        Site.Catalog.push_back(Cte == nullptr && !Alias);
        FOut.Sites.push_back(Site);
        if (!InFrom) {
            return;
        }
        const QJsonObject A = O.value(QLatin1String("alias")).toObject();
        TRelation R;
        R.Name = A.isEmpty() ? Name : Text(A.value(QLatin1String("aliasname")));
        R.Own = Cte != nullptr || !A.isEmpty();
        if (Cte != nullptr) {
            R.Columns = Cte->Columns;
        }
        const TNames Listed = StringNodes(A.value(QLatin1String("colnames")));
        R.Columns.insert(Listed.begin(), Listed.end());
        S.Relations.push_back(std::move(R));
    }

    // One item of a FROM list (a table, a join, a subquery, a function) joins the scope.
    void FromItem(const QJsonValue& V, TScope& S) {
        const auto [Type, O] = Typed(V);
        const QJsonObject A = O.value(QLatin1String("alias")).toObject();
        TRelation R;
        R.Own = true;
        R.Name = Text(A.value(QLatin1String("aliasname")));
        R.Columns = StringNodes(A.value(QLatin1String("colnames")));
        if (Type == QLatin1String("RangeVar")) {
            RangeVar(O, S, true);
            return;
        }
        if (Type == QLatin1String("JoinExpr")) {
            FromItem(O.value(QLatin1String("larg")), S);
            FromItem(O.value(QLatin1String("rarg")), S);
            if (O.contains(QLatin1String("usingClause"))) {
                TUsingList Using;
                for (const QJsonValue& N : O.value(QLatin1String("usingClause")).toArray()) {
                    Using.Names.push_back(StringNode(N));
                    bool Own = false;
                    for (const TRelation& Rel : S.Relations) {
                        Own = Own || Rel.Columns.count(Using.Names.back()) > 0;
                    }
                    Using.Catalog.push_back(!Own);
                }
                FOut.UsingLists.push_back(std::move(Using));
            }
            Node(O.value(QLatin1String("quals")), S);
            if (!A.isEmpty()) {
                S.Relations.push_back(std::move(R));
            }
            return;
        }
        if (Type == QLatin1String("RangeSubselect")) {
            const auto [QueryType, Query] = Typed(O.value(QLatin1String("subquery")));
            const TNames Outputs = Select(Query, &S);
            R.Columns.insert(Outputs.begin(), Outputs.end());
        } else if (Type == QLatin1String("RangeFunction")) {
            Node(O.value(QLatin1String("functions")), S);
            for (const QJsonValue& D : O.value(QLatin1String("coldeflist")).toArray()) {
                R.Columns.insert(Text(Typed(D).second.value(QLatin1String("colname"))));
            }
            // Without a column list, a function's single column is named by its alias
            // ("unnest(a) AS n" has the column n).
            if (R.Columns.empty() && !R.Name.empty()) {
                R.Columns.insert(R.Name);
            }
        } else {
            Node(V, S);
        }
        S.Relations.push_back(std::move(R));
    }

    // A column reference: a column of the statement's own relations (or, in ORDER BY and
    // GROUP BY, an output alias) keeps its spelling, so does a qualifier that names one.
    // Returns the column's name when it is the statement's own (a SELECT passes it on).
    TNames ColumnRef(const QJsonObject& O, const TScope& S) {
        std::vector<std::string> Parts;
        bool Star = false;
        for (const QJsonValue& F : O.value(QLatin1String("fields")).toArray()) {
            if (Typed(F).first == QLatin1String("A_Star")) {
                Star = true;
            } else {
                Parts.push_back(StringNode(F));
            }
        }
        TNameSite Site{LocationOf(O), std::vector<bool>(Parts.size(), true)};
        TNames Own;
        if (Parts.size() == 1 && !Star) {
            const std::string& Column = Parts[0];
            bool Defined = S.InSort && S.Outputs.count(Column) > 0;
            for (const TScope* At = &S; At != nullptr && !Defined; At = At->Outer) {
                for (const TRelation& R : At->Relations) {
                    Defined = Defined || R.Columns.count(Column) > 0;
                }
            }
            if (Defined) {
                Site.Catalog[0] = false;
                Own.insert(Column);
            }
        } else if (Parts.size() == 1 || (Parts.size() == 2 && !Star)) {
            const TRelation* R = RelationNamed(S, Parts[0]);
            if (R != nullptr) {
                Site.Catalog[0] = !R->Own;
                if (Star) {
                    Own = R->Columns;
                } else if (R->Columns.count(Parts[1]) > 0) {
                    Site.Catalog[1] = false;
                    Own.insert(Parts[1]);
                }
            }
        } else if (Parts.empty() && Star) {
            for (const TRelation& R : S.Relations) {
                Own.insert(R.Columns.begin(), R.Columns.end());
            }
        }
        if (!Parts.empty()) {
            FOut.Sites.push_back(std::move(Site));
        }
        return Own;
    }

    TStatementNames& FOut;
    std::vector<TCte> FCtes; // the WITH names in sight, innermost last
};

} // namespace

TStatementNames StatementNames(const QJsonArray& Statements, int TextSize) {
    TStatementNames Out;
    TNameWalker Walker(Out);
    for (const QJsonValue& S : Statements) {
        const QJsonObject Entry = S.toObject();
        if (!Walker.Statement(Entry.value(QLatin1String("stmt")))) {
            const int Start = Entry.value(QLatin1String("stmt_location")).toInt(0);
            const int Length = Entry.value(QLatin1String("stmt_len")).toInt(0);
            Out.Unresolved.emplace_back(Start, Length > 0 ? Start + Length : TextSize);
        }
    }
    return Out;
}
