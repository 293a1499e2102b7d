// Writes the browser's pictures for the documentation, offscreen, from the real window over a
// database of the kind people keep (customers with 14 TEXT columns, a foreign key to a table of
// countries, names in several scripts, NULLs beside empty texts), written here with SQLite:
// browsing, in criteria mode with typed operators, and the found records sorted by a column.
// Usage: browse_screenshots <output folder>.
#include "browse_database.h"
#include "browser_form.h"

#include "db_grid.h"
#include "forms.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Writes a fresh SQLite database, opens the real browser window on it and saves three pictures of
// it. The steps in main build on one another: the criteria are typed into the open table, then
// executed, and the found records are sorted by a click on a title. Settle runs the event loop for
// about 100 ms between steps, so that queued events and paints are done before the next key, click
// or picture. The helpers throw on failure, and main turns that into a message and exit code 1.
void Settle() {
    for (int I = 0; I < 5; ++I) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

void Save(TBrowserForm* Form, const std::string& Path) {
    Settle();
    // The output folder is not created by this program; if it is missing, save returns false and
    // the run ends here.
    if (!Form->Widget()->grab().save(QString::fromStdString(Path))) {
        throw std::runtime_error("cannot write " + Path);
    }
    std::printf("wrote %s\n", Path.c_str());
}

void TypeInto(TBrowserForm* Form, const std::string& Field, const std::string& Text) {
    TWinControl* C = Form->Record().ControlOf(Field);
    if (!C) {
        throw std::runtime_error("no control for " + Field);
    }
    // The keys below go to whichever widget has the focus, not to C itself, so the focus must be
    // set and its events handled first.
    C->SetFocus();
    Settle();
    QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(Text));
    Settle();
}

// The customers of a small shop and the countries they live in.
std::string WriteShop(const std::string& Folder) {
    const std::string Path = Folder + "/shop.sqlite";
    // A file left by an earlier run would make CREATE TABLE fail; a missing one is no error here.
    std::filesystem::remove(Path);
    sqlite3* Db = nullptr;
    sqlite3_open(Path.c_str(), &Db);
    // The people table is TEMP, so it goes with this connection and never reaches the file. Each
    // customer takes the person numbered i * 7 % 10: id 1 gets 7 (Omar), id 2 gets 4 (Eleni), and
    // any ten ids in a row use all ten people. The order of the CASE branches counts: id 143
    // divides by both 11 and 13 and gets a NULL phone, not an empty one. Days run from 1 to 28, so
    // every date exists in its month.
    const char* Sql =
        "BEGIN;"
        "CREATE TABLE countries (code TEXT PRIMARY KEY, iso3 TEXT, country_name TEXT);"
        "INSERT INTO countries VALUES ('NO', 'NOR', 'Norway'), ('JP', 'JPN', '日本'), "
        "('GR', 'GRC', 'Ελλάδα'), ('EG', 'EGY', 'مصر'), ('PE', 'PER', 'Peru');"
        "CREATE TABLE customers (id INTEGER PRIMARY KEY, first_name TEXT, last_name TEXT, "
        "company TEXT, phone TEXT, email TEXT, city TEXT, country TEXT REFERENCES "
        "countries(code), street TEXT, postcode TEXT, job_title TEXT, created TEXT, "
        "status TEXT, notes TEXT);"
        "CREATE TEMP TABLE people (k INTEGER, first TEXT, last TEXT, city TEXT, country TEXT);"
        "INSERT INTO people VALUES (0, 'Ola', 'Nordmann', 'Oslo', 'NO'), (1, 'Kari', 'Hansen', "
        "'Bergen', 'NO'), (2, 'Yuki', '佐藤', 'Tokyo', 'JP'), (3, 'Haruto', '田中', 'Osaka', "
        "'JP'), "
        "(4, 'Eleni', 'Παπαδοπούλου', 'Athens', 'GR'), (5, 'Nikos', 'Γεωργίου', 'Patras', 'GR'), "
        "(6, 'Amira', 'حسن', 'Cairo', 'EG'), (7, 'Omar', 'محمد', 'Giza', 'EG'), "
        "(8, 'Lucía', 'Quispe', 'Lima', 'PE'), (9, 'Mateo', 'Flores', 'Cusco', 'PE');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2400) "
        "INSERT INTO customers (id, first_name, last_name, email, phone, street, city, "
        "postcode, country, company, job_title, created, status, notes) "
        "SELECT i, p.first, p.last, lower(p.first) || '.' || i || '@example.org', CASE WHEN "
        "i % 11 = 0 THEN NULL WHEN i % 13 = 0 THEN '' ELSE '+47 ' || (40000000 + i * 7919 % "
        "9999999) END, (i % 180 + 1) || ' Harbour "
        "Road', p.city, printf('%04d', 1000 + i * 37 % 8999), p.country, CASE i % 4 WHEN 0 "
        "THEN 'Acme AS' WHEN 1 THEN 'Nordic Ltd' WHEN 2 THEN CASE WHEN i % 8 = 2 THEN NULL "
        "ELSE '' END ELSE 'Andes Trading' END, CASE i % 3 WHEN 0 THEN 'Engineer' WHEN 1 THEN "
        "'Buyer' ELSE 'Manager' END, "
        "printf('2024-%02d-%02d 09:%02d:00', 1 + i % 12, 1 + i % 28, i % 60), CASE WHEN i % 9 "
        "= 0 THEN 'closed' ELSE 'active' END, CASE WHEN i % 25 = 0 THEN 'Prefers e-mail' WHEN i % "
        "3 = 0 "
        "THEN '' END "
        "FROM n JOIN people p ON p.k = i * 7 % 10;"
        "COMMIT;";
    char* Error = nullptr;
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, &Error) != SQLITE_OK) {
        // Copied before sqlite3_free releases the text that SQLite allocated.
        const std::string Message = Error ? Error : "?";
        sqlite3_free(Error);
        sqlite3_close(Db);
        throw std::runtime_error(Message);
    }
    sqlite3_close(Db);
    return Path;
}

// Finds the column by the title shown, not by position, and clicks it as a user would; the first
// match is taken.
void ClickTitle(TBrowserForm* Form, const std::string& Title) {
    auto* View = qobject_cast<QTableView*>(Form->Grid()->Widget());
    for (int C = 0; C < View->model()->columnCount(); ++C) {
        if (View->model()->headerData(C, Qt::Horizontal).toString().toStdString() == Title) {
            QHeaderView* H = View->horizontalHeader();
            // The header's viewport is what receives the mouse. The click falls 10 pixels inside
            // the section, clear of the border where a press can start a resize.
            QTest::mouseClick(H->viewport(), Qt::LeftButton, {},
                              QPoint(H->sectionViewportPosition(C) + 10, H->height() / 2));
            return;
        }
    }
    throw std::runtime_error("no column " + Title);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: browse_screenshots <output folder>\n");
        return 2;
    }
    QApplication App(argc, argv);
    TApplication Program;
    Program.Initialize();
    const std::string Out = argv[1];
    try {
        const std::string Folder = std::filesystem::temp_directory_path() / "sievora_screenshots";
        std::filesystem::create_directories(Folder);
        // Settings of the pictures' own, not the user's.
        setenv("XDG_CONFIG_HOME", (Folder + "/config").c_str(), 1);
        // Cleared before the form is made, so that nothing kept by an earlier run shows in the
        // pictures.
        std::filesystem::remove_all(Folder + "/config");
        const std::string Db = WriteShop(Folder);
        const std::string Alias = BrowseAliasName(Db);
        // The form is given only the alias name, so the alias has to be defined first.
        DefineBrowseAlias(Alias, Db);
        TBrowserForm Form(nullptr, Alias);
        Form.OpenTable("customers");
        Form.Show();
        Form.Widget()->activateWindow();
        // Without an active window no widget has the focus, and TypeInto would have nowhere to
        // send its keys.
        if (!QTest::qWaitForWindowActive(Form.Widget())) {
            throw std::runtime_error("the window did not become active");
        }
        Save(&Form, Out + "/browse-table.png");
        Form.Action("Get Criteria")->trigger();
        TypeInto(&Form, "city", "Oslo;Tokyo;Lima");
        // Narrows the cities further: id 6 (Tokyo, 2024-07-07) meets both conditions, id 4 (Lima,
        // 2024-05-05) only the one on the city.
        TypeInto(&Form, "created", ">=2024-06-01");
        Save(&Form, Out + "/browse-criteria.png");
        Form.Action("Execute")->trigger();
        // Lets the events of the search run before the title is clicked, so that the sort comes
        // after it.
        Settle();
        ClickTitle(&Form, "last_name");
        Save(&Form, Out + "/browse-filtered.png");
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    return 0;
}
