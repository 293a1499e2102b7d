// Saved searches in QSettings: one group per database and table, names percent-encoded so that
// a "/" in a name or a path opens no group of its own.
#include "saved_searches.h"

#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

QString Encoded(const std::string& S) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(S)));
}

std::string Decoded(const QString& S) {
    return QUrl::fromPercentEncoding(S.toLatin1()).toStdString();
}

} // namespace

TSavedSearches::TSavedSearches(std::string Database, std::string Table)
    : FDatabase(std::move(Database)), FTable(std::move(Table)) {}

std::unique_ptr<QSettings> TSavedSearches::Open() const {
    auto S = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Sievora",
                                         "sievora-browse");
    S->beginGroup("searches/" + Encoded(FDatabase) + "/" + Encoded(FTable));
    return S;
}

std::vector<std::string> TSavedSearches::Names() const {
    auto Settings = Open();
    QSettings& S = *Settings;
    std::vector<std::string> R;
    for (const QString& Key : S.childKeys()) {
        R.push_back(Decoded(Key));
    }
    std::sort(R.begin(), R.end());
    return R;
}

std::string TSavedSearches::Find(const std::string& Name) const {
    auto Settings = Open();
    QSettings& S = *Settings;
    return S.value(Encoded(Name)).toString().toStdString();
}

void TSavedSearches::Save(const std::string& Name, const std::string& Search) {
    auto Settings = Open();
    QSettings& S = *Settings;
    S.setValue(Encoded(Name), QString::fromStdString(Search));
}

void TSavedSearches::Remove(const std::string& Name) {
    auto Settings = Open();
    QSettings& S = *Settings;
    S.remove(Encoded(Name));
}
