#pragma once

// What a file chooser is opened for: the title of its dialog and the line that says what to
// choose. A caller names them around its call of an AttachmentChooser, which opens as the call
// starts and reads them then (AttachmentChooserPrompt::current); outside a scope both are empty.

#include <QString>

namespace quorvane {

struct AttachmentChooserPrompt {
    QString title;
    QString message;

    static const AttachmentChooserPrompt& current();
};

class AttachmentChooserPromptScope {
public:
    explicit AttachmentChooserPromptScope(AttachmentChooserPrompt prompt);
    ~AttachmentChooserPromptScope();
    AttachmentChooserPromptScope(const AttachmentChooserPromptScope&) = delete;
    AttachmentChooserPromptScope& operator=(const AttachmentChooserPromptScope&) = delete;

private:
    AttachmentChooserPrompt m_previous;
};

} // namespace quorvane
