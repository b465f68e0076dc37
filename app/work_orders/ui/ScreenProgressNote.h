#pragma once

// The blocking progress note of a screen: shown only while the screen is there, and closing only
// the note it showed.

#include "core/ui/ModalDialogs.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace quorvane {

class ScreenProgressNote {
public:
    explicit ScreenProgressNote(QWidget* screen) : m_screen(screen) {}

    void show(const QString& text)
    {
        if (m_screen)
            m_dialog = showBlockingProgressDialog(m_screen, text);
    }
    void close()
    {
        if (m_dialog)
            m_dialog->close();
    }

private:
    QPointer<QWidget> m_screen;
    QPointer<QDialog> m_dialog;
};

} // namespace quorvane
