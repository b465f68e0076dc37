#pragma once

// A work order on the dispatch board: its card on a day of a resource row (full on its first day
// in the row, short after), the chip of a day on which it only unloads, and the long-press drag
// that carries the card onto another row. The drag never leaves the window: the card follows the
// pointer as an image and the widget under it is asked whether it takes the work order, so nothing
// of another application or window can be dropped on the board.

#include "core/runtime/Clock.h"
// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "work_orders/views/DispatchGridLayout.h"
#endif

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace quorvane {

class ProviderContainer;

// What the board's widgets share: where taps go, what a drop does and which work orders are
// being reassigned (kept current by the board).
struct DispatchBoardContext {
    ProviderContainer* account = nullptr;
    Clock* clock = nullptr;
    std::function<void(const QString& location, bool push)> navigate;
    std::function<void(const DispatchBooking& booking, const DispatchResourceRow& row)> drop;
    QSet<QString> inFlight;
    // The board on its own page (not embedded in the transport hub).
    bool standalone = true;
    // A window at least 600 wide.
    bool wide = true;
    // A card is held down: from the press through its hold and its drag until it is let go, gone,
    // or its hold ends with no drag; `letGo` runs then.
    bool holding = false;
    std::function<void()> letGo;
};
using DispatchBoardContextPtr = std::shared_ptr<DispatchBoardContext>;

// A widget that a dragged card can be dropped on.
class DispatchDropTarget {
public:
    virtual ~DispatchDropTarget() = default;
    virtual bool acceptsBooking(const DispatchBooking& booking) const = 0;
    virtual void setDropHover(bool hover) = 0;
    virtual void dropBooking(const DispatchBooking& booking) = 0;
};

// The unloading chip's height: 48 at the text scale, never below 48.
double dispatchUnloadingChipHeight(double textScale);
// The palette's colour of a work-order status.
QColor dispatchStatusColor(const QWidget* widget, TripStatusEnum status);

class DispatchBookingCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFullHeight = 176;
    static constexpr int kContinuationHeight = 74;
    static constexpr int kDragWidth = 179;

    DispatchBookingCard(DispatchBoardContextPtr context, DispatchBooking booking, bool continues, bool lastOccupiedDay,
        double textScale, QWidget* parent = nullptr);
    ~DispatchBookingCard() override;

    const DispatchBooking& booking() const { return m_booking; }
    bool continues() const { return m_continues; }
    bool lastOccupiedDay() const { return m_last; }
    bool inFlight() const { return m_inFlight; }
    bool dragging() const { return m_dragging; }
    void setInFlight(bool inFlight);
    // The lines the card writes, top to bottom.
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLook();
    void beginDrag();
    void endDrag(bool drop);
    void removeDragImage();
    void hoverAt(const QPoint& globalPos);
    void holdBoard();
    void letBoardGo();

    DispatchBoardContextPtr m_context;
    DispatchBooking m_booking;
    bool m_continues;
    bool m_last;
    double m_scale;
    bool m_inFlight = false;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_dragging = false;
    bool m_holdingBoard = false;
    QPoint m_pressGlobal;
    TimerHandle m_hold;
    QPointer<QLabel> m_image;
    QWidget* m_hover = nullptr;
};

class DispatchUnloadingChip : public QWidget {
    Q_OBJECT
public:
    DispatchUnloadingChip(DispatchBoardContextPtr context, DispatchBooking booking, double textScale, QWidget* parent = nullptr);

    QStringList texts() const;
    // What the chip paints of its texts, as they fit its width: the number in one heavy line, and
    // the unloading time in the small text in as many lines as its height leaves room for (two at
    // most).
    QList<QStringList> paintedLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont numberFont() const;
    QFont timeFont() const;
    // Left of the texts: the icon; right of them, a margin.
    static constexpr int kTextLeft = 32;
    static constexpr int kTextRight = 8;

    DispatchBoardContextPtr m_context;
    DispatchBooking m_booking;
};

} // namespace quorvane
