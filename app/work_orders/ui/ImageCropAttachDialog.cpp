/*
 * Turns picked photos into one PDF and hands it, with the other documents, to the caller's upload
 * function. Paths are first sorted into decodable pages and files passed on unchanged; without
 * pages the upload starts directly. Otherwise a dialog shows a thumbnail for each page, and crops
 * rewrite the shared page list that the add button later reads. Adding writes the PDF into a
 * temporary folder, awaits the upload and closes the dialog only on success.
 */
#include "work_orders/ui/ImageCropAttachDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PickersAndTiles.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr TextPair kCropAttachTitle{"Crop document & attach", "Изрязване и прикачване на документ"};
constexpr TextPair kCropAttachAdd{"Add images", "Добавяне на изображения"};
constexpr TextPair kCropAttachCancel{"Cancel", "Отказ"};
constexpr int kCropAttachThumb = 160;

struct CropAttachPage {
    QString name;
    QByteArray bytes;
};

// A file that cannot be opened gives empty bytes. These do not decode as an image, so the dialog
// function treats it like any other unreadable photo.
QByteArray readCropAttachFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Scales to fit a square of 160 while keeping the shape: a 4000 by 3000 photo becomes 160 by 120.
QIcon cropAttachThumbnail(const QByteArray& bytes)
{
    QImage image = QImage::fromData(bytes);
    return QIcon(QPixmap::fromImage(image.scaled(kCropAttachThumb, kCropAttachThumb, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
} // namespace

bool writeImagesAsPdf(const QList<QByteArray>& pages, const QString& path)
{
    if (pages.isEmpty())
        return false;
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the painter's viewport is the whole page, about 1240 by 1754 pixels for A4
    // at 150 dpi. Size, margins and resolution are set before painting begins so that they hold
    // from the first page.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(150);
    // Declared after the writer, so on an early return the painter is destroyed first, while its
    // device still exists.
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    bool first = true;
    for (const QByteArray& bytes : pages) {
        const QImage image = QImage::fromData(bytes);
        // Skipped before newPage is called, so undecodable bytes leave no blank page behind.
        if (image.isNull())
            continue;
        // Beginning to paint already opens the first page; a new one is needed only from the
        // second drawn image on.
        if (!first && !writer.newPage())
            return false;
        first = false;
        const QRect area = painter.viewport();
        // Fits the image to the page in either direction, so small images are enlarged. A 3000 by
        // 2000 image becomes about 1240 by 826, and the centring below leaves about 464 pixels
        // above it.
        const QSize fitted = image.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
            fitted.width(), fitted.height());
        painter.drawImage(target, image);
    }
    // Ending the painter finishes the file, which has to happen before its size is checked. If no
    // image decoded, first is still true and the result is false even though a file may exist.
    painter.end();
    return !first && QFileInfo(path).size() > 0;
}

QCoro::Task<bool> showImageCropAttachDialog(QWidget* context, ImageCropAttachRequest request)
{
    if (!context || !request.upload)
        co_return false;
    // Shared because the crop tasks and the add handler outlive this block of code and must see
    // the same page list; a crop changes the bytes that are later merged.
    auto pages = std::make_shared<QList<CropAttachPage>>();
    QStringList unchanged;
    for (const QString& path : request.images) {
        QByteArray bytes = readCropAttachFile(path);
        // Decoding the content decides, not the file extension. Unreadable photos come before the
        // other documents in the unchanged list.
        if (QImage::fromData(bytes).isNull())
            unchanged.append(path);
        else
            pages->append({QFileInfo(path).fileName(), std::move(bytes)});
    }
    unchanged += request.others;
    if (pages->isEmpty()) {
        QCoro::Task<bool> uploading = request.upload(unchanged);
        co_return co_await uploading;
    }

    const AppStrings& strings = AppStrings::of(context);
    QWidget* window = context->window();
    auto* dialog = new QDialog(window);
    dialog->setObjectName(u"imageCropAttachDialog"_s);
    dialog->setWindowTitle(strings(kCropAttachTitle));
    // The dialog deletes itself once closed, so the tasks below hold it through a QPointer and
    // test that after each wait.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->resize(window->size());
    auto* layout = new QVBoxLayout(dialog);
    auto* title = plainTextLabel(strings(kCropAttachTitle), dialog);
    title->setObjectName(u"imageCropAttachTitle"_s);
    title->setFont(themeOf(context).font(TextStyleRole::titleLarge));
    layout->addWidget(title);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPointer<QDialog> alive(dialog);
    // A tap on a page opens the crop of that page; the cropped image takes its place.
    for (qsizetype index = 0; index < pages->size(); ++index) {
        auto* button = new QToolButton(strip);
        button->setObjectName(u"imageCropAttachPage%1"_s.arg(index));
        button->setToolTip(pages->at(index).name);
        button->setIconSize(QSize(kCropAttachThumb, kCropAttachThumb));
        button->setIcon(cropAttachThumbnail(pages->at(index).bytes));
        row->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, dialog, [dialog, button, pages, index] {
            startOwnedTask(dialog, u"imageCropAttachCrop"_s, [dialog = QPointer<QDialog>(dialog), button, pages, index]() -> QCoro::Task<void> {
                // The page's current bytes are passed, so cropping a page twice works on the
                // result of the first crop.
                QCoro::Task<std::optional<QByteArray>> cropping = showImageCropDialog(dialog, pages->at(index).bytes, false);
                const std::optional<QByteArray> cropped = co_await cropping;
                // The button is a child of the dialog, so this test also covers the button.
                // Without a result the page keeps its bytes and thumbnail.
                if (!dialog || !cropped || cropped->isEmpty())
                    co_return;
                (*pages)[index].bytes = *cropped;
                button->setIcon(cropAttachThumbnail(*cropped));
            });
        });
    }
    scroll->setWidget(strip);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = variantButton(u"imageCropAttachCancel"_s, strings(kCropAttachCancel), "text", dialog);
    auto* add = variantButton(u"imageCropAttachAdd"_s, strings(kCropAttachAdd), "filled", dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    // Carries the upload's answer from the task to the end of this function.
    auto attached = std::make_shared<bool>(false);
    const QString fileName = request.mergedFileName.isEmpty() ? u"Document.pdf"_s : request.mergedFileName;
    const auto upload = request.upload;
    QObject::connect(add, &QPushButton::clicked, dialog, [dialog, add, cancel, pages, unchanged, fileName, upload, attached] {
        // One attach at a time: both buttons wait for it.
        add->setEnabled(false);
        cancel->setEnabled(false);
        startOwnedTask(dialog, u"imageCropAttachUpload"_s,
            [dialog = QPointer<QDialog>(dialog), add, cancel, pages, unchanged, fileName, upload, attached]() -> QCoro::Task<void> {
                // The folder and its files are removed when the last holder goes, at the end of
                // this task. The upload must therefore have finished with the files when it
                // answers.
                auto folder = std::make_shared<QTemporaryDir>();
                QStringList files;
                QList<QByteArray> bytes;
                for (const CropAttachPage& page : *pages)
                    bytes.append(page.bytes);
                // Only the last part of the name is used, so "a/b.pdf" is written as "b.pdf"
                // inside the temporary folder.
                const QString pdf = folder->isValid() ? QDir(folder->path()).filePath(QFileInfo(fileName).fileName()) : QString();
                if (!pdf.isEmpty() && writeImagesAsPdf(bytes, pdf)) {
                    files.append(pdf);
                } else {
                    // The PDF could not be made: the photos are kept as they were rather than lost.
                    for (const CropAttachPage& page : *pages) {
                        const QString copy = QDir(folder->path()).filePath(page.name);
                        QFile out(copy);
                        // A copy is listed only if its full length was written. The bytes come
                        // from the page list, so crops made so far are included.
                        if (out.open(QIODevice::WriteOnly) && out.write(page.bytes) == page.bytes.size())
                            files.append(copy);
                    }
                }
                files += unchanged;
                QCoro::Task<bool> uploading = upload(files);
                const bool done = co_await uploading;
                // If the dialog went away during the upload, its buttons went with it and must not
                // be touched.
                if (!dialog)
                    co_return;
                *attached = done;
                if (done) {
                    dialog->accept();
                    co_return;
                }
                // After a failed upload the dialog stays open with its crops, and the user can try
                // again or cancel.
                add->setEnabled(true);
                cancel->setEnabled(true);
            });
    });
    QCoro::Task<int> showing = openAndAwait(dialog);
    const int code = co_await showing;
    co_return code == QDialog::Accepted && *attached;
}

} // namespace quorvane
