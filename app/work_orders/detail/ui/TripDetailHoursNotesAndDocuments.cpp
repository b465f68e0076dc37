/*
 * Builds three of the sections that fillBody places below the stops, and carries out edits and
 * deletions of attachments. The section builders return a widget parented to the body they are
 * given, or null where there is nothing to show, and leave its placing to the caller. What the
 * attachments section can do is settled while it is built: the offered actions and the setup
 * decide which callbacks it gets. Edits go through a dialog to the attachment list, while
 * deletions are either signalled to the panel's owner or run here as a coroutine.
 */
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SafeHtmlView.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "work_orders/api/TripCustomAttachments.h"
#include "work_orders/api/WorkOrderTachoExtensions.h"
#include "work_orders/detail/ui/DetailBlocks.h"
#include "work_orders/detail/ui/DetailTiles.h"
#include "work_orders/detail/ui/TripDetailPanel.h"
#include "work_orders/documents/WorkOrderAttachmentActions.h"
#include "work_orders/ui/DocumentEditDialog.h"
#include "work_orders/ui/WorkOrderAttachmentsPanel.h"

#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace quorvane {

namespace {

namespace sectionsTexts {
constexpr TextPair driverHours{"Driver hours (tachograph)", "Работно време на водача (тахограф)"};
constexpr TextPair noTachograph{"No linked tachograph coverage. Verify availability manually.",
    "Няма свързано покритие от тахографа. Проверете наличността ръчно."};
} // namespace sectionsTexts

} // namespace

// The driver's hours of a work order with a driver and stops: the tachograph card, where the
// tachograph area offers one.
QWidget* TripDetailPanel::buildDriverHoursSection(const Trip& trip, QWidget* body)
{
    const AppStrings& strings = AppStrings::of(this);
    const QString hoursTitle = strings(sectionsTexts::driverHours);
    // The translated title also serves as a key: the panel stores the open state under the trip id
    // plus this string, so reading and remembering must use the same text. With nothing stored
    // yet, false is the starting state; a title in another language is a new key and starts there
    // again.
    auto* hours = new DetailSectionTile(u"detailDriverHours"_qs, materialIcon::timer, hoursTitle, sectionExpanded(hoursTitle, false), body);
    hours->setOnToggled([this, hoursTitle](bool on) { rememberSection(hoursTitle, on); });
    QWidget* card = nullptr;
    if (m_context.account) {
        if (const std::shared_ptr<WorkOrderTachoExtensions> tacho = m_context.account->read(workOrderTachoExtensionsPoint))
            card = tacho->workOrderTachoCard(*m_context.account, trip, hours);
    }
    // The card stays null without an account, without a registered extension, or when the
    // extension returns none; all three end in the same hint.
    if (card) {
        hours->content()->addWidget(card);
    } else {
        QLabel* none = detailTextLabel(strings(sectionsTexts::noTachograph), hours);
        none->setObjectName(u"detailNoTachograph"_qs);
        none->setWordWrap(true);
        // Picks the secondary colour from the panel's single style sheet, which matches on this
        // property, so the label needs no sheet of its own.
        none->setProperty("detail", u"secondary"_qs);
        hours->content()->addWidget(none);
    }
    return hours;
}

QWidget* TripDetailPanel::buildNotes(const Trip& shown, QWidget* parent)
{
    // Null tells fillBody to leave the section out, heading included.
    if (!shown.additionalComments || shown.additionalComments->isEmpty())
        return nullptr;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* block = new QWidget(parent);
    block->setObjectName(u"detailNotes"_qs);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(detailSectionHeading(u"detailNotesHeading"_qs, strings(commonTexts::notes), nullptr, block));
    auto* view = new SafeHtmlView(block);
    view->setObjectName(u"detailNotesView"_qs);
    QPointer<TripDetailPanel> self(this);
    view->setLinkOpener([self](const QUrl& url) {
        if (self && self->m_context.opener)
            self->m_context.opener->openUrl(url);
    });
    // Qt applies a default style sheet to HTML set afterwards, so this must come before setHtml.
    view->document()->setDefaultStyleSheet(
        QStringLiteral("body { margin: 0; padding: 0; font-size: 14px; color: %1; } p, span { margin: 0; padding: 0; }")
            .arg(cssColor(theme.scheme.onSurface)));
    view->document()->setDocumentMargin(8);
    view->setHtml(*shown.additionalComments);
    view->setProperty("detail", u"notes"_qs);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view has no scroll bar of its own, so it must be as tall as its text and leave scrolling
    // to the panel. Measured after the margin and the HTML are set, as both count: a document
    // 140.6 high gives 140 + 20 = 160.
    view->setFixedHeight(int(view->document()->size().height()) + 20);
    layout->addWidget(view);
    return block;
}

// The work order's documents, with edit, delete and a new PDF as the panel offers them.
QWidget* TripDetailPanel::buildAttachmentsSection(const Trip& trip, QWidget* body)
{
    WorkOrderAttachmentsPanelSetup documents;
    documents.workOrder = trip;
    documents.opener = m_context.opener;
    documents.offersEdit = true;
    // An offered delete action takes precedence over the panel's own deletion. With neither, the
    // callback stays unset.
    if (offers(TripDetailAction::deleteAttachment)) {
        documents.deleteAttachment = [self = QPointer<TripDetailPanel>(this)](QString id) -> QCoro::Task<void> {
            if (self)
                emit self->attachmentDeletionRequested(id);
            // Makes the lambda a coroutine, as nothing in it is awaited. The task therefore
            // finishes once the signal is emitted and says nothing about whether the document was
            // deleted.
            co_return;
        };
    } else if (m_setup.allowAttachmentDeletion) {
        documents.deleteAttachment = [this](QString id) { return deleteAttachment(std::move(id)); };
    }
    documents.offersRegeneratePdf = offers(TripDetailAction::generatePdf);
    documents.topPadding = 24;
    auto* attachments = new WorkOrderAttachmentsPanel(*m_context.account, std::move(documents), body);
    connect(attachments, &WorkOrderAttachmentsPanel::editRequested, this,
        [this](const TripCustomAttachment& attachment) { editAttachment(attachment); });
    connect(attachments, &WorkOrderAttachmentsPanel::regeneratePdfRequested, this,
        [this] {
            // Asked again at the click, because setSetup can change the offers after the section
            // was built.
            if (offers(TripDetailAction::generatePdf))
                emit generatePdfRequested();
        });
    return attachments;
}

void TripDetailPanel::editAttachment(const TripCustomAttachment& attachment)
{
    // Keyed by the attachment's own trip id, so the update reaches the list for that trip.
    TripCustomAttachmentsNotifier* list = &m_context.account->read(tripCustomAttachmentsProvider(attachment.tripId));
    DocumentEditDialog::Update update = [list](QString id, QString label, std::optional<QString> key) {
        return list->updateAttachment(std::move(id), std::move(label), std::move(key));
    };
    auto* dialog = new DocumentEditDialog(attachment, std::move(update), AppStrings::of(this).language(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, with the dialog still open; it deletes itself on closing, so no pointer to
    // it is kept.
    dialog->open();
}

QCoro::Task<void> TripDetailPanel::deleteAttachment(QString attachmentId)
{
    // Copied out of the panel so that the delete hook does not need the panel after a suspension.
    ProviderContainer* account = m_context.account;
    AttachmentDeletionHooks hooks;
    hooks.deleteDocument = [account](QString reference) -> QCoro::Task<void> {
        co_await account->read(companyDocumentStorageProvider).deleteDocument(std::move(reference));
    };
    // Reads as null once the panel is destroyed, so a late message never carries a dangling
    // pointer.
    QPointer<QWidget> self(this);
    hooks.showMessage = [self](const QString& text, bool error) {
        if (error)
            showErrorSnackMessage(self, text);
        else
            showSnackMessage(self, text);
    };
    // The panel's members are read here, before the wait; nothing after the co_await touches the
    // panel, which may be gone by then.
    auto deleting = deleteTripCustomAttachment(*account, std::move(hooks), std::move(attachmentId), m_setup.trip,
        AppStrings::of(this).language());
    co_await std::move(deleting);
}

} // namespace quorvane
