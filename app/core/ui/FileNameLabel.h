#pragma once

#include <QLabel>
#include <QString>

class QFontMetrics;

namespace quorvane {

// A file's name on one line as plain text, cut to whatever width it is given with its extension
// kept whole: the middle of the name gives way to an ellipsis, so "scan-….PDF" still says what
// kind of file it is. Its tooltip names the file whole: `wholeName`, or the name itself when that
// is empty (a caller that shows a shortened form passes the full one).
class FileNameLabel : public QLabel {
public:
    FileNameLabel(const QString& name, const QString& wholeName, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    QString m_name;
};

// `name` as it fits `width` pixels drawn with `metrics`: whole when it fits; otherwise its
// extension (from the last ".", when the name has text before it) kept whole after the rest cut in
// the middle. When not even an ellipsis and the extension fit, the name's end is kept.
QString elideFileName(const QString& name, const QFontMetrics& metrics, int width);

} // namespace quorvane
