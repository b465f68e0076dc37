/*
 * Keeps one prompt per thread; a scope swaps its own in and restores the previous one, so nested
 * scopes must end in reverse order, on their own thread.
 */
#include "core/shell/AttachmentChooserPrompt.h"

#include <utility>

namespace quorvane {

namespace {
thread_local AttachmentChooserPrompt shownPrompt;
} // namespace

const AttachmentChooserPrompt& AttachmentChooserPrompt::current()
{
    return shownPrompt;
}

AttachmentChooserPromptScope::AttachmentChooserPromptScope(AttachmentChooserPrompt prompt)
    : m_previous(std::exchange(shownPrompt, std::move(prompt)))
{
}

AttachmentChooserPromptScope::~AttachmentChooserPromptScope()
{
    shownPrompt = std::move(m_previous);
}

} // namespace quorvane
