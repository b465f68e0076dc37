#pragma once

// A stored PDF of a finance document as a card (red PDF mark, bold title, short file name, an
// open mark) that opens the file when clicked; a tile without a path takes no room. Also the
// confirmation of rows deleted by a swipe.

#include <QDialog>
#include <QFrame>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The part after the last "/" ("invoice-attachment.pdf" when there is none); longer than 30
// characters: its first 15, "..." and its last 10.
QString storedPdfTileFileName(const QString& path);

class StoredPdfTile : public QFrame {
    Q_OBJECT
public:
    // `open` gets the path; the callers pass openStoredPdf with the kind "finance-note".
    StoredPdfTile(const QString& path, const QString& title, std::function<void(QString path)> open, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_path;
    std::function<void(QString)> m_open;
};

} // namespace quorvane
