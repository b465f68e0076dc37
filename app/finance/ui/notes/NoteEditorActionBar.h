#pragma once

// The action row of the note editors: E-mail (left out when the editor offers none), Print, Save
// and the primary Save & Generate PDF. Below 680 px of its own width the buttons show only their
// icons, with their labels as tooltips.

#include "finance/ui/EditorActionRow.h"

#include <QPointer>

class QPushButton;

namespace quorvane {

class NoteEditorActionBar : public EditorActionRow {
    Q_OBJECT
public:
    // Without `withEmail` the bar has no E-mail button.
    explicit NoteEditorActionBar(bool withEmail, QWidget* parent = nullptr);

    // busy holds back e-mail, save and save-and-PDF; print waits for printBusy as well.
    void setBusy(bool busy, bool printBusy);

signals:
    void emailRequested();
    void printRequested();
    void saveRequested();
    void saveAndGeneratePdfRequested();

private:
    QPointer<QPushButton> m_email;
    QPointer<QPushButton> m_print;
    QPointer<QPushButton> m_save;
    QPointer<QPushButton> m_savePdf;
};

} // namespace quorvane
