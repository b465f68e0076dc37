#pragma once

// The next document number shown as a hint in an empty number field, one value per issue day
// shared by every field that shows it; a failed value is asked again only on Retry. Asking only
// peeks: the backend reserves a number when the document is saved.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FinanceEnums.h"
#endif

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct DocumentNumberSources {
    std::function<QCoro::Task<InvoiceNumberingMode>()> numberingMode;
    // The last number used in consecutive numbering; 0 when none is stored.
    std::function<QCoro::Task<qint64>()> lastUsedNumber;
    std::function<QCoro::Task<QString>(QDate day)> nextMonthlyNumber;
    std::function<QCoro::Task<QString>(qint64 minimum)> nextConsecutiveNumber;
};

// The mode first; monthly numbering asks for the day's month, consecutive numbering for the next
// number above the last used one. Any failure is the failure of the whole.
QCoro::Task<QString> nextDocumentNumberSuggestion(DocumentNumberSources sources, QDate day);

class DocumentNumberSuggestions : public QObject {
    Q_OBJECT
public:
    enum class Phase { loading, ready, failed };
    struct State {
        Phase phase = Phase::loading;
        QString number;
    };

    explicit DocumentNumberSuggestions(std::function<QCoro::Task<QString>(QDate)> compute, QObject* parent = nullptr);

    // Starts the day's value unless it is there or on its way.
    void watch(QDate day);
    // Computes the day's value again; every field showing it follows.
    void refresh(QDate day);
    // Every day asked for so far computed again (the numbering mode or the last number changed).
    void refreshAll();
    // For a new editor: a value computed earlier is computed again, as a document saved since may
    // have taken that number; a value on its way or a failed one (Retry) is left as it is.
    void renew(QDate day);
    std::optional<State> state(QDate day) const;

signals:
    void changed(QDate day);

private:
    void start(QDate day);

    std::function<QCoro::Task<QString>(QDate)> m_compute;
    QHash<QDate, State> m_states;
    QHash<QDate, quint64> m_generations;
};

// The account's next-number hints of new invoices and notes (one numbering for all of them):
// the invoicing preferences' mode and last used number, then the backend's next number of the day
// or above that number; computed again for every day shown when either preference changes.
extern const Provider<DocumentNumberSuggestions> documentNumberSuggestionsProvider;

} // namespace quorvane
