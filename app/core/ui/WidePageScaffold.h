#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QLayout;
class QToolButton;

namespace quorvane {

class AppRouter;
class NavigationState;

// The frame of the main pages in the wide layouts: the side navigation at the start, then a padded
// column with the app bar (a back button while a pushed page can be popped, the title, the
// actions at the end) above the body, which takes the rest. Where the title and the actions do not
// fit on one line, the actions move under the title and wrap there, so the title stays whole. The
// wide twin of CompactPageScaffold.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the actions beside the title when both fit on the app bar's line, else under it.
    void placeActions();

    QWidget* m_body = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_back = nullptr;
    QWidget* m_appBar = nullptr;
    QBoxLayout* m_titleRow = nullptr;
    QLayout* m_actionsUnderTitle = nullptr;
    QList<QPointer<QWidget>> m_actions;
    bool m_actionsUnder = false;
};

} // namespace quorvane
