#pragma once
// What the editor's tariff price is doing, under the stop cards: the final unloading place, the
// running lookup, the price written, or the failure with "Retry" and "Keep entered price". It
// holds no state of its own and takes no space while the price is idle.
#include "core/runtime/TextPair.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvane {

class TariffPricingController;
struct BaumitQuote;

// The tariff a quote used: "Tariff for <destination>: transport … EUR + toll … EUR + extra stops …
// EUR = … EUR." (unknown amounts as "—"); empty for a quote without a dated price.
QString baumitTariffBreakdownText(const BaumitQuote& quote, Language language);
// The warning of a quote's status; empty when it matched.
QString baumitQuoteWarningText(const QString& status, Language language);

class BaumitPricePanel : public QWidget {
public:
    BaumitPricePanel(TariffPricingController& controller, QWidget* parent = nullptr);

private:
    void render();

    TariffPricingController& m_controller;
    QLabel* m_finalUnloading = nullptr;
    QLabel* m_loadingText = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_breakdown = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_updated = nullptr;
    QLabel* m_failed = nullptr;
    QWidget* m_actions = nullptr;
};

} // namespace quorvane
