#pragma once

#include <QList>
#include <QToolButton>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QMenu;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
struct FleetSavedView;

// The "Saved views" button of the fleet screens: the five built-in views, the stored ones with
// their delete entries, and "Save current view". Choosing a view sets the search text and the
// filters and shows the vehicles section.
class FleetSavedViewsMenu : public QToolButton {
    Q_OBJECT
public:
    explicit FleetSavedViewsMenu(ProviderContainer* account, QWidget* parent = nullptr);
    ~FleetSavedViewsMenu() override;

    // Fills the menu from the list as it is now (the last loaded list while it reloads).
    void rebuild();
    QMenu* entries() const { return m_menu; }
    // What choosing the entry of `value` does; nothing once the account key is another.
    QCoro::Task<void> choose(QString value);

protected:
    void changeEvent(QEvent* event) override;

private:
    ProviderContainer* m_account;
    std::optional<QString> m_accountKey;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QMenu* m_menu;
    // The last loaded list: shown while the list reloads or after a failed reload.
    std::shared_ptr<QList<FleetSavedView>> m_lastViews;
};

// Asks for the name of a new view; the trimmed name, none when cancelled.
QCoro::Task<std::optional<QString>> showSaveFleetViewDialog(QWidget* context);

} // namespace quorvane
