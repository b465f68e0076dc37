#pragma once

// What the work-order list's files share: the list's texts, the width of the detail beside the
// table, the empty, no-match and failed-load views both forms show, and the pull that refreshes.

#include "core/runtime/TextPair.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QEvent;
class QWidget;

namespace quorvane {

namespace workOrderListTexts {
inline constexpr TextPair exportFiltered{"Export Filtered Excel", "Експортирай филтрираното в Excel"};
inline constexpr TextPair selectOrders{"Select orders", "Избери заявки"};
inline constexpr TextPair orders{" orders", " заявки"};
inline constexpr TextPair loadMoreOrders{"Load more orders", "Зареди още заявки"};
inline constexpr TextPair resetFilters{"Reset Filters", "Нулирай филтри"};
inline constexpr TextPair noTrips{"No trips yet", "Все още няма курсове"};
inline constexpr TextPair noTripsHint{"Create your first trip to get started", "Създайте първия си курс за да започнете"};
inline constexpr TextPair noMatches{"No matching trips", "Няма съвпадащи курсове"};
inline constexpr TextPair noMatchesHint{"Try adjusting your search criteria", "Опитайте да промените критериите за търсене"};
inline constexpr TextPair invoicingFailed{"The selected work orders could not be prepared for invoicing. Please try again.",
    "Избраните заявки не можаха да бъдат подготвени за фактуриране. Опитайте отново."};
} // namespace workOrderListTexts

namespace workOrderListParts {

inline constexpr int detailPanelWidth = 420;

// The empty and no-match views: icon, title and hint centred in the muted colour.
QWidget* placeholderView(const QString& name, char16_t glyph, const QString& title, const QString& hint, QWidget* parent);

// The failed load of the list: error icon, "Error loading trips" in the error colour, the error's
// text after "Error: ", and "Try Again", which runs `retry`.
QWidget* listErrorView(const QString& name, const QString& errorText, QWidget* parent, std::function<void()> retry);

// Pulling a list down at its top edge, by the shared pull distance, asks for a refresh; the list
// keeps its rows and shows its reload indicator meanwhile.
class PullToRefresh final : public QObject {
public:
    PullToRefresh(QAbstractScrollArea* area, std::function<void()> refresh);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* m_area;
    std::function<void()> m_refresh;
    std::optional<int> m_start;
};

} // namespace workOrderListParts

} // namespace quorvane
