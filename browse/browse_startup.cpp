// Start-up of the browser: arguments, the alias, the window and the loop.
#include "browse_startup.h"

#include "browse_database.h"
#include "browser_form.h"

#include "database_aliases.h"
#include "dialogs.h"
#include "forms.h"

#include <QApplication>
#include <QComboBox>

#include <filesystem>
#include <iostream>
#include <memory>

// Carries the browser from its command line to its exit code. RunBrowser takes the location from
// the arguments or from DefaultBrowseDatabase, defines the alias, builds the form on it and opens
// a table before showing the window and entering the loop. A database that cannot be opened, or a
// table that cannot, ends the run with 1 before the window is shown. DefaultBrowseDatabase returns
// its first candidate when none exists, so the failure to open names a path.
std::string DefaultBrowseDatabase() {
    const std::filesystem::path Beside = DefaultDbDemosPath();
    const std::filesystem::path Dir = Beside.parent_path();
    for (const std::filesystem::path& P : {Beside, Dir / ".." / "sievora-demo" / "dbdemos.sqlite",
                                           Dir / ".." / "demo" / "dbdemos.sqlite"}) {
        if (std::filesystem::exists(P)) {
            // Resolves the ".." parts, so without symbolic links /x/bin/../demo/dbdemos.sqlite
            // becomes /x/demo/dbdemos.sqlite.
            return std::filesystem::weakly_canonical(P).string();
        }
    }
    return Beside.string();
}

int RunBrowser(int argc, char** argv) {
    if (argc > 3 ||
        (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::cerr << "usage: sievora-browse [DATABASE] [TABLE]\n"
                     "  DATABASE  an SQLite file, or postgresql://user@host:port/name\n"
                     "            (default: the demonstration's sample database)\n"
                     "  TABLE     the table or view shown first (default: the first one)\n";
        // argc counts the program's name, so more than two arguments is a usage error with code 2,
        // while a plain request for help succeeds with 0.
        return argc > 3 ? 2 : 0;
    }
    // The program's own QApplication, unless one runs already (the browser started in a test).
    std::unique_ptr<QApplication> OwnApp;
    // Qt allows one application object at a time. OwnApp is declared before Program and Form, so
    // on every return it is destroyed after them.
    if (!QApplication::instance()) {
        OwnApp = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setApplicationName("sievora-browse");
    QApplication::setOrganizationName("Sievora");
    TApplication Program;
    Program.Initialize();
    const std::string Location = argc > 1 ? argv[1] : DefaultBrowseDatabase();
    std::string Alias;
    try {
        Alias = BrowseAliasName(Location);
        DefineBrowseAlias(Alias, Location);
    } catch (const std::exception& E) {
        MessageDlg("Sievora Browse cannot open the database.\n\n" + std::string(E.what()), mtError,
                   {mbOK}, 0);
        return 1;
    }
    auto Form = std::make_unique<TBrowserForm>(nullptr, Alias);
    // Must come before item 0 is read below as the default table.
    if (Form->TableChooser()->count() == 0) {
        MessageDlg("The database '" + Alias + "' holds no table.", mtInformation, {mbOK}, 0);
        return 1;
    }
    const std::string First =
        argc > 2 ? argv[2] : Form->TableChooser()->itemData(0).toString().toStdString();
    // No message is added here on failure; the run just ends with 1.
    if (!Form->OpenTable(First)) {
        return 1;
    }
    Form->Show();
    const int Code = QApplication::exec();
    Form.reset(); // before the application objects it uses
    return Code;
}
