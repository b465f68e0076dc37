#pragma once

// The dispatcher's list of outstanding driver actions: the app-bar button with its count badge
// and the "Driver attention" dialog of one card per action with the actions that fit it.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "people/data/DriverAttention.h"
#endif

#include <QDialog>
#include <QFrame>
#include <QToolButton>

#include <memory>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class ProviderSubscription;

inline const QString kWorkOrderEditRoute = QStringLiteral("/transport/work-orders/edit-trip/");

class DriverAttentionButton : public QToolButton {
    Q_OBJECT
public:
    DriverAttentionButton(PageContext context, QWidget* parent = nullptr);
    ~DriverAttentionButton() override;

    // The count shown; 0 while it is hidden.
    int badgeCount() const { return m_count; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void refresh();
    void placeBadge();

    PageContext m_context;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QLabel* m_badge;
    int m_count = 0;
};

class DriverAttentionDialog : public QDialog {
    Q_OBJECT
public:
    DriverAttentionDialog(PageContext context, QWidget* parent = nullptr);
    ~DriverAttentionDialog() override;

    // The row actions, for the cards and for tests.
    QCoro::Task<void> openAttentionWorkOrder(DriverAttentionRow row);
    QCoro::Task<void> resolveDriverProblem(DriverAttentionRow row);
    QCoro::Task<void> retryDriverFinanceFollowup(DriverAttentionRow row);

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void rebuildBody();
    QWidget* card(const DriverAttentionRow& row, QWidget* parent);
    void reload();
    void reportFailure();
    // A row's change: the list read again after it, its failure said, while the dialog and the
    // account live.
    QCoro::Task<void> changeThenReload(QCoro::Task<void> change);

    PageContext m_context;
    std::unique_ptr<ProviderSubscription> m_subscription;
    std::unique_ptr<ProviderSubscription> m_companySubscription;
    std::optional<QList<DriverAttentionRow>> m_shown;
    QScrollArea* m_scroll = nullptr;
    bool m_buildPending = false;
};

// Opens the dialog over `context`'s window; the list reloads after it closes.
void openDriverAttentionDialog(QWidget* context, const PageContext& people);

} // namespace quorvane
