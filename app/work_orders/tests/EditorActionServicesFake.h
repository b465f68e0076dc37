#pragma once

// The editor screen's part of the save actions, as a test sees it: the rows it is given, the
// messages and departures it counts, and every question answered so that the action goes on. A
// test overrides what it looks at.

#include "core/runtime/AppErrors.h"
#include "work_orders/editor/TripEditorActions.h"

namespace quorvane::testing {

class EditorActionServicesFake : public TripEditorActionServices {
public:
    explicit EditorActionServicesFake(const QList<ActivityFormRow>& rows) : m_rows(rows) {}

    QList<ActivityFormRow> routeRows() override { return m_rows; }
    QStringList stopPlanIssueCodes() override { return {}; }
    bool routeLegBusy() override { return legBusy; }
    void releaseFocus() override {}
    void showMessage(const QString& text, bool) override { messages.append(text); }
    void leaveEditor() override { ++left; }
    QCoro::Task<bool> awaitTariffPrice() override { co_return true; }
    QCoro::Task<bool> settleRouteEstimate() override { co_return routeEstimated; }
    QCoro::Task<bool> prepareArrivalNotificationSettings() override { co_return true; }
    QCoro::Task<bool> validateArrivalGeofenceSettings() override { co_return true; }
    QCoro::Task<bool> confirmGoodsAssignment(QList<TripActivity>, QList<Goods>, QSet<QString>) override { co_return true; }
    QCoro::Task<bool> confirmIncompleteActivities(QList<IncompleteActivity>) override { co_return true; }
    QCoro::Task<std::optional<QString>> uploadWorkOrderPdf(QString, QByteArray) override { co_return std::nullopt; }
    void replaceInLoadedLists(const Trip&) override {}
    void startRoutePriceHistory(const Trip&) override {}
    QCoro::Task<bool> publishDriverRoute(QString, QString, QString) override { co_return false; }
    std::optional<QString> routePublishErrorText() override { return std::nullopt; }
    QCoro::Task<std::optional<Trip>> runDriverInstructions(Trip) override { co_return std::nullopt; }
    QCoro::Task<void> saveWorkOrderWithPdf(TripEditorActions&) override
    {
        throw StateError(QStringLiteral("Work-order PDFs are not available"));
        co_return;
    }
    void openInvoiceEditor(const Trip&) override { throw StateError(QStringLiteral("The invoice editor is not available")); }

    QStringList messages;
    int left = 0;
    bool legBusy = false;
    bool routeEstimated = true;

private:
    const QList<ActivityFormRow>& m_rows;
};

} // namespace quorvane::testing
