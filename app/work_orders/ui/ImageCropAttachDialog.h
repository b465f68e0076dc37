#pragma once

// The photos picked for one work order become the pages of one PDF: each page can be cropped
// first, then the PDF is attached together with the unchanged documents.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

struct ImageCropAttachRequest {
    QStringList images;
    QStringList others;
    // The PDF's file name.
    QString mergedFileName;
    // Receives the final files: the PDF first, then the others; answers whether they were attached.
    std::function<QCoro::Task<bool>(QStringList files)> upload;
};

// Fills the window with the pages and "Add images" / "Cancel"; true once the files were attached.
// Photos that cannot be read as images are attached unchanged with the others; with none readable
// everything is attached at once, without the dialog.
QCoro::Task<bool> showImageCropAttachDialog(QWidget* context, ImageCropAttachRequest request);

// The encoded images in order, each fitted on an A4 page of one PDF at `path`; false when it
// could not be written.
bool writeImagesAsPdf(const QList<QByteArray>& pages, const QString& path);

} // namespace quorvane
