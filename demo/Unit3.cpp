// Unit3: Demo 2. The layout lives in Unit3.dfm.
#include "Unit3.h"

#include "db_controls.h"
#include "db_grid.h"
#include "demo_support.h"
#include "sievora.h"
#include "std_controls.h"

// Builds the grid form from its form file, then lets the buttons drive one criteria component,
// svr. Registration and handler names precede the load, and the component lookups follow it.
// Applying a filter also refreshes the list box, while the other handlers only call svr.
TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) {
    RegisterDemoClasses();
    DefineMethod("GetButtClick", TNotifyEvent([this](TObject* Sender) { GetButtClick(Sender); }));
    DefineMethod("SetButtClick", TNotifyEvent([this](TObject* Sender) { SetButtClick(Sender); }));
    DefineMethod("ClearButtClick", TNotifyEvent([this](TObject* Sender) { ClearButtClick(Sender); }));
    DefineMethod("FormDestroy", TNotifyEvent([this](TObject* Sender) { FormDestroy(Sender); }));
    LoadFromFormFile(DemoFormFile("Unit3.dfm"));
    Label1 = DemoComponent<TLabel>(this, "Label1");
    Label2 = DemoComponent<TLabel>(this, "Label2");
    DBGrid1 = DemoComponent<TDBGrid>(this, "DBGrid1");
    DBNavigator1 = DemoComponent<TDBNavigator>(this, "DBNavigator1");
    GetButt = DemoComponent<TButton>(this, "GetButt");
    SetButt = DemoComponent<TButton>(this, "SetButt");
    ClearButt = DemoComponent<TButton>(this, "ClearButt");
    ListBox1 = DemoComponent<TListBox>(this, "ListBox1");
    Memo1 = DemoComponent<TMemo>(this, "Memo1");
    svr = DemoComponent<TSievora>(this, "svr");
    ApplyDemoIcon(this);
}

// The handler needs svr, so it runs here, before the base destructor.
TForm3::~TForm3() { RunOnDestroyNow(this); }

void TForm3::GetButtClick(TObject*) { svr->GetCriteria(); }

void TForm3::SetButtClick(TObject*) {
    // The list is read after SetFilter returns; read earlier, it would show the criteria of the
    // previous run.
    svr->SetFilter();
    ListBox1->SetItems(svr->CriteriaList()->Items());
}

// ListBox1 is left alone, so it goes on showing the last criteria after the filter is cleared.
void TForm3::ClearButtClick(TObject*) { svr->ClearFilter(); }

void TForm3::FormDestroy(TObject*) { svr->ClearFilter(); }
