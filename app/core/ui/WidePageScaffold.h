#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace quorvane {

class AppRouter;
class NavigationState;

// The frame of the main pages in the wide layouts: the side navigation at the start, then a padded
// column with the app bar (a back button while a pushed page can be popped, the title, the
// actions at the end) above the body, which takes the rest. The wide twin of CompactPageScaffold.
class WidePageScaffold : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QWidget* body = nullptr;
        QString title;
        // The title label's object name, by which screens and tests find it.
        QString titleObjectName;
        QList<QWidget*> actions;
    };

    // With `router` and `navigation` the side navigation is shown; `router` alone decides the back
    // button. Without them there is neither.
    WidePageScaffold(Options options, AppRouter* router, NavigationState* navigation, QWidget* parent = nullptr);

    QWidget* body() const { return m_body; }
    QLabel* titleLabel() const { return m_title; }
    // Null when the page shows no back button.
    QToolButton* backButton() const { return m_back; }

private:
    QWidget* m_body = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_back = nullptr;
};

} // namespace quorvane
