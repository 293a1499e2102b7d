// Screenshots of forms through QWidget::grab, which paints the widget tree into a pixmap
// without reading the screen back, so it works with the offscreen platform too.
#include "screenshot.h"

#include "forms.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

bool GrabFormToPng(TCustomForm* Form, const std::string& Path) {
    QWidget* W = Form ? Form->Widget() : nullptr;
    if (!W) {
        return false;
    }
    if (!W->isVisible()) {
        Form->Show();
    }
    QApplication::processEvents();
    QPixmap Shot = W->grab();
    return !Shot.isNull() && Shot.save(QString::fromStdString(Path), "PNG");
}
