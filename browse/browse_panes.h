// Containers of the browser's window: a pane whose children scroll when they need more room than
// it has (the record form), and a plain pane (the grid with the last search beside it).
#pragma once

#include "controls.h"

#include <functional>

class QScrollArea;

// A plain container; Resized runs whenever Qt gives it another size.
class TPane : public TWinControl {
  public:
    explicit TPane(TComponent* AOwner);
    std::function<void()> Resized;
};

// A container whose content scrolls: children sit on a content widget of the size that
// SetContentHeight gives, as wide as the visible area; the focused child is scrolled into view.
class TScrollPane : public TWinControl {
  public:
    explicit TScrollPane(TComponent* AOwner);
    QWidget* ClientWidget() const override;
    // The width children have, without a vertical scroll bar taking part of it.
    int ViewportWidth() const;
    void SetContentHeight(int Height);
    QScrollArea* ScrollArea() const;
    // Runs whenever the visible area changes width.
    std::function<void()> Resized;

  private:
    QWidget* FContent = nullptr;
};
