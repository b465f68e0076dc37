#pragma once

// The dispatch board's content: header with summary tiles, toolbar, search field, the states of
// the window's load, the unassigned strip and the resource grid (or the narrow resource cards).
// The dispatch page shows it with its page flag set; the transport hub embeds it without.

#include "core/shell/PageContext.h"
#include "work_orders/dispatch/DispatchBoardModel.h"
#include "work_orders/dispatch/ui/DispatchBookingCard.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class DispatchResourceGrid;
class ProviderSubscription;
class DispatchGridParts;

// The board's parts of the resource grid: corner, day headers, resource cells, the day cells of
// each row (made as they come into sight), the compact list and the empty state.
std::unique_ptr<DispatchGridParts> dispatchBoardGridParts(QWidget* owner, DispatchBoardContextPtr board, std::function<double()> textScale,
    std::function<QList<DispatchResourceRow>()> rows);

// The search field above the board: its text is the board's search text.
class DispatchSearchField : public QWidget {
public:
    DispatchSearchField(ProviderContainer& viewContainer, QWidget* parent = nullptr);
    QLineEdit* input() const { return m_input; }
    QToolButton* clearButton() const { return m_clear; }
    // Shows the board's search text (the clear button only while it is not empty).
    void sync();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void placeClearButton();
    ProviderContainer& m_views;
    QLineEdit* m_input = nullptr;
    QToolButton* m_clear = nullptr;
};

class DispatchBoardBody : public QWidget {
public:
    DispatchBoardBody(PageContext context, bool standalone, QWidget* parent = nullptr);
    ~DispatchBoardBody() override;

    DispatchResourceGrid* grid() const { return m_grid; }
    // The drop of `booking` on `row`: asks on an overlap, assigns, tells the outcome.
    void runDrop(DispatchBooking booking, DispatchResourceRow row);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();
    void rebuildToolbar();
    void updateInFlight();
    bool isWide() const;
    double textScale() const;

    PageContext m_context;
    ProviderContainer* m_views = nullptr;
    DispatchBoardContextPtr m_board;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_toolbar = nullptr;
    DispatchSearchField* m_search = nullptr;
    QProgressBar* m_reloading = nullptr;
    QWidget* m_banner = nullptr;
    QWidget* m_strip = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_noMatch = nullptr;
    DispatchResourceGrid* m_grid = nullptr;
    bool m_refreshQueued = false;
    bool m_refreshHeld = false;
    bool m_lastWide = true;
    std::optional<DispatchBoardModel> m_shown;
};

// "/transport/dispatch": the board on its own page, with the header's driver buttons, refresh and
// new-work-order actions.
class DispatchPage : public QWidget {
public:
    explicit DispatchPage(PageContext context, QWidget* parent = nullptr);
    ~DispatchPage() override;
    DispatchBoardBody* body() const { return m_body; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateActions();
    PageContext m_context;
    std::unique_ptr<ProviderSubscription> m_keep;
    DispatchBoardBody* m_body = nullptr;
    QToolButton* m_refresh = nullptr;
    QWidget* m_newWide = nullptr;
    QToolButton* m_newNarrow = nullptr;
    QWidget* m_refreshing = nullptr;
    QWidget* m_scaffold = nullptr;
};

} // namespace quorvane
