#pragma once

// The editor's route options that the route planning owns: the routing mode as four radio cards,
// and the countries the route must not cross (the field with its chips, and the dialog that picks
// them). Each writes the editor's truck profile; the route follows that profile.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/RoutingEnums.h"
#endif

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class CompanyRoutingSettingsFollower;
class FlowLayout;
class ProviderContainer;
class ProviderSubscription;
class RadioOptionCard;

// With the comparison engine only one line; otherwise the four modes as cards, two rows of two
// from 380 px, one column below, and the chosen mode's description. Cost efficiency needs PTV.
class RoutingModeCards : public QWidget {
    Q_OBJECT
public:
    explicit RoutingModeCards(ProviderContainer& account, QWidget* parent = nullptr);
    ~RoutingModeCards() override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void arrange();
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_profileHold;
    std::unique_ptr<CompanyRoutingSettingsFollower> m_settings;
    QLabel* m_line = nullptr;
    QLabel* m_heading = nullptr;
    QWidget* m_cardBox = nullptr;
    QGridLayout* m_grid = nullptr;
    QList<RadioOptionCard*> m_cards;
    QLabel* m_description = nullptr;
    bool m_rebuilding = false;
};

// Picks the countries to avoid; the chosen codes in the order they were ticked, or none when the
// dialog was closed without "Apply".
class AvoidCountriesDialog : public QDialog {
    Q_OBJECT
public:
    AvoidCountriesDialog(QList<QString> current, QWidget* parent = nullptr);

    QList<QString> selection() const { return m_selection; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refill();
    void toggle(const QString& code, bool on);
    void updateFooter();
    QList<QString> m_selection;
    QLineEdit* m_search = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QLabel* m_none = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_clearAll = nullptr;
    int m_columns = 0;
};

QCoro::Task<std::optional<QList<QString>>> chooseAvoidedCountries(QWidget* context, QList<QString> current);

// The countries the route must not cross: a drop-down-like field that opens the choice, a chip per
// country with "Clear All", and the hint. `pickCountries` runs the choice from the field.
class AvoidCountriesField : public QWidget {
    Q_OBJECT
public:
    AvoidCountriesField(ProviderContainer& account, std::function<void(QWidget* context)> pickCountries, QWidget* parent = nullptr);
    ~AvoidCountriesField() override;

    // "3 countries excluded" / "Изключени са 3 държави"; empty for none.
    static QString summary(qsizetype count, Language language);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void store(const QList<QString>& codes);
    ProviderContainer& m_account;
    std::function<void(QWidget*)> m_pick;
    std::unique_ptr<ProviderSubscription> m_profileHold;
    QLabel* m_label = nullptr;
    QPushButton* m_field = nullptr;
    QWidget* m_chips = nullptr;
    QLabel* m_hint = nullptr;
    bool m_rebuilding = false;
};

// What the truck may not drive through besides countries: the ADR tunnel code and, under PTV, the
// low-emission-zone badges it holds (side by side from 700 px).
class RouteRestrictionsSection : public QWidget {
    Q_OBJECT
public:
    explicit RouteRestrictionsSection(ProviderContainer& account, QWidget* parent = nullptr);
    ~RouteRestrictionsSection() override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_profileHold;
    std::unique_ptr<CompanyRoutingSettingsFollower> m_settings;
    QWidget* m_body = nullptr;
    bool m_rebuilding = false;
    bool m_wide = false;
};

// After the avoided countries changed: a route of two stops or more is calculated again.
void recalculateAfterCountryChange(ProviderContainer& account);

} // namespace quorvane
