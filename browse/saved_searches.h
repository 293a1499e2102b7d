// The browser's saved searches, kept per database and table in the user's settings (QSettings,
// organisation "Sievora", application "sievora-browse").
#pragma once

#include <memory>
#include <string>
#include <vector>

class QSettings;

class TSavedSearches {
  public:
    // Database: the location as shown (never a password); Table: the table's name.
    TSavedSearches(std::string Database, std::string Table);
    // Names in alphabetical order.
    std::vector<std::string> Names() const;
    // The search kept under Name, "" when none.
    std::string Find(const std::string& Name) const;
    // Keeps Search under Name, replacing one of the same name.
    void Save(const std::string& Name, const std::string& Search);
    void Remove(const std::string& Name);

  private:
    // The user's settings, in the group of this database and table.
    std::unique_ptr<QSettings> Open() const;
    std::string FDatabase;
    std::string FTable;
};
