#include "work_orders/ui/WorkOrderDocumentPicker.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/MaterialIcons.h"
#include "core/shell/AppTheme.h"
#include "documents/api/DocumentProviders.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kDefaultTitle{"Attach Files", "Прикачи файлове"};
constexpr TextPair kExplain{"Choose one or more files to attach to %1, or open your scanner app first.",
    "Изберете един или повече файла за прикачване към %1, или първо отворете приложението за сканиране."};
constexpr TextPair kDocumentName{"Document name", "Име на документа"};
constexpr TextPair kUseFileName{"Use file name", "Използвай името на файла"};
constexpr TextPair kCustomName{"Custom name…", "Друго име…"};
constexpr TextPair kShare{"Share on live tracking", "Сподели в проследяването"};
constexpr TextPair kShareExplain{"Make these documents available to recipients of this work order's tracking link.",
    "Покажи тези документи на получателите на връзката за проследяване."};
constexpr TextPair kSupportedFormats{"Supported formats", "Поддържани формати"};
constexpr TextPair kDefaultFormats{"Documents: PDF, DOC, DOCX, TXT\nImages: JPG, PNG, GIF\nMultiple files supported\nMax size: 10 MB per file",
    "Документи: PDF, DOC, DOCX, TXT\nИзображения: JPG, PNG, GIF\nПоддържат се множество файлове\nМакс. размер: 10 MB на файл"};
constexpr TextPair kCropFormats{
    "Documents: PDF, DOC, DOCX, TXT, GIF (max 10 MB each)\nCrop-ready images: JPEG, PNG, WebP, BMP, TIFF, HEIC and HEIF (max 50 MB each)",
    "Документи: PDF, DOC, DOCX, TXT, GIF (до 10 MB всеки)\nИзображения за изрязване: JPEG, PNG, WebP, BMP, TIFF, HEIC и HEIF (до 50 MB всяко)"};
constexpr TextPair kCancel{"Cancel", "Отказ"};
constexpr TextPair kChooseFiles{"Choose Files", "Избери файлове"};
constexpr TextPair kSelectError{"Error selecting files: ", "Грешка при избиране на файлове: "};
constexpr TextPair kDropHere{"Drag and drop files here", "Плъзнете и пуснете файлове тук"};
constexpr char16_t kDownloadGlyph = 0xf090;
constexpr TextPair kReadingDrop{"Reading dropped files…", "Прочитане на пуснатите файлове…"};

const QString kUseFileNameValue = u"use_file_name"_s;
const QString kCustomNameValue = u"custom_name"_s;

QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}
} // namespace

QStringList PickedAttachments::paths() const
{
    QStringList out;
    for (const PickedWorkOrderFile& file : files)
        out.append(file.path);
    return out;
}

WorkOrderPickMode workOrderPickMode(bool allowCropReadyImages)
{
    WorkOrderPickMode mode;
    mode.extensions = {u"pdf"_s, u"doc"_s, u"docx"_s, u"txt"_s, u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s};
    if (allowCropReadyImages) {
        mode.extensions += {u"webp"_s, u"bmp"_s, u"tif"_s, u"tiff"_s, u"heic"_s, u"heif"_s};
        mode.maxBytes = kCropReadyImageMaxBytes;
    }
    return mode;
}

QList<DocumentNameOption> attachmentLabelOptions(Language language, const QStringList& savedNames)
{
    QList<DocumentNameOption> options;
    for (const QString& kind : presetDocumentKinds())
        options.append(presetDocumentNameOption(kind, language));
    for (const QString& name : savedNames) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            options.append(savedDocumentNameOption(trimmed));
    }
    return options;
}

namespace {
QList<PickedWorkOrderFile> checkFiles(const QStringList& paths, const WorkOrderPickMode& mode, const QString& unsupported)
{
    QList<PickedWorkOrderFile> files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // The chooser's filter is a wish to the system dialog; the type is checked here again.
        if (!mode.extensions.contains(extensionOf(info.fileName())))
            throw ArgumentError(info.fileName() + unsupported);
        if (info.size() > mode.maxBytes)
            throw ArgumentError(info.fileName() + u" exceeds the "_s + QString::number(mode.maxBytes / (1024 * 1024)) + u" MB limit."_s);
        files.append({path, info.fileName(), info.size()});
    }
    return files;
}
} // namespace

QList<PickedWorkOrderFile> checkPickedFiles(const QStringList& paths, const WorkOrderPickMode& mode)
{
    return checkFiles(paths, mode, u" is not a supported file type."_s);
}

QList<PickedWorkOrderFile> checkDroppedFiles(const QList<QUrl>& urls, const WorkOrderPickMode& mode)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile() && info.isReadable())
            paths.append(info.filePath());
    }
    if (paths.isEmpty())
        throw ArgumentError(u"No files were dropped."_s);
    return checkFiles(paths, mode, u" is not a supported format."_s);
}

WorkOrderAttachDropZone::WorkOrderAttachDropZone(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"workOrderAttachDropZone"_s);
    setAcceptDrops(true);
    setMinimumHeight(88);
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    m_icon = plainTextLabel(this);
    m_icon->setObjectName(u"workOrderAttachDropIcon"_s);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"workOrderAttachDropProgress"_s);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(120);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_text = new QLabel(this);
    m_text->setObjectName(u"workOrderAttachDropText"_s);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text);
    restyle();
}

void WorkOrderAttachDropZone::setReading(bool reading)
{
    m_reading = reading;
    restyle();
}

void WorkOrderAttachDropZone::setDragging(bool dragging)
{
    m_dragging = dragging;
    restyle();
}

void WorkOrderAttachDropZone::restyle()
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& strings = AppStrings::of(this);
    m_text->setText(strings(m_reading ? kReadingDrop : kDropHere));
    m_icon->setPixmap(materialIconOf(kDownloadGlyph, theme.scheme.primary, 28).pixmap(28, 28));
    m_icon->setVisible(!m_reading);
    m_progress->setVisible(m_reading);
    const QColor frame = m_dragging ? theme.scheme.primary : theme.scheme.outline;
    setStyleSheet(u"#workOrderAttachDropZone { border: %1px dashed %2; border-radius: 8px; }"_s
                      .arg(m_dragging ? 2 : 1)
                      .arg(frame.name()));
}

void WorkOrderAttachDropZone::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        restyle();
}

void WorkOrderAttachDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    if (!isEnabled() || m_reading || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDragging(true);
}

void WorkOrderAttachDropZone::dragLeaveEvent(QDragLeaveEvent* event)
{
    QFrame::dragLeaveEvent(event);
    setDragging(false);
}

void WorkOrderAttachDropZone::dropEvent(QDropEvent* event)
{
    setDragging(false);
    if (!isEnabled() || m_reading) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (dropped)
        dropped(event->mimeData()->urls());
}

WorkOrderAttachDialog::WorkOrderAttachDialog(Options options, QWidget* parent) : QDialog(parent), m_options(std::move(options))
{
    setObjectName(u"workOrderAttachDialog"_s);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    const QString title = m_options.title.isEmpty() ? strings(kDefaultTitle) : m_options.title;
    setWindowTitle(title);
    setMinimumWidth(440);
    auto* column = new QVBoxLayout(this);
    const auto plain = [this](const QString& name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        return label;
    };
    QLabel* heading = plain(u"workOrderAttachTitle"_s, title);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    column->addWidget(heading);
    column->addWidget(plain(u"workOrderAttachExplanation"_s, strings(kExplain).arg(m_options.targetLabel)));

    column->addWidget(plain(u"workOrderAttachNameTitle"_s, strings(kDocumentName)));
    m_choice = new QComboBox(this);
    m_choice->setObjectName(u"workOrderAttachName"_s);
    m_choice->addItem(strings(kUseFileName), kUseFileNameValue);
    for (const DocumentNameOption& option : m_options.labelOptions) {
        const QString shown = fontMetrics().elidedText(option.label, Qt::ElideRight, 360);
        m_choice->addItem(shown, option.id);
    }
    m_choice->addItem(strings(kCustomName), kCustomNameValue);
    column->addWidget(m_choice);
    m_customTitle = plain(u"workOrderAttachCustomTitle"_s, strings(kCustomName));
    column->addWidget(m_customTitle);
    m_custom = new QLineEdit(this);
    m_custom->setObjectName(u"workOrderAttachCustomName"_s);
    m_custom->setPlaceholderText(m_options.nameHint);
    column->addWidget(m_custom);

    m_share = new QCheckBox(strings(kShare), this);
    m_share->setObjectName(u"workOrderAttachShare"_s);
    column->addWidget(m_share);
    column->addWidget(plain(u"workOrderAttachShareExplanation"_s, strings(kShareExplain)));

    m_error = plain(u"workOrderAttachError"_s, QString());
    m_error->setStyleSheet(u"color: %1;"_s.arg(themeOf(parent ? parent : this).scheme.error.name()));
    m_error->hide();
    column->addWidget(m_error);

    QLabel* formatsTitle = plain(u"workOrderAttachFormatsTitle"_s, strings(kSupportedFormats));
    QFont semi = formatsTitle->font();
    semi.setBold(true);
    formatsTitle->setFont(semi);
    column->addWidget(formatsTitle);
    column->addWidget(plain(u"workOrderAttachFormats"_s, m_options.supportedFormats.value_or(strings(kDefaultFormats))));

    m_dropZone = new WorkOrderAttachDropZone(this);
    m_dropZone->dropped = [this](QList<QUrl> urls) { readDrop(urls); };
    column->addWidget(m_dropZone);

    addDialogFooter(this, column, u"workOrderAttachCancel"_s, strings(kCancel), u"workOrderAttachChoose"_s, strings(kChooseFiles));
    m_choose = findChild<QPushButton*>(u"workOrderAttachChoose"_s);
    connect(m_choice, &QComboBox::currentIndexChanged, this, [this] { labelChoiceChanged(); });
    connect(m_custom, &QLineEdit::textChanged, this, [this] { follow(); });
    labelChoiceChanged();
}

void WorkOrderAttachDialog::labelChoiceChanged()
{
    // Each choice starts its own name afresh.
    m_custom->clear();
    const bool custom = m_choice->currentData().toString() == kCustomNameValue;
    m_customTitle->setVisible(custom);
    m_custom->setVisible(custom);
    follow();
}

void WorkOrderAttachDialog::follow()
{
    const bool custom = m_choice->currentData().toString() == kCustomNameValue;
    const bool named = !custom || !m_custom->text().trimmed().isEmpty();
    if (m_choose)
        m_choose->setEnabled(named && !m_reading);
    if (m_dropZone)
        m_dropZone->setEnabled(named && !m_reading);
}

void WorkOrderAttachDialog::readDrop(const QList<QUrl>& urls)
{
    m_reading = true;
    m_dropZone->setReading(true);
    showError({});
    follow();
    try {
        m_dropped = checkDroppedFiles(urls, m_options.mode);
    } catch (...) {
        m_dropped.clear();
        showError(AppStrings::of(this)(kSelectError) + failureText(std::current_exception()));
    }
    m_reading = false;
    m_dropZone->setReading(false);
    follow();
    if (!m_dropped.isEmpty())
        accept();
}

void WorkOrderAttachDialog::showError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

PickedAttachments WorkOrderAttachDialog::choice() const
{
    PickedAttachments picked;
    picked.sharedExternally = m_share->isChecked();
    const QString value = m_choice->currentData().toString();
    if (value == kCustomNameValue) {
        const QString name = m_custom->text().trimmed();
        if (!name.isEmpty())
            picked.label = name;
        return picked;
    }
    for (const DocumentNameOption& option : m_options.labelOptions)
        if (option.id == value) {
            picked.label = option.defaultLabel;
            picked.labelKey = option.documentKind;
        }
    return picked;
}

QCoro::Task<std::optional<PickedAttachments>> pickWorkOrderDocuments(QWidget* context, ProviderContainer& account,
    AttachmentChooser chooser, QString nameHint, QString targetLabel, QString title, bool allowCropReadyImages)
{
    QPointer<QWidget> alive(context);
    QStringList saved;
    try {
        QCoro::Task<QStringList> reading = readFuture(account, workOrderAttachmentNamesProvider);
        saved = co_await reading;
    } catch (...) {
        // Without the saved names the presets and a new name still serve.
    }
    if (!alive || !chooser)
        co_return std::nullopt;
    const Language language = AppStrings::of(alive).language();
    WorkOrderAttachDialog::Options options;
    options.title = title;
    options.targetLabel = targetLabel;
    options.nameHint = nameHint;
    options.labelOptions = attachmentLabelOptions(language, saved);
    if (allowCropReadyImages)
        options.supportedFormats = kCropFormats.pick(language);
    options.mode = workOrderPickMode(allowCropReadyImages);
    QPointer<WorkOrderAttachDialog> dialog = new WorkOrderAttachDialog(std::move(options), alive);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int code = co_await waiting;
    if (code != QDialog::Accepted || !dialog || !alive)
        co_return std::nullopt;
    PickedAttachments picked = dialog->choice();
    // Files dropped on the dialog were read there: no chooser is opened for them.
    if (!dialog->droppedFiles().isEmpty()) {
        picked.files = dialog->droppedFiles();
        co_return picked;
    }
    const WorkOrderPickMode mode = workOrderPickMode(allowCropReadyImages);
    std::optional<QString> failure;
    try {
        QCoro::Task<QStringList> choosing = chooser(mode.extensions, true);
        const QStringList paths = co_await choosing;
        picked.files = checkPickedFiles(paths, mode);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!alive)
        co_return std::nullopt;
    if (failure) {
        if (MessageHost* host = MessageHost::of(alive))
            host->showMessage(kSelectError.pick(language) + *failure, MessageHost::Tone::error, std::chrono::seconds(4));
        co_return std::nullopt;
    }
    if (picked.files.isEmpty())
        co_return std::nullopt;
    co_return picked;
}

} // namespace quorvane
