/*
 * Shows a tool button whose label and icon follow from the given truck or worker, and opens the
 * assignment dialog on a click. The constructor and setSubject both end in refresh(), which
 * derives the look from the stored subject.
 */
#include "people/ui/PrimaryAssignmentButton.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "people/api/PrimaryAssignment.h"
#include "people/ui/PrimaryTruckAssignmentDialog.h"

namespace quorvane {

PrimaryAssignmentButton::PrimaryAssignmentButton(ProviderContainer& account, std::optional<Truck> truck,
    std::optional<Worker> worker, bool compact, QWidget* parent)
    : QToolButton(parent), m_account(account), m_truck(std::move(truck)), m_worker(std::move(worker)), m_compact(compact)
{
    setObjectName(QStringLiteral("primaryAssignmentButton"));
    setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] {
        // The subject is read at the click, so after setSubject the dialog opens for the new one;
        // it receives its own copies.
        startOwnedTask(this, QStringLiteral("primaryTruckAssignment"),
            [this] { return openPrimaryTruckAssignment(this, m_account, m_truck, m_worker); });
    });
    refresh();
}

void PrimaryAssignmentButton::setSubject(std::optional<Truck> truck, std::optional<Worker> worker)
{
    m_truck = std::move(truck);
    m_worker = std::move(worker);
    refresh();
}

void PrimaryAssignmentButton::refresh()
{
    const QString label = AppStrings::of(parentWidget())(primaryAssignmentLabel(m_truck, m_worker));
    // Without a truck the glyph is a truck, the thing to be assigned; with one it is a person, in
    // the adding variant when compact.
    const char16_t glyph = !m_truck ? materialIcon::localShipping : (m_compact ? materialIcon::personAdd : materialIcon::person);
    setIcon(materialIconOf(glyph, themeOf(parentWidget()).scheme.primary, 20));
    setText(label);
    setToolTip(m_compact ? label : QString());
}

} // namespace quorvane
