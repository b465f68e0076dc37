#pragma once

// The Austroterm destinations of one loading factory with the prices in force on a chosen day,
// searchable, each opening the version editor; "Add destination" opens it for a new one. Once
// another user signed in it shows nothing but that the account changed.

#ifndef Q_MOC_RUN
#include "tariffs/logic/AustrotermTariffs.h"
#endif

#include <QDate>
#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// One card's price line: the three prices on `day` ("—" when unknown) joined by " / ", " EUR",
// a line break and every version's first day.
QString austrotermPriceLine(const AustrotermDestination& destination, const QDate& day, Language language);

class AustrotermTariffsDialog : public QDialog {
    Q_OBJECT
public:
    AustrotermTariffsDialog(ProviderContainer& account, QWidget* parent = nullptr);
    ~AustrotermTariffsDialog() override;

    void setRatesDate(QDate day);
    bool accountChanged() const { return m_accountChanged; }
    // Opens the version editor over this dialog for `destination` (none: a new one).
    void openEditor(std::optional<AustrotermDestination> destination);

protected:
    void changeEvent(QEvent* event) override;

private:
    void pickRatesDate();
    void checkAccount();
    void present();
    void presentList();

    ProviderContainer& m_account;
    std::optional<QString> m_screenUser;
    AustrotermOrigin m_origin = AustrotermOrigin::sofia;
    QDate m_ratesDate;
    QString m_searchText;
    bool m_accountChanged = false;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    std::unique_ptr<ProviderSubscription> m_catalogueWatch;
    QWidget* m_content = nullptr;
    QLabel* m_explanation = nullptr;
    QLabel* m_originLabel = nullptr;
    QComboBox* m_originBox = nullptr;
    QPushButton* m_dateButton = nullptr;
    QToolButton* m_refresh = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QLabel* m_lock = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_add = nullptr;
};

} // namespace quorvane
