#pragma once
// Helpers shared by the browse-screen tests.

#include "platform/db/database.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <memory>
#include <ostream>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace pcp::test {

// A fresh database whose connection is also the module's shared one ("Data_Base"), with the
// module's number and date formats.
class BrowseDatabaseTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        shared_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        shared_->adopt(db().handle());
    }
    void TearDown() override
    {
        shared_.reset();
        DatabaseTest::TearDown();
    }
    std::unique_ptr<db::Database> shared_;
};

// Runs a poppler tool (argument list, no shell) and returns its standard output.
inline QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The pages of a PDF file and the size of each, in points.
inline std::vector<QSizeF> pdfPageSizes(const QString& path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                             QStringLiteral("9999"), path});
    std::vector<QSizeF> sizes;
    static const QRegularExpression re(QStringLiteral("Page\\s+\\d+\\s+size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

// The text of one page (1-based) of a PDF file, laid out as on the page.
inline QString pdfText(const QString& path, int page)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                                 QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
}

// How many pictures a page of a PDF file shows.
inline int pdfImageCount(const QString& path, int page)
{
    const QString list = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QStringLiteral("-f"),
                                                               QString::number(page), QStringLiteral("-l"),
                                                               QString::number(page), path});
    // Two heading lines, then one line per picture (soft masks listed as "smask").
    int n = 0;
    for (const QString& line : list.split(u'\n').mid(2))
        if (!line.trimmed().isEmpty() && !line.contains(QStringLiteral("smask"))) ++n;
    return n;
}

} // namespace pcp::test
