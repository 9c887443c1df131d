// The small dialogs of ending and closing orders: the end date, the stop reason and the inputs
// a closing found without stock.
#include "dialogs/TF_ControleProducaoMotivo.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheEncerramento.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoInsumosSemEstoque.h"
#include "support/qt_print.h"
#include "support/scripted_dialogs.h"
#include "support/spreadsheet_cells.h"
#include "support/test_database.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

// This is the warning OK gives when no end date is entered; the dialog then stays open.
const QString kInformeData = QStringLiteral("É Necessário Informar uma Data de Encerramento para a Ordem de Produção!");

} // namespace

// "&Ok" confirms only a date; "&Cancelar" and Esc leave without one, also after a date was typed.
TEST(DataEncerramento, OkConfirmsADateCancelAndEscDoNot)
{
    test::ScriptedDialogs dlg;
    struct Caso {
        const char* nome;
        QDate data;
        std::function<void(TF_ProgramacaoOrdemProducaoDetalheEncerramento&)> sai;
        bool confirma;
    };
    // Each case enters the same date, so only the way of leaving decides `vConfirma`.
    const Caso casos[] = {
        {"ok with a date", QDate(2026, 3, 10), [](auto& d) { d.B_Sair->click(); }, true},
        {"cancel with a date", QDate(2026, 3, 10), [](auto& d) { d.b_cancelar->click(); }, false},
        {"esc with a date", QDate(2026, 3, 10), [](auto& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TF_ProgramacaoOrdemProducaoDetalheEncerramento d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Ordem Produção Data Encerramento"));
        EXPECT_EQ(d.B_Sair->text(), QStringLiteral("&Ok"));
        // The flag is set true before the show, so the check inside the modal script proves that
        // showing resets it.
        d.vConfirma = true; // a show starts unconfirmed
        d.edtDataEncerramento->setValue(c.data);
        dlg.expectModal([&](QDialog&) {
            EXPECT_FALSE(d.vConfirma);
            c.sai(d);
        });
        d.showModal();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.vConfirma, c.confirma);
        // The typed date survives Cancel and Esc; only `vConfirma` tells the caller whether it
        // counts.
        EXPECT_EQ(d.edtDataEncerramento->value(), c.data);
    }

    // Without a date the dialog warns and stays open.
    TF_ProgramacaoOrdemProducaoDetalheEncerramento d;
    // With the date cleared, the first OK is refused. The second OK, after a date is typed,
    // confirms and closes.
    d.edtDataEncerramento->clearValue();
    dlg.expectModal([&](QDialog&) {
        dlg.expectMessage(ui::MsgType::Warning, kInformeData);
        d.B_Sair->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.vConfirma);
        d.edtDataEncerramento->setValue(QDate(2026, 1, 31));
        d.B_Sair->click();
    });
    d.showModal();
    EXPECT_TRUE(d.vConfirma);
    EXPECT_EQ(d.edtDataEncerramento->value(), QDate(2026, 1, 31));
}

// A reason must be chosen; leaving the dialog returns none.
TEST(MotivoParada, AReasonMustBeChosen)
{
    test::ScriptedDialogs dlg;
    {
        TF_ControleProducaoMotivo d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Controle Produção Motivo"));
        // Four reasons are offered, with index 2 being the maintenance stop checked after
        // confirming.
        ASSERT_EQ(d.ComboBox1->count(), 4);
        EXPECT_EQ(d.ComboBox1->itemText(1), QStringLiteral("Parada para Intervalo (Almoço)"));
        dlg.expectModal([&](QDialog&) {
            dlg.expectMessage(ui::MsgType::Information, QStringLiteral("O Motivo precisa ser informado!"));
            d.B_Confirmar2->click();
            EXPECT_TRUE(d.isVisible());
            // After the refused first click, choosing a reason lets the second click confirm with
            // `mrOk`.
            d.ComboBox1->setCurrentIndex(2);
            d.B_Confirmar2->click();
        });
        EXPECT_EQ(d.showModal(), ui::mrOk);
        EXPECT_TRUE(d.Confirma);
        EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("Parada para Manutenção"));
    }
    for (const bool esc : {false, true}) {
        TF_ControleProducaoMotivo d;
        dlg.expectModal([&](QDialog&) {
            // Index 0 is chosen before leaving, and both Sair and Esc still return `Confirma`
            // false.
            d.ComboBox1->setCurrentIndex(0);
            if (esc) QTest::keyClick(&d, Qt::Key_Escape);
            else d.B_Sair->click();
        });
        d.showModal();
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.Confirma) << (esc ? "Esc" : "Sair");
    }
}

// The screen reads through the session named Data_Base. This fixture opens it so that rows seeded
// there belong to the same session the screen uses.
class InsumosSemEstoque : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        shared_ = openSession(QStringLiteral("Data_Base"));
    }
    void TearDown() override
    {
        shared_.reset();
        DatabaseTest::TearDown();
    }
    std::unique_ptr<db::Database> shared_;
};

// The screen reads this session's list only; the difference is never negative; an empty list
// exports nothing, a full one exports its rows.
TEST_F(InsumosSemEstoque, ReadsTheSessionsListAndExportsIt)
{
    test::ScriptedDialogs dlg;
    TF_ProgramacaoOrdemProducaoInsumosSemEstoque f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Insumos Sem Estoque"));
    // A row written by another session must not appear. The check finds no rows, and the export
    // then asks for no file.
    openSession()->exec(QStringLiteral("INSERT INTO olven_pcp.temp_item_consumo_sem_estoque (codigo_material, descricao, qtde,"
                                       " qtde_estoque) VALUES (9, 'DE OUTRA SESSÃO', 1, 0)"));
    EXPECT_FALSE(f.VerificaInsumosSemEstoque());
    f.btnExportaExcelClick(); // nothing to export: no file is asked for
    EXPECT_TRUE(dlg.fileChoices().isEmpty());

    // The differences are 150 − 100.25 = 49.75 for SAL and 2 − (−1.5) = 3.5 for TRIPA.
    shared_->exec(QStringLiteral(
        "INSERT INTO olven_pcp.temp_item_consumo_sem_estoque (codigo_material, descricao, codigo_almoxarifado,"
        " codigo_unidade_medida, qtde, qtde_estoque) VALUES (3, 'SAL', 10, 'KG', 150, 100.25), (4, 'TRIPA', 10, 'KG', 2, -1.5)"));
    EXPECT_TRUE(f.VerificaInsumosSemEstoque());
    db::Query& q = *f.Q_InsumosSemEstoque;
    ASSERT_EQ(q.recordCount(), 2);
    QStringList diferencas;
    for (q.first(); !q.eof(); q.next()) diferencas << QString::number(q.fieldByName(QStringLiteral("DIFERENCA")).asFloat());
    // Sorted as strings, "3.5" comes before "49.75", which makes the comparison independent of the
    // row order.
    diferencas.sort();
    EXPECT_EQ(diferencas, (QStringList{QStringLiteral("3.5"), QStringLiteral("49.75")}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("QTDE_ESTOQUE")).displayFormat(), QStringLiteral(",0.00000"));
    EXPECT_EQ(f.cxGridInsumos->model()->columnCount(), 7);

    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("insumos.xlsx"));
    // The save dialog is answered with the temporary path, and the completion message is expected
    // after the file is written.
    dlg.expectSaveFile(arquivo).expectMessage(ui::MsgType::Information, QStringLiteral("Exportação do grid concluída."));
    f.btnExportaExcel->click();
    const test::SheetCells cells = test::readXlsxCells(arquivo);
    EXPECT_EQ(cells.value(QStringLiteral("A1")).text, QStringLiteral("Código"));
    EXPECT_EQ(cells.value(QStringLiteral("G1")).text, QStringLiteral("Diferença"));
    // Seven columns over three rows: the header and the two materials.
    EXPECT_EQ(cells.size(), 7 * 3);
}
