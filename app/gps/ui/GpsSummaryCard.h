#pragma once

// A bordered card that sums up one GPS integration: a header with a satellite icon, the title and
// a coloured badge; the description with its detail lines, or the fallback text without one; and
// the actions in a wrapping row. It shows what it is given and holds no state.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;

namespace quorvane {

class MaterialIconLabel;

struct GpsSummaryCardContent {
    QString title;
    QString badgeText;
    QColor badgeColor;
    QString description;
    QStringList detailLines;
    QString fallbackText;
};

class GpsSummaryCard : public QFrame {
    Q_OBJECT
public:
    // The card takes the actions as its children, in their order.
    GpsSummaryCard(GpsSummaryCardContent content, QList<QWidget*> actions, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The colours of the current theme.
    void restyle();

    GpsSummaryCardContent m_content;
    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_badge = nullptr;
    QList<QLabel*> m_smallLines;
    bool m_restyling = false;
};

} // namespace quorvane
