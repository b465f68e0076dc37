/*
 * A button that shows how many trucks are selected and opens the picker when clicked. The
 * selection held by the button drives its label and colours, and changes only when a picker is
 * applied. The same redraw serves construction, an applied choice and a change of theme or
 * language.
 */
#include "domain/ui/TruckFilterButton.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "domain/ui/EntityPickers.h"

#include <QPointer>

namespace quorvane {

namespace {
namespace truckFilterTexts {
constexpr TextPair oneTruck{"1 Truck", "1 камион"};
// The leading space is needed because the number is joined on directly: 5 gives "5 Trucks".
constexpr TextPair manyTrucks{" Trucks", " камиона"};
} // namespace truckFilterTexts
constexpr int kTruckIconSize = 18;
} // namespace

QString truckFilterLabel(qsizetype count, Language language)
{
    if (count <= 0)
        return commonTexts::allTrucks.pick(language);
    if (count == 1)
        return truckFilterTexts::oneTruck.pick(language);
    return QString::number(count) + truckFilterTexts::manyTrucks.pick(language);
}

TruckFilterButton::TruckFilterButton(QList<Truck> trucks, QSet<QString> selected, Changed changed, QWidget* parent)
    : ThemedPushButton(parent), m_trucks(std::move(trucks)), m_selected(std::move(selected)), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("truckFilterButton"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kTruckIconSize, kTruckIconSize));
    connect(this, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("truckFilterPick"), [this] { return pick(); }); });
    // The base class redraws only on change events, so the first look has to be made here.
    refresh();
}

QCoro::Task<> TruckFilterButton::pick()
{
    QPointer<TruckFilterButton> self(this);
    std::optional<QSet<QString>> chosen = co_await showTruckMultiPickerDialog(this, m_trucks, m_selected);
    // The button may be destroyed while the picker is open, so no member is touched before this
    // check. An empty set is still a choice and means no selection; only a missing one ends here.
    if (!self || !chosen)
        co_return;
    // Copied, because the set is moved into the callback below. The callback comes last, when
    // selection and label already agree.
    m_selected = *chosen;
    refresh();
    if (m_changed)
        m_changed(std::move(*chosen));
}

void TruckFilterButton::refresh()
{
    const AppTheme& theme = themeOf(this);
    const bool active = !m_selected.isEmpty();
    const QColor border = active ? theme.scheme.primary : theme.palette.neutral300;
    const QColor foreground = active ? theme.scheme.primary : theme.scheme.onSurface;
    setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 6px; "
                                 "color: %2; padding: 8px 12px; font-weight: %3; text-align: left; }")
                      .arg(cssColor(border), cssColor(foreground), QString::number(active ? 600 : 400)));
    setIcon(materialIconOf(materialIcon::localShipping, foreground, kTruckIconSize));
    setText(truckFilterLabel(m_selected.size(), AppStrings::of(this).language()));
}

} // namespace quorvane
