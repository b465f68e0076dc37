#pragma once

#include "core/shell/PageContext.h"

#include <QWidget>

class QLabel;
class QStackedLayout;

namespace quorvane {

// The greeting of a signed-in user beside the side navigation; below 600 px it goes on to the
// navigation's home location instead.
class WelcomePage : public QWidget {
    Q_OBJECT
public:
    explicit WelcomePage(PageContext context, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();

    PageContext m_context;
    QStackedLayout* m_stack;
    QWidget* m_wide;
    QWidget* m_compact;
    QLabel* m_greeting;
    QLabel* m_hint;
    bool m_leaving = false;
};

// The page of "/": the welcome page while signed in, else the sign-in page without invitation.
class LandingPage : public QWidget {
    Q_OBJECT
public:
    explicit LandingPage(PageContext context, QWidget* parent = nullptr);

private:
    void rebuild();

    PageContext m_context;
    QWidget* m_current = nullptr;
    bool m_showsWelcome = false;
};

} // namespace quorvane
