// The browser's record commands beyond the navigator: going to a record by its number, copying
// the selected cells as tab-separated text, and exporting the found records to a CSV file.
#include "browser_form.h"

#include "csv_export.h"
#include "status_text.h"
#include "text_editor_dialog.h"

#include "data_source.h"
#include "db_controls.h"
#include "db_grid.h"
#include "dialogs.h"
#include "field.h"
#include "long_operation.h"
#include "std_controls.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <fstream>
#include <map>

// Reads the text from the focused edit, lets a dialog change a copy of it, and writes the result
// through the field. Without a focused TDBEdit on a string or memo field it only shows a hint.
void TBrowserForm::EditTextInLines() {
    auto* Edit = dynamic_cast<TDBEdit*>(Screen->ActiveControl());
    TField* F = Edit ? Edit->Field() : nullptr;
    if (!F || (F->DataType() != ftString && F->DataType() != ftMemo)) {
        MessageDlg("Put the cursor in a text field first.", mtInformation, {mbOK}, 0);
        return;
    }
    const std::optional<std::string> Text =
        EditInSeveralLines(Widget(), F->DisplayLabel(), Edit->Text());
    // Cancelled or unchanged text ends here, before Edit, so just looking at a long text does not
    // put the record into edit state.
    if (!Text || *Text == Edit->Text()) {
        return;
    }
    // Written as typing would write it: the record goes into edit state, the value may be
    // refused (and is then shown as refused).
    TDataSet* D = F->DataSet();
    // A record already being edited or inserted stays in that state, and its other typed values
    // stay pending.
    if (D->State() == dsBrowse) {
        D->Edit();
    }
    F->SetAsString(*Text);
}

void TBrowserForm::GoToRecord() {
    TDataSet* D = FCurrent.Source ? FCurrent.Source->DataSet() : nullptr;
    // While the source shows the criteria row, its dataset is not the table, so a record number
    // would mean nothing there.
    if (!D || D != FCurrent.Table || D->IsEmpty()) {
        return;
    }
    const int Count = D->RecordCount();
    const std::string Typed =
        InputBox("Go to Record", "Record number (1 to " + GroupedCount(Count) + ")",
                 std::to_string(D->RecNo()));
    // Commas and spaces are dropped so that a grouped number can be typed: "34,924" gives "34924".
    // Any other character empties Digits, so "-5" or "12a" is refused instead of being read as 5
    // or 12.
    std::string Digits;
    for (char C : Typed) {
        if (C >= '0' && C <= '9') {
            Digits += C;
        } else if (C != ',' && C != ' ') {
            Digits.clear();
            break;
        }
    }
    // Nine digits reach at most 999,999,999, which fits an int, so stoi below cannot overflow.
    // Empty input, unlike unreadable input, ends without a message.
    if (Digits.empty() || Digits.size() > 9) {
        if (!Typed.empty()) {
            MessageDlg("'" + Typed + "' is no record number.", mtInformation, {mbOK}, 0);
        }
        return;
    }
    // A number outside the range goes to the nearest end: with 200 records, 0 goes to the first
    // and 500 to the last.
    D->SetRecNo(std::clamp(std::stoi(Digits), 1, Count));
}

namespace {

// A cell's text as one field of tab-separated text: quoted when it holds a tab, a line break
// or a quote, as spreadsheets read it.
std::string TabField(const std::string& V) {
    // Text with none of these characters is returned as it is. Otherwise it is put in quotes and
    // its own quotes are doubled: a"b becomes "a""b".
    if (V.find_first_of("\t\r\n\"") == std::string::npos) {
        return V;
    }
    std::string R = "\"";
    for (char C : V) {
        R += C == '"' ? std::string("\"\"") : std::string(1, C);
    }
    return R + "\"";
}

} // namespace

std::string TBrowserForm::SelectedCellsText() const {
    auto* View = qobject_cast<QTableView*>(FGrid->Widget());
    QModelIndexList Cells = View->selectionModel()->selectedIndexes();
    // With nothing selected the current cell stands in; without that either, the result is an
    // empty string.
    if (Cells.isEmpty() && View->currentIndex().isValid()) {
        Cells << View->currentIndex();
    }
    // Rows and columns of the selection, each in screen order.
    std::map<int, std::map<int, std::string>> Grid;
    // Keyed by the column's place on screen, so walking the map gives the order the user sees,
    // also after columns were moved. The bool has no meaning; the map serves as a sorted set.
    std::map<int, bool> Columns;
    for (const QModelIndex& I : Cells) {
        Grid[I.row()][I.column()] = FGrid->CellText(I.row(), I.column());
        Columns[View->horizontalHeader()->visualIndex(I.column())] = true;
    }
    std::vector<int> Order;
    for (const auto& [Visual, Unused] : Columns) {
        Order.push_back(View->horizontalHeader()->logicalIndex(Visual));
    }
    std::string Text;
    for (const auto& [Row, Values] : Grid) {
        for (size_t C = 0; C < Order.size(); ++C) {
            // Each row gets every selected column, with an empty field where its own cell is not
            // selected. If row 0 has "a" in the first column and row 1 has "b" in the second, the
            // text is "a", tab, line end, then tab, "b", line end, so columns stay aligned.
            const auto It = Values.find(Order[C]);
            Text += (C ? "\t" : "") + (It == Values.end() ? std::string() : TabField(It->second));
        }
        Text += "\n";
    }
    return Text;
}

void TBrowserForm::CopyCells() {
    const std::string Text = SelectedCellsText();
    // Only a missing cell gives empty text; a single blank cell gives a line end and does replace
    // the clipboard.
    if (!Text.empty()) {
        QApplication::clipboard()->setText(QString::fromStdString(Text));
    }
}

void TBrowserForm::ExportFound() {
    if (!FCurrent.Table || FCurrent.Source->DataSet() != FCurrent.Table) {
        MessageDlg("Execute the search first; then its records can be exported.", mtInformation,
                   {mbOK}, 0);
        return;
    }
    const std::string Path =
        InputBox("Export Found Records", "CSV file to write", FTableName + ".csv");
    if (Path.empty()) {
        return;
    }
    std::vector<const TField*> Fields;
    for (int I = 0; I < FCurrent.Table->FieldCount(); ++I) {
        // Lookup fields have another kind and are left out.
        if (FCurrent.Table->Fields(I)->FieldKind() == fkData) {
            Fields.push_back(FCurrent.Table->Fields(I));
        }
    }
    // An existing file is emptied here, before the first record is written. Binary mode keeps the
    // line ends exactly as WriteCsv writes them.
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    if (!Out) {
        MessageDlg("Cannot write '" + Path + "'.", mtError, {mbOK}, 0);
        return;
    }
    size_t Written = 0;
    try {
        Written = WriteCsv(*FCurrent.Table, Fields, Out);
    } catch (const EOperationCancelled&) {
        // Closed before it is removed, because Windows does not delete a file that is still open
        // this way.
        Out.close();
        std::remove(Path.c_str()); // half a file is no export
        MessageDlg("The export was cancelled; nothing was kept.", mtInformation, {mbOK}, 0);
        return;
    }
    // Closing writes out what is still buffered, so a full disk may show only now; the stream is
    // therefore tested after it.
    Out.close();
    if (!Out) {
        MessageDlg("Cannot write '" + Path + "'.", mtError, {mbOK}, 0);
        return;
    }
    FStatus->SetCaption(
        LiteralCaption("Exported " + GroupedCount(int64_t(Written)) + " records to " + Path));
}
