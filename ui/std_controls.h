// The standard controls: push buttons, bitmap buttons, labels, memos and list boxes.
#pragma once

#include "controls.h"

#include <string>
#include <vector>

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    // Enter on the form clicks the Default button; Escape clicks the Cancel button.
    bool Default() const { return FDefault; }
    void SetDefault(bool V);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool V) { FCancel = V; }
    // Written into the form's ModalResult when clicked (0: none).
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int V) { FModalResult = V; }
    // The form's ModalResult from this button's, then OnClick.
    void Click() override;

private:
    bool FDefault = false;
    bool FCancel = false;
    int FModalResult = 0;
};

enum TBitBtnKind : uint8_t { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    // A kind supplies the caption (when none is stored), the glyph, and for most kinds the
    // default/cancel role and the modal result; bkClose closes the button's form instead.
    TBitBtnKind Kind() const { return FKind; }
    void SetKind(TBitBtnKind V);
    void SetCaption(const std::string& V) override;
    void Click() override;

private:
    TBitBtnKind FKind = bkCustom;
    bool FCaptionStored = false;
};

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    ~TLabel() override;
    // With AutoSize the label's size is the size of its text in its font.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool V);
    // The control that the caption's accelerator (&X) focuses.
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* V);
    // Without a background the parent shows through.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool V);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool V);
    void AdjustSize();
    void Loaded() override;
    void FontChanged() override;
    void ColorChanged() override;

protected:
    void CaptionChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FAutoSize = true;
    bool FTransparent = false;
    bool FWordWrap = false;
    TWinControl* FFocusControl = nullptr;
};

// Which scroll bars a memo shows; the platform's memo shows none unless told.
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    // The text as lines, without line breaks.
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& V);
    std::string Text() const; // lines joined by "\n"
    void SetText(const std::string& V);
    bool ReadOnly() const;
    void SetReadOnly(bool V);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool V);
    // The bars that are asked for are always shown, as the platform shows them.
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle V);

private:
    bool FWordWrap = true;
    TScrollStyle FScrollBars = ssNone;
};

class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* AOwner);
    std::vector<std::string> Items() const;
    void SetItems(const std::vector<std::string>& V);
    int Count() const;
    void Clear();
    void AddItem(const std::string& S);
    // The row height in pixels.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int V);
    int ItemIndex() const;
    void SetItemIndex(int V);

private:
    int FItemHeight = 13;
};

// The caption without its accelerator marks ("&Close" -> "Close", "&&" -> "&").
std::string StripHotkey(const std::string& Caption);
// Text to be shown as it is in a caption (a column's or a file's name): each "&" doubled, so
// that none marks an accelerator.
std::string LiteralCaption(const std::string& Text);
