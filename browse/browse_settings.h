// What the browser remembers of each table between runs, in the user's settings (QSettings,
// organisation "Sievora", application "sievora-browse"): options, column widths, the sort, the
// splitter and the last search, per database and table.
#pragma once

#include <QVariant>

#include <memory>
#include <string>

class QSettings;

class TBrowseSettings {
  public:
    // Database: the settings key of the database (BrowseSettingsKey: canonical, no password).
    TBrowseSettings(std::string Database, std::string Table);
    // The value kept under Key, or Default when none is.
    QVariant Value(const std::string& Key, const QVariant& Default = {}) const;
    void SetValue(const std::string& Key, const QVariant& Value);
    void Remove(const std::string& Key);

  private:
    std::unique_ptr<QSettings> Open() const;
    std::string FDatabase;
    std::string FTable;
};
