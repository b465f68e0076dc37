#pragma once
// The editor page's sides of its editor's seams: the save actions, the host of the form, the
// steps of a save and the start. Each speaks for the page and for what the other areas offer it.
#include "core/runtime/TextPair.h"

#include <functional>
#include <memory>

class QWidget;

namespace quorvane {

class ArrivalNotificationsPanel;
class ProviderContainer;
class TripEditorActionServices;
class TripEditorHost;
class TripEditorPage;
class TripEditorStartServices;
class WorkOrderPdfSaveScreen;
class WorkOrderRouteSettings;
class WorkOrderSaveSteps;

// `pdfScreen` is null without a system opener.
std::shared_ptr<TripEditorActionServices> tripEditorPageActions(TripEditorPage& page, Language language,
    std::shared_ptr<WorkOrderPdfSaveScreen> pdfScreen);
std::shared_ptr<TripEditorHost> tripEditorPageHost(TripEditorPage& page);
// `routeSettings` is null where no module offers them.
std::shared_ptr<WorkOrderSaveSteps> tripEditorPageSaveSteps(TripEditorPage& page, ProviderContainer& account,
    std::shared_ptr<WorkOrderRouteSettings> routeSettings, std::function<bool()> tariffPriceSettled, Language language);
std::unique_ptr<TripEditorStartServices> tripEditorPageStart(TripEditorPage& page, Language language);
// The editor's arrival notifications panel, told whether the picked truck has an active GPS link
// and whether the user's Gmail is connected: each read when first needed, the panel drawn again
// once it is known.
ArrivalNotificationsPanel* newEditorArrivalNotificationsPanel(ProviderContainer& account, QWidget* parent);

} // namespace quorvane
