// Numbers in SQLite date, date-time and time columns, stored there by another program, are read
// as SQLite's own date(x, 'auto'), datetime(x, 'auto') and time(x, 'auto') read them (a Julian
// day, or else Unix seconds): read whole, a page at a time and through Qt SQL, filtered in the
// database, and written back in the text form when changed.
#include "database_aliases.h"
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

struct TNumber {
    double Value;
    bool Integer; // stored as an SQLite integer rather than a real
};

// Edges of both ranges and seeded numbers across them, integers and reals.
std::vector<TNumber> Numbers(uint32_t Seed, int Count) {
    std::vector<TNumber> N = {
        {2461400.08, false}, {2461400, true},          {2440587.5, false},
        {1721425.5, false},  {5373484.4999999, false}, {5373484.499999, false},
        {5373484.5, false},  {5373485, true},          {-1, true},
        {-0.5, false},       {-62135596800.0, true},   {253402300799.0, true},
        {1766670912, true},  {1766670912.999, false},  {1766670912.0005, false},
        {1721426, true},     {5373484, true},          {86400.75, false},
    };
    std::mt19937_64 Random(Seed);
    auto Between = [&](double Lo, double Hi) {
        return Lo + (Hi - Lo) * (double(Random() >> 11) / double(uint64_t(1) << 53));
    };
    for (int I = 0; I < Count; ++I) {
        switch (Random() % 5) {
        case 0:
            N.push_back({Between(1721425.5, 5373484.5), false}); // any Julian day
            break;
        case 1:
            N.push_back({Between(2415020.5, 2488069.5), false}); // 1900 to 2100, to the second
            break;
        case 2:
            N.push_back({std::floor(Between(-62135596800.0, 253402300799.0)), true});
            break;
        case 3:
            N.push_back({Between(-62135596800.0, 253402300799.0), false}); // Unix, fractions
            break;
        default:
            N.push_back({std::floor(Between(1721426, 5373485)), true}); // whole Julian days
            break;
        }
    }
    return N;
}

class NumericDates : public ::testing::Test {
  protected:
    TTestDatabase Db{"NUMERIC_DATES", TTestDatabase::tcEmpty, TTestDatabase::teSqliteFile};

    void SetUp() override {
        SqlExecAt(Db.Location(), "CREATE TABLE dates (Id INTEGER PRIMARY KEY, D DATE, "
                                 "DT DATETIME, TM TIME, Note VARCHAR(10))");
    }
    // Stores each number in the date, date-time and time columns, with SQLite's own client, as
    // its class.
    void Store(const std::vector<TNumber>& Numbers) {
        CloseDirectConnection(Db.Location());
        sqlite3* H = nullptr;
        ASSERT_EQ(sqlite3_open(Db.Location().c_str(), &H), SQLITE_OK);
        sqlite3_exec(H, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* S = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(H, "INSERT INTO dates (Id, D, DT, TM) VALUES (?, ?, ?, ?)", -1,
                                     &S, nullptr),
                  SQLITE_OK);
        for (size_t I = 0; I < Numbers.size(); ++I) {
            sqlite3_bind_int64(S, 1, int64_t(I + 1));
            for (int P : {2, 3, 4}) {
                if (Numbers[I].Integer) {
                    sqlite3_bind_int64(S, P, int64_t(Numbers[I].Value));
                } else {
                    sqlite3_bind_double(S, P, Numbers[I].Value);
                }
            }
            ASSERT_EQ(sqlite3_step(S), SQLITE_DONE);
            sqlite3_reset(S);
        }
        sqlite3_finalize(S);
        sqlite3_exec(H, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(H);
    }
    // SQLite's own reading of every row, as the fields show it (the time left out at
    // midnight); rows it puts outside the years 0001 to 9999, which no field holds, are removed.
    struct TShown {
        std::string Date, DateTime, Time;
    };
    std::map<int64_t, TShown> SqliteReading() {
        SqlExecAt(Db.Location(), "DELETE FROM dates WHERE datetime(DT, 'auto') IS NULL OR "
                                 "datetime(DT, 'auto') NOT BETWEEN '0001' AND '9999-12-31 24'");
        std::map<int64_t, TShown> R;
        for (const auto& Row :
             SqlRowsAt(Db.Location(), "SELECT Id, date(D, 'auto'), datetime(DT, 'auto'), "
                                      "time(TM, 'auto') FROM dates")) {
            std::string DateTime = Row[2];
            if (DateTime.size() == 19 && DateTime.compare(10, 9, " 00:00:00") == 0) {
                DateTime.resize(10);
            }
            R[std::stoll(Row[0])] = {Row[1], DateTime, Row[3]};
        }
        return R;
    }
};

TEST_F(NumericDates, AreReadAsSqlitesDateFunctionsReadThem) {
    Store(Numbers(20261225, 3000));
    const auto Expected = SqliteReading();
    ASSERT_GT(Expected.size(), 2900u);
    TAliasDef QtSql = AliasDefinition("NUMERIC_DATES");
    QtSql.DirectReads = false;
    DefineAlias("NUMERIC_DATES_QT", QtSql);
    struct TWay {
        const char* Alias;
        TRowReading Reading;
    };
    for (const TWay& Way : {TWay{"NUMERIC_DATES", rrWhole}, TWay{"NUMERIC_DATES", rrPaged},
                            TWay{"NUMERIC_DATES_QT", rrWhole}}) {
        SCOPED_TRACE(std::string(Way.Alias) + (Way.Reading == rrPaged ? " paged" : " whole"));
        TTable T;
        T.SetDatabaseName(Way.Alias);
        T.SetTableName("dates");
        T.SetRowReading(Way.Reading);
        T.SetPageSize(500);
        T.Open();
        size_t Seen = 0;
        int Wrong = 0;
        for (T.First(); !T.Eof() && Wrong < 10; T.Next(), ++Seen) {
            const TShown& Shown = Expected.at(T.FieldByName("Id")->AsLargeInt());
            const std::string D = T.FieldByName("D")->AsString();
            const std::string DT = T.FieldByName("DT")->AsString();
            const std::string TM = T.FieldByName("TM")->AsString();
            Wrong += D != Shown.Date || DT != Shown.DateTime || TM != Shown.Time;
            EXPECT_EQ(D, Shown.Date) << "Id " << T.FieldByName("Id")->AsString();
            EXPECT_EQ(DT, Shown.DateTime) << "Id " << T.FieldByName("Id")->AsString();
            EXPECT_EQ(TM, Shown.Time) << "Id " << T.FieldByName("Id")->AsString();
        }
        EXPECT_EQ(Seen, Expected.size());
    }
    RemoveAlias("NUMERIC_DATES_QT");
}

// The filter translated for the database reads the numbers alike: a paged table's filtered
// records are those SQLite's own date functions select.
TEST_F(NumericDates, FilterInTheDatabaseSelectsWhatSqlitesDateFunctionsSelect) {
    Store(Numbers(7, 600));
    const auto Expected = SqliteReading();
    TTable T;
    T.SetDatabaseName("NUMERIC_DATES");
    T.SetTableName("dates");
    T.SetRowReading(rrPaged);
    T.Open();
    std::mt19937 Random(11);
    std::vector<TShown> Values;
    for (const auto& [Id, V] : Expected) {
        Values.push_back(V);
    }
    for (int I = 0; I < 40; ++I) {
        const auto& [Date, DateTime, Time] = Values[Random() % Values.size()];
        struct TCase {
            std::string Filter;
            std::string Where;
        };
        const std::string Full = DateTime.size() == 10 ? DateTime + " 00:00:00" : DateTime;
        for (const TCase& C :
             {TCase{"[DT] >= '" + DateTime + "'", "datetime(DT, 'auto') >= '" + Full + "'"},
              TCase{"[DT] < '" + DateTime + "'", "datetime(DT, 'auto') < '" + Full + "'"},
              TCase{"[D] = '" + Date + "'", "date(D, 'auto') = '" + Date + "'"},
              TCase{"NOT ([D] <= '" + Date + "')", "date(D, 'auto') > '" + Date + "'"},
              TCase{"[TM] > '" + Time + "'", "time(TM, 'auto') > '" + Time + "'"}}) {
            T.SetFilter(C.Filter);
            T.SetFiltered(true);
            ASSERT_EQ(T.FilterPlacement(), fpDatabase) << C.Filter;
            EXPECT_EQ(std::to_string(T.RecordCount()),
                      SqlRowsAt(Db.Location(), "SELECT count(*) FROM dates WHERE " + C.Where)[0][0])
                << C.Filter;
        }
    }
}

// A changed date goes back in the text form; an untouched one keeps the number it was; a
// record whose date is Unix seconds can be changed (the check that nobody changed it meanwhile
// reads the number as the record did).
TEST_F(NumericDates, ChangedDateIsWrittenAsTextAndUntouchedOnesKeepTheirNumbers) {
    Store({{2461400.08, false}, {1766670912, true}});
    TTable T;
    T.SetDatabaseName("NUMERIC_DATES");
    T.SetTableName("dates");
    T.Open();
    T.First();
    EXPECT_EQ(T.FieldByName("DT")->AsString(), "2026-12-25 13:55:12");
    T.Edit();
    T.FieldByName("Note")->SetAsString("seen");
    T.Post();
    T.Next();
    EXPECT_EQ(T.FieldByName("DT")->AsString(), "2025-12-25 13:55:12");
    EXPECT_EQ(T.FieldByName("D")->AsString(), "2025-12-25");
    T.Edit();
    T.FieldByName("DT")->SetAsString("2025-12-26 08:00:00");
    T.FieldByName("D")->SetAsString("2025-12-27");
    T.Post();
    EXPECT_EQ(SqlRowsAt(Db.Location(), "SELECT typeof(D), D, typeof(DT), DT, Note FROM dates "
                                       "ORDER BY Id"),
              (std::vector<std::vector<std::string>>{
                  {"real", "2461400.08", "real", "2461400.08", "seen"},
                  {"text", "2025-12-27", "text", "2025-12-26 08:00:00", "NULL"}}));
}

} // namespace

// Text in the forms other programs write into date columns (a date alone in a date-time column,
// a 'T' before the time, a date-time in a date or time column) is filtered in the database as
// the records read it: a paged table's filtered records are those of the table read whole.
TEST_F(NumericDates, TextsInOtherFormsAreFilteredInTheDatabaseAsTheyAreRead) {
    SqlExecAt(Db.Location(),
              "INSERT INTO dates (Id, D, DT, TM) VALUES "
              "(1, '2024-02-01', '2024-02-01', '10:30:00'), "
              "(2, '2024-02-01 10:30:00', '2024-02-01T10:30:00', '2024-02-01 10:30:00'), "
              "(3, '2024-01-31', '2024-01-31 23:59:59', '09:59:59'), "
              "(4, 2460342.0, 2460342.0, 2460342.0), "
              "(5, '2024-02-02', '2024-02-02 00:00:00', '23:00:00')");
    const auto Ids = [&](TRowReading Reading, const std::string& Filter) {
        TTable T;
        T.SetDatabaseName("NUMERIC_DATES");
        T.SetTableName("dates");
        T.SetRowReading(Reading);
        T.Open();
        T.SetFilter(Filter);
        T.SetFiltered(true);
        EXPECT_EQ(T.FilterPlacement(), Reading == rrPaged ? fpDatabase : fpInMemory) << Filter;
        std::vector<std::string> R;
        for (T.First(); !T.Eof(); T.Next()) {
            R.push_back(T.FieldByName("Id")->AsString());
        }
        return R;
    };
    struct TCase {
        const char* Filter;
        std::vector<std::string> Found; // as the records read the values
    };
    const TCase Cases[] = {
        {"[DT] >= '2024-02-01'", {"1", "2", "4", "5"}},
        {"[DT] < '2024-02-01'", {"3"}},
        {"[DT] = '2024-02-01 10:30:00'", {"2"}},
        {"[D] = '2024-02-01'", {"1", "2", "4"}}, // the Julian day is noon of that day
        {"[D] > '2024-02-01'", {"5"}},
        {"[TM] >= '10:00:00'", {"1", "2", "4", "5"}},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(Ids(rrWhole, C.Filter), C.Found) << C.Filter;
        EXPECT_EQ(Ids(rrPaged, C.Filter), C.Found) << C.Filter;
    }
}
