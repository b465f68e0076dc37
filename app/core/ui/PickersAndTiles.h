#pragma once

// List pieces: the document tile and the image crop dialog.

#include <QByteArray>
#include <QFrame>
#include <QImage>
#include <QSet>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace quorvane {

class DocumentFileSource;
class SystemOpener;

// A stored document as a card: type icon and colour, title, short file name, Open and (when a
// delete action is given) Delete. Open fetches the file through `source` and hands it to the
// system. An empty address shows nothing. The file name is `fileName`, the name its record keeps
// for it, or, when that is empty, the address's last part (a stored object's name, which may carry
// a random id in front).
class DocumentTile : public QFrame {
    Q_OBJECT
public:
    DocumentTile(const QString& address, const QString& title, const QString& fileName, DocumentFileSource& source,
                 SystemOpener& opener, std::function<void()> onDelete = {}, QWidget* parent = nullptr);
    QCoro::Task<> open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The buttons' tooltips follow a language switch.
    void changeEvent(QEvent* event) override;

private:
    QString m_address;
    QToolButton* m_open = nullptr;
    QToolButton* m_remove = nullptr;
    DocumentFileSource& m_source;
    SystemOpener& m_opener;
};

// Frames an image in a circle or a square; the cropped PNG (white outside the shape) on Confirm,
// none on Cancel or when the image cannot be read.
QCoro::Task<std::optional<QByteArray>> showImageCropDialog(QWidget* context, QByteArray imageBytes, bool circle);

// The crop itself, for the dialog and its tests: the square framed at `zoom` around the image's
// centre (moved by `offset`, in output pixels), `size` pixels wide, white outside the shape.
QImage cropImage(const QImage& source, double zoom, QPointF offset, bool circle, int size);

} // namespace quorvane
