#pragma once

// The editor's pickers that the fleet area draws: the search-or-type field of a party, the contact
// person under it, the trailer field and the narrow editor's selection sheets. Optional: without
// them the editor keeps plain text fields and offers no browse actions.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "core/runtime/MeetingPoint.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#endif

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QWidget;

namespace quorvane {

class ProviderContainer;

// What a party field reports; it lives as long as the field's widget.
class EditorPartyFieldEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void typed(const QString& text);
    void chosen(const Customer& customer);
    void searchPressed();
    // The clear button emptied the field; the field's width at every layout.
    void cleared();
    void widthChanged(int width);
};

// The editor's search-or-type field of a party.
struct EditorPartyField {
    struct Texts {
        TextPair hint;
        TextPair searchTooltip;
    };
    // Which of the customers a text suggests (their positions).
    using Suggestions = std::function<QList<int>(const QList<Customer>& customers, const QString& text)>;

    QWidget* widget = nullptr;
    QLineEdit* input = nullptr;
    EditorPartyFieldEvents* events = nullptr;
    std::function<void(const AsyncValue<QList<Customer>>& customers)> setCustomers;
    std::function<void()> hideSuggestions;
};

// What a contact block reports; it lives as long as the block's widget.
class EditorPartyContactEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void selected(const CustomerContractor& contact);
    void cleared();
    void nameChanged(const QString& text);
    void phoneChanged(const QString& text);
    void emailChanged(const QString& text);
};

// The contact person under an editor party: a saved contact of the customer or typed values.
struct EditorPartyContact {
    struct Texts {
        TextPair title;
        TextPair pickerHint;
        TextPair emptyNote;
        TextPair nameLabel;
        TextPair nameHint;
    };

    QWidget* widget = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* email = nullptr;
    EditorPartyContactEvents* events = nullptr;
    std::function<void(bool loading)> setLoading;
    std::function<void(const QList<CustomerContractor>& contacts, const std::optional<QString>& selectedId)> setContacts;
    std::function<void(bool unsaved)> setUnsavedContact;
    // Shows the values without reporting them as edits.
    std::function<void(const QString& name, const QString& phone, const QString& email)> setTexts;
};

// The editor's trailer field: one of the company's trailers, "No trailer" or a typed plate.
struct EditorTrailerField {
    // (trailer id, plate): (id, plate) for a fleet trailer, (none, none) for none, (none, text) typed.
    using Changed = std::function<void(const std::optional<QString>& trailerId, const std::optional<QString>& plate)>;
    QWidget* widget = nullptr;
    QLineEdit* input = nullptr;
    // Shows the editor's trailer without reporting it.
    std::function<void(const std::optional<QString>& trailerId, const std::optional<QString>& plate)> show;
    // The customer whose saved trailers the list offers first.
    std::function<void(const std::optional<QString>& customerId)> setCustomerId;
};

// One row of the editor's selection sheets ("Select truck", ...): its label and second line
// (none when empty).
struct EditorSelectionEntry {
    QString label;
    QString secondLine;
};
using EditorSelectionLoad = std::function<QCoro::Task<QList<EditorSelectionEntry>>()>;

class WorkOrderEditorFields {
public:
    virtual ~WorkOrderEditorFields() = default;
    // `typingPauseMs`: how long typing pauses before the suggestions follow.
    virtual EditorPartyField partyField(EditorPartyField::Texts texts, EditorPartyField::Suggestions suggestions, int typingPauseMs,
        QWidget* parent) const = 0;
    virtual EditorPartyContact partyContact(EditorPartyContact::Texts texts, QWidget* parent) const = 0;
    virtual EditorTrailerField trailerField(ProviderContainer& account, EditorTrailerField::Changed changed, QWidget* parent) const = 0;
    // The narrow editor's selection sheet over `context`, titled `title`: a search over the rows
    // `load` gives (a progress indicator while it runs, "Error loading: " when it fails); the
    // position of the chosen row, none when the sheet was closed.
    virtual QCoro::Task<std::optional<int>> selectionSheet(QWidget* context, TextPair title, EditorSelectionLoad load) const = 0;
};

inline const OptionalPoint<WorkOrderEditorFields> workOrderEditorFieldsPoint{"workOrderEditorFields"};

} // namespace quorvane
