#pragma once

// The page of "/people": the entry cards to workers, customers, addresses and payroll, and the
// customers and workers with the most work orders. Below 600 px the compact frame with
// pull-to-refresh; up to 900 px the cards stacked; wider, side by side.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#endif

#include <QWidget>

#include <memory>
#include <vector>

namespace quorvane {

class ProviderSubscription;

enum class PeopleHubLayout { compact, stacked, row };
PeopleHubLayout peopleHubLayoutFor(int width);
// Below 400 px one column of tiles, else two.
int peopleHubTileColumns(int width);

class PeopleHubScreen : public QWidget {
    Q_OBJECT
public:
    explicit PeopleHubScreen(PageContext context, QWidget* parent = nullptr);
    ~PeopleHubScreen() override;
    PeopleHubLayout currentLayout() const { return m_layout; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QWidget* statisticsBlock(bool customers, bool compact, QWidget* parent);

    PageContext m_context;
    PeopleHubLayout m_layout = PeopleHubLayout::row;
    int m_columns = 2;
    bool m_buildPending = false;
    QWidget* m_root = nullptr;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane
