#pragma once

#include <QEvent>
#include <QPushButton>

namespace quorvane {

// A push button that builds its look and text from the theme and the language: `refresh` runs
// again on every outside language or palette change. Its own style sheet changes its palette once
// more, which is not refreshed again.
class ThemedPushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    virtual void refresh() = 0;

    void changeEvent(QEvent* event) override
    {
        if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && !m_refreshing) {
            m_refreshing = true;
            refresh();
            m_refreshing = false;
        }
        QPushButton::changeEvent(event);
    }

private:
    bool m_refreshing = false;
};

} // namespace quorvane
