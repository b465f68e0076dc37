#pragma once

// The invoice editor's action bar: Cancel, the three outgoing-invoice actions and Save Invoice,
// end-aligned and wrapping; below 680 px of its own width the buttons show only their icons, with
// their labels as tooltips. Each button says what was asked through its signal.

#include "finance/ui/EditorActionRow.h"

#include <QPointer>

class QPushButton;

namespace quorvane {

class InvoiceEditorActionBar : public EditorActionRow {
    Q_OBJECT
public:
    explicit InvoiceEditorActionBar(bool outgoing, QWidget* parent = nullptr);

    void setPrinting(bool printing);
    void setEmailValid(bool valid);

signals:
    void cancelRequested();
    // Only an outgoing invoice's bar has these three.
    void generatePdfRequested();
    void printRequested();
    void emailRequested();
    void saveRequested();

private:
    QPointer<QPushButton> m_print;
    QPointer<QPushButton> m_email;
};

} // namespace quorvane
