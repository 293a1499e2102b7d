// Fuzz target: any form file read into a form or a data module. The reader may refuse it only
// with its own error naming the file and the line; what it read is freed again whole.
#include "data_source.h"
#include "dialogs.h"
#include "form_reader.h"
#include "forms.h"
#include "sievora_registration.h"

#include <QApplication>
#include <QEvent>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Message boxes, input boxes and menus answered at once: a fuzz run has nobody to close them.
class TSilentDialogs : public TDialogSeam {
  public:
    int MessageDlg(const std::string&, TMsgDlgType, const TMsgDlgButtons&, int) override {
        return mrOk;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override {
        return false;
    }
    TMenuItem* PopupMenu(TPopupMenu*, int, int) override { return nullptr; }
};

// The program-wide objects a form file may refer to: the application, and a data module
// "dmDemo" with the data sources that the demonstration's forms name.
void SetUpOnce() {
    static bool Done = false;
    if (Done) {
        return;
    }
    Done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int Argc = 1;
    static char Name[] = "form_reader_fuzz";
    static char* Argv[] = {Name, nullptr};
    new QApplication(Argc, Argv);
    auto* App = new TApplication;
    App->Initialize();
    RegisterUiClasses();
    RegisterCriteriaClasses();
    SetDialogSeam(new TSilentDialogs);
    auto* Module = new TDataModule(App);
    Module->SetName("dmDemo");
    for (const char* Source : {"dsCustomer", "dsOrder", "dsEmp", "dsOrderQry"}) {
        (new TDataSource(Module))->SetName(Source);
    }
}

// The handlers that the demonstration's form files name.
void DefineHandlers(TMethodTable& Methods) {
    for (const char* Handler : {"Button1Click", "Button2Click", "Button3Click", "ClearButtClick",
                                "GetButtClick", "SetButtClick", "FormDestroy", "FormCreate"}) {
        Methods.DefineMethod(Handler, TNotifyEvent([](TObject*) {}));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) {
        return 0;
    }
    SetUpOnce();
    const bool IntoModule = Data[0] & 1;
    const std::string Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    TComponent* Root = nullptr;
    if (IntoModule) {
        auto* Module = new TDataModule(nullptr);
        DefineHandlers(*Module);
        Root = Module;
    } else {
        auto* Form = new TForm(nullptr);
        DefineHandlers(*Form);
        Root = Form;
    }
    try {
        ReadFormText(Root, Text, "fuzz.dfm");
    } catch (const EFormFileError& E) {
        // The reader's own error says where: "fuzz.dfm:<line>: ...".
        const std::string Msg = E.what();
        if (Msg.rfind("fuzz.dfm:", 0) != 0 || Msg.size() < 10 || Msg[9] < '0' || Msg[9] > '9') {
            std::fprintf(stderr, "form reader fuzz: an error without file and line: %s\n",
                         Msg.c_str());
            std::abort();
        }
    }
    delete Root;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
