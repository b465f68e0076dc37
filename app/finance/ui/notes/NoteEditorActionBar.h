#pragma once

// The action row of the note editors: E-mail (left out when the editor offers none), Print, Save
// and the primary Save & Generate PDF. Below 680 px of its own width the buttons show only their
// icons, with their labels as tooltips.

#include "finance/ui/EditorActionRow.h"

#include <QPointer>

#include <functional>

class QPushButton;

namespace quorvane {

class NoteEditorActionBar : public EditorActionRow {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> email;
        std::function<void()> print;
        std::function<void()> save;
        std::function<void()> saveAndGeneratePdf;
    };

    explicit NoteEditorActionBar(Actions actions, QWidget* parent = nullptr);

    // busy holds back e-mail, save and save-and-PDF; print waits for printBusy as well.
    void setBusy(bool busy, bool printBusy);

private:
    QPointer<QPushButton> m_email;
    QPointer<QPushButton> m_print;
    QPointer<QPushButton> m_save;
    QPointer<QPushButton> m_savePdf;
};

} // namespace quorvane
