// Start-up of the demonstration program: launcher first, then the data module, then the loop.
#include "demo_startup.h"

#include "Unit2.h"
#include "Unit5.h"
#include "demo_support.h"
#include "dialogs.h"
#include "forms.h"

#include <exception>
#include <memory>
#include <string>

namespace {

void ReportStartFailure(const std::string& Why) {
    MessageDlg("The demonstration cannot start.\n\n" + Why, mtError, {mbOK}, 0);
}

} // namespace

int RunDemo() {
    // The program's application object, unless one exists already (a test's).
    std::unique_ptr<TApplication> OwnApplication;
    if (!Application) {
        OwnApplication = std::make_unique<TApplication>();
    }
    Application->Initialize();
    ApplyDemoApplicationIcon();
    try {
        Form5 = Application->CreateForm<TForm5>();
        dmDemo = Application->CreateForm<TdmDemo>();
    } catch (const std::exception& E) {
        // The launcher may exist already; it goes without ever being shown.
        delete Form5;
        Form5 = nullptr;
        dmDemo = nullptr;
        ReportStartFailure(E.what());
        return 1;
    }
    Application->Run();
    if (OwnApplication) {
        // The application frees what it owns, the launcher and the data module with it.
        OwnApplication.reset();
        Form5 = nullptr;
        dmDemo = nullptr;
    }
    return 0;
}
