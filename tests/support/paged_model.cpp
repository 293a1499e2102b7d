// The model of a table read a page at a time against the same table read whole: the tables and
// their keys, the steps and how each is applied to both, what is compared (numbered from the end
// before the count, a cursor is compared by its distance from the end; nothing here asks the
// count unless a step needs it), the sequences made from seeds, and their shrinking.
#include "paged_model.h"

#include "database_aliases.h"
#include "db_table.h"
#include "field.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace paged_model {
namespace {

// The key's column definitions and primary key on the engine under test; empty when the engine
// has no such collation.
std::string KeyColumns(TKeyKind Kind) {
    const bool Server = TestsOnServer();
    switch (Kind) {
    case kkInteger:
        return "\"k\" INTEGER NOT NULL PRIMARY KEY";
    case kkText:
        return "\"k\" VARCHAR(20) NOT NULL PRIMARY KEY";
    case kkCaseless: // letters first, case second: not the order of the bytes
        return Server ? "\"k\" VARCHAR(20) COLLATE \"und-x-icu\" NOT NULL PRIMARY KEY"
                      : "\"k\" VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY";
    case kkBinaryText:
        return Server ? "\"k\" VARCHAR(20) COLLATE \"C\" NOT NULL PRIMARY KEY"
                      : "\"k\" VARCHAR(20) COLLATE BINARY NOT NULL PRIMARY KEY";
    case kkComposite:
        return std::string("\"k\" INTEGER NOT NULL, \"k2\" VARCHAR(20) ") +
               (Server ? "" : "COLLATE NOCASE ") + "NOT NULL";
    case kkDecimal:
        return Server ? "\"k\" NUMERIC(10, 2) NOT NULL PRIMARY KEY"
                      : "\"k\" REAL NOT NULL PRIMARY KEY";
    case kkSpacedText:
        return "\"k\" VARCHAR(20) NOT NULL PRIMARY KEY";
    case kkNullableInteger: // not the rowid: SQLite lets it hold NULL
        return Server ? "\"k\" INTEGER PRIMARY KEY" : "\"k\" INT PRIMARY KEY";
    case kkDateTime:
        return Server ? "\"k\" TIMESTAMPTZ NOT NULL PRIMARY KEY"
                      : "\"k\" DATETIME NOT NULL PRIMARY KEY";
    case kkUuid:
        return Server ? "\"k\" UUID NOT NULL PRIMARY KEY" : "";
    }
    return {};
}

const char* const OpNames[] = {"First",  "Next",        "Prior",       "Last",       "MoveBy",
                               "RecNo",  "Count",       "Edit",        "Rekey",      "Insert",
                               "Append", "Delete",      "Filter",      "Refresh",    "Walk",
                               "Locate", "OtherInsert", "OtherUpdate", "OtherRekey", "OtherDelete",
                               "Events", "Sort"};

static_assert(sizeof(OpNames) / sizeof(*OpNames) == opKinds, "a name for every step");

struct TOp {
    TOpKind Kind;
    int A = 0;
    int B = 0;
    bool Cancel = false;
};

std::string Describe(const TOp& Op) {
    return std::string(OpNames[Op.Kind]) + "(" + std::to_string(Op.A) + "," + std::to_string(Op.B) +
           (Op.Cancel ? ",cancel" : "") + ")";
}

// Key parts from small alphabets, so that keys collide under a caseless collation and the
// orders of bytes and of the collation differ.
const char* const Letters[] = {"a", "A", "b", "B", "m", "M", "z", "Z", "0", "_", "ab", "Ab", "aB"};

std::string TextKey(int N) {
    const int Count = int(sizeof(Letters) / sizeof(*Letters));
    return std::string(Letters[N % Count]) + (N / Count % 3 ? std::to_string(N / Count % 3) : "");
}

struct TKeyValue {
    std::string K, K2; // as a field's text
};

TKeyValue MakeKey(TKeyKind Kind, int N) {
    switch (Kind) {
    case kkInteger:
        return {std::to_string(N % 60 + 1), {}};
    case kkText:
    case kkCaseless:
    case kkBinaryText:
        return {TextKey(N), {}};
    case kkComposite:
        return {std::to_string(N % 5 + 1), TextKey(N / 5)};
    case kkDecimal: {
        const int Quarters = N % 80 + 1;
        std::string Text = std::to_string(Quarters / 4);
        const char* const Fractions[] = {"", ".25", ".5", ".75"};
        return {Text + Fractions[Quarters % 4], {}};
    }
    case kkSpacedText: {
        const std::string Text = TextKey(N / 4);
        const char* const Pads[] = {"", " ", "  "};
        return {N % 4 == 3 ? " " + Text : Text + Pads[N % 4], {}};
    }
    case kkNullableInteger:
        return {std::to_string(N % 60 + 1), {}};
    case kkDateTime: {
        char Text[32];
        std::snprintf(Text, sizeof Text, "2024-01-0%d 1%d:%02d:00", 1 + N % 3, N / 3 % 10,
                      N / 30 % 60);
        return {Text, {}};
    }
    case kkUuid: {
        char Text[40];
        std::snprintf(Text, sizeof Text, "%08x-0000-4000-8000-%012x",
                      unsigned(uint32_t(N) * 2654435761u), unsigned(N % 60));
        return {Text, {}};
    }
    }
    return {};
}

bool TextKind(TKeyKind Kind) {
    return Kind == kkText || Kind == kkCaseless || Kind == kkBinaryText || Kind == kkSpacedText ||
           Kind == kkUuid;
}

// The key as the SQL of another program writes it: on SQLite a date-time of an odd minute as
// its Julian day number, the rest as text.
std::string KeyLiteral(TKeyKind Kind, const std::string& Text) {
    if (Kind == kkDateTime) {
        const bool Number = !TestsOnServer() && Text.size() > 15 && (Text[15] - '0') % 2 == 1;
        return Number ? "julianday('" + Text + "')" : "'" + Text + "'";
    }
    return TextKind(Kind) ? "'" + Text + "'" : Text;
}

const char* const Values[] = {"x", "y", "b1", "B2", "q"};

// Dates with ties; on SQLite one is stored as a Julian day, as another program may store it.
const char* const Dates[] = {"2024-01-05", "2023-12-31", "2024-01-05", "2023-02-24", "1999-07-01"};

// The sort orders a sequence may set: none, or a column with text (NULLs and empty texts),
// numbers (ties, NULLs) or dates, either way.
void SetSort(TTable& T, int A, int B) {
    const char* const Columns[] = {"", "v", "n", "d"};
    T.SetSortOrder(Columns[A % 4], B % 2 == 1);
}

bool Trace = false; // SIEVORA_PAGED_SEED: every step of the one sequence is printed

class TModelRun {
  public:
    // Tables of fewer than MaxRows rows (before duplicate keys are left out).
    TModelRun(TKeyKind Kind, const std::string& PagedLocation, const std::string& WholeLocation,
              const TProfile& Profile)
        : FKind(Kind), FLocations{PagedLocation, WholeLocation}, FMaxRows(Profile.MaxRows),
          FPageSize(Profile.PageSize), FCachedPages(Profile.CachedPages) {}

    // Runs Ops on fresh tables made from Seed, first sorted as Sort says (a Sort step's
    // numbers, or none); the first failure's step and words, or -1.
    int Run(unsigned Seed, const std::vector<TOp>& Ops, std::string& Failure,
            const TOp* Sort = nullptr) {
        FRich = Sort != nullptr;
        Make(Seed, FRich);
        FPaged = Open("PMA", rrPaged);
        FWhole = Open("PMB", rrWhole);
        if (Sort) {
            SetSort(*FPaged, Sort->A, Sort->B);
            SetSort(*FWhole, Sort->A, Sort->B);
        }
        FDiverged = false;
        FOrigin.reset();
        int Failed = -1;
        for (size_t I = 0; I < Ops.size() && Failed < 0; ++I) {
            try {
                Failure = Step(Ops[I]);
            } catch (const std::exception& E) {
                Failure = std::string("unexpected exception: ") + E.what();
            }
            if (!Failure.empty()) {
                Failed = int(I);
            }
            if (Trace) {
                // Never a count that the step did not ask: that would change what is traced.
                std::cerr << Describe(Ops[I]) << ": paged " << Shown(*FPaged) << ", read whole "
                          << Cursor(*FWhole) << (FDiverged ? " (others wrote)" : "") << "\n";
            }
        }
        FPaged.reset();
        FWhole.reset();
        Trace = false; // the shrinking runs are not traced
        return Failed;
    }

  private:
    TKeyKind FKind;
    std::string FLocations[2];
    int FMaxRows;
    int FPageSize, FCachedPages;
    std::unique_ptr<TTable> FPaged, FWhole;
    // Another user wrote since the last Refresh: the table read whole shows the rows as they
    // were, the paged one may show some of them as they are; only what holds for both is
    // checked until the next Refresh.
    bool FDiverged = false;
    // While the paged table is numbered from an estimated place: its cursor's ShownRecNo less
    // every renumbering since, less the number read whole, which moves (Next, Prior, MoveBy)
    // and what arrives from the background (Events) keep; other steps, and a move to the last
    // record, may number afresh.
    std::optional<long long> FOrigin;
    bool FRich = false; // sorted: rows and inserts with empty texts and dates too

    // Rich: with dates too (the rows of the sorted sequences), and for odd seeds empty
    // texts; even seeds have indexes on the columns instead (a text column without empty
    // texts is then ordered by its index).
    void Make(unsigned Seed, bool Rich) {
        std::mt19937 Random(Seed);
        const int Rows = int(Random() % unsigned(FMaxRows));
        const bool Indexed = Rich && Seed % 2 == 0;
        std::string Inserts;
        for (int I = 0; I < Rows; ++I) {
            // Drawn in the order the fixed seeds' rows were first made in.
            const int Number = int(Random() % 11);
            const int Value = int(Random() % (Rich && !Indexed ? 6 : 5));
            const int Key = int(Random() % 1000);
            Inserts += InsertSql(Key, Value, Number, Rich ? int(Random() % 7) : 5) + ";";
        }
        for (const std::string& L : FLocations) {
            if (FKind == kkDateTime && TestsOnServer()) {
                // Date-times read in a session time zone of +05:45, here and by the tables.
                SqlExecAt(L, "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET timezone = %L', "
                             "current_database(), 'Asia/Kathmandu'); END $$;"
                             "SET TIME ZONE 'Asia/Kathmandu'");
            }
            SqlExecAt(L, "DROP TABLE IF EXISTS \"t\"");
            SqlExecAt(L, "CREATE TABLE \"t\" (" + KeyColumns(FKind) +
                             ", \"v\" VARCHAR(20), \"n\" INTEGER, \"d\" DATE" +
                             (FKind == kkComposite ? ", PRIMARY KEY (\"k\", \"k2\"))" : ")"));
            if (!Inserts.empty()) {
                SqlExecAt(L, Inserts);
            }
            if (Indexed) {
                SqlExecAt(L, "CREATE INDEX \"t_v\" ON \"t\" (\"v\"); CREATE INDEX \"t_n\" ON "
                             "\"t\" (\"n\"); CREATE INDEX \"t_d\" ON \"t\" (\"d\")");
            }
        }
    }

    // Value 4 is NULL, 5 the empty text; Date 5 and 6 are NULL, 3 a Julian day on SQLite.
    std::string InsertSql(int Key, int Value, int Number, int Date = 5) const {
        const TKeyValue K = MakeKey(FKind, Key);
        const std::string N = Number == 10 ? "NULL" : std::to_string(Number);
        const std::string V = Value == 4   ? "NULL"
                              : Value == 5 ? "''"
                                           : std::string("'") + Values[Value] + "'";
        const std::string D = Date >= 5 ? "NULL"
                              : Date == 3 && !TestsOnServer()
                                  ? "2460000.5"
                                  : std::string("'") + Dates[Date] + "'";
        return "INSERT INTO \"t\" VALUES (" + KeyLiteral(FKind, K.K) +
               (FKind == kkComposite ? ", '" + K.K2 + "'" : "") + ", " + V + ", " + N + ", " + D +
               ") ON CONFLICT DO NOTHING";
    }

    std::unique_ptr<TTable> Open(const char* Alias, TRowReading Reading) {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName(Alias);
        T->SetTableName("t");
        T->SetRowReading(Reading);
        T->SetPageSize(FPageSize);
        T->SetCachedPages(FCachedPages);
        T->Open();
        return T;
    }

    // The other user's statements, the same on both databases (whose rows are the same, so
    // the same row is chosen); a statement that one refuses, both refuse.
    void OtherWrites(const std::string& Sql) {
        try {
            SqlExecAt(FLocations[0], Sql);
        } catch (const std::exception&) {
            return;
        }
        SqlExecAt(FLocations[1], Sql);
        FDiverged = true;
    }

    std::string NthRow(int N) const {
        const std::string Key = FKind == kkComposite ? "(\"k\", \"k2\")" : "\"k\"";
        return Key + " IN (SELECT " + (FKind == kkComposite ? "\"k\", \"k2\"" : "\"k\"") +
               " FROM \"t\" ORDER BY " + (FKind == kkComposite ? "\"k\", \"k2\"" : "\"k\"") +
               " LIMIT 1 OFFSET " + std::to_string(N % 20) + ")";
    }

    static std::string Row(TDataSet& D) {
        if (D.IsEmpty() && D.State() != dsInsert) {
            return "(none)";
        }
        std::string Text;
        for (int F = 0; F < D.FieldCount(); ++F) {
            if (F) {
                Text += '|';
            }
            Text += D.Fields(F)->IsNull() ? std::string("<null>") : D.Fields(F)->AsString();
        }
        return Text;
    }

    // The cursor without its number, which a paged table numbered from its end knows only
    // as a distance from there.
    static std::string Place(TDataSet& D) {
        return std::string(D.Bof() ? " Bof" : "") + (D.Eof() ? " Eof" : "") + " state " +
               std::to_string(int(D.State())) + " " + Row(D);
    }

    static std::string Cursor(TDataSet& D) {
        return "RecNo " + std::to_string(D.RecNo()) + Place(D);
    }

    // The cursor as far as it is known without waiting for a count.
    static std::string Shown(TDataSet& D) {
        if (D.NumberedFromEnd()) {
            const TCountEstimate E = D.RecordCountEstimate();
            return "record " + std::to_string(D.ShownRecNo()) + " of about " +
                   std::to_string(E.Records) + Place(D);
        }
        return Cursor(D);
    }

    // The paged cursor's number against the one read whole: exact, or numbered from an
    // estimated place (the count, or the found record's place, not asked): numbered from the
    // end, its distance from the last record; either way, numbered as its records move since
    // the step that numbered them (Op is the step just made).
    std::string ComparePlaces(const TOp& Op) {
        TTable& Paged = *FPaged;
        TTable& Whole = *FWhole;
        if (Paged.NumberedFromEnd()) {
            const TCountEstimate E = Paged.RecordCountEstimate();
            if (E.Kind != TCountEstimate::ceExact) {
                const long long Origin = Paged.ShownRecNo() - Paged.RenumberedBy() - Whole.RecNo();
                // A move that reached the last record may number from the end afresh (checked
                // by its distance from there below).
                const bool Afresh = (Op.Kind != opNext && Op.Kind != opPrior &&
                                     Op.Kind != opMoveBy && Op.Kind != opEvents) ||
                                    (Paged.Eof() && !Paged.NumberedFromFound());
                if (Paged.ShownRecNo() < 1 || (FOrigin && !Afresh && *FOrigin != Origin)) {
                    return "numbered from an estimated place: paged " + Shown(Paged) +
                           ", renumbered by " + std::to_string(Paged.RenumberedBy()) +
                           " in all; read whole " + Cursor(Whole) + "; moved by " +
                           std::to_string(Origin - FOrigin.value_or(Origin)) +
                           " more than its records";
                }
                FOrigin = Origin;
                if (Paged.NumberedFromFound()) {
                    return Place(Paged) == Place(Whole)
                               ? std::string()
                               : "paged " + Shown(Paged) + ", read whole " + Cursor(Whole);
                }
                const long long FromEnd = static_cast<long long>(E.Records) - Paged.ShownRecNo();
                const long long WholeFromEnd = Whole.RecordCount() - Whole.RecNo();
                if (Paged.ShownRecNo() < 1 || FromEnd != WholeFromEnd) {
                    return "numbered from the end: paged " + Shown(Paged) + ", " +
                           std::to_string(FromEnd) + " from the end; read whole " + Cursor(Whole) +
                           ", " + std::to_string(WholeFromEnd) + " from the end";
                }
                return Place(Paged) == Place(Whole)
                           ? std::string()
                           : "paged " + Shown(Paged) + ", read whole " + Cursor(Whole);
            }
        }
        FOrigin.reset();
        const std::string P = Cursor(Paged), W = Cursor(Whole);
        return P == W ? std::string() : "paged " + P + ", read whole " + W;
    }

    static std::vector<std::string> Records(TDataSet& D) {
        std::vector<std::string> R;
        for (int I = 1; I <= D.RecordCount(); ++I) {
            std::string Text;
            for (int F = 0; F < D.FieldCount(); ++F) {
                if (F) {
                    Text += '|';
                }
                const bool Blank = IsNullValue(D.ValueAt(I, D.Fields(F)));
                Text += Blank ? std::string("<null>") : D.TextAt(I, D.Fields(F));
            }
            R.push_back(Text);
        }
        return R;
    }

    static std::string Join(const std::vector<std::string>& Rows) {
        std::string Text;
        for (const std::string& R : Rows) {
            Text += "\n    " + R;
        }
        return Text;
    }

    // Applies Op to T; the refusal's words, or empty.
    std::string Apply(TTable& T, const TOp& Op) {
        try {
            switch (Op.Kind) {
            case opFirst:
                T.First();
                break;
            case opNext:
                T.Next();
                break;
            case opPrior:
                T.Prior();
                break;
            case opLast:
                T.Last();
                break;
            case opMoveBy:
                T.MoveBy(Op.A % 51 - 25);
                break;
            case opRecNo:
                T.SetRecNo(Op.A % 40 + 1);
                break;
            case opEdit:
            case opRekey:
                T.Edit();
                T.FieldByName("v")->SetAsString(Values[Op.B % 4]);
                if (Op.Kind == opRekey) {
                    const TKeyValue K = MakeKey(FKind, Op.A);
                    T.FieldByName("k")->SetAsString(K.K);
                    if (FKind == kkComposite) {
                        T.FieldByName("k2")->SetAsString(K.K2);
                    }
                }
                if (Op.Cancel) {
                    T.Cancel();
                } else {
                    T.Post();
                }
                break;
            case opInsert:
            case opAppend: {
                if (Op.Kind == opInsert) {
                    T.Insert();
                } else {
                    T.Append();
                }
                const TKeyValue K = MakeKey(FKind, Op.A);
                T.FieldByName("k")->SetAsString(K.K);
                if (FKind == kkComposite) {
                    T.FieldByName("k2")->SetAsString(K.K2);
                }
                T.FieldByName("v")->SetAsString(Values[Op.B % 4]);
                T.FieldByName("n")->SetAsString(std::to_string(Op.B % 10));
                if (FRich && Op.B % 3 == 0) {
                    T.FieldByName("d")->SetAsString(Dates[Op.A % 5]);
                }
                if (Op.Cancel) {
                    T.Cancel();
                } else {
                    T.Post();
                }
                break;
            }
            case opDelete:
                T.Delete();
                break;
            case opFilter: {
                const char* const Filters[] = {"", "[n] > 4", "[v] = 'b*'",
                                               "[n] < 7 AND [v] <> 'q'"};
                T.SetFiltered(false);
                T.SetFilter(Filters[Op.A % 4]);
                T.SetFiltered(Op.A % 4 != 0);
                break;
            }
            case opRefresh:
                T.Refresh();
                break;
            case opSort:
                SetSort(T, Op.A, Op.B);
                break;
            case opEvents:
                // A moment of the event loop, as a window has between a user's steps.
                for (int I = 0; I < 4; ++I) {
                    QThread::msleep(2);
                    QCoreApplication::processEvents();
                }
                break;
            case opLocate: {
                // By the key (in its own type, or as text), or by the start of a value.
                TLocateOptions Options;
                if (Op.B & 1) {
                    Options = Options + loCaseInsensitive;
                }
                if (Op.B & 2) {
                    Options = Options + loPartialKey;
                }
                const TKeyValue K = MakeKey(FKind, Op.A);
                if (Op.B & 4) {
                    T.Locate("v", {std::string(Values[Op.A % 5]).substr(0, 1 + Op.B / 8 % 2)},
                             Options);
                } else if (FKind == kkComposite) {
                    T.Locate("k;k2", {int64_t(std::stoll(K.K)), K.K2}, Options);
                } else {
                    T.Locate("k", {K.K}, Options);
                }
                break;
            }
            default:
                break;
            }
        } catch (const std::exception& E) {
            if (T.State() == dsEdit || T.State() == dsInsert) {
                T.Cancel();
            }
            return std::string("refused: ") + E.what();
        }
        return {};
    }

    // What holds for the paged table whatever others wrote: the cursor within its records,
    // the ends where the records end, no blank record, no record twice.
    std::string CheckAlone(const TOp& Op) {
        TTable& T = *FPaged;
        // Numbered from the end, within the estimate; else within the count.
        const bool FromEnd = T.NumberedFromEnd();
        const int Count = FromEnd ? int(T.RecordCountEstimate().Records) : T.RecordCount();
        const int No = FromEnd ? T.ShownRecNo() : T.RecNo();
        if (No < (Count ? 1 : 0) || No > Count) {
            return "record number " + std::to_string(No) + " of " + std::to_string(Count) +
                   (FromEnd ? " numbered from the end" : "");
        }
        // (Read whole, a record may show the NULL key another program gave it.)
        const bool NullKeys = FKind == kkNullableInteger && !T.Paging();
        if (Count > 0 && T.FieldByName("k")->IsNull() && !NullKeys) {
            return "a blank record at " + std::to_string(No) + " of " + std::to_string(Count);
        }
        if ((Op.Kind == opLast && !T.Eof()) || (Op.Kind == opFirst && !T.Bof())) {
            return "not at the end after " + Describe(Op);
        }
        if (Op.Kind == opWalk) {
            std::set<std::string> Seen;
            int Walked = 0;
            for (T.First(); !T.Eof(); T.Next()) {
                ++Walked;
                if (T.FieldByName("k")->IsNull()) {
                    if (NullKeys) {
                        continue;
                    }
                    return "a blank record walking, at " + std::to_string(T.RecNo());
                }
                std::string Key = T.FieldByName("k")->AsString();
                if (FKind == kkComposite) {
                    Key += "|" + T.FieldByName("k2")->AsString();
                }
                if (FKind == kkDateTime && !TestsOnServer()) {
                    // A moment stored as text and as a number is two records of one key text.
                    Key = Row(T);
                }
                // Sorted, a record whose sorted value another user changed may be met again
                // at its new place (or not at all) until Refresh: the walk is checked for
                // blanks and its end only.
                if (!Seen.insert(Key).second && T.SortField().empty()) {
                    return "record " + Key + " walked twice";
                }
                if (Walked > 1000) {
                    return "the walk does not end";
                }
            }
            if (Walked != T.RecordCount() && T.SortField().empty()) {
                return "walked " + std::to_string(Walked) + " records of " +
                       std::to_string(T.RecordCount());
            }
        }
        return {};
    }

    std::string Step(const TOp& Op) {
        switch (Op.Kind) {
        case opOtherInsert:
            OtherWrites(InsertSql(Op.A, Op.B % 5, Op.B % 11));
            return {};
        case opOtherUpdate:
            OtherWrites("UPDATE \"t\" SET \"v\" = 'other', \"n\" = " + std::to_string(Op.B % 10) +
                        " WHERE " + NthRow(Op.A));
            return {};
        case opOtherRekey: {
            // Another program may give a record a NULL key where the database lets it.
            const bool Null = FKind == kkNullableInteger && !TestsOnServer() && Op.B % 4 == 0;
            OtherWrites("UPDATE \"t\" SET \"k\" = " +
                        (Null ? std::string("NULL") : KeyLiteral(FKind, MakeKey(FKind, Op.B).K)) +
                        " WHERE " + NthRow(Op.A));
            return {};
        }
        case opOtherDelete:
            OtherWrites("DELETE FROM \"t\" WHERE " + NthRow(Op.A));
            return {};
        default:
            break;
        }
        if (FDiverged) {
            return StepDiverged(Op);
        }
        const std::string PagedRefusal = Apply(*FPaged, Op);
        const std::string WholeRefusal = Apply(*FWhole, Op);
        if (PagedRefusal.empty() != WholeRefusal.empty()) {
            return "paged: " + (PagedRefusal.empty() ? "done" : PagedRefusal) +
                   "; read whole: " + (WholeRefusal.empty() ? "done" : WholeRefusal);
        }
        if (Op.Kind == opCount && FPaged->RecordCount() != FWhole->RecordCount()) {
            return "RecordCount " + std::to_string(FPaged->RecordCount()) + ", read whole " +
                   std::to_string(FWhole->RecordCount());
        }
        if (Op.Kind == opWalk) {
            const std::vector<std::string> Paged = Records(*FPaged), Whole = Records(*FWhole);
            if (Paged != Whole) {
                return "records paged:" + Join(Paged) + "\n  read whole:" + Join(Whole);
            }
        }
        return ComparePlaces(Op);
    }

    std::string StepDiverged(const TOp& Op) {
        FOrigin.reset(); // others' writes moved records: numbered afresh from here
        switch (Op.Kind) {
        case opRefresh: {
            Apply(*FPaged, Op);
            Apply(*FWhole, Op);
            FDiverged = false;
            FPaged->First();
            FWhole->First();
            const std::vector<std::string> Paged = Records(*FPaged), Whole = Records(*FWhole);
            if (Paged != Whole) {
                return "after Refresh, records paged:" + Join(Paged) +
                       "\n  read whole:" + Join(Whole);
            }
            return {};
        }
        case opEdit:
        case opDelete: {
            // On a record that another user deleted: refused in words, nothing changed.
            if (FPaged->IsEmpty() || StillThere()) {
                return {}; // a change that goes through would make the two databases differ
            }
            std::string Refusal;
            try {
                if (Op.Kind == opDelete) {
                    FPaged->Delete();
                } else {
                    FPaged->Edit();
                    FPaged->FieldByName("v")->SetAsString("gone"); // a change, to be written
                    FPaged->Post();
                }
            } catch (const EDatabaseError& E) {
                FPaged->Cancel();
                Refusal = E.what();
            }
            if (Refusal.find("another user") == std::string::npos) {
                return "on a record another user deleted or re-keyed: " +
                       (Refusal.empty() ? std::string("done") : Refusal);
            }
            return CheckAlone(Op);
        }
        case opRekey:
        case opInsert:
        case opAppend:
        case opFilter:
        case opSort:
            return {}; // would make the two databases differ
        default:
            Apply(*FPaged, Op);
            return CheckAlone(Op);
        }
    }

    bool StillThere() {
        if (FPaged->FieldByName("k")->IsNull()) {
            return true; // (not tried: which of the NULL keys it is, no key says)
        }
        const std::string Key = FPaged->FieldByName("k")->AsString();
        std::string Where = "\"k\" = " + KeyLiteral(FKind, Key);
        if (FKind == kkDateTime && !TestsOnServer()) {
            // Stored as text or as a number, the record reads the same moment.
            Where = "(CASE WHEN typeof(\"k\") IN ('integer', 'real') THEN datetime(\"k\", "
                    "'auto') ELSE datetime(\"k\") END) = '" +
                    Key + "'";
        }
        if (FKind == kkComposite) {
            Where += " AND \"k2\" = '" + FPaged->FieldByName("k2")->AsString() + "'";
        }
        return !SqlRowsAt(FLocations[0], "SELECT 1 FROM \"t\" WHERE " + Where).empty();
    }
};

// Sorted: with Sort steps among the others.
std::vector<TOp> MakeOps(unsigned Seed, size_t Length, const TProfile& Profile, bool Sorted) {
    std::mt19937 Random(Seed * 7919u + 1);
    std::vector<int> Weights(Profile.Weights.begin(), Profile.Weights.end());
    // (Unsorted, the Sort step's weight is left out: the sequences stay those of the seeds.)
    if (Sorted) {
        Weights.push_back(1);
    }
    std::discrete_distribution<int> Pick(Weights.begin(), Weights.end());
    std::vector<TOp> Ops;
    for (size_t I = 0; I < Length; ++I) {
        TOp Op{TOpKind(Pick(Random)), int(Random() % 1000), int(Random() % 1000),
               Random() % 5 == 0};
        Ops.push_back(Op);
    }
    return Ops;
}

// The shortest sequence that still fails, found by leaving out steps while it does (bounded
// in time).
std::vector<TOp> Shrink(TModelRun& Run, unsigned Seed, std::vector<TOp> Ops, int Failed,
                        std::string& Failure, const TOp* Sort) {
    Ops.resize(size_t(Failed) + 1);
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (size_t Chunk = Ops.size() / 2; Chunk >= 1; Chunk /= 2) {
        for (size_t At = 0; At + Chunk <= Ops.size();) {
            if (std::chrono::steady_clock::now() > Until) {
                return Ops;
            }
            std::vector<TOp> Fewer = Ops;
            Fewer.erase(Fewer.begin() + long(At), Fewer.begin() + long(At + Chunk));
            std::string Words;
            const int F = Run.Run(Seed, Fewer, Words, Sort);
            if (F >= 0) {
                Fewer.resize(size_t(F) + 1);
                Ops = std::move(Fewer);
                Failure = Words;
            } else {
                At += Chunk;
            }
        }
        if (Chunk == 1) {
            break;
        }
    }
    return Ops;
}

} // namespace

const TProfile Everything = {{3, 6, 4, 3, 4, 4, 2, 3, 2, 3, 2, 2, 1, 2, 2, 3, 1, 1, 1, 1}, 30};
const TProfile FromTheEnd = {{1, 4, 6, 6, 5, 1, 1, 2, 1, 2, 1, 2, 1, 4, 1, 5, 2, 1, 1, 2}, 70};

void PrintTo(const TKeyCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

const std::vector<TKeyCase>& KeyCases() {
    static const std::vector<TKeyCase> Cases = {
        {"Integer", kkInteger},       {"Text", kkText},           {"Caseless", kkCaseless},
        {"BinaryText", kkBinaryText}, {"Composite", kkComposite}, {"Decimal", kkDecimal}};
    return Cases;
}

const std::vector<TKeyCase>& ForeignKeyCases() {
    static const std::vector<TKeyCase> Cases = {{"SpacedText", kkSpacedText},
                                                {"NullableInteger", kkNullableInteger},
                                                {"DateTime", kkDateTime},
                                                {"Uuid", kkUuid}};
    return Cases;
}

std::string KeyCaseName(const ::testing::TestParamInfo<TKeyCase>& Info) {
    return std::string(Info.param.Name);
}

void RunSequences(const TKeyCase& Case, const std::string& PagedLocation,
                  const std::string& WholeLocation, const TProfile& Profile) {
    if (!QCoreApplication::instance()) {
        // The event loop that the background counts answer through (the Events step).
        static int Argc = 1;
        static char Name[] = "paged_model";
        static char* Argv[] = {Name, nullptr};
        static QCoreApplication App(Argc, Argv);
    }
    if (Case.Kind == kkCaseless && TestsOnServer() &&
        SqlRowsAt(PagedLocation, "SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu'")
            .empty()) {
        GTEST_SKIP() << "the server has no ICU collations";
    }
    if (KeyColumns(Case.Kind).empty()) {
        GTEST_SKIP() << "no such key type on " << TestEngineName();
    }
    // The first seeds in the key's order; from 101 on, sorted from the start by a column the
    // seed picks, with Sort steps among the others.
    std::vector<unsigned> Seeds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (unsigned S = 101; S <= 112; ++S) {
        Seeds.push_back(S);
    }
    if (const char* One = std::getenv("SIEVORA_PAGED_SEED")) {
        Seeds = {unsigned(std::atoi(One))}; // one seed again, each step traced
        Trace = true;
    } else if (const char* More = std::getenv("SIEVORA_PAGED_SEEDS")) {
        const unsigned Extra = unsigned(std::atoi(More));
        for (unsigned S = 0; S < Extra; ++S) {
            Seeds.push_back(1000 + S);
            Seeds.push_back(100000 + S);
        }
    }
    TModelRun Run(Case.Kind, PagedLocation, WholeLocation, Profile);
    for (unsigned Seed : Seeds) {
        const bool Sorted = (Seed > 100 && Seed < 1000) || Seed >= 100000;
        const TOp Sort{opSort, int(Seed % 4 ? Seed % 4 : 1), int(Seed / 4 % 2)};
        const std::vector<TOp> Ops = MakeOps(Seed, 60, Profile, Sorted);
        std::string Failure;
        const int Failed = Run.Run(Seed, Ops, Failure, Sorted ? &Sort : nullptr);
        if (Failed < 0) {
            continue;
        }
        const std::vector<TOp> Shortest =
            Shrink(Run, Seed, Ops, Failed, Failure, Sorted ? &Sort : nullptr);
        std::ostringstream Steps;
        if (Sorted) {
            Steps << " (sorted first: " << Describe(Sort) << ")";
        }
        for (const TOp& Op : Shortest) {
            Steps << " " << Describe(Op);
        }
        ADD_FAILURE() << Case.Name << " seed " << Seed << ": shortest failing sequence ("
                      << Shortest.size() << " steps):" << Steps.str() << "\n  " << Failure;
        return;
    }
}

} // namespace paged_model
