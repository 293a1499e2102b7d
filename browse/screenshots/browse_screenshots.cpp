// Writes the browser's pictures for the documentation, offscreen, from the real window over the
// demonstration's sample database: browsing, in criteria mode with typed operators, filtered.
// Usage: browse_screenshots <output folder>; run beside sievora-browse (its database copy).
#include "browse_database.h"
#include "browse_startup.h"
#include "browser_form.h"

#include "forms.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

void Settle() {
    for (int I = 0; I < 5; ++I) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

void Save(TBrowserForm* Form, const std::string& Path) {
    Settle();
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
    C->SetFocus();
    Settle();
    QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(Text));
    Settle();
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
        DefineBrowseAlias("BROWSE", DefaultBrowseDatabase());
        TBrowserForm Form(nullptr, "BROWSE");
        Form.OpenTable("orders.db");
        Form.Show();
        Form.Widget()->activateWindow();
        if (!QTest::qWaitForWindowActive(Form.Widget())) {
            throw std::runtime_error("the window did not become active");
        }
        Save(&Form, Out + "/browse-table.png");
        Form.Action("Get Criteria")->trigger();
        TypeInto(&Form, "AmountPaid", ">1000");
        TypeInto(&Form, "ShipVIA", "UPS;DHL");
        Save(&Form, Out + "/browse-criteria.png");
        Form.Action("Execute")->trigger();
        Save(&Form, Out + "/browse-filtered.png");
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    return 0;
}
