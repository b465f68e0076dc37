#pragma once

// Small pieces the onboarding and team screens share: their icons, the card of the onboarding
// choice, the role badge, the code field's input rules and the banner of an error.

#include "core/runtime/TextPair.h"
#include "team/logic/TeamFormat.h"

#include <QFrame>
#include <QLabel>
#include <QString>

class QLineEdit;
class QVBoxLayout;

namespace quorvane {

// A 4-second message at the foot of `context`'s window; failures in the error colour.
void showTeamMessage(QWidget* context, QString text, bool error);

// Keeps only Latin letters and digits (and `extra`), upper-cased, at most `maxLength` characters
// (0: no limit), as the user types or pastes; the cursor stays where it was.
void installCodeInputRules(QLineEdit* edit, int maxLength, const QString& extra = {});

// An outlined card with a primary-coloured icon (42), a bold title, a muted subtitle and the
// card's content below.
class OnboardingChoiceCard : public QFrame {
    Q_OBJECT
public:
    OnboardingChoiceCard(const QString& objectName, char16_t glyph, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle);
    QVBoxLayout* content() const { return m_content; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    QLabel* m_title;
    QLabel* m_subtitle;
    QVBoxLayout* m_content;
};

} // namespace quorvane
