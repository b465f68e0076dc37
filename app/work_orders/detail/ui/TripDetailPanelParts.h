#pragma once

// What the TripDetailPanel files share: the widgets a shown body is kept in, and the labels and
// buttons that more than one part of the detail builds.

#include "core/shell/AppTheme.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/detail/ui/DetailBlocks.h"
#include "work_orders/detail/ui/TripDetailPanel.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class RouteEstimateTile;

// What a shown body is made of, kept so that the next work order (or the next state of this one)
// can be shown in the same widgets: a long timeline built afresh costs more than a frame.
struct TripDetailPanel::StopRowParts {
    QPointer<QWidget> row;
    QPointer<QWidget> leg;
    QAbstractButton* circle = nullptr;
    QLabel* type = nullptr;
    QLabel* when = nullptr;
    QLabel* company = nullptr;
    QLabel* address = nullptr;
    QLabel* schedule = nullptr;
    QPushButton* completion = nullptr;
    QToolButton* dateEdit = nullptr;
    RouteEstimateTile* legEstimate = nullptr;
    // What the widgets were built for; another shape is built anew.
    QString shape;
};

struct TripDetailPanel::BodyParts {
    QPointer<QWidget> body;
    QVBoxLayout* layout = nullptr;
    QPointer<QWidget> parties;
    QPointer<QWidget> vehicle;
    QPointer<QWidget> route;
    QPointer<QWidget> timeline;
    QVBoxLayout* timelineLayout = nullptr;
    QLabel* count = nullptr;
    QWidget* totalSlot = nullptr;
    QPointer<QWidget> total;
    std::vector<StopRowParts> rows;
    QList<QPointer<QWidget>> sections;
};

namespace tripDetailParts {

// Built at once whatever the screen: a short work order never waits, nor do its readers.
inline constexpr int kStopsBuiltAtOnce = 4;

inline QLabel* mutedLabel(const QString& text, const AppTheme& theme, QWidget* parent)
{
    QLabel* label = detailTextLabel(text, parent);
    Q_UNUSED(theme);
    label->setProperty("detail", u"muted"_qs);
    return label;
}

inline QLabel* weightedLabel(const QString& text, int weight, QWidget* parent)
{
    QLabel* label = detailTextLabel(text, parent);
    label->setProperty("detail", weight >= 700 ? u"w700"_qs : u"w600"_qs);
    label->setWordWrap(true);
    return label;
}

// Gives `button` the icon, state and sizing of the detail's buttons.
inline QPushButton* dressBarButton(QPushButton* button, char16_t icon, const char* variant, bool enabled, const AppTheme& theme)
{
    const bool filled = qstrcmp(variant, "filled") == 0;
    button->setIcon(detailIcon(icon, filled ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    button->setEnabled(enabled);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

inline QPushButton* barButton(const QString& name, char16_t icon, const QString& text, const char* variant, bool enabled,
    const AppTheme& theme, QWidget* parent)
{
    return dressBarButton(variantButton(name, text, variant, parent), icon, variant, enabled, theme);
}

} // namespace tripDetailParts

} // namespace quorvane
