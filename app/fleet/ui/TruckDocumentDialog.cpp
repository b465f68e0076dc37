#include "fleet/ui/TruckDocumentDialog.h"

#include "core/shell/AppStrings.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/ui/AttachmentChooserProvider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace quorvane {

namespace {
constexpr TextPair kAddTitle{"Add Document", "Добави документ"};
constexpr TextPair kEditTitle{"Edit Document", "Редактирай документ"};
constexpr TextPair kKind{"Document type", "Тип документ"};
constexpr TextPair kCustomName{"Custom type name", "Име на типа"};
constexpr TextPair kTitle{"Title", "Заглавие"};
constexpr TextPair kExpiry{"Expiration date", "Дата на изтичане"};
constexpr TextPair kReminder{"Reminder (days before)", "Напомняне (дни преди)"};
constexpr TextPair kNotes{"Notes", "Бележки"};
constexpr TextPair kPick{"Choose files", "Избери файлове"};
constexpr TextPair kNoFiles{"No file chosen", "Няма избран файл"};
constexpr TextPair kSave{"Save", "Запази"};
constexpr TextPair kCancel{"Cancel", "Отказ"};
constexpr TextPair kTitleRequired{"Please enter a title", "Моля, въведете заглавие"};
constexpr TextPair kKinds[] = {{"Insurance", "Застраховка"}, {"Technical Inspection", "Талон"}, {"Custom", "Друг"}};
} // namespace

TruckDocumentDialog::TruckDocumentDialog(ProviderContainer& account, QString truckId, std::optional<TruckDocument> document,
    std::optional<QString> initialCustomName, QWidget* parent)
    : QDialog(parent), m_account(account), m_truckId(std::move(truckId)), m_document(std::move(document))
{
    setObjectName(QStringLiteral("truckDocumentDialog"));
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    setWindowTitle(strings(m_document ? kEditTitle : kAddTitle));
    setMinimumWidth(480);
    auto* form = new QFormLayout(this);
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("documentKind"));
    const TruckDocumentType kinds[] = {TruckDocumentType::insurance, TruckDocumentType::technicalInspection, TruckDocumentType::custom};
    for (int i = 0; i < 3; ++i)
        m_kind->addItem(strings(kKinds[i]), int(kinds[i]));
    form->addRow(strings(kKind), m_kind);
    m_customName = new QLineEdit;
    m_customName->setObjectName(QStringLiteral("documentCustomName"));
    form->addRow(strings(kCustomName), m_customName);
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("documentTitle"));
    form->addRow(strings(kTitle), m_title);
    auto* expiryRow = new QHBoxLayout;
    m_hasExpiry = new QCheckBox;
    m_hasExpiry->setObjectName(QStringLiteral("documentHasExpiry"));
    m_expiry = new QDateEdit;
    m_expiry->setObjectName(QStringLiteral("documentExpiry"));
    m_expiry->setCalendarPopup(true);
    m_expiry->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    const QDate today = m_account.clock().now().toLocal().toDateTime().date();
    m_expiry->setDateRange(today.addDays(-365), today.addDays(3650));
    m_expiry->setDate(today.addDays(365));
    expiryRow->addWidget(m_hasExpiry);
    expiryRow->addWidget(m_expiry, 1);
    form->addRow(strings(kExpiry), expiryRow);
    m_reminder = new QLineEdit(QStringLiteral("30"));
    m_reminder->setObjectName(QStringLiteral("documentReminder"));
    form->addRow(strings(kReminder), m_reminder);
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("documentNotes"));
    m_notes->setMaximumHeight(80);
    form->addRow(strings(kNotes), m_notes);
    auto* filesRow = new QHBoxLayout;
    m_pick = variantButton(QStringLiteral("documentPickFiles"), strings(kPick), "outlined", this);
    m_fileList = new QLabel;
    m_fileList->setObjectName(QStringLiteral("documentFiles"));
    m_fileList->setWordWrap(true);
    filesRow->addWidget(m_pick);
    filesRow->addWidget(m_fileList, 1);
    form->addRow(filesRow);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("documentError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.error)));
    m_error->hide();
    form->addRow(m_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = variantButton(QStringLiteral("documentCancel"), strings(kCancel), "text", this);
    m_save = variantButton(QStringLiteral("documentSave"), strings(kSave), "filled", this);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    form->addRow(buttons);

    if (m_document) {
        m_kind->setCurrentIndex(m_kind->findData(int(m_document->documentType)));
        m_customName->setText(m_document->customTypeName.value_or(QString()));
        m_title->setText(m_document->title);
        m_hasExpiry->setChecked(m_document->expirationDate.has_value());
        if (m_document->expirationDate)
            m_expiry->setDate(*m_document->expirationDate);
        m_notes->setPlainText(m_document->notes.value_or(QString()));
        m_reminder->setText(QString::number(m_document->reminderDaysBefore));
    } else if (initialCustomName) {
        m_kind->setCurrentIndex(m_kind->findData(int(TruckDocumentType::custom)));
        m_customName->setText(*initialCustomName);
    }
    connect(m_kind, &QComboBox::currentIndexChanged, this, &TruckDocumentDialog::updateKind);
    connect(m_hasExpiry, &QCheckBox::toggled, m_expiry, &QWidget::setEnabled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pick, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("documentPick"), [this] { return pickFiles(); }); });
    connect(m_save, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("documentSave"), [this] { return save(); }); });
    m_expiry->setEnabled(m_hasExpiry->isChecked());
    updateKind();
    updateFiles();
}

void TruckDocumentDialog::updateKind()
{
    m_customName->setEnabled(TruckDocumentType(m_kind->currentData().toInt()) == TruckDocumentType::custom);
}

void TruckDocumentDialog::updateFiles()
{
    const AppStrings& strings = AppStrings::of(this);
    QStringList names;
    for (const PickedDocumentFile& file : m_files)
        names.append(file.name);
    m_fileList->setText(names.isEmpty() ? (m_document && m_document->fileName ? *m_document->fileName : strings(kNoFiles))
                                        : names.join(QStringLiteral(", ")));
}

QCoro::Task<void> TruckDocumentDialog::pickFiles()
{
    QPointer<TruckDocumentDialog> self(this);
    AttachmentPickOptions options;
    options.multiple = !m_document;
    try {
        const QList<PickedAttachmentFile> picked = co_await pickAttachmentFiles(m_account.read(attachmentChooserProvider), options);
        if (!self || picked.isEmpty())
            co_return;
        m_files.clear();
        for (const PickedAttachmentFile& file : picked)
            m_files.append({file.name, file.content});
        m_error->hide();
        updateFiles();
    } catch (const AppError& error) {
        if (!self)
            co_return;
        m_error->setText(error.message());
        m_error->show();
    }
}

QCoro::Task<void> TruckDocumentDialog::save()
{
    if (m_saving)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    if (m_title->text().trimmed().isEmpty() && m_files.isEmpty()) {
        m_error->setText(strings(kTitleRequired));
        m_error->show();
        co_return;
    }
    for (const PickedDocumentFile& file : m_files) {
        if (file.content.isEmpty()) {
            m_error->setText(file.name + strings(TextPair{" is empty.", " е празен."}));
            m_error->show();
            co_return;
        }
    }
    TruckDocumentValues values;
    values.documentType = TruckDocumentType(m_kind->currentData().toInt());
    if (values.documentType == TruckDocumentType::custom && !m_customName->text().trimmed().isEmpty())
        values.customTypeName = m_customName->text().trimmed();
    values.title = m_title->text().trimmed();
    if (m_hasExpiry->isChecked())
        values.expirationDate = m_expiry->date();
    if (!m_notes->toPlainText().isEmpty())
        values.notes = m_notes->toPlainText();
    bool wholeNumber = false;
    const int reminder = m_reminder->text().trimmed().toInt(&wholeNumber);
    values.reminderDaysBefore = wholeNumber ? reminder : 30;

    m_saving = true;
    m_save->setEnabled(false);
    m_error->hide();
    QPointer<TruckDocumentDialog> self(this);
    TruckDocumentEditor& editor = m_account.read(truckDocumentEditorProvider);
    try {
        if (m_document) {
            std::optional<PickedDocumentFile> file;
            if (!m_files.isEmpty())
                file = m_files.first();
            co_await editor.update(*m_document, values, file);
        } else {
            // A named callback: a temporary in the awaited expression is not kept safely.
            std::function<void(const PickedDocumentFile&)> onSaved = [self](const PickedDocumentFile& saved) {
                if (!self)
                    return;
                self->m_files.removeIf([&](const PickedDocumentFile& f) { return f.name == saved.name && f.content == saved.content; });
                self->updateFiles();
            };
            QList<PickedDocumentFile> files = m_files;
            co_await editor.createForFiles(m_truckId, values, std::move(files), std::move(onSaved));
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        const auto* app = dynamic_cast<const AppError*>(&error);
        m_error->setText(strings(TextPair{"Error: ", "Грешка: "}) + (app ? app->message() : QString::fromUtf8(error.what())));
        m_error->show();
        m_saving = false;
        m_save->setEnabled(true);
        co_return;
    }
    if (!self)
        co_return;
    m_saving = false;
    accept();
}

} // namespace quorvane
