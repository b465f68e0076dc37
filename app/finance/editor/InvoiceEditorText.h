#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

// One editable text of the invoice form: the screen's field writes it, the form's own operations
// set it, and every change is announced, so the screen and the preview follow.
class InvoiceEditorText : public QObject {
    Q_OBJECT
public:
    explicit InvoiceEditorText(QString initial = {}, QObject* parent = nullptr)
        : QObject(parent), m_text(std::move(initial))
    {
    }

    const QString& text() const { return m_text; }
    // Announces only a real change, so a field that writes back its own text causes no loop.
    void setText(const QString& text);

signals:
    void changed(const QString& text);

private:
    QString m_text;
};

} // namespace quorvane
