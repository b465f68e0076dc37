#pragma once

// Pieces of the work-order list card: its header (title with the status badge and the PDF mark,
// the expand button), the order its blocks stack in, and the swipe to the left that deletes the
// work order after the question.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QToolButton;

namespace quorvane {

class SwipeActions;

class WorkOrderCardTitle : public QWidget {
    Q_OBJECT
public:
    WorkOrderCardTitle(const QString& title, const QString& status, bool hasPdf, QWidget* parent = nullptr);
};

class WorkOrderCardHeader : public QWidget {
    Q_OBJECT
public:
    WorkOrderCardHeader(bool expanded, std::function<void()> onToggleExpanded, const QString& title, const QString& status, bool hasPdf,
        QWidget* parent = nullptr);
    QToolButton* expandButton() const { return m_expand; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintExpandIcon();

    bool m_expanded;
    QToolButton* m_expand = nullptr;
};

// The card's blocks top to bottom, 12 px apart; the details only while expanded. Any block may
// be null.
QWidget* workOrderCardBody(bool expanded, QWidget* header, QWidget* summary, QWidget* routeTimeline, QWidget* stopProgress,
    QWidget* details, QWidget* parent);

// The card alone without `onDelete` (selection mode); else a card swiped to the left asks and,
// on Delete only, runs `onDelete` (the question is `confirmWorkOrderCardDelete`).
QWidget* swipeToDeleteWorkOrderCard(const Trip& trip, QWidget* card, std::function<void()> onDelete, QWidget* parent);

} // namespace quorvane
