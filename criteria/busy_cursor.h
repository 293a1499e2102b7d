// The busy cursor around work that swaps data sources or filters: the screen's cursor is
// crHourGlass from construction until Restore (or the end of the scope) gives the old one back.
#pragma once

#include "forms.h"

class TBusyCursor {
  public:
    // Remembers Screen's cursor and shows crHourGlass.
    TBusyCursor() {
        if (Screen) {
            FSaved = Screen->Cursor();
            Screen->SetCursor(crHourGlass);
        }
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
    ~TBusyCursor() { Restore(); }
    // Puts the remembered cursor back (once).
    void Restore() {
        if (Screen && !FRestored) {
            Screen->SetCursor(FSaved);
        }
        FRestored = true;
    }

  private:
    TCursor FSaved = crDefault;
    bool FRestored = false;
};
