#pragma once

// The rules of the template editor and save-as-template dialogs around their one write: the
// fields are checked when Save is pressed, Save is refused while its write runs (so a second press
// never writes a second template), and a failed write keeps the dialog open with its message.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct TemplateFormErrors {
    std::optional<TextPair> name;
    std::optional<TextPair> content;
    bool any() const { return name || content; }
};

// The content is checked only where the form has one (the editor dialog).
TemplateFormErrors validateTemplateForm(const QString& name, const std::optional<QString>& content);

class CommentTemplateSaveForm {
public:
    enum class Outcome { invalid, busy, saved, failed };

    bool saving() const { return m_saving; }
    const TemplateFormErrors& errors() const { return m_errors; }
    // "The template could not be saved." or "... deleted." after a failed write; none otherwise.
    const std::optional<TextPair>& failure() const { return m_failure; }

    // Checks the fields, then runs `write` (true when it succeeded). The dialog closes on `saved`.
    QCoro::Task<Outcome> save(QString name, std::optional<QString> content, std::function<QCoro::Task<bool>()> write);
    // Runs a delete; false (with the message) when it failed.
    QCoro::Task<bool> remove(std::function<QCoro::Task<bool>()> write);

private:
    // Runs `write` with the form saving; `failed` is the message kept when it answers false.
    QCoro::Task<bool> runWrite(std::function<QCoro::Task<bool>()> write, TextPair failed);

    // The form ends with its dialog, also while a write waits: the write's end touches the form
    // only while its ticket of `m_lifetime` holds.
    bool m_saving = false;
    TemplateFormErrors m_errors;
    std::optional<TextPair> m_failure;
    AsyncGuard m_lifetime;
};

} // namespace quorvane
