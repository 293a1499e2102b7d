// A text in several lines, on demand: the focused one-line field's value in a multi-line editor.
#pragma once

#include <optional>
#include <string>

class QWidget;

// Shows Text in a modal multi-line editor titled with Label over Parent; the edited text when
// the user chooses OK, nothing when Cancel.
std::optional<std::string> EditInSeveralLines(QWidget* Parent, const std::string& Label,
                                              const std::string& Text);
