// The browser's remembered settings: one QSettings group per database and table, the names
// percent-encoded so that a "/" in a path or a table name opens no group of its own.
#include "browse_settings.h"

#include <QSettings>
#include <QUrl>

namespace {

QString Encoded(const std::string& S) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(S)));
}

} // namespace

TBrowseSettings::TBrowseSettings(std::string Database, std::string Table)
    : FDatabase(std::move(Database)), FTable(std::move(Table)) {}

std::unique_ptr<QSettings> TBrowseSettings::Open() const {
    auto S = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Sievora",
                                         "sievora-browse");
    S->beginGroup("tables/" + Encoded(FDatabase) + "/" + Encoded(FTable));
    return S;
}

QVariant TBrowseSettings::Value(const std::string& Key, const QVariant& Default) const {
    return Open()->value(Encoded(Key), Default);
}

void TBrowseSettings::SetValue(const std::string& Key, const QVariant& Value) {
    Open()->setValue(Encoded(Key), Value);
}

void TBrowseSettings::Remove(const std::string& Key) {
    Open()->remove(Encoded(Key));
}
