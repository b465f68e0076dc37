#pragma once

#include <QDialog>
#include <QEvent>

namespace quorvane {

// A dialog that sets its texts again when the language it is shown in changes: a dialog open over
// a window sees the window's change of language like any widget below it. The subclass makes its
// texts in present(), called by presentTexts() once it is built and on every change after that.
class LanguageFollowingDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    virtual void present() = 0;

    void presentTexts()
    {
        m_built = true;
        present();
    }

    void changeEvent(QEvent* event) override
    {
        QDialog::changeEvent(event);
        if (m_built && event->type() == QEvent::LanguageChange)
            present();
    }

private:
    bool m_built = false;
};

} // namespace quorvane
