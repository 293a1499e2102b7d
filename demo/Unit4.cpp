// Unit4: Demo 3. The layout lives in Unit4.dfm; each handler makes one call on q.
#include "Unit4.h"

#include "db_controls.h"
#include "db_grid.h"
#include "demo_support.h"
#include "sievora.h"
#include "std_controls.h"

// Builds the form from its form file and connects three buttons to the criteria component q.
// Classes and handler names are registered before the load, and components are looked up after it.
// The destructor runs FormDestroy while q still exists.
TForm4::TForm4(TComponent* AOwner) : TForm(AOwner) {
    RegisterDemoClasses();
    DefineMethod("Button1Click", TNotifyEvent([this](TObject* Sender) { Button1Click(Sender); }));
    DefineMethod("Button2Click", TNotifyEvent([this](TObject* Sender) { Button2Click(Sender); }));
    DefineMethod("Button3Click", TNotifyEvent([this](TObject* Sender) { Button3Click(Sender); }));
    DefineMethod("FormDestroy", TNotifyEvent([this](TObject* Sender) { FormDestroy(Sender); }));
    LoadFromFormFile(DemoFormFile("Unit4.dfm"));
    // Each lookup checks the name and the class, and raises on a mismatch instead of leaving a
    // null pointer for a later click.
    DBNavigator1 = DemoComponent<TDBNavigator>(this, "DBNavigator1");
    DBGrid1 = DemoComponent<TDBGrid>(this, "DBGrid1");
    Button1 = DemoComponent<TButton>(this, "Button1");
    Button2 = DemoComponent<TButton>(this, "Button2");
    Button3 = DemoComponent<TButton>(this, "Button3");
    q = DemoComponent<TSievora>(this, "q");
    ApplyDemoIcon(this);
}

TForm4::~TForm4() { RunOnDestroyNow(this); }

void TForm4::Button1Click(TObject*) { q->GetCriteria(); }

void TForm4::Button2Click(TObject*) { q->SetFilter(); }

void TForm4::Button3Click(TObject*) { q->ClearFilter(); }

// Closing the form takes the same path as Button3.
void TForm4::FormDestroy(TObject*) { q->ClearFilter(); }
