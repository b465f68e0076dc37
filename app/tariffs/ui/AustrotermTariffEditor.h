#pragma once

// The form of one dated version of an Austroterm destination: the name and the three net prices
// for one valid-from day. A day the destination has already replaces that version's prices; any
// other day adds a version. Accepted after a save; locked once another user signed in.

#ifndef Q_MOC_RUN
#include "tariffs/logic/AustrotermTariffs.h"
#endif

#include <QDate>
#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// The cents of a typed price: none when blank; FormatError unless digits with at most two decimals
// after "." or "," (no blanks, no sign).
std::optional<qint64> parseAustrotermPriceText(const QString& text);

class AustrotermTariffEditor : public QDialog {
    Q_OBJECT
public:
    AustrotermTariffEditor(ProviderContainer& account, AustrotermOrigin origin, QDate initialDate, QString screenUser,
        std::optional<AustrotermDestination> destination, QWidget* parent = nullptr);
    ~AustrotermTariffEditor() override;

    QDate validFrom() const { return m_validFrom; }
    // Takes `day` as the first day and shows the prices the destination has on it.
    void setValidFrom(QDate day);
    bool saving() const { return m_saving; }

public slots:
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void pickValidFrom();
    void save();
    void fillPrices();
    void present();
    bool sameUser() const;

    ProviderContainer& m_account;
    AustrotermOrigin m_origin;
    QString m_screenUser;
    std::optional<AustrotermDestination> m_destination;
    QDate m_validFrom;
    bool m_saving = false;
    bool m_conflict = false;
    QString m_error;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    QLabel* m_title = nullptr;
    QLabel* m_explanation = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_dateButton = nullptr;
    std::array<QLabel*, 3> m_priceLabels{};
    std::array<QLineEdit*, 3> m_prices{};
    QProgressBar* m_progress = nullptr;
    QLabel* m_lock = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace quorvane
