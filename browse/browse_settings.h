// What the browser remembers of each table between runs, in the user's settings (QSettings,
// organisation "Sievora", application "sievora-browse"): options, column widths, the sort, the
// splitter and the last search, per database and table.
#pragma once

#include <QVariant>

#include <memory>
#include <string>

class QSettings;
class QString;

// A name as a settings key: percent-encoded, so that a "/" in a path or name opens no group.
QString EncodedSettingsName(const std::string& Name);
std::string DecodedSettingsName(const QString& Key);
// The browser's settings, opened at the group Section/<database>/<table> (both encoded).
std::unique_ptr<QSettings> OpenTableSettings(const char* Section, const std::string& Database,
                                             const std::string& Table);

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
