#pragma once

// The page of "/dashboard": the wide page beside the side navigation from 600 px, the compact
// page over the bottom bar below, both around one scrolling body of cards.

#ifndef Q_MOC_RUN
#include "domain/home/HomeDashboardProviders.h"
#endif
#include "core/shell/PageContext.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvane {

class EqualColumnsLayout;
class HomeDashboardTick;
class ProviderSubscription;

// The cards in one column; the pairs side by side from 850 px of the body's width. It reloads on
// its 60 s tick while seen, and when a page pushed over it is closed.
class HomeDashboardBody : public QWidget {
    Q_OBJECT
public:
    HomeDashboardBody(PageContext context, std::optional<HomeScope> scope, bool compactWindow, QWidget* parent = nullptr);
    ~HomeDashboardBody() override;

    bool isWide() const;
    HomeDashboardTick& tick() const { return *m_tick; }

private:
    void reload();

    PageContext m_context;
    QString m_pageKey;
    EqualColumnsLayout* m_queues;
    EqualColumnsLayout* m_operations;
    HomeDashboardTick* m_tick;
    std::unique_ptr<ProviderSubscription> m_keyLoader;
};

class HomeDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeDashboardScreen(PageContext context, QWidget* parent = nullptr);
    ~HomeDashboardScreen() override;

    bool isCompact() const { return m_compact; }
    HomeDashboardBody* body() const { return m_body; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build(bool compact);
    void scheduleRebuild();
    void followAccount(ProviderContainer* account);

    PageContext m_context;
    bool m_compact = false;
    bool m_built = false;
    bool m_rebuildPending = false;
    std::optional<HomeScope> m_scope;
    QPointer<QWidget> m_form;
    QPointer<HomeDashboardBody> m_body;
    QVBoxLayout* m_layout;
    std::unique_ptr<ProviderSubscription> m_profile;
};

} // namespace quorvane
