/*
 * Holds the title, the label helper and the snapshot reading shared by the availability views. A
 * view keeps the last snapshot as a member and passes it in; the helper refreshes it, adds the
 * status line to the layout and returns what can be drawn. The functions are inline so that
 * several sources can include them.
 */
#pragma once

// What the FleetAvailabilityWidgets files share: their texts and small helpers.

#include "core/auth/AccountProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/ExternalOpening.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetAvailabilityViews.h"
#include "fleet/logic/FleetOperationForm.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/TruckDocuments.h"
#include "fleet/ui/AttachmentChooserProvider.h"
#include "fleet/ui/DataSourceStatusLine.h"
#include "fleet/ui/FleetAvailabilityWidgets.h"
#include "fleet/ui/FleetSharedViews.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/maintenance/FleetOperationDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <typeinfo>

namespace quorvane {

namespace fleetAvailabilityWidgetsParts {

inline constexpr TextPair kAvailabilityTitle{"Availability and repairs", "Готовност и ремонти"};

// The label is made without a parent and gets one from the layout, which must therefore already
// belong to a widget.
inline QLabel* line(QVBoxLayout* layout, const QString& text, const char* name = nullptr, bool bold = false)
{
    auto* label = plainTextLabel(text);
    label->setWordWrap(true);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    if (bold)
        label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(label);
    return label;
}

// The snapshot both views show, with the status line of its source: a reload or a failure keeps
// the last one on screen (`last`), and the line says so; null before any snapshot arrived.
inline const FleetOperationsSnapshot* snapshotWithStatus(ProviderContainer* account, std::shared_ptr<const FleetOperationsSnapshot>& last,
    QVBoxLayout* layout, QWidget* owner)
{
    const AsyncValue<FleetOperationsSnapshot>& state = account->read(fleetOperationsSnapshotProvider);
    // Each call that finds a value replaces the copy, so a pointer returned earlier may no longer
    // be valid.
    if (const FleetOperationsSnapshot* loaded = state.valueOrNull())
        last = std::make_shared<const FleetOperationsSnapshot>(*loaded);
    // Retrying invalidates the provider; the view redraws through its own subscription. The raw
    // account pointer must outlive this line.
    auto* status = new DataSourceStatusLine(QStringLiteral("fleetAvailabilityStatus"),
        [account] { account->invalidate(fleetOperationsSnapshotProvider); }, owner);
    // Read after the update above: a first success already counts as shown data, while a first
    // failure reports an error with none and returns null.
    status->setState(commonTexts::availability, state.isLoading(), state.hasError(), last != nullptr);
    layout->addWidget(status);
    return last.get();
}

} // namespace fleetAvailabilityWidgetsParts

} // namespace quorvane
