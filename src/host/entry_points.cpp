#include "host/entry_points.h"

#include "platform/db/database.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

namespace pcp::host {

namespace {
std::unique_ptr<db::Database>& database1()
{
    static std::unique_ptr<db::Database> d;
    return d;
}
} // namespace

void DBSync(std::uint32_t, PGconn* handle, std::uint32_t)
{
    if (!database1()) database1() = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    database1()->adopt(handle);
}

void Ex_F_ProgramacaoOrdemProducao(std::uint32_t, std::uint8_t modal)
{
    auto* screen = new QDialog(QApplication::activeWindow());
    screen->setObjectName(QStringLiteral("F_ProgramacaoOrdemProducao"));
    screen->setWindowTitle(QStringLiteral("Programação de Ordem de Produção"));
    auto* layout = new QVBoxLayout(screen);
    layout->addWidget(new QLabel(QStringLiteral("Programação de Ordem de Produção"), screen));
    screen->resize(1024, 700);
    if (modal) {
        screen->exec();
        delete screen;
    } else {
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
    }
}

void LibExit()
{
    database1().reset();
}

} // namespace pcp::host
