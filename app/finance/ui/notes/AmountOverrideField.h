#pragma once

// A note's amount field that follows its computed value until the user overrides it.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace quorvane {

class InvoiceEditorText;

// An amount the user may type over a calculated one: an empty override means "calculate". While
// nothing is typed the field shows the calculated amount (also as its hint); what the user types
// becomes the override, and the reset button returns to the calculated amount. At most two
// decimals can be typed; negative amounts are accepted.
class AmountOverrideField : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        TextPair label;
        TextPair helper;
        TextPair resetTip;
        TextPair invalid;
    };
    AmountOverrideField(InvoiceEditorText& text, Texts texts, const char* objectName, std::function<void()> changed,
        QWidget* parent = nullptr);
    void setCalculated(double value, const QString& currency);
    // The form's check before a save: a typed text that is not a number shows the message.
    bool validate();
    QLineEdit* edit() const { return m_edit; }
    QLabel* message() const { return m_message; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void display(const QString& text);
    QString calculatedText() const;
    InvoiceEditorText& m_text;
    Texts m_texts;
    std::optional<double> m_calculated;
    // Set while the field itself writes the override, whose change it then does not display.
    bool m_updating = false;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_reset = nullptr;
    QLabel* m_suffix = nullptr;
    QLabel* m_message = nullptr;
    bool m_invalidShown = false;
};

} // namespace quorvane
