#pragma once
// Helpers shared by the browse-screen tests.

#include "platform/db/database.h"
#include "support/test_database.h"

#include <QLocale>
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

} // namespace pcp::test
