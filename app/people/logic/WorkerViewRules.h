#pragma once

// The rules behind the workers screens that need no window: the avatar's initials and hue, the
// add and edit forms' checks and input filters, the pay-rate texts, the narrow list's letter
// groups and the documents card's order and counts.

#include "core/runtime/TextPair.h"
#include "domain/workers/Worker.h"
#include "people/api/WorkerDocument.h"

#include <QDate>
#include <QList>

#include <optional>

namespace quorvane {

// "?" for a blank name; one word gives its first letter, more give the first letters of the
// first and the last word, upper-cased.
QString workerInitials(const QString& name);
// 0-359, the same for the same name on every run (FNV-1a over the UTF-16 text).
int workerAvatarHue(const QString& name);

// The add and edit forms: a name of blanks is refused in both.
std::optional<TextPair> workerNameError(const QString& text);
// 7 to 15 digits once the text is not blank.
std::optional<TextPair> workerPhoneError(const QString& text);
// The text as typed (not trimmed) against the address pattern, once it is not blank.
std::optional<TextPair> workerEmailError(const QString& text);
// Whether the phone field may hold `text`: digits, blanks and "+-()", at most 20 characters.
bool acceptsWorkerPhoneInput(const QString& text);
// Whether a rate field may hold `text`: empty, or digits with at most one "." or "," and up to
// four decimals.
bool acceptsWorkerRateInput(const QString& text);
// A stored rate as the edit form shows it: two decimals, empty for none and for 0.
QString workerRateFieldText(std::optional<double> rate);
// "12.50": two decimals, a point, no grouping.
QString workerRateAmount(double rate);

enum class WorkerRateKind { perKm, perDropoff, perDay };
// "€12.50/km" ("€12.50/км"), or "Not set" for none.
QString workerRateText(std::optional<double> rate, WorkerRateKind kind, Language language);
TextPair workerRateLabel(WorkerRateKind kind);

struct WorkerInitialGroup {
    QString key;
    QList<Worker> workers;
};
// Sorted by the lower-cased name and grouped by the name's first character upper-cased ("#" for
// an empty name); the keys in plain character-code order.
QList<WorkerInitialGroup> groupWorkersByInitial(const QList<Worker>& workers);

struct WorkerDocumentSummary {
    int expired = 0;
    int expiringSoon = 0;
    int valid = 0;
};
WorkerDocumentSummary summarizeWorkerDocuments(const QList<WorkerDocument>& documents, QDate today);

struct WorkerDocumentGroup {
    WorkerDocumentType type;
    QList<WorkerDocument> documents;
};
// One group per type that has documents, in type order; inside a group expired first, then
// expiring soon, then the rest, each by days to expiry with undated ones last.
QList<WorkerDocumentGroup> groupWorkerDocuments(const QList<WorkerDocument>& documents, QDate today);
// The card title: the type's label in `language`, or the custom name as typed ("Custom Document"
// without one).
QString workerDocumentTitle(const WorkerDocument& document, Language language);

} // namespace quorvane
