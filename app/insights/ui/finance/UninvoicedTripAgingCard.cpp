/*
 * Shows uninvoiced trips either as a short ranked list or as age buckets with bars scaled to the
 * largest revenue. In the list a tap goes straight to the work order's editor; a bucket first
 * opens a dialog with its trips, built by the same list function with a handler that closes the
 * dialog. Buckets and trips are joined only by label text, through agingBucketLabel().
 */
#include "insights/ui/finance/UninvoicedTripAgingCard.h"

#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "finance/api/FinanceDashboardSources.h"
#include "insights/finance/FinanceDashboardRules.h"
#include "insights/reports/InsightsSharedTexts.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#include "insights/ui/finance/FinanceListDialog.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>
#include <QWidget>
#include <cmath>
#include <functional>

namespace quorvane {

namespace {

// Does nothing when the view has no navigate callback. The id is percent-encoded so that it stays
// one path segment: "A/7" becomes "A%2F7".
void openWorkOrder(const FinanceDashboardView& view, const QString& tripId)
{
    if (view.navigate)
        view.navigate(u"/transport/work-orders/edit-trip/"_qs + QString::fromLatin1(QUrl::toPercentEncoding(tripId)), true);
}

// In a style sheet ".QFrame" matches plain frames but not subclasses, so the labels and the bar
// inside get no border from it. An id selector would fail on a "+" in the name.
QFrame* borderedRow(const QString& name, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    const AppTheme& theme = themeOf(parent);
    // By class, not by name: a bucket's name holds a "+".
    box->setStyleSheet(QStringLiteral(".QFrame { border: 1px solid %1; border-radius: 8px; background: %2; }")
                           .arg(cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
    return box;
}

// The work orders as ranked rows; a tap runs `onRow`, else opens the work order.
QWidget* agingTripList(const QList<UninvoicedTrip>& trips, const FinanceDashboardView& view,
    std::function<void(const UninvoicedTrip&)> onRow, QWidget* parent)
{
    auto* list = new QWidget(parent);
    list->setObjectName(u"financeAgingTrips"_qs);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // An empty list still returns a widget, with a notice in place of rows, so callers can add the
    // result unchecked.
    if (trips.isEmpty()) {
        column->addWidget(financeCard::mutedLabel(AppStrings::of(parent)(financeTexts::noUninvoiced), u"financeAgingTripsEmpty"_qs, list));
        return list;
    }
    for (qsizetype i = 0; i < trips.size(); ++i) {
        const UninvoicedTrip& trip = trips[i];
        QFrame* row = borderedRow(u"financeAgingTrip_"_qs + QString::number(i + 1), list);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        QLabel* rank = financeCard::boldLabel(QString::number(i + 1), u"financeAgingTripRank"_qs, row);
        rank->setFixedWidth(34);
        line->addWidget(rank);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(plainTextLabel(trip.tripNumber, u"financeAgingTripNumber"_qs, row));
        // A work order without a customer has no second line: its number stands in the middle.
        if (!trip.customerName.isEmpty())
            texts->addWidget(financeCard::mutedLabel(trip.customerName, u"financeAgingTripCustomer"_qs, row));
        line->addLayout(texts, 1);
        // Age and revenue share one label, such as "45d" followed by the compact amount, and are
        // masked together.
        line->addWidget(financeCard::boldLabel(view.amountsHidden ? financeCard::kMasked
                                                     : QString::number(trip.ageDays) + u"d  "_qs
                                                         + formatCompactAmount(trip.revenue, view.currency),
            u"financeAgingTripValue"_qs, row));
        // Captures the trip by value: `trip` refers to an element of the caller's list, which may
        // be gone by the time of the tap.
        financeCard::onTap(row, [view, onRow, trip] {
            if (onRow)
                onRow(trip);
            else
                openWorkOrder(view, trip.tripId);
        });
        column->addWidget(row);
    }
    // In a list taller than its rows (the bucket's dialog) the rows keep their height at the top.
    column->addStretch(1);
    return list;
}

} // namespace

// Filters the trips by comparing the label worked out from each one's age with the bucket's label.
// The two texts must match exactly; a label that agingBucketLabel() never returns gives a dialog
// with the empty notice.
void showAgingBucketTripsDialog(QWidget* parent, const QString& bucket, const QList<UninvoicedTrip>& trips,
    const FinanceDashboardView& view)
{
    QList<UninvoicedTrip> inBucket;
    for (const UninvoicedTrip& trip : trips)
        if (agingBucketLabel(trip.ageDays) == bucket)
            inBucket.append(trip);
    auto* dialog = new FinanceListDialog(parent, u"financeAgingDialog"_qs,
        [bucket](const AppStrings& strings) { return std::pair(strings(insightsSharedTexts::aging) + u" · "_qs + bucket, QString()); },
        [inBucket, view](QDialog* dialog, const QString&, QWidget* parent) {
            // The guard turns null when the dialog is destroyed, so a late tap cannot call close()
            // on a dead object. The text argument is unnamed and unused, so the list does not
            // depend on it.
            QPointer<QDialog> guard(dialog);
            return agingTripList(inBucket, view, [guard, view](const UninvoicedTrip& trip) {
                if (guard)
                    guard->close();
                // Comes after the close, so the list does not stay open over the editor.
                openWorkOrder(view, trip.tripId);
            }, parent);
        });
    dialog->resize(640, 480);
    dialog->show();
}

UninvoicedTripAgingCard::UninvoicedTripAgingCard(ProviderContainer* account, FinanceDashboardView view,
    FinanceDashboardCardVariant variant, QWidget* parent)
    : FinanceFigureCard(u"financeAging"_qs, insightsSharedTexts::aging, account, std::move(view), parent),
      m_variant(variant)
{
    follow(&FinanceDashboardSources::uninvoicedAging);
}

void UninvoicedTripAgingCard::rebuild()
{
    const FreshContent fresh = freshContent();
    QVBoxLayout* column = fresh.column();
    QWidget* body = fresh.widget();
    const auto* state = stateOf(&FinanceDashboardSources::uninvoicedAging);
    // The title only over figures.
    if (QWidget* title = findChild<QWidget*>(u"financeAgingTitle"_qs, Qt::FindDirectChildrenOnly))
        title->setVisible(state && state->valueOrNull());
    // Everything below dereferences the value, so it must stay behind this check.
    if (!financeCard::showFigureState(state, u"financeAging"_qs, column, body))
        return;
    const UninvoicedTripAging& aging = *state->valueOrNull();
    const FinanceDashboardView view = m_view;
    if (m_variant == FinanceDashboardCardVariant::list) {
        // The empty handler makes a tap open the work order directly. With fewer than five trips,
        // mid() returns those there are.
        column->addWidget(agingTripList(aging.oldestTrips.mid(0, 5), view, {}, body));
        return;
    }
    // The largest bucket revenue becomes a full bar. Starting from 0 keeps the scale at 0 when no
    // bucket has revenue, which the bar's value tests before dividing.
    double scale = 0;
    for (const UninvoicedAgingBucket& bucket : aging.buckets)
        scale = std::max(scale, bucket.revenue);
    // The dialog filters this list; when the full one is empty it falls back to the oldest trips.
    const QList<UninvoicedTrip> trips = aging.trips.isEmpty() ? aging.oldestTrips : aging.trips;
    for (const UninvoicedAgingBucket& bucket : aging.buckets) {
        QFrame* row = borderedRow(u"financeAgingBucket_"_qs + bucket.label, body);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        QLabel* label = plainTextLabel(bucket.label, u"financeAgingBucketLabel"_qs, row);
        label->setFixedWidth(52);
        line->addWidget(label);
        auto* bar = new QProgressBar(row);
        bar->setObjectName(u"financeAgingBucketBar"_qs);
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        bar->setRange(0, 1000);
        // The bar counts in thousandths of the largest bucket: 3000 against a scale of 12000 gives
        // 250.
        bar->setValue(scale > 0 ? int(std::lround(bucket.revenue / scale * 1000)) : 0);
        line->addWidget(bar, 1);
        line->addWidget(plainTextLabel(view.amountsHidden ? financeCard::kMasked : QString::number(bucket.count),
            u"financeAgingBucketCount"_qs, row));
        line->addWidget(financeCard::boldLabel(view.amountsHidden ? financeCard::kMasked : formatCompactAmount(bucket.revenue, view.currency),
            u"financeAgingBucketAmount"_qs, row));
        // A bucket without trips gets no tap handler, so it never opens an empty dialog. Label,
        // trips and view are copied, since they are needed long after this loop.
        if (bucket.count > 0)
            financeCard::onTap(row, [this, view, label = bucket.label, trips] { showAgingBucketTripsDialog(this, label, trips, view); });
        column->addWidget(row);
    }
}

} // namespace quorvane
