/*
 * Builds the documents area of the editor's pricing step once, in the constructor: a heading, then
 * either a note with a lock row for an order without an id, or the shared attachments panel with
 * the attach button below it. In the saved case the caller's actions are adapted to the panel's
 * setup: delete is wrapped in a coroutine, and open requests come back through the panel's signal.
 * The section keeps no reference to the order afterwards, so a later change of it does not reach
 * these widgets.
 */
#include "work_orders/editor/ui/WorkOrderDocumentsSection.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/documents/AttachmentEntries.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/api/TripCustomAttachments.h"
#include "work_orders/editor/ui/EditorHeading.h"
#include "work_orders/ui/WorkOrderAttachmentsPanel.h"
#include "core/ui/FontSizes.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QEvent>

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kDocumentsTitle{"Generated PDF & attachments", "Генерирани PDF файлове и прикачени документи"};
constexpr TextPair kSaveForDocuments{"Save the order to add its PDF and supporting files.",
    "Запазете поръчката, за да добавите нейния PDF и придружаващи файлове."};
constexpr TextPair kAfterSaving{"Available after saving", "Достъпно след запазване"};
constexpr TextPair kNoDocuments{"No documents yet. Attach a file or generate the work-order PDF.",
    "Все още няма документи. Прикачете файл или генерирайте PDF на поръчката."};

} // namespace

// The press calls `attach` without arguments, so the callback must already know its work order;
// the id and number kept here are only handed out by the accessors.
AttachDocumentsButton::AttachDocumentsButton(QString tripId, QString tripNumber, std::function<void()> attach, QWidget* parent)
    : QPushButton(parent), m_tripId(std::move(tripId)), m_tripNumber(std::move(tripNumber))
{
    setObjectName(u"work-order-attach-documents"_qs);
    setProperty("variant", "text");
    setCursor(Qt::PointingHandCursor);
    // Qt makes push buttons inside a QDialog auto-default, and Enter in a field could then start
    // the attach flow.
    setAutoDefault(false);
    setStyleSheet(u"QPushButton { padding: 12px 16px; }"_qs);
    setIcon(materialIconOf(materialIcon::attachFile, palette().color(QPalette::ButtonText), 18));
    setIconSize(QSize(18, 18));
    setText(AppStrings::of(parent ? parent : this)(workOrderSharedTexts::attachDocuments));
    // Calling an empty std::function would throw, so without a callback the press does nothing.
    connect(this, &QPushButton::clicked, this, [attach = std::move(attach)] {
        if (attach)
            attach();
    });
}

// The label is resolved to plain text in the constructor, so a language change has to fetch it
// again.
void AttachDocumentsButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setText(AppStrings::of(this)(workOrderSharedTexts::attachDocuments));
}

WorkOrderDocumentsSection::WorkOrderDocumentsSection(ProviderContainer& account, std::optional<Trip> trip,
    WorkOrderDocumentsActions actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"work-order-documents-section"_qs);
    // A trip without an id counts as unsaved, just like no trip. The code after the early return
    // dereferences `trip` and relies on this test.
    const bool saved = trip && !trip->id.isEmpty();
    const Language language = AppStrings::of(parent ? parent : this).language();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(editorIconLabel(materialIcon::folder, 20, this));
    header->addWidget(editorHeading(kDocumentsTitle.pick(language), 1, this), 1);
    layout->addLayout(header);

    if (!saved) {
        QLabel* note = plainTextLabel(kSaveForDocuments.pick(language), this);
        note->setObjectName(u"work-order-documents-after-save"_qs);
        note->setWordWrap(true);
        layout->addWidget(note);
        auto* lockRow = new QHBoxLayout();
        lockRow->setSpacing(6);
        lockRow->addWidget(editorIconLabel(materialIcon::lock, 14, this));
        QLabel* after = plainTextLabel(kAfterSaving.pick(language), this);
        after->setObjectName(u"work-order-documents-locked"_qs);
        QFont small = after->font();
        small = enlargedBy(small, -1);
        after->setFont(small);
        lockRow->addWidget(after, 1);
        layout->addLayout(lockRow);
        return;
    }

    // The editor's embedding: no header of its own, no regeneration, its delete, and a word when
    // there is nothing yet.
    WorkOrderAttachmentsPanelSetup setup;
    setup.workOrder = *trip;
    setup.showHeader = false;
    setup.topPadding = 0;
    setup.emptyText = kNoDocuments.pick(language);
    // The setup takes a coroutine while the action is a plain callback, so the task runs the
    // callback and ends without awaiting anything. Without a delete action the setup keeps its
    // default.
    if (const auto& remove = actions.deleteAttachment) {
        setup.deleteAttachment = [remove](QString id) -> QCoro::Task<void> {
            remove(id);
            co_return;
        };
    }
    setup.opener = actions.opener;
    // The opener has priority: the plain `open` callback is offered only when there is no opener.
    setup.offersOpen = !actions.opener && actions.open;
    auto* attachments = new WorkOrderAttachmentsPanel(account, std::move(setup), this);
    // The lambda holds its own copy of the callback, because `actions` ends with this constructor
    // while the connection lives on with the panel.
    connect(attachments, &WorkOrderAttachmentsPanel::openRequested, this, [open = actions.open](const WorkOrderAttachmentEntry& entry) {
        if (isOpenableLink(entry.url))
            open(entry.url);
    });
    layout->addWidget(attachments);
    // `trip` can still be read here because the setup received a copy of it.
    layout->addWidget(new AttachDocumentsButton(trip->id, trip->tripNumber, actions.attachFiles, this), 0, Qt::AlignLeft);
}

WorkOrderDocumentsSection::~WorkOrderDocumentsSection() = default;

} // namespace quorvane
