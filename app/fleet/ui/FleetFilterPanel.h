#pragma once

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "fleet/logic/FleetFilters.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvane {

class MultiValueFilterField;
class ProviderContainer;
class ProviderSubscription;

// Narrows and orders the fleet list: vehicle kind, availability, the exact values found among the
// company's vehicles, full-service status, GPS link, assignment and sort. It edits a copy of the
// applied filters; only Apply saves it (without waiting for the storage) and then calls `onClose`.
class FleetFilterPanel : public QWidget {
    Q_OBJECT
public:
    FleetFilterPanel(ProviderContainer& account, std::function<void()> onClose, QWidget* parent = nullptr);
    ~FleetFilterPanel() override;

    const FleetFilters& edited() const { return m_edited; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    // Shows the edited copy in every control.
    void showEdited();
    void refreshOptions();
    void apply();

    ProviderContainer& m_account;
    std::function<void()> m_onClose;
    FleetFilters m_edited;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    bool m_showing = false;
    QList<QLabel*> m_headings;
    QButtonGroup* m_vehicleType = nullptr;
    QComboBox* m_availability = nullptr;
    QList<MultiValueFilterField*> m_exact;
    QComboBox* m_fullService = nullptr;
    QComboBox* m_gpsLink = nullptr;
    QComboBox* m_assignment = nullptr;
    QComboBox* m_sort = nullptr;
    QPushButton* m_clearAll = nullptr;
    QPushButton* m_apply = nullptr;
};

} // namespace quorvane
