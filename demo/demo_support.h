// Helpers shared by the demonstration's units: where their form files are, the program's icon,
// typed lookup of a loaded component, and the registration of every class the form files use.
#pragma once

#include "component.h"

#include <stdexcept>
#include <string>

class TCustomForm;

// The form file FileName beside the running program (the build copies them there).
std::string DemoFormFile(const std::string& FileName);

// Gives Form's window the program's icon (a magnifier over a grid).
void ApplyDemoIcon(TCustomForm* Form);
// Makes the program's icon the default of every window of the application.
void ApplyDemoApplicationIcon();

// Runs Form's OnDestroy now, once, with an exception handed to the application; the base
// destructor then finds it empty. A demonstration's destructor calls it so that its handler
// runs while the derived form and all its components are still whole.
void RunOnDestroyNow(TCustomForm* Form);

// Registers the engine's, the forms library's and the criteria tool's classes with the
// form-file class registry; runs once however often it is called.
void RegisterDemoClasses();

// The component Name owned by Owner, as a T; raises when the form file did not create it.
template <class T> T* DemoComponent(TComponent* Owner, const std::string& Name) {
    T* Result = dynamic_cast<T*>(Owner->FindComponent(Name));
    if (!Result) {
        throw std::runtime_error("The form file of '" + Owner->Name() + "' has no component '" +
                                 Name + "' of the expected class");
    }
    return Result;
}
