// Unit1: Demo 1. The layout lives in Unit1.dfm; each handler makes one call on Svr.
#include "Unit1.h"

#include "db_controls.h"
#include "demo_support.h"
#include "sievora.h"
#include "std_controls.h"

// Builds the form from its form file and hands its buttons to one criteria component. The
// constructor runs in a fixed order: classes are registered, handlers get their names, the file is
// loaded, and the created components are then looked up by name. From there each click goes
// straight to Svr, and the destructor makes one last call on it through FormDestroy.
TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    RegisterDemoClasses();
    // Names come before the load so that event settings in the form file can be bound to them.
    // Each handler captures this and must not outlive the form.
    DefineMethod("GetButtClick", TNotifyEvent([this](TObject* Sender) { GetButtClick(Sender); }));
    DefineMethod("SetButtClick", TNotifyEvent([this](TObject* Sender) { SetButtClick(Sender); }));
    DefineMethod("ClearButtClick", TNotifyEvent([this](TObject* Sender) { ClearButtClick(Sender); }));
    DefineMethod("FormDestroy", TNotifyEvent([this](TObject* Sender) { FormDestroy(Sender); }));
    LoadFromFormFile(DemoFormFile("Unit1.dfm"));
    // A lookup raises if the component is absent or of another class, so a finished constructor
    // leaves none of these pointers null.
    Label1 = DemoComponent<TLabel>(this, "Label1");
    Label2 = DemoComponent<TLabel>(this, "Label2");
    Label3 = DemoComponent<TLabel>(this, "Label3");
    Label4 = DemoComponent<TLabel>(this, "Label4");
    Label5 = DemoComponent<TLabel>(this, "Label5");
    Label6 = DemoComponent<TLabel>(this, "Label6");
    Label7 = DemoComponent<TLabel>(this, "Label7");
    Label8 = DemoComponent<TLabel>(this, "Label8");
    Label9 = DemoComponent<TLabel>(this, "Label9");
    Label10 = DemoComponent<TLabel>(this, "Label10");
    DBNavigator1 = DemoComponent<TDBNavigator>(this, "DBNavigator1");
    DBEdit1 = DemoComponent<TDBEdit>(this, "DBEdit1");
    DBEdit2 = DemoComponent<TDBEdit>(this, "DBEdit2");
    DBEdit3 = DemoComponent<TDBEdit>(this, "DBEdit3");
    DBEdit4 = DemoComponent<TDBEdit>(this, "DBEdit4");
    DBEdit5 = DemoComponent<TDBEdit>(this, "DBEdit5");
    DBEdit6 = DemoComponent<TDBEdit>(this, "DBEdit6");
    DBEdit7 = DemoComponent<TDBEdit>(this, "DBEdit7");
    DBLookupComboBox1 = DemoComponent<TDBLookupComboBox>(this, "DBLookupComboBox1");
    GetButt = DemoComponent<TButton>(this, "GetButt");
    SetButt = DemoComponent<TButton>(this, "SetButt");
    ClearButt = DemoComponent<TButton>(this, "ClearButt");
    Memo1 = DemoComponent<TMemo>(this, "Memo1");
    DBRadioGroup1 = DemoComponent<TDBRadioGroup>(this, "DBRadioGroup1");
    DBLookupComboBox2 = DemoComponent<TDBLookupComboBox>(this, "DBLookupComboBox2");
    Svr = DemoComponent<TSievora>(this, "Svr");
    ApplyDemoIcon(this);
}

// If the constructor raised, this body does not run, so FormDestroy never meets an unset Svr.
TForm1::~TForm1() { RunOnDestroyNow(this); }

void TForm1::GetButtClick(TObject*) { Svr->GetCriteria(); }

void TForm1::SetButtClick(TObject*) { Svr->SetFilter(); }

void TForm1::ClearButtClick(TObject*) { Svr->ClearFilter(); }

void TForm1::FormDestroy(TObject*) { Svr->ClearFilter(); }
