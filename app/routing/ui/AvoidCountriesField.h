#pragma once

// The countries a route avoids: the field that shows them and the dialog that chooses them.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/RoutingEnums.h"
#endif

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// Picks the countries to avoid; the chosen codes in the order they were ticked, or none when the
// dialog was closed without "Apply".
class AvoidCountriesDialog : public QDialog {
    Q_OBJECT
public:
    AvoidCountriesDialog(QList<QString> current, QWidget* parent = nullptr);

    QList<QString> selection() const { return m_selection; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    // The icons in the colours of the theme the dialog is shown in.
    void recolour();
    void refill();
    void toggle(const QString& code, bool on);
    void updateFooter();
    QList<QString> m_selection;
    QLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
    QLabel* m_hint = nullptr;
    QAction* m_searchIcon = nullptr;
    QAction* m_clearSearch = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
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

} // namespace quorvane
