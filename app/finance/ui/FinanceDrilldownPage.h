#pragma once

// "/finance/invoicing" opened from a figure of the Finance tab: exactly the documents behind the
// figure in the invoicing screen, under a banner that repeats the figure, with a state of its own
// (no filters, search or selection, the table, newest first) so the user's own list is untouched.

#ifndef Q_MOC_RUN
#include "finance/api/FinanceDrilldown.h"
#endif
#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class FinanceDocumentSelection;
class InvoiceTableSettings;
class InvoiceViewModeController;
class InvoicingPageActions;
class InvoicingScreen;
class InvoicingScreenModel;
struct AppTheme;
class ProviderSubscription;

// The banner's first line: the figure, the period, and the filters that apply, joined by " · ".
QString financeDrilldownSummary(const FinanceDashboardDrilldown& request, const AppStrings& strings);
// "Dashboard amount: " and the total, or the number of documents of a status.
QString financeDrilldownAmountLine(const FinanceDrilldownResult& result, bool amountsHidden, const AppStrings& strings);

// The figure over the list, with the button that shows the plain list in its place.
class FinanceDrilldownBanner : public QFrame {
    Q_OBJECT
public:
    FinanceDrilldownBanner(const FinanceDrilldownResult& result, bool amountsHidden, std::function<void()> clear,
        QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void restyle(const AppTheme& theme);

    FinanceDrilldownResult m_result;
    bool m_amountsHidden;
    std::optional<bool> m_styledDark;
    QLabel* m_summary;
    QLabel* m_amount;
    QLabel* m_note;
    QToolButton* m_clear;
};

class FinanceDrilldownPage : public QWidget {
    Q_OBJECT
public:
    FinanceDrilldownPage(const PageContext& context, FinanceDashboardDrilldown request, QWidget* parent = nullptr);
    ~FinanceDrilldownPage() override;

    // Every finance figure read afresh, then this drill-down.
    void retry();

protected:
    // The loading and error states are written again in a new language (the documents' screen
    // follows it by itself).
    void changeEvent(QEvent* event) override;

private:
    void show();
    void showScreen(const FinanceDrilldownResult& result);

    PageContext m_context;
    FinanceDashboardDrilldown m_request;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_shown;
    bool m_pending = false;
    std::unique_ptr<FinanceDocumentSelection> m_selection;
    std::unique_ptr<InvoiceTableSettings> m_settings;
    std::unique_ptr<InvoiceViewModeController> m_viewMode;
    std::unique_ptr<InvoicingScreenModel> m_model;
    std::unique_ptr<InvoicingPageActions> m_actions;
    std::unique_ptr<ProviderSubscription> m_result;
    std::unique_ptr<ProviderSubscription> m_amounts;
    std::unique_ptr<ProviderSubscription> m_rates;
};

} // namespace quorvane
