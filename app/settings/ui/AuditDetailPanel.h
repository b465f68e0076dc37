#pragma once

// The detail panel of the selected audit activity: headline, the net result per field over all
// edits of the activity (or why it cannot be shown), each edit on its own and the technical record
// for support staff. Built anew from the viewer's state; it keeps nothing but which collapsible
// sections are open (keyed by the activity's newest event, so another activity starts collapsed).

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QProgressBar;

namespace quorvane {

class AuditTrailViewState;

// Two blocks side by side from `threshold` px of width, the second under the first below it.
class AuditResponsivePair : public QWidget {
public:
    AuditResponsivePair(QWidget* first, QWidget* second, int threshold, int gap, int firstColumnWidth,
        QWidget* parent = nullptr);
    bool isSideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(bool sideBySide);
    QWidget* m_first;
    QWidget* m_second;
    QBoxLayout* m_box;
    int m_threshold;
    int m_gap;
    int m_firstColumnWidth;
    bool m_sideBySide = false;
};

struct AuditPanelActions {
    std::function<void()> retryDetails;
    std::function<void()> loadOlder;
};

// An endless thin bar of `height` px that shows work under way.
QProgressBar* auditBusyBar(QWidget* parent, const QString& name, int height);

// The text centred with a "Retry" button under it.
QWidget* auditErrorBox(const QString& objectName, const QString& text, std::function<void()> retry, QWidget* parent);

// The panel for the state's selected activity. `openSections` holds the keys of the sections the
// user opened.
QWidget* buildAuditDetailPanel(const AuditTrailViewState& state, QSet<QString>& openSections,
    const AuditPanelActions& actions, QWidget* parent);

} // namespace quorvane
