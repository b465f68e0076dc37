#pragma once
// The editor's control for the driver's route: whether the planned route still differs from what
// the driver has, an optional change summary, and publishing the saved route to the picked linked
// driver; "Retry" when the saved plan could not be restored, and the routing error of the moment.
// What the server would refuse is only disabled here; the server decides.
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class DriverRoutePublishPanel : public QWidget {
public:
    // `tripId`: the saved work order's id, none before the first save.
    DriverRoutePublishPanel(ProviderContainer& account, std::optional<QString> tripId, QWidget* parent = nullptr);
    ~DriverRoutePublishPanel() override;

    void publish();

private:
    void refresh();

    ProviderContainer& m_account;
    std::optional<QString> m_tripId;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
    std::shared_ptr<void> m_routeWatch;
    QWidget* m_body = nullptr;
    QLabel* m_unpublished = nullptr;
    QWidget* m_routeBlock = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QPushButton* m_publish = nullptr;
    QPushButton* m_retry = nullptr;
    QLabel* m_error = nullptr;
    std::optional<QString> m_linkedDriverId;
    QString m_linkedDriverName;
    bool m_refreshPending = false;
};

} // namespace quorvane
