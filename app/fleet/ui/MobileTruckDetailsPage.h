#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "fleet/ui/TruckDetailsSectionView.h"
#endif

#include "fleet/ui/MobileTruckDetailsContent.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

class QStackedWidget;

namespace quorvane {

class CompactPageScaffold;
class ProviderContainer;
class ProviderSubscription;
class TruckPageSection;

// The narrow page of a truck that is missing from the fleet, or whose list failed to load
// (`error`): what happened and the way back to the fleet.
class TruckDetailsMissingPage : public QWidget {
    Q_OBJECT
public:
    TruckDetailsMissingPage(AppRouter* router, QWidget* parent = nullptr);
    void setError(std::optional<QString> error);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    AppRouter* m_router;
    std::optional<QString> m_error;
    CompactPageScaffold* m_scaffold = nullptr;
};

// The narrow page of "/transport/fleet/trucks/<id>" by the state of the vehicle list: loading,
// the missing page (failed or not found), or the truck's content.
class MobileTruckDetailsPage : public QWidget {
    Q_OBJECT
public:
    MobileTruckDetailsPage(PageContext context, QString truckId, TruckPageSection* section, QWidget* parent = nullptr);
    ~MobileTruckDetailsPage() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    PageContext m_context;
    ProviderContainer* m_account;
    QString m_truckId;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QStackedWidget* m_stack = nullptr;
    CompactPageScaffold* m_loading = nullptr;
    TruckDetailsMissingPage* m_missing = nullptr;
    MobileTruckDetailsContent* m_content = nullptr;
};

} // namespace quorvane
