#pragma once

// The page of one saved import: who or which vehicle it belongs to, the days it covers and the
// vehicles it names, read back from the backend; owners and admins delete it here.

#include "core/shell/PageContext.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class AppStrings;
class TachoImportDetailController;
class TachoImportDetailView;
struct TachoDriver;
struct TachoImportRecord;
struct Truck;
struct Worker;

// Who a saved import is shown as: a vehicle unit as it was read; a download linked to a worker
// with a name as that worker (card number, country and authority kept); a provider's import with
// a usable driver name under the names the provider gave; otherwise as it was read.
TachoDriver tachoImportIdentity(const TachoDriver& loaded, const TachoImportRecord* record, const QList<Worker>& workers);

// The page's title: the holder's name ("Unknown driver" without one, or when it is only a card
// number or a placeholder), or the vehicle unit's registration.
QString tachoImportTitle(const TachoDriver& driver, const AppStrings& strings);

class TachoImportDetailPage : public QWidget {
    Q_OBJECT
public:
    // The page reads the import from the context's account; its back step and the step after a
    // deletion go to the list ("/tacho"). The link panel offers "Add truck" when the fleet's form
    // is registered and the context has a router to push it on.
    TachoImportDetailPage(const PageContext& context, QString importId, QWidget* parent = nullptr);
    ~TachoImportDetailPage() override;

    QCoro::Task<void> deleteImport();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void leave();

    PageContext m_context;
    QString m_importId;
    TachoImportDetailController* m_controller = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
    TachoImportDetailView* m_view = nullptr;
    QWidget* m_stretch = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_backToList = nullptr;
    QToolButton* m_back = nullptr;
    QWidget* m_errorHead = nullptr;
    QLabel* m_errorTitle = nullptr;
    QWidget* m_placeholders = nullptr;
    QPushButton* m_delete = nullptr;
    std::unique_ptr<QObject> m_relay;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    bool m_deleting = false;
};

} // namespace quorvane
