#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "core/shell/PageContext.h"
#include "core/ui/FreshContent.h"
#include "finance/api/FinanceDashboardSources.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#endif

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace quorvane {

class ProviderSubscription;

// A card of the tab: its title over a content built again whenever the figure it follows changes.
class FinanceFigureCard : public QFrame {
    Q_OBJECT
public:
    ~FinanceFigureCard() override;

    // Another period or truck: the card follows that scope's figure and is built again on the
    // next turn, on its own.
    void setView(FinanceDashboardView view);

protected:
    ProviderContainer* m_account;
    FinanceDashboardView m_view;

    FinanceFigureCard(const QString& objectName, const TextPair& title, ProviderContainer* account,
        FinanceDashboardView view, QWidget* parent);
    // Builds the content now and again on each change of the sources' figure `family` of the scope.
    template<typename R>
    void follow(R (FinanceDashboardSources::*family)() const)
    {
        m_listen = [this, family]() -> std::unique_ptr<ProviderSubscription> {
            if (!m_account || !m_view.sources)
                return nullptr;
            return m_account->listen((m_view.sources->*family)()(m_view.scope), [this] { scheduleRebuild(); });
        };
        m_subscription = m_listen();
        rebuild();
    }
    // The state of that figure; null outside an application with the finance module.
    template<typename R>
    auto stateOf(R (FinanceDashboardSources::*family)() const) const
        -> decltype(&m_account->read((m_view.sources->*family)()(m_view.scope)))
    {
        return m_account && m_view.sources ? &m_account->read((m_view.sources->*family)()(m_view.scope)) : nullptr;
    }
    // A fresh, empty content under the title (named after the card with "Body"), shown in place of
    // the old one once the rebuild lets it go. The widgets kept across rebuilds are taken out of the
    // old content first, hidden until a rebuild places them again.
    FreshContent freshContent();
    // A widget that lives on across the content's rebuilds: a chart that moves from the figures it
    // shows to the next ones.
    void keepAcrossRebuilds(QWidget* widget);
    virtual void rebuild() = 0;

private:
    void scheduleRebuild();

    bool m_pending = false;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
    QList<QPointer<QWidget>> m_kept;
    std::function<std::unique_ptr<ProviderSubscription>()> m_listen;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

} // namespace quorvane
