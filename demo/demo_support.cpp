// Helpers shared by the demonstration's units: form-file places, the icon, class registration.
#include "demo_support.h"

#include "db_controls.h"
#include "engine_registration.h"
#include "forms.h"
#include "sievora_registration.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QWidget>

namespace {

// Made afresh each time: a QIcon kept in a static would outlive the application object.
QIcon DemoIcon() {
    QIcon Icon;
    Icon.addFile(QStringLiteral(":/sievora-demo/sievora-demo-48.png"));
    Icon.addFile(QStringLiteral(":/sievora-demo/sievora-demo-256.png"));
    return Icon;
}

} // namespace

// Outside the anonymous namespace: Q_INIT_RESOURCE declares its function where it is used.
static void InitDemoResources() {
    static const bool Done = [] {
        Q_INIT_RESOURCE(demo_resources);
        return true;
    }();
    (void)Done;
}

std::string DemoFormFile(const std::string& FileName) {
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/') +
            QString::fromStdString(FileName))
        .toStdString();
}

void ApplyDemoIcon(TCustomForm* Form) {
    InitDemoResources();
    if (Form->Widget()) {
        Form->Widget()->setWindowIcon(DemoIcon());
    }
}

void ApplyDemoApplicationIcon() {
    InitDemoResources();
    QApplication::setWindowIcon(DemoIcon());
}

void RunOnDestroyNow(TCustomForm* Form) {
    TNotifyEvent Handler = std::move(Form->OnDestroy);
    Form->OnDestroy = nullptr;
    if (Handler) {
        SafeCall([&] { Handler(Form); });
    }
}

void RegisterDemoClasses() {
    static const bool Done = [] {
        RegisterUiClasses();
        RegisterDbControlClasses();
        RegisterEngineClasses();
        RegisterCriteriaClasses();
        return true;
    }();
    (void)Done;
}
