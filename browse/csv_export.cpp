// CSV writing (see csv_export.h): text fields are read from the store as they are held, other
// fields in their shown form.
#include "csv_export.h"

#include "data_set.h"
#include "field.h"
#include "long_operation.h"
#include "record_store.h"

#include <string_view>

namespace {

void Put(std::string& Out, std::string_view Value) {
    if (Value.find_first_of(",\"\r\n") == std::string_view::npos) {
        Out.append(Value);
        return;
    }
    Out += '"';
    for (char C : Value) {
        if (C == '"') {
            Out += '"';
        }
        Out += C;
    }
    Out += '"';
}

} // namespace

std::string CsvField(const std::string& Value) {
    std::string R;
    Put(R, Value);
    return R;
}

size_t WriteCsv(const TDataSet& D, const std::vector<const TField*>& Fields, std::ostream& Out) {
    std::string Line;
    for (size_t I = 0; I < Fields.size(); ++I) {
        if (I > 0) {
            Line += ',';
        }
        Put(Line, Fields[I]->FieldName());
    }
    Line += "\r\n";
    // Text held in the store is written from there, without a string per value.
    std::vector<int> TextColumns;
    for (const TField* F : Fields) {
        const int Col = F->StoreColumn();
        const bool Text = F->FieldKind() == fkData && Col >= 0 &&
                          size_t(Col) < D.Store().ColumnCount() &&
                          D.Store().ClassOf(size_t(Col)) == TStorageClass::scText;
        TextColumns.push_back(Text ? Col : -1);
    }
    const int Count = D.RecordCount();
    TLongOperation Operation("Exporting " + std::to_string(Count) + " records", size_t(Count));
    size_t Written = 0;
    for (int N = 1; N <= Count; ++N) {
        const size_t Row = D.StoreRowOf(N);
        for (size_t I = 0; I < Fields.size(); ++I) {
            if (I > 0) {
                Line += ',';
            }
            const int Col = TextColumns[I];
            if (Col >= 0 && Row != SIZE_MAX) {
                // Read after StoreRowOf: a paged dataset has the record's page in the store.
                if (!D.Store().IsNull(Row, size_t(Col))) {
                    Put(Line, D.Store().TextAt(Row, size_t(Col)));
                }
            } else {
                Put(Line, D.TextAt(N, Fields[I]));
            }
        }
        Line += "\r\n";
        ++Written;
        if (Line.size() > (1 << 16)) {
            Out.write(Line.data(), std::streamsize(Line.size()));
            Line.clear();
        }
        ReportLongOperation(Written);
    }
    Out.write(Line.data(), std::streamsize(Line.size()));
    return Written;
}
