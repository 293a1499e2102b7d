// The browser tests' CSV reader (see csv_reader.h).
#include "csv_reader.h"

#include <fstream>
#include <sstream>

// Goes through the text once, character by character, adding to the last field of the last record;
// Quoted tells whether commas and line ends are data or separators.
std::vector<std::vector<std::string>> ReadCsv(const std::string& Text, bool& AllCrLf) {
    using TRows = std::vector<std::vector<std::string>>;
    // One record with one empty field, so that back() has something to add to from the start.
    TRows Rows(1, std::vector<std::string>(1));
    AllCrLf = true;
    bool Quoted = false;
    for (size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        if (Quoted) {
            // Tested before the closing quote: "a""b" in quotes reads as a"b.
            if (C == '"' && I + 1 < Text.size() && Text[I + 1] == '"') {
                Rows.back().back() += '"';
                ++I;
            } else if (C == '"') {
                Quoted = false;
            } else {
                Rows.back().back() += C;
            }
        } else if (C == '"') {
            Quoted = true;
        } else if (C == ',') {
            Rows.back().emplace_back();
        } else if (C == '\r' || C == '\n') {
            AllCrLf = AllCrLf && C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n';
            I += C == '\r' ? 1 : 0;
            Rows.emplace_back(1);
        } else {
            Rows.back().back() += C;
        }
    }
    // The last line end has opened a record that nothing followed; "a,b" and CRLF give one record,
    // an empty text none.
    if (Rows.back().size() == 1 && Rows.back()[0].empty()) {
        Rows.pop_back();
    }
    return Rows;
}

std::vector<std::vector<std::string>> ReadCsvFile(const std::string& Path, bool& AllCrLf) {
    // Binary, so that line ends arrive unchanged for AllCrLf.
    std::ifstream In(Path, std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    return ReadCsv(Text.str(), AllCrLf);
}
