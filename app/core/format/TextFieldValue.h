#pragma once

#include <QString>

namespace quorvane {

// A range of positions in a text field's text; -1/-1 when there is none.
struct TextRange {
    int start = -1;
    int end = -1;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// What a text field holds at one moment: its text, its selection (a collapsed one is the cursor)
// and the range an input method is still composing.
struct TextFieldValue {
    QString text;
    TextRange selection;
    TextRange composing;

    friend bool operator==(const TextFieldValue&, const TextFieldValue&) = default;
};

} // namespace quorvane
