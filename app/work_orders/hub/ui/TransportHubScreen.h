#pragma once

// The page of "/transport": three section cards (work orders, fleet, reports), the traffic-ban
// outlook, revenue per fleet truck for the chosen period and the embedded dispatch board, under
// a header with the period, "Add Trip" and a refresh. Below 600 px the compact form, one column
// with its own period.

#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#include "core/models/DateTimeRange.h"
#include "core/shell/PageContext.h"
#endif

#include <QFrame>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QLabel;
class QVBoxLayout;

namespace quorvane {

class CompactWideSwitcher;
class FuelByTruckCard;
class PlannedVsActualDistanceCard;
struct TruckDistanceVarianceSummary;
class ProviderSubscription;
class RevenuePerTruckCard;
struct TextPair;

// A section of the transport area: its icon on a tinted square, the title over up to four lines
// of subtitle, and a forward arrow in the section's colour; the compact form is lower.
class TransportSectionCard : public QFrame {
    Q_OBJECT
public:
    TransportSectionCard(const TextPair& title, const TextPair& subtitle, char16_t glyph, QColor colour, bool compact,
                         QWidget* parent = nullptr);

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TransportHubScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 600;
    // The compact form's header shows the picker and refresh from here, a menu below.
    static constexpr int compactActionsFrom = 400;
    // At most this many trucks on the hub's revenue card.
    static constexpr int revenueRowsShown = 6;

    struct Period {
        DateTimeRange range;
        DateRangePreset preset = DateRangePreset::currentMonth;
    };

    // `initialRange`: a link's period, which the wide form starts with as a custom range (the
    // current month without one).
    explicit TransportHubScreen(const PageContext& context, QWidget* parent = nullptr,
                                std::optional<DateTimeRange> initialRange = std::nullopt);
    ~TransportHubScreen() override;

    bool isCompact() const;
    // The period of the form shown now.
    const Period& period() const;
    void setPeriod(DateTimeRange range, DateRangePreset preset);
    // What the revenue per truck covers for the shown period.
    DateTimeRange revenueRange() const;
    // Reloads everything the page shows.
    void refresh();
    // The list of all trucks of the period's revenue.
    QDialog* openAllTrucks();
    // The distance variance explorer over the page, on the given truck (nothing in the compact
    // form while there is no truck).
    QDialog* openDistanceExplorer(const QString& truckKey);
    // From this width the distance and revenue cards stand side by side.
    static constexpr int cardsSideBySideFrom = 1100;
    // From this width the wide form's three section cards share one row; narrower, "Work Orders"
    // and "Fleet" share it and "Reports" lies below, as in the compact form: three in a row left
    // their subtitles a column too narrow for a Bulgarian word.
    static constexpr int sectionCardsInOneRowFrom = 900;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeForm(bool compact);
    void fill(QWidget* page, bool compact);
    QWidget* buildHeader(QWidget* page, bool compact, bool narrow, const Period& current);
    void addSectionCards(QWidget* body, QVBoxLayout* column, bool compact, bool narrow);
    void addFigureSlots(QWidget* body, QVBoxLayout* column, bool compact);
    void addFloatingAdd(QWidget* page, bool narrow);
    void scheduleRebuild();
    void followRevenue();
    void redrawRevenue();
    void redrawDistance();
    void redrawFuel();
    QList<TruckDistanceVarianceSummary> truckSummaries() const;
    Period& shownPeriod();
    QString currency() const;
    QCoro::Task<> chooseFromMenu();

    PageContext m_context;
    ProviderContainer& m_account;
    CompactWideSwitcher* m_switcher = nullptr;
    Period m_widePeriod;
    Period m_compactPeriod;
    QWidget* m_revenueSlot = nullptr;
    QVBoxLayout* m_revenueLayout = nullptr;
    RevenuePerTruckCard* m_revenueCard = nullptr;
    QWidget* m_revenueError = nullptr;
    QVBoxLayout* m_distanceLayout = nullptr;
    PlannedVsActualDistanceCard* m_distanceCard = nullptr;
    QVBoxLayout* m_fuelLayout = nullptr;
    FuelByTruckCard* m_fuelCard = nullptr;
    bool m_cardsSideBySide = false;
    bool m_sectionCardsInOneRow = false;
    // The form last built (the switcher is still being made while it builds the first one).
    bool m_compactShown = false;
    bool m_compactNarrow = false;
    bool m_rebuildQueued = false;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane
