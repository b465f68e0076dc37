#pragma once

#include "core/runtime/TextPair.h"

#include <QColor>
#include <QFrame>
#include <QWidget>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace quorvane {

// The title bar of the pages before sign-in: the product name and, on the right, optional tools.
class AuthTitleBar : public QFrame {
    Q_OBJECT
public:
    explicit AuthTitleBar(QWidget* parent = nullptr);
    void addTool(QWidget* tool);

private:
    QHBoxLayout* m_tools;
};

// Title (accent colour, weight 600), message and optional hint.
class AuthStatusPanel : public QFrame {
    Q_OBJECT
public:
    explicit AuthStatusPanel(QWidget* parent = nullptr);
    void setContent(const QString& title, const QString& message, const QString& hint, const QColor& accent);

private:
    QLabel* m_title;
    QLabel* m_message;
    QLabel* m_hint;
    QVBoxLayout* m_layout;
};

// The column of at most `maxWidth` px, centred in a scroll area padded 16 px.
QWidget* centeredScrollColumn(QWidget* page, int maxWidth, QVBoxLayout** column, int topPadding = 16,
                              int bottomPadding = 16);

// A text-styled push button of these pages (a link such as "Back to login"), named `name`.
QPushButton* authLinkButton(QWidget* parent, const char* name);

} // namespace quorvane
