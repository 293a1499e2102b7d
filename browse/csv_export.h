// Writing a dataset's visible records as CSV (RFC 4180: comma-separated, fields holding a
// comma, quote or line break between double quotes with quotes doubled, CRLF after each
// record, UTF-8), reported as a long operation so that a big set shows progress and can be
// cancelled.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

class TDataSet;
class TField;

// Writes a heading of field names, then each visible record of D in its order, read by record
// number without moving the cursor (a paged dataset reads its pages as it goes). A blank value
// is an empty field. Returns the records written; raises EOperationCancelled when the user
// cancels, leaving what was written.
size_t WriteCsv(const TDataSet& D, const std::vector<const TField*>& Fields, std::ostream& Out);
// Value as one CSV field.
std::string CsvField(const std::string& Value);
