#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#endif

#include "core/runtime/AsyncGuard.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class SuggestionOverlay;
class TextController;

// The "Business" field of the document editors: a company name typed freely or one of the
// company's customers chosen from a ranked list. The name goes into the editor's controller; a
// chosen customer is reported and its e-mail and phone are shown under the field.
class CustomerPickerIndex;

class CustomerPickerField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListMaxHeight = 200;
    // Rows built into the list; the ranking puts the wanted customer among the first.
    static constexpr int kMaxRows = 50;
    // Customers a search reads from the backend, in name order, for the ranking to order.
    static constexpr int kRankedCandidates = 200;

    CustomerPickerField(ProviderContainer& account, TextController* controller, QWidget* parent = nullptr);
    ~CustomerPickerField() override;

    // Follows another controller from now on and takes over its text.
    void setController(TextController* controller);
    QLineEdit* input() const { return m_input; }
    const std::optional<Customer>& chosen() const { return m_chosen; }
    // The options for the current text among the last search's answer, best first (all of them,
    // not only the rows shown).
    QList<Customer> options() const;
    bool isSuggestionListShown() const;
    void choose(const Customer& customer);
    // The editor's form check: an empty text is refused with its message, which is shown.
    bool validate();

signals:
    void selected(const quorvane::Customer& customer);
    // A search's answer came (or it failed).
    void searched();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildState();
    void rebuildChips();
    void showSuggestions();
    void hideSuggestions();
    void controllerChanged(const QString& text);
    // Asks the backend for the customers the text may find; the suggestions follow the answer.
    void search(const QString& text);

    ProviderContainer& m_account;
    QPointer<TextController> m_controller;
    AsyncGuard m_searches;
    QList<Customer> m_results;
    QLabel* m_caption;
    QLineEdit* m_input;
    QProgressBar* m_busy;
    QLabel* m_message;
    QWidget* m_chips;
    QHBoxLayout* m_chipsLayout;
    SuggestionOverlay* m_overlay = nullptr;
    std::optional<Customer> m_chosen;
    mutable std::unique_ptr<CustomerPickerIndex> m_index;
    QString m_lastSeen;
    bool m_loadFailed = false;
    bool m_invalid = false;
};

} // namespace quorvane
