/*
 * Builds a bottom sheet of choice cards, one for each way to create a work order that the account
 * and the opening screen support. Providers and the page context decide which cards appear; a tap
 * first dismisses the sheet and then runs the chosen way with a copy of that context. Some ways
 * just navigate, others start a task that reads documents. The content is assembled first and the
 * sheet last, so the cards reach the sheet through a shared pointer that is filled at the end.
 */
#include "work_orders/lists/ui/NewWorkOrderOptionsSheet.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppRouter.h"
#include "core/runtime/BackgroundTask.h"
#include "work_orders/import/BulkWorkOrderImporter.h"
#include "extraction/api/TripDocumentExtractor.h"
#include "work_orders/import/TripOcrImport.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/WorkOrderCreateWays.h"
#include "work_orders/lists/ui/ChoiceCard.h"
#include "core/ui/FontSizes.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace sheetTexts {
constexpr TextPair title{"Add New Work Order", "Добави нова заявка"};
constexpr TextPair subtitle{"Choose how you want to create your work order", "Изберете как искате да създадете заявката"};
constexpr TextPair bulkSubtitle{"Import multiple work orders and create them automatically",
    "Импортирайте няколко заявки и ги създайте автоматично"};
constexpr TextPair createTitle{"Create New Work Order", "Създай нова заявка"};
constexpr TextPair createSubtitle{"Create a work order from scratch", "Създайте заявка от нулата"};
} // namespace sheetTexts


} // namespace

// `opener` and the context's account must not be null: both are used at once, before any card is
// made.
AppBottomSheet* showNewWorkOrderOptions(QWidget* opener, const PageContext& context)
{
    const AppStrings& strings = AppStrings::of(opener);
    const AppTheme& theme = themeOf(opener);
    // The sheet's content is made before it joins the window: its cards read the opener's theme.
    const AppStrings::BuildingIn building(opener);
    // Either of these can be null; the matching cards are then left out or, for the bulk import,
    // replaced by the extraction's own way.
    const std::shared_ptr<WorkOrderBulkImport> bulkImport = context.account->read(workOrderBulkImportPoint);
    const std::shared_ptr<WorkOrderTariffImports> tariffImports = context.account->read(workOrderTariffImportsPoint);

    auto* content = new QWidget;
    content->setObjectName(u"newWorkOrderOptions"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    auto* title = plainTextLabel(strings(sheetTexts::title), content);
    title->setObjectName(u"newWorkOrderOptionsTitle"_s);
    QFont headline = title->font();
    headline = scaledBy(headline, 1.5);
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    column->addWidget(title);
    column->addSpacing(8);
    auto* subtitle = plainTextLabel(strings(sheetTexts::subtitle), content);
    subtitle->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.onSurfaceVariant.name()));
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addSpacing(24);

    // The sheet takes its height from the whole content: it is made once the ways are in.
    auto sheetOf = std::make_shared<QPointer<AppBottomSheet>>();
    // The cards outlive this function and the opener may not outlive the sheet, so they hold it
    // weakly.
    QPointer<QWidget> guarded(opener);
    bool first = true;
    // Each way runs once the sheet has closed, with the opening screen's context.
    const auto add = [&](const QString& name, char16_t glyph, const QColor& accent, TextPair heading, TextPair line,
                         std::function<void(const PageContext&)> run) {
        // 16 px go between two cards and none before the first, whichever cards turn out to be
        // offered.
        if (!first)
            column->addSpacing(16);
        first = false;
        ChoiceCard::Setup setup;
        // Everything is captured by value because the tap comes after this function has returned.
        // `sheetOf` still points to nothing now; the shared pointer lets the card see the sheet
        // stored later, and the QPointer inside turns null when that sheet is deleted. The
        // dismissal comes before `run`, and `run` is skipped when the opener is gone.
        setup.onTap = [sheetOf, guarded, context, run] {
            if (*sheetOf)
                (*sheetOf)->dismiss();
            if (guarded && run)
                run(context);
        };
        setup.icon = glyph;
        setup.accent = accent;
        setup.background = withAlpha(accent, 0.06);
        setup.border = withAlpha(accent, 0.3);
        setup.title = strings(heading);
        setup.description = strings(line);
        auto* card = new ChoiceCard(std::move(setup), content);
        card->setObjectName(name);
        column->addWidget(card);
    };
    // Keeps the bare pointer and turns it into a QString on the tap, so `location` must be a
    // string literal or live as long.
    const auto push = [](const char* location) {
        return [location](const PageContext& c) {
            if (c.navigate)
                c.navigate(QString::fromLatin1(location), true);
        };
    };
    // With the document extraction one document is read here and the editor opens filled from it;
    // without it the editor's own intake takes the document.
    const bool extraction = context.account->read(tripDocumentExtractorProvider) != nullptr && context.chooser;
    // Both branches give the card the same name, icon and texts; just what a tap does differs.
    if (extraction)
        add(u"newWorkOrderImport"_s, materialIcon::fileUpload, theme.scheme.primary, workOrderSharedTexts::importWorkOrder, workOrderSharedTexts::singleChooserMessage,
            [guarded](const PageContext& c) {
                // The card's tap handler has tested the opener right before this call, so the task
                // gets a live owner. During the wait the opener can still vanish, hence the second
                // test below.
                startOwnedTask(guarded.data(), u"importSingleWorkOrder"_s, [guarded, c]() -> QCoro::Task<void> {
                    QCoro::Task<std::optional<QueuedDocumentImport>> importing = importSingleWorkOrder(guarded, *c.account, c.chooser);
                    const std::optional<QueuedDocumentImport> result = co_await importing;
                    // No result means there is nothing to open, so the user stays on the screen.
                    if (!result || !guarded)
                        co_return;
                    // The router hands the import result on together with the location; `navigate`
                    // takes the location alone.
                    if (c.router)
                        c.router->push(u"/transport/work-orders/add-trip"_s, *result);
                    else if (c.navigate)
                        c.navigate(u"/transport/work-orders/add-trip"_s, true);
                });
            });
    else
        add(u"newWorkOrderImport"_s, materialIcon::fileUpload, theme.scheme.primary, workOrderSharedTexts::importWorkOrder, workOrderSharedTexts::singleChooserMessage,
            push("/transport/work-orders/import-trip"));
    // Three cases: an import registered at the extension point wins, else the extraction's own
    // bulk importer serves, else there is no bulk card.
    if (bulkImport)
        add(u"newWorkOrderBulkImport"_s, materialIcon::libraryAdd, theme.scheme.tertiary, workOrderSharedTexts::bulkImportWorkOrders, sheetTexts::bulkSubtitle,
            [bulkImport](const PageContext& c) { bulkImport->run(c); });
    else if (extraction)
        add(u"newWorkOrderBulkImport"_s, materialIcon::libraryAdd, theme.scheme.tertiary, workOrderSharedTexts::bulkImportWorkOrders, sheetTexts::bulkSubtitle,
            [guarded](const PageContext& c) {
                startOwnedTask(guarded.data(), u"bulkImportWorkOrders"_s, [guarded, c]() -> QCoro::Task<void> {
                    QCoro::Task<void> running = BulkWorkOrderImporter::run(guarded, *c.account, c.chooser);
                    co_await running;
                });
            });
    if (tariffImports) {
        // The running number keeps the object names apart: newWorkOrderTariff0,
        // newWorkOrderTariff1 and so on. An empty option list adds no card.
        int index = 0;
        for (const WorkOrderTariffImports::Option& option : tariffImports->options(*context.account))
            add(u"newWorkOrderTariff%1"_s.arg(index++), materialIcon::tableChart, theme.scheme.primary, option.title, option.subtitle,
                option.run);
    }
    // Offered in every case, so the sheet has at least this card and the import card.
    add(u"newWorkOrderCreate"_s, materialIcon::addRoad, theme.scheme.secondary, sheetTexts::createTitle, sheetTexts::createSubtitle,
        push("/transport/work-orders/add-trip"));
    column->addSpacing(24);
    AppBottomSheet::Options options;
    options.showCloseButton = false;
    options.showCancelButton = true;
    // Stored in `sheetOf` right below; until then a card's tap would find no sheet to dismiss.
    auto* sheet = new AppBottomSheet(opener->window(), content, options);
    sheet->setObjectName(u"newWorkOrderOptionsSheet"_s);
    *sheetOf = sheet;
    return sheet;
}

} // namespace quorvane
