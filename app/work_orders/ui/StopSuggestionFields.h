#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/AddressRecords.h"
#include "partners/api/StopSuggestions.h"
#endif

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QProgressBar;
class QTimer;

namespace quorvane {

class ProviderContainer;
class SuggestionOverlay;

namespace stopFieldTexts {
inline constexpr TextPair companyHint{"Enter company name (optional)", "Въведете име на компанията (по избор)"};
inline constexpr TextPair addressHint{"Search for address", "Търсене на адрес"};
} // namespace stopFieldTexts

// What both inputs share: the input with its busy bar, the search 300 ms after the last edit, the
// request number that makes older answers stale, and the list that goes 200 ms after the focus
// left (so a click on a row reaches the row first).
class SuggestionFieldBase : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 300;
    static constexpr int kHideDelayMs = 200;

    QLineEdit* input() const { return m_input; }
    bool isLoading() const { return m_loading; }
    bool isOverlayShown() const;
    SuggestionOverlay* overlay() const { return m_overlay; }
    // Searches that ended, used or dropped.
    int searchesFinished() const { return m_searchesFinished; }

protected:
    SuggestionFieldBase(ProviderContainer& account, const QString& inputName, QWidget* parent);
    ~SuggestionFieldBase() override;

    // The search after typing.
    virtual void searchTyped(const QString& text) = 0;
    virtual void focusGained() = 0;
    // Runs after the common steps of a focus loss.
    virtual void focusLost() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void setLoading(bool loading);
    // Whether the focus came back to the text whose search its loss stopped before it answered
    // (a rebuild around the field hands the focus on and back): that search is still owed.
    bool searchStoppedForThisText() const;
    void hideSuggestions();
    StopSuggestionSource source() const;

    ProviderContainer& m_account;
    QLineEdit* m_input;
    QProgressBar* m_busy;
    QTimer* m_debounce;
    SuggestionOverlay* m_overlay = nullptr;
    bool m_loading = false;
    int m_requestCounter = 0;
    int m_searchesFinished = 0;
    // While the focus is away: the text whose search its loss stopped before it answered.
    std::optional<QString> m_searchLeftFor;
};

// The company-name input of a work-order stop: while it has the focus it offers the companies of
// the address book under "Saved Companies" (one row per company name); choosing one writes its
// name into the input and reports the whole entry, from which the embedding editor fills the
// stop's address. The embedding editor owns the text through input().
class CompanyNameSuggestField : public SuggestionFieldBase {
    Q_OBJECT
public:
    explicit CompanyNameSuggestField(ProviderContainer& account, QWidget* parent = nullptr);

    const QList<Address>& suggestions() const { return m_suggestions; }

    // Searches for `query` while the input has the focus; an answer overtaken by a newer search,
    // an edit or a focus loss is dropped.
    QCoro::Task<void> loadSuggestions(QString query);
    void chooseSuggestion(const Address& entry);

signals:
    void selected(const quorvane::Address& entry);
    // Every edit: the new text, none when the input became empty.
    void changed(const std::optional<QString>& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void searchTyped(const QString& text) override;
    void focusGained() override;

private:
    void showSuggestions();

    QList<Address> m_suggestions;
};

} // namespace quorvane
