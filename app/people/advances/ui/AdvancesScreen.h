#pragma once

// The page of "/people/advances": the company's driver advances with their balances, the
// deductions due per driver and salary month, and the history, over one loaded workspace. The
// screen writes nothing itself: its dialogs and confirmed actions do, and the workspace is then
// read again. It reads the workspace again too when the Sofia day changes (checked every minute).

#ifndef Q_MOC_RUN
#include "core/runtime/Clock.h"
#include "core/shell/PageContext.h"
#include "domain/workers/AdvanceWorkspace.h"
#include "domain/workers/Worker.h"
#endif

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QTabWidget;
class QVBoxLayout;

namespace quorvane {

class ProviderSubscription;

class AdvancesScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdvancesScreen(PageContext context, QWidget* parent = nullptr);
    ~AdvancesScreen() override;

    void openNewAdvance();
    void openAdvanceDetail(const DriverAdvance& advance);
    void openDeduction(const QString& workerId);
    // The deduction dialog over every open instalment of `advance`, each in its own month: an
    // early repayment pays what is not due yet.
    void openEarlyRepayment(const DriverAdvance& advance);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleBuild();
    void build();
    void watchTheDay();
    QWidget* buildWorkspace(const AdvanceWorkspace& workspace, const QList<Worker>& workers, QWidget* parent);
    QWidget* advancesTab(const AdvanceWorkspace& workspace, const QList<DriverAdvance>& visible, QWidget* parent);
    QWidget* monthlyTab(const AdvanceWorkspace& workspace, const QList<DriverAdvance>& visible, QWidget* parent);
    QWidget* historyTab(const AdvanceWorkspace& workspace, const QList<DriverAdvance>& visible, QWidget* parent);
    QString driverLabel(const DriverAdvance& advance) const;
    // The reversal's question, then the deduction's whole amount and the advances it went to.
    QString reversalQuestion(const AdvanceWorkspace& workspace, const AdvanceDeduction& deduction) const;
    // Asks, then runs the write and reads the workspace again; one at a time.
    void confirmAndRun(const QString& message, std::function<QCoro::Task<void>()> action);
    QCoro::Task<void> confirmAndRunNow(QString message, std::function<QCoro::Task<void>()> action);

    PageContext m_context;
    // The router as long as it lives: a build on a later turn can outlast it (the window closing).
    QPointer<AppRouter> m_router;
    bool m_buildPending = false;
    Clock& m_clock;
    QString m_search;
    bool m_includeAll = false;
    std::optional<QDate> m_month;
    bool m_busy = false;
    QDate m_today;
    TimerHandle m_dayTimer;
    bool m_narrow = false;
    int m_tab = 0;
    QHash<QString, QString> m_names;
    std::unique_ptr<ProviderSubscription> m_workspace;
    std::unique_ptr<ProviderSubscription> m_workers;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    // Built again with the data; a language or theme change builds the body again too.
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_summary;
    QLineEdit* m_searchField = nullptr;
    QPointer<QTabWidget> m_tabs;
};

} // namespace quorvane
