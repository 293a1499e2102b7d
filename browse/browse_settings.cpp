// The browser's remembered settings: one QSettings group per database and table, the names
// percent-encoded so that a "/" in a path or a table name opens no group of its own.
#include "browse_settings.h"

#include <QSettings>
#include <QUrl>

QString EncodedSettingsName(const std::string& Name) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(Name)));
}

std::string DecodedSettingsName(const QString& Key) {
    return QUrl::fromPercentEncoding(Key.toLatin1()).toStdString();
}

std::unique_ptr<QSettings> OpenTableSettings(const char* Section, const std::string& Database,
                                             const std::string& Table) {
    auto S = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Sievora",
                                         "sievora-browse");
    S->beginGroup(QString::fromLatin1(Section) + "/" + EncodedSettingsName(Database) + "/" +
                  EncodedSettingsName(Table));
    return S;
}

TBrowseSettings::TBrowseSettings(std::string Database, std::string Table)
    : FDatabase(std::move(Database)), FTable(std::move(Table)) {}

std::unique_ptr<QSettings> TBrowseSettings::Open() const {
    return OpenTableSettings("tables", FDatabase, FTable);
}

QVariant TBrowseSettings::Value(const std::string& Key, const QVariant& Default) const {
    return Open()->value(EncodedSettingsName(Key), Default);
}

void TBrowseSettings::SetValue(const std::string& Key, const QVariant& Value) {
    Open()->setValue(EncodedSettingsName(Key), Value);
}

void TBrowseSettings::Remove(const std::string& Key) {
    Open()->remove(EncodedSettingsName(Key));
}
