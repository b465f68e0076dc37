#pragma once

#include "core/runtime/TextPair.h"

#include <memory>

class QTranslator;

namespace quorvane {

// Qt's own component texts and formats (dialog buttons, date pickers, number formats) in British
// English or Bulgarian, following the interface language.
class ComponentTexts {
public:
    ComponentTexts();
    ~ComponentTexts();
    ComponentTexts(const ComponentTexts&) = delete;
    ComponentTexts& operator=(const ComponentTexts&) = delete;

    // Sets the default QLocale (en_GB or bg_BG) and, for Bulgarian, installs Qt's own Bulgarian
    // translation of its standard texts when the system has it.
    void apply(Language language);

private:
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace quorvane
