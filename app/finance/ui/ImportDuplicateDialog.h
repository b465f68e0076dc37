#pragma once

// Asked when an imported invoice carries the number of one already stored: skip the document,
// open the stored invoice, or correct the imported details.

#include "finance/import/InvoiceImport.h"

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ImportDuplicateDialog : public QDialog {
    Q_OBJECT
public:
    ImportDuplicateDialog(const QString& number, Language language, QWidget* parent);

    // The button pressed; read only once the dialog was accepted.
    ImportDuplicateChoice choice() const { return m_choice; }

private:
    ImportDuplicateChoice m_choice = ImportDuplicateChoice::correct;
};

// Opened without a nested loop and awaited; none when closed without a choice.
QCoro::Task<std::optional<ImportDuplicateChoice>> showImportDuplicateDialog(QWidget* context, QString number);

} // namespace quorvane
