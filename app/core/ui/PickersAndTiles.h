#pragma once

// List pieces: the truck multi-picker, the saved-address row, the document tile and the image
// crop dialog.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "core/models/AddressRecords.h"
#include "core/models/catalogue/FleetRecords.h"
#endif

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

// The trucks the picker shows for `search`: all when empty, else those whose plate, make or
// model, lower-cased, contains the lower-cased (untrimmed) search text, in the given order.
QList<Truck> visibleTrucks(const QList<Truck>& trucks, const QString& search);

// "Select Trucks": a search, Select All / Clear Selection and a checked list. Apply gives the
// selection (possibly empty; a selected truck missing from the list stays selected), Cancel none.
QCoro::Task<std::optional<QSet<QString>>> showTruckMultiPickerDialog(QWidget* context, QList<Truck> trucks,
                                                                     QSet<QString> selected);

// One row of the address book: name, address, use count, and Edit / Delete while hovered or
// selected.
class SavedAddressRow : public QFrame {
    Q_OBJECT
public:
    SavedAddressRow(const Address& address, bool selected, QWidget* parent = nullptr);
    bool actionsVisible() const;

signals:
    void tapped();
    void editRequested();
    void deleteRequested();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The buttons' tooltips follow a language switch.
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    bool m_selected;
    bool m_hovered = false;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
};

// A stored document as a card: type icon and colour, title, short file name, Open and (when a
// delete action is given) Delete. Open fetches the file through `source` and hands it to the
// system. An empty address shows nothing.
class DocumentTile : public QFrame {
    Q_OBJECT
public:
    DocumentTile(const QString& address, const QString& title, DocumentFileSource& source, SystemOpener& opener,
                 std::function<void()> onDelete = {}, QWidget* parent = nullptr);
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
