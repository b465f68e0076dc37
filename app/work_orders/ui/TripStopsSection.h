#pragma once

// The stops of the work-order editor: the reorderable list of stop cards, "Add Activity", and the
// banner for import issues and stops whose address needs review. It reads the route draft of the
// account and turns every edit of a card into an operation of the draft; the texts of the stops'
// address and company inputs belong to the editor, which hands their lists in.

#ifndef Q_MOC_RUN
#include "work_orders/ui/ActivityCard.h"
#endif

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;

namespace quorvane {

struct ActivityFormRow;
class Clock;
class ProviderContainer;
class ProviderSubscription;
class ReorderableStopList;
class PlannedRouteBreakdownPanel;
class RouteDraftController;

struct TripStopsSectionInputs {
    // One text per stop, in stop order, owned by the editor (which appends one per added stop and
    // removes the one of a removed stop); the section moves them with a reorder.
    QStringList* addressTexts = nullptr;
    QStringList* companyNameTexts = nullptr;
    std::optional<QString> workOrderId;
    std::optional<QString> customerId;
    // After a drag reorder, with the rows as they were before it.
    std::function<void(const QList<ActivityFormRow>& before)> refreshIfStopsChanged;
};

// "Add Activity", a card's remove and appointment are the editor's: the section reports them.
class TripStopsSection : public QWidget {
    Q_OBJECT
public:
    TripStopsSection(ProviderContainer& account, TripStopsSectionInputs inputs, QWidget* parent = nullptr);
    ~TripStopsSection() override;

    // The editor's lists or its customer changed: cards catch up.
    void refresh();
    void setCustomerId(std::optional<QString> customerId);
    const std::optional<QString>& customerId() const { return m_inputs.customerId; }

    ReorderableStopList* stopList() const { return m_list; }
    ActivityCard* card(int index) const;
    RouteDraftController& draft() const { return m_draft; }

    // The move of the list: (from, to) with `to` the final index.
    void reorder(int from, int to);

Q_SIGNALS:
    void addActivityRequested();
    void removeActivityRequested(int index);
    void appointmentEditRequested(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildCard(int index, QWidget* handle);
    bool updateCard(QWidget* widget, int index);
    ActivityCard::State cardState(int index) const;
    void refreshBanner();
    void retranslate();
    void scrollToCard(int index);
    // The goods of a stop with an address while the order has goods.
    void placeGoodsPanel(ActivityCard* card, int index);
    void setRowAt(int index, const std::function<void(ActivityFormRow&)>& change);

    ProviderContainer& m_account;
    TripStopsSectionInputs m_inputs;
    std::unique_ptr<ProviderSubscription> m_subscription;
    std::unique_ptr<ProviderSubscription> m_goods;
    RouteDraftController& m_draft;
    int m_listener = -1;
    PlannedRouteBreakdownPanel* m_route = nullptr;
    ReorderableStopList* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerIcon = nullptr;
    QLabel* m_bannerText = nullptr;
    QWidget* m_reviewButtons = nullptr;
};

// Opens the appointment dialog of the stop at index and hands a saved appointment to the draft's
// appointment setter, at the stop's index when the dialog closes (the stops may have moved).
// `context` keeps the draft alive (the section does).
QCoro::Task<void> editStopAppointment(QWidget* context, RouteDraftController& draft, int index, const Clock& clock);

} // namespace quorvane
