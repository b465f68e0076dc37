/*
 * Shows the generated and attached documents of one work order as a column of rows, built anew as
 * a whole whenever the list or the interface language changes. The attached files come from the
 * provider keyed by the trip id; rebuild() merges their state with the work order into m_entries
 * and has entryTile() make a row for each entry. The panel listens on two levels: to the provider,
 * for a list object that replaces the old one, and to the current list object, for its state
 * changes. These rebuilds wait for the event loop. Row actions leave as signals or through the
 * setup's callbacks.
 */
#include "work_orders/ui/WorkOrderAttachmentsPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/api/DocumentProviders.h"
#include "work_orders/documents/WorkOrderAttachmentActions.h"
#include "work_orders/api/TripCustomAttachments.h"
#include "work_orders/ui/WorkOrderDocumentRow.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace attachmentsPanelTexts {
constexpr TextPair loadFailed{"Attachments could not be loaded.", "Прикачените файлове не могат да бъдат заредени."};
} // namespace attachmentsPanelTexts

} // namespace

// m_tripId reads m_setup and not the parameter, which has been moved from by then; this relies on
// m_setup being declared before m_tripId in the class. Without a work order the id is empty.
WorkOrderAttachmentsPanel::WorkOrderAttachmentsPanel(ProviderContainer& account, WorkOrderAttachmentsPanelSetup setup, QWidget* parent)
    : QWidget(parent), m_account(account), m_setup(std::move(setup)), m_tripId(m_setup.workOrder ? m_setup.workOrder->id : QString())
{
    setObjectName(u"workOrderAttachmentsPanel"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, m_setup.topPadding, 0, 0);
    m_column->setSpacing(8);
    // The list is made anew when it is invalidated (a deleted attachment, another screen's upload):
    // the panel follows each new one, or it would wait on the loading of the one that went.
    m_keep = m_account.listen(tripCustomAttachmentsProvider(m_tripId), [this] {
        // The zero timer lets the notification finish before connections and rows are replaced.
        // With `this` as its context, a pending call is dropped when the panel is destroyed first.
        QTimer::singleShot(0, this, [this] {
            followTheList();
            rebuild();
        });
    });
    // The first build is done directly, so entries() is filled when the constructor returns.
    followTheList();
    rebuild();
}

void WorkOrderAttachmentsPanel::followTheList()
{
    // Dropping the old connection first keeps a single one: if read() returns the same object
    // again, a state change still causes one rebuild and not two. On the first call the connection
    // is empty and disconnecting does nothing.
    disconnect(m_listChanged);
    m_listChanged = connect(&m_account.read(tripCustomAttachmentsProvider(m_tripId)), &TripCustomAttachmentsNotifier::stateChanged, this,
        [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); });
}

WorkOrderAttachmentsPanel::~WorkOrderAttachmentsPanel() = default;

void WorkOrderAttachmentsPanel::rebuild()
{
    // The column is emptied before it is filled again in a fixed order: header, rows, then at most
    // one state line. Pointers to rows must not be kept across a rebuild.
    clearLayoutNow(m_column);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    TripCustomAttachmentsNotifier& list = m_account.read(tripCustomAttachmentsProvider(m_tripId));
    const AsyncValue<QList<TripCustomAttachment>>& state = list.state();
    // A state without a value counts as an empty list, so the entries made from the work order
    // alone still get their rows. Without a work order there are no entries, whatever the list
    // holds.
    const QList<TripCustomAttachment> loaded = state.hasValue() ? state.value() : QList<TripCustomAttachment>{};
    m_entries = m_setup.workOrder ? buildAttachmentEntries(*m_setup.workOrder, loaded, strings.language())
                                  : QList<WorkOrderAttachmentEntry>{};

    if (m_setup.showHeader) {
        auto* header = new QWidget(this);
        header->setObjectName(u"workOrderAttachmentsHeader"_s);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 8);
        auto* icon = plainTextLabel(header);
        icon->setPixmap(materialIconOf(materialIcon::attachFile, theme.scheme.onSurfaceVariant, 20).pixmap(20, 20));
        row->addWidget(icon);
        row->addSpacing(8);
        // The number counts generated and attached entries together: three rows give "Attachments
        // (3)".
        auto* text = new QLabel(m_setup.title.value_or(strings(commonTexts::attachments)) + u" ("_s + QString::number(m_entries.size()) + u")"_s, header);
        text->setObjectName(u"workOrderAttachmentsTitle"_s);
        text->setTextFormat(Qt::PlainText);
        QFont font = text->font();
        font.setWeight(QFont::DemiBold);
        text->setFont(font);
        row->addWidget(text, 1);
        m_column->addWidget(header);
    }
    for (const WorkOrderAttachmentEntry& entry : m_entries)
        m_column->addWidget(entryTile(entry));

    QWidget* stateLine = nullptr;
    // Loading is tested before the error, so a reload that still carries the earlier error shows
    // the spinner and no second Retry. An empty trip id has nothing to load and gets no spinner.
    // The empty text comes last, when the list is neither loading nor failed.
    if (state.isLoading() && !m_tripId.isEmpty()) {
        stateLine = new QWidget(this);
        auto* row = new QHBoxLayout(stateLine);
        row->setContentsMargins(0, 0, 0, 0);
        QWidget* spinner = busySpinner(u"workOrderAttachmentsSpinner"_s, 16, stateLine);
        row->addWidget(spinner);
        row->addSpacing(8);
        row->addWidget(plainTextLabel(strings(commonTexts::loading), stateLine), 1);
    } else if (state.hasError()) {
        stateLine = new QWidget(this);
        auto* row = new QHBoxLayout(stateLine);
        row->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(strings(attachmentsPanelTexts::loadFailed), stateLine);
        text->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
        row->addWidget(text, 1);
        auto* retry = new QPushButton(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18), strings(commonTexts::retry), stateLine);
        retry->setObjectName(u"workOrderAttachmentsRetry"_s);
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, [this] {
            // The list is looked up at the click: the one read while building may have been
            // replaced since.
            TripCustomAttachmentsNotifier* list = &m_account.read(tripCustomAttachmentsProvider(m_tripId));
            startOwnedTask(this, u"workOrderAttachmentsRetry"_s, [list] { return list->reload(); });
        });
        row->addWidget(retry);
    } else if (m_entries.isEmpty() && m_setup.emptyText) {
        auto* text = new QLabel(*m_setup.emptyText, this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        stateLine = text;
    }
    if (stateLine) {
        stateLine->setObjectName(u"workOrderAttachmentsState"_s);
        m_column->addWidget(stateLine);
    }
    // The header alone does not keep the panel visible: without entries and state line it is
    // hidden along with the rest.
    setVisible(!m_entries.isEmpty() || stateLine);
}

QWidget* WorkOrderAttachmentsPanel::entryTile(const WorkOrderAttachmentEntry& entry)
{
    WorkOrderDocumentRowSetup row;
    row.entry = entry;
    // The entry is captured by value because m_entries is replaced at the next rebuild. Once set,
    // this callback takes precedence over the row's own opening.
    if (m_setup.offersOpen)
        row.onOpen = [this, entry] { Q_EMIT openRequested(entry); };
    row.opener = m_setup.opener;
    if (m_setup.opener) {
        // Made for the first row that needs it and kept across rebuilds; the rows only borrow the
        // pointer.
        if (!m_files)
            m_files = std::make_unique<TripAttachmentFiles>(m_account.read(companyDocumentStorageProvider));
        row.source = m_files.get();
    }
    if (entry.kind == WorkOrderAttachmentKind::workOrder && m_setup.offersRegeneratePdf)
        row.onRegenerate = [this] { Q_EMIT regeneratePdfRequested(); };
    // Deleting and editing work by attachment id, so generated documents and entries without an id
    // get neither.
    if (entry.kind == WorkOrderAttachmentKind::custom && entry.attachmentId) {
        const QString id = *entry.attachmentId;
        if (m_setup.deleteAttachment)
            row.onDelete = [run = m_setup.deleteAttachment, id]() { return run(id); };
        if (m_setup.offersEdit) {
            row.onEdit = [this, id] {
                // The record is searched by id at the click, so the signal carries its present
                // state. If the list has no value or the id is gone, nothing is emitted.
                const AsyncValue<QList<TripCustomAttachment>>& state = m_account.read(tripCustomAttachmentsProvider(m_tripId)).state();
                if (const QList<TripCustomAttachment>* loaded = state.valueOrNull()) {
                    for (const TripCustomAttachment& attachment : *loaded) {
                        if (attachment.id == id)
                            Q_EMIT editRequested(attachment);
                    }
                }
            };
        }
    }
    return new WorkOrderDocumentRow(std::move(row), this);
}

void WorkOrderAttachmentsPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt passes a language change on to the child widgets as well, so the rows are replaced only
    // after the event has been handled.
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

} // namespace quorvane
