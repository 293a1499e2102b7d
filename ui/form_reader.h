// The form-file reader: text files of nested `object Name: TClass ... end` blocks whose
// components are created through the class registry and whose properties are written in
// file order through the registered writers.
#pragma once

#include "class_registry.h"

#include <string>

// Reads the file at Path into Root (a form or a data module): Root's own properties, then
// each nested object created with Root as owner and the enclosing object as parent
// component. References to Root's components resolve at the end of the file when they come
// later; Module.Component references go to the screen's data modules (or forms). Every
// created component is Loaded in creation order once the file has been read. Raises
// EFormFileError naming the file, the line and what was expected.
void ReadFormFile(TComponent* Root, const std::string& Path);
// The same for text already in memory; FileName is used in messages.
void ReadFormText(TComponent* Root, const std::string& Text, const std::string& FileName);
