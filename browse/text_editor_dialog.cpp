// The multi-line editor of text_editor_dialog.h: a QPlainTextEdit with OK and Cancel.
#include "text_editor_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Runs a modal dialog and hands back the text on OK; Cancel or closing the window gives nullopt,
// which the caller can tell from a text emptied on purpose.
std::optional<std::string> EditInSeveralLines(QWidget* Parent, const std::string& Label,
                                              const std::string& Text) {
    QDialog Dialog(Parent);
    Dialog.setWindowTitle(QString::fromStdString(Label));
    Dialog.setObjectName("TextEditorDialog");
    // The layout, editor and buttons are children of Dialog, which deletes them when it leaves
    // scope.
    auto* Layout = new QVBoxLayout(&Dialog);
    auto* Edit = new QPlainTextEdit(QString::fromStdString(Text), &Dialog);
    Edit->setObjectName("Text");
    Layout->addWidget(Edit);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    Layout->addWidget(Buttons);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Dialog.resize(520, 320);
    Edit->setFocus();
    if (Dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Read while Dialog, and so Edit, still exists.
    return Edit->toPlainText().toStdString();
}
