#pragma once

// Revenue per fleet truck: a card with the totals over all its rows and a table of the first
// rows, and the dialog of all trucks with its search and sort.

#ifndef Q_MOC_RUN
#include "work_orders/lists/TruckRevenueFigures.h"
#endif

#include <QDialog>
#include <QFrame>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QLineEdit;
class QVBoxLayout;

namespace quorvane {

class AppStrings;

class RevenuePerTruckCard : public QFrame {
    Q_OBJECT
public:
    struct Settings {
        QList<TruckPeriodRevenue> rows;
        bool refreshing = false;
        bool compact = true;
        std::optional<int> limit;
        // Offered as "View all trucks" when fewer rows are shown than the card was given.
        std::function<void()> onViewAll;
        QString currency = QStringLiteral("EUR");
    };
    explicit RevenuePerTruckCard(Settings settings, QWidget* parent = nullptr);
    void setSettings(Settings settings);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    Settings m_settings;
    QVBoxLayout* m_layout = nullptr;
    bool m_chipsBelow = false;
    bool m_rebuildQueued = false;
};

class RevenuePerTruckDialog : public QDialog {
    Q_OBJECT
public:
    RevenuePerTruckDialog(QList<TruckPeriodRevenue> rows, QString currency, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void apply();
    void retranslate(const AppStrings& strings);
    QList<TruckPeriodRevenue> m_rows;
    QString m_currency;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_sort = nullptr;
    RevenuePerTruckCard* m_card = nullptr;
};

} // namespace quorvane
