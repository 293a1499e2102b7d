// Saved searches in QSettings: one group per database and table, names percent-encoded so that
// a "/" in a name or a path opens no group of its own.
#include "saved_searches.h"

#include "browse_settings.h"

#include <QSettings>

#include <algorithm>
#include <memory>

TSavedSearches::TSavedSearches(std::string Database, std::string Table)
    : FDatabase(std::move(Database)), FTable(std::move(Table)) {}

std::unique_ptr<QSettings> TSavedSearches::Open() const {
    return OpenTableSettings("searches", FDatabase, FTable);
}

std::vector<std::string> TSavedSearches::Names() const {
    auto Settings = Open();
    QSettings& S = *Settings;
    std::vector<std::string> R;
    for (const QString& Key : S.childKeys()) {
        R.push_back(DecodedSettingsName(Key));
    }
    std::sort(R.begin(), R.end());
    return R;
}

std::string TSavedSearches::Find(const std::string& Name) const {
    auto Settings = Open();
    QSettings& S = *Settings;
    return S.value(EncodedSettingsName(Name)).toString().toStdString();
}

void TSavedSearches::Save(const std::string& Name, const std::string& Search) {
    auto Settings = Open();
    QSettings& S = *Settings;
    S.setValue(EncodedSettingsName(Name), QString::fromStdString(Search));
}

void TSavedSearches::Remove(const std::string& Name) {
    auto Settings = Open();
    QSettings& S = *Settings;
    S.remove(EncodedSettingsName(Name));
}
