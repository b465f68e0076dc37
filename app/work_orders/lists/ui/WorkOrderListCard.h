#pragma once

// One work order of the narrow list: its number, status and PDF mark, the party line with the
// truck and revenue chips, the route's two ends with their dates and the stop progress. A tap
// reports itself, a press held for half a second reports a long press instead; in selection mode
// a tick box leads the header.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include "core/runtime/TextPair.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QList>

#include <optional>

class QToolButton;

namespace quorvane {

// One row of an expanded card's details: which it is (for its icon), its label and its value.
enum class CardDetailKind { carrier, supplier, supplierOrder, truck, trailer, distance, profit };
struct WorkOrderCardDetailRow {
    CardDetailKind kind;
    QString label;
    QString value;
    // A divider stands before this row.
    bool dividerBefore = false;
    friend bool operator==(const WorkOrderCardDetailRow&, const WorkOrderCardDetailRow&) = default;
};
// The details of an expanded card; `ownCompany` is the own side of an own order.
QList<WorkOrderCardDetailRow> workOrderCardDetailRows(const Trip& trip, const std::optional<QString>& ownCompany, Language language);
// The other stops' positions shown (at most three) and the "and N more" line, empty for none more.
struct WorkOrderCardOtherStops {
    QList<qsizetype> shown;
    QString moreLine;
};
WorkOrderCardOtherStops workOrderCardOtherStops(const Trip& trip, Language language);

class WorkOrderListCard : public QFrame {
    Q_OBJECT
public:
    WorkOrderListCard(const Trip& trip, bool selectionMode, bool selected, QWidget* parent = nullptr);

    static constexpr int longPressMs = 500;

    // Shows the details section under the progress (or takes it away) and turns the header's
    // expand arrow; `ownCompany` is the signed-in company's name.
    void setExpanded(bool expanded, const std::optional<QString>& ownCompany = std::nullopt);
    bool isExpanded() const { return m_details != nullptr; }

signals:
    void tapped();
    void longPressed();
    void expandToggled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* makeHeader(bool expanded);
    QWidget* makeDetails(const std::optional<QString>& ownCompany);

    QElapsedTimer m_pressed;
    Trip m_trip;
    bool m_selectionMode = false;
    bool m_selected = false;
    QWidget* m_summary = nullptr;
    QWidget* m_route = nullptr;
    QWidget* m_progress = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_details = nullptr;
    QToolButton* m_expand = nullptr;
};

} // namespace quorvane
