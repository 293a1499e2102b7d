// Saved searches against a plain model: random searches of several requests saved on one table
// and applied to the same rows after the table changed (a column added in front, two swapped,
// one removed, renamed or retyped), on an in-memory table and on the engine under test; the
// options kept with a search; and what a saved text may hold.
#include "criteria_test_support.h"
#include "test_database.h"

#include "db_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>

namespace {

using TStrings = std::vector<std::string>;

// TTables::Make knows just two types on the engine: ftInteger becomes INTEGER and anything else
// VARCHAR(20). A further type would need a branch there and in Holds.
struct TColumn {
    std::string Name;
    TFieldType Type; // ftInteger or ftString
};

// The rows, by column name; nullopt is NULL. Every table of a test holds the same rows.
using TRow = std::map<std::string, std::optional<std::string>>;

// One criterion as the tool keeps it, and what the model makes of it.
struct TCriterion {
    std::string Field;
    std::string Value; // the criteria row's text
    // Kind says how Op is to be read. For okCompare, Op is the bare operator with blanks around
    // it; for the others it is a code, with " B" or " I" followed by its operand and "!" in front
    // for the negated form. So 5 to 9 is Value "5" with Op " B9", and a null test is "N" or "!N"
    // with no operand.
    TQTOpKind Kind = okCompare;
    std::string Op = " = ";
};

struct TRequest {
    std::vector<TCriterion> Criteria;
    // True joins the criteria with OR, false with AND.
    bool Any = false;
    bool Omit = false;
};

// Keeps NULL apart from zero. The text must be a number, since std::stol throws otherwise, so it
// is called for integer fields only.
std::optional<long> Number(const std::optional<std::string>& V) {
    return V ? std::optional<long>(std::stol(*V)) : std::nullopt;
}

// The filter language's reading of one criterion on one row (a blank field fails every
// comparison; NOT of a failed one holds).
bool Holds(const TCriterion& C, const TRow& Row, TFieldType Type) {
    // at() throws if the row has no such column, so the model's rows must carry every field a
    // criterion can name.
    const std::optional<std::string>& V = Row.at(C.Field);
    auto Equal = [&](const std::string& Item) {
        if (!V) {
            return false;
        }
        if (Type == ftInteger) {
            return std::stol(*V) == std::stol(Item);
        }
        // List items of text fields keep their quotes in Op, so the row's value is quoted before
        // comparing: alpha matches the item 'alpha'. Numbers are compared by value instead.
        return "'" + *V + "'" == Item;
    };
    switch (C.Kind) {
    case okNull:
        return C.Op == "N" ? !V : V.has_value();
    case okBetween: {
        const auto N = Number(V);
        // Both ends count. Value is the lower bound and the text after the two-character code the
        // upper, so "5" with " B9" holds for 5 to 9. NULL makes In false, so the negated "!B"
        // holds for a NULL row.
        const bool In = N && *N >= std::stol(C.Value) && *N <= std::stol(C.Op.substr(2));
        return C.Op[0] == ' ' ? In : !In;
    }
    case okInList: {
        bool Any = false;
        const std::string List = C.Op.substr(2);
        size_t Start = 0;
        for (;;) {
            const size_t Comma = List.find(',', Start);
            // On the last item Comma is npos, and the length is then large enough for substr to
            // take the rest. Cutting at each comma works because no text of the model contains
            // one. As with ranges, "!I" holds for NULL.
            Any = Any || Equal(List.substr(Start, Comma - Start));
            if (Comma == std::string::npos) {
                break;
            }
            Start = Comma + 1;
        }
        return C.Op[0] == ' ' ? Any : !Any;
    }
    default:
        break;
    }
    // A NULL fails even " <> ", unlike the negated range and list above, which are NOT of a failed
    // test.
    if (!V) {
        return false;
    }
    // Text fields get only " = " and " <> " from RandomCriterion, so anything but " = " is read as
    // " <> " here.
    if (Type == ftString) {
        return C.Op == " = " ? *V == C.Value : *V != C.Value;
    }
    const long L = std::stol(*V), R = std::stol(C.Value);
    return C.Op == " = " ? L == R : C.Op == " <> " ? L != R : C.Op == " > " ? L > R : L < R;
}

// Holds the rows and predicts what a search must find without using the tool. All random choices
// come from the one generator, so a seed gives the same rows, search and table change on each run
// with the same standard library. Adding or moving a Pick call shifts every draw after it.
class TModel {
  public:
    std::vector<TColumn> Columns{
        {"Id", ftInteger}, {"Name", ftString}, {"Qty", ftInteger}, {"Code", ftString}};
    std::vector<TRow> Rows;
    std::mt19937 Rng;

    explicit TModel(unsigned Seed) : Rng(Seed) {
        const char* const Names[] = {"alpha", "beta", "gamma", "delta"};
        const char* const Codes[] = {"A1", "B2", "C3"};
        // Id runs from 1 to 40 without gaps and is never NULL, so it can identify rows in every
        // comparison. The other columns are NULL in about one row of five, six and four, to
        // exercise the NULL rules of Holds.
        for (int Id = 1; Id <= 40; ++Id) {
            TRow R;
            R["Id"] = std::to_string(Id);
            R["Name"] = Pick(5) == 4 ? std::nullopt : std::optional<std::string>(Names[Pick(4)]);
            R["Qty"] =
                Pick(6) == 5 ? std::nullopt : std::optional<std::string>(std::to_string(Pick(21)));
            R["Code"] = Pick(4) == 3 ? std::nullopt : std::optional<std::string>(Codes[Pick(3)]);
            Rows.push_back(R);
        }
    }
    // Gives 0 to N - 1, both included, so N must be at least 1.
    int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(Rng); }

    // Goes by the model's fixed names and not by Columns, so the prediction keeps the original
    // types whatever a test does to its copy of the columns.
    TFieldType TypeOf(const std::string& Field) const {
        return Field == "Id" || Field == "Qty" ? ftInteger : ftString;
    }

    TCriterion RandomCriterion() {
        const char* const Fields[] = {"Id", "Name", "Qty", "Code"};
        TCriterion C;
        C.Field = Fields[Pick(4)];
        const bool Numeric = TypeOf(C.Field) == ftInteger;
        // Keeps the drawn numbers near the values in the rows, so criteria find some rows and miss
        // others.
        const int Top = C.Field == "Id" ? 40 : 20;
        auto Some = [&] { return Numeric ? std::to_string(Pick(Top + 1)) : std::string(); };
        // Names and codes are mixed on purpose: a Name compared with "B2" matches no row, which
        // gives empty results as well.
        auto SomeText = [&] {
            const char* const Texts[] = {"alpha", "beta", "gamma", "delta", "A1", "B2", "C3"};
            return std::string(Texts[Pick(7)]);
        };
        // Text fields draw from the first three cases only, since ordering and ranges are modelled
        // for numbers alone.
        switch (Pick(Numeric ? 5 : 3)) {
        case 0:
            C.Kind = okNull;
            C.Op = Pick(2) ? "N" : "!N";
            break;
        case 1: {
            C.Kind = okInList;
            std::string List;
            for (int I = 0, N = 1 + Pick(3); I < N; ++I) {
                // Numbers go in bare and texts in quotes, the form Holds expects. A list has one
                // to three items and may repeat one.
                List += (I ? "," : "") + (Numeric ? Some() : "'" + SomeText() + "'");
            }
            C.Op = (Pick(2) ? " I" : "!I") + List;
            break;
        }
        case 2:
            C.Value = Numeric ? Some() : SomeText();
            C.Op = Pick(2) ? " = " : " <> ";
            break;
        case 3:
            C.Value = Some();
            C.Op = Pick(2) ? " > " : " < ";
            break;
        default: {
            const int Low = Pick(Top + 1);
            C.Kind = okBetween;
            C.Value = std::to_string(Low);
            // The upper bound is the lower plus 0 to 9, so a range is never reversed, though it
            // may pass Top. Low 12 with a draw of 4 gives Value "12" and Op " B16".
            C.Op = (Pick(2) ? " B" : "!B") + std::to_string(Low + Pick(10));
            break;
        }
        }
        return C;
    }

    // One to three requests, each with one or two criteria on different fields.
    std::vector<TRequest> RandomSearch() {
        std::vector<TRequest> Search(1 + Pick(3));
        for (size_t R = 0; R < Search.size(); ++R) {
            TRequest& Q = Search[R];
            Q.Any = Pick(2);
            // The first request always adds. Expected starts from nothing, so a search made of
            // Omit requests alone, which keeps everything else in the tool, would not be predicted
            // correctly.
            Q.Omit = R > 0 && Pick(3) == 0;
            for (int I = 0, N = 1 + Pick(2); I < N; ++I) {
                TCriterion C = RandomCriterion();
                const bool Taken =
                    std::any_of(Q.Criteria.begin(), Q.Criteria.end(),
                                [&](const TCriterion& O) { return O.Field == C.Field; });
                // A request holds one criterion per field, so a second one on the same field is
                // dropped. The first is always kept, so no request ends up empty.
                if (!Taken) {
                    Q.Criteria.push_back(C);
                }
            }
        }
        return Search;
    }

    // Ids of the rows the search finds: any adding request, none of the Omit ones.
    TStrings Expected(const std::vector<TRequest>& Search) const {
        TStrings Ids;
        for (const TRow& Row : Rows) {
            bool Added = false, Omitted = false;
            for (const TRequest& Q : Search) {
                // Starts from the neutral value of the join: true when all criteria must hold,
                // false when one is enough.
                bool Match = !Q.Any;
                for (const TCriterion& C : Q.Criteria) {
                    const bool H = Holds(C, Row, TypeOf(C.Field));
                    Match = Q.Any ? Match || H : Match && H;
                }
                (Q.Omit ? Omitted : Added) |= Match;
            }
            // Omit wins over adding whatever the order of the requests, as AND NOT does in the
            // tool's filter.
            if (Added && !Omitted) {
                Ids.push_back(*Row.at("Id"));
            }
        }
        return Ids;
    }

    // The search as the tool saved it before options and types were kept: every field of the
    // table in its order, blank ones with " = ".
    std::string OlderFormText(const std::vector<TRequest>& Search) const {
        QJsonArray Requests;
        for (const TRequest& Q : Search) {
            QJsonArray Fields;
            for (const TColumn& Col : Columns) {
                // Fields without a criterion are still written, blank and with " = ", so the text
                // also checks that blank entries are passed over when it is applied.
                TCriterion C{Col.Name, "", okCompare, " = "};
                for (const TCriterion& Given : Q.Criteria) {
                    if (Given.Field == Col.Name) {
                        C = Given;
                    }
                }
                QJsonObject F;
                F["name"] = QString::fromStdString(C.Field);
                F["value"] = QString::fromStdString(C.Value);
                F["kind"] = int(C.Kind);
                F["op"] = QString::fromStdString(C.Op);
                F["chosen"] = true;
                Fields.append(F);
            }
            QJsonObject O;
            O["matchAny"] = Q.Any;
            O["omit"] = Q.Omit;
            O["fields"] = Fields;
            Requests.append(O);
        }
        QJsonObject Root;
        Root["requests"] = Requests;
        return QJsonDocument(Root).toJson(QJsonDocument::Compact).toStdString();
    }
};

// How the table changes between saving and applying.
enum TChange { chNone, chAddInFront, chSwap, chRemove, chRename, chRetype, chChangeCount };
// Indexed by TChange, so the order must follow the enum; chChangeCount is only the number of
// changes and has no name here.
const char* const ChangeNames[] = {"none", "add in front", "swap", "remove", "rename", "retype"};

// The tables of one test: in memory, or on the engine under test.
class TTables {
  public:
    explicit TTables(bool OnEngine) : FOnEngine(OnEngine) {
        if (OnEngine) {
            // The same name is given to each table in Make through SetDatabaseName; the two must
            // stay equal.
            FDb = std::make_unique<TTestDatabase>("SAVED_SEARCH", TTestDatabase::tcEmpty);
        }
    }
    ~TTables() {
        // Tables go before the database they are open on.
        FTables.clear();
        FDb.reset();
    }

    // An open dataset over Rows with these columns, in this order.
    TDataSet* Make(TComponent* Owner, const std::vector<TColumn>& Columns,
                   const std::vector<TRow>& Rows) {
        // Ownership differs by branch: the in-memory table is made with Owner, while an engine
        // table is held in FTables and lives until this object goes. Callers delete neither.
        if (!FOnEngine) {
            std::vector<TFieldSpec> Specs;
            for (const TColumn& C : Columns) {
                Specs.push_back({C.Name, C.Type, uint16_t(C.Type == ftString ? 20 : 0)});
            }
            TkbmMemTable* T = MakeTable(Owner, Specs);
            std::vector<std::vector<std::string>> Texts;
            for (const TRow& R : Rows) {
                Texts.emplace_back();
                for (const TColumn& C : Columns) {
                    // NULL is passed as an empty text. No row of the model holds an empty string,
                    // so the two cannot be confused.
                    Texts.back().push_back(R.count(C.Name) && R.at(C.Name) ? *R.at(C.Name) : "");
                }
            }
            FillTable(T, Texts);
            return T;
        }
        // Each call adds one table to FTables, so the size gives a fresh name every time: t0, t1
        // and so on.
        const std::string Name = "t" + std::to_string(FTables.size());
        std::string Sql = "CREATE TABLE " + Name + " (";
        for (size_t I = 0; I < Columns.size(); ++I) {
            Sql += (I ? ", \"" : "\"") + Columns[I].Name + "\" " +
                   (Columns[I].Type == ftInteger ? "INTEGER" : "VARCHAR(20)");
        }
        Sql += ")";
        // Rows must not be empty, or the statement would end after VALUES.
        Sql += "; INSERT INTO " + Name + " VALUES ";
        for (size_t R = 0; R < Rows.size(); ++R) {
            Sql += R ? ", (" : "(";
            for (size_t I = 0; I < Columns.size(); ++I) {
                const auto It = Rows[R].find(Columns[I].Name);
                const bool Null = It == Rows[R].end() || !It->second;
                // Numbers are quoted too, and the engine converts them to the column's type.
                // Values are put in without escaping, so the model's texts must not contain a
                // quote.
                Sql += (I ? ", " : "") + (Null ? std::string("NULL") : "'" + *It->second + "'");
            }
            Sql += ")";
        }
        // The table must exist and be filled before it is opened below.
        SqlExecAt(FDb->Location(), Sql);
        auto Table = std::make_unique<TTable>(nullptr);
        Table->SetDatabaseName("SAVED_SEARCH");
        Table->SetTableName(Name);
        Table->Open();
        FTables.push_back(std::move(Table));
        return FTables.back().get();
    }

  private:
    bool FOnEngine;
    std::unique_ptr<TTestDatabase> FDb;
    std::vector<std::unique_ptr<TTable>> FTables;
};

// Ids of the records a dataset shows, in order of Id.
TStrings VisibleIds(TDataSet* D) {
    TStrings Ids = ColumnValues(D, "Id");
    // Compares as numbers, since as text "10" would come before "2". Expected lists its Ids in
    // that numeric order, and a dataset need not return rows in the order they were inserted.
    std::sort(Ids.begin(), Ids.end(), [](const std::string& A, const std::string& B) {
        return std::stol(A) < std::stol(B);
    });
    return Ids;
}

// The parameter picks the tables: false for in memory, true for the engine. Each test makes its
// own data source and tools, because it needs several of them.
class SavedSearch : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { EnsureQtApplication(); }
    TScriptedDialogs Dialogs;
    TComponent Owner;
};

TEST_P(SavedSearch, AppliesAsSavedAfterTheTableChangedOrSaysWhyNot) {
    SCOPED_TRACE(GetParam() ? TestEngineName() : "in memory");
    TTables Tables(GetParam());
    // The change is Seed modulo 6, so 36 seeds give each of the six changes six different
    // searches.
    for (unsigned Seed = 1; Seed <= 36; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        TModel M(Seed);
        const std::vector<TRequest> Search = M.RandomSearch();
        const TStrings Expected = M.Expected(Search);
        TSearchOptions Options;
        // The options do not alter the expected rows: no text of the model has accents, and none
        // differs from another only in case. They are there to see whether the saved text carries
        // them.
        Options.CaseSensitive = M.Pick(2);
        Options.AccentInsensitive = M.Pick(2);

        // Applied on the table it was made for, then saved by the tool itself.
        TDataSet* Before = Tables.Make(&Owner, M.Columns, M.Rows);
        auto* Source = new TDataSource(&Owner);
        Source->SetDataSet(Before);
        auto* Tool = new TSievoraProbe(&Owner);
        Tool->SetDataSource(Source);
        Tool->SetCaseSensitive(Options.CaseSensitive);
        Tool->SetAccentInsensitive(Options.AccentInsensitive);
        // Feeds the tool the older form, so reading that form is tested too, while LastSearch
        // below gives the text as the tool writes it now.
        ASSERT_TRUE(Tool->ApplySearch(M.OlderFormText(Search))) << M.OlderFormText(Search);
        // Settles that model and tool agree on the unchanged table, so a later difference comes
        // from saving or from the change.
        ASSERT_EQ(VisibleIds(Before), Expected) << Tool->FilterText();
        const std::string Saved = Tool->LastSearch();
        Tool->ClearFilter();

        // The table changes.
        const auto Change = TChange(Seed % chChangeCount);
        SCOPED_TRACE(std::string("change: ") + ChangeNames[Change]);
        std::vector<TColumn> Columns = M.Columns;
        std::vector<TRow> Rows = M.Rows;
        // Draws from Name, Qty and Code, and does so for every change, even those that do not use
        // it.
        const std::string Changed = M.Columns[1 + M.Pick(3)].Name; // never Id, which shows the rows
        auto At = std::find_if(Columns.begin(), Columns.end(),
                               [&](const TColumn& C) { return C.Name == Changed; });
        switch (Change) {
        case chAddInFront:
            // Inserting may invalidate At, which is not used again after this.
            Columns.insert(Columns.begin(), {"Extra", ftInteger});
            for (TRow& R : Rows) {
                R["Extra"] = std::to_string(M.Pick(100));
            }
            break;
        case chSwap:
            // Id takes the changed column's place and the other way round, so criteria matched by
            // position instead of name would land on the wrong field.
            std::iter_swap(Columns.begin(), At); // with Id, the first
            break;
        case chRemove:
            Columns.erase(At);
            break;
        case chRename:
            // The old key stays in the rows, but Make reads only the listed columns, so the table
            // shows just the new name, such as "Qty2".
            At->Name += "2";
            for (TRow& R : Rows) {
                R[At->Name] = R[Changed];
            }
            break;
        case chRetype:
            if (At->Type == ftString) {
                // Text that reads as no number: the rows keep their texts but not their type.
                Columns.erase(At);
                // The column also moves to the end, so type and position change together. Its rows
                // get new small numbers, as texts like "alpha" would not fit an integer column.
                Columns.push_back({Changed, ftInteger});
                for (TRow& R : Rows) {
                    R[Changed] = std::to_string(M.Pick(5));
                }
            } else {
                // The texts stay as they are, so only the type differs: "5" is still there but is
                // no longer a number.
                At->Type = ftString;
            }
            break;
        default:
            break;
        }
        // Whether a criterion of the search stands on the field that went or changed type.
        bool Touched = false;
        for (const TRequest& Q : Search) {
            for (const TCriterion& C : Q.Criteria) {
                Touched = Touched || C.Field == Changed;
            }
        }
        // Losing or retyping a field matters only if a criterion stands on it. With a search on Id
        // alone, removing Qty must not stop it, and an added or swapped column must never do so.
        const bool Refused =
            Touched && (Change == chRemove || Change == chRename || Change == chRetype);

        // A fresh tool, with none of the options set, applies what was saved.
        TDataSet* After = Tables.Make(&Owner, Columns, Rows);
        Source->SetDataSet(After);
        auto* Again = new TSievoraProbe(&Owner);
        Again->SetDataSource(Source);
        // Drops earlier messages, so that the counts below belong to this one ApplySearch.
        Dialogs.Messages.clear();
        const bool Applied = Again->ApplySearch(Saved);
        if (Refused) {
            EXPECT_FALSE(Applied);
            ASSERT_EQ(Dialogs.Messages.size(), 1u);
            EXPECT_NE(Dialogs.Messages[0].Msg.find("'" + Changed + "'"), std::string::npos)
                << Dialogs.Messages[0].Msg;
            EXPECT_NE(Dialogs.Messages[0].Msg.find("Nothing was applied"), std::string::npos);
            EXPECT_EQ(Again->State(), qsInactive);
            EXPECT_FALSE(After->Filtered());
            // A refusal is all or nothing: even criteria on fields that still fit must not filter,
            // so all rows stay visible.
            EXPECT_EQ(After->RecordCount(), int(Rows.size()));
        } else {
            EXPECT_TRUE(Applied) << (Dialogs.Messages.empty() ? "" : Dialogs.Messages[0].Msg);
            EXPECT_EQ(VisibleIds(After), Expected) << Again->FilterText();
            // The fresh tool had neither option set, so a match here can only come from the saved
            // text.
            EXPECT_EQ(Again->CaseSensitive(), Options.CaseSensitive);
            EXPECT_EQ(Again->AccentInsensitive(), Options.AccentInsensitive);
            EXPECT_TRUE(Dialogs.Messages.empty());
        }
        // The tools are bound to Source, so they are deleted before it.
        delete Again;
        delete Tool;
        delete Source;
    }
}

// A typed operator means what it meant when saved, whatever the tool's option is now.
TEST_P(SavedSearch, KeepsTheOptionsThatGaveItsTextsTheirMeaning) {
    TTables Tables(GetParam());
    TModel M(7);
    TDataSet* D = Tables.Make(&Owner, M.Columns, M.Rows);
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(D);
    auto* Tool = new TSievoraProbe(&Owner);
    Tool->SetDataSource(Source);
    Tool->SetTypedOperators(true);
    ASSERT_TRUE(Tool->GetCriteria());
    // Qty is an integer field and accepts ">6" only because typed operators were on when criteria
    // mode began.
    Tool->FCriteriaTable->FieldByName("Qty")->SetAsString(">6");
    ASSERT_TRUE(Tool->SetFilter());
    const TStrings Found = VisibleIds(D);
    TStrings Expected;
    for (const TRow& R : M.Rows) {
        // NULL quantities are skipped first, as they fail the comparison and std::stol needs a
        // value.
        if (R.at("Qty") && std::stol(*R.at("Qty")) > 6) {
            Expected.push_back(*R.at("Id"));
        }
    }
    ASSERT_EQ(Found, Expected);
    const std::string Saved = Tool->LastSearch();
    Tool->ClearFilter();
    auto* Plain = new TSievoraProbe(&Owner);
    Plain->SetDataSource(Source);
    // Makes sure the second tool starts with the option off; otherwise the test would pass without
    // the saved text carrying it.
    ASSERT_FALSE(Plain->TypedOperators());
    EXPECT_TRUE(Plain->ApplySearch(Saved));
    EXPECT_EQ(VisibleIds(D), Expected);
    // The option stays on in the tool after applying, so it is a lasting change to the tool and
    // not one for the single search.
    EXPECT_TRUE(Plain->TypedOperators());
    delete Plain;
    delete Tool;
}

INSTANTIATE_TEST_SUITE_P(Tables, SavedSearch, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Engine" : "InMemory"; });

// What a saved text may hold: anything else is refused with a reason, and nothing is applied.
TEST(SavedSearchText, RefusesWhatTheToolNeverWrites) {
    EnsureQtApplication();
    TScriptedDialogs Dialogs;
    TComponent Owner;
    TModel M(3);
    TTables Tables(false);
    TDataSet* D = Tables.Make(&Owner, M.Columns, M.Rows);
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(D);
    auto* Tool = new TSievoraProbe(&Owner);
    Tool->SetDataSource(Source);
    // Nothing is escaped, so the arguments must not contain double quotes or backslashes.
    auto Field = [](const std::string& Name, const std::string& Value, int Kind,
                    const std::string& Op) {
        return "{\"name\":\"" + Name + "\",\"value\":\"" + Value +
               "\",\"kind\":" + std::to_string(Kind) + ",\"op\":\"" + Op + "\",\"chosen\":true}";
    };
    auto Search = [](const std::string& Fields) {
        return "{\"requests\":[{\"matchAny\":false,\"omit\":false,\"fields\":[" + Fields + "]}]}";
    };
    struct TCase {
        std::string Text;
        const char* Why;
    };
    // Several rows begin correctly and go on too long: " B9) OR ([Id] > 0" has a proper code and
    // bound, so it is refused only if the whole operand must be one constant. The oversized row
    // uses a value as long as the limit by itself, so the text around it takes it over. Why is a
    // fragment of the message, not all of it.
    const TCase Cases[] = {
        {"", "no saved search"},
        {"not json", "no saved search"},
        {"{\"requests\":[]}", "no request"},
        {"{\"requests\":[1]}", "request 1 is not a request"},
        {Search(Field("Qty", "5", okCompare, " LIKE ")), "an operator the tool does not write"},
        {Search(Field("Qty", "5", okCompare, " = 1) OR (1 = 1")),
         "an operator the tool does not write"},
        {Search(Field("Qty", "5", 9, " = ")), "an operator kind"},
        {Search(Field("Qty", "5", okBetween, " B9) OR ([Id] > 0")),
         "a to-value that is not one constant"},
        {Search(Field("Qty", "", okInList, " I1,2) OR ([Id] > 0")),
         "a list item that is not one constant"},
        {Search(Field("Qty", "5", okCompare, " = ") + "," + Field("Qty", "6", okCompare, " = ")),
         "named twice"},
        {Search("{\"name\":\"Qty\",\"value\":5,\"kind\":0,\"op\":\" = \"}"), "not a criterion"},
        {"{\"options\":{\"typedOperators\":1},\"requests\":[]}", "typedOperators"},
        {Search(Field("Qty", std::string(MaxSavedSearchBytes, '1'), okCompare, " = ")),
         "longer than"},
        // Read, but not applicable to this table.
        {Search(Field("Weight", "5", okCompare, " = ")), "'Weight': the table has no field"},
        {Search(Field("Qty", "many", okCompare, " = ")), "'Qty': its value does not fit"},
        {Search(Field("Qty", "", okCompare, " = ")), "gives no condition"},
    };
    // One tool runs all the cases, so each refusal must also leave it fit for the next.
    for (const TCase& C : Cases) {
        // Cut to 200 characters because the oversized case would flood the trace.
        SCOPED_TRACE(C.Text.substr(0, 200));
        Dialogs.Messages.clear();
        EXPECT_FALSE(Tool->ApplySearch(C.Text));
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_NE(Dialogs.Messages[0].Msg.find(C.Why), std::string::npos)
            << Dialogs.Messages[0].Msg;
        EXPECT_EQ(Tool->State(), qsInactive);
        EXPECT_FALSE(D->Filtered());
    }
    // The same shape with a proper operator is applied.
    Dialogs.Messages.clear();
    // Bare and quoted constants may be mixed in a list, also on a number field, and the value may
    // be blank because the list carries the operands. Since this passes on the same tool, the
    // refusals above come from the content and not from the shape of the text.
    EXPECT_TRUE(Tool->ApplySearch(Search(Field("Qty", "", okInList, " I1,2,'3'"))));
    EXPECT_TRUE(Dialogs.Messages.empty());
    delete Tool;
}

} // namespace
