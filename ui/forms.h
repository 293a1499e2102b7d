// Forms, data modules, the application object and the screen, in the manner of the platform.
#pragma once

#include "class_registry.h"
#include "controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QEventLoop;
class QObject;
class QApplication;
class TFormWidget;

enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// Forms and data modules are the roots of form files; the handlers that a file names in its
// On... properties are the methods that the root defines (TMethodTable) before loading.
class TCustomForm : public TWinControl, public TMethodTable {
public:
    explicit TCustomForm(TComponent* AOwner);
    // Runs OnDestroy first, before any owned component is destroyed.
    ~TCustomForm() override;

    // Reads the form file of this form (see form_reader.h) into this form: its properties and
    // components, created in file order. Subclasses call it from their constructor.
    void LoadFromFormFile(const std::string& Path);

    void SetCaption(const std::string& V) override;
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle V);
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int V);
    void SetClientHeight(int V);
    // Left and Top are the outer frame's position on the screen.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool V) { FKeyPreview = V; }

    // OnKeyDown (inherited) is the form-level key handler; with KeyPreview it sees every key
    // meant for the form's controls before they do (the key goes on unless set to 0).
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;

    // The control that has the focus inside this form (a grid's cell editor is a control of
    // its own), or null.
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* Control);

    // Shows the form modally and returns its ModalResult; nests a message loop.
    int ShowModal();
    void Show();
    void Close();
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int V);
    bool Modal() const { return FModal; }
    void FontChanged() override;

    // The control named Name among the form's components, of class T, or null.
    template <class T> T* FindChild(const std::string& Name) const {
        return dynamic_cast<T*>(FindComponent(Name));
    }

protected:
    void CaptionChanged() override;

private:
    friend class TFormWidget;
    void ApplyBorderStyle();
    void WidgetMoved();
    void WidgetClosing(bool& Accept);
    int FrameExtraWidth() const;
    int FrameExtraHeight() const;
    TFormBorderStyle FBorderStyle = bsSizeable;
    bool FKeyPreview = false;
    int FModalResult = 0;
    bool FModal = false;
    QEventLoop* FModalLoop = nullptr;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// A non-visual container of components that forms refer to by its name.
class TDataModule : public TComponent, public TMethodTable {
public:
    explicit TDataModule(TComponent* AOwner);
    ~TDataModule() override;
    void LoadFromFormFile(const std::string& Path);
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    template <class T> T* FindChild(const std::string& Name) const {
        return dynamic_cast<T*>(FindComponent(Name));
    }
};

class TScreen {
public:
    // The focused control of the active form, or null. Without an active window (a headless
    // session before activation) the focus widget of the topmost shown form counts.
    TWinControl* ActiveControl() const;
    TCustomForm* ActiveForm() const;
    TCursor Cursor() const { return FCursor; }
    // crHourGlass shows the busy cursor until another value is set.
    void SetCursor(TCursor V);
    int DataModuleCount() const { return static_cast<int>(FDataModules.size()); }
    TDataModule* DataModules(int Index) const { return FDataModules.at(Index); }
    TDataModule* FindDataModule(const std::string& Name) const;
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int Index) const { return FForms.at(Index); }

    // Called by forms and data modules as they come and go.
    void AddForm(TCustomForm* F);
    void RemoveForm(TCustomForm* F);
    void AddDataModule(TDataModule* D);
    void RemoveDataModule(TDataModule* D);

private:
    TCursor FCursor = crDefault;
    std::vector<TCustomForm*> FForms;
    std::vector<TDataModule*> FDataModules;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    // Creates the QApplication when none exists (argc/argv are not read otherwise).
    void Initialize();
    // Creates a form or data module owned by the application; the first form becomes MainForm.
    template <class T> T* CreateForm() {
        T* Instance = new T(this);
        Created(Instance);
        return Instance;
    }
    TCustomForm* MainForm() const { return FMainForm; }
    // Shows the main form and runs the message loop until it closes or Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Shows the exception's message in a message box (the standard error handling).
    void HandleException(const std::exception& E);
    void HandleCurrentException(); // inside a catch(...) block
    std::function<void(const std::string& Message)> OnException; // replaces the message box

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Created(TComponent* Instance);
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    QApplication* FOwnedApp = nullptr; // created by Initialize when there was none
};

// The program-wide objects, as the platform's.
extern TApplication* Application;
extern TScreen* Screen;

// Runs Action; an exception is handed to Application->HandleException instead of crossing the
// Qt event loop. Every place where the forms library calls handlers goes through this.
void SafeCall(const std::function<void()>& Action);

// Registers the forms library's classes and the data layer's classes with the form-file
// registry; runs once however often it is called (TApplication's constructor calls it).
void RegisterUiClasses();
