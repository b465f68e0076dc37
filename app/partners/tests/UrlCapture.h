#pragma once

// Receives the links the application hands to the desktop (QDesktopServices::setUrlHandler) for
// the schemes it is made with, so tests see them and no application is started; the handlers go
// with it.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace quorvane::testing {

class UrlCapture : public QObject {
    Q_OBJECT
public:
    explicit UrlCapture(QStringList schemes) : m_schemes(std::move(schemes))
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCapture() override
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    QStringList m_schemes;
};

} // namespace quorvane::testing
