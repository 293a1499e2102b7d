// Reading back what the browser exports, for its tests: an RFC 4180 reader of our own.
#pragma once

#include <string>
#include <vector>

// The records of Text: records end with CRLF (AllCrLf says whether every line end was one),
// quoted fields may hold anything, "" in one is a quote.
std::vector<std::vector<std::string>> ReadCsv(const std::string& Text, bool& AllCrLf);
// The same of the file at Path (no records when it cannot be read).
std::vector<std::vector<std::string>> ReadCsvFile(const std::string& Path, bool& AllCrLf);
