#pragma once

// Small pieces the customer screens share: plain-text labels (names, addresses and VIES texts are
// data, never markup), muted labels, bordered cards and dividers.

class QFrame;
class QLabel;
class QString;
class QWidget;

namespace quorvane::customer_ui {

QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent);
// In the theme's on-surface-variant colour.
QLabel* mutedLabel(const QString& text, const char* objectName, QWidget* parent);
// Names the frame and draws it with a 1 px outline and 12 px corners.
void styleCard(QFrame* frame, const char* objectName);
QFrame* divider(QWidget* parent);

} // namespace quorvane::customer_ui
