// Comparing names as the platform does: field, component and class names ignore letter case.
#pragma once

#include <string>

// True when A and B are equal apart from ASCII letter case.
bool SameText(const std::string& A, const std::string& B);
