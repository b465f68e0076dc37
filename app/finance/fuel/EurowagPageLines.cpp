#include "finance/fuel/EurowagPageLines.h"

#include "core/util/EcmaRegex.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

// A run further than this below the first run of a line starts the next line.
constexpr double lineSpanPoints = 4.2;
// A wider gap between two runs of a line is written as two blanks.
constexpr double wideGapPoints = 7.0;
// Boxes are computed in floating point: 104.2 - 100 is a hair above 4.2. Distances within this
// of a bound count as on it.
constexpr double boundSlack = 1e-9;

struct PageTextRun {
    QString text;
    double left = 0;
    double right = 0;
    double y = 0;
};

} // namespace

QString rebuildPageTextLines(const PdfPageText& page)
{
    static const QRegularExpression spaces = ecmaRegex(u"\\s+"_s);
    std::vector<PageTextRun> runs;
    runs.reserve(static_cast<size_t>(page.words.size()));
    for (const PdfTextWord& word : page.words) {
        QString text = word.text;
        text.replace(spaces, u" "_s);
        text = text.trimmed();
        if (text.isEmpty())
            continue;
        // Poppler's boxes are measured downwards from the displayed page's top: the centre is y.
        runs.push_back({text, word.box.left(), word.box.right(), word.box.center().y()});
    }
    std::sort(runs.begin(), runs.end(), [](const PageTextRun& a, const PageTextRun& b) { return a.y < b.y; });

    QString out;
    for (size_t first = 0; first < runs.size();) {
        size_t end = first + 1;
        while (end < runs.size() && std::abs(runs[end].y - runs[first].y) <= lineSpanPoints + boundSlack)
            ++end;
        std::sort(runs.begin() + static_cast<std::ptrdiff_t>(first), runs.begin() + static_cast<std::ptrdiff_t>(end),
            [](const PageTextRun& a, const PageTextRun& b) { return a.left < b.left; });
        out += runs[first].text;
        for (size_t i = first + 1; i < end; ++i) {
            out += runs[i].left - runs[i - 1].right > wideGapPoints + boundSlack ? u"  "_s : u" "_s;
            out += runs[i].text;
        }
        out += u'\n';
        first = end;
    }
    return out;
}

} // namespace quorvane
