#pragma once

// Small pieces the customer and address book screens share: plain-text labels (names, addresses
// and VIES texts are data, never markup), muted labels, bordered cards, dividers and the frame of
// the wide details panels.

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QString;
class QVBoxLayout;
class QWidget;

namespace quorvane::customer_ui {

QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent);
// In the theme's on-surface-variant colour.
QLabel* mutedLabel(const QString& text, const char* objectName, QWidget* parent);
// Names the frame and draws it with a 1 px outline and 12 px corners.
void styleCard(QFrame* frame, const char* objectName);
QFrame* divider(QWidget* parent);

// The scrolled column a details panel fills, 24 px from its edges with 16 px between sections.
QVBoxLayout* scrolledDetailColumn(QWidget* panel);

struct DetailActions {
    QPushButton* edit;
    QPushButton* remove;
};
// The details header's Edit and Delete (in the error colour) stacked at its end.
DetailActions addDetailActions(QHBoxLayout* header, const char* editName, const char* deleteName, QWidget* parent);

} // namespace quorvane::customer_ui
