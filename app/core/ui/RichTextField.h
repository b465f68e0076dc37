#pragma once

#include "core/format/RichTextHtml.h"

#include <QWidget>

class QTextDocument;
class QTextEdit;

namespace quorvane {

// The delta operations of a Qt text document (inline formats per fragment, line formats on the
// newline that ends each block), and a document built from delta operations.
DeltaDocument deltaOfDocument(const QTextDocument& document);
void fillDocumentFromDelta(QTextDocument& document, const DeltaDocument& operations);

// A rich-text field over a stored text: plain text when nothing is formatted, else the HTML
// dialect. A stored text is read as HTML only when it is in the dialect, so plain text with "<"
// and ">" stays as it is. Every edit reports the text to store through `changed`.
class RichTextField : public QWidget {
    Q_OBJECT
public:
    explicit RichTextField(const QString& initialText = {}, QWidget* parent = nullptr);

    // Replaces the content by a stored text; an empty text empties the field.
    void setStoredText(const QString& text);
    // What the field stores now.
    QString storedText() const;
    QTextEdit* editor() const { return m_editor; }

signals:
    void changed(const QString& storedText);

private:
    void load(const QString& text);
    QTextEdit* m_editor;
    bool m_loading = false;
};

} // namespace quorvane
