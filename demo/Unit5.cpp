// Unit5: the launcher. Its layout lives in Unit5.dfm; the buttons open the demonstrations.
#include "Unit5.h"

#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "demo_support.h"
#include "std_controls.h"

#include <memory>

TForm5* Form5 = nullptr;

namespace {

// The demonstration is freed when the modal show ends, whether it returned or raised.
template <class TDemo> void ShowDemo(TForm5* Launcher) {
    std::unique_ptr<TDemo> Demo(new TDemo(Launcher));
    Demo->ShowModal();
}

} // namespace

TForm5::TForm5(TComponent* AOwner) : TForm(AOwner) {
    RegisterDemoClasses();
    DefineMethod("Button1Click", TNotifyEvent([this](TObject* Sender) { Button1Click(Sender); }));
    DefineMethod("Button2Click", TNotifyEvent([this](TObject* Sender) { Button2Click(Sender); }));
    DefineMethod("Button3Click", TNotifyEvent([this](TObject* Sender) { Button3Click(Sender); }));
    LoadFromFormFile(DemoFormFile("Unit5.dfm"));
    Button1 = DemoComponent<TButton>(this, "Button1");
    Button2 = DemoComponent<TButton>(this, "Button2");
    Button3 = DemoComponent<TButton>(this, "Button3");
    BitBtn1 = DemoComponent<TBitBtn>(this, "BitBtn1");
    ApplyDemoIcon(this);
}

void TForm5::Button1Click(TObject*) { ShowDemo<TForm1>(this); }

void TForm5::Button2Click(TObject*) { ShowDemo<TForm3>(this); }

void TForm5::Button3Click(TObject*) { ShowDemo<TForm4>(this); }
