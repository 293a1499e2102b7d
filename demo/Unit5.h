// Unit5: the launcher TForm5, one button per demonstration and a Close button.
#pragma once

#include "forms.h"

class TButton;
class TBitBtn;

class TForm5 : public TForm {
public:
    explicit TForm5(TComponent* AOwner);

    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    // Each opens a new instance of its demonstration, owned by the launcher, modally, and
    // frees it when it closes, also when showing it raised.
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
};

extern TForm5* Form5;
