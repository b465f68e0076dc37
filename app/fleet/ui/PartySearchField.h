#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/CustomerRecords.h"
#endif
#include "core/runtime/TextPair.h"

#include <QWidget>

#include <functional>

class QCompleter;
class QLineEdit;
class QProgressBar;
class QStandardItemModel;
class QTimer;
class QToolButton;

namespace quorvane {

struct Customer;

// The work-order editor's search-or-type field for a party (supplier or shipper): a free name, or
// one of the company's customers picked from the suggestions under the field, or the editor's own
// search through the button. It keeps nothing: every change of the text, a chosen customer and a
// press of the search button are reported.
class PartySearchField : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        TextPair hint;
        TextPair searchTooltip;
    };
    static constexpr Texts supplier{{"Search or type supplier", "Търсене или въвеждане на доставчик"},
        {"Search suppliers", "Търсене на доставчици"}};
    static constexpr Texts shipper{{"Search or type new shipper name", "Търсене или въвеждане на нов товародател"},
        {"Search shippers", "Търсене на товародатели"}};

    // How long the suggestions stay after the field lost the focus.
    static constexpr int kBlurHideMs = 200;

    explicit PartySearchField(Texts texts, QWidget* parent = nullptr);

    // Loading: a progress mark and no suggestions; failed: the search button and no suggestions;
    // loaded: the button and the suggestions while the field has focus.
    void setCustomers(const AsyncValue<QList<Customer>>& customers);
    QLineEdit* lineEdit() const { return m_field; }
    // Another rule for which customers a text suggests (their positions), applied once typing has
    // paused for `pauseMs` and only while the field still has the focus.
    using SuggestionRule = std::function<QList<int>(const QList<Customer>& customers, const QString& text)>;
    void setSuggestionRule(SuggestionRule rule, int pauseMs);
    void hideSuggestions();

signals:
    void textEdited(const QString& text);
    void customerChosen(const quorvane::Customer& customer);
    void searchPressed();
    // The field's clear button (shown while it holds text) was pressed; the text is empty.
    void cleared();
    // The field's width at every layout, for suggestions sized to it.
    void widthChanged(int width);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void suggest();

    Texts m_texts;
    QList<Customer> m_customers;
    bool m_loaded = false;
    QLineEdit* m_field = nullptr;
    QProgressBar* m_loading = nullptr;
    QToolButton* m_search = nullptr;
    QCompleter* m_completer = nullptr;
    QStandardItemModel* m_suggestions = nullptr;
    SuggestionRule m_rule;
    QTimer* m_typingPause = nullptr;
    QTimer* m_blurHide = nullptr;
};

} // namespace quorvane
