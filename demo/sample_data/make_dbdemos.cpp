// Writes the demonstration's sample database: invented customers, employees and orders in the
// tables "customer.db", "employee.db" and "orders.db". Deterministic: the same file every run.
#include "value_format.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// splitmix64: tiny, portable and the same sequence on every machine.
class TRandom {
  public:
    // The same seed gives the same sequence, which is what makes the output repeatable.
    explicit TRandom(uint64_t Seed) : FState(Seed) {}
    uint64_t Next() {
        // The state is a plain counter that wraps modulo 2^64, as unsigned arithmetic allows; the
        // lines below only mix a copy of it.
        uint64_t Z = (FState += 0x9E3779B97F4A7C15ull);
        Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
        Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
        return Z ^ (Z >> 31);
    }
    // The result lies in 0 to N-1. N must be positive, since 0 would divide by zero.
    int Below(int N) { return static_cast<int>(Next() % static_cast<uint64_t>(N)); }
    // Items must not be empty. Each call uses up one draw.
    template <class T> const T& Pick(const std::vector<T>& Items) {
        return Items[Below(int(Items.size()))];
    }

  private:
    uint64_t FState;
};

// Holds one SQLite connection and turns failed calls into exceptions, so Build needs no result
// checks.
class TDb {
  public:
    explicit TDb(const std::string& Path) {
        if (sqlite3_open(Path.c_str(), &FDb) != SQLITE_OK) {
            throw std::runtime_error("cannot create " + Path + ": " + sqlite3_errmsg(FDb));
        }
    }
    // sqlite3_close refuses while prepared statements remain, so each TInsert must be gone before
    // its TDb.
    ~TDb() { sqlite3_close(FDb); }
    void Exec(const std::string& Sql) {
        char* Err = nullptr;
        if (sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, &Err) != SQLITE_OK) {
            // SQLite allocated this text, so it is copied into the message before being freed.
            std::string Msg = Err ? Err : "unknown error";
            sqlite3_free(Err);
            throw std::runtime_error(Msg + " in: " + Sql);
        }
    }
    sqlite3* Handle() const { return FDb; }

  private:
    sqlite3* FDb = nullptr;
};

// One prepared INSERT; values are bound, so names with quotes need no escaping.
class TInsert {
  public:
    // The SQL uses positional placeholders; the chained calls fill them from left to right.
    TInsert(TDb& Db, const std::string& Sql) : FDb(Db) {
        if (sqlite3_prepare_v2(Db.Handle(), Sql.c_str(), -1, &FStmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string(sqlite3_errmsg(Db.Handle())) + " in: " + Sql);
        }
    }
    ~TInsert() { sqlite3_finalize(FStmt); }
    TInsert& Text(const std::string& V) {
        // Empty text is stored as NULL. A missing state, ship date or PO number reaches the table
        // this way.
        if (V.empty()) {
            sqlite3_bind_null(FStmt, ++FIndex);
        } else {
            // SQLITE_TRANSIENT makes SQLite take its own copy, so V need not outlive the call.
            // Parameters count from 1, hence the increment before use.
            sqlite3_bind_text(FStmt, ++FIndex, V.c_str(), int(V.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    TInsert& Int(int64_t V) {
        sqlite3_bind_int64(FStmt, ++FIndex, V);
        return *this;
    }
    TInsert& Real(double V) {
        sqlite3_bind_double(FStmt, ++FIndex, V);
        return *this;
    }
    void Run() {
        // An INSERT without returned rows ends in SQLITE_DONE; any other result is a failure.
        if (sqlite3_step(FStmt) != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(FDb.Handle()));
        }
        // The statement must be reset before it can be bound again. A reset keeps the old values,
        // so they are cleared too, and FIndex goes back to 0 for the next row.
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
        FIndex = 0;
    }

  private:
    TDb& FDb;
    sqlite3_stmt* FStmt = nullptr;
    int FIndex = 0;
};

// Days since 1970-01-01 to "yyyy-mm-dd", the data layer's form of a date.
std::string DateText(int64_t Days) {
    // For example, day 19358 gives "2023-01-01". Callers add " 00:00:00" where the column holds a
    // date-time.
    return FormatValue(ftDate, TValue{Days});
}

// Rows index these lists by remainder, so a changed length or order alters the generated data.
// Customer 0 is "Blue Dive Shop"; customer 20 starts with "Blue" again but gets second name (140 +
// 1) % 12 = 9, "Water Sports".
const std::vector<std::string> CompanyFirst = {
    "Blue",   "Coral",   "Northwind", "Silver", "Harbor",    "Lagoon",  "Pacific",
    "Summit", "Granite", "Willow",    "Amber",  "Cobalt",    "Maple",   "Juniper",
    "Orchid", "Redwood", "Beacon",    "Falcon", "Tidewater", "Meridian"};
const std::vector<std::string> CompanySecond = {
    "Dive Shop",  "Scuba Supply", "Sports",   "Outfitters",   "Trading Co.", "Marine",
    "Adventures", "Aqua Center",  "Sea Gear", "Water Sports", "Expeditions", "Diving Club"};
const std::vector<std::string> Cities = {
    "Kapaa",  "Freeport", "Bridgetown", "Kingston", "St. Davids",    "Largo",      "Honolulu",
    "Nassau", "Belize",   "Marathon",   "Paget",    "Christiansted", "Santa Cruz", "Eugene"};
// Three of the eight entries are empty, so some US customers have no state.
const std::vector<std::string> States = {"HI", "FL", "CA", "OR", "TX", "", "", ""};
const std::vector<std::string> Countries = {"US",     "Bahamas",  "Jamaica", "Bermuda",
                                            "Belize", "Barbados", "Fiji",    "Canada"};
const std::vector<std::string> Streets = {"Harbor Rd.", "Ocean Ave.", "Reef Lane", "Palm St.",
                                          "Bay Drive",  "Coral Way",  "Main St.",  "Shore Blvd."};
const std::vector<std::string> FirstNames = {
    "Ada",   "Bruno", "Clara",  "Dmitri", "Elena", "Felix", "Greta", "Hugo", "Ines",  "Jonas",
    "Karin", "Lucas", "Mirela", "Nils",   "Olga",  "Pavel", "Quinn", "Rosa", "Sven",  "Tessa",
    "Umar",  "Vera",  "Walt",   "Xenia",  "Yusuf", "Zelda", "Arlo",  "Bea",  "Cyril", "Dora"};
const std::vector<std::string> LastNames = {
    "Abernathy", "Brandt",   "Castell",   "Dunmore", "Ellison",  "Fairweather",
    "Gorski",    "Halloran", "Ivers",     "Jansen",  "Kowal",    "Lindqvist",
    "Marchetti", "Novak",    "Oyelaran",  "Petrov",  "Quaid",    "Rasmussen",
    "Sorensen",  "Tamura",   "Underhill", "Vasquez", "Whitlock", "Yamada"};
const std::vector<std::string> PaymentMethods = {"Credit", "Cash", "Check", "Visa",
                                                 "AmEx",   "MC",   "COD"};
// SQLite does not enforce the length in VARCHAR(n), so entries must fit their column by
// themselves: "US Mail" just fills the 7 of ShipVIA.
const std::vector<std::string> ShipVias = {"UPS", "US Mail", "Fed Ex", "DHL", "Emery"};
const std::vector<std::string> Terms = {"Net 30", "Net 15", "FOB", "Prepay", "COD"};

// Orders draw their customer and employee below these counts, so both tables must be filled
// completely first.
constexpr int CustomerCount = 50;
constexpr int EmployeeCount = 40;
constexpr int OrderCount = 200;

// Creates the three tables, then fills customers, employees and orders in that order, because
// orders reuse the numbers, cities and names collected on the way.
void Build(TDb& Db) {
    // All rows share this one sequence: adding, dropping or moving a draw changes everything after
    // it.
    TRandom Rnd(19950314);
    // With this journal mode no separate write-ahead file is left, so the single file can be
    // renamed on its own.
    Db.Exec("PRAGMA journal_mode = DELETE");
    // One transaction covers everything, which spares a commit for each row and leaves nothing
    // committed if a step raises.
    Db.Exec("BEGIN");
    // Declared types follow the engine's mapping: FLOAT -> float field, INTEGER -> integer,
    // DATETIME -> date-time, MONEY -> currency, VARCHAR(n) -> string of size n.
    Db.Exec(R"(CREATE TABLE "customer.db" (
        CustNo FLOAT NOT NULL PRIMARY KEY,
        Company VARCHAR(30),
        Addr1 VARCHAR(30),
        City VARCHAR(15),
        State VARCHAR(20),
        Country VARCHAR(20),
        Phone VARCHAR(15),
        TaxRate FLOAT,
        LastInvoiceDate DATETIME))");
    // The quotes are needed: without them the dot would separate a schema name from a table name.
    Db.Exec(R"(CREATE TABLE "employee.db" (
        EmpNo INTEGER NOT NULL PRIMARY KEY,
        LastName VARCHAR(20),
        FirstName VARCHAR(15),
        PhoneExt VARCHAR(4),
        HireDate DATETIME,
        Salary FLOAT))");
    // SQLite checks REFERENCES only when foreign keys are switched on, and this code does not do
    // so. The links hold because both numbers are taken from rows already inserted.
    Db.Exec(R"(CREATE TABLE "orders.db" (
        OrderNo FLOAT NOT NULL PRIMARY KEY,
        CustNo FLOAT NOT NULL REFERENCES "customer.db"(CustNo),
        SaleDate DATETIME,
        ShipDate DATETIME,
        EmpNo INTEGER NOT NULL REFERENCES "employee.db"(EmpNo),
        ShipToContact VARCHAR(20),
        ShipToCity VARCHAR(15),
        PO VARCHAR(15),
        Terms VARCHAR(6),
        PaymentMethod VARCHAR(7),
        ItemsTotal MONEY,
        TaxRate FLOAT,
        Freight MONEY,
        AmountPaid MONEY,
        ShipVIA VARCHAR(7)))");

    // Both vectors grow together, so one index gives a customer's number and city.
    std::vector<int64_t> CustNos;
    std::vector<std::string> CustCities;
    {
        TInsert Ins(Db, R"(INSERT INTO "customer.db" VALUES (?,?,?,?,?,?,?,?,?))");
        for (int I = 0; I < CustomerCount; ++I) {
            // The step of 37 exceeds the largest random addition, 19, so numbers rise and never
            // repeat: the first lies in 1221 to 1240, the second in 1258 to 1277.
            const int64_t CustNo = 1221 + 37 * I + Rnd.Below(20);
            // One name carries an apostrophe so that quoting is exercised end to end.
            std::string Company = I == 7
                                      ? std::string("O'Malley's Reef Divers")
                                      : CompanyFirst[I % CompanyFirst.size()] + " " +
                                            CompanySecond[(I * 7 + I / 12) % CompanySecond.size()];
            const std::string City = Rnd.Pick(Cities);
            const std::string Country = Rnd.Pick(Countries);
            // Only a US customer draws a state, so the number of draws differs between rows.
            const std::string State = Country == "US" ? Rnd.Pick(States) : std::string();
            char Phone[48];
            std::snprintf(Phone, sizeof Phone, "%03d-%03d-%04d", 200 + Rnd.Below(700),
                          100 + Rnd.Below(900), Rnd.Below(10000));
            // Tax rates in hundredths of a percent: 0, 4.5, 6, 8.25, 7.25.
            const int TaxRates[] = {0, 0, 450, 600, 825, 725};
            // Zero fills two of the six places, making it twice as likely as each other rate.
            const int Tax = TaxRates[Rnd.Below(6)];
            // The date falls between 2023-01-01 and 2024-08-22, 599 days later.
            const int64_t Invoice = EncodeDate(2023, 1, 1) + Rnd.Below(600);
            // The INSERT names no columns, so these calls must follow the order of the CREATE
            // TABLE.
            Ins.Real(double(CustNo))
                .Text(Company)
                .Text(std::to_string(1 + Rnd.Below(9000)) + " " + Rnd.Pick(Streets))
                .Text(City)
                .Text(State)
                .Text(Country)
                .Text(Phone)
                .Real(Tax / 100.0)
                .Text(DateText(Invoice) + " 00:00:00")
                .Run();
            CustNos.push_back(CustNo);
            CustCities.push_back(City);
        }
    }

    std::vector<int64_t> EmpNos;
    std::vector<std::string> EmpFirst;
    {
        TInsert Ins(Db, R"(INSERT INTO "employee.db" VALUES (?,?,?,?,?,?))");
        int64_t EmpNo = 2;
        for (int I = 0; I < EmployeeCount; ++I) {
            // Steps of 5 through 24 names visit each one before repeating. Employee 24 has the
            // last name of employee 0, but the first names differ: "Vera" and "Dmitri".
            std::string Last =
                I == 11 ? std::string("O'Brien") : LastNames[(I * 5) % LastNames.size()];
            const std::string First = FirstNames[(I * 7 + 3) % FirstNames.size()];
            const int64_t Hire = EncodeDate(2010, 1, 1) + Rnd.Below(4500);
            const int64_t Salary = 25000 + 500 * Rnd.Below(100);
            Ins.Int(EmpNo)
                .Text(Last)
                .Text(First)
                .Text(std::to_string(100 + Rnd.Below(800)))
                .Text(DateText(Hire) + " 00:00:00")
                .Real(double(Salary))
                .Run();
            EmpNos.push_back(EmpNo);
            EmpFirst.push_back(First);
            // Numbers grow by 1 to 4, so they stay unique but have gaps; orders must take them
            // from EmpNos.
            EmpNo += 1 + Rnd.Below(4);
        }
    }

    {
        TInsert Ins(Db, R"(INSERT INTO "orders.db" VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?))");
        const int64_t FirstSale = EncodeDate(2021, 1, 4);
        for (int I = 0; I < OrderCount; ++I) {
            const int64_t OrderNo = 1003 + I;
            const int C = Rnd.Below(CustomerCount);
            const int E = Rnd.Below(EmployeeCount);
            const int64_t Sale = FirstSale + Rnd.Below(1400);
            // Most orders ship within two weeks; every ninth has not shipped yet.
            const bool Shipped = I % 9 != 4;
            // The day is drawn even for an unshipped order, whose ShipDate is then bound as NULL.
            const int64_t Ship = Sale + 1 + Rnd.Below(14);
            const int64_t ItemsCents = 1000 + int64_t(Rnd.Below(2000000));
            const int TaxRates[] = {0, 0, 450, 600, 825};
            const int Tax = TaxRates[Rnd.Below(5)];
            const int64_t FreightCents = int64_t(Rnd.Below(20000));
            // Money is reckoned in whole cents, and the division drops fractions. Items of 10000
            // cents at rate 825 give 825 cents of tax, so 10825 before freight.
            const int64_t Total = ItemsCents + ItemsCents * Tax / 10000 + FreightCents;
            // About a third of the orders are wholly unpaid and the rest fully paid; there are no
            // part payments.
            const int64_t Paid = Rnd.Below(3) == 0 ? 0 : Total;
            std::string Po;
            if (Rnd.Below(3) != 0) {
                Po = "PO-" + std::to_string(10000 + Rnd.Below(90000));
            }
            // ItemsTotal is stored without tax and freight; the full sum shows only in AmountPaid.
            Ins.Real(double(OrderNo))
                .Real(double(CustNos[C]))
                .Text(DateText(Sale) + " 00:00:00")
                .Text(Shipped ? DateText(Ship) + " 00:00:00" : std::string())
                .Int(EmpNos[E])
                .Text(EmpFirst[(E + 3) % EmpFirst.size()] + " " + LastNames[C % LastNames.size()])
                .Text(CustCities[C])
                .Text(Po)
                .Text(Rnd.Pick(Terms))
                .Text(PaymentMethods[(I + Rnd.Below(3)) % PaymentMethods.size()])
                .Real(double(ItemsCents) / 100.0)
                .Real(Tax / 100.0)
                .Real(double(FreightCents) / 100.0)
                .Real(double(Paid) / 100.0)
                .Text(ShipVias[(I * 3 + Rnd.Below(2)) % ShipVias.size()])
                .Run();
        }
    }
    Db.Exec("COMMIT");
}

} // namespace

// Returns 2 for wrong usage, 1 when building or moving the file fails, and 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.sqlite>\n", argv[0]);
        return 2;
    }
    const std::string Out = argv[1];
    // The database is built under a temporary name beside the target, so a failed build leaves an
    // existing output file untouched.
    const std::string Tmp = Out + ".tmp";
    // A leftover from an interrupted run would make CREATE TABLE fail. It is normal for the file
    // not to exist, so the result is ignored.
    std::remove(Tmp.c_str());
    try {
        {
            // The inner block closes the connection before the rename below.
            TDb Db(Tmp);
            Build(Db);
        }
        if (std::rename(Tmp.c_str(), Out.c_str()) != 0) {
            throw std::runtime_error("cannot move " + Tmp + " to " + Out);
        }
    } catch (const std::exception& E) {
        // Unwinding has already closed the database here, so the partial file can be removed.
        std::remove(Tmp.c_str());
        std::fprintf(stderr, "make_dbdemos: %s\n", E.what());
        return 1;
    }
    return 0;
}
