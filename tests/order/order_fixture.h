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

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace pcp::test {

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

    // The list with the line of `order` selected and the order as its current row.
    void selecionaOrdem(qint64 order);
    // Opens the editor on the list's current order (AlteraRegistro) and runs `script` while it is
    // shown; the script closes it (B_Sair when it does not).
    void altera(qint64 order, const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)>& script);
    // A new order on `line` (NovoRegistro), likewise.
    void novo(qint64 line, const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)>& script);
    // Closes the editor with Sair.
    void sair(TF_ProgramacaoOrdemProducaoDetalhe& f);

    qint64 count(const QString& sql) { return admin().scalar(sql).toInt(); }
    db::Variant scalar(const QString& sql) { return admin().scalar(sql); }

    ScriptedDialogs dlg;
    // The list's pieces the editor works on.
    db::Query* MainTable = nullptr;
    db::DataSource* DS_MainTable = nullptr;
    db::Query* Q_Empresa = nullptr;
    TF_ProgramacaoOrdemProducaoDetalhe* editor = nullptr;

private:
    struct Lista;
    std::unique_ptr<Lista> lista_;
    std::unique_ptr<DemoDatabase> demo_;
    std::unique_ptr<db::Database> admin_;
    std::unique_ptr<db::Database> shared_;
};

} // namespace pcp::test
