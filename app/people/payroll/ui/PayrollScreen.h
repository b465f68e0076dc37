#pragma once

// The page of "/people/payroll": the payroll periods of the company's workers, filtered by worker
// and status (both on the server), with four summary tiles the backend counts and sums, one card
// per period read a page at a time as the list scrolls, the creation
// dialog, the period detail, approving, marking paid and opening the saved payslip. Approve and
// Mark as Paid are offered to owners and admins only.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "domain/catalogue/PayrollRecords.h"
#include "people/payroll/PayrollRepository.h"
#endif

#include <QHash>

#include <QSet>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class ProviderSubscription;

class PayrollScreen : public QWidget {
    Q_OBJECT
public:
    explicit PayrollScreen(PageContext context, QWidget* parent = nullptr);
    ~PayrollScreen() override;

    void setWorkerFilter(std::optional<QString> workerId);
    void setStatusFilter(std::optional<PayrollStatus> status);
    bool isPending(const QString& periodId) const { return m_pending.contains(periodId); }

    // The row actions, as the cards and the detail start them.
    void changeStatus(const PayrollPeriod& period, PayrollStatus target);
    void openSavedPayslip(const PayrollPeriod& period);
    void openDetail(const PayrollPeriod& period);
    void openCreateDialog();
    // Reads the list again, as many periods as it shows.
    void reloadPeriods();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listen();
    void scheduleBuild();
    void build();
    void layoutTiles();
    PayrollPeriodFilter filter() const;
    void listChanged();
    QWidget* buildList(const PayrollPeriodList& list, QWidget* parent);
    void addCards(const QList<PayrollPeriod>& periods);
    int shownPeriods() const;
    // The next page once the list is scrolled near its end (or cannot scroll), while one follows.
    void readMoreWhenNearTheEnd();
    void restoreScroll();
    QCoro::Task<void> readMore();
    // One action of a period under its row guard: a second one while it runs does nothing.
    void runRowAction(const QString& periodId, bool showProgress, const char* name,
        std::function<QCoro::Task<void>()> action);
    QCoro::Task<void> guarded(QString periodId, bool showProgress, std::function<QCoro::Task<void>()> action);
    QCoro::Task<void> changeStatusNow(PayrollPeriod period, PayrollStatus target);
    QCoro::Task<void> openSavedPayslipNow(PayrollPeriod period);
    void message(const QString& text);

    PageContext m_context;
    // The router as long as it lives: a build on a later turn can outlast it (the window closing).
    QPointer<AppRouter> m_router;
    bool m_buildPending = false;
    std::optional<QString> m_workerFilter;
    std::optional<PayrollStatus> m_statusFilter;
    QSet<QString> m_pending;
    QSet<QString> m_inProgress;
    std::unique_ptr<ProviderSubscription> m_workers;
    std::unique_ptr<ProviderSubscription> m_periods;
    std::unique_ptr<ProviderSubscription> m_member;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_tiles = nullptr;
    // The list's cards after the first page, where the next page begins, and how many periods a
    // reload reads on to.
    QList<PayrollPeriod> m_further;
    // How many of m_further have their cards: a build of the list while a reload reads on shows
    // the pages read so far, and the reload's end adds only the rest.
    qsizetype m_furtherCarded = 0;
    std::optional<PayrollPageCursor> m_next;
    bool m_readingMore = false;
    int m_keepRows = 0;
    // Where a reload leaves the list: the scroll position it had, set again once the cards read
    // on reach it.
    int m_keepScroll = 0;
    std::uint64_t m_listGeneration = 0;
    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_cardsHost;
    QVBoxLayout* m_cards = nullptr;
    QHash<QString, QString> m_names;
    bool m_manager = false;
    bool m_wide = true;
};

} // namespace quorvane
