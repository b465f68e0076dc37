#pragma once

// The invoice editor's action bar: Cancel, the three outgoing-invoice actions and Save Invoice,
// end-aligned and wrapping; below 680 px of its own width the buttons show only their icons, with
// their labels as tooltips.

#include "finance/ui/EditorActionRow.h"

#include <QPointer>

#include <functional>

class QPushButton;

namespace quorvane {

class InvoiceEditorActionBar : public EditorActionRow {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> cancel;
        std::function<void()> generatePdf;
        std::function<void()> print;
        std::function<void()> email;
        std::function<void()> save;
    };

    InvoiceEditorActionBar(bool outgoing, Actions actions, QWidget* parent = nullptr);

    void setPrinting(bool printing);
    void setEmailValid(bool valid);

private:
    QPointer<QPushButton> m_print;
    QPointer<QPushButton> m_email;
};

} // namespace quorvane
