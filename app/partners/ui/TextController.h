#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

// A text that an editor owns and an embedded field edits: the field writes it, the editor reads it
// when it saves and may set it from outside (when it loads a document).
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QObject* parent = nullptr) : QObject(parent) {}

    const QString& text() const { return m_text; }
    void setText(const QString& text);

signals:
    void textChanged(const QString& text);

private:
    QString m_text;
};

} // namespace quorvane
