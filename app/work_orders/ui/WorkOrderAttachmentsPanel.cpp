#include "work_orders/ui/WorkOrderAttachmentsPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/editor/TripCustomAttachments.h"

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
constexpr TextPair title{"Attachments", "Прикачени файлове"};
constexpr TextPair loadFailed{"Attachments could not be loaded.", "Прикачените файлове не могат да бъдат заредени."};
constexpr TextPair retry{"Retry", "Опитай отново"};
constexpr TextPair loading{"Loading", "Зареждане"};
constexpr TextPair outdated{"Outdated", "Остарели"};
constexpr TextPair open{"Open", "Отвори"};
constexpr TextPair remove{"Delete", "Изтрий"};
constexpr TextPair regenerate{"Regenerate PDF", "Генерирай PDF отново"};
} // namespace attachmentsPanelTexts
constexpr char16_t attachmentsAttachGlyph = 0xe226;
constexpr char16_t attachmentsRefreshGlyph = 0xe5d5;
constexpr char16_t attachmentsOpenGlyph = 0xe89e;

QString attachmentKindName(WorkOrderAttachmentKind kind)
{
    switch (kind) {
    case WorkOrderAttachmentKind::workOrder: return u"workOrder"_s;
    case WorkOrderAttachmentKind::driverBriefBg: return u"driverBriefBg"_s;
    case WorkOrderAttachmentKind::driverBriefEn: return u"driverBriefEn"_s;
    case WorkOrderAttachmentKind::custom: return u"custom"_s;
    }
    return u"custom"_s;
}
} // namespace

WorkOrderAttachmentsPanel::WorkOrderAttachmentsPanel(ProviderContainer& account, WorkOrderAttachmentsPanelSetup setup, QWidget* parent)
    : QWidget(parent), m_account(account), m_setup(std::move(setup)), m_tripId(m_setup.workOrder ? m_setup.workOrder->id : QString())
{
    setObjectName(u"workOrderAttachmentsPanel"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, m_setup.topPadding, 0, 0);
    m_column->setSpacing(8);
    m_keep = m_account.listen(tripCustomAttachmentsProvider(m_tripId));
    connect(&m_account.read(tripCustomAttachmentsProvider(m_tripId)), &TripCustomAttachmentsNotifier::stateChanged, this,
        [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); });
    rebuild();
}

WorkOrderAttachmentsPanel::~WorkOrderAttachmentsPanel() = default;

void WorkOrderAttachmentsPanel::rebuild()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    TripCustomAttachmentsNotifier& list = m_account.read(tripCustomAttachmentsProvider(m_tripId));
    const AsyncValue<QList<TripCustomAttachment>>& state = list.state();
    const QList<TripCustomAttachment> loaded = state.hasValue() ? state.value() : QList<TripCustomAttachment>{};
    m_entries = m_setup.workOrder ? buildAttachmentEntries(*m_setup.workOrder, loaded, strings.language())
                                  : QList<WorkOrderAttachmentEntry>{};

    if (m_setup.showHeader) {
        auto* header = new QWidget(this);
        header->setObjectName(u"workOrderAttachmentsHeader"_s);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 8);
        auto* icon = new QLabel(header);
        icon->setPixmap(materialIconOf(attachmentsAttachGlyph, theme.scheme.onSurfaceVariant, 20).pixmap(20, 20));
        row->addWidget(icon);
        row->addSpacing(8);
        auto* text = new QLabel(m_setup.title.value_or(strings(attachmentsPanelTexts::title)) + u" ("_s + QString::number(m_entries.size()) + u")"_s, header);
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
    if (state.isLoading() && !m_tripId.isEmpty()) {
        stateLine = new QWidget(this);
        auto* row = new QHBoxLayout(stateLine);
        row->setContentsMargins(0, 0, 0, 0);
        QWidget* spinner = busyBar(u"workOrderAttachmentsSpinner"_s, stateLine);
        spinner->setFixedSize(16, 16);
        row->addWidget(spinner);
        row->addSpacing(8);
        row->addWidget(new QLabel(strings(attachmentsPanelTexts::loading), stateLine), 1);
    } else if (state.hasError()) {
        stateLine = new QWidget(this);
        auto* row = new QHBoxLayout(stateLine);
        row->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(strings(attachmentsPanelTexts::loadFailed), stateLine);
        text->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
        row->addWidget(text, 1);
        auto* retry = new QPushButton(materialIconOf(attachmentsRefreshGlyph, theme.scheme.primary, 18), strings(attachmentsPanelTexts::retry), stateLine);
        retry->setObjectName(u"workOrderAttachmentsRetry"_s);
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, [this] {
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
    setVisible(!m_entries.isEmpty() || stateLine);
}

QWidget* WorkOrderAttachmentsPanel::entryTile(const WorkOrderAttachmentEntry& entry)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* tile = new QFrame(this);
    tile->setObjectName(u"workOrderAttachment_"_s + entry.attachmentId.value_or(attachmentKindName(entry.kind)));
    tile->setStyleSheet(u"#%1 { border: 1px solid %2; border-radius: 8px; }"_s.arg(tile->objectName(), cssColor(theme.scheme.outlineVariant)));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 6, 6, 6);
    auto* icon = new QLabel(tile);
    icon->setPixmap(materialIconOf(entry.fileType == u"pdf"_s ? materialIcon::pictureAsPdf : attachmentsAttachGlyph,
        entry.kind == WorkOrderAttachmentKind::custom ? theme.scheme.secondary : theme.scheme.primary, 20).pixmap(20, 20));
    row->addWidget(icon);
    auto* name = new QLabel(entry.displayName, tile);
    name->setObjectName(u"workOrderAttachmentName"_s);
    name->setTextFormat(Qt::PlainText);
    row->addWidget(name, 1);
    if (entry.outdated) {
        auto* badge = new QLabel(strings(attachmentsPanelTexts::outdated), tile);
        badge->setObjectName(u"workOrderAttachmentOutdated"_s);
        badge->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
        row->addWidget(badge);
    }
    const auto control = [&](const QString& objectName, char16_t glyph, TextPair tip, const QColor& colour, std::function<void()> run) {
        auto* button = new QToolButton(tile);
        button->setObjectName(objectName);
        button->setAutoRaise(true);
        button->setIcon(materialIconOf(glyph, colour, 18));
        button->setToolTip(strings(tip));
        connect(button, &QToolButton::clicked, this, std::move(run));
        row->addWidget(button);
    };
    if (m_setup.onOpen)
        control(u"workOrderAttachmentOpen"_s, attachmentsOpenGlyph, attachmentsPanelTexts::open, theme.scheme.primary, [this, entry] { m_setup.onOpen(entry); });
    if (entry.kind == WorkOrderAttachmentKind::workOrder && m_setup.onRegeneratePdf)
        control(u"workOrderAttachmentRegenerate"_s, attachmentsRefreshGlyph, attachmentsPanelTexts::regenerate, theme.scheme.primary,
            [this] { m_setup.onRegeneratePdf(); });
    if (entry.kind == WorkOrderAttachmentKind::custom && entry.attachmentId && m_setup.onDeleteAttachment)
        control(u"workOrderAttachmentDelete"_s, materialIcon::deleteOutline, attachmentsPanelTexts::remove, theme.scheme.error,
            [this, id = *entry.attachmentId] { m_setup.onDeleteAttachment(id); });
    return tile;
}

void WorkOrderAttachmentsPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

} // namespace quorvane
