#include "work_orders/editor/ui/WorkOrderDocumentsSection.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/documents/AttachmentEntries.h"
#include "work_orders/editor/EditorScreenRules.h"
#include "work_orders/editor/TripCustomAttachments.h"
#include "work_orders/editor/ui/EditorHeading.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kTitle{"Generated PDF & attachments", "Генерирани PDF файлове и прикачени документи"};
constexpr TextPair kSaveForDocuments{"Save the order to add its PDF and supporting files.",
    "Запазете поръчката, за да добавите нейния PDF и придружаващи файлове."};
constexpr TextPair kAfterSaving{"Available after saving", "Достъпно след запазване"};
constexpr TextPair kNoDocuments{"No documents yet. Attach a file or generate the work-order PDF.",
    "Все още няма документи. Прикачете файл или генерирайте PDF на поръчката."};
constexpr TextPair kAttachDocuments{"Attach Documents", "Прикачи документи"};
constexpr TextPair kOpen{"Open", "Отвори"};
constexpr TextPair kDelete{"Delete", "Изтрий"};

QLabel* iconLabel(char16_t glyph, int size, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setFont(materialIconFont(size));
    icon->setText(QString(QChar(glyph)));
    return icon;
}

} // namespace

WorkOrderDocumentsSection::WorkOrderDocumentsSection(ProviderContainer& account, std::optional<Trip> trip,
    WorkOrderDocumentsActions actions, QWidget* parent)
    : QWidget(parent), m_account(account), m_actions(std::move(actions))
{
    setObjectName(u"work-order-documents-section"_qs);
    if (trip && !trip->id.isEmpty())
        m_trip = std::make_unique<Trip>(std::move(*trip));
    const Language language = AppStrings::of(parent ? parent : this).language();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(iconLabel(materialIcon::folder, 20, this));
    header->addWidget(editorHeading(kTitle.pick(language), 1, this), 1);
    layout->addLayout(header);

    if (!m_trip) {
        QLabel* note = plainTextLabel(kSaveForDocuments.pick(language), this);
        note->setObjectName(u"work-order-documents-after-save"_qs);
        note->setWordWrap(true);
        layout->addWidget(note);
        auto* lockRow = new QHBoxLayout();
        lockRow->setSpacing(6);
        lockRow->addWidget(iconLabel(materialIcon::lock, 14, this));
        QLabel* after = plainTextLabel(kAfterSaving.pick(language), this);
        after->setObjectName(u"work-order-documents-locked"_qs);
        QFont small = after->font();
        small.setPointSizeF(small.pointSizeF() - 1);
        after->setFont(small);
        lockRow->addWidget(after, 1);
        layout->addLayout(lockRow);
        return;
    }

    m_list = new QWidget(this);
    m_list->setObjectName(u"work-order-documents-list"_qs);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
    layout->addWidget(m_list);
    auto* attach = new QPushButton(materialIconOf(materialIcon::attachFile, palette().color(QPalette::ButtonText), 18),
        kAttachDocuments.pick(language), this);
    attach->setObjectName(u"work-order-attach-documents"_qs);
    connect(attach, &QPushButton::clicked, this, [this] {
        if (m_actions.attachFiles)
            m_actions.attachFiles();
    });
    layout->addWidget(attach, 0, Qt::AlignLeft);

    const auto& attachments = tripCustomAttachmentsProvider(m_trip->id);
    m_keep.push_back(m_account.listen(attachments, [] {}));
    TripCustomAttachmentsNotifier& notifier = m_account.read(attachments);
    connect(&notifier, &TripCustomAttachmentsNotifier::stateChanged, this, [this] { showEntries(); });
    showEntries();
}

WorkOrderDocumentsSection::~WorkOrderDocumentsSection() = default;

void WorkOrderDocumentsSection::showEntries()
{
    if (!m_listLayout || !m_trip)
        return;
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const Language language = AppStrings::of(this).language();
    const AsyncValue<QList<TripCustomAttachment>>& state = m_account.read(tripCustomAttachmentsProvider(m_trip->id)).state();
    const QList<TripCustomAttachment> attachments = state.hasValue() ? state.value() : emptyAttachmentList();
    const QList<WorkOrderAttachmentEntry> entries = buildAttachmentEntries(*m_trip, attachments, language);
    if (entries.isEmpty()) {
        QLabel* empty = plainTextLabel(kNoDocuments.pick(language), m_list);
        empty->setObjectName(u"work-order-documents-empty"_qs);
        empty->setWordWrap(true);
        m_listLayout->addWidget(empty);
        return;
    }
    for (const WorkOrderAttachmentEntry& entry : entries) {
        auto* row = new QWidget(m_list);
        row->setObjectName(u"work-order-document-row"_qs);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        h->addWidget(iconLabel(entry.fileType == u"pdf" ? materialIcon::receiptLong : materialIcon::attachFile, 18, row));
        QLabel* name = plainTextLabel(entry.displayName, row);
        name->setObjectName(u"work-order-document-name"_qs);
        h->addWidget(name, 1);
        if (isOpenableLink(entry.url)) {
            auto* open = new QToolButton(row);
            open->setObjectName(u"work-order-document-open"_qs);
            open->setIcon(materialIconOf(materialIcon::openInNew, palette().color(QPalette::ButtonText), 18));
            open->setToolTip(kOpen.pick(language));
            connect(open, &QToolButton::clicked, this, [this, url = entry.url] {
                if (m_actions.open && isOpenableLink(url))
                    m_actions.open(url);
            });
            h->addWidget(open);
        }
        if (entry.kind == WorkOrderAttachmentKind::custom && entry.attachmentId && m_actions.deleteAttachment) {
            auto* remove = new QToolButton(row);
            remove->setObjectName(u"work-order-document-delete"_qs);
            remove->setIcon(materialIconOf(materialIcon::deleteOutline, palette().color(QPalette::ButtonText), 18));
            remove->setToolTip(kDelete.pick(language));
            connect(remove, &QToolButton::clicked, this, [this, id = *entry.attachmentId] { m_actions.deleteAttachment(id); });
            h->addWidget(remove);
        }
        m_listLayout->addWidget(row);
    }
}

} // namespace quorvane
