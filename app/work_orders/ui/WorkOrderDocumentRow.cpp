/*
 * Draws one work-order document as a framed row and runs its deletion and opening as coroutines.
 * build() lays out the widgets once, and the callbacks in the setup decide which action buttons
 * exist. A click starts deleteEntry() or openEntry(); while either has set the row busy, further
 * actions are turned away. The row can be destroyed while a coroutine waits, for instance by a
 * rebuild of the list, so each holds a weak pointer to m_alive and checks it before using the row
 * again.
 */
#include "work_orders/ui/WorkOrderDocumentRow.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/documents/WorkOrderAttachmentActions.h"
#include "work_orders/documents/WorkOrderDocumentLook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

char16_t documentRowIcon(const WorkOrderAttachmentEntry& entry)
{
    // Generated documents get the PDF icon whatever their fileType says. For attached files the
    // type is compared in lower case, so "PDF" and "pdf" look the same, and an unknown type falls
    // through to the general file icon.
    if (entry.kind != WorkOrderAttachmentKind::custom)
        return materialIcon::pictureAsPdf;
    const QString type = entry.fileType.toLower();
    if (type == u"pdf"_s)
        return materialIcon::pictureAsPdf;
    if (isImageFileType(type))
        return materialIcon::image;
    if (type == u"doc"_s || type == u"docx"_s)
        return materialIcon::description;
    if (type == u"txt"_s)
        return materialIcon::textSnippet;
    return materialIcon::insertDriveFile;
}

// The row's name when it has no attachment id: its kind.
QString documentRowKey(WorkOrderAttachmentKind kind)
{
    switch (kind) {
    case WorkOrderAttachmentKind::workOrder:
        return u"workOrder"_s;
    case WorkOrderAttachmentKind::driverBriefBg:
        return u"driverBriefBg"_s;
    case WorkOrderAttachmentKind::driverBriefEn:
        return u"driverBriefEn"_s;
    case WorkOrderAttachmentKind::custom:
        break;
    }
    return u"custom"_s;
}

} // namespace

WorkOrderDocumentRow::WorkOrderDocumentRow(WorkOrderDocumentRowSetup setup, QWidget* parent)
    : QFrame(parent)
    , m_setup(std::move(setup))
{
    // The name has to be set before build(), which writes it into the style sheet's selector. An
    // attachment id "a1" gives "workOrderAttachment_a1"; an entry without an id is named after its
    // kind.
    setObjectName(u"workOrderAttachment_"_s + m_setup.entry.attachmentId.value_or(documentRowKey(m_setup.entry.kind)));
    setCursor(Qt::PointingHandCursor);
    build();
}

WorkOrderDocumentRow::~WorkOrderDocumentRow()
{
    *m_alive = false;
}

void WorkOrderDocumentRow::build()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const WorkOrderAttachmentEntry& entry = m_setup.entry;
    // The selector by name keeps the border on the row itself; a bare border rule would also be
    // inherited by the labels inside it.
    setStyleSheet(u"#%1 { border: 1px solid %2; border-radius: 8px; }"_s.arg(objectName(), cssColor(theme.scheme.outlineVariant)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);

    const QColor typeColour = fileTypeColor(entry.kind == WorkOrderAttachmentKind::custom ? entry.fileType : u"pdf"_s);
    auto* icon = plainTextLabel(this);
    icon->setObjectName(u"documentRowIcon"_s);
    icon->setPixmap(materialIconOf(documentRowIcon(entry), typeColour, 24).pixmap(24, 24));
    icon->setProperty("colour", typeColour.name());
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(entry.displayName, this);
    title->setObjectName(u"workOrderAttachmentName"_s);
    // File names are free text: as plain text, "<b>a</b>.pdf" is shown as typed and not read as
    // markup.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    // Room for two lines, measured after the bold font is set: a line spacing of 18 gives 18 * 2 +
    // 2 = 38 pixels, and a longer name is cut off there.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(title);
    m_subtitle = new QLabel(documentRowSubtitle(entry, strings.language()), this);
    m_subtitle->setObjectName(u"documentRowSubtitle"_s);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);

    const QColor badgeColour = documentBadgeColor(entry.kind);
    auto* badge = plainTextLabel(documentBadgeText(entry.kind), this);
    badge->setObjectName(u"documentRowBadge"_s);
    const QColor badgeText = documentBadgeTextColor(entry.kind, theme.isDark());
    // The alpha of 26 out of 255 gives the badge a tint of about 10 % of its colour behind the
    // text.
    badge->setStyleSheet(u"color: %1; background: rgba(%2, %3, %4, 26); border-radius: 6px; padding: 2px 6px; font-weight: 600;"_s.arg(
        badgeText.name()).arg(badgeColour.red()).arg(badgeColour.green()).arg(badgeColour.blue()));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(badge, 0, Qt::AlignVCenter);

    // Each call adds its button to the layout at once, so the order of the calls below is the
    // order on screen.
    const auto button = [&](const QString& name, char16_t glyph, const QColor& colour, TextPair tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setIcon(materialIconOf(glyph, colour, 20));
        b->setToolTip(strings(tip));
        row->addWidget(b);
        return b;
    };
    if (m_setup.onEdit) {
        m_edit = button(u"workOrderAttachmentEdit"_s, materialIcon::edit, theme.scheme.primary, commonTexts::editDocument);
        connect(m_edit, &QToolButton::clicked, this, [this] {
            if (!m_busy && m_setup.onEdit)
                m_setup.onEdit();
        });
    }
    // A deletable row shows the delete button in place of the regenerate button and the open icon,
    // even if onRegenerate is set. A tap on the row still opens the document.
    if (m_setup.onDelete) {
        m_delete = button(u"workOrderAttachmentDelete"_s, materialIcon::deleteOutline, theme.scheme.error, commonTexts::deleteAttachment);
        connect(m_delete, &QToolButton::clicked, this, [this] { startOwnedTask(this, u"documentRowDelete"_s, [this] { return deleteEntry(); }); });
    } else {
        if (m_setup.onRegenerate) {
            m_regenerate = button(u"workOrderAttachmentRegenerate"_s, materialIcon::refresh, theme.scheme.primary, documentRowTexts::regeneratePdf);
            connect(m_regenerate, &QToolButton::clicked, this, [this] {
                if (m_setup.onRegenerate)
                    m_setup.onRegenerate();
            });
        }
        m_opens = plainTextLabel(this);
        m_opens->setObjectName(u"documentRowOpens"_s);
        m_opens->setPixmap(materialIconOf(materialIcon::openInNew, QColor(0x21, 0x96, 0xF3), 20).pixmap(20, 20));
        row->addWidget(m_opens);
    }
    // Added last and hidden, so it appears at the right end, where setBusy() hides the other
    // actions.
    m_spinner = busySpinner(u"documentRowSpinner"_s, 20, this);
    m_spinner->hide();
    row->addWidget(m_spinner);
}

void WorkOrderDocumentRow::setBusy(bool busy)
{
    m_busy = busy;
    if (m_edit)
        m_edit->setEnabled(!busy);
    // These three are hidden while busy, whereas the edit button stays in place and is only
    // disabled. Some are null, depending on what build() made. The casts give the initializer list
    // one common type.
    for (QWidget* action : {static_cast<QWidget*>(m_delete), static_cast<QWidget*>(m_regenerate), static_cast<QWidget*>(m_opens)}) {
        if (action)
            action->setVisible(!busy);
    }
    m_spinner->setVisible(busy);
}

QCoro::Task<bool> WorkOrderDocumentRow::confirmDelete()
{
    const AppStrings& strings = AppStrings::of(this);
    auto asking = showConfirmDialog(this, strings(commonTexts::deleteAttachment),
        strings(documentRowTexts::deleteQuestion).arg(m_setup.entry.displayName), strings(commonTexts::deleteText));
    const std::optional<bool> answer = co_await std::move(asking);
    // A dialog closed without an answer gives an empty optional, which is not equal to true and so
    // counts as no. Nothing after the wait touches the row, which may be gone by then.
    co_return answer == true;
}

QCoro::Task<void> WorkOrderDocumentRow::deleteEntry()
{
    if (m_busy)
        co_return;
    // The row holds the owning pointer, so this weak one expires with it. It lives in the
    // coroutine's own frame and can be asked after the row is destroyed.
    std::weak_ptr<bool> alive = m_alive;
    auto asking = confirmDelete();
    const bool confirmed = co_await std::move(asking);
    // The order matters: alive is tested before m_setup, which belongs to the row and must not be
    // read once the row is gone.
    if (!confirmed || alive.expired() || !m_setup.onDelete)
        co_return;
    setBusy(true);
    std::exception_ptr failure;
    try {
        auto deleting = m_setup.onDelete();
        co_await std::move(deleting);
    } catch (...) {
        // Caught here so that a failed deletion still reaches the reset below; otherwise the row
        // would keep its spinner and ignore further taps.
        failure = std::current_exception();
    }
    // A successful deletion can make the list rebuild and destroy this row before the wait ends.
    if (!alive.expired())
        setBusy(false);
    // Saying what went wrong is the deletion's own business; the row only returns to idle.
    Q_UNUSED(failure);
}

QCoro::Task<void> WorkOrderDocumentRow::openEntry()
{
    if (m_busy)
        co_return;
    // The owner's callback comes first and runs without the busy state, since the row has nothing
    // to wait for. The source and opener are then not used, even when both are set.
    if (m_setup.onOpen) {
        m_setup.onOpen();
        co_return;
    }
    if (!m_setup.source || !m_setup.opener)
        co_return;
    std::weak_ptr<bool> alive = m_alive;
    const WorkOrderAttachmentEntry entry = m_setup.entry;
    setBusy(true);
    QString reference;
    try {
        // Working out the reference can throw. No wait has taken place since the call began, so
        // the row still exists and the handler can use it without asking alive.
        reference = attachmentStorageReference(entry.url, entry.storageBucket, entry.storagePath);
    } catch (...) {
        showErrorSnackMessage(QPointer<QWidget>(this), AppStrings::of(this)(attachmentTexts::openFailed) + failureText(std::current_exception()));
        setBusy(false);
        co_return;
    }
    auto opening = openDocumentWithSystem(this, reference, *m_setup.source, *m_setup.opener, attachmentTexts::openFailed);
    co_await std::move(opening);
    // After the wait the row may be gone, and its busy state with it, so only a living row is
    // reset.
    if (!alive.expired())
        setBusy(false);
}

void WorkOrderDocumentRow::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The release must fall inside the row: pressing, dragging off and letting go cancels the tap,
    // and other mouse buttons do nothing.
    if (event->button() == Qt::LeftButton && !m_busy && rect().contains(event->position().toPoint()))
        startOwnedTask(this, u"documentRowOpen"_s, [this] { return openEntry(); });
}

void WorkOrderDocumentRow::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Only the line under the name is renewed here; the badge and tooltips get the new language
    // when the panel replaces the row. m_subtitle is null until build() has made it.
    if (event->type() == QEvent::LanguageChange && m_subtitle)
        m_subtitle->setText(documentRowSubtitle(m_setup.entry, AppStrings::of(this).language()));
}

} // namespace quorvane
