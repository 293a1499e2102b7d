// Screenshots of forms: renders a form's client area with its controls into a PNG file, the
// same on a desktop and headless (offscreen).
#pragma once

#include <string>

class TCustomForm;

// Shows Form if it is hidden, lets pending layout and paint events run, and writes its client
// area to Path as PNG. False when the file cannot be written.
bool GrabFormToPng(TCustomForm* Form, const std::string& Path);
