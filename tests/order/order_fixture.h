#pragma once
// The order editor's tests run on the demo plant (pcp-db seed-demo), seeded once per test binary
// into a database that every test clones, as the planner (PLANEJADOR) working for company 1,
// on the module's shared connection "Data_Base".

#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/database.h"
#include "support/scripted_dialogs.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include <QDate>
#include <ostream>

namespace pcp {
class TF_ProgramacaoOrdemProducao;
}

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace pcp::test {

// Types `text` into a data-aware edit of the editor and leaves it for the description (its exit
// runs), or for `depois`.
void digita(TF_ProgramacaoOrdemProducaoDetalhe& f, QWidget* edit, const QString& text, QWidget* depois = nullptr);
// A field of the order the editor works on.
db::Field& campo(TF_ProgramacaoOrdemProducaoDetalhe& f, const char* name);

// A database holding the demo plant for as long as the object lives.
class DemoDatabase {
public:
    DemoDatabase();
    ~DemoDatabase();
    DemoDatabase(const DemoDatabase&) = delete;
    DemoDatabase& operator=(const DemoDatabase&) = delete;
    const QString& name() const { return name_; }

private:
    QString name_;
};

class OrderEditorTest : public ::testing::Test {
protected:
    OrderEditorTest();
    ~OrderEditorTest() override;
    void SetUp() override;
    void TearDown() override;

    // The shared connection (the planner's session).
    db::Database& db() { return *shared_; }
    // An administrator's session on the same database (setup changes, checks from outside).
    db::Database& admin() { return *admin_; }

    // The list on the line and day of `order`, the order its current row.
    void selecionaOrdem(qint64 order);
    // Opens the editor on the list's current order (AlteraRegistro) and runs `script` while it is
    // shown; the script closes it (B_Sair when it does not).
    void altera(qint64 order, const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)>& script);
    // A new order on `line` (NovoRegistro), likewise.
    void novo(qint64 line, const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)>& script);
    // Makes a shown screen the application's active window.
    void ativa(QWidget& screen);
    // Closes the editor with Sair.
    void sair(TF_ProgramacaoOrdemProducaoDetalhe& f);

    qint64 count(const QString& sql) { return admin().scalar(sql).toInt(); }
    db::Variant scalar(const QString& sql) { return admin().scalar(sql); }

    // The list with `line` chosen and, when given, `dia` as its base date and period.
    void abreLinha(qint64 line, const QDate& dia);

    ScriptedDialogs dlg;
    // The scheduling list and the pieces of it the editor works on.
    std::unique_ptr<TF_ProgramacaoOrdemProducao> lista;
    db::Query* MainTable = nullptr;
    db::DataSource* DS_MainTable = nullptr;
    db::Query* Q_Empresa = nullptr;
    TF_ProgramacaoOrdemProducaoDetalhe* editor = nullptr;

private:
    std::unique_ptr<DemoDatabase> demo_;
    std::unique_ptr<db::Database> admin_;
    std::unique_ptr<db::Database> shared_;
};

} // namespace pcp::test
