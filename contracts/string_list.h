// An ordered list of strings, as the platform's TStringList.
#pragma once

#include <string>
#include <vector>

class TStringList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& Strings(int Index) const { return FItems.at(Index); }
    void Add(const std::string& S) { FItems.push_back(S); }
    void Clear() { FItems.clear(); }
    // Replaces the whole content by Source's.
    void Assign(const TStringList& Source) { FItems = Source.FItems; }
    const std::vector<std::string>& Items() const { return FItems; }
    // The lines joined by "\n" (a line break after each line, as the platform's Text).
    std::string Text() const {
        std::string R;
        for (const auto& S : FItems) {
            R += S;
            R += '\n';
        }
        return R;
    }

private:
    std::vector<std::string> FItems;
};
