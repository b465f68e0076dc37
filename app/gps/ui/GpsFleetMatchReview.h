#pragma once

// The review of live GPS vehicles that no link ties to the fleet yet: one row per vehicle group
// with the truck the matcher proposes, "Use Fleet truck" (the proposed or a chosen truck) or
// "Create as 40T", and the two bulk actions. Handled rows leave the list; the dialog closes with
// true once none is left. The truck chooser (TruckChooserDialog.h) picks a truck from a
// searchable list.

#ifndef Q_MOC_RUN
#include "gps/links/GpsFleetSuggestions.h"
#endif

#include <QDialog>
#include <QFrame>
#include <QHash>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;

// A row's decision.
struct GpsFleetMatchDecision {
    bool selected = true;
    bool createAsNew = false;
    std::optional<Truck> truck;
};

// A row to link: its suggestion and the chosen truck.
struct GpsFleetMatchConfirmation {
    GpsFleetMatchSuggestion suggestion;
    QString truckId;
};

// The chip of a row's match type.
class GpsMatchSuggestionChip : public QFrame {
    Q_OBJECT
public:
    explicit GpsMatchSuggestionChip(GpsFleetMatchSuggestionType type, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    GpsFleetMatchSuggestionType m_type;
    QLabel* m_label = nullptr;
    bool m_restyling = false;
};

// What the review's actions do; its opener gives them.
class GpsFleetReviewActions {
public:
    virtual ~GpsFleetReviewActions() = default;
    virtual QCoro::Task<void> confirmMatches(QList<GpsFleetMatchConfirmation> confirmations) = 0;
    virtual QCoro::Task<void> createTrucks(QList<GpsFleetMatchSuggestion> suggestions) = 0;
    // The truck chooser; none when cancelled.
    virtual QCoro::Task<std::optional<Truck>> chooseTruck(QWidget* context, QList<Truck> trucks, QString query) = 0;
};

class GpsFleetMatchReviewDialog : public QDialog {
    Q_OBJECT
public:
    // `actions` outlives the dialog.
    GpsFleetMatchReviewDialog(QList<GpsFleetMatchSuggestion> suggestions, QList<Truck> trucks, GpsFleetReviewActions& actions,
        QWidget* parent = nullptr);

    const QList<GpsFleetMatchSuggestion>& pending() const { return m_pending; }
    bool busy() const { return m_busy; }
    QList<GpsFleetMatchConfirmation> confirmList() const;
    QList<GpsFleetMatchSuggestion> createList() const;

    void confirmMatches();
    void createSelectedTrucks();
    void chooseTruck(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    void setDecision(const QString& key, GpsFleetMatchDecision decision);
    void apply(bool create);
    // Ticks or clears every row's choice ("Select all", "Deselect all").
    void selectEvery(bool selected);
    void rebuild();

    QList<GpsFleetMatchSuggestion> m_pending;
    QList<Truck> m_trucks;
    GpsFleetReviewActions& m_actions;
    QHash<QString, GpsFleetMatchDecision> m_decisions;
    bool m_busy = false;
    bool m_restyling = false;
    QLabel* m_title = nullptr;
    QLabel* m_explanation = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_deselectAll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_body = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_confirm = nullptr;
};

// Opens the review over the account's live vehicles, trucks and links (exact and fuzzy
// suggestions): confirmed rows are linked through the link service, created rows get a 40 t truck
// (an existing truck of the same plate is reused) and are linked to it.
QCoro::Task<void> showGpsFleetMatchReview(QWidget* context, ProviderContainer& account);

// The exact and fuzzy suggestions of the account's live vehicles, trucks and links: what the
// review lists and the GPS dashboard's header counts.
QList<GpsFleetMatchSuggestion> pendingGpsFleetMatches(ProviderContainer& account);

} // namespace quorvane
