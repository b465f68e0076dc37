/*
 * Plants a readable file where the view's search path could find it, then checks that no request
 * for an image hands back its bytes, and feeds a table of links through the view's click signal to
 * a recording opener.
 */
#include "core/ui/SafeHtmlView.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(SafeHtmlViewTest, NamedResourcesAreNeverLoaded)
{
    QTemporaryDir dir;
    QFile secret(dir.filePath(u"secret.png"_qs));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("not an image");
    secret.close();
    SafeHtmlView view;
    // With the folder on the search path, the bare name in the second img could resolve to the
    // planted file, so a refusal there is the view's doing.
    view.setSearchPaths({dir.path()});
    view.setHtml(u"<p>Terms</p><img src=\"file://%1\"><img src=\"secret.png\"><img src=\"http://127.0.0.1:1/x.png\">"_qs.arg(
        secret.fileName()));
    view.resize(300, 200);
    view.show();
    // Asking the document directly makes at least one request certain, whether or not showing the
    // view has laid out its images yet.
    view.document()->resource(QTextDocument::ImageResource, QUrl(u"secret.png"_qs));
    EXPECT_GE(view.refusedResources(), 1);
    for (const QUrl& url : {QUrl::fromLocalFile(secret.fileName()), QUrl(u"secret.png"_qs)}) {
        const QVariant loaded = view.document()->resource(QTextDocument::ImageResource, url);
        EXPECT_NE(loaded.toByteArray(), QByteArray("not an image")) << url.toString().toStdString();
        // A null image has width 0, so this admits no image or a placeholder one pixel wide.
        EXPECT_LE(loaded.value<QImage>().width(), 1);
    }
    EXPECT_TRUE(view.toPlainText().contains(u"Terms"_qs));
}

TEST(SafeHtmlViewTest, OnlyClickedHttpLinksAreOpened)
{
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://acme.bg/terms", true}, {"http://acme.bg", true}, {"file:///etc/passwd", false},
        {"javascript:alert(1)", false}, {"mailto:ops@acme.bg", false}, {"https://", false}, {"ftp://acme.bg", false},
    };
    SafeHtmlView view;
    QList<QUrl> opened;
    view.setLinkOpener([&opened](const QUrl& url) { opened.append(url); });
    for (const auto& c : cases) {
        opened.clear();
        emit view.anchorClicked(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.url;
        EXPECT_EQ(isOpenableCommentLink(QUrl(QString::fromLatin1(c.url))), c.opens) << c.url;
    }
}

} // namespace
} // namespace quorvane
