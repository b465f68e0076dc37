#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#endif
#include "core/runtime/TextPair.h"

#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace quorvane {

class PartyContactFields;

// The contact person under a work-order party (the supplier or the carrier): one of the
// customer's saved contacts, or a typed name, phone and e-mail. It keeps nothing: the editor sets
// what is shown and hears every choice and every edit.
class PartyContactSection : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        TextPair title;
        TextPair pickerHint;
        TextPair emptyNote;
        TextPair nameLabel;
        TextPair nameHint;
    };
    static constexpr Texts supplier{{"Contractor / contact person", "Подизпълнител / лице за контакт"},
        {"Select contractor", "Изберете подизпълнител"},
        {"No contacts saved for this supplier. Fill in the fields below or add contacts in settings.",
            "Няма записани контакти за този доставчик. Попълнете полетата по-долу или добавете контакти в настройките."},
        {"Contractor Name", "Име на подизпълнител"}, {"Enter contractor name", "Въведете име на подизпълнителя"}};
    static constexpr Texts carrier{{"Carrier contact", "Контакт на превозвача"},
        {"Select carrier contact", "Изберете контакт на превозвача"},
        {"No contacts saved for this carrier. Fill in the fields below or add contacts in settings.",
            "Няма записани контакти за този превозвач. Попълнете полетата по-долу или добавете контакти в настройките."},
        {"Carrier contact name", "Име на контакт на превозвача"},
        {"Enter carrier contact name", "Въведете име на контакт на превозвача"}};

    explicit PartyContactSection(Texts texts, QWidget* parent = nullptr);

    // While loading, neither the picker nor the empty note shows, whatever an earlier load left.
    void setLoading(bool loading);
    // Each contact once (the first of an id); the selected id picks the entry, none the first.
    void setContacts(const QList<CustomerContractor>& contacts, const std::optional<QString>& selectedContactId);
    // Typed values while no saved contact is chosen (an imported contact): the picker's first
    // entry then says so.
    void setUnsavedContact(bool unsaved);
    // The typed values; setting them reports nothing.
    void setContactTexts(const QString& name, const QString& phone, const QString& email);

    QComboBox* picker() const { return m_picker; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* emailField() const { return m_email; }

signals:
    void contactSelected(const quorvane::CustomerContractor& contact);
    void contactCleared();
    void nameChanged(const QString& text);
    void phoneChanged(const QString& text);
    void emailChanged(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();
    void fillPicker();

    Texts m_texts;
    bool m_loading = false;
    bool m_unsaved = false;
    QList<CustomerContractor> m_contacts;
    std::optional<QString> m_selectedId;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_emptyNote = nullptr;
    PartyContactFields* m_fields = nullptr;
    QComboBox* m_picker = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_email = nullptr;
};

} // namespace quorvane
