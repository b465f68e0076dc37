#pragma once

// "Work Order <number>" as a title whose number is a small button: a click puts only the number
// on the clipboard and says "Copied to clipboard".

#include <QToolButton>
#include <QWidget>

class QLabel;

namespace quorvane {

class CopyableWorkOrderNumber : public QToolButton {
    Q_OBJECT
public:
    CopyableWorkOrderNumber(QString number, QString display, QWidget* parent = nullptr);
    const QString& number() const { return m_number; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QString m_number;
};

class CopyableWorkOrderTitle : public QWidget {
    Q_OBJECT
public:
    // `font`: the title's text style; the number keeps it.
    explicit CopyableWorkOrderTitle(QString number, QWidget* parent = nullptr);
    // The title as read: "Work Order " + number in the language shown.
    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QString m_number;
};

} // namespace quorvane
