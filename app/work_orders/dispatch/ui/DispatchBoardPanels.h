#pragma once

// The self-contained panels of the dispatch board: the header with its summary tiles, the
// date-range button, the loading placeholder, the error banner, the strip of unassigned work
// orders, the empty state, and the parts the resource grid is filled with (corner cell, day
// headers, resource header cells, the compact list). Each is a view of the values it is given,
// written in the strings it is given.

// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "work_orders/dispatch/DispatchBoardModel.h"
#include "work_orders/dispatch/ui/DispatchBookingCard.h"
#endif

#include <QFrame>
#include <QPushButton>

#include <functional>

class QLabel;

namespace quorvane {

class AppStrings;
struct AppPalette;

// Summary tiles: two per line below 600 px ((W - 8) / 2 wide, 8 px apart), else 190 wide and 12 apart.
int dispatchSummaryTileWidth(int availableWidth);
int dispatchSummaryTileSpacing(int availableWidth);

class DispatchSummaryTiles : public QWidget {
public:
    DispatchSummaryTiles(const AppStrings& strings, const DispatchBoardModel& model, QWidget* parent);
    QList<QFrame*> tiles() const { return m_tiles; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    QList<QFrame*> m_tiles;
};

QWidget* dispatchBoardHeader(const AppStrings& strings, const DispatchBoardModel& model, QWidget* parent);
QPushButton* dispatchRangeButton(const QString& label, std::function<void()> press, QWidget* parent);
QWidget* dispatchLoadingPlaceholder(QWidget* parent);
QWidget* dispatchErrorBanner(const AppStrings& strings, bool hasData, std::function<void()> retry, QWidget* parent);
QWidget* dispatchUnassignedStrip(const AppStrings& strings, const DispatchBoardContextPtr& context,
    const QList<DispatchBooking>& bookings, QWidget* parent);
QWidget* dispatchEmptyState(const AppStrings& strings, const DispatchBoardContextPtr& context, QWidget* parent);
QWidget* dispatchResourceColumnHeader(const AppStrings& strings, QWidget* parent);
QWidget* dispatchDayHeaderRow(const AppStrings& strings, const QList<QDate>& days, QDate today, QWidget* parent);
// Today's day header: opaque, since the rows scroll under the header.
QColor dispatchTodayHeaderColor(const AppPalette& palette);
// The pinned cell of one row: icon and label, subtitle, and the chips of its work orders, booked
// days and (when there are any) warnings.
class DispatchResourceHeaderCell : public QWidget {
    Q_OBJECT
public:
    DispatchResourceHeaderCell(const DispatchResourceRow& row, int height, QWidget* parent = nullptr);
    // Label, subtitle and the chips' texts.
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Painted, so its label is also its accessible name (as a screen reader reads the row).
    void nameIt();

    DispatchResourceRow m_row;
};

QWidget* dispatchResourceHeaderCell(const AppStrings& strings, const DispatchResourceRow& row, int height, QWidget* parent);
QWidget* dispatchCompactResourceList(const DispatchBoardContextPtr& context, const QList<DispatchResourceRow>& rows,
    double textScale, QWidget* parent);

} // namespace quorvane
