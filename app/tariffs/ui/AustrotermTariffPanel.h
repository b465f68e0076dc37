#pragma once

// "Austroterm tariff suggestion" in the work-order editor's stops section: for a work order of the
// Austroterm customer of the tariff company, the tariff price of the editor's stops and goods, a
// destination to pick when the automatic match fails, and "Apply tariff", which writes the price
// into the order's revenue and keeps the carrier cost. Any other work order: no space at all.

#ifndef Q_MOC_RUN
#include "tariffs/logic/AustrotermImportOrders.h"
#endif

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class AustrotermTariffPanel : public QWidget {
    Q_OBJECT
public:
    AustrotermTariffPanel(ProviderContainer& account, QWidget* parent = nullptr);
    ~AustrotermTariffPanel() override;

    void applyTariff();

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& m_account;
    std::vector<std::unique_ptr<ProviderSubscription>> m_watches;
    int m_draftListener = -1;
    std::optional<QString> m_override;
    QString m_panelKey;
    std::optional<AustrotermTariffMatch> m_match;
    bool m_rendering = false;
    bool m_followsCatalogue = false;
    QLabel* m_title = nullptr;
    QLabel* m_explanation = nullptr;
    QProgressBar* m_progress = nullptr;
    QWidget* m_failure = nullptr;
    QLabel* m_failureText = nullptr;
    QPushButton* m_refresh = nullptr;
    QLabel* m_overrideLabel = nullptr;
    QComboBox* m_destinations = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_apply = nullptr;
};

} // namespace quorvane
