// Visual components: TControl places a Qt widget at a stored pixel position inside its parent;
// TWinControl can hold other controls and take the focus.
#pragma once

#include "ui_types.h"

#include <string>
#include <vector>

class QPalette;
class QWidget;
class TWinControl;
class TCustomForm;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // The Qt widget behind the control (created by the subclass's constructor).
    QWidget* Widget() const { return FWidget; }

    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* AParent);
    void SetParentComponent(TComponent* AParent) override;
    // The form the control sits on, or null.
    TCustomForm* ParentForm() const;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int V) { SetBounds(V, FTop, FWidth, FHeight); }
    void SetTop(int V) { SetBounds(FLeft, V, FWidth, FHeight); }
    void SetWidth(int V) { SetBounds(FLeft, FTop, V, FHeight); }
    void SetHeight(int V) { SetBounds(FLeft, FTop, FWidth, V); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    bool Visible() const { return FVisible; }
    void SetVisible(bool V);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool V);
    const std::string& Caption() const { return FCaption; }
    virtual void SetCaption(const std::string& V);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& V);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool V);

    TColor Color() const { return FColor; }
    void SetColor(TColor V);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool V);
    const TFont& Font() const { return FFont; }
    TFont& MutableFont() { return FFont; } // form files write Font.Name and so on; call FontChanged
    void SetFont(const TFont& V);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool V);
    virtual void FontChanged();
    virtual void ColorChanged();

    TNotifyEvent OnClick;
    // Runs OnClick, with exceptions handed to the application.
    virtual void Click();

    // The control whose widget is Widget or holds it (the nearest one up the widget chain).
    static TControl* FromWidget(const QWidget* Widget);

protected:
    // Subclasses call this once, in their constructor, with the widget they created.
    void SetWidget(QWidget* AWidget);
    // Records a position and size that the widget already has (no widget call).
    void StoreBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // Puts Caption on the widget; the base class knows QAbstractButton, QLabel and windows.
    virtual void CaptionChanged();
    // Sets the widget's palette from Font.Color and, unless ParentColor, from Color.
    void ApplyPalette();
    // Lets a control paint further roles in its colours before the palette is set.
    virtual void AdjustPalette(QPalette&) const {}

private:
    QWidget* FWidget = nullptr;
    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true, FEnabled = true, FShowHint = false;
    bool FParentColor = true, FParentFont = true;
    std::string FCaption, FHint;
    TColor FColor = clBtnFace;
    TFont FFont;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const { return FControls.at(Index); }
    void InsertControl(TControl* AControl); // called by TControl::SetParent
    void RemoveControl(TControl* AControl);

    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int V);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool V);
    bool Focused() const;
    bool CanFocus() const;
    void SetFocus();
    // The widget that holds the child controls' widgets (the control's own by default).
    virtual QWidget* ClientWidget() const;
    // Chains the Qt tab order of this control's children by TabOrder, recursively.
    void UpdateTabOrder();

    // Key events as the platform delivers them to the focused control: the form sees them
    // first when its KeyPreview is on.
    TKeyEvent OnKeyDown;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

private:
    friend class TControl;
    void ApplyFocusPolicy();
    // The win controls among the children, in tab order.
    std::vector<TWinControl*> TabList() const;
    std::vector<TControl*> FControls;
    int FTabOrder = -1;
    bool FTabStop = true;
};
