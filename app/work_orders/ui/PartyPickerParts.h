#pragma once

// The pieces the editor's parties step is put together from: what the search field of a party is
// called and hints, the notice that a typed party will be created on save, the stand-ins for the
// field while the customers load or after they failed, and the titled column of one party. They
// show what they are given; the parties step keeps the texts, the choice and the decision whether a
// typed name is new.

#include "core/runtime/TextPair.h"

#include <QFrame>
#include <QString>
#include <optional>

class QLabel;

namespace quorvane {

// "Supplier" and "Shipper" exactly are shown in the UI language; any other kind label as given.
QString partyKindLabelShown(const QString& kindLabel, Language language);
// "Search or type new <shown label> name" / "Търсене или въвеждане на име на нов <shown label>".
QString partySearchHint(const QString& kindLabel, Language language);
// The name in straight double quotation marks after the kind word.
QString pendingPartyNoticeText(const QString& typedName, const QString& kindWord, Language language);
// "Loading <plural>..." and "Error loading <plural>" (and Bulgarian).
QString partyListLoadingText(const QString& plural, Language language);
QString partyListErrorText(const QString& plural, Language language);
// Whether the notice stands under the field: a party will be created and a name is typed.
inline bool showsPendingPartyNotice(bool pendingCreation, const QString& typedName)
{
    return pendingCreation && !typedName.isEmpty();
}

// A tinted box with an information mark: the typed party is created when the work order is saved.
class PendingPartyNotice : public QFrame {
    Q_OBJECT
public:
    PendingPartyNotice(QString kindWord, Language language, QWidget* parent = nullptr);
    void setTypedName(const QString& name);
    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    std::optional<bool> m_styledDark;
    QString m_kindWord;
    Language m_language;
    QLabel* m_text = nullptr;
};

// One party's column: its title, a help line under it and the party's content.
class PartyFieldGroup : public QWidget {
    Q_OBJECT
public:
    PartyFieldGroup(const QString& title, const QString& helpLine, QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    std::optional<bool> m_styledDark;
    QLabel* m_title = nullptr;
    QLabel* m_help = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace quorvane
