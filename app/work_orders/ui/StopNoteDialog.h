#pragma once

// The free-text note of one stop. Save gives the trimmed text (also when empty); Cancel gives
// nothing.

#include <QDialog>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorvane {

class StopNoteDialog : public QDialog {
public:
    StopNoteDialog(const std::optional<QString>& initialNote, const QString& contextLine, QWidget* parent = nullptr);

    // The note after Save; none after Cancel or while open.
    const std::optional<QString>& result() const { return m_result; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_title = nullptr;
    QLabel* m_context = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    std::optional<QString> m_result;
};

} // namespace quorvane
