// Makes the planner's user manual, BKFUserGuide.pdf, from its HTML help
// pages at build time: the contents page first, then the pages it links to
// in the order of their links, then any page not linked from it; each page
// starts on a new sheet. Letter paper with margins of 20 mm, printed
// through Qt's PDF writer on the offscreen platform (no display needed).
//
// Usage: bkf_mkmanual <help folder> <pdf file>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <cstdio>

namespace {

QString readPage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The contents of a page's body.
QString bodyOf(const QString& html) {
    static const QRegularExpression body("<body[^>]*>(.*)</body>", QRegularExpression::DotMatchesEverythingOption |
                                                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = body.match(html);
    return m.hasMatch() ? m.captured(1) : html;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bkf_mkmanual <help folder> <pdf file>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir help(QString::fromLocal8Bit(argv[1]));
    const QString index = readPage(help.filePath("index.html"));
    if (index.isEmpty()) {
        std::fprintf(stderr, "bkf_mkmanual: no index.html in %s\n", argv[1]);
        return 1;
    }
    QStringList pages{"index.html"};
    static const QRegularExpression link("href=\"([A-Za-z0-9_]+\\.html)\"");
    for (auto it = link.globalMatch(index); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!pages.contains(name) && help.exists(name)) pages << name;
    }
    for (const QString& name : help.entryList({"*.html"}, QDir::Files, QDir::Name))
        if (!pages.contains(name)) pages << name;

    QString html =
        "<html><head><meta charset=\"utf-8\"><title>Brackenfold Planner User Guide</title></head><body>"
        "<h1 style=\"font-size: 24pt\">Brackenfold Planner</h1><p style=\"font-size: 14pt\">User Guide</p>";
    for (const QString& name : pages) {
        const QString page = readPage(help.filePath(name));
        if (page.isEmpty()) {
            std::fprintf(stderr, "bkf_mkmanual: cannot read %s\n", qPrintable(help.filePath(name)));
            return 1;
        }
        html += "<div style=\"page-break-before: always\">" + bodyOf(page) + "</div>";
    }
    html += "</body></html>";

    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString tmp = out + ".tmp";
    {
        QPdfWriter pdf(tmp);  // named-write: a build step's own output file
        pdf.setTitle("Brackenfold Planner User Guide");
        pdf.setCreator("Brackenfold Planner");
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
        QTextDocument doc;
        doc.setDefaultFont(QFont("Liberation Sans", 10));
        doc.setHtml(html);
        doc.print(&pdf);
    }
    if (QFileInfo(tmp).size() == 0) {
        std::fprintf(stderr, "bkf_mkmanual: nothing was written to %s\n", qPrintable(tmp));
        return 1;
    }
    // named-write: a build step's own output file
    QFile::remove(out);
    // named-write: a build step's own output file
    if (!QFile::rename(tmp, out)) {
        std::fprintf(stderr, "bkf_mkmanual: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
