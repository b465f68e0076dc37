#pragma once

// The number field of the finance document editors: while it is empty and automatic numbering
// applies, the next number shows as a grey hint marked "(Auto)", with Retry when it could not be
// read. The hint is never written into the field.

#include <QDate>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace quorvane {

class DocumentNumberSuggestions;
class InvoiceEditorText;

class DocumentNumberField : public QWidget {
    Q_OBJECT
public:
    // `suggestions` may be null: no hint is asked for.
    DocumentNumberField(InvoiceEditorText& text, const QString& label, QDate issueDay, bool autoNumbering,
        DocumentNumberSuggestions* suggestions, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QLabel* autoMark() const { return m_autoMark; }
    bool showsAutoNumber() const;
    // Puts "(Auto)" under the entry rather than beside it, for a line too narrow to hold a long
    // number and the mark side by side.
    void placeAutoMarkBelow();

private:
    void follow();

    InvoiceEditorText& m_text;
    QDate m_day;
    bool m_autoNumbering = false;
    QPointer<DocumentNumberSuggestions> m_suggestions;
    QHBoxLayout* m_row = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_autoMark = nullptr;
    QToolButton* m_retry = nullptr;
};

} // namespace quorvane
