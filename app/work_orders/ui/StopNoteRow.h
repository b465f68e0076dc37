#pragma once

// The note under a stop: the text with Edit (through the stop note dialog) and Delete (at once,
// without a question). The stop card shows it only for a note that is not empty; the card owns
// the note and hears every change.

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace quorvane {

// Opens the stop note dialog for `note`, with the stop's `contextText` above it; a saved text
// (trimmed, possibly empty) goes to `onNoteChanged` while `context` lives; a cancel changes nothing.
void editStopNote(QWidget* context, const std::optional<QString>& note, const QString& contextText,
    std::function<void(const QString&)> onNoteChanged);

class StopNoteRow : public QFrame {
    Q_OBJECT
public:
    explicit StopNoteRow(QWidget* parent = nullptr);

    void setNote(const QString& note, const QString& contextText);
    const QString& note() const { return m_note; }

Q_SIGNALS:
    // An edited note (possibly empty) or the empty note of Delete.
    void noteChanged(const QString& note);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void applyWidth();

    QString m_note;
    QString m_contextText;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
};

} // namespace quorvane
