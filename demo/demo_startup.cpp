// Start-up of the demonstration program: launcher first, then the data module, then the loop.
#include "demo_startup.h"

#include "Unit2.h"
#include "Unit5.h"
#include "demo_support.h"
#include "dialogs.h"
#include "forms.h"

#include <exception>
#include <string>

namespace {

void ReportStartFailure(const std::string& Why) {
    MessageDlg("The demonstration cannot start.\n\n" + Why, mtError, {mbOK}, 0);
}

} // namespace

int RunDemo() {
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
    return 0;
}
