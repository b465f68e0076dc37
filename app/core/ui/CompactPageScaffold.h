#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QToolButton;

namespace quorvane {

class AppRouter;
class MainNavigationBar;
class NavigationState;

// The frame of the main pages that carry the bottom navigation bar in the compact layout: an app
// bar (title, leading back button, actions), the body with an optional pull-to-refresh, an optional
// floating button in the bottom-right corner and, when asked, the main navigation bar.
class CompactPageScaffold : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QWidget* body = nullptr;
        bool showNavigation = false;
        QString title;
        bool showBackButton = true;
        QWidget* floatingButton = nullptr;
        QList<QWidget*> actions;
        // When given, pulling the body down at its top edge runs it (once at a time).
        std::function<QCoro::Task<>()> onRefresh;
        // When given, the back button runs it instead of popping the router.
        std::function<void()> onBack;
    };

    // `router` decides the default back button (only while a pushed page can be popped) and,
    // with `navigation`, the bottom bar; without them there is neither.
    CompactPageScaffold(Options options, AppRouter* router, NavigationState* navigation, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QWidget* body() const { return m_options.body; }
    // Null when the page shows no back button.
    QToolButton* backButton() const { return m_back; }
    MainNavigationBar* navigationBar() const { return m_navigationBar; }
    QWidget* floatingButton() const { return m_options.floatingButton; }
    // Runs onRefresh as a completed pull does; false when there is none or one is running.
    bool triggerRefresh();
    bool isRefreshing() const { return m_refreshing; }

signals:
    void refreshFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> runRefresh();
    void placeFloatingButton();
    void watchForPulls(QObject* object);
    bool bodyAtTop(QObject* watched) const;
    void updateTitle();

    Options m_options;
    QPointer<AppRouter> m_router;
    QString m_title;
    QLabel* m_titleLabel = nullptr;
    QToolButton* m_back = nullptr;
    QWidget* m_bodyArea = nullptr;
    QProgressBar* m_refreshIndicator = nullptr;
    MainNavigationBar* m_navigationBar = nullptr;
    bool m_refreshing = false;
    std::optional<QPoint> m_pullStart;
};

// How far (logical pixels) the body must be pulled down at its top edge to refresh.
inline constexpr int pullToRefreshDistance = 80;

} // namespace quorvane
