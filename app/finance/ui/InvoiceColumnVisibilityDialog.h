#pragma once

// "Column Visibility": one box per column of the invoice table, ticked while the column is shown;
// the hidden set changes at once and is stored in the background.

#include <QDialog>
#include <QString>

namespace quorvane {

class HiddenColumnsPreference;

// Flips one column between hidden and shown, and stores the set.
void toggleInvoiceColumnVisibility(HiddenColumnsPreference& hidden, const QString& columnId);
// Shows every column, and stores the empty set.
void showAllInvoiceColumns(HiddenColumnsPreference& hidden);

class InvoiceColumnVisibilityDialog : public QDialog {
    Q_OBJECT
public:
    InvoiceColumnVisibilityDialog(HiddenColumnsPreference& hidden, QWidget* parent);

private:
    void follow();

    HiddenColumnsPreference& m_hidden;
};

// Opens the dialog over `context` (dismissible, deleted when closed).
InvoiceColumnVisibilityDialog* showInvoiceColumnVisibilityDialog(QWidget* context, HiddenColumnsPreference& hidden);

} // namespace quorvane
